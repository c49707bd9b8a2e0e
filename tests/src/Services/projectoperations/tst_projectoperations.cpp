/*
 * Tests the document service client from both ends: the exact request of each operation, and the
 * value and log lines it makes from good, refused, broken and missing replies. Most tests are
 * tables keyed by operation name; run() turns a name into a client call with fixed arguments and
 * its result into one line of text, while script() sets the raw reply. The last two tests use no
 * scripted replies and go through a DocumentStore that keeps state, so names, trees and folders
 * must survive a whole round trip. init() renews the store and clears recorded calls and messages,
 * on which the exact comparisons rely.
 */
#include "DebugLog.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtTest>

namespace {

using Operation = ServiceOperation;

// Each entry holds the name used by run() and the tables, the path below the interface root, and
// whether the reply is enciphered. A wrong flag would make script() send a form the client cannot
// read.
const Operation kOperations[] = {
    {"createProject", "proj/createProject", true},
    {"deleteProject", "proj/delProj", false},
    {"getProjDetails", "proj/getProjInfos", true},
    {"updateProjInfos", "proj/updateProjInfos", false},
    {"getProjectTree", "proj/getProjectTree", true},
    {"checkName", "proj/checkName", false},
    {"copyProject", "proj/copyProject", false},
    {"getProjRoot", "proj/getTModelTreeByHyAndLocation", true},
    {"checkProject", "proj/checkProject", true},
    {"updateProject", "proj/updateProject", true},
    {"getProjList", "proj/getProjList", true},
    {"addTreeNode", "DiyTree/addTreeNode", false},
    {"editTreeNode", "DiyTree/editTreeNode", false},
    {"delTreeNode", "DiyTree/delTreeNode", false},
    {"changeDiyParent", "DiyTree/changeParentNode", false},
    {"getDiyTree", "DiyTree/getTree", true},
};

const Operation &operation(const QString &name)
{
    return findOperation(kOperations, name);
}

QString pathOf(const QString &name)
{
    return documentPath(operation(name).path);
}

// Keeps null and empty texts apart, because the client gives them different meanings:
// addTreeNode() returns null after a network error but an empty text after a refusal.
QString quoted(const QString &text)
{
    return text.isNull() ? QStringLiteral("null") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Takes ownership of the list and deletes it. A null pointer is printed as null and an empty list
// as [], since callers can tell the two apart.
QString nodesText(QList<YDKDirectoryTreeNodeInfo> *nodes)
{
    if (!nodes)
        return QStringLiteral("null");
    QStringList parts;
    // One node becomes, for example, "a|施工|0|2|1|shown||xLogTable": id, name, parent, order, type,
    // visibility, model and search tag. The empty place shows that no model was set.
    for (const YDKDirectoryTreeNodeInfo &n : *nodes) {
        parts << QStringList {n.treeId, n.nodeName, n.parentId, QString::number(n.orderIndex),
            QString::number(n.treeType), n.visible ? "shown" : "hidden", n.modelId, n.searchTag}
                     .join('|');
    }
    delete nodes;
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Prints only the fields that the mapping rows look at; the experiment companies, for one, are
// left out. Changed flags become T or F, so "T,F" stands for a list of true and false.
QString detailsText(const YDKProjectDetails &d)
{
    if (d.isEmpty)
        return QStringLiteral("empty");
    auto flags = [](const QList<bool> &list) {
        QStringList out;
        for (bool b : list)
            out << (b ? "T" : "F");
        return out.join(',');
    };
    return QStringList {d.projectName, d.projectAddress, d.projectCity, d.constructionArea, d.structureType, d.baseType,
        d.constructionPermit, d.constructionCompany.join(','), d.constructionCompanyTag.join(','),
        flags(d.constructionCompanyChanged), d.qualitySupervisionCompany.join(','),
        flags(d.qualitySupervisionCompanyChanged)}
        .join('|');
}

// The request turns these numbers into names: hy 0 becomes 建筑工程 and location 31 becomes 北京市. The
// "#" in the name is sent as "0x0023".
YDKProjectInfo sampleInfo()
{
    YDKProjectInfo info;
    info.hy = 0;
    info.location = 31;
    info.proName = QStringLiteral("A#B");
    info.userId = QStringLiteral("u1");
    info.city = QStringLiteral("北京市");
    return info;
}

// Runs one operation with fixed arguments and describes its result in one line.
QString run(const QString &name)
{
    YDKServerManager *client = YDKServerManager::instance();
    const QString user = QStringLiteral("u1");
    const QString proj = QStringLiteral("p1");
    if (name == "createProject") {
        QList<YDKDirectoryTreeNodeInfo> nodes;
        const QString id = client->createProject(sampleInfo(), nodes, QStringLiteral("t1_t2"));
        // createProject() fills a local list, but nodesText() deletes what it is given, so it gets
        // a copy on the heap.
        return quoted(id) + QLatin1Char(' ') + nodesText(new QList<YDKDirectoryTreeNodeInfo>(nodes));
    }
    if (name == "deleteProject")
        return QString::number(client->deleteProject(proj));
    if (name == "getProjDetails")
        return detailsText(client->getProjDetails(proj));
    if (name == "updateProjInfos")
        return QString::number(client->updateProjInfos(proj, YDKProjectDetails()));
    if (name == "getProjectTree")
        return nodesText(client->getProjectTree(proj));
    if (name == "checkName")
        return QString::number(client->checkName(user, QStringLiteral("n")));
    if (name == "copyProject")
        return quoted(client->copyProject(user, proj, QStringLiteral("n")));
    if (name == "getProjRoot") {
        // The client hands over a raw pointer that the caller has to delete; null means that there
        // are no roots.
        std::unique_ptr<YDKProjectRootList> roots(client->getProjRoot(QStringLiteral("P"), QStringLiteral("D")));
        if (!roots)
            return QStringLiteral("null");
        QStringList parts;
        // A date that could not be read is shown as such, while its root still appears in the
        // list.
        for (const YDKProjectRoot *r : *roots)
            parts << r->model_tree_id + '|' + r->node_name + '|'
                    + (r->root_id_time.isNull() ? QStringLiteral("no date") : r->root_id_time.toString(Qt::ISODate));
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (name == "checkProject")
        return client->checkProject(proj) ? QStringLiteral("true") : QStringLiteral("false");
    if (name == "updateProject") {
        const QStringList ids = client->updateProject(proj);
        QStringList parts;
        // Each id is quoted, so a list holding one empty id, [""], does not look like an empty
        // list, [].
        for (const QString &id : ids)
            parts << QLatin1Char('"') + id + QLatin1Char('"');
        return QLatin1Char('[') + parts.join(',') + QLatin1Char(']');
    }
    if (name == "getProjList") {
        // The list is used without a null check because getProjList() returns an empty list on
        // failure, as the failure rows expect.
        const YDKProjectInfoListPtr list = client->getProjList(user);
        QStringList parts;
        for (const YDKProjectInfo *p : *list) {
            parts << QStringList {p->proId, p->proName, p->userId, QString::number(p->hy), QString::number(p->location),
                p->createDateStr.toString(Qt::ISODate), p->update_date.toString(Qt::ISODate)}
                         .join('|');
        }
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (name == "addTreeNode")
        return quoted(client->addTreeNode(QStringLiteral("f"), QStringLiteral("n1"), proj, 3));
    if (name == "editTreeNode")
        return QString::number(client->editTreeNode(QStringLiteral("n1"), QStringLiteral("g")));
    if (name == "delTreeNode")
        return QString::number(client->delTreeNode(QStringLiteral("n1")));
    if (name == "changeDiyParent")
        return QString::number(client->changeDiyParent(QStringLiteral("n1"), QStringLiteral("n2"), 2));
    if (name == "getDiyTree")
        return nodesText(client->getDiyTree(proj, 123));
    // A name without a branch gives a text that no row expects, so a typing error in a table fails
    // the test.
    return QStringLiteral("?");
}

} // namespace

class tst_ProjectOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void failureValues_data();
    void failureValues();
    void resultMapping_data();
    void resultMapping();
    void replyLogs_data();
    void replyLogs();
    void createProjectFollowUp();
    void detailsSentWhole();
    void forcedLogoutEndsWait_data();
    void forcedLogoutEndsWait();
    void projectNameSurvives();
    void userFoldersThroughTheStore();

private:
    // Answers the next calls to the operation's path with this reply, in its encoding.
    void script(const QString &name, const QByteArray &json, int status = 200);

    // Declared first, so QCA is up before the double that enciphers replies and is shut down after
    // it.
    QCA::Initializer m_init;
    ServiceDouble m_double;
    // Renewed for every row, so a project made in one test is never found by the next.
    std::unique_ptr<DocumentStore> m_store;
};

// The double is started before its address is read, and the address is in the environment before
// the first call creates the client.
void tst_ProjectOperations::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DebugLog::install();
}

// The new store is installed in the double before anything is called. Calls and messages are
// cleared because the tests compare their number and text exactly.
void tst_ProjectOperations::init()
{
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    DebugLog::messages().clear();
}

// The singletons are released while QCA is still initialised; m_init goes only with the test
// object.
void tst_ProjectOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// Enciphers the reply when the operation's entry says so. Broken JSON is treated the same way, so
// the client deciphers it normally and fails at the parser, not earlier.
void tst_ProjectOperations::script(const QString &name, const QByteArray &json, int status)
{
    m_double.document().setRawReply(
        pathOf(name), operation(name).aes ? DoubleCrypto::documentReply(json) : json, status);
}

// Targets are compared byte for byte, including the order of the parameters. updateProjInfos has
// no row here; createProjectFollowUp() and detailsSentWhole() check its request.
void tst_ProjectOperations::requestFrames_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // The header does not follow from the method: createProject and checkName are GET requests
    // that carry it, while getProjDetails and getProjList are GET requests that do not.
    QTest::addColumn<bool>("contentType");
    const QByteArray api = "/api/v2/interface/";
    const QByteArray project = percentText(QStringLiteral("建筑工程")).toLatin1();
    const QByteArray beijing = percentText(QStringLiteral("北京市")).toLatin1();
    QTest::newRow("createProject") << "createProject" << QByteArray("GET")
                                   << api + "proj/createProject?hy=" + project + "&location=" + beijing
            + "&name=A0x0023B&userid=u1&model_tree_ids=t1_t2"
                                   << QByteArray() << true;
    // The one row with a form body. The other POST requests here send their parameters in the URL
    // and leave the body empty.
    QTest::newRow("deleteProject") << "deleteProject" << QByteArray("POST") << api + "proj/delProj"
                                   << QByteArray("projid=p1") << true;
    QTest::newRow("getProjDetails") << "getProjDetails" << QByteArray("GET") << api + "proj/getProjInfos?projid=p1"
                                    << QByteArray() << false;
    // The floor is a fixed part of the request; run() passes nothing but the project id.
    QTest::newRow("getProjectTree") << "getProjectTree" << QByteArray("GET")
                                    << api + "proj/getProjectTree?pid=p1&floor=2" << QByteArray() << false;
    QTest::newRow("checkName") << "checkName" << QByteArray("GET")
                               << api + "proj/checkName?projName=n&userid=u1&random=123" << QByteArray() << true;
    QTest::newRow("copyProject") << "copyProject" << QByteArray("POST")
                                 << api + "proj/copyProject?projName=n&projid=p1&userid=u1" << QByteArray() << true;
    // run() passes the location "P" before the discipline "D", but the URL names the discipline
    // first.
    QTest::newRow("getProjRoot") << "getProjRoot" << QByteArray("GET")
                                 << api + "proj/getTModelTreeByHyAndLocation?hy=D&location=P" << QByteArray() << false;
    QTest::newRow("checkProject") << "checkProject" << QByteArray("GET") << api + "proj/checkProject?projid=p1"
                                  << QByteArray() << true;
    QTest::newRow("updateProject") << "updateProject" << QByteArray("GET") << api + "proj/updateProject?projid=p1"
                                   << QByteArray() << true;
    QTest::newRow("getProjList") << "getProjList" << QByteArray("GET") << api + "proj/getProjList?userid=u1"
                                 << QByteArray() << false;
    QTest::newRow("addTreeNode") << "addTreeNode" << QByteArray("POST")
                                 << api + "DiyTree/addTreeNode?name=f&pid=n1&pro_id=p1&type=3" << QByteArray() << true;
    QTest::newRow("editTreeNode") << "editTreeNode" << QByteArray("POST")
                                  << api + "DiyTree/editTreeNode?name=g&nodeid=n1" << QByteArray() << true;
    QTest::newRow("delTreeNode") << "delTreeNode" << QByteArray("POST") << api + "DiyTree/delTreeNode?nodeid=n1"
                                 << QByteArray() << true;
    QTest::newRow("changeDiyParent") << "changeDiyParent" << QByteArray("POST")
                                     << api + "DiyTree/changeParentNode?nodeid=n1&pid=n2&index=2" << QByteArray()
                                     << true;
    QTest::newRow("getDiyTree") << "getDiyTree" << QByteArray("GET") << api + "DiyTree/getTree?projid=p1&random=123"
                                << QByteArray() << false;
}

// With nothing scripted, the store answers. The reply does not matter here, only the request that
// was recorded.
void tst_ProjectOperations::requestFrames()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(bool, contentType);
    run(op);
    const QList<DocumentCall> &calls = m_double.document().calls();
    QVERIFY(!calls.isEmpty());
    // A successful createProject() sends a second request, so the first call is the one to
    // compare.
    const DocumentCall &call = calls.first();
    QCOMPARE(call.request.method, method);
    QCOMPARE(call.request.target, target);
    QCOMPARE(call.request.body, body);
    // A failure prints the token that the double rejected.
    QVERIFY2(call.tokenValid, qPrintable(call.token));
    QCOMPARE(call.request.hasHeader("Content-Type"), contentType);
    if (contentType)
        QCOMPARE(call.request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

// Gives three rows to each operation: an HTTP error, a page that is not JSON and a readable reply
// with a state other than success. The results differ on purpose between operations, and callers
// depend on these exact values.
void tst_ProjectOperations::failureValues_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("log");
    const QByteArray html = "<html>busy</html>";
    // The refused reply still carries ids and data. A client that skipped the state check would
    // return "p9" or "n9", and the row would fail.
    const QByteArray refused = R"({"state":"500","projid":"p9","nodeid":"n9","data":[{"treeId":"x"}]})";
    struct Row
    {
        const char *op;
        const char *network;
        const char *badJson;
        const char *otherState;
        // Expected in the HTTP error row only; the two other rows expect no error line.
        QStringList networkLog;
    };
    // The 401 in the log lines is Qt's network error code for an internal server error, which HTTP
    // status 500 produces, and not an HTTP status. Note that deleteProject gives 0 for a network
    // error but -1 for bad JSON, and getProjectTree gives an empty list, not null, for another
    // state.
    const Row rows[] = {
        {"createProject", "\"\" []", "\"\" []", "\"\" []", {}},
        {"deleteProject", "0", "-1", "-1", {"deleteProject reply error:: 401"}},
        {"getProjDetails", "empty", "empty", "empty", {"getProjInfos reply error:: 401"}},
        {"updateProjInfos", "-1", "-1", "-1", {}},
        {"getProjectTree", "null", "null", "[]", {}},
        {"copyProject", "null", "\"-1\"", "\"-1\"", {"copyProject reply error:: 401"}},
        {"getProjRoot", "null", "null", "null", {}},
        {"checkProject", "false", "false", "false", {}},
        {"updateProject", "[]", "[]", "[]", {}},
        {"getProjList", "[]", "[]", "[]", {"getProjList reply error:: 401"}},
        {"addTreeNode", "null", "\"\"", "\"\"", {"AddTreeNode Error:: 401"}},
        {"editTreeNode", "-1", "-1", "-1", {}},
        {"delTreeNode", "-1", "-1", "-1", {}},
        {"changeDiyParent", "-1", "-1", "-1", {"ChangeDiyParentNode:: 401"}},
        {"getDiyTree", "null", "null", "null", {"GetDiyTree Reply Error:: 401"}},
    };
    // The network rows send the refused body with status 500, so the result must come from the
    // HTTP error alone and the body must not be used.
    for (const Row &row : rows) {
        QTest::addRow("%s network", row.op) << row.op << 500 << refused << row.network << row.networkLog;
        QTest::addRow("%s bad JSON", row.op) << row.op << 200 << html << row.badJson << QStringList();
        QTest::addRow("%s other state", row.op) << row.op << 200 << refused << row.otherState << QStringList();
    }
}

void tst_ProjectOperations::failureValues()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QStringList, log);
    // The scripted reply has to be in place before run() makes the call.
    script(op, reply, status);
    QCOMPARE(run(op), result);
    // Operations that log every reply write their lines after the network check.
    QStringList seen = DebugLog::messages();
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                   [](const QString &line) {
                       // The text "ChangeDiyParentNode:: 401" is an expected error line and must
                       // stay, so this filter also looks at the first character of the reply, "{"
                       // or "<". The other prefixes already differ from their error lines.
                       return line.startsWith("AddTreeNode:: ") || line.startsWith("ChangeDiyParentNode:: {")
                           || line.startsWith("ChangeDiyParentNode:: <") || line.startsWith("GetDiyTree:: ")
                           || line.startsWith("oParserError:: ");
                   }),
        seen.end());
    QCOMPARE(seen, log);
    // A refused creation sends no follow-up.
    QCOMPARE(m_double.document().calls().size(), 1);
}

