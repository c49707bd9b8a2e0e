#include "YDKServerManager.h"

#include "YDKUserSession.h"
#include "YDKFileReplacer.h"
#include "YDKPositionManager.h"
#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"
#include "YDKTableFile.h"
#include "YDKUtils.h"
#include "YDKWebEncoding.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
YDKServerManager *s_instance = nullptr;
constexpr int kAes128Mode = 1;

const QString kHashInName = QStringLiteral("0x0023");
const QByteArray kOctetStream = "application/octet-stream";
// Replies shorter than this are the service's error messages, not template files.
constexpr int kMinTemplateBytes = 80;

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

int textToInt(const QJsonObject &object, const char *key)
{
    return text(object, key).toInt();
}

QString hashAsCode(QString value)
{
    return value.replace(QLatin1Char('#'), kHashInName);
}

QString codeAsHash(QString value)
{
    return value.replace(kHashInName, QLatin1String("#"));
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

// The whole file, or false when it cannot be read.
bool readUploadFile(const QString &filePath, QByteArray *bytes)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read %s: %s", qUtf8Printable(filePath), qUtf8Printable(file.errorString()));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// The attachment list sends names with "#", "&" and "%" escaped; "%25" comes back last so
// that an escaped "%" never forms a new escape.
QString attachmentName(QString name)
{
    name.replace(QLatin1String("%23"), QLatin1String("#"));
    name.replace(QLatin1String("%26"), QLatin1String("&"));
    name.replace(QLatin1String("%25"), QLatin1String("%"));
    return name;
}

// The file-name part of a name the service gave; empty when nothing safe is left, so that no
// name can reach outside the folder it is written to.
QString safeFileName(const QString &name)
{
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") || last.contains(QChar(0)))
        return QString();
    return last;
}

} // namespace

YDKServerManager *YDKServerManager::instance()
{
    if (!s_instance)
        s_instance = new YDKServerManager;
    return s_instance;
}

void YDKServerManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

