#include "DebugLog.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKException.h"
#include "YDKFileReplacer.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTableFile.h"
#include "YDKUserManager.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Service { Document, Weather };

struct Operation
{
    const char *name;
    const char *path;
    bool aes;
    Service service;
};

const Operation kOperations[] = {
    {"getProjTables", "/api/v2/interface/table/getProTable", true, Service::Document},
    {"uploadNewExcel", "/api/v2/interface/table/uploadTable", true, Service::Document},
    {"saveTableRelationsUsr", "/api/v2/interface/table/saveTableRelationsUsr", false, Service::Document},
    {"getTableRelationsUsr", "/api/v2/interface/table/getTableRelationsUsr", false, Service::Document},
    {"downloadTable", "/api/v2/interface/table/downloadTable", false, Service::Document},
    {"downloadTemplate", "/api/v2/interface/modeltable/downloadTable", false, Service::Document},
    {"deleteTable", "/api/v2/interface/table/delTable", false, Service::Document},
    {"editTableName", "/api/v2/interface/table/editTableName", false, Service::Document},
    {"changeTableParent", "/api/v2/interface/table/changeParentNode", false, Service::Document},
    {"changeCounter", "/api/v2/interface/table/changeCounter", false, Service::Document},
    {"getTemplateRelations", "/api/v2/interface/modeltable/getTableRelations/getRelationUsr", true, Service::Document},
    {"getTemplateCloseRelations", "/api/v2/interface/modeltable/getTableRelations/getRelation", true,
        Service::Document},
    {"downloadAcsoryIDs", "/api/v2/interface/table/getAttid", true, Service::Document},
    {"uploadAcesoryFile", "/api/v2/interface/table/upload", false, Service::Document},
    {"downloadAcsoryFile", "/api/v2/interface/table/download", false, Service::Document},
    {"deleteAcsoryFile", "/api/v2/interface/table/delete", false, Service::Document},
    {"downloadDivisionTree", "/api/v2/interface/jianyanpi/getJyp", true, Service::Document},
    {"checkProjBinded", "/api/v4/qcompanyproject/findCompanyIdByProId", true, Service::Document},
    {"bindCompanyProject", "/api/v4/qcompanyproject/createQcompanyprojectForBind", false, Service::Document},
    {"unbindCompanyProject", "/api/v4/qcompanyproject/deleteQcompanyprojectForUnBind", false, Service::Document},
    {"downloadTCFile", "/api/v2/interface/downloadTechnical", false, Service::Document},
    {"getAvgTemplate", "/api/v1/interface/weather/getPeriodWeatherOfEverage", false, Service::Weather},
};

const Operation &operation(const QString &name)
{
    return findOperation(kOperations, name);
}

QString quoted(const QString &text)
{
    return text.isNull() ? QStringLiteral("null") : QLatin1Char('"') + text + QLatin1Char('"');
}

QString listText(const QStringList &list)
{
    QStringList parts;
    for (const QString &s : list)
        parts << quoted(s);
    return QLatin1Char('[') + parts.join(',') + QLatin1Char(']');
}

QString mapText(const QMultiMap<QString, QString> &map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + '=' + it.value();
    std::sort(parts.begin(), parts.end());
    return QLatin1Char('{') + parts.join(',') + QLatin1Char('}');
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A real table file, as the service stores it.
QByteArray tableFileBytes(const QByteArray &part1, const QByteArray &part2)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ydk");
    return writeTableFile(part1, part2, path) ? contents(path) : QByteArray();
}

} // namespace

class tst_TableOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void failureValues_data();
    void failureValues();
    void resultMapping_data();
    void resultMapping();
    void logLines_data();
    void logLines();
    void failedDownloadKeepsFile_data();
    void failedDownloadKeepsFile();
    void oldFileCannotBeRemoved_data();
    void oldFileCannotBeRemoved();
    void templateThreshold_data();
    void templateThreshold();
    void attachmentNames_data();
    void attachmentNames();
    void disclosureSubFolder();
    void hostileNames_data();
    void hostileNames();
    void divisionTreeLocation_data();
    void divisionTreeLocation();
    void tablesThroughTheStore();
    void uploadWithoutWaiting();
    void attachmentsThroughTheStore();
    void bindingsAndWeatherThroughTheStore();

private:
    // Answers the next calls to the operation's path with this reply, in its encoding.
    void script(const QString &name, const QByteArray &reply, int status = 200);
    DocumentServiceDouble &serviceOf(const QString &name);
    // Runs one operation with fixed arguments and describes its result in one line.
    QString run(const QString &name);
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    // Where run() puts each download.
    QString targetOf(const QString &name) const;

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_tableFile;
    QByteArray m_templateFile;
};

void tst_TableOperations::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    m_tableFile = tableFileBytes("<sheet>表</sheet>", "<config/>");
    QVERIFY(!m_tableFile.isEmpty());
    QVERIFY(m_tableFile.size() < 80);
    // A template long enough to pass the length rule: text that does not compress away.
    QByteArray sheet;
    for (int i = 0; i < 64; ++i)
        sheet += QByteArray::number(i * 7919 % 1009);
    m_templateFile = tableFileBytes("<sheet>" + sheet + "</sheet>", "<config/>");
    QVERIFY(m_templateFile.size() >= 80);
    DebugLog::install();
}

void tst_TableOperations::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(m_dir->filePath("upload.ydk"), m_tableFile));
    QVERIFY(writeFile(m_dir->filePath("a#b&c%d+e.txt"), "attachment bytes"));
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_store->installWeather(m_double.weather());
    m_double.document().clearCalls();
    m_double.weather().clearCalls();
    DebugLog::messages().clear();
}

void tst_TableOperations::cleanup()
{
    YDKFileReplacer::setRenameFunction({});
}

void tst_TableOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

DocumentServiceDouble &tst_TableOperations::serviceOf(const QString &name)
{
    return operation(name).service == Service::Weather ? m_double.weather() : m_double.document();
}

void tst_TableOperations::script(const QString &name, const QByteArray &reply, int status)
{
    serviceOf(name).setRawReply(
        QLatin1String(operation(name).path), operation(name).aes ? DoubleCrypto::documentReply(reply) : reply, status);
}