// These rows fix how single fields are read. Many look alike but end differently, as a value of
// the wrong JSON type is not converted but treated as absent.
void tst_ProjectOperations::resultMapping_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");

    // Project creation and the project tree read nodes alike.
    const QByteArray tree = R"([
        {"treeId":"a","nodeName":"施工@模板","parentId":"0","orderIndex":"2","treeType":"1","searchTag":"xLogTable"},
        {"treeId":"b","nodeName":"@隐藏","parentId":"a","orderIndex":3,"treeType":"4","isHide":true},
        {"treeId":"c","nodeName":"表&#","parentId":"a","nodeType":"1","tabeleId":"m7","isHide":false},
        {"treeId":"d","nodeName":"n","parentId":"a","nodeType":"2","tabeleId":"m8"}])";
    // The name is cut at "@", so "施工@模板" becomes "施工" and "@隐藏" becomes empty. The order is read
    // from text only: "2" gives 2, the number 3 gives 0. The model id is taken when nodeType is
    // "1", so m7 is kept and m8 is dropped.
    const QString treeText = "[a|施工|0|2|1|shown||xLogTable, b||a|0|4|hidden||, c|表&#|a|0|0|shown|m7|, "
                             "d|n|a|0|0|shown||]";
    QTest::newRow("tree nodes") << "getProjectTree" << QByteArray(R"({"state":"200","data":)" + tree + "}") << treeText;
    // A successful reply without data gives an empty list, while a reply that cannot be parsed
    // gives null.
    QTest::newRow("tree without data") << "getProjectTree" << QByteArray(R"({"state":"200"})") << "[]";
    QTest::newRow("created with tree") << "createProject"
                                       << QByteArray(R"({"state":"200","projid":"p7","tree":)" + tree + "}")
                                       << "\"p7\" " + treeText;
    // The state must be the text "200"; as a number it counts as a refusal, and the id "p7" is not
    // returned.
    QTest::newRow("created, state as number")
        << "createProject" << QByteArray(R"({"state":200,"projid":"p7","tree":[]})") << "\"\" []";

    QTest::newRow("delete done") << "deleteProject" << QByteArray(R"({"state":"200"})") << "1";
    // State 300 gives 0, whereas the refused rows with state 500 give -1.
    QTest::newRow("delete state 300") << "deleteProject" << QByteArray(R"({"state":"300"})") << "0";

    // Repeated names append to a list in the order received, and names that only resemble a known
    // one are ignored. "true", "TRUE" and "t" count as true; "false", an empty text and "yes" as
    // false. "0x0023" turns back into "#", and baseType keeps its default because the reply does
    // not mention it.
    QTest::newRow("details") << "getProjDetails" << QByteArray(R"({"state":"200","data":[
        {"infoName":"projectName","infoValue":"A0x0023B0x0023"},
        {"infoName":"projectAddress","infoValue":"北京市"},
        {"infoName":"constructionArea","infoValue":"100"},
        {"infoName":"structureType","infoValue":"砖混"},
        {"infoName":"constructionCompany","infoValue":"甲"},
        {"infoName":"constructionCompany","infoValue":"乙"},
        {"infoName":"constructionCompanyTag","infoValue":"t1"},
        {"infoName":"constructionCompanyChanged","infoValue":"true"},
        {"infoName":"constructionCompanyChanged","infoValue":"TRUE"},
        {"infoName":"constructionCompanyChanged","infoValue":"t"},
        {"infoName":"constructionCompanyChanged","infoValue":"false"},
        {"infoName":"constructionCompanyChanged","infoValue":""},
        {"infoName":"qualitySupervisionCompany","infoValue":"质监站"},
        {"infoName":"qualitySupervisionCompanyChanged","infoValue":"yes"},
        {"infoName":"constructionCompanyX","infoValue":"ignored"},
        {"infoName":"unknown","infoValue":"ignored"}]})")
                             << "A#B#|北京市||100|砖混|满堂（筏板）基础||甲,乙|t1|T,T,T,F,F|质监站|F";
    // An empty item list marks the details as empty, and the defaults are then not shown at all.
    QTest::newRow("details with nothing in them")
        << "getProjDetails" << QByteArray(R"({"state":"200","data":[]})") << "empty";
    // One item is enough to make the details count as present, even an unknown one; structure and
    // base type then show their defaults.
    QTest::newRow("details with one unknown item")
        << "getProjDetails" << QByteArray(R"({"state":"200","data":[{"infoName":"x"}]})")
        << "||||框架结构|满堂（筏板）基础||||||";

    QTest::newRow("update confirmed") << "updateProjInfos" << QByteArray(R"({"state":"200"})") << "1";
    // Unlike deleteProject(), an update returns -1 for state 300.
    QTest::newRow("update, state 300") << "updateProjInfos" << QByteArray(R"({"state":"300"})") << "-1";

    // Success is coded as "1#" followed by the new id, so callers have to cut two characters off.
    // Without an id the prefix stands alone.
    QTest::newRow("copied") << "copyProject" << QByteArray(R"({"state":"200","new_pro_id":"p8"})") << "\"1#p8\"";
    QTest::newRow("copy, no id") << "copyProject" << QByteArray(R"({"state":"200"})") << "\"1#\"";
    // The message decides the code: "being created" gives 2, although this text also says that the
    // name is repeated.
    QTest::newRow("copy, being created")
        << "copyProject" << QByteArray(R"({"state":"300","errorMsg":"project name is repeated; being created"})")
        << "\"2\"";
    QTest::newRow("copy, name repeated") << "copyProject"
                                         << QByteArray(R"({"state":"300","errorMsg":"the project name is repeated!"})")
                                         << "\"3\"";
    // The message is compared with its letter case; a text that is not recognised, or a null one,
    // gives 0.
    QTest::newRow("copy, case differs") << "copyProject" << QByteArray(R"({"state":"300","errorMsg":"Being Created"})")
                                        << "\"0\"";
    QTest::newRow("copy, null message") << "copyProject" << QByteArray(R"({"state":"300","errorMsg":null})") << "\"0\"";

    // The date is read only in the plain year-month-day form. With a time behind it the date stays
    // null, but the root is still listed.
    QTest::newRow("roots") << "getProjRoot" << QByteArray(R"({"state":"200","data":[
        {"model_tree_id":"t1","node_name":"建筑","root_id_time":"2019-03-04"},
        {"model_tree_id":"t2","node_name":"安装","root_id_time":"2019-03-04 10:00:00"}]})")
                           << "[t1|建筑|2019-03-04, t2|安装|no date]";
    // An empty list from the service becomes a null pointer, the same as a failure.
    QTest::newRow("no roots") << "getProjRoot" << QByteArray(R"({"state":"200","data":[]})") << "null";

    QTest::newRow("changed, lower case") << "checkProject" << QByteArray(R"({"state":"200","isUpdate":"true"})")
                                         << "true";
    QTest::newRow("changed, capitals") << "checkProject" << QByteArray(R"({"state":"200","isUpdate":"TRUE"})")
                                       << "true";
    // The flag must be text in any letter case, so a JSON true reads as not changed.
    QTest::newRow("changed as JSON boolean")
        << "checkProject" << QByteArray(R"({"state":"200","isUpdate":true})") << "false";

    // "a,b,a," splits into a, b, a and an empty part. The second a and the empty end are dropped,
    // which leaves a and b.
    QTest::newRow("changed ids repeated, trailing comma")
        << "updateProject" << QByteArray(R"({"state":"200","dowload_id":"a,b,a,"})") << "[\"a\",\"b\"]";
    // Only the empty part at the end is dropped; one between two commas stays as an empty id.
    QTest::newRow("two commas in a row") << "updateProject" << QByteArray(R"({"state":"200","dowload_id":"a,,b"})")
                                         << "[\"a\",\"\",\"b\"]";
    QTest::newRow("no changed ids") << "updateProject" << QByteArray(R"({"state":"200","dowload_id":null})") << "[]";
    // A missing field gives a list with one empty id, while a null field gives an empty list.
    QTest::newRow("changed ids missing") << "updateProject" << QByteArray(R"({"state":"200"})") << "[\"\"]";

    // The user id is the one that was asked for, not "other" from the reply. The deleted p2 is
    // skipped, 安装工程 and 湖北省 become 6 and 33, and unknown names become -1. Without an update date,
    // p3 shows its creation date.
    QTest::newRow("project list") << "getProjList" << QByteArray(R"({"state":"200","sum":"3","data":[
        {"proId":"p1","proName":"A0x0023B","userId":"other","hy":"安装工程","location":"湖北省",
         "createDateStr":"2020-01-02T03:04:05","update_date":"2021-01-02T03:04:05"},
        {"proId":"p2","proName":"gone","isDel":true,"createDateStr":"2020-01-02T03:04:05"},
        {"proId":"p3","proName":"x","hy":"其他","location":"火星","createDateStr":"2020-01-02T03:04:05"}]})")
                                  << "[p1|A#B|u1|6|33|2020-01-02T03:04:05|2021-01-02T03:04:05, "
                                     "p3|x|u1|-1|-1|2020-01-02T03:04:05|2020-01-02T03:04:05]";
    // The sum is only an upper bound: 5 announced and one sent gives one project.
    QTest::newRow("sum beyond the list") << "getProjList"
                                         << QByteArray(R"({"state":"200","sum":"5","data":[{"proId":"p1"}]})")
                                         << "[p1||u1|-1|-1||]";
    // A smaller sum cuts the list, so p2 is left out.
    QTest::newRow("sum below the list") << "getProjList"
                                        << QByteArray(
                                               R"({"state":"200","sum":"1","data":[{"proId":"p1"},{"proId":"p2"}]})")
                                        << "[p1||u1|-1|-1||]";
    // A sum that is not text counts as 0, so nothing is read although the data holds a project.
    QTest::newRow("sum as number") << "getProjList" << QByteArray(R"({"state":"200","sum":1,"data":[{"proId":"p1"}]})")
                                   << "[]";

    QTest::newRow("folder added") << "addTreeNode" << QByteArray(R"({"state":"200","nodeid":"n5"})") << "\"n5\"";
    // The id in the reply is ignored unless the state is 200.
    QTest::newRow("folder add, state 300") << "addTreeNode" << QByteArray(R"({"state":"300","nodeid":"n5"})") << "\"\"";
    QTest::newRow("folder renamed") << "editTreeNode" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("folder deleted") << "delTreeNode" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("folder moved") << "changeDiyParent" << QByteArray(R"({"state":"200"})") << "1";

    // User folders are read differently from project nodes: the "@" stays in the name, and the
    // search tag and model id are not taken. The order still has to be text, so the number 2 gives
    // 0.
    QTest::newRow("user folders") << "getDiyTree" << QByteArray(R"({"state":"200","data":[
        {"treeId":"u1","nodeName":"我的@文件夹","parentId":"a","treeType":"3","orderIndex":"2"},
        {"treeId":"u2","nodeName":"x","parentId":"u1","treeType":"3","orderIndex":2,"isHide":true,
         "searchTag":"s","nodeType":"1","tabeleId":"m"}]})")
                                  << "[u1|我的@文件夹|a|2|3|shown||, u2|x|u1|0|3|hidden||]";
    // No folders means a null pointer, which callers have to check before they use the list.
    QTest::newRow("no user folders") << "getDiyTree" << QByteArray(R"({"state":"200","data":[]})") << "null";
}

