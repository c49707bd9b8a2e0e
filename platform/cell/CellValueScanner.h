// The cursor that reads a value's text, for the line breaker's question whether a text is one
// value alone and for the workbook's reading of the number or date it spells: both read the same
// characters in the same way, so that what prints as one value is what the workbook reads as one.
#pragma once

#include <QChar>
#include <QString>

namespace celltext {

// A character as a value reads it: full-width forms as their ASCII ones, every space but a typed
// line break as ' ', the minus sign as '-'.
inline ushort narrowed(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= 0xff01 && u <= 0xff5e)
        return ushort(u - 0xfee0);
    if (u == 0x2212)
        return '-';
    return ch.isSpace() && u != '\n' && u != '\r' ? ushort(' ') : u;
}

// Reads a value's text written in narrowed characters, from at on.
class ValueScanner
{
public:
    ValueScanner(const ushort *text, int size)
        : m_text(text)
        , m_size(size)
    {
    }

    static bool isAsciiDigit(ushort u) { return u >= '0' && u <= '9'; }

    int at = 0;

    bool atEnd() const { return at == m_size; }
    ushort peek(int ahead = 0) const { return at + ahead < m_size ? m_text[at + ahead] : 0; }
    bool isDigitAt(int ahead) const { return isAsciiDigit(peek(ahead)); }
    bool take(ushort u)
    {
        if (peek() != u)
            return false;
        ++at;
        return true;
    }
    bool takeAny(const char *set)
    {
        for (const char *c = set; *c; ++c) {
            if (take(ushort(uchar(*c))))
                return true;
        }
        return false;
    }
    // A run of digits, as many as there are; their count. Their value goes to value, as far as
    // an int holds it.
    int digits(int *value = nullptr)
    {
        const int from = at;
        int v = 0;
        while (isAsciiDigit(peek())) {
            v = v < 100000000 ? v * 10 + (peek() - '0') : v;
            ++at;
        }
        if (value)
            *value = v;
        return at - from;
    }
    int spaces()
    {
        const int from = at;
        while (peek() == ' ')
            ++at;
        return at - from;
    }
    // Whether what was read last is the day of a date written out ("14日", "14号"), which takes
    // its time without a space: "2026年12月14日9时30分".
    bool afterWrittenDay() const
    {
        const ushort last = at > 0 ? m_text[at - 1] : 0;
        return last == 0x65e5 || last == 0x53f7; // 日, 号
    }
    QString text(int from, int to) const
    {
        return to > from ? QString(reinterpret_cast<const QChar *>(m_text + from), to - from) : QString();
    }

private:
    const ushort *m_text;
    int m_size;
};

} // namespace celltext