QString tst_TableOperations::targetOf(const QString &name) const
{
    if (name == "downloadTable")
        return folder() + "t1.ydk";
    if (name == "downloadTemplate")
        return folder() + "m1.ydk";
    if (name == "downloadAcsoryFile")
        return folder() + "a.txt";
    if (name == "downloadDivisionTree")
        return folder() + "div.json";
    if (name == "downloadTCFile")
        return folder() + "17_5.txt";
    return QString();
}

QString tst_TableOperations::run(const QString &name)
{
    YDKServerManager *client = YDKServerManager::instance();
    const QString t1 = QStringLiteral("t1");
    if (name == "getProjTables") {
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
        if (!tables)
            return QStringLiteral("null");
        QStringList parts;
        for (const YDKDirectoryTreeNodeInfo &n : *tables) {
            parts << QStringList {n.treeId, n.tableId, n.nodeName, n.tableName, n.displayName, n.parentId, n.modelId,
                n.searchTag, n.visible ? "shown" : "hidden", QString::number(n.tableCounter),
                QString::number(n.orderIndex), QString::number(n.treeType)}
                         .join('|');
        }
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (name == "uploadNewExcel") {
        return QString::number(client->uploadNewExcel(
            t1, QStringLiteral("表#1&2 %+"), "m9", "p1", 4, "f1", "m0", 7, m_dir->filePath("upload.ydk"), false));
    }
    if (name == "saveTableRelationsUsr")
        return QString::number(client->saveTableRelationsUsr(t1, {"a", "b"}));
    if (name == "getTableRelationsUsr")
        return listText(client->getTableRelationsUsr(t1));
    if (name == "downloadTable")
        return QString::number(client->downloadTable(t1, folder(), QString()));
    if (name == "downloadTemplate")
        return QString::number(client->downloadTemplate("m1", targetOf(name)));
    if (name == "deleteTable")
        return QString::number(client->deleteTable(t1));
    if (name == "editTableName")
        return QString::number(client->editTableName(t1, QStringLiteral("新#&名")));
    if (name == "changeTableParent")
        return QString::number(client->changeTableParent(t1, "f2"));
    if (name == "changeCounter")
        return QString::number(client->changeCounter(t1, 12));
    if (name == "getTemplateRelations")
        return mapText(client->getTemplateRelations("m1"));
    if (name == "getTemplateCloseRelations")
        return mapText(client->getTemplateCloseRelations("m1"));
    if (name == "downloadAcsoryIDs") {
        QMultiMap<QString, QString> attachments {{"old", "kept"}};
        const int result = client->downloadAcsoryIDs(t1, "123", attachments);
        return QString::number(result) + QLatin1Char(' ') + mapText(attachments);
    }
    if (name == "uploadAcesoryFile")
        return quoted(client->uploadAcesoryFile(t1, m_dir->filePath("a#b&c%d+e.txt"), "p1"));
    if (name == "downloadAcsoryFile")
        return QString::number(client->downloadAcsoryFile("att1", "a.txt", folder()));
    if (name == "deleteAcsoryFile")
        return QString::number(client->deleteAcsoryFile("att1"));
    if (name == "downloadDivisionTree")
        return client->downloadDivisionTree(targetOf(name), 2, 33) ? "true" : "false";
    if (name == "checkProjBinded") {
        const ProjBindInfo info = client->checkProjBinded("p1");
        return QString::number(info.operate_type) + '|' + info.company_id + '|' + info.bind_text;
    }
    if (name == "bindCompanyProject")
        return client->bindCompanyProject("p1", QStringLiteral("工程&1"), "138", "c1") ? "true" : "false";
    if (name == "unbindCompanyProject")
        return client->unbindCompanyProject("p1", "c1") ? "true" : "false";
    if (name == "downloadTCFile")
        return QString::number(client->downloadTCFile("17_5.txt", folder()));
    if (name == "getAvgTemplate") {
        QStringList parts;
        for (double t : client->getAvgTemplate(QStringLiteral("武汉"), "2026-01-01", "2026-01-03"))
            parts << QString::number(t);
        return QLatin1Char('[') + parts.join(',') + QLatin1Char(']');
    }
    return QStringLiteral("?");
}

void tst_TableOperations::requestFrames_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType"); // empty: none
    QTest::addColumn<bool>("token");
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray octets = "application/octet-stream";
    const QByteArray none;
    const QByteArray api = "/api/v2/interface/";
    const QByteArray company = "/api/v4/qcompanyproject/";
    const QByteArray get = "GET", post = "POST";
    // "#" and "&" reach the service as "%23" and "%26"; "%" and "+" survive as well.
    const QByteArray tableName = percentText(QStringLiteral("表")).toLatin1() + "%231%262%20%25%2B";
    const QByteArray tableFile = m_tableFile;
    QTest::newRow("getProjTables") << "getProjTables" << get << api + "table/getProTable?projid=p1&random=123"
                                   << QByteArray() << none << true;
    QTest::newRow("uploadNewExcel") << "uploadNewExcel" << post
                                    << api + "table/uploadTable?table_id=t1&table_name=" + tableName
            + "&pro_id=p1&model_id=4&pro_tree_id=f1&relation_tag=&relation_tag_usr=t1&table_counter=7&model_id=m9"
                                    << tableFile << octets << true;
    QTest::newRow("saveTableRelationsUsr")
        << "saveTableRelationsUsr" << post << api + "table/saveTableRelationsUsr?table_id=t1&relation_tag_usr=a%2Cb"
        << QByteArray() << form << true;
    QTest::newRow("getTableRelationsUsr")
        << "getTableRelationsUsr" << get << api + "table/getTableRelationsUsr?table_id=t1" << QByteArray() << form
        << true;
    QTest::newRow("downloadTable") << "downloadTable" << get
                                   << api + "table/downloadTable?table_id=t1&version_info=" << QByteArray() << octets
                                   << true;
    QTest::newRow("downloadTemplate") << "downloadTemplate" << get << api + "modeltable/downloadTable?table_id=m1"
                                      << QByteArray() << octets << true;
    QTest::newRow("deleteTable") << "deleteTable" << post << api + "table/delTable?table_id=t1" << QByteArray() << form
                                 << true;
    QTest::newRow("editTableName") << "editTableName" << post
                                   << api + "table/editTableName?table_id=t1&table_name="
            + percentText(QStringLiteral("新")).toLatin1() + "%23%26" + percentText(QStringLiteral("名")).toLatin1()
                                   << QByteArray() << form << true;
    QTest::newRow("changeTableParent") << "changeTableParent" << post
                                       << api + "table/changeParentNode?tableid=t1&pid=f2" << QByteArray() << form
                                       << true;
    QTest::newRow("changeCounter") << "changeCounter" << post << api + "table/changeCounter?table_id=t1&counter=12"
                                   << QByteArray() << form << true;
    QTest::newRow("getTemplateRelations")
        << "getTemplateRelations" << get << api + "modeltable/getTableRelations/getRelationUsr?table_id=m1"
        << QByteArray() << form << true;
    QTest::newRow("getTemplateCloseRelations")
        << "getTemplateCloseRelations" << get << api + "modeltable/getTableRelations/getRelation?table_id=m1"
        << QByteArray() << form << true;
    QTest::newRow("downloadAcsoryIDs") << "downloadAcsoryIDs" << get << api + "table/getAttid?tableid=t1&random=123"
                                       << QByteArray() << octets << true;
    QTest::newRow("uploadAcesoryFile") << "uploadAcesoryFile" << post
                                       << api + "table/upload?tableid=t1&name=a%23b%26c%25d%2Be.txt&projid=p1"
                                       << QByteArray("attachment bytes") << octets << true;
    QTest::newRow("downloadAcsoryFile") << "downloadAcsoryFile" << get << api + "table/download?attid=att1"
                                        << QByteArray() << octets << true;
    QTest::newRow("deleteAcsoryFile") << "deleteAcsoryFile" << post << api + "table/delete?attid=att1" << QByteArray()
                                      << form << true;
    QTest::newRow("downloadDivisionTree")
        << "downloadDivisionTree" << get
        << api + "jianyanpi/getJyp?jyp_type=2&location=" + percentText(regionName(33)).toLatin1() << QByteArray()
        << form << true;
    QTest::newRow("checkProjBinded") << "checkProjBinded" << get << company + "findCompanyIdByProId?pro_id=p1"
                                     << QByteArray() << form << false;
    // The company id goes first although it is the last argument.
    QTest::newRow("bindCompanyProject") << "bindCompanyProject" << post
                                        << company
            + "createQcompanyprojectForBind?company_id=c1&pro_id=p1"
              "&initiator_type=1&tel_project=138&name_project="
            + percentText(QStringLiteral("工程&1")).toLatin1()
                                        << QByteArray() << form << false;
    QTest::newRow("unbindCompanyProject") << "unbindCompanyProject" << post
                                          << company
            + "deleteQcompanyprojectForUnBind?company_id=c1&pro_id=p1"
              "&initiator_type=4" << QByteArray()
                                          << form << false;
    QTest::newRow("downloadTCFile") << "downloadTCFile" << get << api + "downloadTechnical?txtPath=17_5.txt"
                                    << QByteArray() << octets << true;
    QTest::newRow("getAvgTemplate") << "getAvgTemplate" << get
                                    << "/api/v1/interface/weather/getPeriodWeatherOfEverage?location="
            + percentText(QStringLiteral("武汉")).toLatin1() + "&startDate=2026-01-01&endDate=2026-01-03"
                                    << QByteArray() << form << false;
}

