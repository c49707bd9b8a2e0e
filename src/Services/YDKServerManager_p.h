// Reading helpers that the document-service client's operation files share (the ledger
// operations in the ledger library included). Not part of the client's interface.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

namespace YDKServerManagerPrivate {

// The content type of file bodies, both ways.
constexpr char kOctetStream[] = "application/octet-stream";
// Dates and times as the service writes and reads them.
inline const QString kWireDateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

inline QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A member that the service sends as a numeric text.
inline int textToInt(const QJsonObject &object, const char *key)
{
    return text(object, key).toInt();
}

// A JSON number or a numeric text gives the integer; anything else 0.
inline int genericInt(const QJsonValue &value)
{
    return value.toVariant().toInt();
}

// Each entry of a reply's list read into a record, owned by the caller; null for an empty list.
template<typename Record> QList<Record> *readList(const QJsonArray &entries, Record (*read)(const QJsonObject &entry))
{
    if (entries.isEmpty())
        return nullptr;
    auto *records = new QList<Record>;
    for (const QJsonValue &entry : entries)
        records->append(read(entry.toObject()));
    return records;
}

} // namespace YDKServerManagerPrivate
