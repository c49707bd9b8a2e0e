#include "CellDocument.h"

#include "CellWorkbook.h"

#include <QHash>

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

const char Magic[8] = {'Y', 'D', 'K', 'C', 'E', 'L', 'L', '\x1a'};
constexpr int HeaderSize = 8 + 2 + 4;

class Writer
{
public:
    std::string data;

    void u8(quint8 v) { data.push_back(char(v)); }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            data.push_back(char((v & 0x7f) | 0x80));
            v >>= 7;
        }
        data.push_back(char(v));
    }
    void i32(int v) { varint((quint32(v) << 1) ^ quint32(v >> 31)); }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
    }
    void bytes(const QByteArray &b)
    {
        varint(quint64(b.size()));
        data.append(b.constData(), size_t(b.size()));
    }
    // UTF-8 straight into the buffer: texts are most of a document.
    void text(const QString &s)
    {
        const QChar *u = s.constData();
        const int n = s.size();
        size_t length = 0;
        for (int i = 0; i < n; ++i) {
            const ushort c = u[i].unicode();
            if (c < 0x80)
                length += 1;
            else if (c < 0x800)
                length += 2;
            else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1].unicode())) {
                length += 4;
                ++i;
            } else
                length += 3;
        }
        varint(length);
        const size_t at = data.size();
        data.resize(at + length);
        char *o = &data[at];
        for (int i = 0; i < n; ++i) {
            uint c = u[i].unicode();
            if (c < 0x80) {
                *o++ = char(c);
            } else if (c < 0x800) {
                *o++ = char(0xc0 | (c >> 6));
                *o++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1].unicode())) {
                c = QChar::surrogateToUcs4(ushort(c), u[++i].unicode());
                *o++ = char(0xf0 | (c >> 18));
                *o++ = char(0x80 | ((c >> 12) & 0x3f));
                *o++ = char(0x80 | ((c >> 6) & 0x3f));
                *o++ = char(0x80 | (c & 0x3f));
            } else {
                // A lone surrogate is written as is, so the text reads back unchanged.
                *o++ = char(0xe0 | (c >> 12));
                *o++ = char(0x80 | ((c >> 6) & 0x3f));
                *o++ = char(0x80 | (c & 0x3f));
            }
        }
    }
};

// Most cell texts are numbers and other ASCII: those are widened directly, the rest decoded as
// UTF-8.
QString decodeText(const char *bytes, size_t size)
{
    quint64 high = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= quint8(bytes[i]);
    if (high & 0x8080808080808080ull)
        return QString::fromUtf8(bytes, int(size));
    QString text(int(size), Qt::Uninitialized);
    QChar *out = text.data();
    for (size_t k = 0; k < size; ++k)
        out[k] = QChar(ushort(bytes[k]));
    return text;
}

// Texts by their bytes, decoded once: open addressing over a table kept at most half full.
// The table outlives the load on its thread: a large table's slots are fresh memory the system
// would hand out page by page at every open, and tables opened one after another share most of
// their texts (numbers, marks, names), which then stay decoded and shared. A kept text is known
// by a copy of its bytes, or for a short one by size and hash alone: the body it was read from
// is gone.
class TextTable
{
public:
    TextTable()
    {
        Storage &k = kept();
        m_slots.swap(k.entries);
        m_taken.swap(k.taken);
        m_kept = m_taken.size();
        m_load = ++k.load;
    }
    ~TextTable()
    {
        if (m_slots.size() > MaxKeptSlots)
            return;
        for (size_t n = m_kept; n < m_taken.size(); ++n)
            ownBytes(m_slots[m_taken[n]]);
        // Now and then the texts no load read lately leave; when there are too many, all but
        // this load's, or all.
        if (m_taken.size() > MaxKeptTexts)
            forgetOlderThan(1);
        else if (m_load % KeptLoads == 0)
            forgetOlderThan(KeptLoads);
        if (m_taken.size() > MaxKeptTexts)
            forgetOlderThan(0);
        Storage &k = kept();
        k.entries.swap(m_slots);
        k.taken.swap(m_taken);
    }
    TextTable(const TextTable &) = delete;
    TextTable &operator=(const TextTable &) = delete;

