// A cell of the printed and previewed contact list laid out into lines by the rule the tables
// print by: a phone number, a date, a code or a Latin word is never broken over two lines. A
// text with such a piece wider than its column shrinks until the piece fits, down to 6 pt; only
// a piece too wide even then (a long e-mail address) is broken, so no text is ever lost.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QStringList>

class QPaintDevice;
class QPainter;

struct YDKContactsCellText
{
    QFont font;
    QStringList lines;
    double lineHeight = 0;

    // The text in lines no wider than width, starting at font; device gives the resolution.
    static YDKContactsCellText layOut(const QString &text, const QFont &font, double width, const QPaintDevice *device);
    double height() const { return lines.size() * lineHeight; }
    // Each line centred in box, the lines together centred in its height.
    void draw(QPainter &painter, const QRectF &box) const;
};
