/*
 * Checks how YDKServerManager creates, lists, updates and deletes project works and positions, and
 * how YDKPositionManager keeps its list in step with those calls. The client talks to a local
 * document service double, answered by a DocumentStore or by a reply from script(). The
 * data-driven tests go through run(), which performs an operation by name and turns its result
 * into text, so that null, empty and filled results can be compared in one column. The registry
 * tests call the managers directly and count requests. init() renews the store before a row and
 * cleanup() releases the position manager, so no cached list passes from one row to the next.
 */
#include "DebugLog.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKPositionManager.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtTest>

namespace {

using Operation = ServiceOperation;

// Name used by the tests, path below the interface root, and whether the reply is encrypted. Works
// and positions share the create and list paths, so a script for createProjWork also answers
// createPosition.
const Operation kOperations[] = {
    {"createProjWork", "proj/createProWork", true},
    {"getProWorkList", "proj/getProWorkList", true},
    {"delProWork", "proj/delProWork", true},
    {"updateProWork", "proj/updateProWork", false},
    {"createPosition", "proj/createProWork", true},
    {"getPositionList", "proj/getProWorkList", true},
    {"createPositions", "createPosition", false},
    {"deleteAllPositions", "delPosition/all", false},
};

// The names are those that run() accepts. An operation added to a data table needs an entry here
// as well as a branch there.
const Operation &operation(const QString &name)
{
    return findOperation(kOperations, name);
}

QString pathOf(const QString &name)
{
    return documentPath(operation(name).path);
}

const QString kTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Division, SubDivision and table_id stay at their defaults and BreakDown is set to a null string,
// because the client treats them differently: the first three go out as the text "null", BreakDown
// goes out empty. The "#" in the position exercises the escaping.
YDKProjWorkInfo sampleWork()
{
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.BreakDown = QString();
    work.WorkPosition = QStringLiteral("A#1");
    work.create_date = QDateTime::fromString(QStringLiteral("2024-03-01 08:00:00"), kTime);
    return work;
}

// One line per work, with "-" for a date that is not valid. The related tables stand in
// parentheses, which shows an empty entry between two others as "(t2;;t3)". An empty list and a
// list with one empty string both print "()".
QString workText(const YDKProjWorkInfo *w)
{
    return QStringList {w->id, w->pro_id, w->Division, w->SubDivision, w->BreakDown, w->WorkPosition,
        w->create_date.isValid() ? w->create_date.toString(kTime) : QStringLiteral("-"),
        w->end_date.isValid() ? w->end_date.toString(kTime) : QStringLiteral("-"), w->table_id,
        QLatin1Char('(') + w->RelationTables.join(QLatin1Char(';')) + QLatin1Char(')'), w->visible ? "shown" : "hidden"}
        .join('|');
}

// Takes ownership: the records and the list are deleted here, so the caller must not use the
// pointer again. A null list gives "null" and an empty one "[]", two results the client uses for
// different cases.
template<typename Record> QString listText(QList<Record *> *list, QString (*describe)(const Record *))
{
    if (!list)
        return QStringLiteral("null");
    QStringList parts;
    for (const Record *r : *list)
        parts << describe(r);
    // The parts already hold copies of the text, so the records can go now. Deleting the list
    // alone would leak them.
    qDeleteAll(*list);
    delete list;
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Prints the name as the record holds it, with "#" still written as "%23", and posState as "work"
// or "position".
QString positionText(const YDKPosition *p)
{
    return QStringList {
        p->id, p->pro_id, p->WorkPosition, p->posState ? "work" : "position", QString::number(p->posType)}
        .join('|');
}

// Qt compares a null QString as equal to an empty one. The quotes make the difference visible,
// which the failure table needs for createPositions: null after a network error, "" after a
// refusal.
QString quoted(const QString &text)
{
    return text.isNull() ? QStringLiteral("null") : QLatin1Char('"') + text + QLatin1Char('"');
}

// Maps an operation name to a client call with fixed arguments and returns the result as text.
// These arguments appear in the targets and bodies of requestFrames_data, so both must be changed
// together.
QString run(const QString &name)
{
    YDKServerManager *client = YDKServerManager::instance();
    const QString proj = QStringLiteral("p1");
    if (name == "createProjWork") {
        // A local copy is needed because the client writes the prepared values back into the
        // record it is given.
        YDKProjWorkInfo work = sampleWork();
        return quoted(client->createProjWork(proj, work));
    }
    if (name == "getProWorkList")
        return listText<YDKProjWorkInfo>(client->getProWorkList(proj), workText);
    if (name == "delProWork")
        return client->delProWork(QStringLiteral("w1")) ? QStringLiteral("true") : QStringLiteral("false");
    if (name == "updateProWork") {
        YDKProjWorkInfo work = sampleWork();
        return client->updateProWork(work) ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (name == "createPosition") {
        // Also passed by reference and rewritten: "B#" becomes "B%23".
        QString position = QStringLiteral("B#");
        return quoted(client->createPosition(proj, position));
    }
    if (name == "getPositionList")
        return listText<YDKPosition>(client->getPositionList(proj), positionText);
    if (name == "createPositions")
        return quoted(
            client->createPositions(proj, QStringLiteral(R"({"floor":"floor","isParent":"false","name":"1层"})")));
    if (name == "deleteAllPositions")
        return QString::number(client->deleteAllPositions(proj));
    // No expected result is "?", so a mistyped name fails in the tests that compare the result.
    return QStringLiteral("?");
}

// Reads the registry's list of "p1", loading it if that has not happened yet, which may send a
// request. The list stays the registry's property and is not deleted here, unlike the lists the
// client returns. No list gives no names.
QStringList registryNames()
{
    QStringList names;
    if (QList<YDKPosition *> *list = YDKPositionManager::instance()->positionList(QStringLiteral("p1"), false)) {
        for (const YDKPosition *p : *list)
            names << p->id + QLatin1Char('=') + p->WorkPosition + (p->posState ? "(work)" : "");
    }
    return names;
}

} // namespace

class tst_WorkOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void preparedRecord();
    void failureValues_data();
    void failureValues();
    void resultMapping_data();
    void resultMapping();
    void registryFollowsConfirmedChanges();
    void registryWithoutList();
    void registryAddsPositions();
    void registryDeletesStandalonePositions();
    void workSurvivesTheService();
    void commonPositions();

private:
    void script(const QString &name, const QByteArray &json, int status = 200);
    void addProject(const QStringList &positions, const QStringList &works);

    ServiceDouble m_double;
    // Replaced before every row, while the double keeps running; install() connects the new store
    // to it.
    std::unique_ptr<DocumentStore> m_store;
};

void tst_WorkOperations::initTestCase()
{
    QVERIFY(m_double.start());
    // Set before the client is first used, so its requests reach the double.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DebugLog::install();
}

void tst_WorkOperations::init()
{
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    DebugLog::messages().clear();
}

void tst_WorkOperations::cleanup()
{
    // The registry caches its list. Without this release a later test would see the positions of
    // an earlier one and miss the request it expects.
    YDKPositionManager::release();
}

void tst_WorkOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// Replaces the answer for the path of an operation until install() is called again. The JSON is
// encrypted for operations marked so in kOperations, since the client decrypts those replies
// before reading them.
void tst_WorkOperations::script(const QString &name, const QByteArray &json, int status)
{
    m_double.document().setRawReply(
        pathOf(name), operation(name).aes ? DoubleCrypto::documentReply(json) : json, status);
}

// Project "p1" with standalone positions s1, s2 ... and works w1, w2 ... of those names.
void tst_WorkOperations::addProject(const QStringList &positions, const QStringList &works)
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    // Numbering starts at 1 in every call, so a second call reuses s1 and w1. Remove the earlier
    // records with these ids first, as registryDeletesStandalonePositions does with its standalone
    // ones.
    for (int i = 0; i < positions.size(); ++i) {
        DocumentStore::Work p;
        p.id = QStringLiteral("s%1").arg(i + 1);
        p.projectId = project.id;
        p.workPosition = positions.at(i);
        // The text "null" in all three fields is what marks a record as a standalone position.
        p.division = p.subDivision = p.breakDown = QStringLiteral("null");
        m_store->addWork(p);
    }
    for (int i = 0; i < works.size(); ++i) {
        DocumentStore::Work w;
        w.id = QStringLiteral("w%1").arg(i + 1);
        w.projectId = project.id;
        w.workPosition = works.at(i);
        // A real division is enough to make the record a work, even with the other two fields
        // "null".
        w.division = QStringLiteral("主体");
        w.subDivision = w.breakDown = QStringLiteral("null");
        m_store->addWork(w);
    }
}

