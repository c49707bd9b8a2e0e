/*
 * Checks the ledger operations of YDKServerManager (load, add, update, delete) by running them
 * against a local service double and a YDKTestAccountModel. Some tests give the double a canned
 * reply and compare the request body, the return value, the model rows and the log; the others let
 * a DocumentStore answer, so that entries really persist between calls. Rows are compared as one
 * joined string, which puts all columns of an entry into a single comparison. The double and the
 * captured log are shared by all tests, so both are cleared before each test, after which the
 * first recorded call and message belong to that test.
 */
#include "DebugLog.h"
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "OperationTable.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKTestAccountModel.h"
#include "YDKUserManager.h"

#include <QLoggingCategory>
#include <QtTest>

namespace {

// Path prefix for canned replies; the operation name (getInfo_all, add, editInfo, delInfo) is
// appended to it.
const QString kApi = QStringLiteral("/api/v2/interface/sytz/");
const QString kConcrete = QStringLiteral("混凝土");

// One row as "entry id|serial|part|quantity|...|add flag": the stored values, not the shown ones.
QString rowText(const YDKTestAccountModel &model, int row)
{
    // The entry id has no column of its own: it sits on the Check column under the RecordId role.
    QStringList parts {model.data(model.index(row, Check), RecordId).toString()};
    // Stops before AddToSummary, because that column's flag is read through the Selected role
    // below.
    for (int column = Serial; column < AddToSummary; ++column) {
        // The default role of the temperature column shows a sum, 22.5 for "10,12.5", so the list
        // itself has to be asked for with TemperatureList.
        const QVariant value = column == AccTemperature ? model.data(model.index(row, column), TemperatureList)
                                                        : model.data(model.index(row, column), RawValue);
        parts << value.toString();
    }
    parts << (model.data(model.index(row, AddToSummary), Selected).toBool() ? "add" : "-");
    return parts.join('|');
}

// The entry as the service keeps it: without the serial (the row's place) and the stored age
// (the update sends the computed one).
QString entryText(const YDKTestAccountModel &model, int row)
{
    // Indexing the parts by column number works because the id takes place 0 and the columns
    // follow from Serial at place 1. A "|" inside a cell would shift the places, so test texts
    // must not contain one.
    QStringList parts = rowText(model, row).split('|');
    parts[Age].clear();
    parts[Serial].clear();
    return parts.join('|');
}

QStringList rowsText(const YDKTestAccountModel &model)
{
    QStringList rows;
    // Row 0 is the heading row that even a new model has; entries start at row 1.
    for (int row = 1; row < model.rowCount(); ++row)
        rows << rowText(model, row);
    return rows;
}

// Fills a data row as the entry editor would.
void fillRow(YDKTestAccountModel &model, int row, const QString &text)
{
    // Most columns are written with the plain edit role; the temperature list and the summary flag
    // need their own roles. Entry id, serial, category and age are left untouched, so a caller
    // that needs an id or a category sets it separately.
    auto put = [&](int column, const QVariant &value, int role = Qt::EditRole) {
        model.setData(model.index(row, column), value, role);
    };
    put(Part, text);
    put(Quantity, 12);
    put(Curing, QStringLiteral("标养"));
    put(SpecimenNo, QString(text + QStringLiteral("-1")));
    put(Size, QStringLiteral("150×150×150"));
    put(DesignStrength, QStringLiteral("C30"));
    put(Groups, 3);
    // Given without a time on purpose: the model completes it to "2024-03-01 00:00:00", while the
    // check date below already carries a time and keeps it.
    put(MakeDate, QStringLiteral("2024-03-01"));
    put(AccTemperature, QStringLiteral("10,12.5"), TemperatureList);
    put(CheckDate, QStringLiteral("2024-03-29 10:00:00"));
    put(CheckStatus, true);
    put(ReportDate, QString());
    put(StrengthValue, QStringLiteral("35.2"));
    put(Conclusion, QStringLiteral("合格"));
    put(ReportNo, text);
    put(ActualStrength, QStringLiteral("36"));
    put(AddToSummary, true, Selected);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for the slot of the same name, which then runs once per row, with init() before each run.
class tst_LedgerOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loadRequest();
    void load_data();
    void load();
    void loadRefused_data();
    void loadRefused();
    void add_data();
    void add();
    void updateForm_data();
    void updateForm();
    void confirmation_data();
    void confirmation();
    void updateOutsideTheEntries();
    void entrySurvivesTheService();

private:
    ServiceDouble m_double;
    // Declared after m_double so that it is destroyed first, while the double it is installed in
    // still exists.
    std::unique_ptr<DocumentStore> m_store;
};

void tst_LedgerOperations::initTestCase()
{
    // The double must be running before its address is used below. If this check fails, Qt Test
    // skips all test functions.
    QVERIFY(m_double.start());
    // Set before any test calls YDKServerManager::instance(), so the client finds the double's
    // address in place of the real service's.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    DebugLog::install();
}

void tst_LedgerOperations::init()
{
    // A new store for each test and each data row, holding just project p1, so entries added by
    // one test cannot appear in the next.
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    m_store->addProject(project);
    // Tests read calls().first() as their own request, which holds only if the calls of the
    // previous run are gone.
    m_double.document().clearCalls();
    DebugLog::messages().clear();
}

void tst_LedgerOperations::cleanupTestCase()
{
    DebugLog::uninstall();
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

void tst_LedgerOperations::loadRequest()
{
    YDKTestAccountModel model;
    // The project exists but has no entries, and an empty list counts as a failed load, hence the
    // negation. The request is still sent and can be examined.
    QVERIFY(!YDKServerManager::instance()->getTestAccountAll(QStringLiteral("p1"), kConcrete, &model));
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, "/api/v2/interface/sytz/getInfo_all?projid=p1&lb=" + percent(kConcrete));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(m_double.document().calls().first().tokenValid);
    QCOMPARE(DebugLog::messages().first(),
        "get sytz request All url : " + m_double.document().baseUrl() + QString::fromLatin1(request.target) + "\r\n");
    QCOMPARE(DebugLog::messages().last(), QStringLiteral("valueData type :  4"));
}

void tst_LedgerOperations::load_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");
    // The reply's last entry becomes row 1 with serial 1, so e1, sent first, ends at row 3. The
    // three "num" forms show the conversion: the string "12" and the number 12 both give 12, while
    // "x" gives 0. Missing fields become empty text, 0 or false.
    QTest::newRow("reverse order, serials down the table")
        << QByteArray(R"([{"tzId":"e1","lb":"混凝土","bw":"一层柱","num":"12","group":3,"lq":"28",
            "makeDate":"2024-03-01 00:00:00","temperature":"10,12","checkDate":"2024-03-29","isCheck":true,
            "reportDate":"","strengthCode":"35","isQualified":true,"reportNo":"R1","actStreng":"36","isAdd":true,
            "yh":"标养","no":"1","size":"150","strength":"C30"},
            {"tzId":"e2","lb":"混凝土","num":12},{"tzId":"e3","lb":"混凝土","num":"x"}])")
        << QStringList {"e3|1||0|混凝土|||||0||0|||false|||false|||-", "e2|2||12|混凝土|||||0||0|||false|||false|||-",
               "e1|3|一层柱|12|混凝土|标养|1|150|C30|3|2024-03-01 "
               "00:00:00|28|10,12|2024-03-29|true||35|true|R1|36|add"};
    // Entries without an id or without a category get no row, yet they are counted. From the end,
    // e4 takes 1, e3 (no category) 2, the one with the empty id 3 and e1 4, so the two remaining
    // rows show serials 1 and 4.
    QTest::newRow("blank entries use up their serial")
        << QByteArray(R"([{"tzId":"e1","lb":"砂浆"},{"tzId":"","lb":"砂浆"},{"tzId":"e3"},{"tzId":"e4","lb":"砂浆"}])")
        << QStringList {"e4|1||0|砂浆|||||0||0|||false|||false|||-", "e1|4||0|砂浆|||||0||0|||false|||false|||-"};
}

