// The document service's operations on a project's works and positions, kept in step with the
// position registry.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKPositionManager.h"
#include "YDKWebEncoding.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

namespace {

const QString kNull = QStringLiteral("null");

QString hashAsPercent(QString value)
{
    return value.replace(QLatin1Char('#'), QLatin1String("%23"));
}

// The three division keys all the text "null": a standalone position, not a work.
bool isStandalonePosition(const QJsonObject &entry)
{
    return text(entry, "BreakDown") == kNull && text(entry, "Division") == kNull && text(entry, "SubDivision") == kNull;
}

bool fillWork(const QJsonObject &entry, YDKProjWorkInfo *work)
{
    if (isStandalonePosition(entry))
        return false;
    work->id = entry.value(QLatin1String("id")).toVariant().toString();
    work->pro_id = text(entry, "pro_id");
    work->Division = text(entry, "Division");
    work->SubDivision = text(entry, "SubDivision");
    work->BreakDown = text(entry, "BreakDown");
    work->WorkPosition = text(entry, "WorkPosition").replace(QLatin1String("%23"), QLatin1String("#"));
    work->table_id = text(entry, "table_id");
    work->RelationTables = text(entry, "RelationTables").split(QLatin1Char(','), Qt::KeepEmptyParts);
    work->create_date = QDateTime::fromString(text(entry, "create_date"), kWireDateTime);
    work->end_date = QDateTime::fromString(text(entry, "end_date"), kWireDateTime);
    work->visible = true;
    return true;
}

bool fillPosition(const QJsonObject &entry, YDKPosition *position)
{
    position->id = entry.value(QLatin1String("id")).toVariant().toString();
    position->pro_id = text(entry, "pro_id");
    position->WorkPosition = text(entry, "WorkPosition");
    position->posState = !isStandalonePosition(entry);
    return true;
}

} // namespace

QSharedPointer<QMultiMap<QString, QString>> YDKServerManager::getPosition(
    const QString &projectId, const QString &kind, bool *loaded)
{
    auto positions = QSharedPointer<QMultiMap<QString, QString>>::create();
    const Request request = get(kPathGetPosition, {encodeQueryValue(projectId), encodeQueryValue(kind)});
    const Reply reply = call(request, Body::EncipheredJson, "getPosition reply error::");
    if (loaded)
        *loaded = reply.confirmed();
    for (const QJsonValue &element : reply.data()) {
        const QJsonObject entry = element.toObject();
        positions->insert(text(entry, "floor"), text(entry, "name"));
    }
    return positions;
}

QString YDKServerManager::workQuery(const QString &first, YDKProjWorkInfo &work)
{
    if (work.Division.isEmpty())
        work.Division = kNull;
    if (work.SubDivision.isEmpty())
        work.SubDivision = kNull;
    if (work.table_id.isEmpty())
        work.table_id = kNull;
    work.WorkPosition = hashAsPercent(work.WorkPosition);
    QString relations = work.RelationTables.join(QLatin1Char(','));
    if (relations.isEmpty())
        relations = kNull;
    // An unset date goes empty; a set one in the service's form.
    auto date = [](const QDateTime &time) { return time.isValid() ? time.toString(kWireDateTime) : QString(); };
    const QPair<const char *, QString> pairs[]
        = {{"&division=", work.Division}, {"&sub_division=", work.SubDivision}, {"&break_down=", work.BreakDown},
            {"&work_position=", work.WorkPosition}, {"&create_date=", date(work.create_date)},
            {"&end_date=", date(work.end_date)}, {"&table_id=", work.table_id}, {"&relation_tables=", relations}};
    QString query = first;
    for (const auto &pair : pairs)
        query += QLatin1String(pair.first) + encodeQueryValue(pair.second);
    return query;
}