void tst_ProjectOperations::resultMapping()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply);
    QCOMPARE(run(op), result);
}

// Folder operations differ in what they log: adding, moving and listing write the raw reply,
// renaming and deleting write nothing.
void tst_ProjectOperations::replyLogs_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("log");
    const QByteArray ok = R"({"state":"200","nodeid":"n5"})";
    const QByteArray tree = R"({"state":"200","data":[{"treeId":"u1"}]})";
    QTest::newRow("folder added") << "addTreeNode" << ok << QStringList {"AddTreeNode:: " + QString::fromUtf8(ok)};
    // The raw text is logged even when it cannot be parsed, so a broken reply can be found in the
    // log.
    QTest::newRow("folder add refused") << "addTreeNode" << QByteArray("<html>")
                                        << QStringList {"AddTreeNode:: <html>"};
    QTest::newRow("folder moved") << "changeDiyParent" << ok
                                  << QStringList {"ChangeDiyParentNode:: " + QString::fromUtf8(ok)};
    // Listing adds a second line with the JSON parser's error number: 0 for a readable reply, 10
    // for the cut-off one below.
    QTest::newRow("user folders") << "getDiyTree" << tree
                                  << QStringList {"GetDiyTree:: " + QString::fromUtf8(tree), "oParserError:: 0"};
    QTest::newRow("user folders unreadable")
        << "getDiyTree" << QByteArray("{\"state\"") << QStringList {"GetDiyTree:: {\"state\"", "oParserError:: 10"};
    QTest::newRow("renamed, no log") << "editTreeNode" << ok << QStringList();
    QTest::newRow("deleted, no log") << "delTreeNode" << ok << QStringList();
}

