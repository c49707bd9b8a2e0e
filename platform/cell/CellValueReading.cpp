#include "CellValueReading.h"

#include "CellValueScanner.h"

#include <QDate>
#include <QVarLengthArray>

#include <cmath>

// Named apart: the library is built in batches, this file beside the line breaker's helpers.
namespace valuereading {

using Scanner = celltext::ValueScanner;

// A run of spaces, as read.
QString readSpaces(Scanner &s)
{
    return QString(s.spaces(), QLatin1Char(' '));
}

// A format's literal text, quoted so that no reader takes it for a code.
QString literal(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A number: sign, digits grouped by commas or spaces in threes, a point, an exponent, a percent.
bool readNumber(const ushort *text, int size, cellvalue::Reading *out)
{
    Scanner s(text, size);
    QString prefix, plain;
    if (s.take('-'))
        plain += QLatin1Char('-');
    else if (s.take('+'))
        prefix = literal(QStringLiteral("+"));
    else if (s.take(0xb1))
        prefix = literal(QStringLiteral("\u00b1"));
    const int intFrom = s.at;
    const int first = s.digits();
    QString integer = first > 0 ? QString(first, QLatin1Char('0')) : QStringLiteral("#");
    int significant = first;
    const ushort group = s.peek() == ',' || s.peek() == ' ' ? s.peek() : 0;
    const auto groupAhead
        = [&] { return s.peek() == group && s.isDigitAt(1) && s.isDigitAt(2) && s.isDigitAt(3) && !s.isDigitAt(4); };
    if (group && first >= 1 && first <= 3 && groupAhead()) {
        // "0,123,456": a decimal comma typed by habit, or a code; no grouping starts with 0.
        if (first == 1 && text[intFrom] == '0')
            return false;
        // Commas as the reader's own grouping; spaces as literal spaces between the typed digits.
        integer = group == ',' ? QStringLiteral("#,##0") : integer;
        while (groupAhead()) {
            s.at += 4;
            significant += 3;
            if (group == ' ')
                integer += QStringLiteral(" 000");
        }
    }
    if (first > 1 && text[intFrom] == '0')
        return false; // "007": a code
    for (int i = intFrom; i < s.at; ++i) {
        if (Scanner::isAsciiDigit(text[i]))
            plain += QChar(text[i]);
    }
    QString format = prefix + integer;
    if (s.take('.')) {
        const int decimals = s.digits();
        plain += QLatin1Char('.') + s.text(s.at - decimals, s.at);
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        significant += decimals;
    }
    if (significant == 0 || significant > 15)
        return false; // more digits than a double holds exactly: a code
    if (s.peek() == 'e' || s.peek() == 'E') {
        const QString e = QChar(s.peek()); // shown as typed: "1e5" stays "1e5"
        const int mark = s.at++;
        const bool plus = s.peek() == '+';
        const bool minus = s.peek() == '-';
        s.at += plus || minus ? 1 : 0;
        const int exponent = s.digits();
        if (exponent == 0) {
            s.at = mark;
        } else {
            plain += QLatin1Char('e') + (minus ? QStringLiteral("-") : QString()) + s.text(s.at - exponent, s.at);
            format += e + (plus ? QStringLiteral("+") : QStringLiteral("-")) + QString(exponent, QLatin1Char('0'));
        }
    }
    const int beforePercent = s.at;
    const QString gap = readSpaces(s);
    const bool percent = s.take('%');
    if (!percent)
        s.at = beforePercent;
    if (!s.atEnd())
        return false;
    bool ok = false;
    double number = plain.toDouble(&ok);
    if (!ok || !std::isfinite(number) || (number == 0 && plain.startsWith(QLatin1Char('-'))))
        return false;
    if (percent) {
        number /= 100;
        format += (gap.isEmpty() ? QString() : literal(gap)) + QLatin1Char('%');
    }
    out->number = number;
    out->format = format;
    out->date = false;
    return true;
}

// Month, day, hour, minute and second codes: one letter for one typed digit, two for two.
bool code(QString *format, char letter, int typed)
{
    if (typed < 1 || typed > 2)
        return false;
    *format += QString(typed, QLatin1Char(letter));
    return true;
}

// A date, a time, or a date with its time, the format built as the text is read.
class DateTimeReader
{
public:
    DateTimeReader(const ushort *text, int size)
        : s(text, size)
    {
    }

    bool read(cellvalue::Reading *out)
    {
        int year = 0, month = 1, day = 1;
        const bool hasDate = date(&year, &month, &day);
        if (hasDate && !s.atEnd()) {
            const bool afterDay = s.afterWrittenDay();
            const QString gap = readSpaces(s);
            if (!gap.isEmpty())
                format += literal(gap);
            else if (s.take('T'))
                format += literal(QStringLiteral("T"));
            else if (!afterDay) // a date written out takes its time at once
                return false;
        }
        double fraction = 0;
        if ((!hasDate || !s.atEnd()) && !time(&fraction))
            return false;
        if (!s.atEnd())
            return false;
        double serial = fraction;
        if (hasDate) {
            const QDate when(year, month, day);
            if (!when.isValid() || when < QDate(1900, 3, 1))
                return false; // readers count a day too many before March 1900
            serial += double(QDate(1899, 12, 30).daysTo(when));
        }
        out->number = serial;
        out->format = format;
        out->date = true;
        return true;
    }

private:
    bool date(int *year, int *month, int *day)
    {
        const int from = s.at;
        const int first = s.digits(year);
        if (first == 0)
            return false;
        const ushort sep = s.peek();
        if (sep == '-' || sep == '/' || sep == '.') {
            if (first != 4)
                return reset(from); // only the year comes first unmistakably
            ++s.at;
            const QString mark = sep == '-' ? QStringLiteral("-") : literal(QString(QChar(sep)));
            format = QStringLiteral("yyyy") + mark;
            if (!code(&format, 'm', s.digits(month)) || !s.take(sep))
                return reset(from);
            format += mark;
            return code(&format, 'd', s.digits(day)) || reset(from);
        }
        QString gap = readSpaces(s);
        if (s.take(0x5e74)) { // 年
            if (first != 4)
                return reset(from); // "99年": its century is not typed
            format = QStringLiteral("yyyy") + literal(gap + QStringLiteral("年"));
            const int afterYear = s.at;
            gap = readSpaces(s);
            const int monthDigits = s.digits(month);
            QString monthGap = readSpaces(s);
            if (monthDigits == 0 || !s.take(0x6708)) { // 月
                s.at = afterYear;
                *month = 1;
                return true;
            }
            format += gap.isEmpty() ? QString() : literal(gap);
            if (!code(&format, 'm', monthDigits))
                return reset(from);
            format += literal(monthGap + QStringLiteral("月"));
            dayWritten(day);
            return true;
        }
        // "12月14日": its year is not typed, and no year is guessed for it.
        return reset(from);
    }

    // The day of a date written out ("14日", "14号"), if there is one.
    bool dayWritten(int *day)
    {
        const int from = s.at;
        const QString gap = readSpaces(s);
        const int digits = s.digits(day);
        const QString after = readSpaces(s);
        const ushort mark = s.peek();
        if (digits == 0 || digits > 2 || (mark != 0x65e5 && mark != 0x53f7)) {
            s.at = from;
            *day = 1;
            return false;
        }
        ++s.at;
        format += gap.isEmpty() ? QString() : literal(gap);
        code(&format, 'd', digits);
        format += literal(after + QString(QChar(mark)));
        return true;
    }

    bool time(double *fraction)
    {
        int hour = 0, minute = 0, second = 0;
        double part = 0;
        if (!code(&format, 'h', s.digits(&hour)))
            return false;
        if (s.take(':')) {
            format += QLatin1Char(':');
            if (s.digits(&minute) != 2)
                return false;
            format += QStringLiteral("mm");
            if (s.take(':')) {
                if (s.digits(&second) != 2)
                    return false;
                format += QStringLiteral(":ss");
                if (s.take('.')) {
                    const int from = s.at;
                    const int digits = s.digits();
                    if (digits == 0 || digits > 3)
                        return false;
                    part = s.text(from - 1, s.at).toDouble();
                    format += QLatin1Char('.') + QString(digits, QLatin1Char('0'));
                }
            }
        } else {
            QString gap = readSpaces(s);
            const ushort mark = s.peek();
            if (mark != 0x65f6 && mark != 0x70b9) // 时, 点
                return false;
            ++s.at;
            format += literal(gap + QString(QChar(mark)));
            gap = readSpaces(s);
            const int digits = s.digits(&minute);
            QString after = readSpaces(s);
            if (digits == 0 || digits > 2 || !s.take(0x5206)) // 分
                return false;
            format += (gap.isEmpty() ? QString() : literal(gap)) + QString(digits, QLatin1Char('m'))
                + literal(after + QStringLiteral("分"));
            const int minutesEnd = s.at;
            gap = readSpaces(s);
            const int secondDigits = s.digits(&second);
            after = readSpaces(s);
            if (secondDigits > 0 && secondDigits <= 2 && s.take(0x79d2)) { // 秒
                format += (gap.isEmpty() ? QString() : literal(gap)) + QString(secondDigits, QLatin1Char('s'))
                    + literal(after + QStringLiteral("秒"));
            } else {
                s.at = minutesEnd;
                second = 0;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return false;
        *fraction = (hour * 3600 + minute * 60 + second + part) / 86400.0;
        return true;
    }

    bool reset(int to)
    {
        s.at = to;
        format.clear();
        return false;
    }

    Scanner s;
    QString format;
};

} // namespace valuereading

bool cellvalue::read(const QString &text, Reading *reading)
{
    QVarLengthArray<ushort, 64> value;
    for (const QChar ch : text) {
        // A typed line break reads as a space too.
        const ushort u = celltext::narrowed(ch);
        value.append(u == '\n' || u == '\r' ? ushort(' ') : u);
    }
    int from = 0, to = value.size();
    while (from < to && value[from] == ' ')
        ++from;
    while (to > from && value[to - 1] == ' ')
        --to;
    if (from == to)
        return false;
    const ushort *begin = value.constData() + from;
    if (valuereading::readNumber(begin, to - from, reading))
        return true;
    return valuereading::DateTimeReader(begin, to - from).read(reading);
}
