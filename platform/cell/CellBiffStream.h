// The record stream of an Excel 97-2003 workbook (BIFF8): little-endian record bodies, the
// format's Unicode strings, and the shared string table, whose records continue past the
// format's 8224-byte record limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One record's body, written field by field.
class CellBiffRecord
{
public:
    CellBiffRecord &u8(int v);
    CellBiffRecord &u16(int v);
    CellBiffRecord &u32(quint32 v);
    CellBiffRecord &f64(double v);
    CellBiffRecord &zeros(int count);
    CellBiffRecord &raw(const QByteArray &bytes);
    // A string with a one-byte (short) or two-byte character count, then its option byte:
    // one byte per character when every character fits, else UTF-16.
    CellBiffRecord &shortString(const QString &s);
    CellBiffRecord &string(const QString &s);
    const QByteArray &bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

private:
    CellBiffRecord &chars(const QString &s);
    QByteArray m_bytes;
};

class CellBiffStream
{
public:
    static constexpr int MaxBody = 8224;
    // The record that carries on a body longer than MaxBody.
    static constexpr quint16 ContinueRecord = 0x003C;
    // Most texts the format keeps in one cell: longer ones are cut there.
    static constexpr int MaxCellText = 32767;

    // body must not exceed MaxBody.
    void write(quint16 id, const CellBiffRecord &body);
    // The start of a part of the stream: the workbook's globals or a worksheet.
    enum Part { Globals = 0x0005, Worksheet = 0x0010 };
    void writeBof(Part part);
    void writeEof();
    // The shared string table (SST, its continuations and its index EXTSST). references counts
    // the cells that point into it.
    void writeStrings(const QStringList &unique, quint32 references);
    void patch32(int at, quint32 v);
    int pos() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