void tst_ProjectOperations::replyLogs()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, log);
    script(op, reply);
    run(op);
    // Nothing is filtered here, unlike in failureValues(), so an extra line or another order
    // fails.
    QCOMPARE(DebugLog::messages(), log);
}

// A successful creation sends the project's first details in a second request, and this test
// checks that request and when it is left out.
void tst_ProjectOperations::createProjectFollowUp()
{
    script("createProject", R"({"state":"200","projid":"p7","tree":[]})");
    // The follow-up is refused, yet createProject() must still return "p7": its own result does
    // not depend on the second request.
    m_double.document().setReply(
        pathOf("updateProjInfos"), QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Plain);
    QCOMPARE(run("createProject"), QStringLiteral("\"p7\" []"));
    const QList<DocumentCall> &calls = m_double.document().calls();
    QCOMPARE(calls.size(), 2);
    const DoubleHttpRequest &details = calls.at(1).request;
    QCOMPARE(details.method, QByteArray("POST"));
    QCOMPARE(details.path, QByteArray("/api/v2/interface/proj/updateProjInfos"));
    QCOMPARE(details.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The follow-up goes with the creation's own header.
    QCOMPARE(details.header("servicecheckrole"), calls.at(0).request.header("servicecheckrole"));
    QCOMPARE(details.formValue("projid"), QStringLiteral("p7"));
    // Just three items are sent. The address is the name of the location, 北京市 for 31, and the name
    // carries "0x0023" in place of "#". The blank before each comma after the key is part of the
    // expected text.
    QCOMPARE(details.formValue("json"),
        QStringLiteral(R"([{"key":"projectName" ,"value":"A0x0023B","type":""},)"
                       R"({"key":"projectAddress" ,"value":"北京市","type":""},)"
                       R"({"key":"projectCity" ,"value":"北京市","type":""}])"));

    // No id, no follow-up.
    m_double.document().clearCalls();
    // A state of 200 without an id is still no usable creation.
    script("createProject", R"({"state":"200","tree":[]})");
    QCOMPARE(run("createProject"), QStringLiteral("\"\" []"));
    QCOMPARE(m_double.document().calls().size(), 1);
}

// Checks that every character of the details reaches the service. The values hold "%", "+", "&",
// "=", "#", quotes and a backslash, which have a meaning in a form body, in JSON or in a URL.
void tst_ProjectOperations::detailsSentWhole()
{
    YDKProjectDetails details;
    details.projectName = QStringLiteral("a%25+b");
    details.projectAddress = QStringLiteral("c&d=e");
    details.projectCity = QStringLiteral("say \"hi\" \\ #1");
    // Emptied on purpose: the field must be sent with an empty value and not be skipped. Structure
    // and base type are left alone and go out with their defaults.
    details.constructionArea.clear();
    details.constructionCompany = QStringList {"甲", "乙"};
    details.constructionCompanyTag = QStringList {"t"};
    details.constructionCompanyChanged = QList<bool> {true, false};
    details.experimentCompany = QStringList {"验"};
    details.qualitySupervisionCompanyTag = QStringList {"q"};
    script("updateProjInfos", R"({"state":"200"})");
    QCOMPARE(YDKServerManager::instance()->updateProjInfos(QStringLiteral("p&1"), details), 1);
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.formValue("projid"), QStringLiteral("p&1"));
    // Single values come first, then the company lists, then their tags and at last the changed
    // flags. Each list element becomes an item of its own with the same key, so two companies give
    // two items, and an empty list gives none.
    const QString expected = QStringLiteral(R"([{"key":"projectName" ,"value":"a%25+b","type":""},)"
                                            R"({"key":"projectAddress" ,"value":"c&d=e","type":""},)"
                                            R"({"key":"projectCity" ,"value":"say \"hi\" \\ #1","type":""},)"
                                            R"({"key":"constructionArea" ,"value":"","type":""},)"
                                            R"({"key":"structureType" ,"value":"框架结构","type":""},)"
                                            R"({"key":"baseType" ,"value":"满堂（筏板）基础","type":""},)"
                                            R"({"key":"constructionPermit" ,"value":"","type":""},)"
                                            R"({"key":"constructionCompany" ,"value":"甲","type":""},)"
                                            R"({"key":"constructionCompany" ,"value":"乙","type":""},)"
                                            R"({"key":"experimentCompany" ,"value":"验","type":""},)"
                                            R"({"key":"constructionCompanyTag" ,"value":"t","type":""},)"
                                            R"({"key":"qualitySupervisionCompanyTag" ,"value":"q","type":""},)"
                                            R"({"key":"constructionCompanyChanged" ,"value":"true","type":""},)"
                                            R"({"key":"constructionCompanyChanged" ,"value":"false","type":""}])");
    QCOMPARE(request.formValue("json"), expected);
    // On the wire every "%" is escaped once and "&" never splits the form.
    QVERIFY(request.body.contains("a%2525%2Bb"));
    QVERIFY(request.body.contains("c%26d%3De"));
    // The single "&" separates the two form fields. Those inside "p&1" and "c&d=e" must be
    // escaped, or the count would be higher.
    QCOMPARE(request.body.count('&'), 1);
    // Guards the expected text itself: it must be valid JSON despite the quotes and backslash in
    // the values.
    QVERIFY(!QJsonDocument::fromJson(expected.toUtf8()).isNull());
}

