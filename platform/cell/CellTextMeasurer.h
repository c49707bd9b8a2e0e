// Measures cell texts for the best-size calls and drawing. The default measures with Qt's font
// metrics at 96 DPI; tests install a deterministic one so results do not depend on the fonts
// installed.
#pragma once

#include <QString>

class CellTextMeasurer
{
public:
    virtual ~CellTextMeasurer() = default;
    // Advance width in pixels of one line of text.
    virtual int advance(const QString &family, double points, bool bold, bool italic, const QString &text) = 0;
    // Height of one line in pixels.
    virtual int lineHeight(const QString &family, double points, bool bold, bool italic) = 0;

    // The measurer every control uses; null restores the default. Not owned.
    static void setCurrent(CellTextMeasurer *measurer);
    static CellTextMeasurer &current();
    // True while the default is in use: its results depend only on their arguments, so callers
    // may keep them.
    static bool currentIsDefault();
};
