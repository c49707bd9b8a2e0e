#include "CellBiffStream.h"

#include <QVector>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr quint16 Sst = 0x00FC, ExtSst = 0x00FF;

bool fitsOneByte(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

CellBiffRecord &CellBiffRecord::u8(int v)
{
    m_bytes.append(char(quint8(v)));
    return *this;
}

CellBiffRecord &CellBiffRecord::u16(int v)
{
    char b[2];
    qToLittleEndian(quint16(v), b);
    m_bytes.append(b, 2);
    return *this;
}

CellBiffRecord &CellBiffRecord::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
    return *this;
}

CellBiffRecord &CellBiffRecord::f64(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    m_bytes.append(b, 8);
    return *this;
}

CellBiffRecord &CellBiffRecord::zeros(int count)
{
    m_bytes.append(count, '\0');
    return *this;
}

CellBiffRecord &CellBiffRecord::raw(const QByteArray &bytes)
{
    m_bytes += bytes;
    return *this;
}

CellBiffRecord &CellBiffRecord::chars(const QString &s)
{
    const bool narrow = fitsOneByte(s);
    u8(narrow ? 0 : 1);
    for (const QChar c : s) {
        if (narrow)
            u8(c.unicode());
        else
            u16(c.unicode());
    }
    return *this;
}

CellBiffRecord &CellBiffRecord::shortString(const QString &s)
{
    u8(s.size());
    return chars(s);
}

CellBiffRecord &CellBiffRecord::string(const QString &s)
{
    u16(s.size());
    return chars(s);
}

void CellBiffStream::write(quint16 id, const CellBiffRecord &body)
{
    Q_ASSERT(body.size() <= MaxBody);
    CellBiffRecord head;
    head.u16(id).u16(body.size());
    m_bytes += head.bytes();
    m_bytes += body.bytes();
}

void CellBiffStream::writeBof(Part part)
{
    // BIFF8, then the build and year of the writing program as the format's own writers put them.
    write(0x0809, CellBiffRecord().u16(0x0600).u16(part).u16(0x0DBB).u16(0x07CC).u32(0x41).u32(0x06));
}

void CellBiffStream::writeEof()
{
    write(0x000A, CellBiffRecord());
}

void CellBiffStream::patch32(int at, quint32 v)
{
    qToLittleEndian(v, m_bytes.data() + at);
}

void CellBiffStream::writeStrings(const QStringList &unique, quint32 references)
{
    // EXTSST holds one entry per bucket of strings and must fit one record.
    const int perBucket = std::max(8, (int(unique.size()) + 1023) / 1024);
    struct Bucket
    {
        quint32 streamPos;
        quint16 recordOffset;
    };
    QVector<Bucket> buckets;

    quint16 id = Sst;
    CellBiffRecord rec;
    rec.u32(references).u32(quint32(unique.size()));
    auto flush = [&] {
        write(id, rec);
        id = CellBiffStream::ContinueRecord;
        rec = CellBiffRecord();
    };
    for (int i = 0; i < unique.size(); ++i) {
        const QString &s = unique[i];
        const bool narrow = fitsOneByte(s);
        const int charSize = narrow ? 1 : 2;
        // The count and option byte stay with at least the first character.
        if (rec.size() + 3 + charSize > MaxBody)
            flush();
        if (i % perBucket == 0)
            buckets.append({quint32(pos() + 4 + rec.size()), quint16(4 + rec.size())});
        rec.u16(s.size()).u8(narrow ? 0 : 1);
        int at = 0;
        while (at < s.size()) {
            if (rec.size() + charSize > MaxBody) {
                flush();
                rec.u8(narrow ? 0 : 1); // a continued string repeats its option byte
            }
            int n = std::min<int>(s.size() - at, (MaxBody - rec.size()) / charSize);
            // Readers that convert each record's part on its own would break a character made
            // of two UTF-16 units; such a pair stays in one record.
            if (at + n < s.size() && n > 1 && s.at(at + n - 1).isHighSurrogate())
                --n;
            for (int k = at; k < at + n; ++k) {
                if (narrow)
                    rec.u8(s[k].unicode());
                else
                    rec.u16(s[k].unicode());
            }
            at += n;
        }
    }
    flush();

    CellBiffRecord ext;
    ext.u16(perBucket);
    for (const Bucket &b : qAsConst(buckets))
        ext.u32(b.streamPos).u16(b.recordOffset).u16(0);
    write(ExtSst, ext);
}