// A forced logout gives createProject() its usual failure value. For copyProject() it is "-1", the
// value for an unusable reply, and not the null of a network error.
void tst_ProjectOperations::forcedLogoutEndsWait_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("result");
    QTest::newRow("createProject") << "createProject"
                                   << "\"\" []";
    QTest::newRow("copyProject") << "copyProject"
                                 << "\"-1\"";
}

void tst_ProjectOperations::forcedLogoutEndsWait()
{
    QFETCH(QString, op);
    QFETCH(QString, result);
    // The service takes the request but does not answer, so run() stays in its wait until
    // something else ends it.
    m_double.document().setSilent(pathOf(op));
    // Log out once the request has reached the service, however slow the machine is.
    QTimer logout;
    // The timer can fire only while the client's wait processes events. It looks every 10 ms
    // whether the request has been recorded, so the logout never comes before the call is under
    // way.
    connect(&logout, &QTimer::timeout, this, [&] {
        if (m_double.document().calls().isEmpty())
            return;
        // Stopped before the signal, so the logout is sent once even if its handlers process
        // further events.
        logout.stop();
        emit YDKUserManager::instance()->forceLogout();
    });
    logout.start(10);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(op), result);
    QVERIFY(clock.elapsed() < 10000); // ended by the logout, not by the call's 30 s time-out
    // An aborted creation must not send the follow-up with the details.
    QCOMPARE(m_double.document().calls().size(), 1);
}