void tst_WorkOperations::requestFrames_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("contentType");
    const QByteArray api = "/api/v2/interface/";
    // Shared by create and update. "A#1" is escaped twice: the client first writes "#" as "%23",
    // then the query encoding turns "%" into "%25", which gives "A%25231". The end date is not set
    // and goes out empty.
    const QByteArray work = "&division=null&sub_division=null&break_down=&work_position=A%2523"
                            "1&create_date=2024-03-01%2008%3A00%3A00&end_date=&table_id=null&relation_tables=null";
    QTest::newRow("createProjWork") << "createProjWork" << QByteArray("GET")
                                    << api + "proj/createProWork?pro_id=p1" + work << QByteArray() << true;
    QTest::newRow("getProWorkList") << "getProWorkList" << QByteArray("GET") << api + "proj/getProWorkList?pro_id=p1"
                                    << QByteArray() << false;
    QTest::newRow("delProWork") << "delProWork" << QByteArray("GET") << api + "proj/delProWork?id=w1" << QByteArray()
                                << true;
    QTest::newRow("updateProWork") << "updateProWork" << QByteArray("GET") << api + "proj/updateProWork?id=w1" + work
                                   << QByteArray() << true;
    // Unlike a work, a position sends the text "null" for break_down and for both dates.
    QTest::newRow("createPosition") << "createPosition" << QByteArray("GET")
                                    << api
            + "proj/createProWork?pro_id=p1&division=null&sub_division=null"
              "&break_down=null&work_position=B%2523&create_date=null&end_date=null&table_id=null&relation_tables=null"
                                    << QByteArray() << true;
    QTest::newRow("getPositionList") << "getPositionList" << QByteArray("GET") << api + "proj/getProWorkList?pro_id=p1"
                                     << QByteArray() << false;
    // The JSON text travels percent-encoded in a form body, with the project id in front of it.
    // deleteAllPositions is a POST too, but carries its project id in the target and has no body.
    QTest::newRow("createPositions") << "createPositions" << QByteArray("POST") << api + "createPosition"
                                     << "id=p1&json="
            + percent(QStringLiteral(R"({"floor":"floor","isParent":"false","name":"1层"})"))
                                     << true;
    QTest::newRow("deleteAllPositions") << "deleteAllPositions" << QByteArray("POST")
                                        << api + "delPosition/all?proid=p1" << QByteArray() << true;
}

