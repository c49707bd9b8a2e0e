/*
 * Runs the project operations of the document service as blocking calls. An operation fills a
 * Request, send() waits for the reply in a local event loop, and the operation then goes through
 * network error, JSON parsing and the "state" field before it reads any data. Some replies arrive
 * encrypted and pass through decryptResponse before parsing, others are plain JSON, so each
 * operation has to match its endpoint. Failure values differ between operations: null, an empty
 * text or list, or a numeric code. Lists returned as raw pointers are allocated here and not kept,
 * so the caller has to free them.
 */
#include "YDKServerManager.h"

#include "Login/YDKUserManager.h"
#include "YDKRequestToken.h"
#include "YDKSharedConstants.h"
#include "YDKWebEncoding.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
// Set by the first instance() call and back to null in releaseInstance(), so a later instance()
// call builds a new manager instead of returning a deleted one.
YDKServerManager *s_instance = nullptr;
constexpr int kAes128Mode = 1;

const QString kHashInName = QStringLiteral("0x0023");

// Gives an empty string when the key is missing or its value is not a JSON string. A number sent
// as 5 instead of "5" therefore reads as empty, and textToInt turns it into 0.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

int textToInt(const QJsonObject &object, const char *key)
{
    return text(object, key).toInt();
}

// Writes "#" as its code before a value is sent: "A#1" becomes "A0x00231". codeAsHash reverses
// this, and also turns a code that was typed literally into "#".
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
    // Only the part before the first "@" is kept as the name: "Base@12" becomes "Base". A name
    // without "@" stays whole.
    const int at = info.nodeName.indexOf(QLatin1Char('@'));
    if (at >= 0)
        info.nodeName.truncate(at);
    info.parentId = text(object, "parentId");
    // A missing isHide, or one that is not a JSON boolean, counts as false, so the node is
    // visible.
    info.visible = !object.value(QLatin1String("isHide")).toBool();
    info.orderIndex = textToInt(object, "orderIndex");
    info.treeType = textToInt(object, "treeType");
    info.searchTag = text(object, "searchTag");
    // For other node types modelId keeps its default, even if the object carries a "tabeleId".
    if (textToInt(object, "nodeType") == 1)
        info.modelId = text(object, "tabeleId");
    return info;
}

// One entry of the details array. The service reads the blank before the comma and the empty
// type as they stand; the value is a JSON string, so quotes and backslashes stay intact.
QString detailsEntry(const char *key, const QString &value)
{
    // The key is inserted without escaping, so it must hold no quotes or backslashes; callers pass
    // fixed names.
    return QLatin1String("{\"key\":\"") + QLatin1String(key) + QLatin1String("\" ,\"value\":") + jsonString(value)
        + QLatin1String(",\"type\":\"\"}");
}

// Ties the key prefix of one kind of company to its three lists in YDKProjectDetails. The member
// pointers let detailsJson and storeDetail handle all units in the same loops, so reading and
// writing cannot drift apart.
struct UnitLists
{
    const char *word;
    QStringList YDKProjectDetails::*company;
    QStringList YDKProjectDetails::*tag;
    QList<bool> YDKProjectDetails::*changed;
};

// The order here is the order in which detailsJson writes the units. storeDetail matches by
// prefix, but compares the rest of the name exactly. A new unit needs only a row here and its
// three lists in YDKProjectDetails.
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

// Keys with a single value, used in both directions. "constructionArea" and "constructionPermit"
// begin with a unit word too, which is why storeDetail looks here before it tries the units.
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
    // Two construction companies give two entries with the same key "constructionCompany". Their
    // order is what links a company to its tag and changed flag, because the three groups are
    // written separately and carry no index.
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

// Takes one name and value from the service into details. Single fields are overwritten, while
// unit values are appended, so details must start with empty lists or old companies would stay in
// front. An unknown name is ignored.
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
        // For "designCompanyTag" the word is "design" and the rest "CompanyTag", which selects the
        // tag list. A changed flag is true when its value starts with "t" or "T"; an empty value
        // counts as false but is still appended, which keeps the positions aligned.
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

