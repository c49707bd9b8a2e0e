// The document service's table operations: a project's tables, uploads and downloads of tables
// and templates, names, places, counters and the relations between tables and templates.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"
#include "YDKServicesLog.h"

#include "YDKServiceName.h"
#include "YDKTableFile.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace YDKServerManagerPrivate;

namespace {

// Replies shorter than this are the service's error messages, not template files.
constexpr int kMinTemplateBytes = 80;

YDKDirectoryTreeNodeInfo tableFromJson(const QJsonObject &object)
{
    YDKDirectoryTreeNodeInfo info;
    info.treeId = text(object, "tableId");
    info.tableId = info.treeId;
    info.nodeName = text(object, "tableName");
    // "<order>,<template id>": the second part is the template.
    const QStringList model = text(object, "modelId").split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (model.size() >= 2)
        info.modelId = model.at(1);
    info.tableName = info.nodeName;
    info.searchTag = text(object, "searchTag");
    info.parentId = text(object, "proTreeId");
    info.visible = !object.value(QLatin1String("isDel")).toBool();
    info.tableCounter = textToInt(object, "tableCounter");
    info.displayName = info.nodeName;
    return info;
}

// The relation list is a bare comma-separated text of ids. An error reply (a JSON state, an
// error page, a message) must not turn into ids that later name files or are sent back.
bool relationIdsReply(const QByteArray &body, const QStringList &ids)
{
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError)
        return false;
    for (const QString &id : ids) {
        if (!id.isEmpty() && !YDKServiceName::isPlain(id))
            return false;
    }
    return true;
}

} // namespace

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getProjTables(const QString &projid, const QString &random)
{
    Request request = get(kPathGetProTable, {encodeQueryValue(projid), encodeQueryValue(random)});
    request.contentType.clear();
    QList<YDKDirectoryTreeNodeInfo> *tables
        = readList(call(request, Body::EncipheredJson, "getProjTables reply error::").data(), tableFromJson);
    // A table id names the table's files: one that would leave the project's folders is no table.
    if (tables) {
        tables->erase(
            std::remove_if(tables->begin(), tables->end(),
                [](const YDKDirectoryTreeNodeInfo &t) { return !YDKServiceName::accept(t.tableId, "getProjTables"); }),
            tables->end());
    }
    return tables;
}

int YDKServerManager::uploadNewExcel(const QString &tableId, const QString &tableName, const QString &modelId,
    const QString &proId, int orderIndex, const QString &proTreeId, const QString &, const int &tableCounter,
    const QString &filePath, bool noWait)
{
    // "model_id" goes twice: the order index first, the template id second. The table id
    // also fills "relation_tag_usr".
    Request request = post(kPathUploadTable,
        {encodeQueryValue(tableId), encodeQueryValue(tableName), encodeQueryValue(proId), QString::number(orderIndex),
            encodeQueryValue(proTreeId), QString(), encodeQueryValue(tableId), QString::number(tableCounter),
            encodeQueryValue(modelId)});
    if (!readUploadFile(filePath, &request.body))
        return -1;
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    if (noWait) {
        sendWithoutWaiting(request);
        return 1;
    }
    const Reply reply = call(request, Body::EncipheredJson);
    if (!reply.reached()) {
        qCDebug(lcServices).noquote() << "uploadNewExcel reply error::" << reply.networkError << reply.errorText;
        return -1;
    }
    // A refusal is not an upload: only a confirmed state counts.
    return reply.confirmed() ? 1 : -1;
}

int YDKServerManager::saveTableRelationsUsr(const QString &tableId, const QStringList &relationTables)
{
    const Request request = post(kPathSaveTableRelationsUsr,
        {encodeQueryValue(tableId), encodeQueryValue(relationTables.join(QLatin1Char(',')))});
    return call(request, Body::Bytes, "saveTableRelationsUsr reply error::").bareOk() ? 1 : -1;
}

QStringList YDKServerManager::getTableRelationsUsr(const QString &tableId)
{
    const Reply reply = call(
        get(kPathGetTableRelationsUsr, {encodeQueryValue(tableId)}), Body::Bytes, "getTableRelationsUsr reply error::");
    if (!reply.reached())
        return {};
    // An empty body is one empty id, not a null one.
    const QStringList ids
        = QString(QLatin1String("") + QString::fromUtf8(reply.body)).split(QLatin1Char(','), Qt::KeepEmptyParts);
    return relationIdsReply(reply.body, ids) ? ids : QStringList();
}