void tst_WorkOperations::requestFrames()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(bool, contentType);
    // The result is ignored: the store has no project here, and only the request matters.
    run(op);
    const QList<DocumentCall> &calls = m_double.document().calls();
    // Exactly one request is allowed, so an extra lookup by the client would show up here.
    QCOMPARE(calls.size(), 1);
    const DocumentCall &call = calls.first();
    QCOMPARE(call.request.method, method);
    QCOMPARE(call.request.target, target);
    QCOMPARE(call.request.body, body);
    QVERIFY2(call.tokenValid, qPrintable(call.token));
    // In the table only the two list operations go out without this header.
    QCOMPARE(call.request.hasHeader("Content-Type"), contentType);
}

void tst_WorkOperations::preparedRecord()
{
    // The caller's record keeps what was sent, refused or not.
    script("createProjWork", R"({"state":"500"})");
    YDKProjWorkInfo work = sampleWork();
    // A list holding one null string is sent as "null", the same as for the untouched sample
    // record.
    work.RelationTables = QStringList {QString()};
    QCOMPARE(YDKServerManager::instance()->createProjWork(QStringLiteral("p1"), work), QString(""));
    QCOMPARE(work.Division, QStringLiteral("null"));
    QCOMPARE(work.SubDivision, QStringLiteral("null"));
    QCOMPARE(work.table_id, QStringLiteral("null"));
    QCOMPARE(work.BreakDown, QString());
    // The caller's own string now holds "%23" for "#". Code that uses the record again must set
    // the plain name first if it needs it.
    QCOMPARE(work.WorkPosition, QStringLiteral("A%231"));
    QVERIFY(m_double.document().calls().first().request.target.endsWith("&relation_tables=null"));

    // Needed so that first() below finds the second request and not the refused one.
    m_double.document().clearCalls();
    work.RelationTables = QStringList {"t1", "t2"};
    // One day after 2024-03-01 08:00:00, so the query must carry 2024-03-02 08:00:00.
    work.end_date = work.create_date.addDays(1);
    YDKServerManager::instance()->createProjWork(QStringLiteral("p1"), work);
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.queryValue("relation_tables"), QStringLiteral("t1,t2"));
    QCOMPARE(request.queryValue("end_date"), QStringLiteral("2024-03-02 08:00:00"));
    // Already escaped: the "%" of "%23" goes as it is, not as a second "#".
    QCOMPARE(request.queryValue("work_position"), QStringLiteral("A%231"));

    QString position = QStringLiteral("C#2");
    YDKServerManager::instance()->createPosition(QStringLiteral("p1"), position);
    // The position name is rewritten as well, although the script for the shared path still
    // answers with state 500.
    QCOMPARE(position, QStringLiteral("C%232"));
}