    const QString &take(const char *bytes, size_t size)
    {
        if (m_taken.size() * 2 >= m_slots.size())
            grow();
        const quint64 h = hash(bytes, size);
        const size_t mask = m_slots.size() - 1;
        // Most cell texts (numbers, short words) fit in 8 bytes, and for those the hash is a
        // one-to-one function of the bytes (its steps, odd multiplications and xor-shifts, can
        // all be undone): equal sizes and hashes are equal texts without a byte compare.
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.bytes) {
                slot = {bytes, size, h, decodeText(bytes, size), {}, m_load};
                m_taken.push_back(i);
                return slot.text;
            }
            if (slot.hash == h && slot.size == size && (size <= 8 || std::memcmp(slot.bytes, bytes, size) == 0)) {
                slot.load = m_load;
                return slot.text;
            }
        }
    }

private:
    struct Slot
    {
        const char *bytes = nullptr; // null: free
        size_t size = 0;
        quint64 hash = 0;
        QString text;
        QByteArray owned; // a kept long text's bytes
        quint32 load = 0; // the last load that read it
    };

    static void ownBytes(Slot &slot)
    {
        static const char shortText = 0; // marks the slot taken; never read
        if (slot.size <= 8) {
            slot.bytes = &shortText;
        } else {
            slot.owned = QByteArray(slot.bytes, int(slot.size));
            slot.bytes = slot.owned.constData();
        }
    }
    // Drops the texts that none of the last `loads` loads read.
    void forgetOlderThan(quint32 loads)
    {
        auto stays = [&](const Slot &slot) { return quint32(m_load - slot.load) < loads; };
        if (std::all_of(m_taken.cbegin(), m_taken.cend(), [&](size_t i) { return stays(m_slots[i]); }))
            return;
        std::vector<Slot> stay;
        for (const size_t i : m_taken) {
            if (stays(m_slots[i]))
                stay.push_back(std::move(m_slots[i]));
            m_slots[i] = Slot();
        }
        m_taken.clear();
        const size_t mask = m_slots.size() - 1;
        for (Slot &slot : stay) {
            size_t i = size_t(slot.hash) & mask;
            while (m_slots[i].bytes)
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
            m_taken.push_back(i);
        }
    }

    static quint64 hash(const char *bytes, size_t size)
    {
        constexpr quint64 K = 0x9e3779b97f4a7c15ull;
        quint64 h = size * K;
        for (; size >= 8; bytes += 8, size -= 8) {
            quint64 word;
            std::memcpy(&word, bytes, 8);
            h = (h ^ word) * K;
            h ^= h >> 29;
        }
        // The last 0 to 7 bytes as one little-endian number, read in at most two loads: two
        // that overlap give the same bytes at the same places.
        quint64 tail = 0;
        if (size >= 4) {
            quint32 low, high;
            std::memcpy(&low, bytes, 4);
            std::memcpy(&high, bytes + size - 4, 4);
            tail = qFromLittleEndian(low) | quint64(qFromLittleEndian(high)) << (8 * (size - 4));
        } else if (size > 0) {
            const auto byte = [bytes](size_t k) { return quint64(quint8(bytes[k])) << (8 * k); };
            tail = byte(0) | byte(size / 2) | byte(size - 1);
        }
        h = (h ^ tail) * K;
        return h ^ (h >> 31);
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.empty() ? 64 : m_slots.size() * 2));
        const size_t mask = m_slots.size() - 1;
        for (size_t &taken : m_taken) {
            Slot &slot = old[taken];
            size_t i = size_t(slot.hash) & mask;
            while (m_slots[i].bytes)
                i = (i + 1) & mask;
            m_slots[i] = std::move(slot);
            taken = i;
        }
    }
    struct Storage
    {
        std::vector<Slot> entries;
        std::vector<size_t> taken;
        quint32 load = 0;
    };
    static Storage &kept()
    {
        static thread_local Storage storage;
        return storage;
    }
    // 6 MB of slots at most, and the texts of a large table.
    static constexpr size_t MaxKeptSlots = size_t(1) << 17;
    static constexpr size_t MaxKeptTexts = size_t(1) << 15;
    static constexpr quint32 KeptLoads = 4;

    std::vector<Slot> m_slots;
    std::vector<size_t> m_taken; // the slots in use, the kept ones first
    size_t m_kept = 0;
    quint32 m_load = 0;
};

