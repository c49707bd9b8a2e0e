/*
 * Collects the pictures a workbook shows and writes them into the exported stream as Office
 * drawing records. The constructor does the gathering: it walks the sheets, puts each readable
 * picture into a shared store as PNG and notes an anchored shape for each place it appears. The
 * two write methods only read that state. Both number the drawings by counting, from 1, the sheets
 * that have shapes, and must go on doing so alike, since the shape ids in the sheets and the
 * tables in the group are derived from that number.
 */
#include "CellBiffDrawing.h"

#include "CellBiffStream.h"
#include "CellPictureInk.h"
#include "CellWorkbook.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include <algorithm>

namespace {

enum : quint16 { MsoDrawingGroup = 0x00EB, MsoDrawing = 0x00EC, Obj = 0x005D };
constexpr int ShapesPerDrawing = 1024; // shape ids of drawing n run from n * 1024

// An Office drawing record: version and instance, type, length, then its body.
QByteArray art(int version, int instance, quint16 type, const QByteArray &body, int length = -1)
{
    // The version fills the low four bits and the instance the bits above, so version 2 with
    // instance 6 gives 0x62. An explicit length serves containers whose contents are written after
    // them, in part in later records.
    CellBiffRecord h;
    h.u16(version | (instance << 4)).u16(type).u32(quint32(length < 0 ? body.size() : length));
    return h.bytes() + body;
}

CellBiffDrawing::Anchor anchorOf(const CellSheet &s, const QRect &px)
{
    auto at = [&s](int x, int y, int *col, int *fx, int *row, int *fy) {
        int c = 1, r = 1, dx = 0, dy = 0;
        s.cellAtPx(std::max(0, x), std::max(0, y), &c, &r, &dx, &dy);
        // A hidden column or row counts as 0 wide or high, which gives the fraction 0 instead of a
        // division by zero. 30 px into a 120 px column becomes 30 * 1024 / 120 = 256.
        const int w = s.colHidden[c] ? 0 : tenthsToPx(s.colWidths[c]);
        const int h = s.rowHidden[r] ? 0 : tenthsToPx(s.rowHeights[r]);
        *col = c - 1;
        *row = r - 1;
        *fx = w > 0 ? std::min(1023, dx * 1024 / w) : 0;
        *fy = h > 0 ? std::min(255, dy * 256 / h) : 0;
    };
    CellBiffDrawing::Anchor a;
    at(px.left(), px.top(), &a.col1, &a.dx1, &a.row1, &a.dy1);
    // left + width lies one past QRect::right(), so the far corner is the picture's outer edge,
    // not its last pixel.
    at(px.left() + px.width(), px.top() + px.height(), &a.col2, &a.dx2, &a.row2, &a.dy2);
    return a;
}

// A cell picture's place in its cell (or merged block), fitted and aligned as the view draws it.
QRect cellPictureRect(const QRect &box, const QSize &image, const Cell &cell)
{
    QSize size = image;
    // In a 100 x 50 box a 20 x 20 image grows to 50 x 50 under 3 but keeps its size by default,
    // where only an image too large for the box is scaled. Under 4 even that one keeps its size.
    switch (cell.pictureFit) {
    case 1: size = box.size(); break;
    case 3: size = image.scaled(box.size(), Qt::KeepAspectRatio); break;
    case 4: break;
    default:
        if (image.width() > box.width() || image.height() > box.height())
            size = image.scaled(box.size(), Qt::KeepAspectRatio);
    }
    auto offset = [](int room, int used, int align) {
        return align == 2 ? (room - used) / 2 : align == 3 ? room - used : 0;
    };
    const QRect r(box.left() + offset(box.width(), size.width(), cell.pictureHAlign),
        box.top() + offset(box.height(), size.height(), cell.pictureVAlign), size.width(), size.height());
    return r.intersected(box); // the view clips a picture at its cell's edge
}

} // namespace