void tst_TableOperations::requestFrames()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, token);
    run(op);
    const QList<DocumentCall> &calls = serviceOf(op).calls();
    QCOMPARE(calls.size(), 1);
    const DocumentCall &call = calls.first();
    QCOMPARE(call.request.method, method);
    QCOMPARE(call.request.target, target);
    QCOMPARE(call.request.body, body);
    QCOMPARE(call.request.header("Content-Type"), contentType);
    QCOMPARE(call.request.hasHeader("servicecheckrole"), token);
    if (token)
        QVERIFY2(call.tokenValid, qPrintable(call.token));
}

void tst_TableOperations::failureValues_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    const QByteArray html = "<html>busy</html>";
    const QByteArray refused = R"({"state":"500","id":"x","sum":"0","data":[{"modelTableId":"m","recordId":"r"}]})";
    const QByteArray refusedText = "500";
    struct Row
    {
        const char *op;
        const char *network;
        const char *badJson;
        const char *otherState;
        bool textReply;
    };
    const Row rows[] = {
        {"getProjTables", "null", "null", "null", false},
        // Only a confirmed upload counts.
        {"uploadNewExcel", "-1", "-1", "-1", false},
        {"saveTableRelationsUsr", "-1", "-1", "-1", true},
        // An error page is no list of ids; a bare number cannot be told from one.
        {"getTableRelationsUsr", "[]", "[]", "[\"500\"]", true},
        {"downloadTable", "-1", "-1", "-1", false},
        {"downloadTemplate", "0", "0", "0", false},
        {"deleteTable", "-1", "-1", "-1", true},
        {"editTableName", "-1", "-1", "-1", true},
        {"changeTableParent", "-1", "-1", "-1", false},
        {"changeCounter", "-1", "-1", "-1", false},
        {"getTemplateRelations", "{}", "{}", "{}", false},
        {"getTemplateCloseRelations", "{}", "{}", "{}", false},
        {"downloadAcsoryIDs", "-1 {old=kept}", "-1 {old=kept}", "-1 {old=kept}", false},
        {"uploadAcesoryFile", "null", "null", "null", false},
        {"deleteAcsoryFile", "0", "-1", "-1", false},
        // A tree the service refused is not stored.
        {"downloadDivisionTree", "false", "false", "false", false},
        {"checkProjBinded", "0||", "0||", "0||", false},
        {"bindCompanyProject", "false", "false", "false", false},
        {"unbindCompanyProject", "false", "false", "false", false},
        {"getAvgTemplate", "[]", "[]", "[]", false},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s network", row.op) << row.op << 500 << refused << row.network;
        QTest::addRow("%s bad JSON", row.op) << row.op << 200 << html << row.badJson;
        QTest::addRow("%s other state", row.op)
            << row.op << 200 << (row.textReply ? refusedText : refused) << row.otherState;
    }
    QTest::newRow("downloadAcsoryFile network") << "downloadAcsoryFile" << 500 << html << "-1";
    QTest::newRow("downloadAcsoryFile empty") << "downloadAcsoryFile" << 200 << QByteArray() << "-1";
    QTest::newRow("downloadTCFile network") << "downloadTCFile" << 404 << html << "-1";
    QTest::newRow("downloadTCFile empty") << "downloadTCFile" << 200 << QByteArray() << "-1";
    QTest::newRow("downloadTable empty") << "downloadTable" << 200 << QByteArray() << "-1";
    QTest::newRow("downloadTable truncated table file") << "downloadTable" << 200 << m_tableFile.left(40) << "-1";
    // Error pages of any length never become the cached template.
    const QByteArray errorStart = R"({"state":"500","msg":")";
    const QByteArray jsonError = errorStart + QByteArray(100 - errorStart.size() - 2, 'x') + R"("})";
    QTest::newRow("downloadTemplate 100-byte JSON error") << "downloadTemplate" << 200 << jsonError << "0";
    QTest::newRow("downloadTemplate HTML page")
        << "downloadTemplate" << 200 << "<html><body>" + QByteArray(300, 'x') + "</body></html>"
        << "0";
    QTest::newRow("downloadTemplate truncated table file")
        << "downloadTemplate" << 200 << m_templateFile.left(m_templateFile.size() - 5) << "0";
    // A service error reply never becomes the disclosure text.
    QTest::newRow("downloadTCFile error reply")
        << "downloadTCFile" << 200 << QByteArray(R"({"state":"500","msg":"no such text"})") << "-1";
    QTest::newRow("downloadTCFile numeric error state")
        << "downloadTCFile" << 200 << QByteArray(R"({"state":404})") << "-1";
}

