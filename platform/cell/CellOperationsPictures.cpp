// Pictures: the document's picture table, pictures shown in cells, and floating images, which
// are found on their sheet by name.
#include "CellOperations_p.h"

#include <QImage>

struct CellOperations::Pictures
{
    // (file): the new picture's index, or -1 for a file that is no picture.
    static QVariant addImage(CellControl &x, CellArgs &a)
    {
        CellPicture p;
        if (x.pictureIndexFromFile(a.s(0), &p.bytes, &p.format) < 0)
            return -1;
        x.m_book.pictures.append(p);
        return x.m_book.pictures.size() - 1;
    }

    // (index, file).
    static QVariant updateImage(CellControl &x, CellArgs &a)
    {
        const int i = a.i(0);
        CellPicture p;
        if (i < 0 || i >= x.m_book.pictures.size() || x.pictureIndexFromFile(a.s(1), &p.bytes, &p.format) < 0)
            return 0;
        x.m_book.pictures[i] = p;
        return 1;
    }

    static QVariant deleteImage(CellControl &, CellArgs &) { return 0; }

    // (index, file).
    static QVariant saveImageFile(CellControl &x, CellArgs &a)
    {
        const int i = a.i(0);
        if (i < 0 || i >= x.m_book.pictures.size())
            return false;
        const QImage image = QImage::fromData(x.m_book.pictures[i].bytes);
        return !image.isNull() && image.save(a.s(1));
    }

    static QVariant getCellImageIndex(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        return c ? c->picture : -1;
    }

    // (col, row, sheet, &fit, &horizontal, &vertical): how the cell's picture is placed, as
    // SetCellImage took it; the picture's index, -1 without one.
    static QVariant getCellImageStyle(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        a.out(3, c ? c->pictureFit : 0);
        a.out(4, c ? c->pictureHAlign : 0);
        a.out(5, c ? c->pictureVAlign : 0);
        return c ? c->picture : -1;
    }

    // (col1, row1, col2, row2, sheet): the indexes GetCellImageIndex gives, row by row.
    static QVariant getCellImageIndexes(CellControl &x, CellArgs &a)
    {
        return QVariant::fromValue(rangeOf<QVector<int>>(x, a, [](const Cell *c) { return c ? c->picture : -1; }));
    }

    // A cell an undo or redo brought back this turn keeps the picture it came back with: the call
    // answers 1 and changes nothing (see CellControl::keptByReplay).
    static bool keptByReplay(const CellControl &x, CellArgs &a) { return x.keptByReplay(a.i(0), a.i(1), a.i(2)); }

    // (col, row, sheet, index, fit, horizontal, vertical); index -1 removes the picture.
    static QVariant setCellImage(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        const int i = a.i(3);
        if (!c || i < -1 || i >= x.m_book.pictures.size())
            return 0;
        c->picture = i;
        c->pictureFit = i < 0 ? 0 : a.i(4);
        c->pictureHAlign = i < 0 ? 0 : a.i(5);
        c->pictureVAlign = i < 0 ? 0 : a.i(6);
        return 1;
    }

    // The first floating image of that name on the sheet, or -1.
    static int floatIndex(const CellSheet *s, const QString &name)
    {
        for (int k = 0; s && k < s->floats.size(); ++k) {
            if (s->floats[k].name == name)
                return k;
        }
        return -1;
    }