CellBiffDrawing::CellBiffDrawing(const CellWorkbook &book)
    : m_book(book)
    , m_blipOfPicture(book.pictures.size(), 0)
    , m_inkBlipOfPicture(book.pictures.size(), 0)
    , m_sizes(book.pictures.size())
    , m_shapes(book.sheets.size())
{
    for (int si = 0; si < book.sheets.size(); ++si) {
        const CellSheet &s = book.sheets[si];
        QVector<Shape> &shapes = m_shapes[si];
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c) {
                const Cell &cell = s.cell(c, r);
                QSize size;
                const int blip = cell.picture >= 0 ? blipOf(cell.picture, &size) : 0;
                if (blip <= 0)
                    continue;
                const int m = s.mergeAt(c, r);
                CellRange block {c, r, c, r};
                if (m >= 0) {
                    if (s.merges[m].c1 != c || s.merges[m].r1 != r)
                        continue; // only the block's first cell shows its picture
                    block = s.merges[m];
                }
                // The block's first pixel column and row are left out: with edges at 0 and 72 the
                // box spans pixels 1 to 71. A block hidden in either direction comes out empty and
                // is skipped below.
                const QRect box(QPoint(s.colLeftPx(block.c1) + 1, s.rowTopPx(block.r1) + 1),
                    QPoint(s.colLeftPx(block.c2 + 1) - 1, s.rowTopPx(block.r2 + 1) - 1));
                if (box.isEmpty())
                    continue;
                shapes.append({blip, anchorOf(s, cellPictureRect(box, size, cell))});
            }
        }
        for (const CellFloatImage &f : s.floats) {
            QSize size;
            const int blip = blipOf(f.picture, &size, true);
            if (blip <= 0 || f.width <= 0 || f.height <= 0)
                continue;
            const QRect px(s.colLeftPx(f.anchorCol) + f.dx, s.rowTopPx(f.anchorRow) + f.dy, f.width, f.height);
            shapes.append({blip, anchorOf(s, px)});
        }
        // The group shape takes the drawing's first id and the pictures the ones after it, so 1022
        // pictures end at n * 1024 + 1022, below the next drawing's ids. Floating pictures were
        // appended last and are the first to be dropped.
        if (shapes.size() > ShapesPerDrawing - 2)
            shapes.resize(ShapesPerDrawing - 2);
    }
}

// Stores a picture the first time it is asked for and afterwards answers the same place, counted
// from 1. The answer is 0 for an index outside the workbook's pictures and -1 for bytes that do
// not decode; size is set only with a positive answer.
int CellBiffDrawing::blipOf(int picture, QSize *size, bool ink)
{
    if (picture < 0 || picture >= m_book.pictures.size())
        return 0;
    int &blip = (ink ? m_inkBlipOfPicture : m_blipOfPicture)[picture];
    if (blip == 0) {
        const CellPicture &p = m_book.pictures[picture];
        const QImage image = QImage::fromData(p.bytes);
        if (image.isNull()) {
            blip = -1;
        } else {
            QByteArray png = p.bytes;
            // The store holds every picture as PNG, which every reader of the format shows; a
            // floating one as its ink over transparency, as the view and the print lay it down,
            // so a stamp hides no value under it.
            if (ink || !png.startsWith("\x89PNG")) {
                png.clear();
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                (ink ? cellPictureInk(image) : image).save(&buffer, "PNG");
            }
            m_pngs.append(png);
            m_sizes[picture] = image.size();
            blip = m_pngs.size();
        }
    }
    if (blip > 0)
        *size = m_sizes[picture];
    return blip;
}

void CellBiffDrawing::writeGroup(CellBiffStream &out) const
{
    if (m_pngs.isEmpty())
        return;
    QVector<int> refs(m_pngs.size(), 0);
    int drawings = 0, shapes = 0, maxId = 0;
    CellBiffRecord clusters;
    for (int si = 0; si < m_shapes.size(); ++si) {
        if (m_shapes[si].isEmpty())
            continue;
        ++drawings;
        for (const Shape &s : m_shapes[si])
            ++refs[s.blip - 1];
        shapes += m_shapes[si].size() + 1; // and the sheet's group shape
        clusters.u32(quint32(drawings)).u32(quint32(m_shapes[si].size())); // the last id given out in it
        // Drawing numbers rise with the sheets, so the last sheet with shapes leaves the highest
        // id: two such sheets, the second with 3 pictures, give 2 * 1024 + 3 = 2051.
        maxId = drawings * ShapesPerDrawing + m_shapes[si].size();
    }
    CellBiffRecord dgg;
    // The format's cluster count is one more than the entries listed after it.
    dgg.u32(quint32(maxId)).u32(quint32(drawings + 1)).u32(quint32(shapes)).u32(quint32(drawings));
    QByteArray store;
    for (int k = 0; k < m_pngs.size(); ++k) {
        const QByteArray uid = QCryptographicHash::hash(m_pngs[k], QCryptographicHash::Md5);
        const QByteArray blip = art(0, 0x6E0, 0xF01E, uid + QByteArray(1, char(0xFF)) + m_pngs[k]);
        CellBiffRecord bse;
        // The size covers the whole blip record, its header included, and refs holds how many
        // shapes show the picture.
        bse.u8(6).u8(6).raw(uid).u16(0xFF).u32(quint32(blip.size())).u32(quint32(refs[k])).u32(0);
        bse.u8(0).u8(0).u8(0).u8(0);
        store += art(2, 6, 0xF007, bse.bytes() + blip);
    }
    const QByteArray body = art(0, 0, 0xF006, dgg.bytes() + clusters.bytes()) + art(0xF, m_pngs.size(), 0xF001, store);
    const QByteArray all = art(0xF, 0, 0xF000, body);
    // Bytes beyond MaxBody go on in continuation records, and the cut may fall anywhere, even
    // inside a PNG.
    for (int at = 0; at < all.size(); at += CellBiffStream::MaxBody)
        out.write(at == 0 ? MsoDrawingGroup : CellBiffStream::ContinueRecord,
            CellBiffRecord().raw(all.mid(at, CellBiffStream::MaxBody)));
}