YDKServerManager::YDKServerManager(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

YDKServerManager::~YDKServerManager() = default;

QByteArray YDKServerManager::decryptResponse(const QByteArray &body)
{
    const QByteArray bytes = QByteArray::fromBase64(body);
    const QByteArray plain = m_aes.doAESDecrypt(bytes, kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return QString::fromUtf8(plain).toUtf8();
}

QByteArray YDKServerManager::serviceCheckRoleHeader()
{
    const QByteArray cipher
        = m_aes.doAESEncrypt(serviceCheckRoleToken(), kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return cipher.toBase64();
}

QString YDKServerManager::requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args)
{
    return serviceBaseUrl(service) + fillPathTemplate(pathTemplate, args);
}

YDKServerManager::Reply YDKServerManager::send(const Request &request)
{
    QNetworkRequest req(QUrl(request.url, QUrl::TolerantMode));
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (request.withToken) {
        req.setRawHeader(
            "servicecheckrole", request.tokenHeader.isEmpty() ? serviceCheckRoleHeader() : request.tokenHeader);
    }

    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    if (request.endsAtForcedLogout)
        connect(YDKUserSession::current(), &YDKUserSession::forceLogout, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const YDKNetworkTimeouts &limits = networkTimeouts();
    timer.start(request.fileTransfer ? limits.fileTransferMs : limits.jsonCallMs);
    if (!reply->isFinished())
        loop.exec(request.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Reply out;
    out.networkError = reply->error();
    out.errorText = reply->errorString();
    if (out.networkError == QNetworkReply::NoError)
        out.body = reply->readAll();
    // A forced logout leaves the reply running; it must not outlive the operation. A reply
    // that already failed is over: aborting it would report its error a second time.
    disconnect(reply, nullptr, &loop, nullptr);
    if (!reply->isFinished() && out.networkError == QNetworkReply::NoError)
        reply->abort();
    delete reply;
    return out;
}

bool YDKServerManager::networkFailed(const Reply &reply, const char *logText)
{
    if (reply.networkError == QNetworkReply::NoError)
        return false;
    if (logText)
        qDebug().noquote() << QString::fromUtf8(logText) << reply.networkError;
    return true;
}

bool YDKServerManager::parseJson(const QByteArray &body, QJsonObject *root)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *root = doc.object();
    return true;
}

int YDKServerManager::replyState(const QJsonObject &root)
{
    return root.value(QLatin1String("state")).toString().toInt();
}

bool YDKServerManager::repliedOk(const Reply &reply)
{
    bool ok = false;
    return QString::fromUtf8(reply.body).toInt(&ok) == 200 && ok;
}

int YDKServerManager::replaceDownloadedFile(const QString &path, const QByteArray &bytes)
{
    switch (YDKFileReplacer::replace(path, bytes)) {
    case YDKFileReplacer::Replaced: return 1;
    case YDKFileReplacer::OldFileKept: return -2;
    case YDKFileReplacer::WriteFailed: break;
    }
    return -1;
}

int YDKServerManager::checkName(const QString &userId, const QString &projName)
{
    // The service knows "#" in a project name as "0x0023".
    auto escaped
        = [](QString text) { return encodeQueryValue(text.replace(QLatin1Char('#'), QLatin1String("0x0023"))); };
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCheckName, {escaped(projName), escaped(userId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "checkName reply error::"))
        return 2;
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return 0;
    if (replyState(root) != 200)
        return 3;
    return root.value(QLatin1String("data")).toString() == QLatin1String("true") ? 1 : 0;
}

QSharedPointer<QMultiMap<QString, QString>> YDKServerManager::getPosition(const QString &projectId, const QString &kind)
{
    auto positions = QSharedPointer<QMultiMap<QString, QString>>::create();
    Request request;
    request.url
        = requestUrl(YDKService::Document, kPathGetPosition, {encodeQueryValue(projectId), encodeQueryValue(kind)});
    const Reply reply = send(request);
    if (networkFailed(reply, "getPosition reply error::"))
        return positions;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return positions;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    for (const QJsonValue &element : data) {
        const QJsonObject entry = element.toObject();
        positions->insert(
            entry.value(QLatin1String("floor")).toString(), entry.value(QLatin1String("name")).toString());
    }
    return positions;
}

QString YDKServerManager::createProject(
    const YDKProjectInfo &info, QList<YDKDirectoryTreeNodeInfo> &nodes, const QString &modelTreeIds)
{
    auto value = [](const QString &v) { return encodeQueryValue(hashAsCode(v)); };
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCreateProject,
        {value(disciplineName(info.hy)), value(regionName(info.location)), value(info.proName), value(info.userId),
            value(modelTreeIds)});
    request.endsAtForcedLogout = true;
    // The follow-up that stores the first details goes with the same header.
    request.tokenHeader = serviceCheckRoleHeader();
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return QStringLiteral("");
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root))
        return QStringLiteral("");
    // Only a created project has an id worth keeping: a refusal may still carry one.
    if (replyState(root) != 200)
        return QStringLiteral("");
    const QString projId = text(root, "projid");
    for (const QJsonValue &node : root.value(QLatin1String("tree")).toArray())
        nodes.append(treeNodeFromJson(node.toObject()));
    if (projId.isEmpty())
        return QStringLiteral("");

    const QString json = QLatin1Char('[') + detailsEntry("projectName", info.proName) + QLatin1Char(',')
        + detailsEntry("projectAddress", regionName(info.location)) + QLatin1Char(',')
        + detailsEntry("projectCity", info.city) + QLatin1Char(']');
    Request details;
    details.method = Method::Post;
    details.url = requestUrl(YDKService::Document, kPathUpdateProjInfos, {});
    details.tokenHeader = request.tokenHeader;
    details.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1()
        + "&json=" + encodeQueryValue(hashAsCode(json)).toLatin1();
    send(details);
    return projId;
}

int YDKServerManager::deleteProject(const QString &projId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDelProj, {});
    request.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1();
    const Reply reply = send(request);
    if (networkFailed(reply, "deleteProject reply error::"))
        return 0;
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return -1;
    switch (replyState(root)) {
    case 200: return 1;
    case 300: return 0;
    default: return -1;
    }
}

YDKProjectDetails YDKServerManager::getProjDetails(const QString &projId)
{
    YDKProjectDetails details;
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetProjInfos, {encodeQueryValue(projId)});
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, "getProjInfos reply error::"))
        return details;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return details;
    for (const QJsonValue &item : root.value(QLatin1String("data")).toArray()) {
        const QJsonObject object = item.toObject();
        details.isEmpty = false;
        storeDetail(&details, text(object, "infoName"), text(object, "infoValue"));
    }
    return details;
}

