/*
 * Exercises the ledger window with its mortar and concrete tabs, the editor it opens, the age
 * warning dialog and the sub-window in the main window. A test puts entries into the fixture's
 * store, calls refresh(), builds a window and compares pages, hints and the count line. A window
 * already open keeps its old counts after refresh() until an update topic arrives or its tab
 * changes. The models sit in one manager shared by the tests, so cleanup() releases them after
 * each test and init() resets the fixture before the next.
 */
#include "../LedgerFixture.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "NHLFTestAccount.h"
#include "YDKMainWindow.h"
#include "YDKProject.h"
#include "YDKSearchEdit.h"
#include "YDKTestAccountCtrl.h"
#include "YDKTestAccountEmptyAttontionWidget.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"
#include "YDKUserManager.h"
#include "YDKUserSession.h"
#include "YDKWarringDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Replaces the count line while the current tab has no entries. It is compared as a whole, so any
// change of wording in the window must be repeated here.
const QString kEmptyLine = QStringLiteral("您暂时没有记录哟！可以点击“新建台账”创建");

// Builds the expected count line: not sent, in testing, finished. Qualified and unqualified
// entries both count as finished, so the ten stored entries give counts(5, 3, 2).
QString counts(int curing, int inTesting, int finished)
{
    return QStringLiteral("您共有%1条养护信息，%2个送检中，%3个完成项目").arg(curing).arg(inTesting).arg(finished);
}

// One flag per model row, row 0 included. The list is empty both for a model without rows and when
// the table has no model.
QList<bool> hiddenRows(const YDKTestAccountView *view)
{
    QList<bool> hidden;
    // The table forgets a deleted model.
    const QAbstractItemModel *model = view->tableView()->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        hidden << view->tableView()->isRowHidden(row);
    return hidden;
}

} // namespace

class tst_LedgerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyMortarShowsTheHint();
    void concreteCountedWhenCurrent();
    void updateDataRecountsTheCurrentTab();
    void newLedgerOfTheCurrentTab_data();
    void newLedgerOfTheCurrentTab();
    void hintButtonOpensTheEditor();
    void toolButtonChoosesThePageMode();
    void backAsksForTheProjectWindow();
    void warningDialogGoesWhileAPageBuilds();
    void mainWindowShowsTheLedger();
    void releasedModelsChangeNothing();

private:
    // Concrete: five entries not sent, three in testing, two finished.
    void storeTenConcreteEntries();

    // One fixture for the whole run: started once, reset before each test, stopped at the end.
    LedgerService m_ledger;
    // Parent of the windows that the tests build on the stack. As a member it outlives them, so
    // each window detaches from it when destroyed and is not deleted a second time.
    QWidget m_mainWindow;
};

// If this check fails, Qt Test runs none of the test functions, so they can take a started fixture
// for granted.
void tst_LedgerWindow::initTestCase()
{
    QVERIFY(m_ledger.start());
}

void tst_LedgerWindow::init()
{
    m_ledger.reset();
}

// Runs after each test and each data row, when the windows local to the test are already gone. An
// editor left open fails the test that left it, not a later one.
void tst_LedgerWindow::cleanup()
{
    manager()->release();
    manager()->closeWarningDialog();
    QCOMPARE(manager()->openEditors(), 0);
}

// The last cleanup() has already released the models when the fixture stops and the user manager's
// instance goes.
void tst_LedgerWindow::cleanupTestCase()
{
    m_ledger.stop();
    YDKUserManager::releaseInstance();
}

// Writes to the store only; the caller has to call m_ledger.refresh() before building a window
// that should count these entries.
void tst_LedgerWindow::storeTenConcreteEntries()
{
    for (int i = 0; i < 10; ++i) {
        // Entries 0 to 4 are not sent, 5 to 7 in testing, 8 qualified and 9 unqualified. For i = 7
        // the first condition fails and the second holds, which gives InTesting.
        const EntryState state = i < 5 ? EntryState::NotSent
            : i < 8                    ? EntryState::InTesting
            : i == 8                   ? EntryState::Qualified
                                       : EntryState::Unqualified;
        m_ledger.store().addLedgerEntry(kProject, ledgerEntry(kConcrete, QStringLiteral("部位%1").arg(i), state));
    }
}