void tst_TableOperations::failureValues()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply, status);
    QCOMPARE(run(op), result);
    QCOMPARE(serviceOf(op).calls().size(), 1);
    // An unreadable or refused reply is not logged, apart from the lines some operations
    // write for every reply.
    if (status == 200) {
        const QStringList always {"download url : ", "responce size : ", "download responce : ", "download size : ",
            "ChangeParentNode:: ", "get template url : ", "get template responce : ", "responce json error :"};
        for (const QString &line : qAsConst(DebugLog::messages())) {
            const bool expected
                = std::any_of(always.begin(), always.end(), [&](const QString &p) { return line.startsWith(p); });
            QVERIFY2(expected, qPrintable(line));
        }
    }
    // A failed download writes nothing.
    if (!targetOf(op).isEmpty())
        QVERIFY(!QFile::exists(targetOf(op)));
}

void tst_TableOperations::resultMapping_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");

    QTest::newRow("tables") << "getProjTables" << QByteArray(R"({"state":"200","data":[
        {"tableId":"t1","tableName":"表#&1","modelId":"4,m9","searchTag":"xLog","proTreeId":"f1","isDel":false,
         "tableCounter":"7"},
        {"tableId":"t2","tableName":"b","modelId":"m9","proTreeId":"f1","isDel":true,"tableCounter":7},
        {"tableId":"t3","tableName":"c","modelId":"4,","isDel":"true","tableCounter":"x"},
        {"tableId":"t4","modelId":"1,is_user_import_file,extra"}]})")
                            << "[t1|t1|表#&1|表#&1|表#&1|f1|m9|xLog|shown|7|0|0, t2|t2|b|b|b|f1||"
                               "|hidden|0|0|0, t3|t3|c|c|c||||shown|0|0|0, t4|t4|||||is_user_import_file||shown|0|0|0]";
    QTest::newRow("no tables") << "getProjTables" << QByteArray(R"({"state":"200","data":[]})") << "null";
    QTest::newRow("tables, state as number")
        << "getProjTables" << QByteArray(R"({"state":200,"data":[{"tableId":"t1"}]})") << "null";

    QTest::newRow("uploaded") << "uploadNewExcel" << QByteArray(R"({"state":"200"})") << "1";

    QTest::newRow("relations saved") << "saveTableRelationsUsr" << QByteArray("200") << "1";
    QTest::newRow("relations saved, JSON reply") << "saveTableRelationsUsr" << QByteArray(R"({"state":"200"})") << "-1";
    QTest::newRow("relations") << "getTableRelationsUsr" << QByteArray("a,,b ") << "[\"a\",\"\",\"b \"]";
    QTest::newRow("no relations") << "getTableRelationsUsr" << QByteArray() << "[\"\"]";
    QTest::newRow("relations, JSON error reply")
        << "getTableRelationsUsr" << QByteArray(R"({"state":"500","msg":"no, table"})") << "[]";
    QTest::newRow("relations, JSON 200 reply") << "getTableRelationsUsr" << QByteArray(R"({"state":"200"})") << "[]";
    QTest::newRow("relations, id leaving the folder")
        << "getTableRelationsUsr" << QByteArray("t2,../../escaped") << "[]";
    QTest::newRow("table deleted") << "deleteTable" << QByteArray("200") << "1";
    QTest::newRow("table delete, other number") << "deleteTable" << QByteArray("2000") << "-1";
    QTest::newRow("table renamed") << "editTableName" << QByteArray("200") << "1";
    QTest::newRow("table moved") << "changeTableParent" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("counter changed") << "changeCounter" << QByteArray(R"({"state":"200"})") << "1";

    const QByteArray relations = R"({"state":"200","data":[{"modelTableId":"m2","tableName":"甲"},
        {"modelTableId":"m2","tableName":"乙"},{"modelTableId":"m3","tableName":"丙"}]})";
    QTest::newRow("template relations") << "getTemplateRelations" << relations << "{m2=乙,m2=甲,m3=丙}";
    QTest::newRow("template close relations") << "getTemplateCloseRelations" << relations << "{m2=乙,m2=甲,m3=丙}";
    QTest::newRow("template relations, none")
        << "getTemplateRelations" << QByteArray(R"({"state":"200","data":[]})") << "{}";

    QTest::newRow("attachments") << "downloadAcsoryIDs" << QByteArray(R"({"state":"200","data":[
        {"recordId":"r1","name":"a%23b%26c%25d.txt"},{"recordId":"r1","name":"x%2523.txt"},
        {"recordId":"r2","name":"plain"}]})")
                                 << "1 {old=kept,r1=a#b&c%d.txt,r1=x%23.txt,r2=plain}";
    QTest::newRow("no attachments") << "downloadAcsoryIDs" << QByteArray(R"({"state":"200","data":[]})")
                                    << "-1 {old=kept}";
    QTest::newRow("attachment uploaded") << "uploadAcesoryFile" << QByteArray(R"({"state":"200","id":"att9"})")
                                         << "\"att9\"";
    QTest::newRow("attachment uploaded, no id") << "uploadAcesoryFile" << QByteArray(R"({"state":"200"})") << "\"\"";
    QTest::newRow("attachment deleted") << "deleteAcsoryFile" << QByteArray(R"({"state":"200"})") << "1";

    QTest::newRow("bound") << "checkProjBinded"
                           << QByteArray(R"({"state":"200","sum":"1","data":[{"operate_type":"2","company_id":"c1"}]})")
                           << "2|c1|";
    QTest::newRow("bound, sum differs") << "checkProjBinded"
                                        << QByteArray(R"({"state":"200","sum":"2","data":[{"operate_type":"2",)"
                                                      R"("company_id":"c1"}]})")
                                        << "0||";
    QTest::newRow("bound, sum as number") << "checkProjBinded"
                                          << QByteArray(R"({"state":"200","sum":1,"data":[{"operate_type":"2",)"
                                                        R"("company_id":"c1"}]})")
                                          << "0||";
    QTest::newRow("not bound") << "checkProjBinded" << QByteArray(R"({"state":"200","sum":"0","data":[]})") << "0||";
    QTest::newRow("bind") << "bindCompanyProject" << QByteArray(R"({"state":"200"})") << "true";
    QTest::newRow("bind, state 300") << "bindCompanyProject" << QByteArray(R"({"state":"300"})") << "false";
    QTest::newRow("unbind") << "unbindCompanyProject" << QByteArray(R"({"state":"200"})") << "true";

    QTest::newRow("temperatures in date order")
        << "getAvgTemplate"
        << QByteArray(R"({"state":"200","data":{"2026-01-03":{"temperature":3.5},"2026-01-01":{"temperature":-1},)"
                      R"("2026-01-02":{"temperature":"9"},"2025-12-31":{}}})")
        << "[0,-1,0,3.5]";
    QTest::newRow("temperatures, state is an error")
        << "getAvgTemplate" << QByteArray(R"({"state":"error","data":{"2026-01-01":{"temperature":2}}})") << "[2]";
    QTest::newRow("temperatures, no data") << "getAvgTemplate" << QByteArray(R"({"state":"200","data":[1,2]})") << "[]";
}