int YDKServerManager::updateProjInfos(const QString &projId, const YDKProjectDetails &details)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathUpdateProjInfos, {});
    request.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1()
        + "&json=" + encodeQueryValue(detailsJson(details)).toLatin1();
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return -1;
    // A refusal is not a save: only a confirmed state counts.
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getProjectTree(const QString &projId)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetProjectTree, {}) + QLatin1String("?pid=")
        + encodeQueryValue(projId) + QLatin1String("&floor=2");
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return nullptr;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root))
        return nullptr;
    auto *nodes = new QList<YDKDirectoryTreeNodeInfo>;
    if (replyState(root) == 200) {
        for (const QJsonValue &node : root.value(QLatin1String("data")).toArray())
            nodes->append(treeNodeFromJson(node.toObject()));
    }
    return nodes;
}

QString YDKServerManager::copyProject(const QString &userId, const QString &projId, const QString &newName)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathCopyProject,
        {encodeQueryValue(newName), encodeQueryValue(projId), encodeQueryValue(userId)});
    request.endsAtForcedLogout = true;
    const Reply reply = send(request);
    if (networkFailed(reply, "copyProject reply error::"))
        return QString();
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return QStringLiteral("-1");
    switch (replyState(root)) {
    case 200: return QLatin1String("1#") + text(root, "new_pro_id");
    case 300: {
        const QString error = text(root, "errorMsg");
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
    Request request;
    request.url = requestUrl(
        YDKService::Document, kPathGetTModelTree, {encodeQueryValue(discipline), encodeQueryValue(province)});
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return nullptr;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return nullptr;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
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
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCheckProject, {encodeQueryValue(projId)});
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return false;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return false;
    return text(root, "isUpdate").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QStringList YDKServerManager::updateProject(const QString &projId)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathUpdateProject, {encodeQueryValue(projId)});
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return {};
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return {};
    const QJsonValue ids = root.value(QLatin1String("dowload_id"));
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
    Request request;
    request.url
        = requestUrl(YDKService::Document, kPathGetProjList, {}) + QLatin1String("?userid=") + encodeQueryValue(userId);
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, "getProjList reply error::"))
        return projects;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return projects;
    if (loaded)
        *loaded = true;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    // A "sum" larger than the list must not read past its end.
    const int count = qMin(textToInt(root, "sum"), data.size());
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

QString YDKServerManager::addTreeNode(const QString &name, const QString &parentId, const QString &projId, int type)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathAddTreeNode,
        {encodeQueryValue(name), encodeQueryValue(parentId), encodeQueryValue(projId), QString::number(type)});
    const Reply reply = send(request);
    if (networkFailed(reply, "AddTreeNode Error::"))
        return QString();
    qDebug().noquote() << "AddTreeNode::" << QString::fromUtf8(reply.body);
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return QStringLiteral("");
    return text(root, "nodeid");
}

int YDKServerManager::editTreeNode(const QString &nodeId, QString name)
{
    Request request;
    request.method = Method::Post;
    request.url
        = requestUrl(YDKService::Document, kPathEditTreeNode, {encodeQueryValue(name), encodeQueryValue(nodeId)});
    const Reply reply = send(request);
    QJsonObject root;
    if (networkFailed(reply, nullptr) || !parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

int YDKServerManager::delTreeNode(const QString &nodeId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDelTreeNode, {encodeQueryValue(nodeId)});
    const Reply reply = send(request);
    QJsonObject root;
    if (networkFailed(reply, nullptr) || !parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

int YDKServerManager::changeDiyParent(const QString &nodeId, const QString &parentId, int index)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathChangeTreeNodeParent,
        {encodeQueryValue(nodeId), encodeQueryValue(parentId), QString::number(index)});
    const Reply reply = send(request);
    if (networkFailed(reply, "ChangeDiyParentNode::"))
        return -1;
    qDebug().noquote() << "ChangeDiyParentNode::" << QString::fromUtf8(reply.body);
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getDiyTree(const QString &projId, int random)
{
    Q_UNUSED(random) // the path carries its own fixed value
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetDiyTree, {encodeQueryValue(projId)});
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, "GetDiyTree Reply Error::"))
        return nullptr;
    const QByteArray plain = decryptResponse(reply.body);
    qDebug().noquote() << "GetDiyTree::" << QString::fromUtf8(plain);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &error);
    qDebug().noquote() << "oParserError::" << int(error.error);
    if (error.error != QJsonParseError::NoError)
        return nullptr;
    const QJsonObject root = doc.object();
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (replyState(root) != 200 || data.isEmpty())
        return nullptr;
    auto *nodes = new QList<YDKDirectoryTreeNodeInfo>;
    for (const QJsonValue &item : data) {
        const QJsonObject object = item.toObject();
        YDKDirectoryTreeNodeInfo info;
        info.treeId = text(object, "treeId");
        info.nodeName = text(object, "nodeName");
        info.parentId = text(object, "parentId");
        info.treeType = textToInt(object, "treeType");
        info.orderIndex = textToInt(object, "orderIndex");
        info.visible = !object.value(QLatin1String("isHide")).toBool();
        nodes->append(info);
    }
    return nodes;
}

