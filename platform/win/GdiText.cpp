/*
 * Measures, lays out and draws text for device contexts, either with Qt fonts or with plain boxes
 * in place of glyphs. One check picks between the two, and metrics, advances and drawing all ask
 * it, so that measured and drawn text agree. DrawTextW strips prefixes, breaks the text into
 * lines, shortens them if asked, and then either reports the size or draws. The handle-based calls
 * hold the shared object lock and take font, colours and background mode from the context's state.
 */
#include "Gdi_p.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace windows {

namespace {
// Atomic because useTestFont changes it without taking the object lock.
std::atomic<bool> testFont {false};

// Boxes stand in for glyphs with the test font, and without a GUI application (Qt's fonts
// need one), so drawing text never fails.
bool boxGlyphs()
{
    return testFont || !qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

// Without a font in the context the result is all zeros, and the zero height then selects the
// default sizes below.
LOGFONTW fontOf(const Dc &dc)
{
    const Object *f = find(dc.state.font, Kind::Font);
    return f ? f->logFont : LOGFONTW {};
}

int testHeight(const LOGFONTW &lf)
{
    return lf.lfHeight == 0 ? 16 : std::abs(int(lf.lfHeight));
}

// Weights below FW_BOLD all become normal, so 600 is not drawn bold. Full hinting is requested for
// the glyph shapes.
QFont qfontOf(const LOGFONTW &lf)
{
    QFont font(QString::fromWCharArray(lf.lfFaceName));
    // Negative heights are character heights, positive ones cell heights (less the leading).
    const int height = lf.lfHeight == 0 ? 12 : std::abs(int(lf.lfHeight));
    // A height of 20 gives 16 pixels, while -20 gives 20. The lower limit matters for a height of
    // 1, where 4 / 5 is 0 and Qt needs a size above zero.
    font.setPixelSize(lf.lfHeight > 0 ? std::max(1, height * 4 / 5) : height);
    font.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic);
    font.setUnderline(lf.lfUnderline);
    font.setStrikeOut(lf.lfStrikeOut);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

FontMetrics metricsOf(const LOGFONTW &lf)
{
    if (boxGlyphs()) {
        const int h = testHeight(lf);
        // A height of 16 gives ascent 12, descent 4 and an advance of 8. The ascent is what the
        // descent leaves, so the two add up to the height even when the quarter is rounded down.
        return FontMetrics {h, h - h / 4, h / 4, h / 2, h / 2, 0};
    }
    const QFontMetrics m(qfontOf(lf));
    return FontMetrics {
        m.height(), m.ascent(), m.descent(), m.averageCharWidth(), m.maxWidth(), m.leading() > 0 ? m.leading() : 0};
}

// With boxes each character advances half the height, so five characters at height 16 measure 40.
int advanceOf(const LOGFONTW &lf, const std::wstring &text)
{
    if (boxGlyphs())
        return int(text.size()) * (testHeight(lf) / 2);
    return QFontMetrics(qfontOf(lf)).horizontalAdvance(QString::fromWCharArray(text.data(), int(text.size())));
}

// Writes text with its cell's top-left corner at x, y (no background).
void writeText(QPainter &painter, const LOGFONTW &lf, COLORREF colour, int x, int y, const std::wstring &text)
{
    const FontMetrics m = metricsOf(lf);
    if (boxGlyphs()) {
        const int advance = m.height / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            // Blanks advance but leave no box. At height 16 a box is 6 wide and 8 high, starting 1
            // right and 4 down, so it ends on the baseline with a pixel free on either side.
            if (!std::iswspace(wint_t(text[i])))
                painter.fillRect(
                    QRect(x + int(i) * advance + 1, y + m.height / 4, advance - 2, m.ascent - m.height / 4),
                    colourOf(colour));
        }
        return;
    }
    painter.setFont(qfontOf(lf));
    painter.setPen(colourOf(colour));
    // Qt places text by its baseline, hence the ascent added to the top of the cell.
    painter.drawText(QPoint(x, y + m.ascent), QString::fromWCharArray(text.data(), int(text.size())));
}

// A negative count means the text ends at its null character. Otherwise exactly count characters
// are read, so the buffer must hold that many. Null text gives an empty string.
std::wstring textOf(LPCWSTR text, int count)
{
    if (!text)
        return std::wstring();
    if (count < 0)
        return std::wstring(text);
    return std::wstring(text, size_t(count));
}

// Measures the runs of one layout, building the font's metrics once rather than once a run.
class RunWidth
{
public:
    explicit RunWidth(const LOGFONTW &lf)
        : m_lf(lf)
    {
    }
    int operator()(const std::wstring &text)
    {
        if (boxGlyphs())
            return advanceOf(m_lf, text);
        // Built on first use, so box glyphs never create a Qt font here.
        if (!m_metrics)
            m_metrics = std::make_unique<QFontMetrics>(qfontOf(m_lf));
        return m_metrics->horizontalAdvance(QString::fromWCharArray(text.data(), int(text.size())));
    }

private:
    LOGFONTW m_lf;
    std::unique_ptr<QFontMetrics> m_metrics;
};

// Cuts characters off the end and adds "..." until the line fits the width.
std::wstring withEllipsis(const LOGFONTW &lf, std::wstring line, int width)
{
    if (advanceOf(lf, line) <= width)
        return line;
    while (!line.empty() && advanceOf(lf, line + L"...") > width)
        line.pop_back();
    return line + L"...";
}

// Chinese and Japanese text has no blanks: a line may break after any ideograph, as the
// system's DrawText breaks it, but not before closing punctuation.
bool breaksAfter(wchar_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool staysWithPrevious(wchar_t c)
{
    // wcschr also finds the terminating null character, so a zero has to be ruled out separately.
    return std::wcschr(L"\uFF0C\u3002\uFF01\uFF1F\u3001\uFF1B\uFF1A\uFF09\u300D\u300F\u201D\u2019", c) != nullptr
        && c != 0;
}

// Cuts a line wider than the width (a single word such as a long path) into lines that fit,
// after its last "/" or "\\" that fits, else after its last character that fits; answers the rest.
std::wstring breakInsideWord(RunWidth &widthOf, std::wstring line, int width, std::vector<std::wstring> &lines)
{
    while (line.size() > 1 && widthOf(line) > width) {
        // Binary search for the longest start that fits: fits characters are taken to fit, over
        // characters do not. The single first character is accepted unmeasured, so each round
        // removes something and the loop ends even at width 0.
        size_t fits = 1; // at least one character a line
        size_t over = line.size();
        while (over - fits > 1) {
            const size_t mid = (fits + over) / 2;
            if (widthOf(line.substr(0, mid)) <= width)
                fits = mid;
            else
                over = mid;
        }
        // With room for 6 characters, "ab/cdefgh" is cut after the slash into "ab/", and "cdefgh"
        // is left as the rest.
        const size_t slash = line.find_last_of(L"/\\", fits - 1);
        size_t cut = slash != std::wstring::npos ? slash + 1 : fits;
        // Moves the cut back so that closing punctuation does not start the next line. The index
        // is valid because fits stays below the line's size.
        while (cut > 1 && staysWithPrevious(line[cut]))
            --cut;
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
    }
    return line;
}

// Splits at line ends first, then wraps at the width if DT_WORDBREAK is set. The result holds at
// least one line, since empty text gives one empty line.
std::vector<std::wstring> layoutLines(const LOGFONTW &lf, const std::wstring &text, UINT format, int width)
{
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        // A single line drops its line ends without putting a blank there, so two lines "a" and
        // "b" become "ab".
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n')
                one += c;
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (size_t i = 0; i < text.size(); ++i) {
            // Skips the first half of a CR LF pair so that it counts as one break; a lone CR or LF
            // breaks as well.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                continue;
            if (text[i] == L'\n' || text[i] == L'\r') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return paragraphs;
    RunWidth widthOf(lf);
    std::vector<std::wstring> lines;
    for (const std::wstring &paragraph : paragraphs) {
        std::wstring line;
        size_t i = 0;
        while (i < paragraph.size()) {
            // The next word with the blanks before it.
            size_t end = i;
            while (end < paragraph.size() && paragraph[end] == L' ')
                ++end;
            while (end < paragraph.size() && paragraph[end] != L' ') {
                const bool ideograph = breaksAfter(paragraph[end]);
                // Stepping on before the checks takes at least one character, so the outer loop
                // moves forward. Closing punctuation ahead keeps the word open even after an
                // ideograph.
                ++end;
                if (end < paragraph.size() && staysWithPrevious(paragraph[end]))
                    continue;
                if (end < paragraph.size() && (ideograph || breaksAfter(paragraph[end])))
                    break;
            }
            const std::wstring word = paragraph.substr(i, end - i);
            // The blanks count towards the width here. With an advance of 8 and a width of 48,
            // "abc" and " def" need 56, so "abc" is finished and "def" starts the next line.
            if (!line.empty() && widthOf(line + word) > width) {
                lines.push_back(line);
                // Blanks at a break are dropped.
                size_t start = word.find_first_not_of(L' ');
                line = start == std::wstring::npos ? std::wstring() : word.substr(start);
                line = breakInsideWord(widthOf, line, width, lines);
            } else if (line.empty()) {
                // The first word on a line keeps its leading blanks, so the indent of a paragraph
                // survives. A word that is too wide is cut at once, and its rest stays open for
                // the next word.
                line = breakInsideWord(widthOf, word, width, lines);
            } else {
                line += word;
            }
            i = end;
        }
        lines.push_back(line);
    }
    return lines;
}

// Drops the marker and keeps the character after it, so "&File" becomes "File" and "&&" becomes
// "&". A marker at the very end vanishes.
std::wstring stripPrefixes(const std::wstring &text)
{
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == L'&') {
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace

// Affects measuring and drawing from the next call on; sizes measured earlier are not updated.
void useTestFont(bool on)
{
    testFont = on;
}

// Aligns the text in a box by Qt's alignment flags, with left and top when none is given. The
// brush colours the glyphs, so it need not be a plain colour. Neither path takes the object lock.
void writeTextInBox(QPainter &painter, const LOGFONTW &font, const QRectF &box, const QBrush &brush, int alignment,
    const std::wstring &text)
{
    if (boxGlyphs()) {
        const FontMetrics m = metricsOf(font);
        // In a box 100 wide, five characters at height 16 measure 40, so centred text starts 30
        // from the left.
        const qreal width = advanceOf(font, text);
        qreal x = box.left();
        if (alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        else if (alignment & Qt::AlignRight)
            x = box.right() - width;
        qreal y = box.top();
        if (alignment & Qt::AlignVCenter)
            y = box.top() + (box.height() - m.height) / 2;
        else if (alignment & Qt::AlignBottom)
            y = box.bottom() - m.height;
        const int advance = m.height / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!std::iswspace(wint_t(text[i])))
                painter.fillRect(
                    QRectF(x + qreal(i) * advance + 1, y + m.height / 4, advance - 2, m.ascent - m.height / 4), brush);
        }
        return;
    }
    painter.setFont(qfontOf(font));
    painter.setPen(QPen(brush, 0));
    painter.drawText(box, alignment, QString::fromWCharArray(text.data(), int(text.size())));
}

} // namespace windows
} // namespace platform

namespace pw = platform::windows;

HFONT CreateFontIndirectW(const LOGFONTW *font)
{
    if (!font)
        return nullptr;
    auto o = std::make_unique<pw::Object>();
    o->kind = pw::Kind::Font;
    o->logFont = *font;
    // Guarantees a terminator, since qfontOf reads the face name up to its null character.
    o->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return static_cast<HFONT>(pw::addObject(std::move(o)));
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const int *)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    pw::Target target(dc);
    if (!target.valid())
        return FALSE;
    pw::Dc &d = target.dc();
    const LOGFONTW lf = pw::fontOf(d);
    const std::wstring line = pw::textOf(text, text ? int(count) : 0);
    QPainter painter(&target.image());
    target.prepare(painter);
    // Filled before the text is looked at, so a call with no text still paints the rectangle,
    // whatever the background mode.
    if (rect && (options & ETO_OPAQUE))
        painter.fillRect(pw::qrect(*rect), pw::colourOf(d.state.backColour));
    // setClipRegion replaces the painter's clip, so the target's own clip has to be intersected in
    // again or text could leave it.
    if (rect && (options & ETO_CLIPPED))
        painter.setClipRegion(target.clip() & QRegion(pw::qrect(*rect)));
    if (line.empty())
        return TRUE;
    const pw::FontMetrics m = pw::metricsOf(lf);
    if (d.state.backMode == OPAQUE)
        painter.fillRect(QRect(x, y, pw::advanceOf(lf, line), m.height), pw::colourOf(d.state.backColour));
    pw::writeText(painter, lf, d.state.textColour, x, y, line);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // A negative count draws nothing. Unclamped, it would come back from UINT as negative and make
    // textOf read up to the terminator.
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(std::max(count, 0)), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT *rect, UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    if (!rect)
        return 0;
    LOGFONTW lf;
    {
        // Measuring needs the context's font but no pixels, so DT_CALCRECT returns before a target
        // is opened.
        const pw::Dc *d = pw::findDc(dc);
        if (!d)
            return 0;
        lf = pw::fontOf(*d);
    }
    std::wstring all = pw::textOf(text, count);
    // Stripped before layout, so that the markers do not count towards any width.
    if (!(format & DT_NOPREFIX))
        all = pw::stripPrefixes(all);
    const int width = rect->right - rect->left;
    std::vector<std::wstring> lines = pw::layoutLines(lf, all, format, width);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (std::wstring &line : lines)
            line = pw::withEllipsis(lf, line, width);
    const pw::FontMetrics m = pw::metricsOf(lf);
    const int lineHeight = m.height + m.externalLeading;
    const int textHeight = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::wstring &line : lines)
            widest = std::max(widest, pw::advanceOf(lf, line));
        // Wrapped text may narrow the rectangle but not widen it: at a width of 100 a widest line
        // of 72 moves the right edge to 72, while one of 120 leaves it alone. Unwrapped text sets
        // the edge either way.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || widest < width)
            rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    pw::Target target(dc);
    if (!target.valid())
        return 0;
    pw::Dc &d = target.dc();
    QPainter painter(&target.image());
    target.prepare(painter);
    const QRect box = pw::qrect(*rect);
    if (!(format & DT_NOCLIP))
        painter.setClipRegion(target.clip() & QRegion(box));
    int y = rect->top;
    // Vertical alignment applies to single lines; wrapped text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const int top = y;
    for (const std::wstring &line : lines) {
        const int lineWidth = pw::advanceOf(lf, line);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        // Covers the text cell without the external leading, so a gap between lines keeps what was
        // there.
        if (d.state.backMode == OPAQUE)
            painter.fillRect(QRect(x, y, lineWidth, m.height), pw::colourOf(d.state.backColour));
        pw::writeText(painter, lf, d.state.textColour, x, y, line);
        y += lineHeight;
    }
    // For centred or bottom text the result runs from the rectangle's top to the end of the text:
    // a line of 16 centred in 40 starts at 12 and gives 28.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + textHeight : textHeight;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE *size)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    // A negative count is refused here, because textOf would take it as a null-terminated string.
    if (!d || !size || count < 0)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    *size = SIZE {pw::advanceOf(lf, pw::textOf(text, count)), pw::metricsOf(lf).height};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW *metrics)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d || !metrics)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    const pw::FontMetrics m = pw::metricsOf(lf);
    *metrics = TEXTMETRICW {};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.average;
    metrics->tmMaxCharWidth = m.maximum;
    // A weight of 0 means no preference and is reported as normal.
    metrics->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = L'?';
    metrics->tmBreakChar = L' ';
    metrics->tmItalic = lf.lfItalic;
    metrics->tmUnderlined = lf.lfUnderline;
    metrics->tmStruckOut = lf.lfStrikeOut;
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

// Both ends of the range are included, so widths must have room for last - first + 1 entries.
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC *widths)
{
    std::lock_guard<std::recursive_mutex> lock(pw::objects().lock);
    const pw::Dc *d = pw::findDc(dc);
    if (!d || !widths || last < first)
        return FALSE;
    const LOGFONTW lf = pw::fontOf(*d);
    for (UINT c = first; c <= last; ++c) {
        if (pw::boxGlyphs()) {
            widths[c - first] = ABC {0, UINT(pw::testHeight(lf) / 2), 0};
            continue;
        }
        const QFontMetrics qm(pw::qfontOf(lf));
        const QChar ch {ushort(c)};
        const int a = qm.leftBearing(ch), cc = qm.rightBearing(ch);
        const int advance = qm.horizontalAdvance(ch);
        // The three parts add up to the advance: 10 with bearings 1 and 2 leaves 7 for the middle.
        // The middle is unsigned, so it is held at 0 when the bearings exceed the advance.
        widths[c - first] = ABC {a, UINT(std::max(0, advance - a - cc)), cc};
    }
    return TRUE;
}