class Reader
{
public:
    explicit Reader(const QByteArray &d)
        : m_data(d.constData())
        , m_size(d.size())
    {
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_size; }
    qsizetype remaining() const { return m_size - m_pos; }

    quint64 varint()
    {
        // Most values (flags, styles, steps, small sizes) fit one byte.
        if (m_pos < m_size && !(quint8(m_data[m_pos]) & 0x80))
            return quint8(m_data[m_pos++]);
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos >= m_size)
                return fail();
            const quint8 b = quint8(m_data[m_pos++]);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        return fail();
    }
    int i32()
    {
        const quint64 z = varint();
        if (z > 0xffffffffu)
            return int(fail());
        const quint32 u = quint32(z);
        return int((u >> 1) ^ (0u - (u & 1)));
    }
    // Three numbers (a varint and two i32) that each fit one byte, as most edges are; false,
    // reading nothing, where they do not.
    bool smallTriple(quint64 &a, int &b, int &c)
    {
        if (m_size - m_pos < 3)
            return false;
        const quint8 x = quint8(m_data[m_pos]), y = quint8(m_data[m_pos + 1]), z = quint8(m_data[m_pos + 2]);
        if ((x | y | z) & 0x80)
            return false;
        m_pos += 3;
        a = x;
        b = (y >> 1) ^ -(y & 1);
        c = (z >> 1) ^ -(z & 1);
        return true;
    }
    // A run of edges on one line (from column c, of width cells), each with its three numbers in
    // a byte each, a step forward that stays on the line, and a drawn style, as most edges are:
    // stored straight. Reads up to max of them and answers how many; c is left at the last.
    int edgeRun(int max, CellBorder *line, quint32 &c, quint32 width)
    {
        const quint8 *p = reinterpret_cast<const quint8 *>(m_data + m_pos);
        const quint8 *const end = reinterpret_cast<const quint8 *>(m_data + m_size);
        int n = 0;
        for (; n < max && end - p >= 3; ++n, p += 3) {
            const quint8 x = p[0], y = p[1], z = p[2];
            const int style = (y >> 1) ^ -(y & 1);
            if (((x | y | z) & 0x80) || x == 0 || c + x >= width || style <= 1)
                break;
            c += x;
            line[c] = {style, (z >> 1) ^ -(z & 1)};
        }
        m_pos = reinterpret_cast<const char *>(p) - m_data;
        return n;
    }
    quint8 u8()
    {
        if (m_pos >= m_size)
            return quint8(fail());
        return quint8(m_data[m_pos++]);
    }
    double f64()
    {
        if (m_size - m_pos < 8)
            return double(fail());
        const double v = qFromLittleEndian<double>(m_data + m_pos);
        m_pos += 8;
        return v;
    }
    QByteArray bytes()
    {
        const quint64 n = varint();
        if (!m_ok || n > quint64(m_size - m_pos)) {
            fail();
            return QByteArray();
        }
        QByteArray b(m_data + m_pos, int(n));
        m_pos += qsizetype(n);
        return b;
    }
    QString text()
    {
        const quint64 n = varint();
        if (!m_ok || n > quint64(m_size - m_pos)) {
            fail();
            return QString();
        }
        const QString s = QString::fromUtf8(m_data + m_pos, int(n));
        m_pos += qsizetype(n);
        return s;
    }
    // A cell's text. Tables repeat their texts from cell to cell and sheet to sheet: a text read
    // before is shared instead of decoded and allocated again.
    QString cellText()
    {
        const quint64 n = varint();
        if (!m_ok || n > quint64(m_size - m_pos)) {
            fail();
            return QString();
        }
        const char *bytes = m_data + m_pos;
        m_pos += qsizetype(n);
        return m_texts.take(bytes, size_t(n));
    }
    // A count of items each taking at least minBytes, checked against what is left.
    int count(int minBytes = 1)
    {
        const quint64 n = varint();
        if (!m_ok || n > quint64(remaining() / std::max(1, minBytes)) || n > 0x7fffffff)
            return int(fail());
        return int(n);
    }
    bool check(bool condition)
    {
        if (!condition)
            m_ok = false;
        return m_ok;
    }
    quint64 fail()
    {
        m_ok = false;
        m_pos = m_size;
        return 0;
    }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_ok = true;
    TextTable m_texts;
};