void tst_TableOperations::resultMapping()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply);
    QCOMPARE(run(op), result);
}

void tst_TableOperations::logLines_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("log"); // a line ending in "*" matches by its beginning
    const QString base = m_double.document().baseUrl();
    const QString transferError = "Error transferring *";
    struct Row
    {
        const char *op;
        QStringList log;
    };
    const Row network[] = {
        {"getProjTables", {"getProjTables reply error:: 401"}},
        {"uploadNewExcel", {"uploadNewExcel reply error:: 401 " + transferError}},
        {"saveTableRelationsUsr", {"saveTableRelationsUsr reply error:: 401"}},
        {"getTableRelationsUsr", {"getTableRelationsUsr reply error:: 401"}},
        {"downloadTable", {"downloadTable reply error:: 401"}},
        {"downloadTemplate",
            {"download url : " + base + "/api/v2/interface/modeltable/downloadTable?table_id=m1", transferError}},
        {"deleteTable", {"deleteTable reply error:: 401"}},
        {"editTableName", {"editTableName reply error:: 401"}},
        {"changeTableParent", {"ChangeParentNode:: 401"}},
        {"changeCounter", {}},
        {"getTemplateRelations", {"getTableRelations reply error:: 401"}},
        {"getTemplateCloseRelations", {"getTableRelations reply error:: 401"}},
        {"downloadAcsoryIDs", {"401"}},
        {"uploadAcesoryFile", {"att file reply error:: 401"}},
        {"downloadAcsoryFile", {"downloadAttid reply error:: 401"}},
        {"deleteAcsoryFile", {"att file reply error:: 401"}},
        {"downloadDivisionTree", {transferError}},
        {"checkProjBinded", {"401"}},
        {"bindCompanyProject", {}},
        {"unbindCompanyProject", {}},
        {"downloadTCFile", {"401"}},
        {"getAvgTemplate",
            {"get template url : " + m_double.weather().baseUrl() + "*", "get template error : 401 " + transferError}},
    };
    for (const Row &row : network)
        QTest::addRow("%s network", row.op) << row.op << 500 << QByteArray("{}") << row.log;

    const QByteArray ok = R"({"state":"200"})";
    QTest::newRow("changeTableParent reply")
        << "changeTableParent" << 200 << ok << QStringList {"ChangeParentNode:: " + QString::fromUtf8(ok)};
    QTest::newRow("changeCounter reply") << "changeCounter" << 200 << ok << QStringList();
    QTest::newRow("downloadTemplate short")
        << "downloadTemplate" << 200 << ok
        << QStringList {"download url : *", "responce size : 15", "download responce : " + QString::fromUtf8(ok),
               "download size : 15"};
    QTest::newRow("downloadTemplate written")
        << "downloadTemplate" << 200 << m_templateFile
        << QStringList {"download url : *", "responce size : " + QString::number(m_templateFile.size()),
               "download file success!"};
    QTest::newRow("downloadTemplate not a table file")
        << "downloadTemplate" << 200 << QByteArray(80, 'x') << QStringList {"download url : *", "responce size : 80"};
    QTest::newRow("downloadDivisionTree written")
        << "downloadDivisionTree" << 200 << QByteArray(R"({"state":"200"})") << QStringList {"download file success!"};
    QTest::newRow("getAvgTemplate reply")
        << "getAvgTemplate" << 200 << QByteArray("{\"state\"")
        << QStringList {"get template url : *", "get template responce : {\"state\"", "responce json error :*"};
}

void tst_TableOperations::logLines()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, log);
    script(op, reply, status);
    run(op);
    QCOMPARE(DebugLog::messages().size(), log.size());
    for (int i = 0; i < log.size(); ++i) {
        const QString &want = log.at(i);
        const bool matches = want.endsWith('*') ? DebugLog::messages().at(i).startsWith(want.chopped(1))
                                                : DebugLog::messages().at(i) == want;
        QVERIFY2(matches, qPrintable(DebugLog::messages().at(i) + " <> " + want));
    }
}