QList<YDKDirectoryTreeNodeInfo> *YDKServerManager::getProjTables(const QString &projid, const QString &random)
{
    Request request;
    request.url
        = requestUrl(YDKService::Document, kPathGetProTable, {encodeQueryValue(projid), encodeQueryValue(random)});
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, "getProjTables reply error::"))
        return nullptr;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root))
        return nullptr;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (replyState(root) != 200 || data.isEmpty())
        return nullptr;
    auto *tables = new QList<YDKDirectoryTreeNodeInfo>;
    for (const QJsonValue &item : data) {
        const QJsonObject object = item.toObject();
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
        tables->append(info);
    }
    return tables;
}

int YDKServerManager::uploadNewExcel(const QString &tableId, const QString &tableName, const QString &modelId,
    const QString &proId, int orderIndex, const QString &proTreeId, const int &tableCounter, const QString &filePath)
{
    Request request;
    if (!readUploadFile(filePath, &request.body))
        return -1;
    request.method = Method::Post;
    // "model_id" goes twice: the order index first, the template id second. The table id
    // also fills "relation_tag_usr".
    request.url = requestUrl(YDKService::Document, kPathUploadTable,
        {encodeQueryValue(tableId), encodeQueryValue(tableName), encodeQueryValue(proId), QString::number(orderIndex),
            encodeQueryValue(proTreeId), QString(), encodeQueryValue(tableId), QString::number(tableCounter),
            encodeQueryValue(modelId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug().noquote() << "uploadNewExcel reply error::" << reply.networkError << reply.errorText;
        return -1;
    }
    // A refusal is not an upload: only a confirmed state counts.
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return -1;
    return 1;
}

int YDKServerManager::saveTableRelationsUsr(const QString &tableId, const QStringList &relationTables)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathSaveTableRelationsUsr,
        {encodeQueryValue(tableId), encodeQueryValue(relationTables.join(QLatin1Char(',')))});
    const Reply reply = send(request);
    if (networkFailed(reply, "saveTableRelationsUsr reply error::"))
        return -1;
    return repliedOk(reply) ? 1 : -1;
}

QStringList YDKServerManager::getTableRelationsUsr(const QString &tableId)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetTableRelationsUsr, {encodeQueryValue(tableId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "getTableRelationsUsr reply error::"))
        return {};
    // An empty body is one empty id, not a null one.
    return QString(QLatin1String("") + QString::fromUtf8(reply.body)).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