// Runs every operation through three failures: HTTP 500, a body that is not JSON, and a readable
// reply with state 500. The last two give the same result, while a network error differs for
// createPositions (null instead of "") and for deleteAllPositions (0 instead of -1).
void tst_WorkOperations::failureValues_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("log");
    const QByteArray html = "<html>busy</html>";
    // Carries ids and an empty list on purpose. A client that skipped the state check would return
    // "x9", "c9" or "[]" instead of the failure value.
    const QByteArray refused = R"({"state":"500","id":"x9","contactid":"c9","sum":"0","data":[]})";
    // The three middle fields are the results as run() prints them; networkLog is what must be
    // logged after HTTP 500.
    struct Row
    {
        const char *op;
        const char *network;
        const char *badJson;
        const char *otherState;
        QStringList networkLog;
    };
    const Row rows[] = {
        {"createProjWork", "\"\"", "\"\"", "\"\"", {"createProWork:: 401"}},
        {"getProWorkList", "null", "null", "null", {"401"}},
        {"delProWork", "false", "false", "false", {"delProWork:: 401"}},
        {"updateProWork", "false", "false", "false", {"updateProWork:: 401"}},
        {"createPosition", "\"\"", "\"\"", "\"\"", {"createPosition:: 401"}},
        {"getPositionList", "null", "null", "null", {"getPositionList reply error:: 401"}},
        {"createPositions", "null", "\"\"", "\"\"", {}},
        {"deleteAllPositions", "0", "-1", "-1", {}},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s network", row.op) << row.op << 500 << refused << row.network << row.networkLog;
        QTest::addRow("%s bad JSON", row.op) << row.op << 200 << html << row.badJson << QStringList();
        QTest::addRow("%s other state", row.op) << row.op << 200 << refused << row.otherState << QStringList();
    }
}

void tst_WorkOperations::failureValues()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QStringList, log);
    // Makes the registry ask for its list now, while the store still answers. It finds no project
    // and does not ask again later, so the script below serves only the operation under test.
    QCOMPARE(YDKPositionManager::instance()->positionList(QStringLiteral("p1"), false), nullptr);
    // Drops whatever the lookup above may have logged.
    DebugLog::messages().clear();
    script(op, reply, status);
    QCOMPARE(run(op), result);
    // The log is compared for the network rows only; the other rows check just the result.
    if (status != 200)
        QCOMPARE(DebugLog::messages(), log);
}

