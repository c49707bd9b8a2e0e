/*
 * Tests the works page against an in-process service double: loading, retry, search, the editor's
 * signals, copying, deleting and its place in the main window. Before each test init builds a
 * fresh store, message script, fake workspace and project. A test then sets the service's works,
 * makes a page, which loads them in its constructor, acts on it and compares row titles, visible
 * parts, boxes, log or requests. The works therefore have to be set before the page is made. The
 * service itself is started once and shared, so init puts its replies back.
 */
#include "../WorkFixture.h"

#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMainWindow.h"
#include "YDKMessageBox.h"
#include "YDKProjWorkEdit.h"
#include "YDKProjWorkWidget.h"
#include "YDKProjectWorkItem.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const char kApi[] = "/api/v2/interface/";

// One work as the service sends it. Project, sub-division and sub-item are fixed and the end
// repeats the start, so a test names just what it looks at. "null" stands for no tables, and %23
// is an encoded #, so the page shows the position as 1#楼.
QJsonObject workJson(const QString &id, const QString &division, const QString &date, const QString &tables = "null",
    const QString &relations = "", const QString &position = "1%23楼")
{
    return QJsonObject {{"id", id}, {"pro_id", "p1"}, {"Division", division}, {"SubDivision", "土方"},
        {"BreakDown", "钢筋"}, {"WorkPosition", position}, {"table_id", tables}, {"RelationTables", relations},
        {"create_date", date}, {"end_date", date}};
}

// Reads the row titles from top to bottom. A title is division and sub-division, so the work with
// division A gives "A-土方" and not its id. A cell without a work widget gives "?", which keeps the
// entries in step with the rows.
QStringList rowIds(const YDKProjWorkWidget &page)
{
    QStringList ids;
    for (int row = 0; row < page.table()->rowCount(); ++row) {
        auto *item = qobject_cast<YDKProjectWorkItem *>(page.table()->cellWidget(row, 0));
        ids << (item ? item->titleLabel()->text() : QStringLiteral("?"));
    }
    return ids;
}

// The table owns the widget. Null comes back for a row that does not exist or holds something
// else.
YDKProjectWorkItem *rowWidget(const YDKProjWorkWidget &page, int row)
{
    return qobject_cast<YDKProjectWorkItem *>(page.table()->cellWidget(row, 0));
}

// Which of the page's widgets show: top bar, list widgets, notices 1-3, retry.
QString stateText(const YDKProjWorkWidget &page)
{
    // Seven places, with a dash for what is hidden: "TL-----" is a filled list, "--P12--" an empty
    // one, "--P--3R" a failed load. isVisibleTo tells whether a widget would show if the page did,
    // so the page itself need not be shown.
    QString text;
    text += page.topBar()->isVisibleTo(&page) ? "T" : "-";
    text += page.table()->isVisibleTo(&page) && page.searchEdit()->isVisibleTo(&page) ? "L" : "-";
    text += page.emptyPanel()->isVisibleTo(&page) ? "P" : "-";
    for (int i = 1; i <= 3; ++i)
        text += page.noticeLabel(i)->isVisibleTo(&page) ? QString::number(i) : "-";
    text += page.retryButton()->isVisibleTo(&page) ? "R" : "-";
    return text;
}

} // namespace

// The service double lives as long as the test object, while init fills the pointers anew, so a
// test may change store, project or script without touching the next one.
class tst_ProjWorkWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void load_data();
    void load();
    void retryAfterFailure();
    void search_data();
    void search();
    void editSignals();
    void deleteLastWork();
    void copyWork_data();
    void copyWork();
    void deleteRow_data();
    void deleteRow();
    void copyPanelBlocksEditing();
    void mainWindowShowsWorksOnce();
    void unchangedWorkKeepsItsDates();

private:
    void setWorks(const QJsonArray &works);

    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
    std::unique_ptr<FakeWorkspace> m_workspace;
    std::unique_ptr<WorkProject> m_project;
};

// Runs once. Both types have to be registered with the meta-object system to travel in queued
// signals. The double must be running before its address can go into the environment.
void tst_ProjWorkWidget::initTestCase()
{
    qRegisterMetaType<YDKProjWorkInfo>();
    qRegisterMetaType<ENEditOKSignal>();
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
}

