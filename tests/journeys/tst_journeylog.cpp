// A day's construction log, end to end: the demo user opens the demo project, writes where work
// was done in today's log, copies the log to the next day and prints that copy. The log's
// "施工部位" holds only what the user typed, in both logs and on paper. Then a run that ends as a
// kill ends it, right after the user left the log with 返回, loses nothing of it, and neither
// does a run killed a few seconds after the user stopped typing, with or without Return.
#include "EventCost.h"
#include "InterfaceDeflates.h"
#include "JourneyBoxes.h"
#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyMain.h"
#include "JourneyWorld.h"
#include "KilledRun.h"
#include "StoredService.h"
#include "TimeoutCost.h"
#include "YDKTableSave.h"

#include "CellControl.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "RibbonBackstageView.h"
#include "YDKConstructionLogDlg.h"
#include "YDKCopyConstructLogDlg.h"
#include "YDKExcelWidget.h"
#include "YDKMainWindow.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace journey;

namespace {

// The log template's "施工部位" cell.
const QPoint kSiteCell(2, 9);
const QString kSite = QStringLiteral("三层柱钢筋绑扎");
const QString kSiteBeforeKill = QStringLiteral("四层梁板模板安装");
const QString kSiteTypedBeforeKill = QStringLiteral("五层楼梯混凝土浇筑");
const QString kSiteLeftOpenBeforeKill = QStringLiteral("六层外墙脚手架搭设");
// The killed run's last key and the kill: the save must come within this.
const int kSavedWithinMs = 5000;
// Set in the run that is ended as a kill ends it; its exit code says it got that far.
const char kKilledRun[] = "YDK_JOURNEY_KILLED_RUN";
const int kKilledExitCode = 77;

QString dateText(const QDate &day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

// Chooses the entry of a combo box as a person does: opens its list and clicks the entry.
bool chooseEntry(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index < 0 || !box->isVisible() || !box->isEnabled())
        return false;
    if (box->currentIndex() == index)
        return true;
    box->showPopup();
    QAbstractItemView *list = box->view();
    const QRect rect = list->visualRect(box->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    return box->currentIndex() == index;
}

// The log window's calendar shows the day's month, and the day's cell is double-clicked.
bool openDay(YDKConstructionLogDlg *log, const QDate &day)
{
    auto *years = log->findChild<QComboBox *>(QStringLiteral("yearComboBox"));
    auto *months = log->findChild<QComboBox *>(QStringLiteral("monthComboBox"));
    auto *days = log->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    if (!years || !months || !days || !chooseEntry(years, QString::number(day.year()))
        || !chooseEntry(months, QStringLiteral("%1月").arg(day.month())))
        return false;
    const QModelIndex cell = days->model()->index((day.day() - 1) / 4, (day.day() - 1) % 4);
    const QPoint at = days->visualRect(cell).center();
    return click(days->viewport(), at) && doubleClick(days->viewport(), at);
}

QString siteText(QAxWidget *control)
{
    return control->dynamicCall("GetCellString(int, int, int)", kSiteCell.x(), kSiteCell.y(), 0).toString();
}

// The log whose tab the window shows, once its caption (padded with blanks) is the day's date.
QAxWidget *shownLog(YDKConstructionLogDlg *log, const QDate &day)
{
    QAxWidget *control = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            auto *tabs = log->findChild<YDKExcelWidget *>();
            control = tabs && tabs->getCurrentIndex() >= 0 && tabs->getCurrentTabText().trimmed() == dateText(day)
                ? visibleControl(log)
                : nullptr;
            return control != nullptr;
        },
        10000);
    return shown ? control : nullptr;
}

// Today's log opened from the main window as the user opens it: the window and the log's
// control; nulls when either does not show.
QPair<YDKConstructionLogDlg *, QAxWidget *> todaysLog(YDKMainWindow *window)
{
    YDKConstructionLogDlg *log = window ? openConstructionLog(window) : nullptr;
    QAxWidget *control = log ? shownLog(log, QDate::currentDate()) : nullptr;
    return {log, control};
}

} // namespace

class tst_JourneyLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void logCopiedToTheNextDayAndPrinted();
    void logLeftWithBackSurvivesAKill();
    void logTypedIntoSurvivesAKillSecondsLater();
    void logTypedWithoutReturnSurvivesAKill();

private:
    bool openDemoProject();
    // Runs this test function again in a process of its own (the killed run) and returns its
    // output; kill, when given, decides when it is killed (SIGKILL) from what it printed so far.
    QString runKilled(const char *function, int exitCode, const std::function<bool(const QString &)> &kill = {});
    // runKilled, the kill ms after the run printed "last key" (waitForTheKill).
    QString runKilledAfterLastKey(const char *function, int ms);
    // In the killed run: says the user's last key was typed and waits for the kill.
    void waitForTheKill();
    // Started again after a killed run: today's log shows the text, and the service gets it.
    void verifyLogAfterRestart(const QString &text);

    JourneyWorld m_world;
};

