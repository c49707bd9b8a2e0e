// Text helpers shared by the XML reader, nodes and attributes.
#pragma once

#include <QString>

// Index of the first occurrence of sub in text at or after from; -1 when sub is empty,
// when it cannot fit after from, or when it does not occur.
int findSubString(const QString &sub, const QString &text, int from);

// Replaces &lt; &gt; &amp; &apos; &quot; (and with lineBreaks also &#xA; &#xa; &#xD; &#xd;)
// in one left-to-right pass: a replaced character is never examined again, other references
// stay as they are.
QString xmlUnescape(const QString &text, bool lineBreaks);

// The "=" that separates a name from its value: the first one at or after from (and before
// end) met after an even number of double and of single quotation marks; -1 when none.
int findEqualsOutsideQuotes(const QString &text, int from, int end);

// Whether a[0, length) and b[0, length) are the same characters; for the short names and
// values of a document, without a call into the library.
inline bool sameXmlChars(const QChar *a, const QChar *b, int length)
{
    for (int i = 0; i < length; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Documents repeat the same names, short values and line breaks between tags on node after
// node: a short text is shared with the last equal one taken of its kind (per thread), so a
// large document does not hold (and free) a copy of each. Each text is kept in the slot of its
// hash, replacing whatever was there.
class RVNXMLSharedTexts
{
public:
    // text[begin, begin + length) as a string.
    QString take(const QString &text, int begin, int length)
    {
        if (length == 0 || length > MaxLength)
            return text.mid(begin, length);
        const QChar *chars = text.constData() + begin;
        uint h = uint(length);
        for (int i = 0; i < length; ++i)
            h = h * 31 + chars[i].unicode();
        QString &slot = m_slots[h % SlotCount];
        if (!holds(slot, chars, length))
            slot = QString(chars, length);
        return slot;
    }

    // This thread's names (of elements and attributes) and values (and texts between tags).
    static RVNXMLSharedTexts &names();
    static RVNXMLSharedTexts &values();

private:
    static bool holds(const QString &slot, const QChar *chars, int length)
    {
        return slot.size() == length && sameXmlChars(slot.constData(), chars, length);
    }

    static constexpr int MaxLength = 24;
    static constexpr uint SlotCount = 128;
    QString m_slots[SlotCount];
};

// True for the characters a name is trimmed of (everything at or below U+0020).
inline bool isXmlBlank(QChar c)
{
    return c.unicode() <= 0x20;
}