// Which optional fields a cell record carries.
enum CellField : quint32 {
    FText = 1 << 0,
    FFormula = 1 << 1,
    FNumber = 1 << 2,
    FType = 1 << 3,
    FFormat = 1 << 4,
    FDrop = 1 << 5,
    FPicture = 1 << 6,
    FHidden = 1 << 7,
    FPrintHide = 1 << 8,
    FAll = (1 << 9) - 1,
};

// Cell formats are written once in a table (entry 0 = the default) and referenced by index.
class FormatTable
{
public:
    FormatTable() { index(CellFormat()); }
    int index(const CellFormat &f)
    {
        const auto it = m_index.constFind(f);
        if (it != m_index.constEnd())
            return *it;
        m_formats.append(f);
        m_index.insert(f, m_formats.size() - 1);
        return m_formats.size() - 1;
    }
    const QVector<CellFormat> &formats() const { return m_formats; }

private:
    QVector<CellFormat> m_formats;
    QHash<CellFormat, int> m_index;
};

void writeFormat(Writer &w, const CellFormat &f)
{
    w.i32(f.font);
    w.f64(f.fontSize);
    w.i32(f.fontStyle);
    w.i32(f.align);
    w.i32(f.textStyle);
    w.i32(f.numType);
    w.i32(f.backColor);
    w.i32(f.input);
}

void readFormat(Reader &r, CellFormat &f)
{
    f.font = r.i32();
    f.fontSize = r.f64();
    f.fontStyle = r.i32();
    f.align = r.i32();
    f.textStyle = r.i32();
    f.numType = r.i32();
    f.backColor = r.i32();
    f.input = r.i32();
}

void writeCell(Writer &w, const Cell &c, int format, const QVector<int> &pictureMap)
{
    const int picture = c.picture >= 0 && c.picture < pictureMap.size() ? pictureMap[c.picture] : -1;
    quint32 mask = 0;
    if (!c.text.isEmpty())
        mask |= FText;
    if (!c.formula.isEmpty())
        mask |= FFormula;
    if (c.hasNumber)
        mask |= FNumber;
    if (c.type)
        mask |= FType;
    if (format != 0)
        mask |= FFormat;
    if (c.hasDropList)
        mask |= FDrop;
    if (picture >= 0)
        mask |= FPicture;
    if (c.contentHidden)
        mask |= FHidden;
    if (c.printHide)
        mask |= FPrintHide;
    w.varint(mask);
    if (mask & FText)
        w.text(c.text);
    if (mask & FFormula)
        w.text(c.formula);
    if (mask & FNumber)
        w.f64(c.number);
    if (mask & FType)
        w.i32(c.type);
    if (mask & FFormat)
        w.varint(quint64(format));
    if (mask & FDrop) {
        w.text(c.dropList);
        w.i32(c.dropStyle);
    }
    if (mask & FPicture) {
        w.i32(picture);
        w.i32(c.pictureFit);
        w.i32(c.pictureHAlign);
        w.i32(c.pictureVAlign);
    }
}

