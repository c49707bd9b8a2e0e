#include "CellTextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QtNumeric>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

namespace {

class FontMetricsMeasurer : public CellTextMeasurer
{
public:
    int advance(const QString &family, double points, bool bold, bool italic, const QString &text) override
    {
        if (!hasFonts())
            return fallbackAdvance(points, text);
        // Random values are new texts at every fill, and a table holds thousands of different
        // numbers: summed at once, they never look among the texts seen, where they are not kept.
        Metrics &m = metrics(family, points, bold, italic);
        qreal sum;
        if (m.numbersAdd > 0 && m.numbers.sum(text, sum))
            return int(std::ceil(sum));
        // Loading a table measures the same texts in the same fonts over and over (best sizes
        // of every row), mostly as the very strings measured before (a cell's shared text, a
        // family of the font table): those answer by their data, other texts by their
        // characters, and shaping, which is what costs, runs once per font and text.
        const int style = int(bold) | int(italic) << 1;
        const int slot = seenSlot(family, text);
        const Seen &seen = m_seen[slot];
        if (seen.text.isSharedWith(text) && seen.family.isSharedWith(family) && seen.points == points
            && seen.style == style)
            return seen.width;
        return measure(m, family, points, bold, italic, text, slot);
    }
    int lineHeight(const QString &family, double points, bool bold, bool italic) override
    {
        if (!hasFonts())
            return int(std::ceil(points * 96.0 / 72.0 * 1.2));
        return metrics(family, points, bold, italic).height;
    }
    const CellNumberAdvances *numberAdvances(const QString &family, double points, bool bold, bool italic) override
    {
        if (!hasFonts())
            return nullptr;
        Metrics &m = metrics(family, points, bold, italic);
        knowNumbers(m);
        return m.numbersAdd > 0 ? &m.numbers : nullptr;
    }

private:
    struct Metrics;
    // A text other than a summed number, in m's font: from the font's table of widths or
    // measured, and kept among the texts seen.
    Q_NEVER_INLINE int measure(
        Metrics &m, const QString &family, double points, bool bold, bool italic, const QString &text, int slot)
    {
        int width;
        const auto hit = m.advances.constFind(text);
        if (hit != m.advances.constEnd()) {
            width = *hit;
        } else {
            if (m.advances.size() >= MaxAdvancesPerFont)
                m.advances.clear();
            width = int(std::ceil(numberAdvance(m, text)));
            m.advances.insert(text, width);
        }
        m_seen[slot] = {text, family, points, int(bold) | int(italic) << 1, width};
        return width;
    }
    // Fonts need a GUI application; asked once per application, not once per text.
    bool hasFonts()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (app != m_app) {
            m_app = app;
            m_gui = qobject_cast<QGuiApplication *>(app) != nullptr;
            std::fill(std::begin(m_seen), std::end(m_seen), Seen());
        }
        return m_gui;
    }
    QCoreApplication *m_app = nullptr;
    bool m_gui = false;