int YDKServerManager::downloadTable(const QString &tableId, const QString &folder, const QString &versionInfo)
{
    Request request;
    request.url = requestUrl(
        YDKService::Document, kPathDownloadTable, {encodeQueryValue(tableId), encodeQueryValue(versionInfo)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = send(request);
    if (networkFailed(reply, "downloadTable reply error::"))
        return -1;
    // An error text in place of the file must never become the table.
    QByteArray part1, part2;
    if (!decodeTableFileBytes(reply.body, part1, part2)) {
        qWarning("The table %s the service sent is not a table file", qUtf8Printable(tableId));
        return -1;
    }
    return replaceDownloadedFile(folder + tableId + kTableFileExtension, reply.body);
}

int YDKServerManager::downloadTemplate(const QString &templateId, const QString &filePath)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathDownloadModelTable, {encodeQueryValue(templateId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    qDebug().noquote() << "download url : " + request.url;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug().noquote() << reply.errorText;
        return 0;
    }
    qDebug().noquote() << "responce size : " + QString::number(reply.body.size());
    if (reply.body.size() < kMinTemplateBytes) {
        qDebug().noquote() << "download responce : " + QString::fromUtf8(reply.body);
        qDebug().noquote() << "download size : " + QString::number(reply.body.size());
        return 0;
    }
    if (replaceDownloadedFile(filePath, reply.body) != 1)
        return 0;
    qDebug().noquote() << "download file success!";
    return 1;
}

int YDKServerManager::deleteTable(const QString &tableId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDelTable, {encodeQueryValue(tableId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "deleteTable reply error::"))
        return -1;
    return repliedOk(reply) ? 1 : -1;
}

int YDKServerManager::editTableName(const QString &tableId, const QString &tableName)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(
        YDKService::Document, kPathEditTableName, {encodeQueryValue(tableId), encodeQueryValue(tableName)});
    const Reply reply = send(request);
    if (networkFailed(reply, "editTableName reply error::"))
        return -1;
    return repliedOk(reply) ? 1 : -1;
}

int YDKServerManager::changeTableParent(const QString &tableId, const QString &parentId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(
        YDKService::Document, kPathChangeTableParent, {encodeQueryValue(tableId), encodeQueryValue(parentId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "ChangeParentNode::"))
        return -1;
    qDebug().noquote() << "ChangeParentNode::" << QString::fromUtf8(reply.body);
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

int YDKServerManager::changeCounter(const QString &tableId, const int &counter)
{
    Request request;
    request.method = Method::Post;
    request.url
        = requestUrl(YDKService::Document, kPathChangeCounter, {encodeQueryValue(tableId), QString::number(counter)});
    const Reply reply = send(request);
    QJsonObject root;
    if (networkFailed(reply, nullptr) || !parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

QMultiMap<QString, QString> YDKServerManager::templateRelations(const QString &pathTemplate, const QString &templateId)
{
    QMultiMap<QString, QString> relations;
    Request request;
    request.url = requestUrl(YDKService::Document, pathTemplate, {encodeQueryValue(templateId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "getTableRelations reply error::"))
        return relations;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return relations;
    for (const QJsonValue &item : root.value(QLatin1String("data")).toArray()) {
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

int YDKServerManager::downloadAcsoryIDs(
    const QString &tableId, const QString &random, QMultiMap<QString, QString> &attachments)
{
    Request request;
    request.url
        = requestUrl(YDKService::Document, kPathGetAttid, {encodeQueryValue(tableId), encodeQueryValue(random)});
    request.contentType = kOctetStream;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug() << reply.networkError;
        return -1;
    }
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root))
        return -1;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (replyState(root) != 200 || data.isEmpty())
        return -1;
    for (const QJsonValue &item : data) {
        const QJsonObject object = item.toObject();
        attachments.insert(text(object, "recordId"), attachmentName(text(object, "name")));
    }
    return 1;
}

QString YDKServerManager::uploadAcesoryFile(const QString &tableId, const QString &filePath, const QString &projId)
{
    Request request;
    if (!readUploadFile(filePath, &request.body))
        return QString();
    request.method = Method::Post;
    const QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    request.url = requestUrl(YDKService::Document, kPathUploadAttachment,
        {encodeQueryValue(tableId), encodeQueryValue(name), encodeQueryValue(projId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = send(request);
    if (networkFailed(reply, "att file reply error::"))
        return QString();
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return QString();
    // Null means failure: an accepted upload without an id is an empty text.
    return QString(QLatin1String("") + text(root, "id"));
}

int YDKServerManager::downloadAcsoryFile(const QString &attId, const QString &fileName, const QString &folder)
{
    const QString name = safeFileName(fileName);
    if (name.isEmpty()) {
        qWarning("Refusing to write the attachment %s under the name \"%s\"", qUtf8Printable(attId),
            qUtf8Printable(fileName));
        return -1;
    }
    Request request;
    request.url = requestUrl(YDKService::Document, kPathDownloadAttachment, {encodeQueryValue(attId)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = send(request);
    if (networkFailed(reply, "downloadAttid reply error::"))
        return -1;
    if (reply.body.isEmpty())
        return -1;
    return replaceDownloadedFile(folder + name, reply.body);
}

int YDKServerManager::deleteAcsoryFile(const QString &attId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDeleteAttachment, {encodeQueryValue(attId)});
    const Reply reply = send(request);
    if (networkFailed(reply, "att file reply error::"))
        return 0;
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return -1;
    return 1;
}

bool YDKServerManager::downloadDivisionTree(const QString &filePath, int jypType, YDKRegion region)
{
    const QString location = jypType == 1 ? QStringLiteral("全国") : regionName(region);
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetJyp, {QString::number(jypType), encodeQueryValue(location)});
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug().noquote() << reply.errorText;
        return false;
    }
    // Readers take the file for a valid tree: only a confirmed one may replace it.
    const QByteArray plain = decryptResponse(reply.body);
    QJsonObject root;
    if (!parseJson(plain, &root) || replyState(root) != 200)
        return false;
    if (replaceDownloadedFile(filePath, plain) != 1)
        return false;
    qDebug().noquote() << "download file success!";
    return true;
}

ProjBindInfo YDKServerManager::checkProjBinded(const QString &proId)
{
    ProjBindInfo info;
    Request request;
    request.url = requestUrl(YDKService::Document, kPathFindCompanyIdByProId, {encodeQueryValue(proId)});
    request.withToken = false;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug() << reply.networkError;
        return info;
    }
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root))
        return info;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (replyState(root) != 200 || data.size() != textToInt(root, "sum"))
        return info;
    if (data.isEmpty())
        return info;
    const QJsonObject first = data.at(0).toObject();
    info.operate_type = textToInt(first, "operate_type");
    info.company_id = text(first, "company_id");
    return info;
}

bool YDKServerManager::bindCompanyProject(
    const QString &proId, const QString &projectName, const QString &telephone, const QString &companyId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathBindCompanyProject,
        {encodeQueryValue(companyId), encodeQueryValue(proId), QStringLiteral("1"), encodeQueryValue(telephone),
            encodeQueryValue(projectName)});
    request.withToken = false;
    const Reply reply = send(request);
    QJsonObject root;
    return !networkFailed(reply, nullptr) && parseJson(reply.body, &root) && replyState(root) == 200;
}

bool YDKServerManager::unbindCompanyProject(const QString &proId, const QString &companyId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathUnbindCompanyProject,
        {encodeQueryValue(companyId), encodeQueryValue(proId), QStringLiteral("4")});
    request.withToken = false;
    const Reply reply = send(request);
    QJsonObject root;
    return !networkFailed(reply, nullptr) && parseJson(reply.body, &root) && replyState(root) == 200;
}

int YDKServerManager::downloadTCFile(const QString &txtPath, const QString &folder)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathDownloadTechnical, {encodeQueryValue(txtPath)});
    request.contentType = kOctetStream;
    request.fileTransfer = true;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug() << reply.networkError;
        return -1;
    }
    if (reply.body.isEmpty())
        return -1;
    return replaceDownloadedFile(folder + txtPath, reply.body);
}

