/*
 * Lays named byte streams out as one compound document in memory, with no file access and no state
 * kept between calls. Sectors are appended to the body in step with their links in the FAT, so the
 * FAT's current length is the number of the next sector. That makes order matter: small streams
 * are gathered before the mini stream is placed, directory entries are complete before the
 * directory is written, and the allocation tables follow once the other sectors are counted. The
 * header goes in front at the end, when the table positions are known.
 */
#include "CellCompoundFile.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr int MiniCutoff = 4096;
constexpr int EntrySize = 128;
constexpr int HeaderDifat = 109; // FAT sector numbers the header itself holds
constexpr int PerSector = SectorSize / 4;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;

// Rounds up: 4097 bytes need 9 sectors of 512, and 0 bytes need none.
int sectorsFor(qint64 bytes, int size)
{
    return int((bytes + size - 1) / size);
}

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

// The buffer must already reach at + 4; nothing here grows it.
void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Directory siblings form a binary search tree ordered by name length, then by the upper-cased
// name; a balanced tree built from the sorted list needs no rotations.
bool entryLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// The three links are positions in the entries vector, which are also the slot numbers in the
// written directory, so entries must not be reordered once linked.
struct Entry
{
    QString name;
    int type = 0; // 2 stream, 5 root
    quint32 start = EndOfChain;
    quint32 size = 0;
    quint32 left = NoStream, right = NoStream, child = NoStream;
};

// Makes the middle of sorted[from..to] the subtree's root, links the halves below it and returns
// its entry index. With four names the root is sorted[1], sorted[0] is on its left, and sorted[2]
// on its right carries sorted[3].
quint32 balance(QVector<Entry> &entries, const QVector<int> &sorted, int from, int to)
{
    if (from > to)
        return NoStream;
    const int mid = (from + to) / 2;
    Entry &e = entries[sorted[mid]];
    e.left = balance(entries, sorted, from, mid - 1);
    e.right = balance(entries, sorted, mid + 1, to);
    return quint32(sorted[mid]);
}

} // namespace