    static constexpr int MaxAdvancesPerFont = 4096;
    // A table may use every family of its font table in several sizes (17 families in four
    // sizes are 68 fonts): fewer places would drop and rebuild fonts cell after cell.
    static constexpr int MaxFonts = 256;
    struct Metrics
    {
        QFontMetricsF metrics;
        int height;
        QHash<QString, int> advances;
        // 1 when a number's advance is the sum of its characters' (no kerning or other shaping
        // between them in this font), -1 when not, 0 before that is known.
        int numbersAdd = 0;
        CellNumberAdvances numbers;
    };
    // A de Bruijn sequence of the number characters: each ordered pair appears once.
    static QString everyPair()
    {
        QString text;
        int a[2 * CellNumberAdvances::Count + 1] = {};
        // Lyndon words of length 1 or 2 in order, joined (the standard construction).
        std::function<void(int, int)> build = [&](int t, int p) {
            if (t > 2) {
                if (2 % p == 0) {
                    for (int j = 1; j <= p; ++j)
                        text += QLatin1Char(CellNumberAdvances::Chars[a[j]]);
                }
                return;
            }
            a[t] = a[t - p];
            build(t + 1, p);
            for (int j = a[t - p] + 1; j < CellNumberAdvances::Count; ++j) {
                a[t] = j;
                build(t + 1, t);
            }
        };
        build(1, 1);
        return text + text.front(); // the cycle's last pair
    }
    // Whether numbers are summed in m's font: one text holding every ordered pair of number
    // characters once is measured, since kerning or shaping between any two changes its advance
    // from the sum of the characters' own.
    static void knowNumbers(Metrics &m)
    {
        if (m.numbersAdd != 0)
            return;
        static const QString pairs = everyPair();
        qreal sum = 0;
        for (int i = 0; i < CellNumberAdvances::Count; ++i)
            m.numbers.advance[i] = m.metrics.horizontalAdvance(QLatin1Char(CellNumberAdvances::Chars[i]));
        for (const QChar ch : pairs)
            sum += m.numbers.advance[CellNumberAdvances::indexOf(ch)];
        m.numbersAdd = m.metrics.horizontalAdvance(pairs) == sum ? 1 : -1;
    }
    // The advance of a text as the font metrics give it. Shaping a new text costs far more than
    // adding cached advances, so texts of number characters only are summed where the font is
    // known to place every pair of them side by side unchanged: the layout then gives the same
    // sum, in the same 1/64 pixel steps.
    static qreal numberAdvance(Metrics &m, const QString &text)
    {
        knowNumbers(m);
        qreal width;
        return m.numbersAdd > 0 && m.numbers.sum(text, width) ? width : m.metrics.horizontalAdvance(text);
    }
    // GUI thread only, as every control is.
    Metrics &metrics(const QString &family, double points, bool bold, bool italic)
    {
        // Cells alternate between a few fonts, and their families mostly arrive as the very
        // strings of a font table: the fonts used lately answer by the family's data, without
        // hashing its characters.
        const int style = int(bold) | int(italic) << 1;
        const int slot = recentSlot(family, points, style);
        const Recent &recent = m_recent[slot];
        if (recent.family.isSharedWith(family) && recent.points == points && recent.style == style)
            return *recent.metrics;
        return lookUp(family, points, bold, italic, slot);
    }
    Q_NEVER_INLINE Metrics &lookUp(const QString &family, double points, bool bold, bool italic, int slot)
    {
        const FontKey key {family, points, bold, italic};
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            if (m_fonts.size() >= MaxFonts) {
                m_fonts.clear();
                std::fill(std::begin(m_recent), std::end(m_recent), Recent());
            }
            const QFontMetricsF fm(font(family, points, bold, italic), device());
            it = m_fonts.insert(key, std::make_shared<Metrics>(Metrics {fm, int(std::ceil(fm.height())), {}, 0, {}}));
        }
        m_recent[slot] = {family, points, int(bold) | int(italic) << 1, it->get()};
        return *it->get();
    }
    struct FontKey
    {
        QString family;
        double points;
        bool bold, italic;
        bool operator==(const FontKey &o) const
        {
            return points == o.points && bold == o.bold && italic == o.italic && family == o.family;
        }
    };
    friend uint qHash(const FontKey &k, uint seed)
    {
        return qHash(k.family, seed) ^ qHash(k.points, seed) ^ (uint(k.bold) << 1) ^ uint(k.italic);
    }
    QHash<FontKey, std::shared_ptr<Metrics>> m_fonts;
    // The fonts used lately, by the address of their family's characters; each entry keeps its
    // family string as Seen below does.
    struct Recent
    {
        QString family;
        double points = qQNaN(); // matches nothing
        int style = 0;
        Metrics *metrics = nullptr;
    };
    // Fitting a cell's font steps through a dozen sizes, and a heavy table's cells alternate
    // between dozens of fonts.
    static constexpr int RecentCount = 64;
    Recent m_recent[RecentCount];
    static int recentSlot(const QString &family, double points, int style)
    {
        quint64 size;
        std::memcpy(&size, &points, sizeof size);
        const quint64 key = quint64(quintptr(family.constData())) ^ size ^ (quint64(style) << 40);
        return int((key * 0x9e3779b97f4a7c15ull) >> 58) & (RecentCount - 1);
    }

    // Texts measured lately, by the addresses of their characters and family. Each entry keeps
    // its strings, so their characters cannot be freed and reused for other texts while the
    // entry lasts. Advances depend on nothing else, as long as fonts are there.
    struct Seen
    {
        QString text, family;
        double points = qQNaN(); // matches nothing
        int style = 0;
        int width = 0;
    };
    static constexpr int SeenCount = 1024;
    Seen m_seen[SeenCount];
    static int seenSlot(const QString &family, const QString &text)
    {
        const quint64 key = quint64(quintptr(text.constData())) ^ (quint64(quintptr(family.constData())) << 9);
        return int((key * 0x9e3779b97f4a7c15ull) >> 54) & (SeenCount - 1);
    }

    static QFont font(const QString &family, double points, bool bold, bool italic)
    {
        QFont f(family);
        f.setPointSizeF(points > 0 ? points : 12);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }
    // Fonts are measured for a 96 DPI device whatever the screen.
    static QPaintDevice *device()
    {
        static QImage image = [] {
            QImage i(1, 1, QImage::Format_ARGB32);
            i.setDotsPerMeterX(3780);
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return &image;
    }
    // Without a GUI application there is no font database: an estimate of half an em per
    // character, a full em for wide (CJK) characters.
    static int fallbackAdvance(double points, const QString &text)
    {
        const double em = points * 96.0 / 72.0;
        double w = 0;
        for (const QChar ch : text)
            w += ch.unicode() >= 0x2e80 ? em : em / 2;
        return int(std::ceil(w));
    }
};

FontMetricsMeasurer defaultMeasurer;
CellTextMeasurer *installed = nullptr;

} // namespace

int CellNumberAdvances::wrappedLines(const QString &text, int width) const
{
    int lines = 0;
    for (int from = 0; from < text.size(); ++lines) {
        // The longest start of the rest that fits, as a line measured on its own (its advance
        // rounded up fits the whole pixels exactly when the sum does).
        int take = 1;
        qreal sum = 0;
        for (int k = from; k < text.size(); ++k) {
            const int i = indexOf(text.at(k));
            Q_ASSERT(i >= 0);
            sum += advance[i];
            if (sum <= width)
                take = k - from + 1;
        }
        from += take;
    }
    return lines;
}

void CellTextMeasurer::setCurrent(CellTextMeasurer *measurer)
{
    installed = measurer;
}

CellTextMeasurer &CellTextMeasurer::current()
{
    return installed ? *installed : defaultMeasurer;
}

bool CellTextMeasurer::currentIsDefault()
{
    return installed == nullptr;
}