void CellBiffDrawing::writeSheet(int sheet, CellBiffStream &out) const
{
    const QVector<Shape> &shapes = m_shapes.value(sheet);
    if (shapes.isEmpty())
        return;
    // Sheets without shapes take no number: with pictures on sheets 0 and 2 only, sheet 2 is
    // drawing 2, its group shape has the id 2048 and its first picture 2049.
    int drawing = 0;
    for (int si = 0; si <= sheet; ++si)
        drawing += m_shapes[si].isEmpty() ? 0 : 1;
    const int firstId = drawing * ShapesPerDrawing;

    QVector<QByteArray> pictures;
    for (int k = 0; k < shapes.size(); ++k) {
        const Anchor &a = shapes[k].anchor;
        CellBiffRecord sp, opt, anchor;
        sp.u32(quint32(firstId + 1 + k)).u32(0x0A00); // has an anchor and a shape type
        // The instance 1 given to the 0xF00B record below is the number of properties in it, so a
        // further property must raise it.
        opt.u16(0x4104).u32(quint32(shapes[k].blip)); // the picture, by its place in the store
        anchor.u16(0).u16(a.col1).u16(a.dx1).u16(a.row1).u16(a.dy1).u16(a.col2).u16(a.dx2).u16(a.row2).u16(a.dy2);
        // The empty record stands for the shape's object and has to come last, because the Obj
        // record follows directly after these bytes.
        pictures.append(art(0xF, 0, 0xF004,
            art(2, 75, 0xF00A, sp.bytes()) + art(3, 1, 0xF00B, opt.bytes()) + art(0, 0, 0xF010, anchor.bytes())
                + art(0, 0, 0xF011, QByteArray())));
    }
    CellBiffRecord groupSp, fdg;
    groupSp.u32(quint32(firstId)).u32(0x0005); // the group that holds the sheet's shapes
    const QByteArray group
        = art(0xF, 0, 0xF004, art(1, 0, 0xF009, QByteArray(16, '\0')) + art(2, 0, 0xF00A, groupSp.bytes()));
    int shapesLength = group.size();
    for (const QByteArray &p : qAsConst(pictures))
        shapesLength += p.size();
    fdg.u32(quint32(shapes.size() + 1)).u32(quint32(firstId + shapes.size()));
    const QByteArray fdgRecord = art(0, drawing, 0xF008, fdg.bytes());
    const QByteArray spgrHead = art(0xF, 0, 0xF003, QByteArray(), shapesLength);
    // A length leaves out the record's own header but counts the headers of the records inside it,
    // hence spgrHead.size() in this sum.
    const QByteArray dgHead = art(0xF, 0, 0xF002, QByteArray(), fdgRecord.size() + spgrHead.size() + shapesLength);

    // Each picture's shape goes in a drawing record of its own, followed by its object record;
    // the containers' lengths count across those records.
    for (int k = 0; k < pictures.size(); ++k) {
        const QByteArray bytes = k == 0 ? dgHead + fdgRecord + spgrHead + group + pictures[0] : pictures[k];
        out.write(MsoDrawing, CellBiffRecord().raw(bytes));
        CellBiffRecord obj;
        // The second value of each piece is the length of the rest of it: 0x12 is 18 bytes, three
        // 16-bit values and the 12 zeros. k + 1 keeps the object ids distinct within the sheet.
        obj.u16(0x15).u16(0x12).u16(8).u16(k + 1).u16(0x6011).zeros(12); // a picture, printed
        obj.u16(0x07).u16(0x02).u16(0xFFFF);
        obj.u16(0x08).u16(0x02).u16(0x0001);
        obj.u32(0);
        out.write(Obj, obj);
    }
}
