#include "YDKNumberText.h"

#include <QRegularExpression>

#include <cmath>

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

QString readingNumberText(const QString &text)
{
    // The parser alone would also take "nan", "inf" and "infinity": the form is checked first,
    // in ASCII digits only (\d would take other scripts' digits).
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // trimmed() takes every kind of blank, the full-width space (U+3000) among them.
    const QString ascii = asciiNumberText(text).trimmed();
    if (!decimal.match(ascii).hasMatch())
        return QString();
    bool ok = false;
    const float value = ascii.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return QString();
    return ascii;
}

CountRefusal readCount(const QString &text, int &count)
{
    static const QRegularExpression whole(QStringLiteral("^\\+?([0-9]+)$"));
    const QRegularExpressionMatch match = whole.match(asciiNumberText(text).trimmed());
    if (!match.hasMatch())
        return CountRefusal::NotCount;
    QString digits = match.captured(1);
    // Leading zeros spell no larger count.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > kMaxCountDigits)
        return CountRefusal::TooLarge;
    count = digits.toInt();
    return CountRefusal::None;
}

QString onlyNumbersText()
{
    return QStringLiteral("只能输入数字");
}