// Undoes the service's packing in reverse: Base64 first, then AES with the shared key and IV. The
// trip through QString replaces byte sequences that are not valid UTF-8, so the JSON parser gets
// well-formed text. The method reports no error itself; a body that did not decrypt shows up when
// parsing fails.
QByteArray YDKServerManager::decryptResponse(const QByteArray &body)
{
    const QByteArray bytes = QByteArray::fromBase64(body);
    const QByteArray plain = m_aes.doAESDecrypt(bytes, kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return QString::fromUtf8(plain).toUtf8();
}

// Encrypts the role token with the same key, IV and mode that decryptResponse uses. The result is
// Base64 because raw cipher bytes may hold values that a header line cannot carry.
QByteArray YDKServerManager::serviceCheckRoleHeader()
{
    const QByteArray cipher
        = m_aes.doAESEncrypt(serviceCheckRoleToken(), kServerAesKey.toUtf8(), serverAesIv(), kAes128Mode);
    return cipher.toBase64();
}

// Arguments fill the template by position, and callers pass text through encodeQueryValue first,
// so that characters such as "&" in a name do not split the URL.
QString YDKServerManager::requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args)
{
    return serviceBaseUrl(service) + fillPathTemplate(pathTemplate, args);
}

// Sends one request and blocks until the reply finishes, fails, runs out of time or, where the
// request asks for it, a forced logout arrives. User input is held back meanwhile, but timers and
// other slots still run, so other code can run in the middle of a call. The body is filled only
// when there was no network error.
YDKServerManager::Reply YDKServerManager::send(const Request &request)
{
    QNetworkRequest req(QUrl(request.url, QUrl::TolerantMode));
    if (!request.contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    // A header prepared by the caller takes precedence, which lets two requests share the same
    // one; otherwise a new one is made for this request.
    if (request.withToken) {
        req.setRawHeader(
            "servicecheckrole", request.tokenHeader.isEmpty() ? serviceCheckRoleHeader() : request.tokenHeader);
    }

    QNetworkReply *reply = request.method == Method::Get ? m_manager->get(req) : m_manager->post(req, request.body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::errorOccurred, &loop, &QEventLoop::quit);
    if (request.endsAtForcedLogout)
        connect(YDKUserManager::instance(), &YDKUserManager::forceLogout, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    // The limit covers the whole exchange, not just idle time. Aborting gives the reply an error
    // and ends the loop, so callers see a timeout as an ordinary network failure.
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const YDKNetworkTimeouts &limits = networkTimeouts();
    timer.start(request.fileTransfer ? limits.fileTransferMs : limits.jsonCallMs);
    // A reply that has already finished will not emit finished again. Entering the loop then would
    // wait for a signal that never comes.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Reply out;
    // After a forced logout the reply is still running and reports no error, so the body is
    // whatever had arrived by then. An empty or cut-off body is then turned down by the JSON
    // parsing.
    out.networkError = reply->error();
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

// Returns true when the request failed. A null logText keeps the failure out of the log. Qt also
// reports HTTP error statuses such as 404 here, so their bodies never reach the parser.
bool YDKServerManager::networkFailed(const Reply &reply, const char *logText)
{
    if (reply.networkError == QNetworkReply::NoError)
        return false;
    if (logText)
        qDebug().noquote() << QString::fromUtf8(logText) << reply.networkError;
    return true;
}

// On a parse error root is left as it was. Valid JSON that is an array instead of an object
// succeeds with an empty root, which the state check then treats as a refusal.
bool YDKServerManager::parseJson(const QByteArray &body, QJsonObject *root)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *root = doc.object();
    return true;
}

// The state is expected as a string, "200" for success. A missing state or a JSON number gives 0,
// which no caller takes as success.
int YDKServerManager::replyState(const QJsonObject &root)
{
    return root.value(QLatin1String("state")).toString().toInt();
}

// Returns 1 when the service answers "true", 0 for another answer or unreadable JSON, 2 for a
// network failure and 3 for a state other than 200. The answer has to be the string "true"; a JSON
// boolean would read as empty and give 0. This reply is not encrypted.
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

// Returns names grouped by floor. The pointer is never null: a failure gives an empty map, which
// looks the same as a project without positions.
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
        // One floor can hold several names, which is why this is a multimap; a plain map would
        // keep only the last name of each floor.
        positions->insert(
            entry.value(QLatin1String("floor")).toString(), entry.value(QLatin1String("name")).toString());
    }
    return positions;
}