void tst_WorkOperations::resultMapping_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    // Five entries, of which only s1 has the text "null" in all three fields and is therefore a
    // standalone position. The entry with id 7 has a BreakDown, w3 has JSON nulls that become
    // empty strings, and w4 lacks only a proper Division, so these count as works.
    const QByteArray collection = R"({"state":"200","sum":"5","data":[
        {"id":"w1","pro_id":"p1","Division":"主体","SubDivision":"砌体","BreakDown":"砖","WorkPosition":"A%231",
         "table_id":"t1","RelationTables":"t2,,t3","create_date":"2024-03-01 08:00:00","end_date":"2024-03-02"},
        {"id":"s1","pro_id":"p1","Division":"null","SubDivision":"null","BreakDown":"null","WorkPosition":"B%23"},
        {"id":7,"Division":"null","SubDivision":"null","BreakDown":"砖","RelationTables":"null"},
        {"id":"w3","Division":null,"SubDivision":null,"BreakDown":null,"RelationTables":""},
        {"id":"w4","Division":"null","SubDivision":"x","BreakDown":"null"}]})";
    // s1 is left out and "A%231" is shown as "A#1". The end date has no time, does not match the
    // format and prints as "-". "t2,,t3" keeps its empty middle entry, and the numeric id becomes
    // "7".
    QTest::newRow("works") << "getProWorkList" << collection
                           << "[w1|p1|主体|砌体|砖|A#1|2024-03-01 08:00:00|-|t1|(t2;;t3)|shown, "
                              "7||null|null|砖||-|-||(null)|shown, w3||||||-|-||()|shown, "
                              "w4||null|x|null||-|-||()|shown]";
    // The position list keeps all five entries and leaves "%23" as it is. Missing members become
    // empty strings.
    QTest::newRow("positions") << "getPositionList" << collection
                               << "[w1|p1|A%231|work|0, s1|p1|B%23|position|0, 7|||work|0, w3|||work|0, "
                                  "w4|||work|0]";
    QTest::newRow("empty collection") << "getProWorkList" << QByteArray(R"({"state":"200","sum":"0","data":[]})")
                                      << "[]";
    QTest::newRow("no positions") << "getPositionList" << QByteArray(R"({"state":"200","sum":"0","data":[]})") << "[]";
    // Both rows send "sum" as a number: 0 is accepted with empty data, while 1 with one entry is
    // refused.
    QTest::newRow("sum as number, empty data")
        << "getProWorkList" << QByteArray(R"({"state":"200","sum":0,"data":[]})") << "[]";
    QTest::newRow("sum as number") << "getPositionList" << QByteArray(R"({"state":"200","sum":1,"data":[{"id":"s1"}]})")
                                   << "null";
    // A sum that does not match the number of entries makes the whole reply invalid: no part of
    // the list is returned.
    QTest::newRow("sum short of the list")
        << "getProWorkList" << QByteArray(R"({"state":"200","sum":"1","data":[{"id":"w1"},{"id":"w2"}]})") << "null";
    // The sum is checked against the entries received, before standalone positions are dropped.
    // One entry with sum 1 is valid although no work remains.
    QTest::newRow("only positions") << "getProWorkList" << QByteArray(R"({"state":"200","sum":"1","data":[
        {"id":"s1","Division":"null","SubDivision":"null","BreakDown":"null"}]})")
                                    << "[]";

    QTest::newRow("created") << "createProjWork" << QByteArray(R"({"state":"200","id":"w9"})") << "\"w9\"";
    // A new id must come as text. A numeric one gives an empty string, whereas the lists above
    // accept a numeric id.
    QTest::newRow("created, id as number") << "createProjWork" << QByteArray(R"({"state":"200","id":9})") << "\"\"";
    QTest::newRow("position created") << "createPosition" << QByteArray(R"({"state":"200","id":"s9"})") << "\"s9\"";
    QTest::newRow("deleted") << "delProWork" << QByteArray(R"({"state":"200"})") << "true";
    QTest::newRow("updated") << "updateProWork" << QByteArray(R"({"state":"200"})") << "true";
    QTest::newRow("update, state 300") << "updateProWork" << QByteArray(R"({"state":"300"})") << "false";
    QTest::newRow("common position") << "createPositions" << QByteArray(R"({"state":"200","contactid":"c1"})")
                                     << "\"c1\"";
    // State 200 gives 1 and state 300 gives 0; the other state tried, 500, gives -1 in
    // failureValues.
    QTest::newRow("common positions removed") << "deleteAllPositions" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("none to remove") << "deleteAllPositions" << QByteArray(R"({"state":"300"})") << "0";
}

void tst_WorkOperations::resultMapping()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply);
    QCOMPARE(run(op), result);
}