QString YDKServerManager::createProjWork(const QString &proId, YDKProjWorkInfo &work)
{
    Request request = get(kPathCreateProWork);
    request.url += workQuery(QLatin1String("pro_id=") + encodeQueryValue(proId), work);
    const Reply reply = call(request, Body::EncipheredJson, "createProWork::", "createProWork::");
    if (!reply.confirmed())
        return QStringLiteral("");
    const QString id = QLatin1String("") + text(reply.root, "id");
    // An id that did not come as text cannot be found again: nothing to register.
    if (!id.isEmpty())
        YDKPositionManager::instance()->addWorkPosition(proId, id, work.WorkPosition, true);
    return id;
}

bool YDKServerManager::updateProWork(YDKProjWorkInfo &work)
{
    Request request = get(kPathUpdateProWork);
    request.url += workQuery(QLatin1String("id=") + encodeQueryValue(work.id), work);
    if (!call(request, Body::Json, "updateProWork::", "updateProWork::").confirmed())
        return false;
    YDKPositionManager::instance()->renamePosition(work.id, work.WorkPosition);
    return true;
}

bool YDKServerManager::delProWork(const QString &id)
{
    Request request = get(kPathDelProWork);
    request.url += encodeQueryValue(id);
    if (!call(request, Body::EncipheredJson, "delProWork::", "delProWork::").confirmed())
        return false;
    YDKPositionManager::instance()->removePosition(id);
    return true;
}

QString YDKServerManager::createPosition(const QString &proId, QString &position)
{
    position = hashAsPercent(position);
    Request request = get(kPathCreateProWork);
    request.url += QLatin1String("pro_id=") + encodeQueryValue(proId)
        + QLatin1String("&division=null&sub_division=null&break_down=null&work_position=") + encodeQueryValue(position)
        + QLatin1String("&create_date=null&end_date=null&table_id=null&relation_tables=null");
    const Reply reply = call(request, Body::EncipheredJson, "createPosition::", "createPosition::");
    if (!reply.confirmed())
        return QStringLiteral("");
    return QLatin1String("") + text(reply.root, "id");
}

template<typename Record>
QList<Record *> *YDKServerManager::workCollection(
    const QString &proId, const char *errorLog, bool (*fill)(const QJsonObject &entry, Record *record))
{
    Request request = get(kPathGetProWorkList);
    request.url += encodeQueryValue(proId);
    request.contentType.clear();
    const Reply reply = call(request, Body::EncipheredJson, errorLog);
    if (!reply.reached()) {
        if (!errorLog)
            qCDebug(lcServices) << reply.networkError;
        return nullptr;
    }
    if (errorLog)
        qCDebug(lcServices).noquote() << reply.body;
    else
        qCDebug(lcServices) << reply.body; // quoted
    const QJsonArray data = reply.data();
    // A "sum" that does not count the list means a list cut short.
    if (!reply.confirmed() || textToInt(reply.root, "sum") != data.size())
        return nullptr;
    auto *records = new QList<Record *>;
    for (const QJsonValue &element : data) {
        auto *record = new Record;
        if (fill(element.toObject(), record))
            records->append(record);
        else
            delete record;
        QCoreApplication::processEvents();
    }
    return records;
}

QList<YDKProjWorkInfo *> *YDKServerManager::getProWorkList(const QString &proId)
{
    return workCollection<YDKProjWorkInfo>(proId, nullptr, fillWork);
}

QList<YDKPosition *> *YDKServerManager::getPositionList(const QString &proId)
{
    return workCollection<YDKPosition>(proId, "getPositionList reply error::", fillPosition);
}

QString YDKServerManager::createPositions(const QString &proId, const QString &json)
{
    Request request = post(kPathCreatePosition);
    request.body = formBody({{"id", proId}, {"json", json}});
    const Reply reply = call(request, Body::Json);
    if (!reply.reached())
        return QString();
    if (!reply.confirmed())
        return QStringLiteral("");
    return QLatin1String("") + text(reply.root, "contactid");
}

int YDKServerManager::deleteAllPositions(const QString &proId)
{
    return call(post(kPathDelAllPositions, {encodeQueryValue(proId)}), Body::Json).outcome();
}
