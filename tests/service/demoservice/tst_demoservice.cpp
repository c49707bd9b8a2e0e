// The standalone double as the local run starts it: its own process on free ports, a data
// folder that it seeds, the program's own service clients talking to it.
#include "CellControl.h"
#include "DemoLibrary.h"
#include "DemoService.h"
#include "DemoServiceProcess.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "StandardStreamsSeen.h"
#include "YDKDirectoryTreeNode.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKProjectData.h"
#include "YDKProjectRecords.h"
#include "YDKReadDisclosurFile.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKUserSession.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Runs the program's service clients against one service process shared by nearly all tests. Qt
// Test calls the slots in the order declared here, and what a test changes stays in the data
// folder, so the order matters: demoLogin() expects the seeded nickname that
// changesSurviveARestart() later replaces. startService() points the clients at the process
// through environment variables, and stopService() followed by startService() is how a test makes
// a restart.
class tst_DemoService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoLogin_data();
    void demoLogin();
    void demoProjectTablesLoadIntoTheControl();
    void demoDivisionTreeReadsAsTheProgramReadsIt();
    void everySubItemHasItsDisclosure();
    void changesSurviveARestart();
    void recordsSurviveReopeningAndARestart();
    void newerLoginTakesTheAccount();
    void everyRegionAndDisciplineHasTemplates();
    void weatherForAnyCityAndDate_data();
    void weatherForAnyCityAndDate();
    void operationRecordsAreKept();
    void updateServiceOffersNothingNewer();
    void everyDemoReplyReadsWhole();
    void closedStandardStreamsTakeNoFile_data();
    void closedStandardStreamsTakeNoFile();

private:
    bool startService();
    void stopService();
    QString login();

    // Holds the data and program folders across restarts. Declared before m_service, so it is
    // destroyed after it and the folder is not removed under a running process.
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_service;
    // Set again by each startService(), as a new process on free ports may listen elsewhere.
    QString m_recordUrl;
    QString m_updateUrl;
};

// On failure it returns before the environment and the two kept addresses are changed. Each start
// passes the same two folders, so a new process finds the data the one before it left.
bool tst_DemoService::startService()
{
    m_service = std::make_unique<QProcess>();
    DemoServiceUrls urls;
    if (!startDemoService(*m_service, QStringLiteral(DEMO_SERVICE),
            {QStringLiteral("--free-ports"), QStringLiteral("--data"), m_dir.filePath(QStringLiteral("data")),
                QStringLiteral("--program-folder"), m_dir.filePath(QStringLiteral("program"))},
            urls))
        return false;
    // The service clients take these three addresses from the environment; the record and update
    // addresses are kept in members because fetch() is given its URL directly.
    qputenv("YDK_DOCUMENT_SERVICE_URL", urls.document.toUtf8());
    qputenv("YDK_WEATHER_SERVICE_URL", urls.weather.toUtf8());
    qputenv("YDK_MEMBER_SERVICE_URL", urls.member.toUtf8());
    m_recordUrl = urls.record;
    m_updateUrl = urls.update;
    return true;
}

// A failed check returns from this function alone: the caller carries on, with m_service still
// set.
void tst_DemoService::stopService()
{
    // On Unix this sends SIGTERM, which the program's handler answers with exit code 0, so the
    // checks below tell an orderly stop from a crash.
    m_service->terminate();
    QVERIFY(m_service->waitForFinished(10000));
    QCOMPARE(m_service->exitCode(), 0);
    // A null m_service tells cleanupTestCase() that there is nothing left to stop.
    m_service.reset();
}

// Each call gets a new ticket, puts it into the current session for the calls that follow, and
// puts the account's earlier ticket out of force. The session is written even if the login is
// refused; the caller learns of that from the empty result.
QString tst_DemoService::login()
{
    const YDKLoginReply reply = YDKMemberWebApi::instance()->loginAndDataInter("demo", "demo1234");
    YDKUserSession *session = YDKUserSession::current();
    session->setUserName(QStringLiteral("demo"));
    session->setTicket(reply.ticket);
    return reply.result ? reply.ticket : QString();
}

void tst_DemoService::initTestCase()
{
    // A proxy named in the environment could draw off requests meant for 127.0.0.1.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(m_dir.isValid());
    // The table test creates the control by its class id, which has to be registered by then.
    CellControl::registerControl();
    // The same folder goes to the service as --program-folder, so the client looks for the public
    // key just where the process writes it.
    platform::setProgramFolderOverride(m_dir.filePath(QStringLiteral("program")));
    QVERIFY(startService());
    // The service writes the key before it prints its "ready" line, so the file is there once its
    // addresses are known.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("program/public-key/rsa_public_key.pem"))));
}