QByteArray CellCompoundFile::build(const QVector<Stream> &streams, const QByteArray &rootClassId)
{
    // Sector plan: big streams, the mini stream, the mini FAT, the directory, the FAT, the DIFAT.
    QVector<quint32> fat; // next-sector links of every sector
    QVector<quint32> miniFat;
    QVector<Entry> entries(1);
    entries[0].name = QStringLiteral("Root Entry");
    entries[0].type = 5;
    QByteArray body; // the sectors after the header
    QByteArray mini;

    // Appends one chain's links; first must equal the table's length, or the links point at other
    // sectors. First 5 and count 3 append 6, 7, EndOfChain.
    auto chain = [](QVector<quint32> &table, int first, int count) {
        for (int i = 0; i < count; ++i)
            table.append(i + 1 < count ? quint32(first + i + 1) : EndOfChain);
    };

    for (const Stream &s : streams) {
        Entry e;
        // The directory's name field is 64 bytes: 31 units and a terminating zero.
        e.name = s.name.left(31);
        e.type = 2;
        e.size = quint32(s.bytes.size());
        if (s.bytes.isEmpty()) {
            // An empty stream owns no sector.
        } else if (s.bytes.size() < MiniCutoff) {
            // A 100-byte stream takes two mini sectors, the second padded with 28 zeros; the
            // entry's size stays 100. Its start counts mini sectors, not file sectors.
            const int n = sectorsFor(s.bytes.size(), MiniSectorSize);
            e.start = quint32(miniFat.size());
            chain(miniFat, miniFat.size(), n);
            mini += s.bytes;
            mini.append(n * MiniSectorSize - s.bytes.size(), '\0');
        } else {
            const int n = sectorsFor(s.bytes.size(), SectorSize);
            e.start = quint32(fat.size());
            chain(fat, fat.size(), n);
            body += s.bytes;
            body.append(n * SectorSize - s.bytes.size(), '\0');
        }
        entries.append(e);
    }

    // The mini stream is stored as an ordinary chain that the root entry owns, which is how a
    // reader finds the small streams.
    if (!mini.isEmpty()) {
        const int n = sectorsFor(mini.size(), SectorSize);
        entries[0].start = quint32(fat.size());
        entries[0].size = quint32(mini.size());
        chain(fat, fat.size(), n);
        body += mini;
        body.append(n * SectorSize - mini.size(), '\0');
    }
    quint32 firstMiniFat = EndOfChain;
    int miniFatSectors = 0;
    if (!miniFat.isEmpty()) {
        miniFatSectors = sectorsFor(miniFat.size() * 4, SectorSize);
        firstMiniFat = quint32(fat.size());
        // Filling with 0xff leaves the slots past the last link reading as FreeSect.
        QByteArray table(miniFatSectors * SectorSize, '\xff');
        for (int i = 0; i < miniFat.size(); ++i)
            put32(table, i * 4, miniFat[i]);
        chain(fat, fat.size(), miniFatSectors);
        body += table;
    }

    // Only indices are sorted, and the root at 0 is left out because it is the parent, not a
    // sibling.
    QVector<int> sorted;
    for (int i = 1; i < entries.size(); ++i)
        sorted.append(i);
    std::sort(
        sorted.begin(), sorted.end(), [&entries](int a, int b) { return entryLess(entries[a].name, entries[b].name); });
    entries[0].child = balance(entries, sorted, 0, sorted.size() - 1);

    const int dirSectors = sectorsFor(qint64(entries.size()) * EntrySize, SectorSize);
    const quint32 firstDir = quint32(fat.size());
    QByteArray dir(dirSectors * SectorSize, '\0');
    // Unused slots in the last sector are visited too: a link left at zero would name the root
    // entry.
    for (int i = 0; i < dirSectors * SectorSize / EntrySize; ++i) {
        const int at = i * EntrySize;
        put32(dir, at + 68, NoStream);
        put32(dir, at + 72, NoStream);
        put32(dir, at + 76, NoStream);
        if (i >= entries.size())
            continue;
        const Entry &e = entries[i];
        for (int k = 0; k < e.name.size(); ++k)
            put16(dir, at + 2 * k, e.name[k].unicode());
        // The length is in bytes and counts the terminating zero: "Root Entry" gives 22.
        put16(dir, at + 64, quint16((e.name.size() + 1) * 2));
        dir[at + 66] = char(e.type);
        dir[at + 67] = 1; // black
        put32(dir, at + 68, e.left);
        put32(dir, at + 72, e.right);
        put32(dir, at + 76, e.child);
        if (i == 0 && rootClassId.size() == 16)
            std::copy(rootClassId.begin(), rootClassId.end(), dir.begin() + at + 80);
        put32(dir, at + 116, e.start);
        put32(dir, at + 120, e.size);
    }
    chain(fat, fat.size(), dirSectors);
    body += dir;

    // The FAT describes itself and the DIFAT too, so their counts depend on each other.
    const int used = fat.size();
    int fatSectors = 0, difatSectors = 0;
    // Repeats until both counts hold still. With 128 sectors used, one FAT sector seems enough,
    // but it makes 129 links, so the next pass asks for two, and the third confirms it.
    for (;;) {
        const int needFat = sectorsFor(qint64(used + fatSectors + difatSectors) * 4, SectorSize);
        const int needDifat = needFat > HeaderDifat ? sectorsFor(needFat - HeaderDifat, PerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 firstFat = quint32(used);
    for (int i = 0; i < fatSectors; ++i)
        fat.append(FatSect);
    const quint32 firstDifat = difatSectors > 0 ? quint32(fat.size()) : EndOfChain;
    for (int i = 0; i < difatSectors; ++i)
        fat.append(DifSect);
    // Written only now that the FAT holds the links for its own sectors and the DIFAT's.
    QByteArray fatBytes(fatSectors * SectorSize, '\xff');
    for (int i = 0; i < fat.size(); ++i)
        put32(fatBytes, i * 4, fat[i]);
    body += fatBytes;
    QByteArray difat(difatSectors * SectorSize, '\xff');
    for (int d = 0; d < difatSectors; ++d) {
        for (int k = 0; k < PerSector - 1; ++k) {
            // The header covers FAT sectors 0 to 108, so the first DIFAT sector starts at 109 and
            // the second at 236; the last slot of each links to the next.
            const int n = HeaderDifat + d * (PerSector - 1) + k;
            if (n < fatSectors)
                put32(difat, d * SectorSize + k * 4, firstFat + quint32(n));
        }
        put32(difat, d * SectorSize + (PerSector - 1) * 4,
            d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain);
    }
    body += difat;

    QByteArray header(SectorSize, '\0');
    static const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(magic, magic + 8, header.begin());
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9); // sector shift
    put16(header, 32, 6); // mini sector shift
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, firstDir);
    put32(header, 56, MiniCutoff);
    put32(header, 60, firstMiniFat);
    put32(header, 64, quint32(miniFatSectors));
    put32(header, 68, firstDifat);
    put32(header, 72, quint32(difatSectors));
    // Unused slots need FreeSect, since zero would name sector 0.
    for (int k = 0; k < HeaderDifat; ++k)
        put32(header, 76 + 4 * k, k < fatSectors ? firstFat + quint32(k) : FreeSect);
    // Sector numbers start after the header: sector n lies at byte (n + 1) * 512.
    return header + body;
}
