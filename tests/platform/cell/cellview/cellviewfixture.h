// A table that shows what the view draws: a merged title, borders of several styles, Chinese
// text in several sizes, a wrapped cell, numbers and a formula, a cell picture, a floating
// image, a drop list, check cells and fills. Shared by the view test, its benchmark and the
// screenshot program.
#pragma once

#include "CellDocumentBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace cellviewfixture {

// Paints a picture of the given size in memory and returns it encoded as PNG. The drawing routine
// is a plain function pointer, so a lambda passed for it can capture nothing and gets the size as
// its second argument.
inline QByteArray png(const QSize &size, void (*draw)(QPainter &, const QSize &))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn; what the
    // routine leaves unpainted stays transparent in the PNG.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    // The painter would otherwise stay active on the image until the function returns, past the
    // save below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the workbook afresh on each call. The stamp's text is drawn with a QFont, so the
// application object must exist before this is called.
inline CellWorkbook table()
{
    CellDocumentBuilder b;
    b.sheet(0, 30, 10, QStringLiteral("检验批记录")).sheet(1, 30, 10, QStringLiteral("填表说明"));
    CellWorkbook &book = b.workbook();
    book.palette = {14665873, 255, 11327128, 0xFFFFFF};
    CellSheet &s = book.sheets[0];
    s.colWidths[1] = pxToTenths(90);
    s.colWidths[2] = pxToTenths(120);
    s.rowHeights[1] = pxToTenths(36);
    s.rowHeights[6] = pxToTenths(56);
    s.rowHeights[9] = pxToTenths(60);

    // The merge spans columns 1 to 8 of row 1; the title's text and format go to its first cell.
    b.text(1, 1, 0, QStringLiteral("混凝土浇筑检验批质量验收记录")).merge(0, 1, 1, 8, 1);
    s.cell(1, 1).format.fontSize = 16;
    s.cell(1, 1).format.fontStyle = 2;
    s.cell(1, 1).format.align = 4 | 32;
    s.cell(1, 1).format.backColor = 0;

    const double sizes[] = {9, 10.5, 12, 14};
    const char *labels[] = {"工程名称", "施工单位", "分项工程", "验收部位"};
    // Labels land in every second column, 1, 3, 5 and 7, each with the size at the same index: k =
    // 2 puts the third label in column 5 at 12 points. Both arrays must keep four entries.
    for (int k = 0; k < 4; ++k) {
        b.text(1 + 2 * k, 2, 0, QString::fromUtf8(labels[k]));
        s.cell(1 + 2 * k, 2).format.fontSize = sizes[k];
    }
    b.text(1, 3, 0, QStringLiteral("序号"))
        .text(2, 3, 0, QStringLiteral("检查项目"))
        .text(3, 3, 0, QStringLiteral("设计值"))
        .text(4, 3, 0, QStringLiteral("结论"))
        .text(5, 3, 0, QStringLiteral("合格"));
    for (int c = 1; c <= 5; ++c) {
        s.cell(c, 3).format.align = 4 | 32;
        s.cell(c, 3).format.fontStyle = 2;
        s.cell(c, 3).format.backColor = 2;
    }
    // Column 1 counts 1 to 5 and column 3 runs from 130 (120 + 4 * 2.5) to 140 in steps of 2.5, so
    // the formula in row 9 adds up to 675. Moving these rows means changing its range C4:C8 too.
    for (int r = 4; r <= 8; ++r) {
        b.number(1, r, 0, r - 3);
        b.text(2, r, 0, QStringLiteral("坍落度 %1").arg(r));
        b.number(3, r, 0, 120 + r * 2.5);
    }
    b.formula(3, 9, 0, QStringLiteral("=SUM(C4:C8)"));
    b.text(2, 9, 0, QStringLiteral("合计"));
    // Comes after the loop, which has already put a short text in this cell; row 6 was made taller
    // above for the wrapped lines.
    b.text(2, 6, 0, QStringLiteral("混凝土强度等级符合设计要求，试块留置数量满足规范规定。"));
    s.cell(2, 6).format.textStyle = 2;
    s.cell(2, 6).format.align = 1 | 8;
    b.dropList(4, 4, 0, QStringLiteral("合格\n不合格\n缓验\n"));
    b.text(4, 4, 0, QStringLiteral("合格"));
    b.checkCell(5, 4, 0, 1).checkCell(5, 5, 0, 0).checkCell(5, 6, 0, 1);
    s.cell(5, 4).format.input = 5;

    // Borders: thin grid inside, a thick outline, a dashed line under the heading row.
    for (int r = 3; r <= 9; ++r) {
        // The grid goes first because the loops after it set some of the same edges again with
        // other styles.
        for (int c = 1; c <= 5; ++c) {
            s.setEdge(CellSheet::Vertical, c, r, {2, -1});
            s.setEdge(CellSheet::Horizontal, c, r, {2, -1});
        }
    }
    // An edge is numbered by the cell to its right or below it, so the right side of column 5 is
    // vertical edge 6, and the bottom of row 9 is horizontal edge 10.
    for (int r = 3; r <= 9; ++r) {
        s.setEdge(CellSheet::Vertical, 1, r, {4, -1});
        s.setEdge(CellSheet::Vertical, 6, r, {4, -1});
    }
    for (int c = 1; c <= 5; ++c) {
        s.setEdge(CellSheet::Horizontal, c, 3, {4, -1});
        s.setEdge(CellSheet::Horizontal, c, 10, {4, -1});
        s.setEdge(CellSheet::Horizontal, c, 4, {5, 1});
    }
    // Three single edges away from the table, in styles that nothing else here uses.
    s.setEdge(CellSheet::Horizontal, 7, 12, {7, -1});
    s.setEdge(CellSheet::Horizontal, 8, 12, {10, -1});
    s.setEdge(CellSheet::Horizontal, 9, 12, {9, 1});

    const int picture = b.picture(png(QSize(48, 40),
                                      [](QPainter &p, const QSize &sz) {
                                          p.setBrush(QColor(230, 120, 30));
                                          p.setPen(Qt::NoPen);
                                          // For 48 by 40 the corners are (24, 2), (46, 38) and (2,
                                          // 38), just inside the picture's sides.
                                          p.drawPolygon(QPolygon({QPoint(sz.width() / 2, 2),
                                              QPoint(sz.width() - 2, sz.height() - 2), QPoint(2, sz.height() - 2)}));
                                      }),
        "png");
    b.cellPicture(7, 6, 0, picture, 3, 2, 2);
    const int stamp = b.picture(png(QSize(90, 90),
                                    [](QPainter &p, const QSize &sz) {
                                        p.setPen(QPen(QColor(220, 30, 30), 4));
                                        // The ellipse's box is 84 by 84 at (3, 3), which leaves
                                        // room for the outer half of the 4 pixel pen.
                                        p.drawEllipse(QRect(QPoint(3, 3), sz - QSize(6, 6)));
                                        p.setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 12, QFont::Bold));
                                        p.drawText(QRect(QPoint(0, 0), sz), Qt::AlignCenter, QStringLiteral("已验收"));
                                    }),
        "png");
    b.floatImage(0, QStringLiteral("stamp"), stamp, 6, 7, 90, 90, 10, 4);
    // The reference points into the local builder, so returning by value copies the workbook out
    // before the builder goes.
    return book;
}

} // namespace cellviewfixture