void tst_DemoService::cleanupTestCase()
{
    // Null when no process was started or the last one has already been stopped.
    if (m_service)
        stopService();
    // The override names a folder inside m_dir, which goes away with this object.
    platform::setProgramFolderOverride(QString());
}

void tst_DemoService::demoLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // The wrong password is the right one without its last character, so a check that compared
    // only a prefix would be noticed.
    QTest::newRow("demo password") << "demo1234" << true;
    QTest::newRow("wrong password") << "demo123" << false;
    QTest::newRow("empty password") << "" << false;
}

void tst_DemoService::demoLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const YDKLoginReply reply = YDKMemberWebApi::instance()->loginAndDataInter(QStringLiteral("demo"), password);
    // A refused login is still an HTTP success; the refusal shows in result and in the empty
    // ticket.
    QCOMPARE(reply.statusCode, 200);
    QCOMPARE(reply.result, accepted);
    QCOMPARE(reply.ticket.isEmpty(), !accepted);
    if (accepted) {
        QCOMPARE(reply.member.id, QStringLiteral("demo-user"));
        QCOMPARE(reply.member.nickName, QStringLiteral("演示用户"));
    }
}

// Takes each table along the whole way from the service to the screen: download to a file, split
// the file into document and config, load the document into a control.
void tst_DemoService::demoProjectTablesLoadIntoTheControl()
{
    const YDKProjectInfoListPtr projects = YDKServerManager::instance()->getProjList(QStringLiteral("demo-user"));
    QCOMPARE(projects->count(), 1);
    QCOMPARE(projects->at(0)->proId, demolibrary::projectId());

    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(
        YDKServerManager::instance()->getProjTables(demolibrary::projectId(), QStringLiteral("1")));
    QVERIFY(tables);
    QVERIFY(tables->size() >= 2);
    QTemporaryDir folder;
    for (const YDKDirectoryTreeNodeInfo &table : *tables) {
        // The folder is passed with its closing slash, and the file is then expected there as the
        // table id plus ".ydk". A result of 1 means success.
        QCOMPARE(YDKServerManager::instance()->downloadTable(table.tableId, folder.path() + '/', QString()), 1);
        QByteArray document, config;
        QVERIFY(readTableFile(folder.filePath(table.tableId + QStringLiteral(".ydk")), document, config));
        // Each table gets a new control, so nothing loaded from the one before can make the checks
        // pass.
        QAxWidget control(QString::fromLatin1(CellControl::ClassId));
        QCOMPARE(control.dynamicCall("ReadFromBuffer(QVariant)", document).toInt(), 1);
        QVERIFY(control.dynamicCall("GetTotalSheets()").toInt() >= 1);
    }
}

