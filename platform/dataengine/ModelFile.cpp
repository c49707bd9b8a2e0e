/*
 * Turns a model into one block of bytes and back. The encoder builds the payload first, because
 * the header in front of it carries its length and checksum. The decoder checks the header, then
 * the checksum, and then walks the payload with Reader in the order it was written: the table
 * count, then for each table its two names, its record count and its records. A change of layout
 * has to be made on both sides together, and the decoder refuses any version but formatVersion.
 */
#include "ModelFile.h"

#include <QtEndian>

#include <zlib.h>

namespace dataengine {
namespace {

// "VKPMODEL", version, payload length, CRC-32 of the payload; all integers little-endian.
const char magic[8] = {'V', 'K', 'P', 'M', 'O', 'D', 'E', 'L'};
constexpr quint32 formatVersion = 1;
constexpr int headerSize = 8 + 4 + 4 + 4;

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Writes the length in bytes, then the UTF-16 units without a terminator: "AB" becomes the bytes
// 4, 0, 0, 0, 65, 0, 66, 0.
void putString(QByteArray &out, const QString &s)
{
    putU32(out, quint32(s.size()) * 2);
    for (const QChar c : s) {
        char b[2];
        qToLittleEndian(c.unicode(), b);
        out.append(b, 2);
    }
}

quint32 crcOf(const char *data, qsizetype size)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

// Walks a byte range it does not own, which must outlive it. Each read checks the bytes left
// before it moves on, and callers give up at the first false.
class Reader
{
public:
    Reader(const char *data, qsizetype size)
        : m_p(data)
        , m_end(data + size)
    {
    }

    bool u8(quint8 &v)
    {
        if (m_end - m_p < 1)
            return false;
        v = quint8(*m_p++);
        return true;
    }
    bool u32(quint32 &v)
    {
        if (m_end - m_p < 4)
            return false;
        v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    bool string(QString &s)
    {
        quint32 bytes = 0;
        // The length is checked against the bytes left before the resize, so a damaged one cannot
        // cause a huge allocation. An odd length cannot hold whole UTF-16 units.
        if (!u32(bytes) || bytes % 2 != 0 || quint64(bytes) > quint64(m_end - m_p))
            return false;
        s.resize(int(bytes / 2));
        for (int i = 0; i < s.size(); ++i, m_p += 2)
            s[i] = QChar(qFromLittleEndian<quint16>(m_p));
        return true;
    }
    // A count can never exceed the bytes left, as every element takes at least one byte.
    bool count(quint32 &n) { return u32(n) && quint64(n) <= quint64(m_end - m_p); }
    bool atEnd() const { return m_p == m_end; }

private:
    const char *m_p;
    const char *m_end;
};

bool readRecord(Reader &r, RecordData &record)
{
    quint32 fields = 0;
    if (!r.count(fields))
        return false;
    for (quint32 f = 0; f < fields; ++f) {
        QString name;
        quint8 type = 0;
        FieldValue value;
        if (!r.string(name) || !r.u8(type))
            return false;
        switch (type) {
        case FieldValue::Text:
            value.type = FieldValue::Text;
            if (!r.string(value.text))
                return false;
            break;
        case FieldValue::Integer:
        case FieldValue::Boolean: {
            quint32 n = 0;
            if (!r.u32(n))
                return false;
            value.type = FieldValue::Type(type);
            value.number = qint32(n);
            if (type == FieldValue::Boolean && n > 1)
                return false;
            break;
        }
        // The size of an unknown type's value is unknown too, so the fields after it could not be
        // found.
        default: return false;
        }
        // A repeated name replaces the earlier field.
        record.insert(name, value);
    }
    return true;
}

} // namespace

QByteArray encodeModel(const ModelData &model)
{
    QByteArray payload;
    putU32(payload, quint32(model.size()));
    for (const TableData &table : model) {
        putString(payload, table.database);
        putString(payload, table.name);
        putU32(payload, quint32(table.records.size()));
        for (const RecordData &record : table.records) {
            putU32(payload, quint32(record.size()));
            // QMap iterates by ascending key, so equal records give equal bytes.
            for (auto it = record.cbegin(); it != record.cend(); ++it) {
                putString(payload, it.key());
                payload.append(char(it->type));
                if (it->type == FieldValue::Text)
                    putString(payload, it->text);
                else
                    putU32(payload, quint32(it->number));
            }
        }
    }
    QByteArray out(magic, 8);
    putU32(out, formatVersion);
    putU32(out, quint32(payload.size()));
    putU32(out, crcOf(payload.constData(), payload.size()));
    out += payload;
    return out;
}

bool decodeModel(const QByteArray &bytes, ModelData &model)
{
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArray(magic, 8)))
        return false;
    // The size check above guarantees these 12 bytes, so the three reads cannot fail.
    Reader header(bytes.constData() + 8, 12);
    quint32 version = 0, length = 0, crc = 0;
    header.u32(version);
    header.u32(length);
    header.u32(crc);
    // The length must match exactly: a file of 100 bytes has to state 80, so both a cut and an
    // extended file are refused.
    if (version != formatVersion || quint64(length) != quint64(bytes.size() - headerSize))
        return false;
    const char *payload = bytes.constData() + headerSize;
    if (crcOf(payload, length) != crc)
        return false;

    Reader r(payload, length);
    ModelData result;
    quint32 tables = 0;
    if (!r.count(tables))
        return false;
    for (quint32 t = 0; t < tables; ++t) {
        TableData table;
        quint32 records = 0;
        if (!r.string(table.database) || !r.string(table.name) || !r.count(records))
            return false;
        for (quint32 i = 0; i < records; ++i) {
            RecordData record;
            if (!readRecord(r, record))
                return false;
            table.records.append(record);
        }
        result.append(table);
    }
    // Bytes left over mean that the counts do not describe the whole payload.
    if (!r.atEnd())
        return false;
    model = result;
    return true;
}

} // namespace dataengine
