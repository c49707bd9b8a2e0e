#include "CellGlyphBlit.h"

#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qpaintengine_raster_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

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

// Black at a coverage over white is the grey of the coverage's complement, opaque.
inline quint32 blackOverWhite(quint32 coverage)
{
    return 0xff000000u | (255 - coverage) * 0x010101u;
}

void blendPixels(quint32 *dst, const uchar *coverage, int n)
{
    for (int i = 0; i < n; ++i) {
        const quint32 c = coverage[i];
        if (!c)
            continue;
        const quint32 d = dst[i];
        dst[i] = d == 0xffffffffu ? blackOverWhite(c) : blackOver(d, c);
    }
}

// Four pixels at a time, the quickest where all four are white, as most of a text's are.
void blendRow(quint32 *dst, const uchar *coverage, int n)
{
    const __m128i white = _mm_set1_epi32(-1), opaque = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        quint32 four;
        std::memcpy(&four, coverage + i, 4);
        if (!four)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        // Each pixel's coverage complement in all four of its channels.
        __m128i rest = _mm_cvtsi32_si128(int(~four));
        rest = _mm_unpacklo_epi8(rest, rest);
        rest = _mm_unpacklo_epi16(rest, rest);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, white)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_or_si128(rest, opaque));
            continue;
        }
        // blackOver on each channel in sixteen bits: x * a, then its rounded division by 255.
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
        __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(rest, zero));
        __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(rest, zero));
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
        const __m128i covered = _mm_andnot_si128(rest, opaque); // the coverage in each alpha byte
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), covered));
    }
    blendPixels(dst + i, coverage + i, n - i);
}

struct Placed
{
    const QFontEngine::Glyph *glyph;
    int x, y;
};

} // namespace

bool blit(QPainter &p, const QRawFont &font, const quint32 *glyphs, const QPointF *positions, int count,
    const QPointF &origin, const QRect &within)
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
    // A run repeats a few characters at a few subpixel phases: each glyph is asked of the font
    // engine once per run, and each phase once per run, as the phase depends only on where in its
    // pixel a glyph starts (at 0 exactly it is asked as the painter asks it).
    const qreal dx = matrix.dx(), dy = matrix.dy();
    QFixed phases[64];
    bool phaseKnown[64] = {};
    struct Known
    {
        quint32 glyph = 0xffffffffu;
        int phase = 0;
        const QFontEngine::Glyph *data = nullptr;
    };
    Known known[256];
    QVarLengthArray<Placed, 256> placed(count);
    for (int i = 0; i < count; ++i) {
        const QPointF placedAt = origin + positions[i]; // summed in the painter's order
        const QFixedPoint at = QFixedPoint::fromPointF(QPointF(placedAt.x() + dx, placedAt.y() + dy));
        QFixed phase;
        if (at.x == 0) {
            phase = fontEngine->subPixelPositionForX(at.x);
        } else {
            const int fraction = at.x.value() & 63;
            if (!phaseKnown[fraction]) {
                phases[fraction] = fontEngine->subPixelPositionForX(QFixed::fromFixed(64 + fraction));
                phaseKnown[fraction] = true;
            }
            phase = phases[fraction];
        }
        Known &k = known[(glyphs[i] * 8 + quint32(phase.value())) & 255];
        if (k.glyph != glyphs[i] || k.phase != phase.value())
            k = {glyphs[i], phase.value(), fontEngine->glyphData(glyphs[i], phase, format, matrix)};
        const QFontEngine::Glyph *glyph = k.data;
        if (glyph && glyph->format != QFontEngine::Format_A8)
            return false;
        placed[i] = {glyph, glyph ? at.x.floor().toInt() + glyph->x : 0, glyph ? at.y.round().toInt() - glyph->y : 0};
    }
    QRect clip = engine->clipBoundingRect().intersected(QRect(0, 0, buffer->width(), buffer->height()));
    if (within.isValid()) {
        if (dx != std::floor(dx) || dy != std::floor(dy))
            return false;
        clip &= within.translated(int(dx), int(dy));
    }
    const int clipLeft = clip.left(), clipTop = clip.top(), clipRight = clip.right(), clipBottom = clip.bottom();
    uchar *bits = buffer->buffer();
    const qsizetype bytesPerLine = buffer->bytesPerLine();
    for (const Placed &g : placed) {
        if (!g.glyph || !g.glyph->data)
            continue;
        const int left = std::max(g.x, clipLeft), right = std::min(g.x + g.glyph->width - 1, clipRight);
        const int top = std::max(g.y, clipTop), bottom = std::min(g.y + g.glyph->height - 1, clipBottom);
        if (left > right || top > bottom)
            continue;
        const int pitch = (g.glyph->width + 3) & ~3; // coverage rows are padded to four bytes
        const uchar *coverage = g.glyph->data + (top - g.y) * pitch + (left - g.x);
        for (int y = top; y <= bottom; ++y, coverage += pitch)
            blendRow(reinterpret_cast<quint32 *>(bits + y * bytesPerLine) + left, coverage, right - left + 1);
    }
    return true;
}

} // namespace cellglyphs