// Only concrete entries exist, so the mortar tab, current from the start, has to swap its page for
// the hint.
void tst_LedgerWindow::emptyMortarShowsTheHint()
{
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    QCOMPARE(window.parentWidget(), &m_mainWindow);
    QVERIFY(!window.isWindow());
    QCOMPARE(window.projectId(), kProject);
    QCOMPARE(window.tabWidget()->tabText(0), QStringLiteral("砂浆试验台账"));
    QCOMPARE(window.tabWidget()->tabText(1), QStringLiteral("混凝土试验台账"));
    QCOMPARE(window.tabWidget()->currentIndex(), 0);
    // The window is never shown, so isVisible() would be false for every child. isHidden() still
    // tells which of page and hint was hidden explicitly.
    QVERIFY(window.mortarPage()->isHidden());
    QVERIFY(!window.mortarHint()->isHidden());
    QCOMPARE(window.countsLabel()->text(), kEmptyLine);
    // Not current yet: nothing was decided for the concrete tab.
    QVERIFY(!window.concretePage()->isHidden());
    QVERIFY(!window.concreteHint()->isHidden());
}

void tst_LedgerWindow::concreteCountedWhenCurrent()
{
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    // The tab change decides page, hint and count line at once: the checks follow without running
    // the event loop.
    window.tabWidget()->setCurrentIndex(1);
    QVERIFY(!window.concretePage()->isHidden());
    QVERIFY(window.concreteHint()->isHidden());
    QCOMPARE(window.countsLabel()->text(), counts(5, 3, 2));
}

void tst_LedgerWindow::updateDataRecountsTheCurrentTab()
{
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    window.tabWidget()->setCurrentIndex(1);
    m_ledger.store().addLedgerEntry(kProject, ledgerEntry(kConcrete, QStringLiteral("新部位"), EntryState::InTesting));
    m_ledger.store().addLedgerEntry(kProject, ledgerEntry(kMortar, QStringLiteral("砌体"), EntryState::NotSent));
    m_ledger.refresh();
    // Neither the store nor refresh() touches the label of an open window; it still has the old 3
    // in testing although there are 4 now.
    QCOMPARE(window.countsLabel()->text(), counts(5, 3, 2));

    // The label may follow only after events have run, so the next line waits for it instead of
    // comparing at once.
    publishTopic(LumoTopics::TestAccountUpdateData, {QStringLiteral("0")});
    QTRY_COMPARE_WITH_TIMEOUT(window.countsLabel()->text(), counts(5, 4, 2), 10000);
    // The mortar tab waits until it is current again.
    QVERIFY(window.mortarPage()->isHidden());
    QVERIFY(!window.mortarHint()->isHidden());
    window.tabWidget()->setCurrentIndex(0);
    QVERIFY(!window.mortarPage()->isHidden());
    // The single mortar entry stored above is not sent, hence one, zero, zero.
    QCOMPARE(window.countsLabel()->text(), counts(1, 0, 0));
}

// Pairs each tab index with the material the editor must be given when that tab is current.
void tst_LedgerWindow::newLedgerOfTheCurrentTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("material");
    QTest::newRow("mortar") << 0 << kMortar;
    QTest::newRow("concrete") << 1 << kConcrete;
}