void tst_TableOperations::failedDownloadKeepsFile_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("result");
    const char *ops[][2] = {{"downloadTable", "-1"}, {"downloadTemplate", "0"}, {"downloadAcsoryFile", "-1"},
        {"downloadDivisionTree", "false"}, {"downloadTCFile", "-1"}};
    for (const auto &op : ops) {
        for (const char *failure : {"error reply", "empty body", "dropped connection", "server error"}) {
            // An attachment may hold anything: only the transport fails it.
            const bool anyContent = qstrcmp(op[0], "downloadAcsoryFile") == 0;
            if (anyContent && qstrcmp(failure, "error reply") == 0)
                continue;
            QTest::addRow("%s, %s", op[0], failure) << op[0] << failure << op[1];
        }
    }
}

void tst_TableOperations::failedDownloadKeepsFile()
{
    QFETCH(QString, op);
    QFETCH(QString, failure);
    QFETCH(QString, result);
    const QString target = targetOf(op);
    const QByteArray good = "the good copy";
    QVERIFY(writeFile(target, good));
    const Operation &o = operation(op);
    QByteArray body = R"({"state":"500","msg":"the file is not there"})";
    if (o.aes)
        body = DoubleCrypto::documentReply(body);
    if (failure == "empty body")
        body.clear();
    if (failure == "dropped connection") {
        const QByteArray whole = op == "downloadTable" ? m_tableFile : QByteArray(4096, 'x');
        m_double.document().setHandler(QLatin1String(o.path), [whole](const DocumentCall &) {
            DoubleHttpResponse r = DoubleHttpResponse::withBody(whole);
            r.dropAfter = whole.size() / 2;
            return r;
        });
    } else {
        script(op, body, failure == "server error" ? 500 : 200);
    }
    QCOMPARE(run(op), result);
    QCOMPARE(contents(target), good);
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")), QStringList());
}

void tst_TableOperations::oldFileCannotBeRemoved_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    const char *ops[][2] = {{"downloadTable", "-2"}, {"downloadTemplate", "0"}, {"downloadAcsoryFile", "-2"},
        {"downloadDivisionTree", "false"}, {"downloadTCFile", "-2"}};
    for (const auto &op : ops) {
        QTest::addRow("%s, read-only", op[0]) << op[0] << "read-only" << op[1];
        QTest::addRow("%s, held open elsewhere", op[0]) << op[0] << "refused" << op[1];
    }
}

void tst_TableOperations::oldFileCannotBeRemoved()
{
    QFETCH(QString, op);
    QFETCH(QString, how);
    QFETCH(QString, result);
    const QString target = targetOf(op);
    QVERIFY(writeFile(target, "old"));
    if (how == "read-only")
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
    else
        YDKFileReplacer::setRenameFunction([](const QString &, const QString &) { return false; });
    QByteArray body = op == "downloadTable" ? m_tableFile
        : op == "downloadTemplate"          ? m_templateFile
                                            : QByteArray(100, 'x');
    if (op == "downloadDivisionTree")
        body = R"({"state":"200","data":[]})";
    script(op, body);
    QCOMPARE(run(op), result);
    QCOMPARE(contents(target), QByteArray("old"));
}

void tst_TableOperations::templateThreshold_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::newRow("79 bytes") << QByteArray(79, 't') << 0;
    QTest::newRow("80 bytes, no table file") << QByteArray(80, 't') << 0;
    QTest::newRow("a table file") << m_templateFile << 1;
    // The length rule still holds for a table file.
    QTest::newRow("a table file under 80 bytes") << m_tableFile << 0;
}

void tst_TableOperations::templateThreshold()
{
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    const QString target = targetOf("downloadTemplate");
    QVERIFY(writeFile(target, "old template"));
    script("downloadTemplate", body);
    QCOMPARE(run("downloadTemplate").toInt(), result);
    QCOMPARE(contents(target), result == 1 ? body : QByteArray("old template"));
}

void tst_TableOperations::attachmentNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("written"); // below the attachment folder; empty: nothing
    QTest::newRow("plain") << "报告 1.pdf" << 1 << "报告 1.pdf";
    QTest::newRow("climbing out") << "../../evil" << 1 << "evil";
    QTest::newRow("absolute") << "/etc/evil.conf" << 1 << "evil.conf";
    QTest::newRow("backslashes") << "..\\..\\evil.txt" << 1 << "evil.txt";
    QTest::newRow("dot dot") << ".." << -1 << "";
    QTest::newRow("ends in a separator") << "sub/" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
}

void tst_TableOperations::attachmentNames()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, written);
    const QString attachments = m_dir->filePath("project/attFile/");
    QVERIFY(QDir().mkpath(attachments));
    script("downloadAcsoryFile", "attachment");
    QCOMPARE(YDKServerManager::instance()->downloadAcsoryFile("att1", name, attachments), result);
    QStringList everything;
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        everything << QDir(m_dir->path()).relativeFilePath(it.next());
    everything.sort();
    QStringList expected {"a#b&c%d+e.txt", "upload.ydk"};
    if (!written.isEmpty())
        expected << "project/attFile/" + written;
    expected.sort();
    QCOMPARE(everything, expected);
}

void tst_TableOperations::disclosureSubFolder()
{
    // A text's name is a plain file name: it never reaches into a sub-folder, even one that
    // exists, and nothing is asked of the service for it.
    YDKServerManager *client = YDKServerManager::instance();
    m_store->setDisclosureText("sub/17_5.txt", "交底内容");
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QCOMPARE(client->downloadTCFile("sub/17_5.txt", folder()), -1);
    QVERIFY(!QFile::exists(m_dir->filePath("sub/17_5.txt")));
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(client->downloadTCFile("missing.txt", folder()), -1);
}

void tst_TableOperations::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent then name") << QStringLiteral("../x");
    QTest::newRow("two parents") << QStringLiteral("../../escaped-table");
    QTest::newRow("six parents") << QStringLiteral("../../../../../../root-table");
    QTest::newRow("sub-folder") << QStringLiteral("a/b");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("self") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("300 characters") << QString(300, QLatin1Char('n'));
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("backslash") << QStringLiteral("\\x");
    QTest::newRow("line feed") << QStringLiteral("a\nb");
}

