// Journeys after the first run: the program started again keeps everything, and the updater it
// starts ends quietly or installs a newer version.

#include "tst_journeys.h"

#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyTables.h"

#include "CellControl.h"
#include "CellView.h"
#include "DemoUpdate.h"
#include "DemoWeather.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNDateTimeEditEx.h"
#include "RibbonBackstageView.h"
#include "RibbonBar.h"
#include "RibbonSystemButton.h"
#include "YDKConstructionLogDlg.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKPosComboBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWorkWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKProjectRecords.h"
#include "YDKServerManager.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>

using namespace journey;

void tst_Journeys::j6StartingAgainKeepsEverything()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    // Started a second time while it runs, the program says so and this run goes on.
    QVERIFY(m_world.refusesSecondStart());
    QVERIFY(m_world.window()->isVisible());
    m_world.quit();
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    // The project list of the backstage's project page holds the project of J1.
    QVERIFY(window->openProjectPage());
    QAction *projects = nullptr;
    for (QAction *action : window->backstageView()->findChildren<QAction *>())
        projects = action->text() == QStringLiteral("工程") ? action : projects;
    QVERIFY(projects);
    QVERIFY(click(window->backstageView()->widgetForAction(projects)));
    QTRY_VERIFY_WITH_TIMEOUT(window->openProjectPage()->isVisible(), 10000);
    // The row of the project of J1 in the list, and the point a person double-clicks.
    QTableWidget *rows = nullptr;
    QPoint at;
    const auto findRow = [&] {
        QLabel *listed = nullptr;
        for (QLabel *label : window->openProjectPage()->findChildren<QLabel *>())
            listed = label->isVisible() && label->text() == kProjectName ? label : listed;
        rows = nullptr;
        for (QWidget *up = listed ? listed->parentWidget() : nullptr; up && !rows; up = up->parentWidget())
            rows = qobject_cast<QTableWidget *>(up);
        at = rows ? listed->mapTo(rows->viewport(), listed->rect().center()) : QPoint();
        return rows != nullptr;
    };
    QVERIFY2(findRow(), "the project list does not hold the project of J1");

    // Opened again with a double click on its row: the tables of J2 are in its tree, with the
    // texts typed into them (as J8 left them).
    QVERIFY(doubleClick(rows->viewport(), at));
    QTRY_VERIFY_WITH_TIMEOUT(
        window->currentProject() && window->projWidget() && window->projWidget()->isVisible(), 15000);
    // The workspace fills the window, as every page of the window does.
    QMdiSubWindow *workspace = nullptr;
    for (QWidget *up = window->projWidget(); up && !workspace; up = up->parentWidget())
        workspace = qobject_cast<QMdiSubWindow *>(up);
    QVERIFY(workspace);
    const auto fillsTheWindow = [workspace] {
        return workspace->isVisible() && workspace->isMaximized()
            && workspace->size() == workspace->mdiArea()->viewport()->size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(fillsTheWindow(), 10000);

    // To the project list and the open project chosen again there: once the list is left, the
    // workspace fills the window as before.
    QVERIFY(click(window->ribbonBar()->systemButton()));
    QTRY_VERIFY_WITH_TIMEOUT(window->backstageView()->isVisible(), 10000);
    QVERIFY(click(window->backstageView()->widgetForAction(projects)));
    QTRY_VERIFY_WITH_TIMEOUT(window->openProjectPage()->isVisible(), 10000);
    QVERIFY2(findRow(), "the project list does not hold the project of J1");
    QVERIFY(doubleClick(rows->viewport(), at));
    QVERIFY(click(window->ribbonBar()->backstageCloseButton()));
    QTRY_VERIFY_WITH_TIMEOUT(!window->backstageView()->isVisible(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(fillsTheWindow(),
        qPrintable(QStringLiteral("the workspace shows at %1x%2").arg(workspace->width()).arg(workspace->height())),
        10000);
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    QTreeWidgetItem *lot = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lot = tableItemOf(tree, QStringLiteral("demo-tpl-01"))), 15000);
    QVERIFY(
        fileTexts(window->currentProject(), lot->data(0, TableIdRole).toString()).contains(QStringLiteral("旅程钢筋")));
    int tables = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        tables += (*it)->data(0, TableIdRole).toString().isEmpty() ? 0 : 1;
    QVERIFY2(tables >= 2, qPrintable(QString::number(tables)));

    // Today's construction log is there, with its weather.
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    QAxWidget *control = visibleControl(log);
    const QString high = demoweather::day(projectCity(), QDate::currentDate()).value("high_temperature").toString();
    QVERIFY2(sheetTexts(control).contains(high), qPrintable(sheetTexts(control).join('|')));
    QVERIFY(leaveConstructionLog(window, log));

    // The contact added in J4 is in the project's contact list.
    QStringList people;
    int ticks = 0;
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Read once its rows are there; a window that shows none is closed after a while.
        for (QTableView *view : modal->findChildren<QTableView *>()) {
            for (int row = 0; view->model() && row < view->model()->rowCount(); ++row) {
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    people << view->model()->index(row, column).data().toString();
            }
        }
        if (people.isEmpty() && ++ticks < 40)
            return;
        reader.stop();
        modal->close();
    });
    reader.start();
    DrivenBoxes contactWindow(
        [](QWidget *modal) { return modal->findChild<QTableView *>(QStringLiteral("contact")) != nullptr; });
    QVERIFY(clickAction(window, QStringLiteral("通讯录")));
    reader.stop();
    QVERIFY2(people.contains(QStringLiteral("旅程联系人")), qPrintable(people.join('|')));

    // The recorder delivered the first run's own operations (the contact list of J4, the
    // replacement of J8) to the double, which keeps them in its data folder.
    const QString recordsPath = m_world.dataFolder() + QStringLiteral("/records.log");
    QString records;
    const auto holdsTheFirstRun = [&] {
        QFile file(recordsPath);
        records = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return records.contains(QStringLiteral("通讯录")) && records.contains(QStringLiteral("查找替换"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(holdsTheFirstRun(), qPrintable(records.left(2000)), 15000);
}

// After starting again the ledger lists the entry of J5.
void tst_Journeys::j6LedgerEntryIsStillListed()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project opened again in J6");
    YDKTestAccountTabWidget *ledger = openLedger(window);
    QVERIFY(ledger);
    YDKTestAccountView *view = showMaterial(ledger, QStringLiteral("混凝土"));
    QVERIFY(view);
    int row = -1;
    QTRY_VERIFY_WITH_TIMEOUT((row = ledgerRow(view->tableView()->model(), kLedgerEntry.specimenNo)) > 0, 10000);
    QCOMPARE(view->tableView()->model()->index(row, Part).data().toString(), kLedgerEntry.part);
    QVERIFY(click(ledger->backButton()));
    QTRY_VERIFY_WITH_TIMEOUT(window->projWidget()->isVisible(), 10000);
}

// With no newer version offered, the updater the main window starts asks nothing, installs
// nothing and ends by itself.
void tst_Journeys::j7UpdaterEndsQuietlyWithNoneOffered()
{
    QVERIFY2(m_world.window(), "needs the world of J1");
    m_world.quit();
    QString program;
    QStringList arguments;
    platform::setDetachedStartHandler([&](const QString &started, const QStringList &with) {
        if (started.endsWith(QStringLiteral("Hopvane"))) {
            program = started;
            arguments = with;
        }
        return true;
    });
    const bool loggedIn = m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234"));
    if (loggedIn)
        m_world.openMainWindow();
    platform::setDetachedStartHandler(nullptr);
    QVERIFY(loggedIn && m_world.window());
    QVERIFY2(!program.isEmpty(), "the main window started no updater");

    // Run as the window would have run it; a question would wait for an answer that never comes.
    QProcess updater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HOPVANE_MESSAGEBOX_ANSWERS"));
    updater.setProcessEnvironment(environment);
    updater.start(program, arguments);
    QVERIFY2(updater.waitForStarted(10000), qPrintable(updater.errorString()));
    const bool ended = updater.waitForFinished(30000);
    if (!ended) {
        updater.kill();
        updater.waitForFinished(10000);
    }
    QVERIFY2(ended, "the updater did not end");
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
    QVERIFY(!QFile::exists(DemoUpdate::markerFile(m_world.dataFolder())));
}

void tst_Journeys::j7UpdaterInstallsANewerVersion()
{
    // A fresh world offering a newer version; the updater the main window starts finds it.
    JourneyWorld world;
    m_world.quit();
    m_world.stopService();
    QVERIFY(world.prepare());
    QVERIFY(world.startService(true));
    // The installer question is answered Yes (6) through the updater's own seam.
    qputenv("HOPVANE_MESSAGEBOX_ANSWERS", "6");
    QVERIFY(world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(world.openMainWindow());
    const QString marker = DemoUpdate::markerFile(world.dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
    world.quit();
    world.stopService();
    qunsetenv("HOPVANE_MESSAGEBOX_ANSWERS");
}