int YDKServerManager::downloadTable(const QString &tableId, const QString &folder, const QString &versionInfo)
{
    m_localWriteFailure.clear();
    if (!YDKServiceName::accept(tableId, "downloadTable"))
        return -1;
    Request request = get(kPathDownloadTable, {encodeQueryValue(tableId), encodeQueryValue(versionInfo)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    request.maxBytes = kMaxTableFileBytes;
    const QString target = folder + tableId + kTableFileExtension;
    YDKAtomicFile::Writer file(target);
    request.sink = &file;
    const Reply reply = call(request, Body::Bytes, "downloadTable reply error::");
    if (!reply.reached())
        return -1;
    // An error text in place of the file must never become the table.
    QByteArray part1, part2;
    if (!decodeTableFileBytes(file.readBack(), part1, part2)) {
        qWarning("The table %s the service sent is not a table file", qUtf8Printable(tableId));
        return -1;
    }
    return replaceDownloadedFile(target, file);
}

int YDKServerManager::downloadTemplate(const QString &templateId, const QString &filePath)
{
    m_localWriteFailure.clear();
    Request request = get(kPathDownloadModelTable, {encodeQueryValue(templateId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    request.maxBytes = kMaxTableFileBytes;
    qCDebug(lcServices).noquote() << "download url : " + request.url;
    // The caller's path lookup refused the template's name.
    if (filePath.isEmpty())
        return 0;
    YDKAtomicFile::Writer file(filePath);
    request.sink = &file;
    const Reply reply = call(request, Body::Bytes);
    if (!reply.reached()) {
        qCDebug(lcServices).noquote() << reply.errorText;
        return 0;
    }
    const QByteArray body = file.readBack();
    qCDebug(lcServices).noquote() << "responce size : " + QString::number(body.size());
    if (body.size() < kMinTemplateBytes) {
        qCDebug(lcServices).noquote() << "download responce : " + QString::fromUtf8(body);
        qCDebug(lcServices).noquote() << "download size : " + QString::number(body.size());
        return 0;
    }
    // An error page of any length must never replace the cached template.
    QByteArray part1, part2;
    if (!decodeTableFileBytes(body, part1, part2)) {
        qWarning("The template %s the service sent is not a table file", qUtf8Printable(templateId));
        return 0;
    }
    if (replaceDownloadedFile(filePath, file) != 1)
        return 0;
    qCDebug(lcServices).noquote() << "download file success!";
    return 1;
}

int YDKServerManager::deleteTable(const QString &tableId)
{
    const Request request = post(kPathDelTable, {encodeQueryValue(tableId)});
    return call(request, Body::Bytes, "deleteTable reply error::").bareOk() ? 1 : -1;
}

int YDKServerManager::editTableName(const QString &tableId, const QString &tableName)
{
    const Request request = post(kPathEditTableName, {encodeQueryValue(tableId), encodeQueryValue(tableName)});
    return call(request, Body::Bytes, "editTableName reply error::").bareOk() ? 1 : -1;
}

int YDKServerManager::changeTableParent(const QString &tableId, const QString &parentId)
{
    const Request request = post(kPathChangeTableParent, {encodeQueryValue(tableId), encodeQueryValue(parentId)});
    return call(request, Body::Json, "ChangeParentNode::", "ChangeParentNode::").confirmed() ? 1 : -1;
}

int YDKServerManager::changeCounter(const QString &tableId, const int &counter)
{
    const Request request = post(kPathChangeCounter, {encodeQueryValue(tableId), QString::number(counter)});
    return call(request, Body::Json).confirmed() ? 1 : -1;
}

QMultiMap<QString, QString> YDKServerManager::templateRelations(const QString &pathTemplate, const QString &templateId)
{
    QMultiMap<QString, QString> relations;
    const Reply reply = call(
        get(pathTemplate, {encodeQueryValue(templateId)}), Body::EncipheredJson, "getTableRelations reply error::");
    for (const QJsonValue &item : reply.data()) {
        const QJsonObject object = item.toObject();
        relations.insert(text(object, "modelTableId"), text(object, "tableName"));
    }
    return relations;
}

QMultiMap<QString, QString> YDKServerManager::getTemplateRelations(const QString &templateId)
{
    return templateRelations(kPathGetModelRelationUsr, templateId);
}

QMultiMap<QString, QString> YDKServerManager::getTemplateCloseRelations(const QString &templateId)
{
    return templateRelations(kPathGetModelRelation, templateId);
}