QVector<double> YDKServerManager::getAvgTemplate(
    const QString &location, const QString &startDate, const QString &endDate)
{
    QVector<double> temperatures;
    Request request;
    request.url = requestUrl(YDKService::Weather, kPathPeriodWeatherAverage, {}) + QLatin1String("?location=")
        + encodeQueryValue(location) + QLatin1String("&startDate=") + encodeQueryValue(startDate)
        + QLatin1String("&endDate=") + encodeQueryValue(endDate);
    request.withToken = false;
    qDebug().noquote() << "get template url : " + request.url;
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        qDebug().noquote() << "get template error :" << reply.networkError << reply.errorText + QLatin1String("\r\n");
        return temperatures;
    }
    qDebug().noquote() << "get template responce : " + QString::fromUtf8(reply.body);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "responce json error :" + error.errorString();
        return temperatures;
    }
    // The state is not checked: temperatures count whenever "data" holds them.
    const QJsonObject data = doc.object().value(QLatin1String("data")).toObject();
    // Keys in text order: "yyyy-MM-dd" dates come in calendar order.
    QStringList days = data.keys();
    std::sort(days.begin(), days.end());
    for (const QString &day : qAsConst(days))
        temperatures.append(data.value(day).toObject().value(QLatin1String("temperature")).toDouble());
    return temperatures;
}

// ---- Contacts -------------------------------------------------------------------------------