    // (col, row, sheet, name, index): anchors the picture at its own size to the cell; an image
    // of the same name is replaced.
    static QVariant setCellFloatImage(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(2));
        const int c = a.i(0), r = a.i(1), i = a.i(4);
        if (!s || !s->isCell(c, r) || i < 0 || i >= x.m_book.pictures.size())
            return 0;
        CellFloatImage f;
        f.name = a.s(3);
        f.picture = i;
        f.anchorCol = c;
        f.anchorRow = r;
        const QImage image = QImage::fromData(x.m_book.pictures[i].bytes);
        f.width = image.width();
        f.height = image.height();
        const int old = floatIndex(s, f.name);
        if (old >= 0)
            s->floats[old] = f;
        else
            s->floats.append(f);
        return 1;
    }

    // (sheet): the names in creation order, then "".
    static QVariant getFirstFloatImage(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        if (!s)
            return QString();
        x.m_views[a.i(0)].floatCursor = 1;
        return s->floats.isEmpty() ? QString() : s->floats.first().name;
    }

    static QVariant getNextFloatImage(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        if (!s)
            return QString();
        int &cursor = x.m_views[a.i(0)].floatCursor;
        if (cursor < 0 || cursor >= s->floats.size())
            return QString();
        return s->floats[cursor++].name;
    }

    // (sheet, name, &left, &top, &width, &height) in pixels from the top-left of cell (1, 1);
    // zeros for an unknown name.
    static QVariant getFloatImagePos(CellControl &x, CellArgs &a)
    {
        const CellSheet *s = x.sheetAt(a.i(0));
        const int k = floatIndex(s, a.s(1));
        int values[4] = {0, 0, 0, 0};
        if (k >= 0) {
            const CellFloatImage &f = s->floats[k];
            values[0] = s->colLeftPx(f.anchorCol) + f.dx;
            values[1] = s->rowTopPx(f.anchorRow) + f.dy;
            values[2] = f.width;
            values[3] = f.height;
        }
        for (int v = 0; v < 4; ++v)
            a.out(2 + v, values[v]);
        return k >= 0 ? 1 : 0;
    }

    // (sheet, name, left, top, width, height); -1 keeps a value. The image re-anchors to the cell
    // under its new top-left.
    static QVariant moveFloatImage(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        const int k = floatIndex(s, a.s(1));
        if (k < 0)
            return 0;
        CellFloatImage &f = s->floats[k];
        const int left = a.i(2) == -1 ? s->colLeftPx(f.anchorCol) + f.dx : a.i(2);
        const int top = a.i(3) == -1 ? s->rowTopPx(f.anchorRow) + f.dy : a.i(3);
        s->cellAtPx(left, top, &f.anchorCol, &f.anchorRow, &f.dx, &f.dy);
        if (a.i(4) >= 0)
            f.width = a.i(4);
        if (a.i(5) >= 0)
            f.height = a.i(5);
        return 1;
    }

    // (sheet, name); a walk with GetNextFloatImage goes on with the image after it.
    static QVariant deleteFloatImage(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        const int k = floatIndex(s, a.s(1));
        if (k < 0)
            return 0;
        s->floats.remove(k);
        CellControl::SheetView &v = x.m_views[a.i(0)];
        if (v.floatCursor > k)
            --v.floatCursor;
        return 1;
    }

    // (sheet, name, attribute, on).
    static QVariant setFloatImageAttribute(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(0));
        const int k = floatIndex(s, a.s(1));
        if (k < 0)
            return 0;
        s->floats[k].attributes.insert(a.i(2), a.b(3));
        return 1;
    }
};

CellOperations::Table CellOperations::pictures()
{
    return {
        {"AddImage", 1, Changes | ValuesOnly, &Pictures::addImage},
        {"UpdateImage", 2, Changes | ValuesOnly, &Pictures::updateImage},
        {"DeleteImage", 1, Reads, &Pictures::deleteImage},
        {"SaveImageFile", 2, Reads, &Pictures::saveImageFile},
        {"GetCellImageIndex", 3, Reads, &Pictures::getCellImageIndex},
        {"GetCellImageIndexes", 5, Reads, &Pictures::getCellImageIndexes},
        {"GetCellImageStyle", 6, Reads, &Pictures::getCellImageStyle},
        {"SetCellImage", 7, Changes | ValuesOnly, &Pictures::setCellImage, &Pictures::keptByReplay},
        {"SetCellFloatImage", 5, Changes | ValuesOnly, &Pictures::setCellFloatImage},
        {"GetFirstFloatImage", 1, Reads, &Pictures::getFirstFloatImage},
        {"GetNextFloatImage", 1, Reads, &Pictures::getNextFloatImage},
        {"GetFloatImagePos", 6, Reads, &Pictures::getFloatImagePos},
        {"MoveFloatImage", 6, Changes | ValuesOnly, &Pictures::moveFloatImage},
        {"DeleteFloatImage", 2, Changes | ValuesOnly, &Pictures::deleteFloatImage},
        {"SetFloatImageAttribute", 4, Changes | ValuesOnly, &Pictures::setFloatImageAttribute},
    };
}