void tst_LedgerOperations::load()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, rows);
    // List replies have to be wrapped by documentReply; the add, edit and delete replies in the
    // later tests are plain JSON.
    m_double.document().setRawReply(
        kApi + "getInfo_all", DoubleCrypto::documentReply(R"({"state":"200","data":)" + data + "}"));
    YDKTestAccountModel model;
    QVERIFY(YDKServerManager::instance()->getTestAccountAll(QStringLiteral("p1"), kConcrete, &model));
    QCOMPARE(rowsText(model), rows);
    QCOMPARE(model.data(model.index(0, Serial)).toString(), QStringLiteral("序号"));
}

void tst_LedgerOperations::loadRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("log");
    // 4 is the value of QJsonValue::Array. The type is logged for an empty list and for a refused
    // state as well, so this message does not mean that the load succeeded.
    QTest::newRow("no entries") << 200 << DoubleCrypto::documentReply(R"({"state":"200","data":[]})")
                                << "valueData type :  4";
    QTest::newRow("other state") << 200
                                 << DoubleCrypto::documentReply(R"({"state":"300","data":[{"tzId":"e","lb":"l"}]})")
                                 << "valueData type :  4";
    QTest::newRow("unreadable") << 200 << QByteArray("<html>") << "responce json error :illegal value";
    // The logged 401 is the number of QNetworkReply::InternalServerError, Qt's own error code for
    // HTTP status 500, and not an HTTP status.
    QTest::newRow("network") << 500 << QByteArray("{}") << "responce error :  401 ";
}

