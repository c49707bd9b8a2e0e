// The construction-log window's test class and the fixture its sources share.
#pragma once

#include "CellControl.h"
#include "CellView.h"
#include "DocumentStore.h"
#include "EventCost.h"
#include "FirstFrame.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TimeoutCost.h"
#include "WeatherStore.h"
#include "WorkspaceFixture.h"
#include "YDKConstants.h"
#include "YDKConstructionLogDlg.h"
#include "YDKCopyConstructLogDlg.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKPrintDlg.h"
#include "YDKProjWidget.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"
#include "YDKUserSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <thread>

namespace {

// Set by the build as a string literal. Paths are made by adding "/" and the file name, so it
// needs no slash at its end.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// Given to the tool as its log template and to each filed log as its template role; the creation
// requests must carry it too.
const QString kTemplateId = QStringLiteral("logtpl");

// Month and day without leading zeros, as in the captions of the logs: 5 March 2018 gives
// "2018-3-5". A padded date would not match.
inline QString todayText()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

// Outside the anonymous namespace: its meta-object is compiled apart from the sources.
class FakeMainWindow : public QObject
{
    Q_OBJECT
signals:
    // Declared as signals so that QSignalSpy can count the calls; they need no bodies, as moc
    // writes them.
    void showConstructLogWnd();
    void hideConstructLogWnd();
};

class tst_ConstructionLog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, but init and cleanup around each test and each data row. A slot
    // ending in _data supplies the rows for the test of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void openingCreatesTodaysLog();
    void calendar();
    void februaryAndYears();
    void dayPicturesShowThroughCells();
    void openingDay();
    void openingCopyRenamesFirst();
    void openingFailedDownload();
    void create_data();
    void create();
    void createdLogGetsDateAndWeather_data();
    void createdLogGetsDateAndWeather();
    void deleteLog();
    void printAndCopyNeedOpenLog();
    void printSavesAndOpensPrintPanel();
    void backHidesWindow();
    void leavingSavesTheLog_data();
    void leavingSavesTheLog();
    void failedTimedSaveSaidOnce();
    void savedSecondsAfterTheLastEdit();
    void failedWriteOnTheWorkerSaidOnce();
    void typedTextSavedWithTheEditorOpen_data();
    void typedTextSavedWithTheEditorOpen();
    void typedOverCellTakenBack_data();
    void typedOverCellTakenBack();
    void leavingWritesOnTheWorker_data();
    void leavingWritesOnTheWorker();
    void editWhileLeavingIsKept_data();
    void editWhileLeavingIsKept();
    void copyDialogDays();
    void copyDialogCommit_data();
    void copyDialogCommit();
    void screenshots();

private:
    // A log item under the log folder; file true also writes its edit file and stores it.
    QTreeWidgetItem *addLog(const QString &name, const QString &tableId, bool file = true);
    // Today's log and another day's of the same month; returns that day.
    QDate addTodayAndAnotherDay();
    std::unique_ptr<YDKConstructionLogDlg> makeWindow();
    // Shows the window at 1200 x 900; false when it is not exposed.
    bool showLarge(YDKConstructionLogDlg *w);
    void showMonth(YDKConstructionLogDlg *w, int year, int month);
    QString markStyle(YDKConstructionLogDlg *w, int row, int column);

    // Started once and kept for the whole run, while the fixture is set up and torn down around
    // each test. Being declared first, it is destroyed last.
    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<YDKProjWidget> m_page;
    std::unique_ptr<QTreeWidget> m_tree;
    std::unique_ptr<YDKExcelWidget> m_container;
    std::unique_ptr<YDKProjWidgetTool> m_tool;
    std::unique_ptr<FakeMainWindow> m_mainWindow;
    // Finds tree items by node id. The pointers are not owned: m_tree deletes the items, so an
    // entry must go when its item does.
    YDKProjectTreeItems m_items;
    // Owned by m_tree and valid from init until cleanup resets the tree.
    QTreeWidgetItem *m_folder = nullptr;
    // The current template's content, which addLog writes into each log's file. A test may load
    // another template before filing its logs.
    QByteArray m_document, m_config;
    // One entry for each doNewExcel: name, template id, values joined by commas, the incoming
    // table id and the date.
    QList<QStringList> m_newRequests;
    QStringList m_deleteRequests;
    // What the played workspace answers to a delete request: below zero it refuses, otherwise it
    // deletes the item.
    int m_deleteAnswer = 0;
    int m_counter = 0;
};