// Every operation that turns a name from the service into a path refuses the name: its failure
// value, and nothing appears anywhere in the scratch tree (the project's folders included).
void tst_TableOperations::hostileNames()
{
    QFETCH(QString, name);
    // The service would hand out a real table, template, text and attachment under any name.
    for (const char *path : {"table/downloadTable", "modeltable/downloadTable", "downloadTechnical"})
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/") + path, m_templateFile);
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/download"), "attachment");
    m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/getProTable"),
        DoubleCrypto::documentReply(
            QJsonDocument(QJsonObject {{"state", "200"},
                              {"data", QJsonArray {QJsonObject {{"tableId", name}}, QJsonObject {{"tableId", "t2"}}}}})
                .toJson()));

    const QString scratch = m_dir->path() + QStringLiteral("/deep/er/still/more/levels/to/go");
    QVERIFY(QDir().mkpath(scratch + "/program"));
    platform::setProgramFolderOverride(scratch + "/program");
    auto listing = [&] {
        QStringList all;
        QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    YDKProjectInfo plain;
    plain.userId = QStringLiteral("u1");
    plain.proId = QStringLiteral("p1");
    YDKProject project(plain);
    // The project's template folder exists before, as after any template lookup.
    QVERIFY(!project.projectData()->templateFilePath(QStringLiteral("m1")).isEmpty());
    const QStringList before = listing();

    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->downloadTable(name, project.readPath(), QString()), -1);
    QCOMPARE(client->downloadTCFile(name, project.editPath()), -1);
    // An attachment keeps only the last part of its name, which must pass the rule itself.
    const QString lastPart
        = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    QCOMPARE(
        client->downloadAcsoryFile("att1", name, project.attFilePath()), YDKServiceName::isPlain(lastPart) ? 1 : -1);
    const QString templateFile = project.projectData()->templateFilePath(name);
    QVERIFY(templateFile.isEmpty());
    QCOMPARE(client->downloadTemplate(QStringLiteral("m1"), templateFile), 0);
    QVERIFY_EXCEPTION_THROWN(YDKProjectManager::instance()->tableFilePath(&project, name), YDKException);
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
    QVERIFY(tables);
    QCOMPARE(tables->size(), 1);
    QCOMPARE(tables->first().tableId, QStringLiteral("t2"));

    // A project or user id that would leave the program folder gets no folders at all.
    for (bool asUser : {false, true}) {
        YDKProjectInfo hostile = plain;
        (asUser ? hostile.userId : hostile.proId) = name;
        QVERIFY(!YDKProject::acceptsIds(hostile));
        YDKProject refused(hostile);
        QVERIFY(refused.editPath().isEmpty());
        // The template folder is named by the project id alone.
        QCOMPARE(refused.projectData()->templateFilePath(QStringLiteral("m1")).isEmpty(), !asUser);
    }

    QStringList after = listing();
    after.removeAll(project.attFilePath() + lastPart);
    QCOMPARE(after, before);
    platform::setProgramFolderOverride(QString());
}

void tst_TableOperations::divisionTreeLocation_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("location");
    QTest::newRow("national whatever the region") << 1 << 33 << QStringLiteral("全国");
    QTest::newRow("national, no region") << 1 << -1 << QStringLiteral("全国");
    QTest::newRow("province") << 0 << 33 << regionName(33);
    QTest::newRow("no region") << 2 << -1 << QString();
}

void tst_TableOperations::divisionTreeLocation()
{
    QFETCH(int, type);
    QFETCH(int, region);
    QFETCH(QString, location);
    const QByteArray tree = QStringLiteral(R"({"state":"200","data":[{"id":"1","name":"地基与基础"}]})").toUtf8();
    m_store->setDivisionTree(type, location, tree);
    const QString path = m_dir->filePath("division.json");
    QVERIFY(YDKServerManager::instance()->downloadDivisionTree(path, type, YDKRegion(region)));
    QCOMPARE(m_double.document().calls().first().request.queryValue("location"), location);
    QVERIFY(m_double.document().calls().first().request.hasQueryKey("location"));
    // The decrypted text is stored as the service sent it.
    QCOMPARE(contents(path), tree);
}

void tst_TableOperations::uploadWithoutWaiting()
{
    // The service holds the reply back: the call returns at once and the table still arrives.
    const QString path = QStringLiteral("/api/v2/interface/table/uploadTable");
    m_double.document().setSilent(path);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(YDKServerManager::instance()->uploadNewExcel(
                 "t1", "x", "m8", "p1", 5, "f1", "m0", 1, m_dir->filePath("upload.ydk"), true),
        1);
    QVERIFY(clock.elapsed() < 2000);
    QTRY_COMPARE(m_double.document().calls().size(), 1);
    QCOMPARE(m_double.document().calls().at(0).request.path, path.toLatin1());
}