void tst_JourneyLog::initTestCase()
{
    QVERIFY(m_world.isValid());
    // The killed run works in the world of the run that started it, whose environment it has.
    if (!qEnvironmentVariableIsSet(kKilledRun)) {
        QVERIFY(m_world.prepare());
        QVERIFY(m_world.startService());
    }
    // Every box shows as it shows a person; one that no step expects fails that step.
    watchBoxes();
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(m_world.openMainWindow());
    QVERIFY(openDemoProject());
}

void tst_JourneyLog::cleanup()
{
    verifyNoUnexpectedBoxes();
}

void tst_JourneyLog::cleanupTestCase()
{
    m_world.close();
}

bool tst_JourneyLog::openDemoProject()
{
    return openListedProject(m_world.window());
}

void tst_JourneyLog::logCopiedToTheNextDayAndPrinted()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "the demo project did not open");
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);

    // Today's log opens by itself; its site is the user's to fill and starts empty.
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    QAxWidget *control = shownLog(log, today);
    QVERIFY(control);
    QCOMPARE(siteText(control), QString());
    QVERIFY(typeIntoCell(control, kSiteCell, kSite));
    JourneyWorld::shoot(log, QStringLiteral("log-today"));

    // 复制: the next day ticked in the copy window, then 确定.
    bool ticked = false;
    ModalAnswer copy(QStringLiteral("快速复制粘贴内容"), QStringLiteral("确定"), [&](QWidget *modal) {
        auto *dialog = modal->findChild<YDKCopyConstructLogDlg *>();
        if (!dialog || !chooseEntry(dialog->yearBox(), QStringLiteral("%1年").arg(tomorrow.year()))
            || !chooseEntry(dialog->monthBox(), QStringLiteral("%1月").arg(tomorrow.month())))
            return;
        QCheckBox *day = dialog->dayBoxes().value(tomorrow.day() - 1);
        if (!day || !day->isVisible() || !day->isCheckable())
            return;
        QTest::mouseClick(day, Qt::LeftButton);
        ticked = day->isChecked();
    });
    QAbstractButton *copyButton = visibleButton(log, QStringLiteral("复制"));
    QVERIFY(copyButton);
    QVERIFY(click(copyButton));
    QTRY_VERIFY_WITH_TIMEOUT(copy.seen(), 10000);
    QCOMPARE(copy.title(), QStringLiteral("快速复制粘贴内容"));
    QVERIFY(ticked);
    QTRY_VERIFY_WITH_TIMEOUT(log->logExists(dateText(tomorrow)), 10000);

    // The copy opens on its day with the same site, and nothing else in that cell.
    QVERIFY(openDay(log, tomorrow));
    control = shownLog(log, tomorrow);
    QVERIFY2(control, "the copied log did not open");
    QCOMPARE(siteText(control), kSite);
    JourneyWorld::shoot(log, QStringLiteral("log-tomorrow"));

    // 打印 on the copy: the PDF shows the site as typed.
    const QString folder = m_world.pdfFolder();
    const QStringList before = pdfFiles(folder);
    // The one box of the print names where it went.
    ExpectedBoxes printedTo({folder});
    ModalAnswer print(QStringLiteral("打印设置"), QStringLiteral("打印"));
    QAbstractButton *printButton = visibleButton(log, QStringLiteral("打印"));
    QVERIFY(printButton);
    QVERIFY(click(printButton));
    QTRY_VERIFY_WITH_TIMEOUT(print.seen(), 10000);
    QCOMPARE(print.title(), QStringLiteral("打印设置"));
    QStringList printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed = pdfFiles(folder)).size() > before.size(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(printedTo.answered.size(), 1, 10000);
    QString text;
    for (const QString &name : qAsConst(printed)) {
        if (!before.contains(name))
            text += pdfText(QDir(folder).filePath(name));
    }
    QVERIFY2(text.contains(kSite), qPrintable(text));
    // The date is printed once, in its own cell, not again as the site.
    QVERIFY2(text.count(dateText(tomorrow)) == 1, qPrintable(text));

    // Back on today: the site is still only what was typed.
    QVERIFY(openDay(log, today));
    control = shownLog(log, today);
    QVERIFY(control);
    QCOMPARE(siteText(control), kSite);
    QCOMPARE(printedTo.answered.size(), 1);
    QAbstractButton *back = visibleButton(log, QStringLiteral("返回"));
    QVERIFY(back);
    QVERIFY(click(back));
    QTRY_VERIFY_WITH_TIMEOUT(window->projWidget()->isVisible(), 10000);
}