// Runs before each test and each data row. The replies for creating and deleting are set after the
// store is installed, so they have the last word on those two requests.
void tst_ProjWorkWidget::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_double.document().clearCalls();
    m_boxes.reset(new YDKMessageBoxScript);
    m_workspace.reset(new FakeWorkspace);
    m_project = makeWorkProject({QStringLiteral("GB50300-2013")});
    // w9 is the id a copied work gets unless a test sets another reply.
    m_double.document().setReply(QString(kApi) + "proj/createProWork", QJsonObject {{"state", "200"}, {"id", "w9"}},
        DocumentServiceDouble::Encoding::Aes128);
    m_double.document().setReply(
        QString(kApi) + "proj/delProWork", QJsonObject {{"state", "200"}}, DocumentServiceDouble::Encoding::Aes128);
}

// Folder, store and message script stay until the next init replaces them.
void tst_ProjWorkWidget::cleanup()
{
    m_workspace.reset();
    m_project.reset();
    platform::setProgramFolderOverride(QString());
}

// The manager is shared by the tests, so it is released after the last one and not in cleanup.
void tst_ProjWorkWidget::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

// Sets the reply to the list request, with the number of works as text in sum. The page asks when
// it is built or retried, so a call changes nothing on a page that already shows its rows.
void tst_ProjWorkWidget::setWorks(const QJsonArray &works)
{
    m_double.document().setReply(QString(kApi) + "proj/getProWorkList",
        QJsonObject {{"state", "200"}, {"sum", QString::number(works.size())}, {"data", works}},
        DocumentServiceDouble::Encoding::Aes128);
}

void tst_ProjWorkWidget::load_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: the works below
    QTest::addColumn<QJsonArray>("works");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");

    // The list named three holds four works. C is the latest; A and D share 2024-03-05, and D
    // comes first because 09:00 is later than 08:00; B has no readable date and goes last.
    const QJsonArray three {workJson("1", "A", "2024-03-05 08:00:00"), workJson("2", "B", "bad date"),
        workJson("3", "C", "2024-04-01 07:00:00"), workJson("4", "D", "2024-03-05 09:00:00")};
    QTest::newRow("newest first, bad date last")
        << QByteArray() << three << "TL-----" << QStringList {"C-土方", "D-土方", "A-土方", "B-土方"}
        << "您共有4条记录";
    QTest::newRow("empty") << QByteArray() << QJsonArray() << "--P12--" << QStringList() << "您共有0条记录";
    // A refusal shows notice 3 and the retry button, where an empty list shows notices 1 and 2.
    // The count reads 0 in both cases.
    QTest::newRow("refused") << QByteArray(R"({"state":"500"})") << QJsonArray() << "--P--3R" << QStringList()
                             << "您共有0条记录";
}

void tst_ProjWorkWidget::load()
{
    QFETCH(QByteArray, reply);
    QFETCH(QJsonArray, works);
    QFETCH(QString, state);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);

    if (reply.isEmpty())
        setWorks(works);
    else
        m_double.document().setRawReply(QString(kApi) + "proj/getProWorkList", reply);
    YDKProjWorkWidget page(m_project->project.get());
    // Compared directly after construction, so loading has to be finished when the constructor
    // returns.
    QCOMPARE(stateText(page), state);
    QCOMPARE(rowIds(page), rows);
    QCOMPARE(page.countLabel()->text(), count);
    // 80 is the height of a row with its copy panel closed; copyWork expects 145 with the panel
    // open.
    for (int row = 0; row < page.table()->rowCount(); ++row)
        QCOMPARE(page.table()->rowHeight(row), 80);
    if (!rows.isEmpty())
        QCOMPARE(rowWidget(page, 0)->findChildren<QLabel *>().size() >= 6, true);
}

// Takes one page from a failed load to a filled list. The works are set before the click because
// the page has reloaded by the time click() returns.
void tst_ProjWorkWidget::retryAfterFailure()
{
    m_double.document().setRawReply(QString(kApi) + "proj/getProWorkList", R"({"state":"500"})");
    YDKProjWorkWidget page(m_project->project.get());
    QCOMPARE(stateText(page), QStringLiteral("--P--3R"));
    setWorks({workJson("1", "A", "2024-03-05 08:00:00"), workJson("2", "B", "2024-03-06 08:00:00")});
    page.retryButton()->click();
    QCOMPARE(stateText(page), QStringLiteral("TL-----"));
    QCOMPARE(rowIds(page), (QStringList {"B-土方", "A-土方"}));
    QCOMPARE(page.countLabel()->text(), QStringLiteral("您共有2条记录"));
}