// Follows one project through its life: find a template, check the name, create, rename, copy,
// build the tree, delete and fetch template changes. Each step uses ids or names returned by the
// one before, so the order cannot be changed.
void tst_ProjectOperations::projectNameSurvives()
{
    DocumentStore::TemplateRoot building;
    building.id = QStringLiteral("t1");
    building.name = QStringLiteral("建筑工程资料");
    building.discipline = QStringLiteral("建筑工程");
    building.province = QStringLiteral("湖北省");
    building.date = QDate(2019, 3, 4);
    DocumentStore::Node top;
    top.treeId = QStringLiteral("n1");
    top.nodeName = QStringLiteral("施工资料@t1");
    top.orderIndex = 1;
    DocumentStore::Node child;
    child.treeId = QStringLiteral("n2");
    child.nodeName = QStringLiteral("检验批");
    child.parentId = QStringLiteral("n1");
    // The child is listed before its parent, so building the tree cannot depend on the order of
    // the nodes.
    building.nodes = {child, top};
    m_store->addTemplateRoot(building);

    YDKServerManager *client = YDKServerManager::instance();
    // Region 33 and discipline 0 are the 湖北省 and 建筑工程 of the template above; with another pair the
    // store would have no match.
    std::unique_ptr<YDKProjectRootList> roots(client->getProjRoot(regionName(33), disciplineName(0)));
    QVERIFY(roots);
    QCOMPARE(roots->count(), 1);
    QCOMPARE(roots->at(0)->root_id_time, QDate(2019, 3, 4));

    // Holds a blank, "&", "+", "%20", "#", "=" and quotes. A "%20" decoded once too often would
    // come back as a blank.
    const QString name = QStringLiteral("住宅楼 A&B+C%20#1=\"二期\"");
    YDKProjectInfo info;
    info.hy = 0;
    info.location = 33;
    info.city = QStringLiteral("武汉市");
    info.userId = QStringLiteral("u1");
    info.proName = name;
    // 1 means that the name is free. The same question after the creation has to give 0.
    QCOMPARE(client->checkName(info.userId, name), 1);
    QList<YDKDirectoryTreeNodeInfo> nodes;
    const QString id = client->createProject(info, nodes, roots->at(0)->model_tree_id);
    QVERIFY(!id.isEmpty());
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(client->checkName(info.userId, name), 0);

    YDKProjectInfoListPtr list = client->getProjList(info.userId);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->at(0)->proName, name);
    QCOMPARE(list->at(0)->proId, id);
    QCOMPARE(list->at(0)->location, 33);
    QCOMPARE(list->at(0)->hy, 0);

    // Nobody has saved details yet, so these come from the follow-up request of createProject().
    // Here province and city differ, which proves that the address is taken from the location and
    // not from the city.
    YDKProjectDetails details = client->getProjDetails(id);
    QVERIFY(!details.isEmpty);
    QCOMPARE(details.projectName, name);
    QCOMPARE(details.projectAddress, QStringLiteral("湖北省"));
    QCOMPARE(details.projectCity, QStringLiteral("武汉市"));

    // The new name adds another "#", so the update has to encode it as well as the creation does.
    const QString renamed = name + QStringLiteral(" 改#2");
    details.projectName = renamed;
    details.constructionCompany = QStringList {QStringLiteral("甲&乙")};
    details.constructionCompanyChanged = QList<bool> {true};
    QCOMPARE(client->updateProjInfos(id, details), 1);
    const YDKProjectDetails again = client->getProjDetails(id);
    QCOMPARE(again.projectName, renamed);
    QCOMPARE(again.constructionCompany, details.constructionCompany);
    QCOMPARE(again.constructionCompanyChanged, details.constructionCompanyChanged);
    // The name is changed through the details, and the project list must show the change too.
    QCOMPARE(client->getProjList(info.userId)->at(0)->proName, renamed);

    const QString copyName = renamed + QStringLiteral(" 副本");
    // The current name of the project is already taken, so the copy is refused with code 3 before
    // one with a free name succeeds.
    QCOMPARE(client->copyProject(info.userId, id, renamed), QStringLiteral("3"));
    const QString copied = client->copyProject(info.userId, id, copyName);
    QVERIFY(copied.startsWith("1#"));
    // Skips the "1#" that marks success; what follows is the id of the copy.
    const QString copyId = copied.mid(2);
    QCOMPARE(client->getProjDetails(copyId).projectName, copyName);
    list = client->getProjList(info.userId);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->at(1)->proName, copyName);

    // The project's tree comes back as created, "@" cut, and builds into the open project.
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tree(client->getProjectTree(copyId));
    QVERIFY(tree);
    QCOMPARE(tree->size(), 2);
    YDKProjectData data(*list->at(1));
    data.buildDirectoryTree(*tree);
    // Building takes the nodes out of the list it is given, so the list cannot be used a second
    // time.
    QVERIFY(tree->isEmpty());
    QCOMPARE(data.rootNode()->childCount(), 1);
    QCOMPARE(data.rootNode()->child(0)->info().nodeName, QStringLiteral("施工资料"));
    QCOMPARE(data.rootNode()->child(0)->child(0)->info().nodeName, QStringLiteral("检验批"));

    QCOMPARE(client->deleteProject(id), 1);
    // The project is gone by now, so deleting it again reports 0.
    QCOMPARE(client->deleteProject(id), 0);
    list = client->getProjList(info.userId);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->at(0)->proId, copyId);

    // Changes are planted directly in the store, as no client call creates them. Fetching them
    // with updateProject() also clears them, so the next check is false and the next fetch is
    // empty.
    m_store->project(copyId)->changedTemplates = QStringList {"m1", "m2"};
    QVERIFY(client->checkProject(copyId));
    QCOMPARE(client->updateProject(copyId), (QStringList {"m1", "m2"}));
    QVERIFY(!client->checkProject(copyId));
    QCOMPARE(client->updateProject(copyId), QStringList());
}

