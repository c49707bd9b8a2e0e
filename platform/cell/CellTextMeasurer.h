// Measures cell texts for the best-size calls and drawing. The default measures with Qt's font
// metrics at 96 DPI; tests install a deterministic one so results do not depend on the fonts
// installed.
#pragma once

#include <QString>

// A font's advances of the number characters, for a font that places any two of them side by
// side unchanged (no kerning or other shaping between them): a number's advance is then the sum
// of its characters', in the font's own 1/64 pixel steps.
struct CellNumberAdvances
{
    static constexpr char Chars[] = "0123456789.-+";
    static constexpr int Count = int(sizeof(Chars)) - 1;
    qreal advance[Count] = {};

    static int indexOf(QChar ch)
    {
        // From '+' to '9': "+,-./0123456789".
        static constexpr signed char fromPlus[] = {12, -1, 11, 10, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        const unsigned k = unsigned(ch.unicode()) - '+';
        return k < sizeof(fromPlus) ? fromPlus[k] : -1;
    }
    // The advance of a text of number characters only; false for any other text.
    bool sum(const QString &text, qreal &width) const
    {
        if (text.isEmpty())
            return false;
        width = 0;
        for (const QChar ch : text) {
            const int i = indexOf(ch);
            if (i < 0)
                return false;
            width += advance[i];
        }
        return true;
    }
    // The lines a text of number characters only takes wrapped at width pixels: as many
    // characters a line as fit, at least one, each line's advance summed from its start.
    int wrappedLines(const QString &text, int width) const;
};

class CellTextMeasurer
{
public:
    virtual ~CellTextMeasurer() = default;
    // Advance width in pixels of one line of text.
    virtual int advance(const QString &family, double points, bool bold, bool italic, const QString &text) = 0;
    // Height of one line in pixels.
    virtual int lineHeight(const QString &family, double points, bool bold, bool italic) = 0;
    // The font's number advances where its numbers are summed, else null: a table holds
    // thousands of measured values, and callers sizing its rows sum them without a call per
    // text. A number's advance() is then the sum rounded up.
    virtual const CellNumberAdvances *numberAdvances(const QString &, double, bool, bool) { return nullptr; }

    // The measurer every control uses; null restores the default. Not owned.
    static void setCurrent(CellTextMeasurer *measurer);
    static CellTextMeasurer &current();
    // True while the default is in use: its results depend only on their arguments, so callers
    // may keep them.
    static bool currentIsDefault();
};