// A cell record with more than a format, after its mask.
Q_NEVER_INLINE bool readFullCell(Reader &r, quint64 mask, Cell &c, const QVector<CellFormat> &formats, int pictureCount)
{
    if (!r.check(mask <= FAll))
        return false;
    if (mask & FText)
        c.text = r.cellText();
    if (mask & FFormula)
        c.formula = r.cellText();
    if (mask & FNumber) {
        c.number = r.f64();
        c.hasNumber = true;
    }
    if (mask & FType)
        c.type = r.i32();
    if (mask & FFormat) {
        const quint64 format = r.varint();
        if (!r.check(format < quint64(formats.size())))
            return false;
        c.format = formats[int(format)];
    }
    if (mask & FDrop) {
        c.hasDropList = true;
        c.dropList = r.cellText();
        c.dropStyle = r.i32();
    }
    if (mask & FPicture) {
        c.picture = r.i32();
        c.pictureFit = r.i32();
        c.pictureHAlign = r.i32();
        c.pictureVAlign = r.i32();
        r.check(c.picture >= -1 && c.picture < pictureCount);
    }
    c.contentHidden = mask & FHidden;
    c.printHide = mask & FPrintHide;
    return r.ok();
}

// Reads a record with a mask other than 0 into a cell as constructed; false where the record
// is damaged.
inline bool readCell(Reader &r, quint64 mask, Cell &c, const QVector<CellFormat> &formats, int pictureCount)
{
    if (mask & ~quint64(FFormat))
        return readFullCell(r, mask, c, formats, pictureCount);
    // Most cells of a table are blank, or blank but for their format.
    const quint64 format = r.varint();
    if (!r.check(format < quint64(formats.size())))
        return false;
    c.format = formats[int(format)];
    return r.ok();
}

void writeSheet(Writer &w, const CellSheet &s, const QVector<int> &cellFormats, const QVector<int> &pictureMap)
{
    w.text(s.label);
    w.varint(quint64(s.rows));
    w.varint(quint64(s.cols));
    w.u8(s.showGrid);
    w.i32(s.selectMode);
    for (int r = 1; r <= s.rows; ++r) {
        w.i32(s.rowHeights[r]);
        w.u8(s.rowHidden[r]);
    }
    for (int c = 1; c <= s.cols; ++c) {
        w.i32(s.colWidths[c]);
        w.u8(s.colHidden[c]);
    }
    for (int r = 1, i = 0; r <= s.rows; ++r) {
        const Cell *cells = s.rowCells(r);
        if (!cells) {
            w.data.append(size_t(s.cols), '\0'); // blank cells: an empty mask each
            i += s.cols;
            continue;
        }
        for (int c = 0; c < s.cols; ++c, ++i)
            writeCell(w, cells[c], cellFormats[i], pictureMap);
    }
    // Edge keys ascend: each is written as the step from the one before.
    QVector<QPair<quint64, CellBorder>> lines;
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols + 1; ++c) {
            const CellBorder b = s.edge(CellSheet::Vertical, c, r);
            if (b.style > 1)
                lines.append({CellSheet::edgeKey(CellSheet::Vertical, c, r), b});
        }
    }
    for (int r = 1; r <= s.rows + 1; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const CellBorder b = s.edge(CellSheet::Horizontal, c, r);
            if (b.style > 1)
                lines.append({CellSheet::edgeKey(CellSheet::Horizontal, c, r), b});
        }
    }
    w.varint(quint64(lines.size()));
    quint64 previous = 0;
    for (const auto &e : qAsConst(lines)) {
        w.varint(e.first - previous);
        previous = e.first;
        w.i32(e.second.style);
        w.i32(e.second.color);
    }
    w.varint(quint64(s.merges.size()));
    for (const CellRange &m : s.merges) {
        w.i32(m.c1);
        w.i32(m.r1);
        w.i32(m.c2);
        w.i32(m.r2);
    }
    w.varint(quint64(s.floats.size()));
    for (const CellFloatImage &f : s.floats) {
        w.text(f.name);
        w.i32(f.picture >= 0 && f.picture < pictureMap.size() ? pictureMap[f.picture] : -1);
        w.i32(f.anchorCol);
        w.i32(f.anchorRow);
        w.i32(f.dx);
        w.i32(f.dy);
        w.i32(f.width);
        w.i32(f.height);
        w.varint(quint64(f.attributes.size()));
        for (auto it = f.attributes.cbegin(); it != f.attributes.cend(); ++it) {
            w.i32(it.key());
            w.u8(it.value());
        }
    }
}

