#include "YDKNumberText.h"

namespace {

// The ASCII form of a full-width character of a number; the character itself otherwise.
QChar asciiOf(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= 0xff10 && u <= 0xff19)
        return QChar(ushort(u - 0xff10 + '0'));
    switch (u) {
    case 0xff0e: return QLatin1Char('.');
    case 0xff0d: return QLatin1Char('-');
    case 0xff0b: return QLatin1Char('+');
    default: return ch;
    }
}

} // namespace

QString asciiNumberText(const QString &text)
{
    // Most texts hold none: they are handed back shared, as a paste of many cells reads them.
    const int size = text.size();
    int i = 0;
    while (i < size && asciiOf(text.at(i)) == text.at(i))
        ++i;
    if (i == size)
        return text;
    QString out = text;
    QChar *data = out.data();
    for (; i < size; ++i)
        data[i] = asciiOf(data[i]);
    return out;
}