void tst_ProjWorkWidget::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("rows");

    // The division is "xabc", so the capitals must not matter.
    QTest::newRow("ignores case") << "ABC" << QStringList {"xabc-土方"};
    // The title reads "xabc-土方", so c and 土 belong to two neighbouring fields. No match is
    // expected: the keyword has to lie within one field.
    QTest::newRow("across two fields") << "c土" << QStringList();
    // The service sent "2%23楼"; the search has to work on the decoded text.
    QTest::newRow("position as shown") << "2#" << QStringList {"other-土方"};
    QTest::newRow("start date") << "2024-03-05" << QStringList {"xabc-土方"};
    // The work of 2024-03-06 stands before that of 2024-03-05, the order of the unfiltered list.
    QTest::newRow("empty shows all") << "" << QStringList {"other-土方", "xabc-土方"};
}

void tst_ProjWorkWidget::search()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, rows);

    setWorks({workJson("1", "xabc", "2024-03-05 08:00:00"),
        workJson("2", "other", "2024-03-06 08:00:00", "null", "", "2%23楼")});
    YDKProjWorkWidget page(m_project->project.get());
    // Empties the list first. Without this the row with an empty keyword would test nothing, since
    // setText with the text already there sends no textChanged.
    page.searchEdit()->setText(QStringLiteral("zzz"));
    QCOMPARE(rowIds(page), QStringList());
    page.searchEdit()->setText(keyword);
    QCOMPARE(rowIds(page), rows);
    // Counts the loaded works, not the matches.
    QCOMPARE(page.countLabel()->text(), QStringLiteral("您共有2条记录"));
}

// Hands the page the editor's signals without opening an editor. The window is made before the
// page, so there is a main window whose showProjWnd can be counted.
void tst_ProjWorkWidget::editSignals()
{
    setWorks({workJson("1", "A", "2024-03-05 08:00:00"), workJson("2", "B", "2024-03-06 08:00:00")});
    YDKMainWindow window;
    QSignalSpy projectWindow(&window, &YDKMainWindow::showProjWnd);
    YDKProjWorkWidget page(m_project->project.get());

    YDKProjWorkInfo added;
    added.id = QStringLiteral("9");
    added.Division = QStringLiteral("N");
    added.SubDivision = QStringLiteral("土方");
    added.WorkPosition = QStringLiteral("3%23楼");
    added.create_date = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    // The page decodes the position of a work handed to it, as it does for loaded ones, and sorts
    // the work in by date: 2024-05-01 is newer than both others and goes on top.
    page.processEditSignal(NewWork, added);
    QCOMPARE(rowIds(page), (QStringList {"N-土方", "B-土方", "A-土方"}));
    QCOMPARE(page.works()->at(0)->WorkPosition, QStringLiteral("3#楼"));
    QCOMPARE(page.countLabel()->text(), QStringLiteral("您共有3条记录"));
    QCOMPARE(projectWindow.count(), 0);

    added.id = QStringLiteral("10");
    added.Division = QStringLiteral("M");
    // Adds the work as NewWork does, and also asks for the project window, once.
    page.processEditSignal(NewWorkWithTables, added);
    QCOMPARE(projectWindow.count(), 1);
    QCOMPARE(page.count(), 4);

    // The record that comes with ClosedUnchanged is empty and must not end up in the list.
    page.processEditSignal(ClosedUnchanged, YDKProjWorkInfo());
    QCOMPARE(page.count(), 4);

    // An update replaces the record and re-sorts; a search in force stays applied.
    page.searchEdit()->setText(QStringLiteral("-土方"));
    // A copy of the oldest work, A of 2024-03-05. Its id stays 1, which ties the update to the
    // record it replaces.
    YDKProjWorkInfo changed = *page.works()->last();
    changed.Division = QStringLiteral("Z");
    changed.create_date = QDateTime(QDate(2025, 1, 1), QTime(8, 0));
    changed.WorkPosition = QStringLiteral("5%23楼");
    page.processEditSignal(WorkUpdated, changed);
    // "-土方" is part of a title but of no single field, so nothing matches. Had the update dropped
    // the search, four rows would appear here.
    QCOMPARE(rowIds(page), QStringList());
    page.searchEdit()->clear();
    // The new start 2025-01-01 has moved the work from last to first.
    QCOMPARE(rowIds(page).first(), QStringLiteral("Z-土方"));
    QCOMPARE(page.works()->first()->WorkPosition, QStringLiteral("5#楼"));

    // Takes Z out again; N, M and B remain.
    page.processEditSignal(WorkDeleted, changed);
    QCOMPARE(page.count(), 3);
    QVERIFY(!rowIds(page).contains(QStringLiteral("Z-土方")));
}

