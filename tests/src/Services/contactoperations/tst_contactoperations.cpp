/*
 * Calls the five contact operations of the real client against a local service double and checks
 * both sides of the exchange. run() makes one call by name and turns its result into text, so that
 * lists, ids and numbers fit the same data tables. Replies come either from a document store,
 * which behaves like a service with memory, or from script(), which fixes one raw reply for an
 * operation. The double must be started and its address placed in the environment before the first
 * client call; init() then gives each row a new store and empty records.
 */
#include "DebugLog.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtTest>

namespace {

using Operation = ServiceOperation;

// Each entry holds the name used in the test rows, the service path and whether the reply is
// encrypted. The flag must agree with what the client expects, since script() uses it to choose
// the form of the reply.
const Operation kOperations[] = {
    {"getContactList", "contact/getContactList", true},
    {"getContactListByPosition", "contact/getContactList/position", true},
    {"addContact", "contact/addContact", true},
    {"editContact", "contact/editContact", false},
    {"deleteContact", "contact/delContact", false},
};

const Operation &operation(const QString &name)
{
    return findOperation(kOperations, name);
}

QString pathOf(const QString &name)
{
    return documentPath(operation(name).path);
}

// A contact with every field set; the texts carry the characters a form or JSON text could
// break on.
YDKContactInfo sampleContact(const QString &odd = QStringLiteral("张三"))
{
    YDKContactInfo c;
    // addContact does not send this id, as the service assigns one; editContact sends it to name
    // the contact.
    c.cantactId = QStringLiteral("c1");
    c.proId = QStringLiteral("p1");
    c.comType = QStringLiteral("construction");
    c.company = QStringLiteral("甲公司");
    c.contactName = odd;
    c.position = QStringLiteral("施工员");
    c.phone = QStringLiteral("138");
    c.QQ = QStringLiteral("10001");
    c.Mail = QStringLiteral("a@b.c");
    c.memo = QStringLiteral("备注");
    c.order_index = 3;
    c.isDefault = true;
    c.tagName = QStringLiteral("施工员1");
    c.isChanged = false;
    return c;
}

// Writes all fourteen fields in a fixed order, so one comparison covers the whole contact and a
// failure prints it. Empty fields stay visible as neighbouring bars.
QString contactText(const YDKContactInfo *c)
{
    return QStringList {c->cantactId, c->proId, c->comType, c->company, c->contactName, c->position, c->phone, c->QQ,
        c->Mail, c->memo, QString::number(c->order_index), c->isDefault ? "default" : "-", c->tagName,
        c->isChanged ? "changed" : "-"}
        .join('|');
}

// Keeps a missing list, null, apart from a list without contacts, [], because the client gives
// these two results different causes.
QString listText(const YDKContactListPtr &list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList parts;
    for (const YDKContactInfo *c : *list)
        parts << contactText(c);
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Needed because QString treats null and empty as equal when compared. With the quotes, a null id
// reads null and an empty one reads as two quote marks.
QString quoted(const QString &text)
{
    return text.isNull() ? QStringLiteral("null") : QLatin1Char('"') + text + QLatin1Char('"');
}

QString run(const QString &name)
{
    YDKServerManager *client = YDKServerManager::instance();
    if (name == "getContactList")
        return listText(client->getContactList(QStringLiteral("p1")));
    if (name == "getContactListByPosition")
        return QString::number(client->getContactListByPosition(QStringLiteral("p1"), QStringLiteral("施工员")));
    if (name == "addContact")
        return quoted(client->addContact(sampleContact()));
    if (name == "editContact")
        return QString::number(client->editContact(sampleContact()));
    if (name == "deleteContact")
        return QString::number(client->deleteContact(QStringLiteral("c1")));
    // Matches no expected result, so a misspelt operation name in a result table fails its row.
    return QStringLiteral("?");
}

} // namespace

class tst_ContactOperations : public QObject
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
    void contactSurvivesTheService();

private:
    void script(const QString &name, const QByteArray &json, int status = 200);

