// A compound document (version 3, 512-byte sectors): the container an ".xls" workbook lives in.
// Builds the whole file in memory from named streams; streams under 4096 bytes go into the
// mini stream as the format requires.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class CellCompoundFile
{
public:
    struct Stream
    {
        QString name; // at most 31 UTF-16 units
        QByteArray bytes;
    };

    // The file's bytes; rootClassId is the 16-byte class id of the root storage (zeros when empty).
    static QByteArray build(const QVector<Stream> &streams, const QByteArray &rootClassId = QByteArray());
};