// Today's log typed into and left with 返回; the program then ends as a kill ends it (_exit in a
// run of its own: no shut-down, no last save, no upload). Started again, the log shows the text,
// and the service gets it. The click neither packed the table nor wrote a file on the interface
// thread (counted in the killed run).
void tst_JourneyLog::logLeftWithBackSurvivesAKill()
{
    if (qEnvironmentVariableIsSet(kKilledRun)) {
        YDKMainWindow *window = m_world.window();
        QVERIFY2(window && window->currentProject(), "the demo project did not open");
        const auto [log, control] = todaysLog(window);
        QVERIFY(log && control);
        QVERIFY(typeIntoCell(control, kSiteCell, kSiteBeforeKill));
        EventCost back(log->findChild<QPushButton *>(QStringLiteral("backMainPushButton")), QEvent::MouseButtonRelease);
        const int taking = deflateStepsOfTaking(control);
        const int deflatesBefore = interfacedeflates::steps;
        QVERIFY(leaveConstructionLog(window, log));
        std::printf("返回 on the interface thread: %d clicks, %.3f ms, %lld bytes written, %d packing steps "
                    "beyond taking the document\n",
            back.events(), back.longestMs(), back.mostWritten(), interfacedeflates::steps - deflatesBefore - taking);
        std::fflush(stdout);
        ::_exit(kKilledExitCode);
    }

    const QString output = runKilled("logLeftWithBackSurvivesAKill", kKilledExitCode);
    if (QTest::currentTestFailed())
        return;
    // The click takes the document; the worker writes it, and the log gives way after that.
    const QRegularExpressionMatch back = QRegularExpression(
        QStringLiteral("返回 on the interface thread: 1 clicks, ([0-9.]+) ms, (-?[0-9]+) bytes written, "
                       "(-?[0-9]+) packing steps beyond taking the document"))
                                             .match(output);
    QVERIFY2(back.hasMatch(), qPrintable(output.right(3000)));
    qInfo("返回 held the interface thread for %s ms of processor time", qPrintable(back.captured(1)));
    QVERIFY2(back.captured(3).toInt() == 0, qPrintable(back.captured(0)));
    QVERIFY2(back.captured(2).toLongLong() < TimeoutCost::NoFileBytes, qPrintable(back.captured(0)));
    verifyLogAfterRestart(kSiteBeforeKill);
}

// Today's log typed into and left alone; the program is killed (SIGKILL) 6 s after the last
// key. Started again, the log shows the text, and the service gets it. The interface thread only
// takes the document for that save: it packs and writes nothing (counted in the killed run).
void tst_JourneyLog::logTypedIntoSurvivesAKillSecondsLater()
{
    if (qEnvironmentVariableIsSet(kKilledRun)) {
        YDKMainWindow *window = m_world.window();
        QVERIFY2(window && window->currentProject(), "the demo project did not open");
        const auto [log, control] = todaysLog(window);
        QVERIFY(log && control);
        const int taking = deflateStepsOfTaking(control);
        int deflatesBefore = interfacedeflates::steps;
        TimeoutCost cost(log->idleSaveTimer(), [&deflatesBefore, taking](double ms, qint64 written) {
            std::printf("idle save on the interface thread: %.3f ms, %lld bytes written, %d packing steps beyond "
                        "taking the document\n",
                ms, written, interfacedeflates::steps - deflatesBefore - taking);
            deflatesBefore = interfacedeflates::steps;
            std::fflush(stdout);
        });
        QVERIFY(typeIntoCell(control, kSiteCell, kSiteTypedBeforeKill));
        waitForTheKill();
        return;
    }

    const QString output = runKilledAfterLastKey("logTypedIntoSurvivesAKillSecondsLater", 6000);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpression said(QStringLiteral(
        "idle save on the interface thread: ([0-9.]+) ms, (-?[0-9]+) bytes written, (-?[0-9]+) packing steps "
        "beyond taking the document"));
    QRegularExpressionMatchIterator saves = said.globalMatch(output);
    QVERIFY2(saves.hasNext(), qPrintable(output.right(3000)));
    while (saves.hasNext()) {
        const QRegularExpressionMatch save = saves.next();
        const double ms = save.captured(1).toDouble();
        qInfo("the save after the last key held the interface thread for %.3f ms of processor time", ms);
        // The table is the worker's to pack and to write.
        QVERIFY2(save.captured(3).toInt() == 0, qPrintable(save.captured(0)));
        QVERIFY2(save.captured(2).toLongLong() < TimeoutCost::NoFileBytes, qPrintable(save.captured(0)));
    }
    verifyLogAfterRestart(kSiteTypedBeforeKill);
}

