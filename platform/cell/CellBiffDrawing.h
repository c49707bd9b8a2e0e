// The pictures of an exported workbook as Office drawing records: the workbook's picture store
// (each picture used, as PNG; floating ones as their ink over transparency) and, per sheet, its floating pictures and
// cell pictures as picture shapes anchored to the cells under them.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QVector>

class CellBiffStream;
class CellWorkbook;

class CellBiffDrawing
{
public:
    explicit CellBiffDrawing(const CellWorkbook &book);

    bool isEmpty() const { return m_pngs.isEmpty(); }
    // The picture store (MSODRAWINGGROUP and its continuations); nothing without pictures.
    void writeGroup(CellBiffStream &out) const;
    // The sheet's shapes (MSODRAWING and OBJ per picture); nothing when it has none.
    void writeSheet(int sheet, CellBiffStream &out) const;

    // Where a picture lies on the sheet: a cell and the offset into it in the format's
    // fractions (1/1024 of the column's width, 1/256 of the row's height), for both corners.
    struct Anchor
    {
        int col1 = 0, dx1 = 0, row1 = 0, dy1 = 0, col2 = 0, dx2 = 0, row2 = 0, dy2 = 0;
    };

private:
    struct Shape
    {
        int blip; // from 1
        Anchor anchor;
    };
    // ink: the picture as it floats over the cells (only its ink, see cellPictureInk), stored
    // apart from the same picture shown whole in a cell.
    int blipOf(int picture, QSize *size, bool ink = false);

    const CellWorkbook &m_book;
    QVector<QByteArray> m_pngs;
    QVector<int> m_blipOfPicture; // 0: not stored (yet); -1: not readable
    QVector<int> m_inkBlipOfPicture;
    QVector<QSize> m_sizes;
    QVector<QVector<Shape>> m_shapes; // by sheet
};