void tst_LedgerWindow::newLedgerOfTheCurrentTab()
{
    QFETCH(int, tab);
    QFETCH(QString, material);
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    window.tabWidget()->setCurrentIndex(tab);
    NHLFTestAccount *page = tab == 0 ? window.mortarPage() : window.concretePage();
    // The dialog is modal, so the call that opens it is handed to runModal(), and the checks below
    // work on the record it returns.
    const ModalSeen seen = runModal([&] { window.doCreatTestAccont(); });
    QVERIFY(seen.opened);
    QVERIFY(seen.modal);
    QVERIFY(seen.toolWindow);
    QCOMPARE(seen.title, QStringLiteral("  创建新台账"));
    QCOMPARE(seen.size, QSize(1000, 654));
    QVERIFY(seen.hasEditor);
    QVERIFY(!seen.editMode);
    QCOMPARE(seen.material, material);
    // Addresses are compared, not contents: the editor must hold the manager's own model for the
    // material and the view of the current page.
    QCOMPARE(seen.model, static_cast<const void *>(manager()->modelOf(material)));
    QCOMPARE(seen.view, static_cast<const void *>(page->view()));
}

// Nothing is stored, so the first tab shows its hint, and the hint's button must lead to the same
// editor with mortar as material.
void tst_LedgerWindow::hintButtonOpensTheEditor()
{
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    QVERIFY(!window.mortarHint()->isHidden());
    const ModalSeen seen = runModal([&] { window.mortarHint()->createButton()->click(); });
    QVERIFY(seen.hasEditor);
    QCOMPARE(seen.material, kMortar);
}

void tst_LedgerWindow::toolButtonChoosesThePageMode()
{
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    NHLFTestAccount *page = window.concretePage();
    // QButtonGroup gives -1 while no button is checked: a new page starts without a chosen mode.
    QCOMPARE(page->buttonGroup()->checkedId(), -1);
    page->buttonGroup()->button(2)->click();
    const YDKTestAccountView *view = page->view();
    QCOMPARE(view->pageMode(), 2);
    QStringList shown;
    // Starts at 1, so row 0 takes no part in the comparison. Each visible row adds its status, a
    // slash and its report date.
    for (int row = 1; row < view->model()->rowCount(); ++row) {
        if (!view->tableView()->isRowHidden(row))
            shown << view->model()->data(view->model()->index(row, CheckStatus)).toString() + "/"
                    + view->model()->data(view->model()->index(row, ReportDate)).toString();
    }
    // The three entries in testing remain out of ten. Nothing follows the slash because they have
    // no report date.
    QCOMPARE(shown, (QStringList {"已送检/", "已送检/", "已送检/"}));
}

void tst_LedgerWindow::backAsksForTheProjectWindow()
{
    YDKMainWindow mainWindow;
    QSignalSpy projectWindow(&mainWindow, &YDKMainWindow::showProjWnd);
    YDKTestAccountTabWidget window(m_ledger.project(), &mainWindow);
    QCOMPARE(window.backButton()->text(), QStringLiteral("返回"));
    window.backButton()->click();
    QCOMPARE(projectWindow.count(), 1);
    // The session outlives this local main window, so its pointer is cleared before the window is
    // destroyed.
    YDKUserSession::current()->setMainWindow(nullptr);
}

void tst_LedgerWindow::warningDialogGoesWhileAPageBuilds()
{
    // Made 60 days ago without a report: an age warning at the default threshold.
    QHash<QString, QString> old = ledgerEntry(kConcrete, QStringLiteral("旧部位"), EntryState::InTesting);
    // insert() replaces the make_date that ledgerEntry() may have set; the rest of the entry stays
    // as it was.
    old.insert("make_date", QDate::currentDate().addDays(-60).toString("yyyy-MM-dd") + " 00:00:00");
    m_ledger.store().addLedgerEntry(kProject, old);
    m_ledger.refresh();
    YDKWarringDialog *dialog = manager()->warningDialog();
    QVERIFY(dialog);
    // Collects the suppression flag at the moment of deletion. Comparing with a list of one true
    // proves both that the dialog went exactly once and that the flag was set by then.
    QList<bool> suppressedWhenDeleted;
    connect(dialog, &QObject::destroyed, this,
        [&suppressedWhenDeleted] { suppressedWhenDeleted << manager()->dialogSuppressed(); });
    QVERIFY(!manager()->dialogSuppressed());
    // Building the page is the step under test: it removes the dialog, and the flag must be down
    // again when the constructor returns.
    NHLFTestAccount page(kConcrete, m_ledger.project());
    QCOMPARE(suppressedWhenDeleted, QList<bool> {true});
    QVERIFY(!manager()->warningDialog());
    QVERIFY(!manager()->dialogSuppressed());
}

