/*
 * Gives the table-operation tests a common way to script, run and compare client calls by
 * operation name. script() sets the reply at the path listed for the name, run() makes the call
 * with fixed arguments and returns its result as text, and targetOf() tells which file a download
 * writes. initTestCase() builds the file contents used throughout and points the client at both
 * service doubles, while init() gives each test a new folder and document store. The names are
 * plain strings, so the table, run() and targetOf() have to spell them alike.
 */
#include "TableOperationsTest.h"

#include "DebugLog.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "YDKConstants.h"
#include "YDKFileReplacer.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKUserManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tableops;

namespace {

// The flag says whether script() enciphers the reply, and the last field which double serves it. A
// new row also needs a branch in run(), and one in targetOf() if the operation writes a file.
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

// Keeps null and empty apart, null against "", which a plain QString comparison treats as equal.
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

} // namespace

namespace tableops {

const Operation &operation(const QString &name)
{
    return findOperation(kOperations, name);
}

QString mapText(const QMultiMap<QString, QString> &map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + '=' + it.value();
    // Sorting makes the text independent of the order in which equal keys were inserted: a=1, b=2,
    // a=0 becomes {a=0,a=1,b=2}.
    std::sort(parts.begin(), parts.end());
    return QLatin1Char('{') + parts.join(',') + QLatin1Char('}');
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is there but empty.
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
    // The folder is deleted on return, so the bytes are read back before that. A failed write
    // gives an empty array, which initTestCase() checks for.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ydk");
    return writeTableFile(part1, part2, path) ? contents(path) : QByteArray();
}

} // namespace tableops

void tst_TableOperations::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    m_tableFile = tableFileBytes("<sheet>表</sheet>", "<config/>");
    QVERIFY(!m_tableFile.isEmpty());
    // The two files lie on either side of the 80-byte length rule: this one has to stay below it
    // and the template has to reach it.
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
    // Replacing the folder object deletes the previous folder, so files written by one test are
    // not seen by the next.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(m_dir->filePath("upload.ydk"), m_tableFile));
    // The name holds characters with a meaning in URLs. uploadAcesoryFile sends this file, so its
    // name has to be encoded properly.
    QVERIFY(writeFile(m_dir->filePath("a#b&c%d+e.txt"), "attachment bytes"));
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_store->installWeather(m_double.weather());
    m_double.document().clearCalls();
    m_double.weather().clearCalls();
    // The records are emptied last, so that a test sees only the calls and messages it causes
    // itself.
    DebugLog::messages().clear();
}

void tst_TableOperations::cleanup()
{
    // Runs after a failed test too, so a rename function set by one test does not reach the next.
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

// Callers pass the reply as plain text for every operation; the table decides whether it is
// enciphered, so a test does not need to know which form the client expects.
void tst_TableOperations::script(const QString &name, const QByteArray &reply, int status)
{
    serviceOf(name).setRawReply(
        QLatin1String(operation(name).path), operation(name).aes ? DoubleCrypto::documentReply(reply) : reply, status);
}

// An operation that writes no file gives a null string. The names are appended directly, so
// folder() has to end with a slash.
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

// The arguments are fixed and agree with targetOf(), for example t1 with t1.ydk. Turning every
// result into text lets calls with different return types be compared in the same way.
QString tst_TableOperations::run(const QString &name)
{
    YDKServerManager *client = YDKServerManager::instance();
    const QString t1 = QStringLiteral("t1");
    if (name == "getProjTables") {
        // The caller owns the returned list, so it is held in a unique_ptr. A null pointer gives
        // null, an empty list [].
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(client->getProjTables("p1", "123"));
        if (!tables)
            return QStringLiteral("null");
        QStringList parts;
        for (const YDKDirectoryTreeNodeInfo &n : *tables) {
            // The order of the fields is part of the expected text. An empty field still keeps its
            // place between two bars.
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
    // This call takes the full path of the file, whereas downloadTable() takes only the folder and
    // names the file itself.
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
        // The entry put in beforehand shows what the call does with the caller's map: if it leaves
        // the map alone, the text ends in {old=kept}.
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
        // QString::number() keeps six significant digits, so 12.3456789 would appear as 12.3457.
        for (double t : client->getAvgTemplate(QStringLiteral("武汉"), "2026-01-01", "2026-01-03"))
            parts << QString::number(t);
        return QLatin1Char('[') + parts.join(',') + QLatin1Char(']');
    }
    // Reached when no branch matches the name, so a misspelt operation shows up as a wrong result.
    return QStringLiteral("?");
}