    // Runs for the whole test program, since the address given to the client must stay valid
    // throughout.
    ServiceDouble m_double;
    // Replaced before every row. Being declared after the double, it is destroyed first.
    std::unique_ptr<DocumentStore> m_store;
};

void tst_ContactOperations::initTestCase()
{
    QVERIFY(m_double.start());
    // The address is read after start(), when the double is running, and set before any test calls
    // the client.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DebugLog::install();
}

// Qt Test calls this before every data row as well, not just once per test function. The checks
// for exactly one call and for the exact log depend on the clearing done here.
void tst_ContactOperations::init()
{
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    DebugLog::messages().clear();
}

// Both managers outlive the single tests, so they are released here, while the application object
// still exists.
void tst_ContactOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

void tst_ContactOperations::script(const QString &name, const QByteArray &json, int status)
{
    // Tests always pass plain JSON; it is encrypted here only for operations marked aes, so the
    // rows need not know about it.
    m_double.document().setRawReply(
        pathOf(name), operation(name).aes ? DoubleCrypto::documentReply(json) : json, status);
}

void tst_ContactOperations::requestFrames_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("contentType");
    const QByteArray api = "/api/v2/interface/contact/";
    // The request is compared byte for byte, so the order of the keys matters too. Numbers and
    // flags travel as texts, "3" and "true", and several keys differ from the field names, such as
    // pos for position.
    const QByteArray json = R"({"comType":"construction","company":"甲公司","name":"张三","isdefault":"true",)"
                            R"("pos":"施工员","phone":"138","memo":"备注","order":"3","isChanged":"false",)"
                            R"("tagName":"施工员1","qq":"10001","mail":"a@b.c"})";
    // The parameter is proId here but proid in the next row, and the comparison holds the client
    // to both spellings. QByteArray is written out because a bare literal would be stored as a
    // QString and not fit the column.
    QTest::newRow("getContactList") << "getContactList" << QByteArray("GET") << api + "getContactList?proId=p1"
                                    << QByteArray() << false;
    QTest::newRow("getContactListByPosition")
        << "getContactListByPosition" << QByteArray("GET")
        << api + "getContactList/position?proid=p1&pos=" + percent(QStringLiteral("施工员")) << QByteArray() << false;
    // The whole JSON text is one form value, encoded in full, so an ampersand or equals sign
    // inside it cannot split the body.
    QTest::newRow("addContact") << "addContact" << QByteArray("POST") << api + "addContact"
                                << "proid=p1&json=" + percent(QString::fromUtf8(json)) << true;
    // Editing sends one form pair per field instead of JSON, and no project id, since the contact
    // id alone names the record.
    const QList<QPair<QByteArray, QString>> edit = {{"id", "c1"}, {"name", "张三"}, {"phone", "138"}, {"pos", "施工员"},
        {"isdefault", "true"}, {"company", "甲公司"}, {"comType", "construction"}, {"memo", "备注"}, {"order", "3"},
        {"isChanged", "false"}, {"tagName", "施工员1"}, {"mail", "a@b.c"}, {"qq", "10001"}};
    QByteArrayList pairs;
    for (const auto &pair : edit)
        pairs << pair.first + '=' + percent(pair.second);
    QTest::newRow("editContact") << "editContact" << QByteArray("POST") << api + "editContact" << pairs.join('&')
                                 << true;
    QTest::newRow("deleteContact") << "deleteContact" << QByteArray("POST") << api + "delContact" << QByteArray("id=c1")
                                   << true;
}