// Creating, renaming and deleting a work through the client must show in the registry's cached
// list without a reload, and only after the service has agreed.
void tst_WorkOperations::registryFollowsConfirmedChanges()
{
    addProject({"1层"}, {"2层"});
    YDKPositionManager *registry = YDKPositionManager::instance();
    // Also loads the list, which the changes below are applied to.
    QCOMPARE(registryNames(), QStringList({"s1=1层", "w1=2层(work)"}));
    QList<YDKPosition *> *cached = registry->positionList(QStringLiteral("p1"), false);
    m_double.document().clearCalls();
    // The same pointer and no request show that the cached list is handed out again rather than
    // rebuilt.
    QCOMPARE(registry->positionList(QStringLiteral("p1"), false), cached);
    QVERIFY(m_double.document().calls().isEmpty());

    YDKServerManager *client = YDKServerManager::instance();
    YDKProjWorkInfo work = sampleWork();
    work.Division = QStringLiteral("主体");
    const QString id = client->createProjWork(QStringLiteral("p1"), work);
    QVERIFY(!id.isEmpty());
    QCOMPARE(registryNames().last(), QString(id + QStringLiteral("=A%231(work)")));
    // Entries added during the session have posType 1; those read from the service have 0, as in
    // resultMapping.
    QCOMPARE(registry->positionList(QStringLiteral("p1"), false)->last()->posType, 1);
    // Lookups take the plain name, although the list holds "A%231". A position that only works use
    // exists but is not removable.
    QVERIFY(registry->hasPosition(QStringLiteral("A#1")));
    QVERIFY(!registry->isRemovable(QStringLiteral("A#1")));

    // The record needs the new id, since create returns it rather than storing it there.
    work.id = id;
    work.WorkPosition = QStringLiteral("3层");
    QVERIFY(client->updateProWork(work));
    QCOMPARE(registryNames().last(), QString(id + QStringLiteral("=3层(work)")));
    // Refused changes leave the registry as it is.
    work.id = QStringLiteral("gone");
    work.WorkPosition = QStringLiteral("4层");
    QVERIFY(!client->updateProWork(work));
    QVERIFY(!client->delProWork(QStringLiteral("gone")));
    // Even with an id in the reply, state 300 must not add an entry: the count stays at 3.
    script("createProjWork", R"({"state":"300","id":"x1"})");
    QCOMPARE(client->createProjWork(QStringLiteral("p1"), work), QString(""));
    QCOMPARE(registryNames().size(), 3);

    // Puts the store's own answers back in place of the scripted refusal.
    m_store->install(m_double.document());
    QVERIFY(client->delProWork(id));
    QCOMPARE(registryNames(), QStringList({"s1=1层", "w1=2层(work)"}));
    // Reloading shows what the service holds.
    QCOMPARE(registry->positionList(QStringLiteral("p1"), true)->size(), 2);
}

// With no list loaded, changes to the registry must do nothing, queries must answer false or 0,
// and none of them may send a request.
void tst_WorkOperations::registryWithoutList()
{
    YDKPositionManager *registry = YDKPositionManager::instance();
    // The service does not know the project: no list, and it is not asked again.
    QCOMPARE(registry->positionList(QStringLiteral("p1"), false), nullptr);
    // The failed lookup is remembered, so two calls make one request. The count at the end is
    // still 1.
    QCOMPARE(registry->positionList(QStringLiteral("p1"), false), nullptr);
    QCOMPARE(m_double.document().calls().size(), 1);
    registry->addWorkPosition(QStringLiteral("p1"), QStringLiteral("w1"), QStringLiteral("1层"), true);
    registry->addPosition(QStringLiteral("p1"), QStringLiteral("1层"));
    registry->renamePosition(QStringLiteral("w1"), QStringLiteral("2层"));
    registry->removePosition(QStringLiteral("w1"));
    QVERIFY(!registry->hasPosition(QStringLiteral("1层")));
    QVERIFY(!registry->hasPositionId(QStringLiteral("w1")));
    QVERIFY(!registry->isRemovable(QStringLiteral("1层")));
    QCOMPARE(registry->positionCount(QStringLiteral("1层")), 0);
    QVERIFY(!registry->deletePosition(QStringLiteral("1层")));
    QCOMPARE(m_double.document().calls().size(), 1);
}

