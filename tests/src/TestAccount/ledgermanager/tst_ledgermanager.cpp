/*
 * Checks how the ledger manager loads the concrete and mortar ledgers, works out age and
 * temperature warnings, times its refreshes and shows the warning dialog. Tests put entries into a
 * document store behind a service double, let the manager fetch them with refresh() or a tick, and
 * then read the models, the dialogs and the requests the double recorded. The double runs for the
 * whole program, and its addresses are exported as environment variables before the first request.
 * The store is new for each test, but the manager is a single shared instance, so init() and
 * cleanup() have to bring it back to a known state.
 */
#include "DocumentStore.h"
#include "OperationTable.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKSytConfig.h"
#include "YDKTemplteDialog.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountTime.h"
#include "YDKUserManager.h"
#include "YDKWarringDialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTimerEvent>
#include <QtTest>

namespace {

const QString kConcrete = QStringLiteral("混凝土");
const QString kMortar = QStringLiteral("砂浆");
const QString kProject = QStringLiteral("p1");
const QString kList = QStringLiteral("/api/v2/interface/sytz/getInfo_all");

// A stored making date so many days before today, as the service sends it.
QString daysAgo(int days)
{
    // A negative count gives a date in the future, which the "made in the future" row uses.
    return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(" 00:00:00");
}

// Searches the application's top-level windows instead of asking the manager, which remembers just
// the latest dialog while earlier ones may still be open. Hidden dialogs are found too.
QList<YDKWarringDialog *> warningDialogs()
{
    QList<YDKWarringDialog *> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<YDKWarringDialog *>(window))
            dialogs << dialog;
    }
    return dialogs;
}

YDKTestAccountModelMgr *manager()
{
    return YDKTestAccountModelMgr::instance();
}

// Reads a warning flag the manager keeps as a dynamic property on the material's model. A property
// that was never set reads as false. The model must exist, so this cannot be called after
// release().
bool warned(const QString &material, const char *name)
{
    return manager()->modelOf(material)->property(name).toBool();
}

} // namespace

// Qt Test runs the test slots in the order they are declared, with init() and cleanup() around
// each one and around each data row, so no row sees the entries of the row before it.
class tst_LedgerManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void warnings_data();
    void warnings();
    void warningsFollowEachPass();
    void accumulatedTemperatureOnLoad_data();
    void accumulatedTemperatureOnLoad();
    void flagsClearWhenTheLastWarnedEntryGoes();
    void refreshAsksForBothMaterials();
    void failedListLeavesTheTitleRow();
    void nothingWithoutModels();
    void refreshCadence();
    void timerEventRefreshes();
    void refreshWaitsForOpenEditors();
    void warningDialog();
    void suppressedDialog();

private:
    QString addEntry(const QString &material, int madeDaysAgo, const QString &temperatures = QString(),
        const QString &reportDate = QString());
    // The numbers of the ticks (counted from 1) on which a refresh reached the service.
    QList<int> ticksThatRefreshed(int ticks);

    // The double stays the same throughout because its address is exported once; init() replaces
    // the store and installs the new one on it.
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
};

void tst_LedgerManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_double.start());
    // The addresses are read after start() has succeeded. The temporary byte arrays live until the
    // end of the statement, which is long enough for qputenv to copy them.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
}

void tst_LedgerManager::init()
{
    // Removed before the manager is initialised, so that the project starts without reminder
    // settings. The "no settings" rows rely on this.
    QFile::remove(YDKSytConfig::filePath());
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_store->installWeather(m_double.weather());
    DocumentStore::Project project;
    project.id = kProject;
    m_store->addProject(project);
    // Cleared before the manager's init(), so a request sent by init() itself would show up in the
    // tests that compare the recorded calls exactly.
    m_double.document().clearCalls();
    // Suppression is state of the shared manager and would otherwise carry over from a test that
    // turned it on.
    manager()->setDialogSuppressed(false);
    manager()->init(kProject);
}

void tst_LedgerManager::cleanup()
{
    manager()->release();
    // Dialogs the manager no longer remembers are deleted here as well; left open, they would
    // upset the dialog counts of the next test.
    qDeleteAll(warningDialogs());
}