// Adds, renames, moves and deletes a user's own folders in the store, and in between attaches them
// to the project tree as the program would.
void tst_ProjectOperations::userFoldersThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    project.name = QStringLiteral("工程");
    DocumentStore::Node folder;
    folder.treeId = QStringLiteral("f1");
    folder.nodeName = QStringLiteral("施工资料");
    folder.modelId = QStringLiteral("m1");
    // The model id is read only for nodes of type 1, so without this line the folder would lose
    // "m1".
    folder.nodeType = 1;
    project.tree = {folder};
    m_store->addProject(project);

    YDKServerManager *client = YDKServerManager::instance();
    // A project without user folders gives null, not an empty list. The cast gives both sides of
    // the comparison the same type.
    QCOMPARE(client->getDiyTree(QStringLiteral("p1")), static_cast<QList<YDKDirectoryTreeNodeInfo> *>(nullptr));
    const QString odd = QStringLiteral("a&b#c=d+e%f \"我的\"");
    const QString first = client->addTreeNode(odd, QStringLiteral("f1"), QStringLiteral("p1"), 3);
    QVERIFY(!first.isEmpty());
    const QString second = client->addTreeNode(QStringLiteral("二"), QStringLiteral("f1"), QStringLiteral("p1"), 3);
    // This folder lies below the second one, which the refused move, the attaching and the
    // deletion below rely on.
    const QString inner = client->addTreeNode(QStringLiteral("内"), second, QStringLiteral("p1"), 3);
    QVERIFY(!inner.isEmpty());
    // An unknown project gives an empty id.
    QCOMPARE(client->addTreeNode(QStringLiteral("x"), QStringLiteral("f1"), QStringLiteral("nope"), 3), QString(""));
    QCOMPARE(client->editTreeNode(second, QStringLiteral("二#&")), 1);
    QCOMPARE(client->editTreeNode(QStringLiteral("nope"), QStringLiteral("x")), -1);
    // Move "二" in front of the first folder; a folder cannot move below itself.
    QCOMPARE(client->changeDiyParent(second, QStringLiteral("f1"), 0), 1);
    // "内" already lies below "二", so this move would close a loop; it is refused with -1 and
    // changes nothing.
    QCOMPARE(client->changeDiyParent(second, inner, 0), -1);

    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> user(client->getDiyTree(QStringLiteral("p1")));
    QVERIFY(user);
    QCOMPARE(user->size(), 3);
    // The first folder still leads the list although "二" was moved in front of it. The place among
    // its siblings comes from the order index and takes effect when the tree is built.
    QCOMPARE(user->at(0).nodeName, odd);
    QCOMPARE(user->at(0).treeType, 3);

    YDKProjectData data {YDKProjectInfo()};
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tree(client->getProjectTree(QStringLiteral("p1")));
    // The project's own nodes have to be there first, because the user folders are hung below
    // "f1".
    data.buildDirectoryTree(*tree);
    // "内" comes before its parent once the list is reversed: a later pass places it.
    std::reverse(user->begin(), user->end());
    // Folders are placed in several passes, and those that found their parent leave the list. An
    // empty list afterwards means that none was left over.
    QCOMPARE(data.attachUserNodes(user.get()), 1);
    QVERIFY(user->isEmpty());
    YDKDirectoryTreeNode *top = data.directoryNode("f1");
    QCOMPARE(top->childCount(), 2);
    // Index 0 of the earlier move puts "二" first, with its new name and with "内" below it.
    QCOMPARE(top->child(0)->info().nodeName, QStringLiteral("二#&"));
    QCOMPARE(top->child(0)->child(0)->info().nodeName, QStringLiteral("内"));
    QCOMPARE(top->child(1)->info().nodeName, odd);
    // The reply for user folders brings no model id. "内" gets "m1" from "f1", two levels up.
    QCOMPARE(data.userFolder(inner)->info().modelId, QStringLiteral("m1"));

    // Deleting a folder takes its subfolders along: of the three only the first is left, and a
    // second attempt reports -1.
    QCOMPARE(client->delTreeNode(second), 1);
    QCOMPARE(client->delTreeNode(second), -1);
    user.reset(client->getDiyTree(QStringLiteral("p1")));
    QCOMPARE(user->size(), 1);
    QCOMPARE(user->at(0).treeId, first);
}

// Runs with a QCoreApplication; the client's waits and the double share its thread's event loop.
QTEST_GUILESS_MAIN(tst_ProjectOperations)
#include "tst_projectoperations.moc"
