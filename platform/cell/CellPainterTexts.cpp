// The painter's one-line texts: their glyphs taken from the fonts directly where the text layout
// would place them alike, and the two generations of laid-out texts that scrolling reuses.
#include "CellPainter.h"

#include "CellVectorAppend.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using cellvector::appendAll;
using cellvector::appendPart;

namespace {

enum GlyphScript { Common, Latin, Han, Other };

// The script the text layout files a character under, for the characters it draws one glyph
// each, left to right, without joining, reordering or marks; Other for the rest.
GlyphScript glyphScript(ushort u)
{
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == 0xaa || u == 0xba
        || (u >= 0xc0 && u <= 0xff && u != 0xd7 && u != 0xf7) || (u >= 0xff21 && u <= 0xff3a)
        || (u >= 0xff41 && u <= 0xff5a))
        return Latin;
    if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf) || u == 0x3005 || u == 0x3007
        || (u >= 0x3021 && u <= 0x3029))
        return Han;
    if ((u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xbf) || u == 0xd7 || u == 0xf7 || (u >= 0x2010 && u <= 0x2027)
        || (u >= 0x2030 && u <= 0x205e) || u == 0x2103 || u == 0x2116 || (u >= 0x2190 && u <= 0x22ff)
        || (u >= 0x2460 && u <= 0x249b) || (u >= 0x25a0 && u <= 0x25ff) || (u >= 0x3000 && u <= 0x3020)
        || (u >= 0xff01 && u <= 0xff65))
        return Common;
    return Other;
}

// A character's glyph in one font (0: none), looked up once per font: new texts while scrolling
// repeat the same few hundred characters.
quint32 glyphOf(const QRawFont &raw, QHash<ushort, quint32> &known, QChar ch)
{
    const auto hit = known.constFind(ch.unicode());
    if (hit != known.constEnd())
        return *hit;
    const QVector<quint32> glyphs = raw.glyphIndexesForString(QString(ch));
    const quint32 glyph = glyphs.size() == 1 ? glyphs.first() : 0;
    known.insert(ch.unicode(), glyph);
    return glyph;
}

// A glyph's advance before next, kerned as the font pairs them, or before nothing (NoGlyph) at the
// end of a run: looked up once per pair, as one call for a whole run would give it (the font
// kerns pair by pair). New texts while scrolling repeat the same few hundred pairs.
constexpr quint32 NoGlyph = 0xffffffff;
qreal advanceOf(const QRawFont &raw, QHash<quint64, qreal> &known, quint32 glyph, quint32 next)
{
    const quint64 key = quint64(glyph) << 32 | next;
    const auto hit = known.constFind(key);
    if (hit != known.constEnd())
        return *hit;
    const quint32 pair[2] = {glyph, next};
    QPointF advances[2];
    raw.advancesForGlyphIndexes(pair, advances, next == NoGlyph ? 1 : 2, QRawFont::KernedAdvances);
    known.insert(key, advances[0].x());
    return advances[0].x();
}

// The glyphs of a one-line text as the text layout places them: each character from the main
// font, a Chinese one it lacks from the Chinese font, on the baseline of the taller font used.
// False when neither has a character (the layout would look further), for characters that need
// shaping, and for texts ending in white space (the layout does not count it). Only the runs of
// fonts used are made.
bool glyphRuns(const QRawFont (&raw)[2], CellGlyphMaps &known, const QString &text, CellGlyphStore &store,
    CellGlyphSpan (&runs)[2], qreal &width)
{
    if (!raw[0].isValid() || text.isEmpty() || text.back().isSpace())
        return false;
    const int n = text.size();
    // Characters of no script belong to the script before them, leading ones to the first one.
    QVarLengthArray<GlyphScript, 64> scripts(n);
    GlyphScript current = Common;
    for (int i = 0; i < n; ++i) {
        const GlyphScript script = glyphScript(text.at(i).unicode());
        if (script == Other)
            return false;
        if (script != Common) {
            if (current == Common)
                std::fill(scripts.begin(), scripts.begin() + i, script);
            current = script;
        }
        scripts[i] = current;
    }
    QVarLengthArray<quint32, 64> glyphs(n);
    QVarLengthArray<int, 64> fontOf(n);
    for (int i = 0; i < n; ++i) {
        glyphs[i] = glyphOf(raw[0], known.glyphs[0], text.at(i));
        fontOf[i] = 0;
        if (glyphs[i] != 0)
            continue;
        if (scripts[i] != Han || !raw[1].isValid())
            return false;
        glyphs[i] = glyphOf(raw[1], known.glyphs[1], text.at(i));
        if (glyphs[i] == 0)
            return false;
        fontOf[i] = 1;
    }
    QVarLengthArray<quint32, 64> ids[2];
    QVarLengthArray<QPointF, 64> positions[2];
    qreal x = 0;
    qreal ascent = 0;
    for (int start = 0; start < n;) {
        const int f = fontOf[start];
        int end = start;
        while (end < n && fontOf[end] == f)
            ++end;
        ids[f].reserve(n);
        positions[f].reserve(n);
        for (int k = start; k < end; ++k) {
            ids[f].append(glyphs[k]);
            positions[f].append(QPointF(x, 0));
            x += advanceOf(raw[f], known.advances[f], glyphs[k], k + 1 < end ? glyphs[k + 1] : NoGlyph);
        }
        ascent = std::max(ascent, raw[f].ascent());
        start = end;
    }
    for (int f = 0; f < 2; ++f) {
        if (ids[f].isEmpty())
            continue;
        for (QPointF &at : positions[f])
            at.setY(ascent);
        runs[f].font = raw[f];
        runs[f].start = store.glyphs.size();
        runs[f].count = ids[f].size();
        appendAll(store.glyphs, ids[f]);
        appendAll(store.positions, positions[f]);
    }
    width = x;
    return true;
}

} // namespace