void tst_LedgerManager::cleanupTestCase()
{
    QFile::remove(YDKSytConfig::filePath());
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// A report date also marks the entry as sent for testing. Returns the stored entry's id, which a
// test needs to delete it again.
QString tst_LedgerManager::addEntry(
    const QString &material, int madeDaysAgo, const QString &temperatures, const QString &reportDate)
{
    return m_store->addLedgerEntry(kProject,
        {{"lb", material}, {"make_date", daysAgo(madeDaysAgo)}, {"temperature", temperatures},
            {"report_date", reportDate}, {"is_check", reportDate.isEmpty() ? "false" : "true"}});
}

// A tick counts as a refresh when the double's call list has grown by the time onTimeTick()
// returns. The two list requests of one refresh therefore give one tick number, not two.
QList<int> tst_LedgerManager::ticksThatRefreshed(int ticks)
{
    QList<int> refreshed;
    for (int tick = 1; tick <= ticks; ++tick) {
        const int before = m_double.document().calls().size();
        manager()->onTimeTick();
        if (m_double.document().calls().size() > before)
            refreshed << tick;
    }
    return refreshed;
}

// The limits are 60 days and 600 degrees, each lowered by the project's reminder setting, and
// reaching the limit is enough to warn. With 3 and 50 set, the warnings begin at 57 days and 550
// degrees.
void tst_LedgerManager::warnings_data()
{
    QTest::addColumn<int>("days"); // reminder settings, 0 when the project has none
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("madeDaysAgo");
    QTest::addColumn<QString>("temperatures");
    QTest::addColumn<QString>("reportDate");
    QTest::addColumn<bool>("ageWarned");
    QTest::addColumn<bool>("temperatureWarned");
    QTest::newRow("made 57 days ago, 3 days ahead") << 3 << 50 << 57 << ""
                                                    << "" << true << false;
    QTest::newRow("made 56 days ago, 3 days ahead") << 3 << 50 << 56 << ""
                                                    << "" << false << false;
    // The comma-separated day values are added up: 300 + 250.9 = 550.9, just past 550.
    QTest::newRow("550.9 degrees, 50 ahead") << 3 << 50 << 10 << "300,250.9"
                                             << "" << false << true;
    QTest::newRow("549.9 degrees, 50 ahead") << 3 << 50 << 10 << "549.9"
                                             << "" << false << false;
    // Both values are far over their limits, but an entry with a report date is no longer warned
    // about.
    QTest::newRow("reported, old and warm") << 3 << 50 << 75 << "700"
                                            << "2024-05-01 00:00:00" << false << false;
    QTest::newRow("no settings, 60 days") << 0 << 0 << 60 << ""
                                          << "" << true << false;
    QTest::newRow("no settings, 59 days") << 0 << 0 << 59 << ""
                                          << "" << false << false;
    QTest::newRow("no settings, 600 degrees") << 0 << 0 << 10 << "600"
                                              << "" << false << true;
    QTest::newRow("no settings, 599.9 degrees") << 0 << 0 << 10 << "599.9"
                                                << "" << false << false;
    // A making date still to come gives no age warning, yet the temperature is judged all the
    // same: 560 is over 550.
    QTest::newRow("made in the future, hot") << 3 << 50 << -2 << "560"
                                             << "" << false << true;
}

void tst_LedgerManager::warnings()
{
    QFETCH(int, days);
    QFETCH(int, degrees);
    QFETCH(int, madeDaysAgo);
    QFETCH(QString, temperatures);
    QFETCH(QString, reportDate);
    QFETCH(bool, ageWarned);
    QFETCH(bool, temperatureWarned);
    // Rows with 0 write nothing, so they test the defaults of a project without settings and not a
    // stored zero.
    if (days > 0) {
        manager()->sytConfig()->setArrSpaceTime(days);
        manager()->sytConfig()->setTempSpaceTime(degrees);
    }
    addEntry(kConcrete, madeDaysAgo, temperatures, reportDate);
    // Keeps the dialog away while the flags and the count are still worked out, as the last check
    // of this test confirms.
    manager()->setDialogSuppressed(true);
    manager()->refresh();

    YDKTestAccountModel *concrete = manager()->modelOf(kConcrete);
    // The title row and the one entry.
    QCOMPARE(concrete->rowCount(), 2);
    QCOMPARE(concrete->data(concrete->index(1, Age), AgeWarning).toInt(), int(ageWarned));
    QCOMPARE(concrete->data(concrete->index(1, AccTemperature), TemperatureWarning).toInt(), int(temperatureWarned));
    QCOMPARE(warned(kConcrete, "arr_Warring"), ageWarned);
    QCOMPARE(warned(kConcrete, "temp_Warring"), temperatureWarned);
    QCOMPARE(warned(kMortar, "arr_Warring"), false);
    QCOMPARE(warned(kMortar, "temp_Warring"), false);
    // The count goes up by one for each warned value, so an entry over both limits would count
    // twice.
    QCOMPARE(manager()->warningCount(), int(ageWarned) + int(temperatureWarned));
    QVERIFY(warningDialogs().isEmpty());
}

void tst_LedgerManager::warningsFollowEachPass()
{
    manager()->sytConfig()->setArrSpaceTime(3);
    manager()->sytConfig()->setTempSpaceTime(30);
    addEntry(kConcrete, 58);
    addEntry(kMortar, 10, QStringLiteral("580"));
    addEntry(kMortar, 59, QStringLiteral("590"));
    manager()->setDialogSuppressed(true);
    manager()->refresh();
    // The limits are 57 days and 570 degrees here. The concrete entry is warned for its 58 days,
    // the first mortar entry for 580 degrees, and the second for both 59 days and 590 degrees,
    // which makes four.
    QCOMPARE(manager()->warningCount(), 4);
    QVERIFY(warned(kConcrete, "arr_Warring") && !warned(kConcrete, "temp_Warring"));
    QVERIFY(warned(kMortar, "arr_Warring") && warned(kMortar, "temp_Warring"));

    // A closer reminder takes the age warnings away; the re-evaluation shows no dialog.
    manager()->setDialogSuppressed(false);
    manager()->sytConfig()->setArrSpaceTime(1);
    manager()->reevaluateAll();
    // The age limit has moved to 59 days: the concrete entry at 58 drops out, the mortar entry at
    // 59 stays.
    QCOMPARE(manager()->warningCount(), 3);
    QVERIFY(!warned(kConcrete, "arr_Warring") && !warned(kConcrete, "temp_Warring"));
    QVERIFY(warned(kMortar, "arr_Warring") && warned(kMortar, "temp_Warring"));
    // With nothing ahead the temperature limit is 600 again, so 580 and 590 both drop out and the
    // 59-day age warning is the one left.
    manager()->sytConfig()->setTempSpaceTime(0);
    manager()->reevaluateAll();
    QCOMPARE(manager()->warningCount(), 1);
    QVERIFY(warned(kMortar, "arr_Warring") && !warned(kMortar, "temp_Warring"));
    QVERIFY(warningDialogs().isEmpty());
}

// The sum is counted from the city's weather for entries cured under the same condition that have
// no report yet. It does not go past 600 by counting: 200, 400, then 600.5 cut to 600, and the
// last day's 190 changes nothing.
void tst_LedgerManager::accumulatedTemperatureOnLoad_data()
{
    QTest::addColumn<QString>("curing");
    QTest::addColumn<QVector<double>>("days"); // the city's averages from the making date to today
    QTest::addColumn<QString>("stored"); // the entry's temperature on the service
    QTest::addColumn<QString>("reportDate");
    QTest::addColumn<QString>("shown"); // the ledger's 累计温度 after the load
    QTest::addColumn<bool>("reminded"); // at the project's default reminder (600)
    const QString same = QStringLiteral("同条件养护");
    const QVector<double> warm {200, 200, 200.5, 190};
    QTest::newRow("same condition, table never opened") << same << warm << ""
                                                        << ""
                                                        << "600" << true;
    // Each day's running sum is cut to a whole number: 100, 200, 299.
    QTest::newRow("same condition, still short of 600") << same << QVector<double> {100, 100.8, 99.5} << "---"
                                                        << ""
                                                        << "299" << false;
    // Days below zero do not pull the sum under 0.
    QTest::newRow("same condition, winter") << same << QVector<double> {-20, -20, -25, 0} << ""
                                            << ""
                                            << "0" << false;
    // The stored 150 gives way to the higher sum counted from the weather.
    QTest::newRow("same condition, a stored sum falls behind") << same << warm << "150"
                                                               << ""
                                                               << "600" << true;
    // A stored sum that has reached 600 is kept, although the two days of weather would give just
    // 2.
    QTest::newRow("same condition, already at 600") << same << QVector<double> {1, 1} << "612"
                                                    << ""
                                                    << "612" << true;
    QTest::newRow("same condition, reported") << same << warm << ""
                                              << "2024-05-01 00:00:00"
                                              << "---" << false;
    QTest::newRow("same condition, no weather for the city") << same << QVector<double> {} << ""
                                                             << ""
                                                             << "---" << false;
    QTest::newRow("standard curing") << QStringLiteral("标准养护") << warm << ""
                                     << ""
                                     << "---" << false;
}

void tst_LedgerManager::accumulatedTemperatureOnLoad()
{
    QFETCH(QString, curing);
    QFETCH(QVector<double>, days);
    QFETCH(QString, stored);
    QFETCH(QString, reportDate);
    QFETCH(QString, shown);
    QFETCH(bool, reminded);
    const QString city = QStringLiteral("杭州市");
    // Puts the last average on today: four values mean a making date three days ago.
    const QDate made = QDate::currentDate().addDays(1 - days.size());
    for (int i = 0; i < days.size(); ++i)
        m_store->setTemperature(city, made.addDays(i), days.at(i));
    const QString madeText = made.toString(QStringLiteral("yyyy-MM-dd"));
    m_store->addLedgerEntry(kProject,
        {{"lb", kConcrete}, {"yh", curing}, {"make_date", madeText + " 00:00:00"}, {"temperature", stored},
            {"report_date", reportDate}, {"is_check", reportDate.isEmpty() ? "false" : "true"}});
    // Initialised again, this time with a function that names the city; init() had set the manager
    // up without one, and the weather is looked up by city.
    manager()->init(kProject, [city] { return city; });
    manager()->setDialogSuppressed(true);
    manager()->refresh();

    YDKTestAccountModel *concrete = manager()->modelOf(kConcrete);
    QCOMPARE(concrete->data(concrete->index(1, AccTemperature)).toString(), shown);
    QCOMPARE(concrete->data(concrete->index(1, AccTemperature), TemperatureWarning).toInt(), int(reminded));
    QCOMPARE(warned(kConcrete, "temp_Warring"), reminded);
    // What was counted is kept on the service, so the next session starts from it.
    const bool counted = shown != QLatin1String("---") && shown != stored;
    // An entry whose sum was not counted must keep its stored text untouched. That covers the
    // "---" rows and the 612 row, where the shown and stored values are equal.
    QCOMPARE(m_store->ledger().first().fields.value(QStringLiteral("temperature")), counted ? shown : stored);
    if (!counted)
        return;
    // The entry's day table, opened for the same days, shows the same sum.
    YDKTemplteDialog table;
    table.loadFromService(city, madeText, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(QString::number(table.shownSum()), shown);
    // A second load counts again from the service and finds nothing to store.
    m_double.document().clearCalls();
    manager()->refresh();
    // An editInfo request here would mean that an unchanged sum is written back on each load.
    for (const DocumentCall &call : m_double.document().calls())
        QVERIFY2(!call.request.target.contains("editInfo"), call.request.target.constData());
}

// The flags sit on the model and not on the rows, so removing the warned row is not enough to
// clear them; the next refresh has to.
void tst_LedgerManager::flagsClearWhenTheLastWarnedEntryGoes()
{
    const QString id = addEntry(kConcrete, 61);
    manager()->refresh();
    QCOMPARE(warningDialogs().size(), 1);
    QVERIFY(warned(kConcrete, "arr_Warring"));
    // Closed now, so that the empty dialog list at the end shows that the second refresh opened
    // none.
    manager()->closeWarningDialog();

    QVERIFY(YDKServerManager::instance()->delTestAccount(id));
    manager()->refresh();
    QCOMPARE(manager()->modelOf(kConcrete)->rowCount(), 1);
    QVERIFY(!warned(kConcrete, "arr_Warring"));
    QVERIFY(!warned(kConcrete, "temp_Warring"));
    QCOMPARE(manager()->warningCount(), 0);
    QVERIFY(warningDialogs().isEmpty());
}

void tst_LedgerManager::refreshAsksForBothMaterials()
{
    addEntry(kConcrete, 5);
    addEntry(kMortar, 6);
    addEntry(kMortar, 7);
    // Rows of an earlier load go before the new ones come.
    for (const QString &material : {kConcrete, kMortar}) {
        YDKTestAccountModel *model = manager()->modelOf(material);
        // Inserted below the title row, which must survive while these three are removed by the
        // load.
        model->insertRows(1, 3);
        model->setData(model->index(1, Part), QStringLiteral("earlier"));
    }
    manager()->refresh();
    QStringList targets;
    for (const DocumentCall &call : m_double.document().calls())
        targets << QString::fromUtf8(call.request.target);
    // Compares the whole list: one request for each material, mortar first, with the Chinese name
    // percent-encoded.
    QCOMPARE(targets,
        QStringList(
            {kList + "?projid=p1&lb=" + percentText(kMortar), kList + "?projid=p1&lb=" + percentText(kConcrete)}));
    QCOMPARE(manager()->modelOf(kConcrete)->rowCount(), 2);
    QCOMPARE(manager()->modelOf(kMortar)->rowCount(), 3);
    for (const QString &material : {kConcrete, kMortar}) {
        YDKTestAccountModel *model = manager()->modelOf(material);
        QCOMPARE(model->data(model->index(1, Category)).toString(), material);
    }
}

void tst_LedgerManager::failedListLeavesTheTitleRow()
{
    // Makes the list request fail with status 500 for both materials.
    m_double.document().setRawReply(kList, QByteArray("{}"), 500);
    for (const QString &material : {kConcrete, kMortar})
        manager()->modelOf(material)->insertRows(1, 2);
    manager()->refresh();
    // Two calls show that the failure of the first list does not keep the second from being asked
    // for.
    QCOMPARE(m_double.document().calls().size(), 2);
    for (const QString &material : {kConcrete, kMortar}) {
        YDKTestAccountModel *model = manager()->modelOf(material);
        // The old rows are gone even though nothing came in to replace them.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, Serial)).toString(), QStringLiteral("序号"));
        QVERIFY(!model->property("arr_Warring").toBool());
    }
    QVERIFY(warningDialogs().isEmpty());
}

void tst_LedgerManager::nothingWithoutModels()
{
    // Old enough to warn, so a load that still took place would be noticed.
    addEntry(kConcrete, 70);
    manager()->release();
    QVERIFY(!manager()->modelOf(kConcrete));
    QVERIFY(!manager()->sytConfig());
    manager()->refresh();
    manager()->onTimeTick();
    manager()->showWarningDialog();
    QVERIFY(m_double.document().calls().isEmpty());
    QVERIFY(warningDialogs().isEmpty());
    // The project id outlives release(), unlike the models and the settings.
    QCOMPARE(manager()->projectId(), kProject);
}

void tst_LedgerManager::refreshCadence()
{
    // The first tick after init() refreshes, then each 61st after that: 1, 62, 123. The next would
    // be 184, beyond the 130 ticks tried.
    QCOMPARE(ticksThatRefreshed(130), QList<int>({1, 62, 123}));
    // A project opened again refreshes on the next call, whatever the countdown stood at.
    manager()->release();
    manager()->init(kProject);
    QCOMPARE(ticksThatRefreshed(1), QList<int>({1}));
}

void tst_LedgerManager::timerEventRefreshes()
{
    YDKTestAccountTime *timer = manager()->timer();
    QVERIFY(timer->timerId() != 0);
    // Where the minute counter stands depends on earlier projects: within 60 ticks the
    // manager is called, and its first call after init refreshes.
    int refreshes = 0;
    for (int tick = 0; tick < 60; ++tick) {
        const int before = m_double.document().calls().size();
        // The event is made by hand with the timer's own id, so the test need not wait for real
        // time. sendEvent() delivers it before returning, which lets the call count be compared
        // right after.
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
        refreshes += m_double.document().calls().size() > before ? 1 : 0;
    }
    // Exactly one, since the refresh after it is due 61 manager calls later and 60 timer events
    // cannot get that far.
    QCOMPARE(refreshes, 1);

    manager()->release();
    QCOMPARE(timer->timerId(), 0);
}

// The manager counts open editors and holds refreshes back until the count is down to zero. Ticks
// and a direct refresh() are both held back, and together they lead to a single refresh at the
// last close.
void tst_LedgerManager::refreshWaitsForOpenEditors()
{
    manager()->editorOpened();
    manager()->editorOpened();
    QCOMPARE(ticksThatRefreshed(3), QList<int>());
    manager()->refresh();
    QVERIFY(m_double.document().calls().isEmpty());
    manager()->editorClosed();
    QVERIFY(m_double.document().calls().isEmpty());
    manager()->editorClosed();
    // One request for each material, sent by the second close and not by the first.
    QCOMPARE(m_double.document().calls().size(), 2);
    QCOMPARE(manager()->openEditors(), 0);
    // The deferred refresh counts as the due one: the next comes 61 calls later.
    QCOMPARE(ticksThatRefreshed(61), QList<int>({61}));
    // A close without an open editor refreshes nothing and counts nothing.
    manager()->editorClosed();
    QCOMPARE(manager()->openEditors(), 0);
    // Two calls from the deferred refresh and two from tick 61; the extra close added none, and
    // the editor count did not go below zero.
    QCOMPARE(m_double.document().calls().size(), 4);
}

void tst_LedgerManager::warningDialog()
{
    // The concrete entry is over the age limit alone and the mortar entry over the temperature
    // limit alone, so the dialog should show one line under each material.
    addEntry(kConcrete, 70);
    addEntry(kMortar, 10, QStringLiteral("620"));
    manager()->refresh();
    const QList<YDKWarringDialog *> first = warningDialogs();
    QCOMPARE(first.size(), 1);
    YDKWarringDialog *dialog = first.first();
    QCOMPARE(manager()->warningDialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(dialog->frameGeometry().bottomRight(), available.bottomRight() - QPoint(6, 6));
    QStringList shown;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // The ledger lines begin with a space, which tells them from the dialog's other labels.
        // isVisibleTo() leaves out the lines hidden for warnings that do not apply.
        if (label->isVisibleTo(dialog) && label->text().startsWith(QLatin1Char(' ')))
            shown << label->text();
    }
    QCOMPARE(shown, QStringList({" 混凝土", "   混凝土龄期即将达到告警", " 砂浆", "   砂浆温度即将达到告警"}));

    // A second refresh with warnings leaves the first dialog open and remembers the new one.
    manager()->refresh();
    QCOMPARE(warningDialogs().size(), 2);
    // A QPointer turns null when its dialog is deleted, so the check after closeWarningDialog()
    // proves that the dialog was destroyed and not just hidden.
    QPointer<YDKWarringDialog> second = manager()->warningDialog();
    QVERIFY(second && second != dialog);
    // Deleting the older dialog must not make the manager forget the newer one.
    delete dialog;
    QCOMPARE(manager()->warningDialog(), second.data());
    manager()->closeWarningDialog();
    QVERIFY(second.isNull());
    QVERIFY(!manager()->warningDialog());
    QVERIFY(warningDialogs().isEmpty());
}

void tst_LedgerManager::suppressedDialog()
{
    addEntry(kConcrete, 70);
    manager()->setDialogSuppressed(true);
    manager()->refresh();
    QVERIFY(warned(kConcrete, "arr_Warring"));
    QVERIFY(warningDialogs().isEmpty());
    QVERIFY(!manager()->warningDialog());
    manager()->setDialogSuppressed(false);
    // Shows the dialog from the flags the suppressed refresh left behind, without another load.
    manager()->showWarningDialog();
    QCOMPARE(warningDialogs().size(), 1);
}

// Supplies main() with an application object. The test class is declared in a .cpp file, so the
// moc file included next is what brings in its meta-object code.
QTEST_MAIN(tst_LedgerManager)
#include "tst_ledgermanager.moc"