bool readSheet(Reader &r, CellSheet &s, const QVector<CellFormat> &formats, int pictureCount)
{
    s.label = r.text();
    const int rows = r.count(2);
    const int cols = r.count(2);
    // Every cell record takes at least one byte.
    if (!r.check(qint64(rows) * cols <= r.remaining()))
        return false;
    s.resize(rows, cols);
    s.showGrid = r.u8();
    s.selectMode = r.i32();
    for (int i = 1; i <= rows; ++i) {
        s.rowHeights[i] = r.i32();
        s.rowHidden[i] = r.u8();
        r.check(s.rowHeights[i] >= 0);
    }
    for (int i = 1; i <= cols; ++i) {
        s.colWidths[i] = r.i32();
        s.colHidden[i] = r.u8();
        r.check(s.colWidths[i] >= 0);
    }
    // Only rows with a cell that is not blank get cells.
    for (QVector<Cell> &row : s.cellRows) {
        Cell *cells = nullptr;
        for (int c = 0; c < cols; ++c) {
            const quint64 mask = r.varint();
            if (!mask)
                continue;
            if (!cells) {
                row.resize(cols);
                cells = row.data();
            }
            if (!readCell(r, mask, cells[c], formats, pictureCount))
                return false;
        }
    }
    if (!r.ok())
        return false;
    const int edgeCount = r.count(3);
    // Vertical edges lie on rows lines of cols + 1, horizontal ones on rows + 1 lines of cols.
    CellBorder *const lines[2] = {s.vEdges.data(), s.hEdges.data()};
    quint64 key = 0;
    CellBorder *line = nullptr;
    quint32 lineWidth = 0, lineCol = 0;
    for (int i = 0; i < edgeCount; ++i) {
        if (line) {
            i += r.edgeRun(edgeCount - i, line, lineCol, lineWidth);
            key = (key & ~quint64(0x7fffffff)) | quint64(lineCol + 1);
            if (i == edgeCount)
                break;
        }
        quint64 step;
        CellBorder b;
        if (!r.smallTriple(step, b.style, b.color)) {
            step = r.varint();
            b.style = r.i32();
            b.color = r.i32();
        }
        key += step;
        const quint64 kind = key >> 62;
        const quint32 c = quint32(CellSheet::edgeCol(key)) - 1, row = quint32(CellSheet::edgeRow(key)) - 1;
        const quint32 width = quint32(cols) + 1 - quint32(kind);
        // Keys ascend; an edge checked inside the sheet and drawn is stored straight, as
        // setEdge would.
        if (!((i == 0 || step > 0) && kind <= CellSheet::Horizontal && c < width && row < quint32(rows) + quint32(kind)
                && b.style > 1)) {
            r.check(false);
            break;
        }
        line = lines[kind] + size_t(row) * width;
        line[c] = b;
        lineCol = c;
        lineWidth = width;
    }
    const int mergeCount = r.count(4);
    s.merges.reserve(mergeCount);
    // Blocks may not overlap: each marks its cells, and a cell marked twice refuses the sheet.
    std::vector<bool> taken;
    auto take = [&taken, cols](const CellRange &m) {
        for (int row = m.r1; row <= m.r2; ++row) {
            const size_t line = size_t(row - 1) * size_t(cols);
            for (int c = m.c1; c <= m.c2; ++c) {
                if (taken[line + size_t(c - 1)])
                    return false;
                taken[line + size_t(c - 1)] = true;
            }
        }
        return true;
    };
    for (int i = 0; i < mergeCount && r.ok(); ++i) {
        CellRange m;
        m.c1 = r.i32();
        m.r1 = r.i32();
        m.c2 = r.i32();
        m.r2 = r.i32();
        if (!r.check(s.isCell(m.c1, m.r1) && s.isCell(m.c2, m.r2) && m.c1 <= m.c2 && m.r1 <= m.r2))
            break;
        if (taken.empty())
            taken.assign(size_t(rows) * size_t(cols), false);
        if (!r.check(take(m)))
            break;
        s.merges.append(m);
    }
    const int floatCount = r.count(9);
    for (int i = 0; i < floatCount && r.ok(); ++i) {
        CellFloatImage f;
        f.name = r.text();
        f.picture = r.i32();
        f.anchorCol = r.i32();
        f.anchorRow = r.i32();
        f.dx = r.i32();
        f.dy = r.i32();
        f.width = r.i32();
        f.height = r.i32();
        const int attributeCount = r.count(2);
        for (int k = 0; k < attributeCount && r.ok(); ++k) {
            const int key = r.i32();
            f.attributes.insert(key, r.u8());
        }
        r.check(f.picture >= 0 && f.picture < pictureCount && s.isCell(f.anchorCol, f.anchorRow));
        s.floats.append(f);
    }
    return r.ok();
}