void tst_LedgerWindow::mainWindowShowsTheLedger()
{
    // Comes before the first signal, because the main window is asked for the ledger only through
    // showTestAccountWnd.
    YDKTestAccountTabWidget::registerWithMainWindow();
    YDKMainWindow mainWindow;
    emit mainWindow.showTestAccountWnd();
    QVERIFY2(!mainWindow.testAccountSubWindow(), "no project is open");

    mainWindow.setOpenProject(m_ledger.project());
    emit mainWindow.showTestAccountWnd();
    QMdiSubWindow *sub = mainWindow.testAccountSubWindow();
    QVERIFY(sub);
    auto *window = qobject_cast<YDKTestAccountTabWidget *>(sub->widget());
    QVERIFY(window);
    QCOMPARE(window->projectId(), kProject);
    QCOMPARE(sub->mdiArea(), mainWindow.mdiArea());
    QVERIFY(sub->isMaximized());
    QVERIFY(!sub->isHidden());

    // A hidden sub-window must be brought back rather than replaced: same pointer, and still one
    // entry in the MDI area.
    sub->hide();
    emit mainWindow.showTestAccountWnd();
    QCOMPARE(mainWindow.testAccountSubWindow(), sub);
    QVERIFY(!sub->isHidden());
    QCOMPARE(mainWindow.mdiArea()->subWindowList().size(), 1);
    mainWindow.setOpenProject(nullptr);
    YDKUserSession::current()->setMainWindow(nullptr);
}

// Releases the models under an open window, then works through search, filters, mode buttons,
// table click, tabs, topic and dialogs. Each must cope with a view that has no model.
void tst_LedgerWindow::releasedModelsChangeNothing()
{
    storeTenConcreteEntries();
    m_ledger.refresh();
    YDKTestAccountTabWidget window(m_ledger.project(), &m_mainWindow);
    window.tabWidget()->setCurrentIndex(1);
    NHLFTestAccount *page = window.concretePage();
    YDKTestAccountView *view = page->view();
    view->searchEdit()->setText(QStringLiteral("部位1"));
    // Taken while the models still exist; the tab changes and the topic below must leave this text
    // alone.
    const QString line = window.countsLabel()->text();

    manager()->release();
    QVERIFY(!view->model());
    const QList<bool> rows = hiddenRows(view);
    view->button(QStringLiteral("searchButton"))->click();
    view->findStandart();
    view->findDisStandard();
    for (int id = 0; id < 4; ++id)
        page->buttonGroup()->button(id)->click();
    QTest::mouseClick(view->tableView()->viewport(), Qt::LeftButton, {}, QPoint(20, 60));
    window.tabWidget()->setCurrentIndex(0);
    window.tabWidget()->setCurrentIndex(1);
    publishTopic(LumoTopics::TestAccountUpdateData, {QStringLiteral("0")});
    // No change is expected, so there is nothing to wait for; running the pending events gives a
    // queued update its chance to do harm.
    QCoreApplication::processEvents();
    const ModalSeen created = runModal([&] { window.doCreatTestAccont(); });
    const ModalSeen added = runModal([&] { view->ctrl()->onAdd(); });
    QVERIFY(!created.opened);
    QVERIFY(!added.opened);
    QCOMPARE(hiddenRows(view), rows);
    QCOMPARE(window.countsLabel()->text(), line);
    QVERIFY(!window.concretePage()->isHidden());
}

// QTEST_MAIN creates the QApplication before the test object, which the QWidget member needs.
QTEST_MAIN(tst_LedgerWindow)
#include "tst_ledgerwindow.moc"