// The numbering pop-up offers divisions and their sub-divisions from this tree: read as the
// program reads it, item names (type 2) must not turn up as divisions.
void tst_DemoService::demoDivisionTreeReadsAsTheProgramReadsIt()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tree.txt"));
    QVERIFY(YDKServerManager::instance()->downloadDivisionTree(path, 0, YDKRegion(31)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const YDKDivisionTree tree = YDKProjectData::parseDivisionTree(file.readAll());
    // Compares the complete list of keys, because an item name taken for a division would show up
    // as one key too many. The leading numbers are part of the names.
    QCOMPARE(tree.keys(),
        QStringList({QStringLiteral("00单位工程"), QStringLiteral("01地基与基础"), QStringLiteral("02主体结构")}));
    QCOMPARE(tree.value(QStringLiteral("01地基与基础")), QStringList {QStringLiteral("01基础")});
    QCOMPARE(tree.value(QStringLiteral("02主体结构")), QStringList {QStringLiteral("01混凝土结构")});
}

// The disclosure of every sub-item of the division tree is there, read as a new disclosure
// table reads it: no download failure, a summary and its content lines.
void tst_DemoService::everySubItemHasItsDisclosure()
{
    QVERIFY(!login().isEmpty());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tree.txt"));
    QVERIFY(YDKServerManager::instance()->downloadDivisionTree(path, 1, YDKRegion(31)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList subItems;
    // Goes through the raw JSON instead of parseDivisionTree(), whose result leaves out the type 2
    // entries wanted here. One jyp_name can hold several sub-items set apart by a Chinese comma or
    // full stop: "甲，乙。" gives 甲 and 乙, and the empty rest after the full stop is skipped.
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).object().value("data").toArray()) {
        if (entry[QLatin1String("flood_type")].toString() == QLatin1String("2"))
            subItems += entry[QLatin1String("jyp_name")].toString().split(
                QRegularExpression(QStringLiteral("[，。]")), Qt::SkipEmptyParts);
    }
    subItems.removeDuplicates();
    // Fixes the number of different sub-items in the demo tree; adding one to the demo data means
    // raising it.
    QCOMPARE(subItems.size(), 4);
    // Has to exist before the readers run, so that a message box raised by one of them is found in
    // texts() after the loop.
    YDKMessageBoxScript boxes;
    for (const QString &subItem : qAsConst(subItems)) {
        const YDKReadDisclosurFile reader(subItem, folder.path() + QLatin1Char('/'));
        QVERIFY2(!reader.summary().isEmpty(), qPrintable(subItem));
        // Five lines, each ended by its break (what follows the last break is never written).
        QVERIFY2(reader.content().endsWith(QStringLiteral("\r\n")), qPrintable(subItem));
        // Five lines with a break each split into six parts, the last one empty.
        QVERIFY2(reader.content().split(QStringLiteral("\r\n")).size() == 6, qPrintable(subItem));
    }
    QCOMPARE(boxes.texts(), QStringList());
}

// Changes one thing on the member service and one on the document service, restarts the process on
// the same data folder and reads both back.
void tst_DemoService::changesSurviveARestart()
{
    QVERIFY(!login().isEmpty());
    YDKMemberInfo member = YDKMemberWebApi::instance()->memberInformation(YDKUserSession::current()->getTicket());
    QVERIFY(member.result);
    member.nickName = QStringLiteral("改过的昵称");
    QVERIFY(YDKMemberWebApi::instance()->editMember(member, YDKUserSession::current()->getTicket()));
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(
        YDKServerManager::instance()->getProjTables(demolibrary::projectId(), QStringLiteral("1")));
    QVERIFY(tables && !tables->isEmpty());
    // Copied out because the list it comes from is replaced after the restart.
    const QString tableId = tables->first().tableId;
    // "#" and "&" have a meaning of their own in a URL or form body, so the name comes back whole
    // only if it is escaped on the way out and decoded on arrival.
    QCOMPARE(YDKServerManager::instance()->editTableName(tableId, QStringLiteral("改名#1&2")), 1);

    stopService();
    QVERIFY(startService());

    // Logs in again so that the session holds a ticket given out by the new process.
    QVERIFY(!login().isEmpty());
    QCOMPARE(YDKMemberWebApi::instance()->memberInformation(YDKUserSession::current()->getTicket()).nickName,
        QStringLiteral("改过的昵称"));
    tables.reset(YDKServerManager::instance()->getProjTables(demolibrary::projectId(), QStringLiteral("1")));
    QVERIFY(tables);
    // The table is recognised by its id together with its new name, wherever it stands in the
    // list.
    bool renamed = false;
    for (const YDKDirectoryTreeNodeInfo &table : *tables)
        renamed = renamed || (table.tableId == tableId && table.tableName == QStringLiteral("改名#1&2"));
    QVERIFY(renamed);
}

namespace {

// The project as the program opens it: standard tree, user folders, tables.
std::unique_ptr<YDKProjectData> openedProject()
{
    YDKProjectInfo info;
    info.proId = demolibrary::projectId();
    auto data = std::make_unique<YDKProjectData>(info);
    YDKServerManager *server = YDKServerManager::instance();
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tree(server->getProjectTree(info.proId));
    if (!tree)
        return nullptr;
    // The order counts: the standard tree comes first because user folders hang on its nodes, and
    // the folders come before the tables because a table may be filed in one of them.
    data->buildDirectoryTree(*tree);
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> folders(server->getDiyTree(info.proId, 123));
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(server->getProjTables(info.proId, QStringLiteral("123")));
    data->attachUserNodes(folders.get());
    data->attachTables(tables.get());
    return data;
}

// Compares addresses and looks at direct children only. Either pointer may be null, which gives
// false, so the result of a failed lookup can be passed straight in.
bool hasChild(const YDKDirectoryTreeNode *parent, const YDKDirectoryTreeNode *child)
{
    for (int i = 0; parent && child && i < parent->childCount(); ++i) {
        if (parent->child(i) == child)
            return true;
    }
    return false;
}

} // namespace

// What a morning's work leaves: a summary filed in a folder under its special template, and a
// deleted table. Both stay so when the project is opened again and after the double restarts;
// the project's standard is one the disclosure and the project works can read.
void tst_DemoService::recordsSurviveReopeningAndARestart()
{
    QVERIFY(!login().isEmpty());
    YDKServerManager *server = YDKServerManager::instance();
    const QString project = demolibrary::projectId();
    std::unique_ptr<YDKProjectData> data = openedProject();
    QVERIFY(data);
    bool national = false;
    for (const YDKProjectRoot &root : data->projectInfo().roots)
        national = national || root.node_name.contains(QStringLiteral("GB50300-2013"));
    QVERIFY(national);

    // The node id ends in the template id, "demo-tpl-03", which is also the template downloaded
    // below.
    const QString special = project + QStringLiteral("-demo-t-demo-tpl-03");
    QVERIFY(data->directoryNode(special));
    // The id that comes back is used twice: as the parent in the upload, and to find the folder
    // again after each reopening. An empty one means that the folder was not made.
    const QString folder = server->addTreeNode(QStringLiteral("主体结构"), special, project, 4);
    QVERIFY(!folder.isEmpty());
    QTemporaryDir files;
    // The template's own file is uploaded as the summary's content, so no table has to be built
    // here.
    QCOMPARE(server->downloadTable(QStringLiteral("demo-tpl-03"), files.path() + '/', QString()), 1);
    // The test chooses the id of the uploaded table, so it can look for that very table later.
    const QString summary = QStringLiteral("summary-made-this-morning");
    QCOMPARE(server->uploadNewExcel(summary, QStringLiteral("钢筋_(批数1)"), QStringLiteral("demo-tpl-03"), project, 0,
                 folder, QString(), 1, files.filePath(QStringLiteral("demo-tpl-03.ydk")), false),
        1);
    const QString deleted = QStringLiteral("demo-tpl-05");
    // Shows that the table is there before it is deleted; otherwise its absence in the loop below
    // would prove nothing.
    QVERIFY(data->tableNode(deleted));
    QCOMPARE(server->deleteTable(deleted), 1);

    // The first pass reopens the project on the running process, the second after a restart.
    // Records held in memory alone would pass the first and fail the second.
    for (int open = 0; open < 2; ++open) {
        if (open == 1) {
            stopService();
            QVERIFY(startService());
            QVERIFY(!login().isEmpty());
        }
        data = openedProject();
        QVERIFY(data);
        YDKDirectoryTreeNode *placed = data->tableNode(summary);
        QVERIFY2(placed, "the summary is back in its folder");
        // Both levels are checked: the summary lies in the folder, and the folder lies under the
        // special template and not at some other node.
        QVERIFY(hasChild(data->userFolder(folder), placed));
        QVERIFY(hasChild(data->directoryNode(special), data->userFolder(folder)));
        QVERIFY2(!data->tableNode(deleted), "a deleted table stays deleted");
    }
}

// One session plays both clients by switching tickets. loginStatus() goes by the ticket in the
// session and gives 0 for the one in force, 1 for one that a newer login has replaced.
void tst_DemoService::newerLoginTakesTheAccount()
{
    const QString first = login();
    QVERIFY(!first.isEmpty());
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 0);
    const QString second = login();
    QVERIFY(second != first);
    YDKUserSession::current()->setTicket(first);
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 1);
    YDKUserSession::current()->setTicket(second);
    QCOMPARE(YDKMemberWebApi::instance()->loginStatus(), 0);
}

