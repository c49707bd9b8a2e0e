// The engine's file format: the content of one model (tables of records of typed fields) as
// bytes, and back. Reading checks every length and a checksum, so a damaged or truncated file
// is refused as a whole, never half-read.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace dataengine {

struct FieldValue
{
    enum Type : quint8 { Text = 1, Integer = 2, Boolean = 3 };
    Type type = Text;
    QString text;
    qint32 number = 0; // the integer, or 0 / 1 for a boolean

    bool operator==(const FieldValue &o) const { return type == o.type && text == o.text && number == o.number; }
};

using RecordData = QMap<QString, FieldValue>;

struct TableData
{
    QString database;
    QString name;
    QVector<RecordData> records;

    bool operator==(const TableData &o) const
    {
        return database == o.database && name == o.name && records == o.records;
    }
};

using ModelData = QVector<TableData>;

QByteArray encodeModel(const ModelData &model);
// False when the bytes are not an intact model file; `model` is then untouched.
bool decodeModel(const QByteArray &bytes, ModelData &model);

} // namespace dataengine