void writePrint(Writer &w, const CellPrintSettings &p)
{
    for (int m : p.margins)
        w.i32(m);
    w.i32(p.orient);
    w.f64(p.scale);
    for (int a : p.area)
        w.i32(a);
    w.i32(p.labelCols);
    w.i32(p.labelRows);
    for (const QString &t : p.header)
        w.text(t);
    for (const QString &t : p.footer)
        w.text(t);
    w.i32(p.hCenter);
    w.i32(p.vCenter);
    w.i32(p.pageBreak);
    w.i32(p.adjustPageLen);
    w.i32(p.mergeAttr);
    for (int v : p.para)
        w.i32(v);
    for (int v : p.para1)
        w.i32(v);
    w.text(p.printer);
}

void readPrint(Reader &r, CellPrintSettings &p)
{
    for (int &m : p.margins)
        m = r.i32();
    p.orient = r.i32();
    p.scale = r.f64();
    for (int &a : p.area)
        a = r.i32();
    p.labelCols = r.i32();
    p.labelRows = r.i32();
    for (QString &t : p.header)
        t = r.text();
    for (QString &t : p.footer)
        t = r.text();
    p.hCenter = r.i32();
    p.vCenter = r.i32();
    p.pageBreak = r.i32();
    p.adjustPageLen = r.i32();
    p.mergeAttr = r.i32();
    for (int &v : p.para)
        v = r.i32();
    for (int &v : p.para1)
        v = r.i32();
    p.printer = r.text();
}

} // namespace

QByteArray CellDocument::save(const CellWorkbook &book)
{
    // Only pictures in use are written, numbered in their order in the workbook.
    QVector<bool> used(book.pictures.size(), false);
    for (const CellSheet &s : book.sheets) {
        for (const QVector<Cell> &row : s.cellRows) {
            for (const Cell &c : row) {
                if (c.picture >= 0 && c.picture < used.size())
                    used[c.picture] = true;
            }
        }
        for (const CellFloatImage &f : s.floats) {
            if (f.picture >= 0 && f.picture < used.size())
                used[f.picture] = true;
        }
    }
    QVector<int> pictureMap(book.pictures.size(), -1);
    int next = 0;
    for (int i = 0; i < used.size(); ++i) {
        if (used[i])
            pictureMap[i] = next++;
    }

    FormatTable table;
    QVector<QVector<int>> cellFormats;
    for (const CellSheet &s : book.sheets) {
        // Blank rows keep format 0.
        QVector<int> indices(s.rows * s.cols, 0);
        for (int r = 1; r <= s.rows; ++r) {
            if (const Cell *cells = s.rowCells(r)) {
                for (int c = 0; c < s.cols; ++c)
                    indices[(r - 1) * s.cols + c] = table.index(cells[c].format);
            }
        }
        cellFormats.append(indices);
    }

    Writer w;
    size_t estimate = 1 << 12;
    for (const CellSheet &s : book.sheets)
        estimate += size_t(s.rows) * size_t(s.cols) * 40;
    w.data.reserve(estimate);
    w.i32(book.defaultFontSize);
    w.i32(book.defaultFont);
    w.varint(quint64(book.fonts.size()));
    for (const QString &f : book.fonts)
        w.text(f);
    w.varint(quint64(book.palette.size()));
    for (quint32 v : book.palette)
        w.varint(v);
    w.varint(quint64(next));
    for (int i = 0; i < book.pictures.size(); ++i) {
        if (!used[i])
            continue;
        w.bytes(book.pictures[i].format);
        w.bytes(book.pictures[i].bytes);
    }
    w.u8(book.readOnly);
    w.u8(book.protectFormula);
    writePrint(w, book.print);
    w.varint(quint64(table.formats().size()));
    for (const CellFormat &f : table.formats())
        writeFormat(w, f);
    w.varint(quint64(book.sheets.size()));
    for (int i = 0; i < book.sheets.size(); ++i)
        writeSheet(w, book.sheets[i], cellFormats[i], pictureMap);

    if (w.data.size() > MaxBody)
        return QByteArray();
    uLongf packedSize = compressBound(uLong(w.data.size()));
    QByteArray out(HeaderSize + int(packedSize), '\0');
    // Fast compression: saves run on every tab switch and the bytes stay deterministic.
    compress2(reinterpret_cast<Bytef *>(out.data() + HeaderSize), &packedSize,
        reinterpret_cast<const Bytef *>(w.data.data()), uLong(w.data.size()), 1);
    std::memcpy(out.data(), Magic, 8);
    qToLittleEndian<quint16>(Version, out.data() + 8);
    qToLittleEndian<quint32>(quint32(w.data.size()), out.data() + 10);
    out.resize(HeaderSize + int(packedSize));
    return out;
}