// Deleting the last row has to lead to the same state as loading an empty list, notices and count
// included.
void tst_ProjWorkWidget::deleteLastWork()
{
    setWorks({workJson("1", "A", "2024-03-05 08:00:00")});
    YDKProjWorkWidget page(m_project->project.get());
    rowWidget(page, 0)->deleteButton()->click();
    QCOMPARE(stateText(page), QStringLiteral("--P12--"));
    QCOMPARE(page.countLabel()->text(), QStringLiteral("您共有0条记录"));
    QVERIFY(m_boxes->texts().isEmpty()); // table_id "null": no question
}

// rows is the length of the list afterwards: 2 with the copy, 1 when copying failed. An empty
// createdId makes the service refuse the creation.
void tst_ProjWorkWidget::copyWork_data()
{
    QTest::addColumn<QString>("relations");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("createdId");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");

    // With no templates to copy no table is made, although the source work has the table t1.
    QTest::newRow("without tables") << ""
                                    << "9#楼"
                                    << "w9" << QStringList() << QStringList() << 2;
    QTest::newRow("with tables") << "formB,tplA"
                                 << "9#楼"
                                 << "w9" << QStringList {"newExcel 9#楼|tplA|formB|closed"} << QStringList() << 2;
    // The tables are made before the work, so both are deleted again when the creation fails.
    QTest::newRow("create fails") << "formB,tplA"
                                  << "9#楼"
                                  << "" << QStringList {"newExcel 9#楼|tplA|formB|closed", "delWork n1", "delWork n2"}
                                  << QStringList {"复制作业失败"} << 1;
    QTest::newRow("no position") << "tplA"
                                 << ""
                                 << "w9" << QStringList() << QStringList {"请填写作业部位"} << 1;
}

void tst_ProjWorkWidget::copyWork()
{
    QFETCH(QString, relations);
    QFETCH(QString, position);
    QFETCH(QString, createdId);
    QFETCH(QStringList, topics);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);

    setWorks({workJson("1", "A", "2024-03-05 08:00:00", "t1", relations)});
    // Replaces the reply from init, so that the data row decides whether the creation succeeds.
    m_double.document().setReply(QString(kApi) + "proj/createProWork",
        QJsonObject {{"state", createdId.isEmpty() ? "500" : "200"}, {"id", createdId}},
        DocumentServiceDouble::Encoding::Aes128);
    YDKMainWindow window;
    YDKProjWorkWidget page(m_project->project.get());
    YDKProjectWorkItem *row = rowWidget(page, 0);
    row->copyButton()->click();
    // The open copy panel makes the row higher, 145 instead of 80.
    QCOMPARE(page.table()->rowHeight(0), 145);
    QVERIFY(row->copyPanel()->isVisibleTo(row));
    row->positionEdit()->setText(position);
    row->doCopyWork();
    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(page.table()->rowCount(), rows);
    QCOMPARE(page.count(), rows);
    if (rows == 2) {
        // Looks the copy up by its id: it keeps the source's start date, so its place among the
        // two rows is not relied on.
        const YDKProjWorkInfo *copy = page.works()->at(0)->id == createdId ? page.works()->at(0) : page.works()->at(1);
        QCOMPARE(copy->id, createdId);
        QCOMPARE(copy->WorkPosition, position);
        QCOMPARE(copy->create_date.date(), QDate(2024, 3, 5));
        if (!relations.isEmpty()) {
            QCOMPARE(copy->RelationTables, (QStringList {"formB", "tplA"}));
            // The copy gets tables of its own and does not share t1 with the source.
            QCOMPARE(copy->table_id, QStringLiteral("n1,n2"));
        }
        QCOMPARE(page.table()->rowHeight(0), 80);
        QCOMPARE(page.table()->rowHeight(1), 80);
    } else {
        QVERIFY(row->copyPanel()->isVisibleTo(row)); // stays open for another try
    }
}

