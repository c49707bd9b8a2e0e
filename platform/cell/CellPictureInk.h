// A floating picture (a stamp, a signature) as it lies over the cells: only its ink, the white of
// the paper made transparent. The view, the print and the exported workbook all lay it down so,
// and no value under a stamp is hidden.
#pragma once

#include <QImage>

// An ARGB32 copy of the picture in which a pixel keeps as much cover as it is darker than white
// in its lightest channel, with the colour that gives it back over white. Pure white goes, ink
// stays as it was, and a scan's near-white speckles and soft edges fade instead of standing as
// light dots over the cells. A null picture gives a null image.
QImage cellPictureInk(const QImage &picture);