namespace {

// A JSON number or a numeric text gives the integer; anything else 0.
int genericInt(const QJsonValue &value)
{
    return value.toVariant().toInt();
}

// The twelve members in the service's order, without white space; the values are JSON strings
// so that quotes and backslashes in a text keep the object whole.
QString contactJson(const YDKContactInfo &c)
{
    const QPair<const char *, QString> members[] = {{"comType", c.comType}, {"company", c.company},
        {"name", c.contactName}, {"isdefault", flagText(c.isDefault)}, {"pos", c.position}, {"phone", c.phone},
        {"memo", c.memo}, {"order", QString::number(c.order_index)}, {"isChanged", flagText(c.isChanged)},
        {"tagName", c.tagName}, {"qq", c.QQ}, {"mail", c.Mail}};
    QStringList parts;
    for (const auto &member : members)
        parts << QLatin1Char('"') + QLatin1String(member.first) + QLatin1String("\":") + jsonString(member.second);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

YDKContactListPtr YDKServerManager::getContactList(const QString &proId)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetContactList, {}) + QLatin1String("?proId=")
        + encodeQueryValue(proId);
    request.contentType.clear();
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return {};
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return {};
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    if (data.isEmpty())
        return {};
    auto contacts = YDKContactListPtr::create(true);
    for (const QJsonValue &element : data) {
        const QJsonObject entry = element.toObject();
        if (entry.value(QLatin1String("isDel")).toBool())
            continue;
        auto *c = new YDKContactInfo;
        c->proId = proId;
        c->cantactId = text(entry, "cantactId");
        c->comType = text(entry, "comType");
        c->company = text(entry, "company");
        c->contactName = text(entry, "contactName");
        c->isDefault = entry.value(QLatin1String("isDefault")).toBool();
        c->position = text(entry, "position");
        c->phone = text(entry, "phone");
        c->memo = text(entry, "memo");
        c->order_index = genericInt(entry.value(QLatin1String("order_index")));
        c->tagName = text(entry, "tagName");
        c->isChanged = entry.value(QLatin1String("isChanged")).toBool();
        c->Mail = text(entry, "Mail");
        c->QQ = text(entry, "QQ");
        contacts->append(c);
    }
    return contacts;
}

int YDKServerManager::getContactListByPosition(const QString &proId, const QString &position)
{
    Request request;
    request.url = requestUrl(
        YDKService::Document, kPathGetContactListAtPosition, {encodeQueryValue(proId), encodeQueryValue(position)});
    request.contentType.clear();
    request.userInput = true;
    const Reply reply = send(request);
    if (networkFailed(reply, nullptr))
        return -1;
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return -1;
    return root.value(QLatin1String("data")).toArray().size();
}

QString YDKServerManager::addContact(const YDKContactInfo &contact)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathAddContact, {});
    request.body = formBody({{"proid", contact.proId}, {"json", contactJson(contact)}});
    const Reply reply = send(request);
    qDebug() << reply.networkError;
    if (reply.networkError != QNetworkReply::NoError)
        return QString();
    QJsonObject root;
    if (!parseJson(decryptResponse(reply.body), &root) || replyState(root) != 200)
        return QStringLiteral("");
    return QString(QLatin1String("") + text(root, "contactid"));
}

int YDKServerManager::editContact(const YDKContactInfo &c)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathEditContact, {});
    request.body = formBody({{"id", c.cantactId}, {"name", c.contactName}, {"phone", c.phone}, {"pos", c.position},
        {"isdefault", flagText(c.isDefault)}, {"company", c.company}, {"comType", c.comType}, {"memo", c.memo},
        {"order", QString::number(c.order_index)}, {"isChanged", flagText(c.isChanged)}, {"tagName", c.tagName},
        {"mail", c.Mail}, {"qq", c.QQ}});
    const Reply reply = send(request);
    QJsonObject root;
    if (networkFailed(reply, nullptr) || !parseJson(reply.body, &root))
        return -1;
    switch (replyState(root)) {
    case 200: return 1;
    case 300: return 0;
    default: return -1;
    }
}

int YDKServerManager::deleteContact(const QString &contactId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDelContact, {});
    request.body = formBody({{"id", contactId}});
    const Reply reply = send(request);
    qDebug() << reply.networkError;
    if (reply.networkError != QNetworkReply::NoError)
        return 0;
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return -1;
    switch (replyState(root)) {
    case 200: return 1;
    case 300: return 0;
    default: return -1;
    }
}

// ---- Project works and positions ------------------------------------------------------------