void tst_LedgerOperations::loadRefused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, log);
    m_double.document().setRawReply(kApi + "getInfo_all", reply, status);
    YDKTestAccountModel model;
    // A row is put in beforehand to show that a refused load leaves the model as it was, rather
    // than clearing it first.
    model.insertRow(1);
    model.setData(model.index(1, Part), QStringLiteral("kept"));
    QVERIFY(!YDKServerManager::instance()->getTestAccountAll(QStringLiteral("p1"), kConcrete, &model));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, Part)).toString(), QStringLiteral("kept"));
    // Just the start is compared, since the text after it varies with the failure, as with the
    // network error's description.
    QVERIFY2(DebugLog::messages().last().startsWith(log), qPrintable(DebugLog::messages().last()));
}

void tst_LedgerOperations::add_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("entryId");
    QTest::newRow("created") << 200 << QByteArray(R"({"state":"200","sytzid":"s9"})") << true << "s9";
    // A numeric id does not undo the add: the service confirmed it, so the row is appended, but
    // with an empty entry id.
    QTest::newRow("id as number") << 200 << QByteArray(R"({"state":"200","sytzid":9})") << true << "";
    QTest::newRow("refused") << 200 << QByteArray(R"({"state":"300","sytzid":"s9"})") << false << "";
    // The state must be the string "200"; the number 200 is taken as a refusal.
    QTest::newRow("state as number") << 200 << QByteArray(R"({"state":200,"sytzid":"s9"})") << false << "";
    QTest::newRow("unreadable") << 200 << QByteArray("<html>") << false << "";
    // The body would confirm the add, but the HTTP status 500 outweighs it.
    QTest::newRow("network") << 500 << QByteArray(R"({"state":"200","sytzid":"s9"})") << false << "";
}

void tst_LedgerOperations::add()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, added);
    QFETCH(QString, entryId);
    m_double.document().setRawReply(kApi + "add", reply, status);
    YDKTestAccountModel model;
    model.insertRows(1, 4);
    // make_date has whole seconds, so a request made at 10:00:05.700 carries 10:00:05, which is
    // earlier than the moment the test started. Going back one second keeps the comparison true.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(YDKServerManager::instance()->addTestAccount(QStringLiteral("p1"), kConcrete, &model), added);
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/v2/interface/sytz/add"));
    const QString made = request.formValue("make_date");
    const QDateTime madeTime = QDateTime::fromString(made, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(madeTime >= before && madeTime <= QDateTime::currentDateTime().addSecs(1));
    // A new entry sends its number fields empty and its flags as 0, unlike an update, which sends
    // true or false. The order of the fields is part of the comparison.
    QCOMPARE(request.body,
        "projid=p1&bw=&num=&lb=" + percent(kConcrete) + "&yh=&no=&size=&strength=&group=&make_date=" + percent(made)
            + "&lq=&temperature=&check_date=&is_check=0&report_date=&strength_code=&is_qualified=0&report_no="
              "&actStreng=&is_add=0");
    // A failed add must not leave a row behind: the heading and the four inserted rows make 5.
    if (!added) {
        QCOMPARE(model.rowCount(), 5);
        return;
    }
    QCOMPARE(model.rowCount(), 6);
    // The new entry goes to the end, row 5 with serial 5, and takes the same making time that was
    // sent. Its stored age is empty; the age shown, checked next, is computed and is 0 for an
    // entry made now.
    QCOMPARE(rowText(model, 5), entryId + "|5||0|混凝土|||||0|" + made + "||||false|||false|||-");
    QCOMPARE(model.data(model.index(5, Age)).toInt(), 0);
}

