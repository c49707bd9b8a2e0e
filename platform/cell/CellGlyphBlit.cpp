#include "CellGlyphBlit.h"

#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qpaintengine_raster_p.h>
#include <QtGui/private/qrawfont_p.h>

namespace cellglyphs {

namespace {

// A channel-wise x * a / 255, rounded as the raster engine's blending rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// Black at a coverage over an opaque or premultiplied pixel: the source-over of the coverage's
// black, whose colour channels are 0 and whose alpha is the coverage.
inline quint32 blackOver(quint32 pixel, quint32 coverage)
{
    return (coverage << 24) + byteMul(pixel, 255 - coverage);
}

// Black over white at every coverage: most text lies on white.
struct OverWhite
{
    quint32 pixel[256];
    OverWhite()
    {
        for (quint32 c = 0; c < 256; ++c)
            pixel[c] = blackOver(0xffffffffu, c);
    }
};

void blendRow(quint32 *dst, const uchar *coverage, int n)
{
    static const OverWhite overWhite;
    for (int i = 0; i < n; ++i) {
        const quint32 c = coverage[i];
        if (!c)
            continue;
        const quint32 d = dst[i];
        dst[i] = d == 0xffffffffu ? overWhite.pixel[c] : blackOver(d, c);
    }
}

struct Placed
{
    const QFontEngine::Glyph *glyph;
    int x, y;
};

} // namespace

bool blit(QPainter &p, const QRawFont &font, const quint32 *glyphs, const QPointF *positions, int count)
{
    QPaintEngine *paintEngine = p.paintEngine();
    if (count <= 0 || !paintEngine || paintEngine->type() != QPaintEngine::Raster || !font.isValid())
        return false;
    auto *engine = static_cast<QRasterPaintEngine *>(paintEngine);
    QRasterBuffer *buffer = engine->rasterBuffer();
    if (!buffer || !buffer->buffer()
        || (buffer->format != QImage::Format_RGB32 && buffer->format != QImage::Format_ARGB32_Premultiplied))
        return false;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
        return false;
    const QPen &pen = p.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color().rgba() != 0xff000000u)
        return false;
    const QTransform &matrix = p.deviceTransform(); // with a widget's offset in its window
    if (matrix.type() > QTransform::TxTranslate || engine->clipType() != QRasterPaintEngine::RectClip)
        return false;
    QFontEngine *fontEngine = QRawFontPrivate::get(font)->fontEngine;
    if (!fontEngine || !fontEngine->hasInternalCaching() || !engine->shouldDrawCachedGlyphs(fontEngine, matrix))
        return false;
    if (fontEngine->expectsGammaCorrectedBlending() && QGuiApplicationPrivate::instance()
        && QGuiApplicationPrivate::instance()->colorProfileForA8Text())
        return false;
    // A widget's glyphs come in the font's own format (which may be subpixel), any other
    // device's as coverage maps.
    const QFontEngine::GlyphFormat format
        = p.device() && p.device()->devType() == QInternal::Widget ? QFontEngine::Format_None : QFontEngine::Format_A8;
    // All glyphs are looked up before any is drawn, so a refusal leaves the picture untouched.
    QVarLengthArray<Placed, 256> placed(count);
    for (int i = 0; i < count; ++i) {
        const QFixedPoint at = QFixedPoint::fromPointF(matrix.map(positions[i]));
        const QFontEngine::Glyph *glyph
            = fontEngine->glyphData(glyphs[i], fontEngine->subPixelPositionForX(at.x), format, matrix);
        if (glyph && glyph->format != QFontEngine::Format_A8)
            return false;
        placed[i] = {glyph, glyph ? at.x.floor().toInt() + glyph->x : 0, glyph ? at.y.round().toInt() - glyph->y : 0};
    }
    const QRect clip = engine->clipBoundingRect().intersected(QRect(0, 0, buffer->width(), buffer->height()));
    uchar *bits = buffer->buffer();
    const qsizetype bytesPerLine = buffer->bytesPerLine();
    for (const Placed &g : placed) {
        if (!g.glyph || !g.glyph->data)
            continue;
        const QRect r = QRect(g.x, g.y, g.glyph->width, g.glyph->height).intersected(clip);
        if (r.isEmpty())
            continue;
        const int pitch = (g.glyph->width + 3) & ~3; // coverage rows are padded to four bytes
        const uchar *coverage = g.glyph->data + (r.top() - g.y) * pitch + (r.left() - g.x);
        for (int y = r.top(); y <= r.bottom(); ++y, coverage += pitch)
            blendRow(reinterpret_cast<quint32 *>(bits + y * bytesPerLine) + r.left(), coverage, r.width());
    }
    return true;
}

} // namespace cellglyphs
