// Black glyphs blended straight into the picture a raster painter draws on, exactly as
// QPainter::drawGlyphRun blends them (the same glyph images from the font engine, placed and
// clipped alike): the painter's own way spends most of a scrolling paint's time in its general
// per-pixel blending, where text on white needs little more than its coverage's complement.
#pragma once

#include <QPointF>
#include <QRect>

class QPainter;
class QRawFont;

namespace cellglyphs {

// Draws the glyphs of font at positions plus origin (painter coordinates) in black, kept inside
// within as well when it is valid (painter coordinates, as a clip rectangle would keep them);
// false, with nothing drawn, where the painter would not draw them as this does (another pen, a
// transformation beyond a translation, a clip that is not a rectangle, another picture format,
// glyphs that are not plain coverage maps, ...): the caller then draws them with the painter.
bool blit(QPainter &p, const QRawFont &font, const quint32 *glyphs, const QPointF *positions, int count,
    const QPointF &origin = QPointF(0, 0), const QRect &within = QRect());

} // namespace cellglyphs