// rows counts what is left of two works: 1 after a deletion, 2 when the work stayed.
void tst_ProjWorkWidget::deleteRow_data()
{
    QTest::addColumn<QString>("tables");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serviceOk");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<int>("rows");

    // In capitals the word means no tables too, as "null" does in deleteLastWork: the work goes
    // without a question.
    QTest::newRow("NULL: no question") << "NULL" << 0 << true << QStringList() << QStringList() << 1;
    // The empty entry in "t1,,t2" is skipped, so two tables are deleted.
    QTest::newRow("confirmed") << "t1,,t2" << 1024 << true << QStringList {"存在参考表格,是否删除?"}
                               << QStringList {"delWork t1", "delWork t2"} << 1;
    QTest::newRow("declined") << "t1" << 4194304 << true << QStringList {"存在参考表格,是否删除?"} << QStringList()
                              << 2;
    QTest::newRow("service refuses") << "t1" << 1024 << false << QStringList {"存在参考表格,是否删除?", "删除失败"}
                                     << QStringList() << 2;
}

void tst_ProjWorkWidget::deleteRow()
{
    QFETCH(QString, tables);
    QFETCH(int, answer);
    QFETCH(bool, serviceOk);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, topics);
    QFETCH(int, rows);

    setWorks({workJson("1", "A", "2024-03-05 08:00:00", tables), workJson("2", "B", "2024-03-01 08:00:00")});
    m_double.document().setReply(QString(kApi) + "proj/delProWork", QJsonObject {{"state", serviceOk ? "200" : "500"}},
        DocumentServiceDouble::Encoding::Aes128);
    m_boxes->addAnswer(answer);
    // Answers the failure box that follows a refused deletion.
    m_boxes->addAnswer(0);
    YDKProjWorkWidget page(m_project->project.get());
    m_double.document().clearCalls();
    // Row 0 is work 1, the newer of the two, which holds the tables of the data row.
    rowWidget(page, 0)->doDelWork();
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(page.table()->rowCount(), rows);
    int deletes = 0;
    for (const DocumentCall &call : m_double.document().calls())
        deletes += call.request.path.endsWith("proj/delProWork") ? 1 : 0;
    // One request goes out when no question was needed or the answer was 1024. Declining gives 0,
    // while a deletion the service refuses still counts as 1.
    QCOMPARE(deletes, messages.isEmpty() || answer == 1024 ? 1 : 0);
}

// While a row's copy panel is open, editing the row must not start; once it is closed, the same
// call opens the editor. editors counts the dialogs the timer has found and closed.
void tst_ProjWorkWidget::copyPanelBlocksEditing()
{
    setWorks({workJson("1", "A", "2024-03-05 08:00:00")});
    YDKProjWorkWidget page(m_project->project.get());
    rowWidget(page, 0)->copyButton()->click();
    int editors = 0;
    // Should an editor open, close it so that the test goes on and counts it.
    QTimer closer;
    // A modal editor holds doEditWork until it is closed, but timers still fire in its event loop,
    // so this one can close it.
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (!modal->findChildren<YDKProjWorkEdit *>().isEmpty()) {
                ++editors;
                modal->close();
            }
        }
    });
    closer.start(50);
    page.doEditWork(page.table()->model()->index(0, 0));
    QCOMPARE(editors, 0);
    // A second click on the copy button closes the panel again.
    rowWidget(page, 0)->copyButton()->click();
    QCOMPARE(page.table()->rowHeight(0), 80);
    page.doEditWork(page.table()->model()->index(0, 0));
    QCOMPARE(editors, 1);
}