// Today's log typed into without Return, the cell's editor left open; the program is killed
// (SIGKILL) 5 s after the last key. Started again, the log shows the text, and the service gets
// it. The save after the last key left the editor as it was: open, the text and the cursor
// where the user left them (seen in the killed run).
void tst_JourneyLog::logTypedWithoutReturnSurvivesAKill()
{
    if (qEnvironmentVariableIsSet(kKilledRun)) {
        YDKMainWindow *window = m_world.window();
        QVERIFY2(window && window->currentProject(), "the demo project did not open");
        const auto [log, control] = todaysLog(window);
        QVERIFY(log && control);
        auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
        QPlainTextEdit *editor = view->editor();
        TimeoutCost cost(log->idleSaveTimer(), [editor](double, qint64) {
            std::printf("editor after the save: open %d, cursor %d, text %s\n", int(editor->isVisible()),
                editor->textCursor().position(), qUtf8Printable(editor->toPlainText()));
            std::fflush(stdout);
        });
        QVERIFY(clickCell(control, kSiteCell));
        // The input method commits the text into the cell, which opens its editor; no Return.
        QInputMethodEvent typed;
        typed.setCommitString(kSiteLeftOpenBeforeKill);
        QApplication::sendEvent(QApplication::focusWidget(), &typed);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->toPlainText(), kSiteLeftOpenBeforeKill);
        waitForTheKill();
        return;
    }

    const QString output = runKilledAfterLastKey("logTypedWithoutReturnSurvivesAKill", kSavedWithinMs);
    if (QTest::currentTestFailed())
        return;
    const QString left = QStringLiteral("editor after the save: open 1, cursor %1, text %2")
                             .arg(kSiteLeftOpenBeforeKill.size())
                             .arg(kSiteLeftOpenBeforeKill);
    QVERIFY2(output.contains(left), qPrintable(output.right(3000)));
    verifyLogAfterRestart(kSiteLeftOpenBeforeKill);
}

QString tst_JourneyLog::runKilled(const char *function, int exitCode, const std::function<bool(const QString &)> &kill)
{
    m_world.quit();
    const KilledRun run
        = ::runKilled({QLatin1String(function)}, QLatin1String(kKilledRun), QStringLiteral("1"), kill, 120000);
    if (!run.started)
        QTest::qFail(qPrintable(run.output), __FILE__, __LINE__);
    else if (kill ? !run.killed : run.status != QProcess::NormalExit || run.exitCode != exitCode)
        QTest::qFail(qPrintable(run.output.right(3000)), __FILE__, __LINE__);
    return run.output;
}

QString tst_JourneyLog::runKilledAfterLastKey(const char *function, int ms)
{
    QDeadlineTimer killAt(QDeadlineTimer::Forever);
    QElapsedTimer lastKey;
    const QString output = runKilled(function, -1, [&](const QString &printed) {
        if (killAt.isForever() && printed.contains(QLatin1String("last key\n"))) {
            killAt.setRemainingTime(ms);
            lastKey.start();
        }
        return killAt.hasExpired();
    });
    if (lastKey.isValid())
        qInfo("killed %lld ms after the last key", lastKey.elapsed());
    return output;
}

void tst_JourneyLog::waitForTheKill()
{
    std::printf("last key\n");
    std::fflush(stdout);
    QTest::qWait(120000);
}

void tst_JourneyLog::verifyLogAfterRestart(const QString &text)
{
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    QVERIFY(openDemoProject());
    const auto [log, control] = todaysLog(window);
    QVERIFY(log && control);
    QCOMPARE(siteText(control), text);
    JourneyWorld::shoot(log, QStringLiteral("log-after-kill"));

    // The queued copy reaches the service with the next upload pass.
    const QString tableId = QFileInfo(log->excelWidget()->getCurrentTabInfo().filePath).completeBaseName();
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    const QString copy = m_world.path(QStringLiteral("stored-log.ydk"));
    QString found;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && found != text) {
        const StoredService stored(m_world.dataFolder());
        QVERIFY2(stored.isValid(), qPrintable(stored.error()));
        for (const DocumentStore::Table &table : stored.tables(projectId)) {
            if (table.id != tableId)
                continue;
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(table.file);
            file.close();
            if (fileCells(window->currentProject(), copy).values().contains(text))
                found = text;
        }
        if (found != text)
            QTest::qWait(200);
    }
    QCOMPARE(found, text);
    QVERIFY(leaveConstructionLog(window, log));
}

YDK_JOURNEY_MAIN(tst_JourneyLog)
#include "tst_journeylog.moc"
