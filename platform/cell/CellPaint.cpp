/*
 * Converts stored sheet values to what Qt draws with: colours, column letters, border pens,
 * alignments and line breaks. The functions share no state, so they can be called in any order.
 */
#include "CellPaint.h"

#include "CellWorkbook.h"

#include <QVector>

QColor cellColor(quint32 v)
{
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

QString cellColumnName(int c)
{
    QString name;
    // There is no zero digit, hence c - 1: 28 gives "B", then 1 puts "A" before it, "AB". Zero or
    // less gives an empty name.
    for (; c > 0; c = (c - 1) / 26)
        name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

QPen cellBorderPen(int style, const QColor &color)
{
    QPen pen(color);
    pen.setCapStyle(Qt::FlatCap);
    int width = 1;
    QVector<qreal> dashes;
    switch (style) {
    case 3: width = 2; break;
    case 4: width = 3; break;
    case 5: dashes = {5, 1}; break;
    case 6: dashes = {2, 1}; break;
    case 7: dashes = {10, 2, 4, 2}; break;
    case 8: dashes = {10, 2, 4, 2, 4, 2}; break;
    case 9:
        width = 2;
        dashes = {10, 2};
        break;
    case 10: dashes = {1, 1}; break;
    case 11:
        width = 2;
        dashes = {10, 2, 4, 2};
        break;
    case 12:
        width = 2;
        dashes = {10, 2, 4, 2, 4, 2};
        break;
    default: break;
    }
    pen.setWidth(width);
    if (!dashes.isEmpty()) {
        // Style 9 lists 10 and 2 pixels; at width 2 the pattern becomes 5 and 1.
        for (qreal &d : dashes)
            d /= width; // patterns count in pen widths
        pen.setDashPattern(dashes);
    }
    return pen;
}

Qt::Alignment cellTextAlignment(const Cell &cell)
{
    // The low three bits hold the horizontal choice, the next three the vertical: 20 is 4 plus 16,
    // centred at the bottom.
    int h = cell.format.align & 7;
    if (h == 0)
        h = cell.hasNumber || !cell.formula.isEmpty() ? 2 : 1;
    const int vert = cell.format.align & 56;
    return (h == 2          ? Qt::AlignRight
                   : h == 4 ? Qt::AlignHCenter
                            : Qt::AlignLeft)
        | (vert == 8         ? Qt::AlignTop
                : vert == 16 ? Qt::AlignBottom
                             : Qt::AlignVCenter);
}

QString cellDisplayText(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    // Pairs go first; otherwise each "\r\n" would become two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
