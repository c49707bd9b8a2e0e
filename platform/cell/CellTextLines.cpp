#include "CellTextLines.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isWideChar(ushort u)
{
    return (u >= 0x2e80 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f)
        || (u >= 0xff00 && u <= 0xffef) || (u >= 0xac00 && u <= 0xd7af);
}

// Marks that belong to what stands before them: a line never starts with one.
bool isClosing(ushort u)
{
    static const QString marks = QStringLiteral("，。、；：？！）》」』】〕〉〗〙”’％‰℃°′″…・—～,.;:!?)]}%'\"·");
    return marks.contains(QChar(u));
}

// Marks that belong to what follows them: a line never ends with one.
bool isOpening(ushort u)
{
    static const QString marks = QStringLiteral("（《「『【〔〈〖〘“‘([{￥$#№±≤≥<>=~");
    return marks.contains(QChar(u));
}

bool isDigit(ushort u)
{
    return (u >= '0' && u <= '9') || (u >= 0xff10 && u <= 0xff19);
}

// Hyphens and minus signs join what stands on both sides: "结施-06", "-5", "BG-2026".
bool isDash(ushort u)
{
    return u == '-' || u == 0x2010 || u == 0x2011 || u == 0x2013 || u == 0x2212 || u == 0xff0d;
}

bool isSlash(ushort u)
{
    return u == '/' || u == 0xff0f;
}

// Signs a value of a list may begin with: "±10/±5/±3", "≤5/≤8".
bool isValueSign(ushort u)
{
    static const QString signs = QStringLiteral("±+≤≥<>＋");
    return signs.contains(QChar(u)) || isDash(u);
}

} // namespace

namespace celltext {

bool isValue(const QString &piece)
{
    return std::any_of(piece.begin(), piece.end(), [](QChar ch) { return isDigit(ch.unicode()); });
}

bool isOneValue(const QString &text)
{
    // Most are plain numbers, which never break: asked without laying out their break points.
    bool digit = false, plain = !text.isEmpty();
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        digit = digit || isDigit(u);
        plain = plain && (isDigit(u) || u == '.' || u == '-' || u == '+');
        if (!plain)
            break;
    }
    if (plain)
        return digit;
    const QString piece = text.trimmed();
    if (!isValue(piece) || std::any_of(piece.begin(), piece.end(), [](QChar ch) { return ch.isSpace(); }))
        return false;
    const QVector<bool> breaks = breakPoints(piece);
    return std::none_of(breaks.begin(), breaks.end(), [](bool may) { return may; });
}

QVector<bool> breakPoints(const QString &text)
{
    const int n = text.size();
    QVector<bool> may(n + 1, false);
    for (int i = 1; i < n; ++i) {
        const ushort prev = text.at(i - 1).unicode(), cur = text.at(i).unicode();
        const bool prevSpace = text.at(i - 1).isSpace(), curSpace = text.at(i).isSpace();
        if (curSpace || cur == '\n' || prev == '\n')
            continue; // typed breaks are the caller's
        if (!prevSpace && (isDash(cur) || isDash(prev)))
            continue; // a line never begins with a hyphen or minus cut from its word
        if (isSlash(cur))
            continue; // the slash stays with what it follows
        if (isSlash(prev)) {
            // Between two values of a list ("±10/±5/±3", "合格/不合格") a line may break after the
            // slash; between digits ("2026/12/14", "3/4") it may not.
            const ushort before = i >= 2 ? text.at(i - 2).unicode() : 0;
            may[i] = (isValueSign(cur) || isWideChar(cur) || isWideChar(before)) && !isClosing(cur);
            continue;
        }
        if (prevSpace) {
            may[i] = !isClosing(cur);
            continue;
        }
        if (isClosing(cur) || isOpening(prev))
            continue;
        if (!isWideChar(prev) && !isWideChar(cur))
            continue; // inside a number, a code or a Latin word
        if (isDigit(prev) && isWideChar(cur))
            continue; // a number and its unit: "3天", "2026年"
        may[i] = true;
    }
    // A date reads as one: "2026年12月14日", "12月14日", "2026年12月".
    static const QRegularExpression date(QStringLiteral("[0-9０-９]+\\s*年\\s*[0-9０-９]+\\s*月(\\s*[0-9０-９]+\\s*["
                                                        "日号])?|[0-9０-９]+\\s*月\\s*[0-9０-９]+\\s*[日号]"));
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int i = m.capturedStart() + 1; i < m.capturedEnd(); ++i)
            may[i] = false;
    }
    may[0] = may[n] = false;
    return may;
}

namespace {

QString withoutTrailingSpace(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// One paragraph (no typed breaks) into lines. false at a piece wider than width: with cut, the
// lines end with as much of that piece as fits, and nothing of the text after it. oneValue: the
// whole text is that one value, which "###" stands for.
bool wrapParagraph(const QString &text, double width, const std::function<double(const QString &)> &advance,
    QStringList &lines, bool cut, bool oneValue)
{
    if (text.isEmpty()) {
        lines.append(QString());
        return true;
    }
    const QVector<bool> may = breakPoints(text);
    // The pieces between break points, each measured once; a line is as wide as its pieces.
    QVector<int> starts;
    for (int i = 0; i < text.size(); ++i) {
        if (i == 0 || may[i])
            starts.append(i);
    }
    starts.append(text.size());
    int lineStart = 0;
    double used = 0;
    for (int k = 0; k + 1 < starts.size(); ++k) {
        const int s = starts[k], e = starts[k + 1];
        const QString piece = text.mid(s, e - s);
        const QString inkedPiece = withoutTrailingSpace(piece);
        const double inked = advance(inkedPiece);
        if (s > lineStart && used + inked > width) {
            lines.append(withoutTrailingSpace(text.mid(lineStart, s - lineStart)));
            lineStart = s;
            used = 0;
        }
        if (inked <= width) {
            // Most pieces (a Chinese character, a word without a space after it) end in ink:
            // measured once.
            used += inkedPiece.size() == piece.size() ? inked : advance(piece);
            continue;
        }
        if (!cut)
            return false;
        if (oneValue) {
            // A number, date or code shortened would read as another value ("2026-1" for
            // "2026-12-14"): it shows as "###", as a spreadsheet shows a number too wide.
            QString hashes = QStringLiteral("###");
            while (hashes.size() > 1 && advance(hashes) > width)
                hashes.chop(1);
            lines.append(hashes);
            return false;
        }
        // Within a text, a value is never shortened either: the text is cut before it. Only a
        // text that begins with it has nothing else to show, and shows its beginning.
        const bool shown
            = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.trimmed().isEmpty(); });
        if (isValue(piece) && shown)
            return false;
        // Cut at the cell's edge, never carried over to the next line: as many whole characters
        // as fit, at least one.
        auto next = [&](int at) { return at + (text.at(at).isHighSurrogate() && at + 1 < e ? 2 : 1); };
        int to = next(s);
        while (to < e && advance(text.mid(s, next(to) - s)) <= width)
            to = next(to);
        lines.append(text.mid(s, to - s));
        return false;
    }
    lines.append(withoutTrailingSpace(text.mid(lineStart)));
    return true;
}

} // namespace

bool wrapLines(const QString &text, double width, const std::function<double(const QString &)> &advance,
    QStringList &lines, bool cut)
{
    lines.clear();
    const bool oneValue = cut && isOneValue(text);
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrapParagraph(paragraph, width, advance, lines, cut, oneValue)) {
            if (!cut)
                lines.clear();
            return false;
        }
    }
    return true;
}

} // namespace celltext
