// The document service's project operations: name check, creation, copies, overview, the
// standard directory tree, template roots and template updates, the user's project list.
#include "YDKServerManager.h"
#include "YDKServerManager_p.h"

#include "YDKUtils.h"
#include "YDKWebEncoding.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

using namespace YDKServerManagerPrivate;

namespace {

// The service knows "#" in a project name as "0x0023".
const QString kHashInName = QStringLiteral("0x0023");

QString hashAsCode(QString value)
{
    return value.replace(QLatin1Char('#'), kHashInName);
}

QString codeAsHash(QString value)
{
    return value.replace(kHashInName, QLatin1String("#"));
}

QString codedValue(const QString &value)
{
    return encodeQueryValue(hashAsCode(value));
}

// A directory node of a project's standard tree, as project creation and the tree list send it.
YDKDirectoryTreeNodeInfo treeNodeFromJson(const QJsonObject &object)
{
    YDKDirectoryTreeNodeInfo info;
    info.treeId = text(object, "treeId");
    info.nodeName = text(object, "nodeName");
    const int at = info.nodeName.indexOf(QLatin1Char('@'));
    if (at >= 0)
        info.nodeName.truncate(at);
    info.parentId = text(object, "parentId");
    info.visible = !object.value(QLatin1String("isHide")).toBool();
    info.orderIndex = textToInt(object, "orderIndex");
    info.treeType = textToInt(object, "treeType");
    info.searchTag = text(object, "searchTag");
    if (textToInt(object, "nodeType") == 1)
        info.modelId = text(object, "tabeleId");
    return info;
}

// One entry of the details array. The service reads the blank before the comma and the empty
// type as they stand; the value is a JSON string, so quotes and backslashes stay intact.
QString detailsEntry(const char *key, const QString &value)
{
    return QLatin1String("{\"key\":\"") + QLatin1String(key) + QLatin1String("\" ,\"value\":") + jsonString(value)
        + QLatin1String(",\"type\":\"\"}");
}

struct UnitLists
{
    const char *word;
    QStringList YDKProjectDetails::*company;
    QStringList YDKProjectDetails::*tag;
    QList<bool> YDKProjectDetails::*changed;
};

const UnitLists kUnits[] = {
    {"construction", &YDKProjectDetails::constructionCompany, &YDKProjectDetails::constructionCompanyTag,
        &YDKProjectDetails::constructionCompanyChanged},
    {"subContractor", &YDKProjectDetails::subContractorCompany, &YDKProjectDetails::subContractorCompanyTag,
        &YDKProjectDetails::subContractorCompanyChanged},
    {"building", &YDKProjectDetails::buildingCompany, &YDKProjectDetails::buildingCompanyTag,
        &YDKProjectDetails::buildingCompanyChanged},
    {"design", &YDKProjectDetails::designCompany, &YDKProjectDetails::designCompanyTag,
        &YDKProjectDetails::designCompanyChanged},
    {"supervisor", &YDKProjectDetails::supervisorCompany, &YDKProjectDetails::supervisorCompanyTag,
        &YDKProjectDetails::supervisorCompanyChanged},
    {"survey", &YDKProjectDetails::surveyCompany, &YDKProjectDetails::surveyCompanyTag,
        &YDKProjectDetails::surveyCompanyChanged},
    {"experiment", &YDKProjectDetails::experimentCompany, &YDKProjectDetails::experimentCompanyTag,
        &YDKProjectDetails::experimentCompanyChanged},
    {"qualitySupervision", &YDKProjectDetails::qualitySupervisionCompany,
        &YDKProjectDetails::qualitySupervisionCompanyTag, &YDKProjectDetails::qualitySupervisionCompanyChanged},
};

struct TextField
{
    const char *key;
    QString YDKProjectDetails::*field;
};

const TextField kDetailFields[] = {
    {"projectAddress", &YDKProjectDetails::projectAddress},
    {"projectCity", &YDKProjectDetails::projectCity},
    {"constructionArea", &YDKProjectDetails::constructionArea},
    {"structureType", &YDKProjectDetails::structureType},
    {"baseType", &YDKProjectDetails::baseType},
    {"constructionPermit", &YDKProjectDetails::constructionPermit},
};

// The whole overview as the details array: name, the six particulars, then every unit's
// companies, tags and changed flags, each group in unit order.
QString detailsJson(const YDKProjectDetails &details)
{
    QStringList entries;
    entries << detailsEntry("projectName", details.projectName);
    for (const TextField &f : kDetailFields)
        entries << detailsEntry(f.key, details.*f.field);
    for (const UnitLists &unit : kUnits) {
        const QByteArray key = QByteArray(unit.word) + "Company";
        for (const QString &value : details.*unit.company)
            entries << detailsEntry(key.constData(), value);
    }
    for (const UnitLists &unit : kUnits) {
        const QByteArray key = QByteArray(unit.word) + "CompanyTag";
        for (const QString &value : details.*unit.tag)
            entries << detailsEntry(key.constData(), value);
    }
    for (const UnitLists &unit : kUnits) {
        const QByteArray key = QByteArray(unit.word) + "CompanyChanged";
        for (bool value : details.*unit.changed)
            entries << detailsEntry(key.constData(), value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

void storeDetail(YDKProjectDetails *details, const QString &name, const QString &value)
{
    if (name == QLatin1String("projectName")) {
        details->projectName = codeAsHash(value);
        return;
    }
    for (const TextField &f : kDetailFields) {
        if (name == QLatin1String(f.key)) {
            details->*f.field = value;
            return;
        }
    }
    for (const UnitLists &unit : kUnits) {
        const QString word = QLatin1String(unit.word);
        if (!name.startsWith(word))
            continue;
        const QStringRef rest = name.midRef(word.size());
        if (rest == QLatin1String("Company"))
            (details->*unit.company).append(value);
        else if (rest == QLatin1String("CompanyTag"))
            (details->*unit.tag).append(value);
        else if (rest == QLatin1String("CompanyChanged"))
            (details->*unit.changed).append(!value.isEmpty() && value.at(0).toUpper() == QLatin1Char('T'));
        else
            continue;
        return;
    }
}

} // namespace

int YDKServerManager::checkName(const QString &userId, const QString &projName)
{
    const Reply reply
        = call(get(kPathCheckName, {codedValue(projName), codedValue(userId)}), Body::Json, "checkName reply error::");
    if (!reply.reached())
        return 2;
    if (!reply.json)
        return 0;
    if (reply.state != 200)
        return 3;
    return reply.root.value(QLatin1String("data")).toString() == QLatin1String("true") ? 1 : 0;
}

QString YDKServerManager::createProject(
    const YDKProjectInfo &info, QList<YDKDirectoryTreeNodeInfo> &nodes, const QString &modelTreeIds)
{
    Request request = get(kPathCreateProject,
        {codedValue(disciplineName(info.hy)), codedValue(regionName(info.location)), codedValue(info.proName),
            codedValue(info.userId), codedValue(modelTreeIds)});
    request.endsAtForcedLogout = true;
    // The follow-up that stores the first details goes with the same header.
    request.tokenHeader = serviceCheckRoleHeader();
    const Reply reply = call(request, Body::EncipheredJson);
    // Only a created project has an id worth keeping: a refusal may still carry one.
    if (!reply.confirmed())
        return QStringLiteral("");
    const QString projId = text(reply.root, "projid");
    for (const QJsonValue &node : reply.root.value(QLatin1String("tree")).toArray())
        nodes.append(treeNodeFromJson(node.toObject()));
    if (projId.isEmpty())
        return QStringLiteral("");

    const QString json = QLatin1Char('[') + detailsEntry("projectName", info.proName) + QLatin1Char(',')
        + detailsEntry("projectAddress", regionName(info.location)) + QLatin1Char(',')
        + detailsEntry("projectCity", info.city) + QLatin1Char(']');
    Request details = post(kPathUpdateProjInfos);
    details.tokenHeader = request.tokenHeader;
    details.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1()
        + "&json=" + encodeQueryValue(hashAsCode(json)).toLatin1();
    send(details);
    return projId;
}

int YDKServerManager::deleteProject(const QString &projId)
{
    Request request = post(kPathDelProj);
    request.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1();
    return call(request, Body::Json, "deleteProject reply error::").outcome();
}

YDKProjectDetails YDKServerManager::getProjDetails(const QString &projId, bool *loaded)
{
    YDKProjectDetails details;
    Request request = get(kPathGetProjInfos, {encodeQueryValue(projId)});
    request.contentType.clear();
    const Reply reply = call(request, Body::EncipheredJson, "getProjInfos reply error::");
    if (loaded)
        *loaded = reply.confirmed();
    for (const QJsonValue &item : reply.data()) {
        const QJsonObject object = item.toObject();
        details.isEmpty = false;
        storeDetail(&details, text(object, "infoName"), text(object, "infoValue"));
    }
    return details;
}

int YDKServerManager::updateProjInfos(const QString &projId, const YDKProjectDetails &details)
{
    Request request = post(kPathUpdateProjInfos);
    request.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1()
        + "&json=" + encodeQueryValue(detailsJson(details)).toLatin1();
    // A refusal is not a save: only a confirmed state counts.
    return call(request, Body::Json).confirmed() ? 1 : -1;
}

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getProjectTree(const QString &projId)
{
    Request request = get(kPathGetProjectTree);
    request.url += QLatin1String("?pid=") + encodeQueryValue(projId) + QLatin1String("&floor=2");
    request.contentType.clear();
    const Reply reply = call(request, Body::EncipheredJson);
    if (!reply.json)
        return nullptr;
    // A readable refusal is an empty tree.
    auto *nodes = new QList<YDKDirectoryTreeNodeInfo>;
    for (const QJsonValue &node : reply.data())
        nodes->append(treeNodeFromJson(node.toObject()));
    return nodes;
}

QString YDKServerManager::copyProject(const QString &userId, const QString &projId, const QString &newName)
{
    Request request
        = post(kPathCopyProject, {encodeQueryValue(newName), encodeQueryValue(projId), encodeQueryValue(userId)});
    request.endsAtForcedLogout = true;
    const Reply reply = call(request, Body::Json, "copyProject reply error::");
    if (!reply.reached())
        return QString();
    if (!reply.json)
        return QStringLiteral("-1");
    switch (reply.state) {
    case 200: return QLatin1String("1#") + text(reply.root, "new_pro_id");
    case 300: {
        const QString error = text(reply.root, "errorMsg");
        if (error.contains(QLatin1String("being created")))
            return QStringLiteral("2");
        if (error.contains(QLatin1String("project name is repeated")))
            return QStringLiteral("3");
        return QStringLiteral("0");
    }
    default: return QStringLiteral("-1");
    }
}

YDKProjectRootList *YDKServerManager::getProjRoot(QString province, QString discipline)
{
    Request request = get(kPathGetTModelTree, {encodeQueryValue(discipline), encodeQueryValue(province)});
    request.contentType.clear();
    const QJsonArray data = call(request, Body::EncipheredJson).data();
    if (data.isEmpty())
        return nullptr;
    auto *roots = new YDKProjectRootList;
    for (const QJsonValue &item : data) {
        const QJsonObject object = item.toObject();
        auto *record = new YDKProjectRoot;
        record->model_tree_id = text(object, "model_tree_id");
        record->node_name = text(object, "node_name");
        record->root_id_time = QDate::fromString(text(object, "root_id_time"), QStringLiteral("yyyy-MM-dd"));
        roots->append(record);
    }
    return roots;
}

bool YDKServerManager::checkProject(const QString &projId)
{
    const Reply reply = call(get(kPathCheckProject, {encodeQueryValue(projId)}), Body::EncipheredJson);
    return reply.confirmed() && text(reply.root, "isUpdate").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QStringList YDKServerManager::updateProject(const QString &projId)
{
    const Reply reply = call(get(kPathUpdateProject, {encodeQueryValue(projId)}), Body::EncipheredJson);
    if (!reply.confirmed())
        return {};
    const QJsonValue ids = reply.root.value(QLatin1String("dowload_id"));
    if (ids.isNull())
        return {};
    QString joined = ids.toString();
    if (joined.endsWith(QLatin1Char(',')))
        joined.chop(1);
    QStringList out = joined.split(QLatin1Char(','), Qt::KeepEmptyParts);
    out.removeDuplicates();
    return out;
}

YDKProjectInfoListPtr YDKServerManager::getProjList(const QString &userId, bool *loaded)
{
    if (loaded)
        *loaded = false;
    YDKProjectInfoListPtr projects = YDKProjectInfoListPtr::create();
    Request request = get(kPathGetProjList);
    request.url += QLatin1String("?userid=") + encodeQueryValue(userId);
    request.contentType.clear();
    const Reply reply = call(request, Body::EncipheredJson, "getProjList reply error::");
    if (!reply.confirmed())
        return projects;
    if (loaded)
        *loaded = true;
    const QJsonArray data = reply.data();
    // A "sum" larger than the list must not read past its end.
    const int count = qMin(textToInt(reply.root, "sum"), data.size());
    for (int i = 0; i < count; ++i) {
        const QJsonObject object = data.at(i).toObject();
        if (object.value(QLatin1String("isDel")).toBool())
            continue;
        auto *info = new YDKProjectInfo;
        info->proId = text(object, "proId");
        info->userId = userId;
        info->createDateStr = QDateTime::fromString(text(object, "createDateStr"), Qt::ISODate);
        info->update_date = object.contains(QLatin1String("update_date"))
            ? QDateTime::fromString(text(object, "update_date"), Qt::ISODate)
            : info->createDateStr;
        info->hy = disciplineCode(text(object, "hy"));
        info->location = regionCode(text(object, "location"));
        info->proName = codeAsHash(text(object, "proName"));
        projects->append(info);
    }
    return projects;
}