void tst_ProjWorkWidget::mainWindowShowsWorksOnce()
{
    setWorks({workJson("1", "A", "2024-03-05 08:00:00")});
    YDKMainWindow window;
    QCOMPARE(YDKUserManager::instance()->getMainWindow(), &window);
    // invokeMethod calls the slot by name and returns false when there is none, so this checks the
    // call; its effect is checked on the next line.
    QVERIFY(QMetaObject::invokeMethod(&window, "doShowProjWorkWnd"));
    QVERIFY(window.projectWorksSubWindow() == nullptr); // no project open
    window.setOpenProject(m_project->project.get());
    QVERIFY(QMetaObject::invokeMethod(&window, "doShowProjWorkWnd"));
    QMdiSubWindow *works = window.projectWorksSubWindow();
    QVERIFY(works);
    QVERIFY(qobject_cast<YDKProjWorkWidget *>(works->widget()));
    QVERIFY(works->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(works->isMaximized());
    // A second request has to find the sub-window already there; another one would raise the count
    // below to 2.
    QVERIFY(QMetaObject::invokeMethod(&window, "doShowProjWorkWnd"));
    QCOMPARE(window.projectWorksSubWindow(), works);
    QCOMPARE(window.mdiArea()->subWindowList().size(), 1);
    // The back button asks the main window for the project window.
    QSignalSpy projectWindow(&window, &YDKMainWindow::showProjWnd);
    for (QPushButton *button : works->widget()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("返回"))
            button->click();
    }
    QCOMPARE(projectWindow.count(), 1);
    window.setOpenProject(nullptr);
    // The sub-window may go only when the event loop runs again, so the check is repeated for up
    // to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(window.projectWorksSubWindow() == nullptr, 10000);
}

// The local service's own work, double-clicked in the list and confirmed with 确定 untouched:
// the dates go back as stored (the start's time of day is the save's own) and stay stored.
void tst_ProjWorkWidget::unchangedWorkKeepsItsDates()
{
    QVERIFY(demolibrary::install(*m_store, QStringLiteral("u1")));
    // A copy, not a reference: the save below writes to the store, and the values from before are
    // needed for the comparison.
    const DocumentStore::Work stored = m_store->works().constFirst();
    // Replaces the project from init, because the work belongs to the demo library's project.
    m_project = makeWorkProject({QStringLiteral("GB50300-2013")}, 2, demolibrary::projectId());
    YDKProjWorkWidget page(m_project->project.get());
    page.resize(1200, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, 10000));
    QCOMPARE(page.count(), 1);
    YDKProjectWorkItem *row = rowWidget(page, 0);
    QStringList shown;
    for (QLabel *label : row->findChildren<QLabel *>())
        shown << label->text();
    QVERIFY2(shown.contains(QStringLiteral("2024-03-05")) && shown.contains(QStringLiteral("2024-03-20")),
        qPrintable(shown.join(QLatin1Char('|'))));
    const QDateTime start = QDateTime::fromString(stored.createDate, QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    m_double.document().clearCalls();
    // Keeps the timer from clicking a second time should it fire again while the save runs.
    bool pressed = false;
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, [&] {
        // The editor is a child of the modal dialog, not the dialog itself, so it is looked up
        // inside it.
        auto *editor = QApplication::activeModalWidget()
            ? QApplication::activeModalWidget()->findChild<YDKProjWorkEdit *>()
            : nullptr;
        if (pressed || !editor || !editor->isVisible())
            return;
        for (QPushButton *button : editor->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("确定") && button->isVisible()) {
                pressed = true;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    });
    // Has to run before the double click, which does not return until the editor is closed.
    confirm.start(20);
    // A double click as the window system delivers it: a click, then the second press.
    QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
    QTest::mouseDClick(row->titleLabel(), Qt::LeftButton);
    confirm.stop();
    // Tells an editor that did not open from a save that sent nothing.
    QVERIFY2(pressed, "no work editor opened");

    QStringList updates;
    // Joins the two dates of an update with |, which the date format does not contain, so the
    // split below gives them back.
    for (const DocumentCall &call : m_double.document().calls()) {
        if (call.request.path.endsWith("updateProWork"))
            updates << call.request.queryValue(QStringLiteral("create_date")) + QLatin1Char('|')
                    + call.request.queryValue(QStringLiteral("end_date"));
    }
    QCOMPARE(updates.size(), 1);
    const QStringList sent = updates.first().split(QLatin1Char('|'));
    QCOMPARE(QDateTime::fromString(sent.at(0), QStringLiteral("yyyy-MM-dd hh:mm:ss")).date(), start.date());
    QCOMPARE(sent.at(1), stored.endDate);
    QCOMPARE(m_store->works().constFirst().endDate, stored.endDate);
    QCOMPARE(m_store->works().constFirst().createDate.left(10), stored.createDate.left(10));
    QCOMPARE(m_boxes->texts(), QStringList());
}

QTEST_MAIN(tst_ProjWorkWidget)
#include "tst_projworkwidget.moc"