void tst_ContactOperations::requestFrames()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(bool, contentType);
    run(op);
    const QList<DocumentCall> &calls = m_double.document().calls();
    // Exactly one call also rules out a silent retry, and it makes first() below valid.
    QCOMPARE(calls.size(), 1);
    const DocumentCall &call = calls.first();
    QCOMPARE(call.request.method, method);
    QCOMPARE(call.request.target, target);
    QCOMPARE(call.request.body, body);
    QVERIFY2(call.tokenValid, qPrintable(call.token));
    // Checked in both directions: the two GET requests must not carry the header at all.
    QCOMPARE(call.request.hasHeader("Content-Type"), contentType);
    if (contentType)
        QCOMPARE(call.request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void tst_ContactOperations::failureValues_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("log");
    const QByteArray html = "<html>busy</html>";
    // Looks like a success apart from its state. A client that ignored the state would return c9
    // or a contact, and the row would fail.
    const QByteArray refused = R"({"state":"500","contactid":"c9","data":[{"cantactId":"x"}]})";
    // The expected result of one operation for each kind of failure: an HTTP error, a body that is
    // not JSON, and a state other than success.
    struct Row
    {
        const char *op;
        const char *network;
        const char *badJson;
        const char *otherState;
        bool logsEveryWait;
    };
    // The values differ by operation and callers may rely on them: addContact gives null when the
    // request fails but an empty id after a reply, and deleteContact gives 0 for a failed request
    // but -1 for a reply it cannot use.
    const Row rows[] = {
        {"getContactList", "null", "null", "null", false},
        {"getContactListByPosition", "-1", "-1", "-1", false},
        {"addContact", "null", "\"\"", "\"\"", true},
        {"editContact", "-1", "-1", "-1", false},
        {"deleteContact", "0", "-1", "-1", true},
    };
    for (const Row &row : rows) {
        // Two operations also log a number for each request. Qt numbers its network error for HTTP
        // 500 as 401 and no error as 0, which agrees with the values expected here; 401 is not the
        // HTTP status.
        const QStringList network = row.logsEveryWait ? QStringList {"401"} : QStringList();
        const QStringList replied = row.logsEveryWait ? QStringList {"0"} : QStringList();
        QTest::addRow("%s network", row.op) << row.op << 500 << refused << row.network << network;
        QTest::addRow("%s bad JSON", row.op) << row.op << 200 << html << row.badJson << replied;
        QTest::addRow("%s other state", row.op) << row.op << 200 << refused << row.otherState << replied;
    }
}

void tst_ContactOperations::failureValues()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QStringList, log);
    script(op, reply, status);
    QCOMPARE(run(op), result);
    // For operations that log nothing the expected list is empty, so an unexpected message fails
    // too.
    QCOMPARE(DebugLog::messages(), log);
}

void tst_ContactOperations::resultMapping_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    // The deleted c2 is left out. In c3 the order "3" is read as 3 and absent fields stay empty.
    // In the last contact the number 4 as id and 138 as phone give empty texts, and an order that
    // is no number gives 0. The project id p1 comes from the request, as the reply has none.
    QTest::newRow("list") << "getContactList" << QByteArray(R"({"state":"200","data":[
        {"cantactId":"c1","comType":"building","company":"乙","contactName":"李四","isDefault":true,
         "position":"监理","phone":"1","memo":"m","order_index":3,"tagName":"t","isChanged":true,
         "Mail":"x@y","QQ":"9","isDel":false},
        {"cantactId":"c2","contactName":"删","isDel":true},
        {"cantactId":"c3","contactName":"王","order_index":"3"},
        {"cantactId":4,"order_index":"三","phone":138}]})")
                          << "[c1|p1|building|乙|李四|监理|1|9|x@y|m|3|default|t|changed, "
                             "c3|p1|||王||||||3|-||-, |p1|||||||||0|-||-]";
    // An empty data array gives null, as a failure does, whereas the next row, with contacts that
    // are all deleted, gives an empty list.
    QTest::newRow("nothing listed") << "getContactList" << QByteArray(R"({"state":"200","data":[]})") << "null";
    QTest::newRow("every contact deleted")
        << "getContactList" << QByteArray(R"({"state":"200","data":[{"cantactId":"c1","isDel":true}]})") << "[]";
    QTest::newRow("no data") << "getContactList" << QByteArray(R"({"state":"200"})") << "null";

    // The count is the number of array entries, whatever they contain: an empty object counts as
    // well.
    QTest::newRow("two at the position") << "getContactListByPosition"
                                         << QByteArray(R"({"state":"200","data":[{},{"x":1}]})") << "2";
    QTest::newRow("count without data") << "getContactListByPosition" << QByteArray(R"({"state":"200"})") << "0";
    // A text is not converted to a number, so "3" counts as 0.
    QTest::newRow("count, data not a list")
        << "getContactListByPosition" << QByteArray(R"({"state":"200","data":"3"})") << "0";
    QTest::newRow("count, state 300") << "getContactListByPosition" << QByteArray(R"({"state":"300","data":[{}]})")
                                      << "-1";

    QTest::newRow("added") << "addContact" << QByteArray(R"({"state":"200","contactid":"c9"})") << "\"c9\"";
    // The id must be a JSON string; a number gives the same empty id as a refused request.
    QTest::newRow("added, id as number") << "addContact" << QByteArray(R"({"state":"200","contactid":9})") << "\"\"";

    QTest::newRow("edited") << "editContact" << QByteArray(R"({"state":"200"})") << "1";
    // State 300 gives 0 for edit and delete, while other failing states give -1; the position
    // count above makes no such difference.
    QTest::newRow("edit, state 300") << "editContact" << QByteArray(R"({"state":"300"})") << "0";
    // The state must be text: the number 200 is not taken as success.
    QTest::newRow("edit, state as number") << "editContact" << QByteArray(R"({"state":200})") << "-1";
    QTest::newRow("deleted") << "deleteContact" << QByteArray(R"({"state":"200"})") << "1";
    QTest::newRow("delete, state 300") << "deleteContact" << QByteArray(R"({"state":"300"})") << "0";
}