void tst_LedgerOperations::updateForm_data()
{
    QTest::addColumn<QString>("reportDate");
    QTest::addColumn<bool>("addFlag");
    QTest::addColumn<QByteArray>("reportSent");
    QTest::addColumn<QByteArray>("addSent");
    QTest::newRow("empty report date, added") << "" << true << QByteArray("") << QByteArray("true");
    // A report date without a time goes out with midnight added, as "2024-04-01 00:00:00" in
    // escaped form.
    QTest::newRow("report date, not added")
        << "2024-04-01" << false << QByteArray("2024-04-01%2000%3A00%3A00") << QByteArray("false");
}

void tst_LedgerOperations::updateForm()
{
    QFETCH(QString, reportDate);
    QFETCH(bool, addFlag);
    QFETCH(QByteArray, reportSent);
    QFETCH(QByteArray, addSent);
    m_double.document().setRawReply(kApi + "editInfo", R"({"state":"200"})");
    YDKTestAccountModel model;
    model.insertRows(1, 2);
    // Row 2 is used rather than row 1, so that an update taking its values from the wrong row
    // would be noticed.
    model.setData(model.index(2, Check), QStringLiteral("s2"), RecordId);
    model.setData(model.index(2, Category), kConcrete);
    // Without escaping, "a&b=c" would split the form body into bw=a and a separate field b=c.
    fillRow(model, 2, QStringLiteral("a&b=c"));
    // These two lines must follow fillRow, which empties the report date and sets the summary
    // flag.
    model.setData(model.index(2, ReportDate), reportDate, RawEdit);
    model.setData(model.index(2, AddToSummary), addFlag, Selected);
    QVERIFY(YDKServerManager::instance()->updateTestAccount(QString(), 2, &model));
    const DoubleHttpRequest &request = m_double.document().calls().first().request;
    QCOMPARE(request.path, QByteArray("/api/v2/interface/sytz/editInfo"));
    // Read from the model rather than written out, because the age sent is the computed one.
    const QByteArray age = QByteArray::number(model.data(model.index(2, Age)).toInt());
    // The making date was written as a date (stored with its midnight), the check date with a
    // time: both go as stored.
    QCOMPARE(request.body,
        "sytzid=s2&bw=a%26b%3Dc&num=12&lb=" + percent(kConcrete) + "&yh=" + percent("标养") + "&no=a%26b%3Dc-1&size="
            + percent("150×150×150") + "&strength=C30&group=3&make_date=2024-03-01%2000%3A00%3A00&lq=" + age
            + "&temperature=10%2C12.5&check_date=2024-03-29%2010%3A00%3A00&is_check=true&report_date=" + reportSent
            + "&strength_code=35.2&is_qualified=true&report_no=a%26b%3Dc&actStreng=36&is_add=" + addSent);
    QVERIFY(DebugLog::messages().contains("updata sytz responce : {\"state\":\"200\"}"));
}

void tst_LedgerOperations::confirmation_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("done");
    // Update and delete share these rules: either a JSON object whose state is the string "200" or
    // a body of just 200 confirms. Finding the digits somewhere in the reply is not enough, as the
    // message "id 200 missing" and the HTML "2000" show.
    QTest::newRow("state 200") << 200 << QByteArray(R"({"state":"200"})") << true;
    QTest::newRow("bare 200") << 200 << QByteArray("200") << true;
    QTest::newRow("200 inside another value")
        << 200 << QByteArray(R"({"state":"300","msg":"id 200 missing"})") << false;
    QTest::newRow("state as number") << 200 << QByteArray(R"({"state":200})") << false;
    QTest::newRow("refused") << 200 << QByteArray(R"({"state":"500"})") << false;
    QTest::newRow("HTML") << 200 << QByteArray("<html>2000</html>") << false;
    QTest::newRow("network") << 500 << QByteArray(R"({"state":"200"})") << false;
}

void tst_LedgerOperations::confirmation()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, done);
    m_double.document().setRawReply(kApi + "editInfo", reply, status);
    m_double.document().setRawReply(kApi + "delInfo", reply, status);
    YDKTestAccountModel model;
    model.insertRow(1);
    YDKServerManager *client = YDKServerManager::instance();
    QCOMPARE(client->updateTestAccount(QString(), 1, &model), done);
    QCOMPARE(client->delTestAccount(QStringLiteral("s&1")), done);
    // The delete was sent last, so it is the last call; the "&" in the id has to arrive as %26 to
    // stay part of the value.
    QCOMPARE(m_double.document().calls().last().request.body, QByteArray("sytzid=s%261"));
    // The text after the number is Qt's own error string, which ends in the reason phrase sent by
    // the double.
    if (status == 500) {
        QVERIFY(DebugLog::messages().contains(QStringLiteral("del responce error : 401 ")
            + QStringLiteral("Error transferring ") + m_double.document().baseUrl()
            + QStringLiteral("/api/v2/interface/sytz/delInfo - server replied: "
                             "Internal Server Error\r\n")));
    }
}