namespace {

const QString kNull = QStringLiteral("null");
const QString kWireDateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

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
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCreateProWork, {})
        + workQuery(QLatin1String("pro_id=") + encodeQueryValue(proId), work);
    const Reply reply = send(request);
    if (networkFailed(reply, "createProWork::"))
        return QStringLiteral("");
    const QByteArray plain = decryptResponse(reply.body);
    qDebug().noquote() << "createProWork::" << QString::fromUtf8(plain);
    QJsonObject root;
    if (!parseJson(plain, &root) || replyState(root) != 200)
        return QStringLiteral("");
    const QString id = QLatin1String("") + text(root, "id");
    // An id that did not come as text cannot be found again: nothing to register.
    if (!id.isEmpty())
        YDKPositionManager::instance()->addWorkPosition(proId, id, work.WorkPosition, true);
    return id;
}

bool YDKServerManager::updateProWork(YDKProjWorkInfo &work)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathUpdateProWork, {})
        + workQuery(QLatin1String("id=") + encodeQueryValue(work.id), work);
    const Reply reply = send(request);
    if (networkFailed(reply, "updateProWork::"))
        return false;
    qDebug().noquote() << "updateProWork::" << QString::fromUtf8(reply.body);
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return false;
    YDKPositionManager::instance()->renamePosition(work.id, work.WorkPosition);
    return true;
}

bool YDKServerManager::delProWork(const QString &id)
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathDelProWork, {}) + encodeQueryValue(id);
    const Reply reply = send(request);
    if (networkFailed(reply, "delProWork::"))
        return false;
    const QByteArray plain = decryptResponse(reply.body);
    qDebug().noquote() << "delProWork::" << QString::fromUtf8(plain);
    QJsonObject root;
    if (!parseJson(plain, &root) || replyState(root) != 200)
        return false;
    YDKPositionManager::instance()->removePosition(id);
    return true;
}

QString YDKServerManager::createPosition(const QString &proId, QString &position)
{
    position = hashAsPercent(position);
    Request request;
    request.url = requestUrl(YDKService::Document, kPathCreateProWork, {}) + QLatin1String("pro_id=")
        + encodeQueryValue(proId) + QLatin1String("&division=null&sub_division=null&break_down=null&work_position=")
        + encodeQueryValue(position)
        + QLatin1String("&create_date=null&end_date=null&table_id=null&relation_tables=null");
    const Reply reply = send(request);
    if (networkFailed(reply, "createPosition::"))
        return QStringLiteral("");
    const QByteArray plain = decryptResponse(reply.body);
    qDebug().noquote() << "createPosition::" << QString::fromUtf8(plain);
    QJsonObject root;
    if (!parseJson(plain, &root) || replyState(root) != 200)
        return QStringLiteral("");
    return QLatin1String("") + text(root, "id");
}

template<typename Record>
QList<Record *> *YDKServerManager::workCollection(
    const QString &proId, const char *errorLog, bool (*fill)(const QJsonObject &entry, Record *record))
{
    Request request;
    request.url = requestUrl(YDKService::Document, kPathGetProWorkList, {}) + encodeQueryValue(proId);
    request.contentType.clear();
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError) {
        if (errorLog)
            qDebug().noquote() << errorLog << reply.networkError;
        else
            qDebug() << reply.networkError;
        return nullptr;
    }
    const QByteArray plain = decryptResponse(reply.body);
    if (errorLog)
        qDebug().noquote() << plain;
    else
        qDebug() << plain; // quoted
    QJsonObject root;
    if (!parseJson(plain, &root) || replyState(root) != 200)
        return nullptr;
    const QJsonArray data = root.value(QLatin1String("data")).toArray();
    // A "sum" that does not count the list means a list cut short.
    if (textToInt(root, "sum") != data.size())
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
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathCreatePosition, {});
    request.body = formBody({{"id", proId}, {"json", json}});
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError)
        return QString();
    QJsonObject root;
    if (!parseJson(reply.body, &root) || replyState(root) != 200)
        return QStringLiteral("");
    return QLatin1String("") + text(root, "contactid");
}

int YDKServerManager::deleteAllPositions(const QString &proId)
{
    Request request;
    request.method = Method::Post;
    request.url = requestUrl(YDKService::Document, kPathDelAllPositions, {encodeQueryValue(proId)});
    const Reply reply = send(request);
    if (reply.networkError != QNetworkReply::NoError)
        return 0;
    QJsonObject root;
    if (!parseJson(reply.body, &root))
        return -1;
    switch (replyState(root)) {
    case 200: return 1;
    case 300: return 0;
    default: return -1;
    }
}