// Of the first four additions only one reaches the service: 1层 is already listed, the second "2#层"
// was added just before, and blank text is ignored.
void tst_WorkOperations::registryAddsPositions()
{
    addProject({"1层"}, {});
    YDKPositionManager *registry = YDKPositionManager::instance();
    QVERIFY(registry->positionList(QStringLiteral("p1"), false));
    m_double.document().clearCalls();
    // Without a project id the position goes to the loaded project, p1, and the blanks around the
    // name are trimmed.
    registry->addPosition(QString(), QStringLiteral(" 2#层 "));
    registry->addPosition(QStringLiteral("p1"), QStringLiteral("1层"));
    registry->addPosition(QStringLiteral("p1"), QStringLiteral("2#层"));
    registry->addPosition(QStringLiteral("p1"), QStringLiteral("   "));
    QCOMPARE(m_double.document().calls().size(), 1);
    const YDKPosition *added = registry->positionList(QStringLiteral("p1"), false)->last();
    // The id is the one the service gave, so a later delete can name the right record. posState is
    // "position" and posType 1 marks it as added in this session.
    QCOMPARE(positionText(added), QString(m_store->works().last().id + QStringLiteral("|p1|2%23层|position|1")));
    QVERIFY(registry->isRemovable(QStringLiteral("2#层")));
    QVERIFY(registry->hasPositionId(added->id));
    // A project the service does not know: nothing is added.
    registry->addPosition(QStringLiteral("nope"), QStringLiteral("5层"));
    QCOMPARE(registry->positionList(QStringLiteral("p1"), false)->size(), 2);
    // Reloaded, the service lists the same name.
    QCOMPARE(registryNames().last(), QString(added->id + QStringLiteral("=2%23层")));
    QCOMPARE(registry->positionList(QStringLiteral("p1"), true)->last()->WorkPosition, QStringLiteral("2%23层"));
}

// Deleting by name removes one standalone position per call and leaves works that use the same
// name alone.
void tst_WorkOperations::registryDeletesStandalonePositions()
{
    addProject({"1层", "共用", "共用"}, {"共用", "2层"});
    YDKPositionManager *registry = YDKPositionManager::instance();
    QVERIFY(registry->positionList(QStringLiteral("p1"), false));
    // Counts s2, s3 and w1, so works are included. The name is removable because at least one of
    // the three is a standalone position.
    QCOMPARE(registry->positionCount(QStringLiteral("共用")), 3);
    QVERIFY(registry->isRemovable(QStringLiteral("共用")));
    QVERIFY(!registry->isRemovable(QStringLiteral("2层")));
    m_double.document().clearCalls();
    QVERIFY(!registry->deletePosition(QStringLiteral("2层"))); // only works use it
    // Names must match in full; a shared beginning is not enough. Neither of these two attempts
    // sends a request.
    QVERIFY(!registry->deletePosition(QStringLiteral("共")));
    QVERIFY(m_double.document().calls().isEmpty());

    // The first call removes s2 and the next one s3. What remains is w1, hence a count of 1 and a
    // name that is no longer removable.
    QVERIFY(registry->deletePosition(QStringLiteral("共用")));
    QVERIFY(!registry->hasPositionId(QStringLiteral("s2")));
    QVERIFY(registry->deletePosition(QStringLiteral("共用")));
    QCOMPARE(registry->positionCount(QStringLiteral("共用")), 1);
    QVERIFY(!registry->isRemovable(QStringLiteral("共用")));
    QVERIFY(registry->deletePosition(QStringLiteral("1层")));
    // Only w1 and w2 are left in the store: all three standalone positions are gone there too, not
    // just from the registry.
    QCOMPARE(m_store->works().size(), 2);

    // The service refuses: the record stays.
    addProject({"9层"}, {});
    // The store was changed behind the registry's back, so the list has to be read again before 9层
    // can be found.
    registry->positionList(QStringLiteral("p1"), true);
    m_double.document().setReply(
        pathOf("delProWork"), QJsonObject {{"state", "500"}}, DocumentServiceDouble::Encoding::Aes128);
    QVERIFY(!registry->deletePosition(QStringLiteral("9层")));
    QVERIFY(registry->isRemovable(QStringLiteral("9层")));
}