void tst_ContactOperations::resultMapping()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    script(op, reply);
    QCOMPARE(run(op), result);
}

void tst_ContactOperations::contactSurvivesTheService()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    YDKServerManager *client = YDKServerManager::instance();

    // Each character can do damage in a form or JSON text: & and = split pairs, + turns into a
    // space, %20 changes if decoded twice, and quotes and backslashes need escaping in JSON.
    const QString odd = QStringLiteral("A&B=C#D%20E+F \"引号\" \\ 中文");
    YDKContactInfo contact = sampleContact(odd);
    contact.memo = odd;
    // This text goes into a query string, where an unencoded # would start the fragment and cut
    // the position to its first part. The second count below asks for exactly that cut text and
    // must find nothing.
    contact.position = QStringLiteral("质检员 #1&2");
    const QString id = client->addContact(contact);
    QVERIFY(!id.isEmpty());
    QCOMPARE(client->getContactListByPosition(QStringLiteral("p1"), contact.position), 1);
    QCOMPARE(client->getContactListByPosition(QStringLiteral("p1"), QStringLiteral("质检员 ")), 0);

    YDKContactListPtr list = client->getContactList(QStringLiteral("p1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    // The service chose the id, so the sample's own id is replaced before the full comparison.
    contact.cantactId = id;
    QCOMPARE(contactText(list->at(0)), contactText(&contact));

    contact.company = odd + QStringLiteral(" 改");
    contact.order_index = 7;
    contact.isDefault = false;
    QCOMPARE(client->editContact(contact), 1);
    list = client->getContactList(QStringLiteral("p1"));
    QCOMPARE(contactText(list->at(0)), contactText(&contact));

    QCOMPARE(client->deleteContact(id), 1);
    // A second delete and an edit of the deleted contact both give 0, the result of state 300, not
    // the -1 of an unusable reply.
    QCOMPARE(client->deleteContact(id), 0);
    QCOMPARE(client->editContact(contact), 0);
    // The service keeps the deleted contact marked: the list is empty, not missing.
    list = client->getContactList(QStringLiteral("p1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    // The contacts are handed out as raw pointers, so the list must own them, even when it is
    // empty.
    QVERIFY(list->ownsObjects());
}

// Networking needs an application object and its event loop but no GUI.
QTEST_GUILESS_MAIN(tst_ContactOperations)
#include "tst_contactoperations.moc"