bool CellDocument::load(const QByteArray &bytes, CellWorkbook *book)
{
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, 8) != 0)
        return false;
    if (qFromLittleEndian<quint16>(bytes.constData() + 8) != Version)
        return false;
    const quint32 bodySize = qFromLittleEndian<quint32>(bytes.constData() + 10);
    const qint64 packed = bytes.size() - HeaderSize;
    // zlib cannot expand more than about 1032:1; larger claims are damage, not documents.
    if (bodySize > MaxBody || bodySize > quint64(packed) * 1040 + 64)
        return false;
    // Inflating fills every byte; a short body is refused below.
    QByteArray body(int(bodySize), Qt::Uninitialized);
    uLongf bodyLength = bodySize;
    uLong sourceLength = uLong(packed);
    if (uncompress2(reinterpret_cast<Bytef *>(body.data()), &bodyLength,
            reinterpret_cast<const Bytef *>(bytes.constData() + HeaderSize), &sourceLength)
            != Z_OK
        || bodyLength != bodySize || sourceLength != uLong(packed))
        return false;

    Reader r(body);
    CellWorkbook b;
    b.defaultFontSize = r.i32();
    b.defaultFont = r.i32();
    const int fontCount = r.count();
    b.fonts.clear();
    for (int i = 0; i < fontCount && r.ok(); ++i)
        b.fonts.append(r.cellText());
    const int paletteCount = r.count();
    for (int i = 0; i < paletteCount && r.ok(); ++i) {
        const quint64 v = r.varint();
        r.check(v <= 0xffffffffu);
        b.palette.append(quint32(v));
    }
    const int pictureCount = r.count(2);
    for (int i = 0; i < pictureCount && r.ok(); ++i) {
        CellPicture p;
        p.format = r.bytes();
        p.bytes = r.bytes();
        b.pictures.append(p);
    }
    b.readOnly = r.u8();
    b.protectFormula = r.u8();
    readPrint(r, b.print);
    const int formatCount = r.count(8);
    QVector<CellFormat> formats(formatCount);
    for (int i = 0; i < formatCount && r.ok(); ++i)
        readFormat(r, formats[i]);
    const int sheetCount = r.count(5);
    r.check(sheetCount >= 1 && b.defaultFont >= 0 && b.defaultFont < b.fonts.size() && b.defaultFontSize > 0);
    b.sheets.clear();
    for (int i = 0; i < sheetCount && r.ok(); ++i) {
        CellSheet s;
        readSheet(r, s, formats, pictureCount);
        b.sheets.append(std::move(s));
    }
    if (!r.ok() || !r.atEnd())
        return false;
    *book = std::move(b);
    return true;
}