// The fonts' own glyphs are used only when they give sample texts the widths the text layout
// gives them, so both routes place texts alike.
void CellPainter::useOwnGlyphs(Font &entry, const QPaintDevice *device)
{
    if (entry.font.italic() || entry.font.underline() || entry.font.strikeOut())
        return;
    const QFont resolved = device ? QFont(entry.font, device) : entry.font;
    QRawFont candidate[2] = {QRawFont::fromFont(resolved, QFontDatabase::Any),
        QRawFont::fromFont(resolved, QFontDatabase::SimplifiedChinese)};
    if (candidate[0].familyName() != QRawFont::fromFont(resolved, QFontDatabase::Latin).familyName())
        return; // Latin texts would come from another font
    const QFontMetricsF metrics(resolved);
    static const QString samples[] = {QStringLiteral("0123456789"), QStringLiteral("12.5-3,%/+() ±°"),
        QStringLiteral("AVATAR Ty, We."), QStringLiteral("检验批 12-3"), QStringLiteral("钢筋，混凝土。"),
        QStringLiteral("第1页（共2页）"), QStringLiteral("C30混凝土 HRB400")};
    for (const QString &sample : samples) {
        CellGlyphStore store;
        CellGlyphSpan runs[2];
        qreal width = 0;
        CellGlyphMaps known;
        if (!glyphRuns(candidate, known, sample, store, runs, width)
            || std::abs(width - metrics.horizontalAdvance(sample)) > 0.1)
            return;
    }
    entry.raw[0] = candidate[0];
    entry.raw[1] = candidate[1];
    entry.glyphs = std::make_shared<CellGlyphMaps>();
}

void CellPainter::LaidText::draw(QPainter &p, const QPointF &topLeft) const
{
    if (text) {
        p.drawStaticText(topLeft, *text);
        return;
    }
    for (const CellGlyphSpan &span : run) {
        if (!span.count)
            continue;
        // The store outlives the run: nothing is added to it while a text is drawn.
        const quint32 *ids = store->glyphs.constData() + span.start;
        const QPointF *at = store->positions.constData() + span.start;
        QGlyphRun glyphs;
        glyphs.setRawFont(*span.font);
        glyphs.setRawData(ids, at, span.count);
        p.drawGlyphRun(topLeft, glyphs);
    }
}

void CellPainter::LaidText::drawIn(
    QPainter &p, const QPointF &topLeft, const QFont &font, const QRect &clip, bool fits) const
{
    if (!fits) {
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
    }
    p.setPen(Qt::black);
    // Glyph runs carry their fonts; a laid-out text draws with the painter's.
    if (shaped())
        p.setFont(font);
    draw(p, topLeft);
    if (!fits)
        p.restore();
}

namespace {

// Glyph stores no text holds any more, emptied with their room, for the next generation or the
// next painter on the thread: filling fresh memory makes the system hand it out page by page,
// which a new control's first scrolling would wait for.
std::vector<std::shared_ptr<CellGlyphStore>> &keptGlyphStores()
{
    static thread_local std::vector<std::shared_ptr<CellGlyphStore>> kept;
    return kept;
}
constexpr size_t MaxKeptGlyphStores = 2;

} // namespace