// Creates the project, appends its standard tree to nodes, then stores the first details in a
// second request. Returns the new id, or an empty string on failure. nodes is not cleared first,
// and it may already have grown when a reply without an id leads to the empty result.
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

    // The starting details hold three entries only, and the address begins as the name of the
    // region. They go through the same endpoint that updateProjInfos uses later.
    const QString json = QLatin1Char('[') + detailsEntry("projectName", info.proName) + QLatin1Char(',')
        + detailsEntry("projectAddress", regionName(info.location)) + QLatin1Char(',')
        + detailsEntry("projectCity", info.city) + QLatin1Char(']');
    Request details;
    details.method = Method::Post;
    details.url = requestUrl(YDKService::Document, kPathUpdateProjInfos, {});
    details.tokenHeader = request.tokenHeader;
    // "#" is replaced in the finished JSON, so one call covers all three values. Encoding has to
    // come before toLatin1, which would lose characters outside Latin-1, such as Chinese names.
    details.body = QByteArray("projid=") + encodeQueryValue(projId).toLatin1()
        + "&json=" + encodeQueryValue(hashAsCode(json)).toLatin1();
    // The result is not checked: the project already exists on the service, so its id is returned
    // even if storing the details failed.
    send(details);
    return projId;
}

// Returns 1 for state 200 and 0 for state 300. A network failure also gives 0, so callers cannot
// tell it from a 300; unreadable JSON and other states give -1.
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

// A failure returns the details as constructed. isEmpty is set to false only when at least one
// item arrives, so a failed call and a project without stored details look alike to the caller.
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

// Sends the complete details, not just what changed. Returns 1 when saved and -1 for any failure,
// including a network one.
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

// Null means that the request failed or its reply could not be read. A readable reply with a state
// other than 200 gives an empty list instead, so callers have to handle both. Entries come in the
// service's order, in the form that buildDirectoryTree takes.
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

// Returns a text code: "1#" plus the new id on success, so id "57" gives "1#57". "2" means that
// the project is still being created, "3" that the name is taken, "0" another refusal, and "-1" an
// unreadable reply or unknown state. A network failure gives a null string.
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
        // State 300 covers several refusals, told apart only by the English wording of errorMsg.
        // The match is case-sensitive, and any other wording ends up as "0".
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

// Returns null for a failure and also when the service has no roots for the pair, so a list that
// is returned holds at least one record. The path takes the discipline first, the reverse of the
// parameter order.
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
        // A date in another format gives an invalid QDate; the record is still added.
        record->root_id_time = QDate::fromString(text(object, "root_id_time"), QStringLiteral("yyyy-MM-dd"));
        roots->append(record);
    }
    return roots;
}

// True only when the service confirms an update with the string "true" in any letter case. A
// failed request gives false as well, the same as a project that is up to date.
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

// Returns the ids from the comma-separated "dowload_id" field. A failure or a JSON null gives an
// empty list.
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
    // "5,7,5," loses its last comma, which would otherwise add an empty id, then splits into 5, 7,
    // 5 and ends as 5, 7: removeDuplicates keeps the first of each. Empty parts in the middle are
    // kept.
    if (joined.endsWith(QLatin1Char(',')))
        joined.chop(1);
    QStringList out = joined.split(QLatin1Char(','), Qt::KeepEmptyParts);
    out.removeDuplicates();
    return out;
}

// Never returns null; a failure gives an empty list. Discipline and region arrive as names and are
// stored as codes, the reverse of what createProject sends.
YDKProjectInfoListPtr YDKServerManager::getProjList(const QString &userId)
{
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
        // Only a missing key falls back to the creation date; an update_date that cannot be parsed
        // stays invalid.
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

// Returns the id of the new node. A network failure gives a null string and a refusal an empty
// one: both pass isEmpty(), and only isNull() tells them apart. The arguments travel in the URL,
// although the request is a POST.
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

// Renames a node. Returns 1 only when the service confirms with state 200; network failure,
// unreadable JSON and refusal all give -1. The path takes the name before the id.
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

// Follows the same rule as editTreeNode: 1 when confirmed, otherwise -1. It changes nothing in the
// local tree.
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

// Moves a node under another parent at the given index. Only the service is told, so a tree in
// memory has to be changed separately, best after a result of 1. -1 stands for any failure.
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

// Returns null for failures and also for a project without own folders, unlike getProjectTree,
// which can return an empty list. attachUserNodes answers such a null with -1.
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
    // Parses here instead of calling parseJson so that the error code can be logged, on success as
    // well as on failure.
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
        // modelId is not read, because attachUserNodes sets it from the parent folder. The name is
        // kept whole, without the cut at "@" that treeNodeFromJson makes, so a user's "@" stays in
        // it.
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
