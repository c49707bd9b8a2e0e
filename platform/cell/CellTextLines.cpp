#include "CellTextLines.h"

#include "CellValueScanner.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Full-width digits and letters and the full-width point ("１２．５", "ＨＲＢ４００") are a
// number's or a code's as their ASCII forms are: they break as those do, never between them.
bool isFullWidthValueChar(ushort u)
{
    return (u >= 0xff10 && u <= 0xff19) || (u >= 0xff21 && u <= 0xff3a) || (u >= 0xff41 && u <= 0xff5a) || u == 0xff0e;
}

bool isWideChar(ushort u)
{
    return ((u >= 0x2e80 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f)
               || (u >= 0xff00 && u <= 0xffef) || (u >= 0xac00 && u <= 0xd7af))
        && !isFullWidthValueChar(u);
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
    static const QString marks = QStringLiteral("（《「『【〔〈〖〘“‘([{￥$#№±≤≥<>=~＋");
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

// Marks that join two digits into one value: "1,000", "１，０００", "０９：３０".
bool isDigitJoin(ushort u)
{
    return u == ',' || u == ':' || u == '.' || u == 0xff0c || u == 0xff1a || u == 0xff0e;
}

// Reads a value's text written in narrowed characters, from at on: whether it is a number, a
// date or a time.
class ValueReader : public celltext::ValueScanner
{
public:
    using ValueScanner::ValueScanner;

    // A number: a sign, digits grouped by commas or by spaces in threes, a decimal point, an
    // exponent, a percent sign ("-1 000.5", "1,234,567", "1.5e-3", "12.5 %").
    bool number()
    {
        if (!takeAny("+-"))
            take(0xb1); // ±
        const int first = digits();
        int count = first;
        const ushort group = peek() == ',' || peek() == ' ' ? peek() : 0;
        if (group && first >= 1 && first <= 3) {
            while (peek() == group && isDigitAt(1) && isDigitAt(2) && isDigitAt(3) && !isDigitAt(4)) {
                at += 4;
                count += 3;
            }
        }
        if (take('.'))
            count += digits();
        if (count == 0)
            return false;
        if (peek() == 'e' || peek() == 'E') {
            const int mark = at++;
            takeAny("+-");
            if (digits() == 0)
                at = mark;
        }
        const int before = at;
        spaces();
        if (!take('%') && !take(0x2030)) // ‰
            at = before;
        return true;
    }

    // A date: "2026-12-14", "2026/12/14", "2026.12.14", "2026年12月14日", "12月14日", "2026年12月",
    // "2026年".
    bool date()
    {
        const int from = at;
        const int first = digits();
        if (first == 0)
            return false;
        const ushort sep = peek();
        if (sep == '-' || sep == '/' || sep == '.') {
            ++at;
            if (digits() > 0 && take(sep) && digits() > 0)
                return true;
            at = from;
            return false;
        }
        spaces();
        if (take(0x5e74)) { // 年
            const int year = at;
            spaces();
            bool hasMonth = digits() > 0;
            if (hasMonth) {
                spaces();
                hasMonth = take(0x6708); // 月
            }
            if (!hasMonth) {
                at = year;
                return true;
            }
            const int month = at;
            spaces();
            if (digits() > 0) {
                spaces();
                if (take(0x65e5) || take(0x53f7)) // 日, 号
                    return true;
            }
            at = month;
            return true;
        }
        if (take(0x6708)) { // 月
            spaces();
            if (digits() > 0) {
                spaces();
                if (take(0x65e5) || take(0x53f7))
                    return true;
            }
        }
        return reset(from);
    }

    // A time: "09:30", "9:30:15", "9:30:15.5", "9时30分", "9点30分15秒".
    bool time()
    {
        const int from = at;
        if (digits() == 0)
            return false;
        if (take(':')) {
            if (digits() == 0)
                return reset(from);
            if (take(':') && digits() == 0)
                return reset(from);
            if (take('.') && digits() == 0)
                return reset(from);
            return true;
        }
        spaces();
        if (!take(0x65f6) && !take(0x70b9)) // 时, 点
            return reset(from);
        spaces();
        if (digits() == 0)
            return reset(from);
        spaces();
        if (!take(0x5206)) // 分
            return reset(from);
        const int minutes = at;
        spaces();
        if (digits() > 0) {
            spaces();
            if (take(0x79d2)) // 秒
                return true;
        }
        at = minutes;
        return true;
    }

    // A date, a time, or a date with its time after spaces or a 'T'.
    bool dateTime()
    {
        if (date()) {
            if (atEnd())
                return true;
            const int dateEnd = at;
            if ((spaces() > 0 || take('T') || afterWrittenDay()) && time())
                return true;
            at = dateEnd;
            return true;
        }
        return time();
    }

private:
    bool reset(int to)
    {
        at = to;
        return false;
    }
};

// Whether the text, as a value reads it, is a number, a date, a time or a date with its time
// and nothing else.
bool isNumberOrDateTime(const ushort *text, int size)
{
    ValueReader number(text, size);
    if (number.number() && number.atEnd())
        return true;
    ValueReader when(text, size);
    return when.dateTime() && when.atEnd();
}

// The characters of a date or a time written out: what a value may hold of Chinese script.
bool isDateTimeWord(ushort u)
{
    return u == 0x5e74 || u == 0x6708 || u == 0x65e5 || u == 0x53f7 || u == 0x65f6 || u == 0x70b9 || u == 0x5206
        || u == 0x79d2;
}

// Where a line may end before text[i], by the characters alone.
QVector<bool> readerBreaks(const QString &text);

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
    // Read as a value reads it; words rule it out at once: Chinese script other than a date's or
    // a time's, or a typed line break.
    QVarLengthArray<ushort, 64> value;
    digit = false;
    for (const QChar ch : text) {
        const ushort u = narrowed(ch);
        if (u == '\n' || u == '\r' || (isWideChar(u) && !isDateTimeWord(u)))
            return false;
        digit = digit || (u >= '0' && u <= '9');
        value.append(u);
    }
    if (!digit)
        return false;
    int from = 0, to = value.size();
    while (from < to && value[from] == ' ')
        ++from;
    while (to > from && value[to - 1] == ' ')
        --to;
    const ushort *const begin = value.constData() + from, *const end = value.constData() + to;
    if (isNumberOrDateTime(begin, to - from))
        return true;
    // A code: no space, no word, nowhere a line may break ("HRB400E-2023-0158", "ＨＲＢ４００",
    // "Φ12@150"); a list's values part after their slash ("±10/±5/±3").
    if (std::any_of(begin, end, [](ushort u) { return u == ' ' || isWideChar(u); }))
        return false;
    const QVector<bool> breaks = readerBreaks(QString(reinterpret_cast<const QChar *>(begin), to - from));
    return std::none_of(breaks.begin(), breaks.end(), [](bool may) { return may; });
}

QVector<bool> breakPoints(const QString &text)
{
    QVector<bool> may = readerBreaks(text);
    // A value alone reads as one however it is spaced: "1 000", "2026-12-14 09:30".
    if (std::any_of(may.cbegin(), may.cend(), [](bool at) { return at; }) && isOneValue(text))
        may.fill(false);
    return may;
}

} // namespace celltext

namespace {

QVector<bool> readerBreaks(const QString &text)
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
        if (isDigitJoin(prev) && isDigit(cur) && i >= 2 && isDigit(text.at(i - 2).unicode()))
            continue; // "１，０００", "０９：３０"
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

} // namespace

namespace celltext {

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