// A store with room for a generation's glyphs: growing it on the way would copy it, and take
// fresh memory, within a single paint. The room is taken only as glyphs fill it.
std::shared_ptr<CellGlyphStore> CellPainter::newGlyphStore()
{
    std::vector<std::shared_ptr<CellGlyphStore>> &kept = keptGlyphStores();
    if (!kept.empty()) {
        std::shared_ptr<CellGlyphStore> store = std::move(kept.back());
        kept.pop_back();
        return store;
    }
    auto store = std::make_shared<CellGlyphStore>();
    store->glyphs.reserve(TextsPerGeneration * GlyphsPerText);
    store->positions.reserve(TextsPerGeneration * GlyphsPerText);
    return store;
}

void CellPainter::keepGlyphStore(std::shared_ptr<CellGlyphStore> store)
{
    std::vector<std::shared_ptr<CellGlyphStore>> &kept = keptGlyphStores();
    if (!store || store.use_count() > 1 || kept.size() >= MaxKeptGlyphStores)
        return;
    store->glyphs.resize(0);
    store->positions.resize(0);
    kept.push_back(std::move(store));
}

// Laid-out texts live in two generations: a full one becomes the old one, which the following
// paints drop a slice at a time, so no single paint pays for destroying thousands of layouts.
// A text still shown when its generation ages is taken over from the old one, not laid out again.
const CellPainter::LaidText &CellPainter::laidOutText(const Font &font, const QString &text, QPainter &p)
{
    const TextKey key(font.key, text);
    const auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd())
        return *it;
    if (!m_glyphStore)
        m_glyphStore = newGlyphStore();
    LaidText laid;
    laid.store = m_glyphStore;
    const auto old = m_oldTexts.constFind(key);
    if (old != m_oldTexts.constEnd()) {
        // Its glyphs move into this generation's store, so the old store goes with the old texts.
        laid = *old;
        laid.store = m_glyphStore;
        for (CellGlyphSpan &span : laid.run) {
            if (!span.count)
                continue;
            const int start = m_glyphStore->glyphs.size();
            appendPart(m_glyphStore->glyphs, old->store->glyphs, span.start, span.count);
            appendPart(m_glyphStore->positions, old->store->positions, span.start, span.count);
            span.start = start;
        }
    } else if (!font.glyphs || !glyphRuns(font.raw, *font.glyphs, text, *m_glyphStore, laid.run, laid.width)) {
        laid.text.emplace(text);
        laid.text->setTextFormat(Qt::PlainText);
        laid.text->setPerformanceHint(QStaticText::AggressiveCaching);
        // The painter's own copy of the font: any other copy lays the text out again on its
        // first draw.
        p.setFont(font.font);
        laid.text->prepare(p.transform(), p.font());
        laid.width = laid.text->size().width();
    }
    if (m_texts.size() >= TextsPerGeneration) {
        m_oldTexts.clear(); // only when scrolling outruns the slices
        m_oldTexts.swap(m_texts);
        m_oldNext = m_oldTexts.begin();
        // The new generation starts a store of its own; this text's glyphs go with it. It is the
        // store of the generation before the old one when no text holds that any more: its room
        // is kept, so scrolling does not wait for fresh memory to be handed out and copied.
        keepGlyphStore(std::move(m_spareGlyphStore));
        std::shared_ptr<CellGlyphStore> store = newGlyphStore();
        for (CellGlyphSpan &span : laid.run) {
            if (!span.count)
                continue;
            const int start = store->glyphs.size();
            appendPart(store->glyphs, m_glyphStore->glyphs, span.start, span.count);
            appendPart(store->positions, m_glyphStore->positions, span.start, span.count);
            span.start = start;
        }
        m_spareGlyphStore = std::exchange(m_glyphStore, store);
        laid.store = store;
    }
    ++m_laidSinceDrop;
    // A generation's table is sized for all its texts at once: growing it on the way would
    // rehash thousands of texts within a single paint, and dropping them would shrink it again.
    if (m_texts.capacity() < TextsPerGeneration)
        m_texts.reserve(TextsPerGeneration);
    return *m_texts.insert(key, laid);
}

void CellPainter::dropOldTexts(int count)
{
    count = std::max(count, m_laidSinceDrop + m_laidSinceDrop / 4);
    m_laidSinceDrop = 0;
    // Erasing from the first entry onwards reaches the end exactly when the generation is empty.
    for (; count > 0 && !m_oldTexts.isEmpty(); --count)
        m_oldNext = m_oldTexts.erase(m_oldNext);
    if (m_oldTexts.isEmpty() && m_oldTexts.capacity() > 0)
        m_oldTexts = {};
}