// Sends characters that carry meaning in URLs and forms through create, list, update and delete,
// and expects the same text back.
void tst_WorkOperations::workSurvivesTheService()
{
    addProject({}, {});
    YDKServerManager *client = YDKServerManager::instance();
    // Contains both a "#" and a literal "%20". The list must undo only the escape of "#" and leave
    // "%20" alone.
    const QString odd = QStringLiteral("A&B=C#D%20E+F \"引号\" 中文");
    YDKProjWorkInfo work;
    work.Division = QStringLiteral("主体&结构");
    work.SubDivision = QStringLiteral("混凝土=1");
    work.BreakDown = QStringLiteral("模板+钢筋");
    work.WorkPosition = odd;
    work.create_date = QDateTime::fromString(QStringLiteral("2024-03-01 08:00:00"), kTime);
    work.end_date = QDateTime::fromString(QStringLiteral("2024-03-05 17:30:00"), kTime);
    work.table_id = QStringLiteral("t1");
    work.RelationTables = QStringList {"t2", "t3"};
    const QString id = client->createProjWork(QStringLiteral("p1"), work);
    QVERIFY(!id.isEmpty());

    // The unique_ptr frees only the list. The records in it need qDeleteAll before the pointer is
    // reset or goes out of scope.
    std::unique_ptr<QList<YDKProjWorkInfo *>> works(client->getProWorkList(QStringLiteral("p1")));
    QVERIFY(works);
    QCOMPARE(works->size(), 1);
    work.id = id;
    work.pro_id = QStringLiteral("p1");
    // createProjWork left "%23" in the record, so the plain name is put back before comparing. The
    // id, project and visible flag are likewise filled in to match what the list returns.
    work.WorkPosition = odd;
    work.visible = true;
    QCOMPARE(workText(works->at(0)), workText(&work));
    qDeleteAll(*works);

    QString position = odd + QStringLiteral(" 2");
    const QString positionId = client->createPosition(QStringLiteral("p1"), position);
    QVERIFY(!positionId.isEmpty());
    // The position list keeps "%23". arg() with four texts replaces all markers in one pass;
    // chained calls would take the "%20" and "%23" inside the inserted names for markers.
    QCOMPARE(listText<YDKPosition>(client->getPositionList(QStringLiteral("p1")), positionText),
        QStringLiteral("[%1|p1|%2|work|0, %3|p1|%4|position|0]")
            .arg(id, QString(odd).replace("#", "%23"), positionId, position));

    work.WorkPosition = odd + QStringLiteral(" 改");
    // A null division is sent and stored as the text "null". The entry is still a work, because
    // its other two fields have real values.
    work.Division = QString();
    QVERIFY(client->updateProWork(work));
    works.reset(client->getProWorkList(QStringLiteral("p1")));
    QCOMPARE(works->size(), 1);
    QCOMPARE(works->at(0)->WorkPosition, odd + QStringLiteral(" 改"));
    QCOMPARE(works->at(0)->Division, QStringLiteral("null"));
    qDeleteAll(*works);
    QVERIFY(client->delProWork(id));
    works.reset(client->getProWorkList(QStringLiteral("p1")));
    // The standalone position is still stored, yet the work list is empty, not null.
    QVERIFY(works && works->isEmpty());
}

// These positions belong to a separate set with its own create, query and delete calls, grouped by
// the "floor" member.
void tst_WorkOperations::commonPositions()
{
    addProject({}, {});
    YDKServerManager *client = YDKServerManager::instance();
    // Nothing to delete gives 0, which is not the failure value -1.
    QCOMPARE(client->deleteAllPositions(QStringLiteral("p1")), 0); // none yet
    const QString name = QStringLiteral("1#楼 A&B=C+D%");
    // The kind floor is used twice to show that a second position with an identical name is kept
    // and not merged.
    for (const QString &kind : {QStringLiteral("floor"), QStringLiteral("floor"), QStringLiteral("element")}) {
        // The caller's JSON text: the members happen to be in key order.
        const QJsonObject position {{"floor", kind}, {"isParent", "false"}, {"name", QString(name + kind)}};
        const QString json = QString::fromUtf8(QJsonDocument(position).toJson(QJsonDocument::Compact));
        QVERIFY(!client->createPositions(QStringLiteral("p1"), json).isEmpty());
    }
    auto floors = client->getPosition(QStringLiteral("p1"), QStringLiteral("floor"));
    QCOMPARE(floors->size(), 2);
    // Both entries share one key, so values() must return two equal names, with "#", "&", "+" and
    // "%" unchanged.
    QCOMPARE(floors->values(QStringLiteral("floor")), QStringList({name + "floor", name + "floor"}));
    QVERIFY(client->getPosition(QStringLiteral("p1"), QStringLiteral("pipeline"))->isEmpty());
    // 1 means success, not a count: three positions were created and are removed by this call.
    QCOMPARE(client->deleteAllPositions(QStringLiteral("p1")), 1);
    QVERIFY(client->getPosition(QStringLiteral("p1"), QStringLiteral("element"))->isEmpty());
}

QTEST_GUILESS_MAIN(tst_WorkOperations)
#include "tst_workoperations.moc"