void tst_TableOperations::tablesThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    m_store->addProject(project);
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->getProjTables("p1", "123"), static_cast<QList<YDKDirectoryTreeNodeInfo> *>(nullptr));

    const QString name = QStringLiteral("检验批#1&2 %20+");
    const QString upload = m_dir->filePath("upload.ydk");
    QCOMPARE(client->uploadNewExcel("t1", name, "m9", "p1", 4, "f1", "m0", 7, upload, false), 1);
    QCOMPARE(client->uploadNewExcel("t2", "二", "m8", "p1", 5, "f1", "m0", 1, upload, false), 1);
    QCOMPARE(client->uploadNewExcel("t3", "x", "m8", "nope", 5, "f1", "m0", 1, upload, false), -1);
    QCOMPARE(
        client->uploadNewExcel("t4", "x", "m8", "p1", 5, "f1", "m0", 1, m_dir->filePath("missing.ydk"), false), -1);
    QCOMPARE(m_double.document().calls().size(), 4); // nothing sent for the unreadable file
    QCOMPARE(m_store->table("t1")->userRelations, QString());

    // Uploaded and downloaded, the file is byte for byte the same.
    const QString read = m_dir->filePath("read/");
    QVERIFY(QDir().mkpath(read));
    QCOMPARE(client->downloadTable("t1", read, QString()), 1);
    QCOMPARE(contents(read + "t1.ydk"), m_tableFile);
    QByteArray part1, part2;
    QVERIFY(readTableFile(read + "t1.ydk", part1, part2));
    QCOMPARE(part1, QByteArray("<sheet>表</sheet>"));

    QCOMPARE(client->editTableName("t2", QStringLiteral("改#&%25")), 1);
    QCOMPARE(client->editTableName("t2", QStringLiteral(" ")), -1);
    QCOMPARE(client->changeTableParent("t2", "f9"), 1);
    QCOMPARE(client->changeTableParent("nope", "f9"), -1);
    QCOMPARE(client->changeCounter("t2", 12), 1);
    QCOMPARE(client->saveTableRelationsUsr("t1", {"t2", "t3"}), 1);
    QCOMPARE(client->getTableRelationsUsr("t1"), (QStringList {"t2", "t3"}));
    QCOMPARE(client->saveTableRelationsUsr("t1", {}), 1);
    QCOMPARE(client->getTableRelationsUsr("t1"), QStringList {""});
    QCOMPARE(client->saveTableRelationsUsr("nope", {"t1"}), -1);
    QCOMPARE(client->deleteTable("t1"), 1);
    QCOMPARE(client->deleteTable("t1"), -1);

    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
    QVERIFY(tables);
    QCOMPARE(tables->size(), 2);
    QCOMPARE(tables->at(0).tableName, name);
    QCOMPARE(tables->at(0).modelId, QStringLiteral("m9"));
    QCOMPARE(tables->at(0).tableCounter, 7);
    QVERIFY(!tables->at(0).visible);
    QCOMPARE(tables->at(1).tableName, QStringLiteral("改#&%25"));
    QCOMPARE(tables->at(1).parentId, QStringLiteral("f9"));
    QCOMPARE(tables->at(1).tableCounter, 12);
    QVERIFY(tables->at(1).visible);

    // A deleted table is no file: the service's error text leaves the local copy alone.
    QCOMPARE(client->downloadTable("t1", read, QString()), -1);
    QCOMPARE(contents(read + "t1.ydk"), m_tableFile);

    QByteArray sheet;
    for (int i = 0; i < 400; ++i)
        sheet += QByteArray::number(i * 7919 % 1009);
    const QByteArray templateFile = tableFileBytes(sheet, "<config/>");
    QVERIFY(templateFile.size() >= 80);
    m_store->setTemplateFile("m9", templateFile);
    QCOMPARE(client->downloadTemplate("m9", m_dir->filePath("m9.ydk")), 1);
    QCOMPARE(contents(m_dir->filePath("m9.ydk")), templateFile);
    QCOMPARE(client->downloadTemplate("m7", m_dir->filePath("m7.ydk")), 0);
    m_store->setTemplateRelations("m9", {{"m1", "甲"}, {"m1", "乙"}}, false);
    m_store->setTemplateRelations("m9", {{"m2", "丙"}}, true);
    QCOMPARE(mapText(client->getTemplateRelations("m9")), QStringLiteral("{m1=乙,m1=甲}"));
    QCOMPARE(mapText(client->getTemplateCloseRelations("m9")), QStringLiteral("{m2=丙}"));
}

void tst_TableOperations::attachmentsThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    DocumentStore::Table table;
    table.id = QStringLiteral("t1");
    table.projectId = QStringLiteral("p1");
    m_store->addTable(table);
    YDKServerManager *client = YDKServerManager::instance();

    const QString odd = m_dir->filePath("a#b&c%d+e.txt");
    const QString id = client->uploadAcesoryFile("t1", odd, "p1");
    QVERIFY(!id.isEmpty());
    QCOMPARE(m_store->attachments().first().name, QStringLiteral("a#b&c%d+e.txt"));
    QVERIFY(client->uploadAcesoryFile("t1", odd, "p2").isNull());
    QVERIFY(client->uploadAcesoryFile("t1", m_dir->filePath("missing"), "p1").isNull());
    const QString second = client->uploadAcesoryFile("t1", m_dir->filePath("upload.ydk"), "p1");

    QMultiMap<QString, QString> attachments;
    QCOMPARE(client->downloadAcsoryIDs("t1", "123", attachments), 1);
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments.value(id), QStringLiteral("a#b&c%d+e.txt"));

    const QString attFolder = m_dir->filePath("attFile/");
    QVERIFY(QDir().mkpath(attFolder));
    QCOMPARE(client->downloadAcsoryFile(id, attachments.value(id), attFolder), 1);
    QCOMPARE(contents(attFolder + "a#b&c%d+e.txt"), QByteArray("attachment bytes"));
    QCOMPARE(client->downloadAcsoryFile("nope", "x", attFolder), -1);

    QCOMPARE(client->deleteAcsoryFile(id), 1);
    QCOMPARE(client->deleteAcsoryFile(id), -1);
    QCOMPARE(client->deleteAcsoryFile(second), 1);
    QMultiMap<QString, QString> none;
    QCOMPARE(client->downloadAcsoryIDs("t1", "123", none), -1);
    QVERIFY(none.isEmpty());
}

void tst_TableOperations::bindingsAndWeatherThroughTheStore()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->checkProjBinded("p1").company_id, QString());
    QVERIFY(client->bindCompanyProject("p1", QStringLiteral("工程 #1&"), "138 0000", "c&1"));
    QVERIFY(!client->bindCompanyProject("p1", "x", "1", "c2"));
    QCOMPARE(m_store->bindings().value("p1").projectName, QStringLiteral("工程 #1&"));
    const ProjBindInfo bound = client->checkProjBinded("p1");
    QCOMPARE(bound.company_id, QStringLiteral("c&1"));
    QCOMPARE(bound.operate_type, 1);
    QVERIFY(!client->unbindCompanyProject("p1", "c2"));
    QVERIFY(client->unbindCompanyProject("p1", "c&1"));
    QCOMPARE(client->checkProjBinded("p1").company_id, QString());

    const QString place = QStringLiteral("武汉");
    m_store->setTemperature(place, QDate(2026, 1, 3), 3.5);
    m_store->setTemperature(place, QDate(2025, 12, 31), -2);
    m_store->setTemperature(place, QDate(2026, 1, 1), 0.25);
    m_store->setTemperature(place, QDate(2026, 1, 9), 20);
    QCOMPARE(client->getAvgTemplate(place, "2025-12-31", "2026-01-03"), (QVector<double> {-2, 0.25, 3.5}));
    QCOMPARE(client->getAvgTemplate(place, "2026-02-01", "2026-01-03"), QVector<double>());
}

QTEST_GUILESS_MAIN(tst_TableOperations)
#include "tst_tableoperations.moc"