void tst_LedgerOperations::updateOutsideTheEntries()
{
    YDKTestAccountModel model;
    model.insertRow(1);
    YDKServerManager *client = YDKServerManager::instance();
    // Row 0 is the heading and row 2 lies just past the single entry, so neither can be updated.
    // These calls and the ones with a null model must return before sending anything, which the
    // empty call list proves.
    QVERIFY(!client->updateTestAccount(QString(), 0, &model));
    QVERIFY(!client->updateTestAccount(QString(), 2, &model));
    QVERIFY(!client->updateTestAccount(QString(), 1, nullptr));
    QVERIFY(!client->getTestAccountAll(QStringLiteral("p1"), kConcrete, nullptr));
    QVERIFY(!client->addTestAccount(QStringLiteral("p1"), kConcrete, nullptr));
    QVERIFY(m_double.document().calls().isEmpty());
}

void tst_LedgerOperations::entrySurvivesTheService()
{
    YDKServerManager *client = YDKServerManager::instance();
    YDKTestAccountModel model;
    // No canned reply here: the store keeps the entries, so what is read back has passed through
    // both the sending and the loading code.
    QVERIFY(client->addTestAccount(QStringLiteral("p1"), kConcrete, &model));
    QVERIFY(client->addTestAccount(QStringLiteral("p1"), kConcrete, &model));
    QVERIFY(client->addTestAccount(QStringLiteral("p1"), QStringLiteral("砂浆"), &model));
    // Holds the characters that suffer from wrong escaping: "&", "=" and "#" could cut the value
    // short, while a literal "%20" or "+" would turn into a space if decoded once too often.
    const QString odd = QStringLiteral("A&B=C#D%20E+F \"引号\" 中文");
    fillRow(model, 2, odd);
    QVERIFY(client->updateTestAccount(QString(), 2, &model));
    // Taken before the reload, without serial and age, which are compared separately below.
    const QString expected = entryText(model, 2);
    const QString firstId = model.data(model.index(1, Check), RecordId).toString();

    // Reloaded the way the ledger refreshes: only concrete, each entry in the row and with the
    // serial number it had when it was added.
    YDKTestAccountModel reloaded;
    QVERIFY(client->getTestAccountAll(QStringLiteral("p1"), kConcrete, &reloaded));
    // The heading and the two concrete entries; the third entry has another category and stays
    // out.
    QCOMPARE(reloaded.rowCount(), 3);
    QCOMPARE(reloaded.data(reloaded.index(1, Check), RecordId).toString(), firstId);
    QCOMPARE(entryText(reloaded, 2), expected);
    for (int row : {1, 2})
        QCOMPARE(
            reloaded.data(reloaded.index(row, Serial)).toString(), model.data(model.index(row, Serial)).toString());
    // The update sent the computed age, so the reloaded row now has as its stored value what the
    // first model merely shows.
    QCOMPARE(reloaded.data(reloaded.index(2, Age), RawValue).toInt(), model.data(model.index(2, Age)).toInt());
    // The default role shows the sum of the stored list "10,12.5".
    QCOMPARE(reloaded.data(reloaded.index(2, AccTemperature)).toString(), QStringLiteral("22.5"));

    // A second update of the reloaded row sends the same values again.
    QVERIFY(client->updateTestAccount(QString(), 2, &reloaded));
    YDKTestAccountModel third;
    QVERIFY(client->getTestAccountAll(QStringLiteral("p1"), kConcrete, &third));
    QCOMPARE(entryText(third, 2), expected);

    QVERIFY(client->delTestAccount(firstId));
    // The entry is already gone, so deleting the same id again has to be reported as a failure.
    QVERIFY(!client->delTestAccount(firstId));
    YDKTestAccountModel fourth;
    QVERIFY(client->getTestAccountAll(QStringLiteral("p1"), kConcrete, &fourth));
    // The heading and the one concrete entry left.
    QCOMPARE(fourth.rowCount(), 2);
}

// Runs the tests under a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc file has to be included here because the Q_OBJECT class is defined in
// a source file.
QTEST_GUILESS_MAIN(tst_LedgerOperations)
#include "tst_ledgeroperations.moc"