namespace {

// A plain request as the updater or the recorder sends it; the body, or a null array on failure.
QByteArray fetch(const QString &url, const QByteArray &post = QByteArray())
{
    QNetworkAccessManager manager;
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Null, not empty, selects GET: an empty array that is not null is still posted.
    QNetworkReply *reply = post.isNull() ? manager.get(request) : manager.post(request, post);
    // wait() runs an event loop, in which the request is sent and answered, for at most ten
    // seconds.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(10000) || reply->error() != QNetworkReply::NoError) {
        delete reply;
        return QByteArray();
    }
    const QByteArray body = reply->readAll();
    delete reply;
    // An empty body may be read as a null array. Since null stands for failure here, it is turned
    // into an empty one that is not null.
    return body.isNull() ? QByteArray("") : body;
}

// Reads the number in front of the first "摄", so "25摄氏度" gives 25 and "-3摄氏度" gives -3. Without
// that character left() gets -1 and returns the whole text, and text that is not a number comes
// out as 0.
int degrees(const QVariant &text)
{
    QString t = text.toString();
    return t.left(t.indexOf(QString::fromUtf8("摄"))).toInt();
}

} // namespace

// Whatever province (or none) and discipline the new-project page offers, the library lists a root.
void tst_DemoService::everyRegionAndDisciplineHasTemplates()
{
    // Collects the gaps instead of stopping at the first, so one failure message names them
    // together: "12/3" is region 12 with discipline 3.
    QStringList missing;
    // 35 regions by 7 disciplines make 245 requests.
    for (int region = -1; region <= 33; ++region) {
        for (int discipline = 0; discipline <= 6; ++discipline) {
            std::unique_ptr<YDKProjectRootList> roots(
                YDKServerManager::instance()->getProjRoot(regionName(region), disciplineName(discipline)));
            if (!roots || roots->isEmpty())
                missing << QStringLiteral("%1/%2").arg(region).arg(discipline);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void tst_DemoService::weatherForAnyCityAndDate_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QDate>("day");
    // This row moves with the calendar, so a fixed list of stored dates could not cover it for
    // long.
    QTest::newRow("project city today") << "石家庄市" << QDate::currentDate();
    QTest::newRow("favourite city in winter") << "哈尔滨市" << QDate(2025, 1, 20);
    QTest::newRow("far south in summer") << "三亚市" << QDate(2031, 7, 15);
    QTest::newRow("demo city on a stored day") << "北京市" << QDate(2019, 3, 5);
}

void tst_DemoService::weatherForAnyCityAndDate()
{
    QFETCH(QString, city);
    QFETCH(QDate, day);
    // Four days before and two after, with the day itself, make the seven records expected below:
    // for 20 January 2025 that is 16 to 22 January.
    const QString from = day.addDays(-4).toString(Qt::ISODate);
    const QString to = day.addDays(2).toString(Qt::ISODate);
    const QVariantMap daily = YDKServerManager::instance()->getDailyWeather(city, from, to);
    QCOMPARE(daily.size(), 7);
    const QVariantMap record = daily.value(day.toString(Qt::ISODate)).toMap();
    for (const char *key : {"day_ph", "night_ph", "day_wind_dir", "day_wind_power", "night_wind_dir",
             "night_wind_power", "high_temperature", "low_temperature"})
        QVERIFY2(!record.value(QLatin1String(key)).toString().isEmpty(), key);
    // Compared as numbers, because as texts "9摄氏度" would sort after "10摄氏度".
    QVERIFY(degrees(record.value("high_temperature")) >= degrees(record.value("low_temperature")));
    // The same city and day answer the same again.
    QCOMPARE(YDKServerManager::instance()->getDailyWeather(city, from, to), daily);

    const QVariantList hourly = YDKServerManager::instance()->getObserveWeather(city, day.toString(Qt::ISODate));
    QCOMPARE(hourly.size(), 4);
    int i = 0;
    // The observations must come in this order. The blank before and the colon after pin the
    // digits to the hour: " 02:" matches neither a day of the month nor the minutes.
    for (const char *hour : {" 02:", " 08:", " 14:", " 20:"}) {
        const QVariantMap observation = hourly.at(i++).toMap();
        QVERIFY(observation.value("create_date").toString().contains(QLatin1String(hour)));
        QVERIFY(observation.value("temperature").toString().contains(QString::fromUtf8("摄")));
    }
}

void tst_DemoService::operationRecordsAreKept()
{
    const QByteArray record = R"({"operation":"打开工程","user":"demo"})";
    // Passing a body makes fetch() post; a result that is not null means the service accepted the
    // record.
    QVERIFY(!fetch(m_recordUrl, record).isNull());
    // Read right after the reply, so the record must be in the file by the time the service
    // answers.
    QFile log(m_dir.filePath(QStringLiteral("data/records.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log has one record to a line. A complete line has to equal the posted bytes, and other
    // lines may stand around it.
    QVERIFY(log.readAll().split('\n').contains(record));
}

void tst_DemoService::updateServiceOffersNothingNewer()
{
    // The bare address is what the updater asks to see whether the service can be reached.
    QVERIFY(!fetch(m_updateUrl).isNull());
    const QByteArray description = fetch(m_updateUrl + QStringLiteral("/28/1-0-4-65?jsonstr=%7B%7D"));
    QVERIFY(description.contains("<ProductVersion>1.0.4.65</ProductVersion>"));
}

namespace {

// Collects the fields of one reply that the program read as unset: an empty text, a date that
// did not parse, a number that came out 0 or a code the tables do not know.
using Field = QPair<QString, QString>;

// Notes a bad field and carries on, so that one run can name several of them. The list is held by
// reference and must outlive this object; each entry starts with the name passed as "where".
class Invalid
{
public:
    explicit Invalid(QStringList &all)
        : m_all(all)
    {
    }
    void text(const QString &where, const QString &value)
    {
        if (value.isEmpty())
            m_all << where;
    }
    void date(const QString &where, const QDateTime &value)
    {
        if (!value.isValid())
            m_all << where;
    }
    // Takes 0 for unset, so a field where 0 is a proper value has to be passed with 1 added, and
    // the number in the message is then one higher too.
    void number(const QString &where, int value)
    {
        if (value <= 0)
            m_all << where + QStringLiteral("=") + QString::number(value);
    }

private:
    QStringList &m_all;
};

} // namespace

// Every reply the double gives for the demo project, read by the program's own readers: no
// field comes out unset, so each is in the form the program reads.
void tst_DemoService::everyDemoReplyReadsWhole()
{
    QStringList invalid;
    Invalid check(invalid);
    YDKServerManager *server = YDKServerManager::instance();
    const QString project = demolibrary::projectId();

    // Does not use login(), because the member data in the login reply itself is needed: it is
    // checked beside what memberInformation() returns.
    const YDKLoginReply reply = YDKMemberWebApi::instance()->loginAndDataInter("demo", "demo1234");
    YDKUserSession::current()->setUserName(QStringLiteral("demo"));
    YDKUserSession::current()->setTicket(reply.ticket);
    for (const YDKMemberInfo &member :
        {reply.member, YDKMemberWebApi::instance()->memberInformation(YDKUserSession::current()->getTicket())}) {
        for (const auto &field :
            {Field("id", member.id), Field("nickName", member.nickName), Field("name", member.name),
                Field("phone", member.phone), Field("email", member.email), Field("duties", member.duties)})
            check.text(QStringLiteral("member ") + field.first, field.second);
        check.number(QStringLiteral("member age"), member.age);
        check.number(QStringLiteral("member workingYears"), member.workingYears);
        if (!member.areaName.contains(QLatin1Char('-')))
            invalid << QStringLiteral("member areaName ") + member.areaName;
    }
    check.text(QStringLiteral("member id by name"), YDKMemberWebApi::instance()->getMemberID(QStringLiteral("demo")));

    const YDKProjectInfoListPtr projects = server->getProjList(DemoService::demoUserId());
    QCOMPARE(projects->count(), 1);
    for (const YDKProjectInfo *info : *projects) {
        check.text(QStringLiteral("project proId"), info->proId);
        check.text(QStringLiteral("project proName"), info->proName);
        check.date(QStringLiteral("project createDateStr"), info->createDateStr);
        check.date(QStringLiteral("project update_date"), info->update_date);
        // number() rejects anything below 1. With 1 added, a value of 0 becomes 1 and passes,
        // while -1 becomes 0 and is noted.
        check.number(QStringLiteral("project hy+1"), info->hy + 1);
        check.number(QStringLiteral("project location+1"), info->location + 1);
    }
    const YDKProjectDetails details = server->getProjDetails(project);
    QVERIFY(!details.isEmpty);
    for (const auto &field :
        {Field("projectName", details.projectName), Field("projectAddress", details.projectAddress),
            Field("projectCity", details.projectCity), Field("constructionPermit", details.constructionPermit)})
        check.text(QStringLiteral("details ") + field.first, field.second);
    check.number(QStringLiteral("details constructionArea"), details.constructionArea.toInt());
    // names is a pointer to a member of the details, so one loop reads the companies of each unit
    // from the same object. A unit with no companies adds no entry.
    for (const YDKProjectUnit &unit : kProjectUnits) {
        for (const QString &company : details.*unit.names)
            check.text(QStringLiteral("details company of ") + QString::fromUtf8(unit.caption), company);
    }

    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tree(server->getProjectTree(project));
    QVERIFY(tree && !tree->isEmpty());
    int templates = 0;
    for (const YDKDirectoryTreeNodeInfo &node : *tree) {
        check.text(QStringLiteral("tree treeId"), node.treeId);
        check.text(QStringLiteral("tree nodeName of ") + node.treeId, node.nodeName);
        check.text(QStringLiteral("tree parentId of ") + node.treeId, node.parentId);
        check.number(QStringLiteral("tree treeType of ") + node.treeId, node.treeType);
        // Nodes directly under the top have the parent "0" and are not held to an order index.
        if (node.parentId != QLatin1String("0"))
            check.number(QStringLiteral("tree orderIndex of ") + node.treeId, node.orderIndex);
        // Counts the nodes that name a template; the project must turn out to have at least that
        // many tables.
        templates += node.modelId.isEmpty() ? 0 : 1;
    }
    QVERIFY(templates > 0);
    std::unique_ptr<YDKProjectRootList> roots(server->getProjRoot(demolibrary::province(), demolibrary::discipline()));
    QVERIFY(roots && !roots->isEmpty());
    for (const YDKProjectRoot *root : *roots) {
        check.text(QStringLiteral("root model_tree_id"), root->model_tree_id);
        check.text(QStringLiteral("root node_name"), root->node_name);
        // root_id_time is a bare date, so midnight is added to get the QDateTime that date()
        // takes. An invalid date stays invalid.
        check.date(QStringLiteral("root root_id_time"), QDateTime(root->root_id_time, QTime(0, 0)));
    }
    // Both calls must report nothing for the demo project: false from the first, an empty list
    // from the second.
    QVERIFY(!server->checkProject(project));
    QCOMPARE(server->updateProject(project), QStringList());

    // The test before this one that deletes a table also uploads one, so on balance it does not
    // lower the number found here.
    std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(server->getProjTables(project, QStringLiteral("1")));
    // One per template, and what the tests before made.
    QVERIFY(tables && tables->size() >= templates);
    for (const YDKDirectoryTreeNodeInfo &table : *tables) {
        check.text(QStringLiteral("table tableId"), table.tableId);
        check.text(QStringLiteral("table tableName of ") + table.tableId, table.tableName);
        check.text(QStringLiteral("table modelId of ") + table.tableId, table.modelId);
        check.text(QStringLiteral("table parentId of ") + table.tableId, table.parentId);
        // The two kinds of relation come from different calls but have the same shape, so one loop
        // reads both. A template without relations passes.
        for (const bool close : {false, true}) {
            const QMultiMap<QString, QString> related = close ? server->getTemplateCloseRelations(table.modelId)
                                                              : server->getTemplateRelations(table.modelId);
            for (auto it = related.cbegin(); it != related.cend(); ++it) {
                check.text(QStringLiteral("relation id of ") + table.modelId, it.key());
                check.text(QStringLiteral("relation name of ") + table.modelId, it.value());
            }
        }
    }

    const YDKContactListPtr contacts = server->getContactList(project);
    QVERIFY(contacts && contacts->count() > 0);
    for (const YDKContactInfo *c : *contacts) {
        for (const auto &field : {Field("cantactId", c->cantactId), Field("comType", c->comType),
                 Field("company", c->company), Field("contactName", c->contactName), Field("position", c->position),
                 Field("phone", c->phone), Field("tagName", c->tagName)})
            check.text(QStringLiteral("contact ") + field.first, field.second);
        check.number(QStringLiteral("contact order_index"), c->order_index);
    }
    // Fixes how many demo contacts hold this position; another one in the demo data changes the
    // number.
    QCOMPARE(server->getContactListByPosition(project, QStringLiteral("项目经理")), 2);

    std::unique_ptr<QList<YDKProjWorkInfo *>> works(server->getProWorkList(project));
    QVERIFY(works && !works->isEmpty());
    for (const YDKProjWorkInfo *work : *works) {
        // The related tables are joined into one text, so an empty list is noted like any other
        // unset field.
        for (const auto &field : {Field("id", work->id), Field("pro_id", work->pro_id),
                 Field("Division", work->Division), Field("SubDivision", work->SubDivision),
                 Field("BreakDown", work->BreakDown), Field("WorkPosition", work->WorkPosition),
                 Field("table_id", work->table_id), Field("RelationTables", work->RelationTables.join(','))})
            check.text(QStringLiteral("work ") + field.first, field.second);
        check.date(QStringLiteral("work create_date"), work->create_date);
        check.date(QStringLiteral("work end_date"), work->end_date);
    }
    // The unique_ptr owns the list but not the objects its pointers lead to, so these are freed
    // here. The checks in the loop only take notes and do not return, so this line is reached
    // after them.
    qDeleteAll(*works);
    std::unique_ptr<QList<YDKPosition *>> positions(server->getPositionList(project));
    QVERIFY(positions && !positions->isEmpty());
    for (const YDKPosition *position : *positions) {
        check.text(QStringLiteral("position id"), position->id);
        check.text(QStringLiteral("position WorkPosition"), position->WorkPosition);
    }
    qDeleteAll(*positions);
    for (const char *kind : {"floor", "element"}) {
        bool loaded = false;
        // loaded starts as false and must be set by the call, so a request that failed is not
        // taken for an answer.
        const auto common = server->getPosition(project, QLatin1String(kind), &loaded);
        QVERIFY(loaded && !common->isEmpty());
        for (auto it = common->cbegin(); it != common->cend(); ++it) {
            // Each entry has the kind as its key, so "element" entries in the answer for "floor"
            // would be noted here.
            if (it.key() != QLatin1String(kind))
                invalid << QStringLiteral("common position kind ") + it.key();
            check.text(QStringLiteral("common position name"), it.value());
        }
    }

    // Starts on a day the demo library has weather for; that day and the two after it make the
    // three averages expected.
    const QDate day = demolibrary::weatherDates().constFirst();
    const QVector<double> averages
        = server->getAvgTemplate(demolibrary::city(), day.toString(Qt::ISODate), day.addDays(2).toString(Qt::ISODate));
    QCOMPARE(averages.size(), 3);
    // Comes last, so the message lists what was noted in any of the replies above.
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid.join(QStringLiteral(", "))));
}

// Each row lists the descriptors to close. The combinations matter because a newly opened file
// takes the lowest free descriptor: with 0 and 2 closed, the first file would land on 0 and the
// next on 2.
void tst_DemoService::closedStandardStreamsTakeNoFile_data()
{
    QTest::addColumn<QByteArray>("closed");
    QTest::newRow("input") << QByteArray("0");
    QTest::newRow("output") << QByteArray("1");
    QTest::newRow("error") << QByteArray("2");
    QTest::newRow("input and error") << QByteArray("0,2");
    QTest::newRow("all three") << QByteArray("0,1,2");
}

// Started with standard streams closed (as a service manager may start it), the double has
// /dev/null at each closed one once it listens, not a data file or a listening socket, which its
// "ready" line would otherwise go into, and the others as it was given them.
void tst_DemoService::closedStandardStreamsTakeNoFile()
{
    QFETCH(QByteArray, closed);
    // A process of its own, beside the shared one. Its "ready" line cannot be waited for, as
    // standard output may be among the closed streams, so the wait below counts sockets instead.
    QProcess service;
    // Each row has its own data folder, "closed-streams-0-2" for "0,2", so the data of the shared
    // service, which is still running, is left alone.
    standardstreams::startClosed(service, QStringLiteral(DEMO_SERVICE),
        {QStringLiteral("--free-ports"), QStringLiteral("--data"),
            m_dir.filePath(QStringLiteral("closed-streams-")
                + QString::fromLatin1(closed).replace(QLatin1Char(','), QLatin1Char('-')))},
        closed);
    // Its five services listen.
    QTRY_VERIFY_WITH_TIMEOUT(service.state() == QProcess::NotRunning
            || (standardstreams::runs(service.processId(), QStringLiteral(DEMO_SERVICE))
                && standardstreams::sockets(service.processId()) >= 5),
        60000);
    // The wait also ends when the process has exited, so an early death is reported here without
    // waiting out the full minute.
    QCOMPARE(service.state(), QProcess::Running);
    const QList<QByteArray> seen = standardstreams::of(service.processId());
    QVERIFY2(standardstreams::nullWhereClosed(seen, closed), seen.join(' ').constData());
    service.terminate();
    QVERIFY(service.waitForFinished(10000));
    // The code 0 comes from the program's signal handler, so it still stops on request with these
    // streams closed.
    QCOMPARE(service.exitCode(), 0);
}

// The table test creates a QAxWidget, and widgets need a QApplication, which this macro makes when
// Qt Widgets is part of the build.
QTEST_MAIN(tst_DemoService)
#include "tst_demoservice.moc"
