// The page's disclosure and standards requests: the standard check, the division tree fetched
// once, the chooser dialog, the refusals and the two topics' payloads.
#include "CellControl.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TopicSink.h"
#include "YDKCllConfig.h"
#include "YDKConstants.h"
#include "YDKDialog.h"
#include "YDKExcelWidget.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSelecteSubItemWidget.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPoint>
#include <QPointF>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One branch of three levels is enough here: 钢筋 (3) lies under 混凝土 (2), which lies under 主体结构 (1).
// chooserClosesBeforeTheRequest() picks these very names, so they must match.
const QByteArray kDivisionTree = R"({"state":"200","data":[
 {"id":1,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},
 {"id":2,"jyp_name":"混凝土","jyp_pid":1,"flood_type":1},
 {"id":3,"jyp_name":"钢筋","jyp_pid":2,"flood_type":2}
]})";

// What a frame looked like just before it was closed. The values are copied because the frame may
// be gone once runModal() returns; seen stays false when no frame came up, and the other fields
// then keep their defaults.
struct Modal
{
    bool seen = false;
    QString title;
    QSize size;
    bool tool = false;
    bool chooser = false;
    QWidget *parent = nullptr;
};

// Runs fn and records, then closes, the first frame that is not a message box.
Modal runModal(const std::function<void()> &fn)
{
    Modal modal;
    withFirstFrame(fn, [&](YDKDialog *frame) {
        modal.seen = true;
        modal.title = frame->titleWidget()->titleLabel()->text().trimmed();
        modal.size = frame->size();
        modal.tool = frame->windowFlags().testFlag(Qt::Tool);
        // The chooser is recognised by the widget inside it, since the frame itself is the common
        // YDKDialog.
        modal.chooser = !frame->findChildren<YDKSelecteSubItemWidget *>().isEmpty();
        modal.parent = frame->parentWidget();
        // Closing comes last, after everything is read. It also ends the dialog's own event loop,
        // without which fn would not return.
        frame->close();
    });
    return modal;
}

// Counts the division tree requests the double has recorded since the last clearCalls(). Other
// requests of the page are recorded in the same list, so the path has to be checked.
int jypCalls(DocumentServiceDouble &service)
{
    int n = 0;
    for (const DocumentCall &call : service.calls())
        n += call.request.path.contains("getJyp") ? 1 : 0;
    return n;
}

// Chooses division, sub-division and sub-item in the open chooser as a person does, and confirms.
bool chooseSubItem(YDKDialog *frame, const QString &division, const QString &subDivision, const QString &subItem)
{
    // Each step that cannot be carried out returns false and leaves the frame open, so the caller
    // has to close it.
    auto *view = frame->findChild<QTreeView *>(QStringLiteral("workTree"));
    if (!view || !view->isVisible())
        return false;
    // The search starts at the first top row and is not recursive, so a sub-division of the same
    // name cannot be taken for a division. One hit is enough.
    const QModelIndexList tops
        = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, division, 1, Qt::MatchExactly);
    if (tops.isEmpty())
        return false;
    // Opened as a person opens a branch with the keyboard: click it, then the right arrow.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(tops.first()).center());
    QTest::keyClick(view, Qt::Key_Right);
    // Only the children of the chosen division are searched. The branch must really be open,
    // because a row in a collapsed branch has no rectangle on screen and the click below would
    // miss it.
    const QModelIndexList subs = view->model()->match(
        view->model()->index(0, 0, tops.first()), Qt::DisplayRole, subDivision, 1, Qt::MatchExactly);
    if (subs.isEmpty() || !view->isExpanded(tops.first()))
        return false;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(subs.first()).center());
    // The sub-item buttons show once the window has laid them out.
    QPushButton *item = nullptr;
    QPushButton *ok = nullptr;
    // The buttons are looked up again in each round, since they may be created or enabled only
    // after the click on the sub-division. The wait handles events between rounds and gives up
    // after ten seconds.
    QTest::qWaitFor(
        [&] {
            for (QPushButton *button : frame->findChildren<QPushButton *>()) {
                // A sub-item button is matched by its tool tip, which has to equal the whole name;
                // the confirm button is matched by its caption.
                if (button->isVisible() && button->isEnabled() && button->toolTip() == subItem)
                    item = button;
                if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("确定"))
                    ok = button;
            }
            return item && ok;
        },
        10000);
    // The pointers decide, not the result of the wait: both stay null until a visible and enabled
    // button was found.
    if (!item || !ok)
        return false;
    // The sub-item must be chosen before the confirmation, which may close the frame, so nothing
    // in the frame is touched after the second click.
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

// Takes the disclosure requests and notes how many frames were still showing when each came.
class RequestWitness : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> received;
    // A sum over all requests received, so 0 means that no frame was visible at any of them.
    int framesShowing = 0;

public slots:
    void take(const QVariantList &values)
    {
        received.append(values);
        // Any visible YDKDialog counts, not just the chooser. The cast gives null for other
        // top-level windows, such as the page itself, and these add nothing.
        for (QWidget *widget : QApplication::topLevelWidgets())
            framesShowing += qobject_cast<YDKDialog *>(widget) && widget->isVisible() ? 1 : 0;
    }
};

// Makes a tree item whose id and name roles both hold the name. With a parent the item belongs to
// that parent; without one the caller has to add it to a tree or delete it.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &name)
{
    auto *item = parent ? new QTreeWidgetItem(parent, QStringList {name}) : new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeIdRole, name);
    item->setData(0, NodeNameRole, name);
    return item;
}

} // namespace

// Each test builds its own page on a project in a fresh folder, while one service double serves
// the whole run. The tests call the page's methods directly, answer its message boxes through a
// script and then compare boxes, published topics, requests, files and cells. init() and cleanup()
// run around every data row too, so rows do not share a page.
class tst_RecordActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void disclosureNeedsTheNationalStandard_data();
    void disclosureNeedsTheNationalStandard();
    void divisionTreeIsDownloadedOnce();
    void failedDownloadShowsNoChooser();
    void disclosureRequest();
    void chooserClosesBeforeTheRequest();
    void standardPayload();
    void recordLines_data();
    void recordLines();
    void recordPages_data();
    void recordPages();
    void recordTable_data();
    void recordTable();
    void recordTableNamesTheWholeLot();
    void demoLotRecord();
    void recordTemplateDownloadFails();
    void recordKindsAndHeader();
    void recordTableStaysLocal();

private:
    YDKProjWidget *makePage(const QStringList &standards);
    // A page with one table tab open and current; its control.
    QAxWidget *pageWithTable();

    // The order of these members matters: they are destroyed from the last to the first, so the
    // page goes before the project it points to, and the store before the double it was installed
    // in.
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<YDKProjWidget> m_page;
};

void tst_RecordActions::initTestCase()
{
    // The double has to run before its address is read, and the address must be in the environment
    // before a test creates a page. The control is registered here once for all tests that open
    // tables.
    QVERIFY(m_double.start());
    CellControl::registerControl();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_RecordActions::init()
{
    // The new folder becomes the program folder before a project is created, so files such as a
    // downloaded division tree do not carry over from one test to the next.
    m_folder = std::make_unique<QTemporaryDir>();
    platform::setProgramFolderOverride(m_folder->path());
    // What the last test's page sent and the double has not read yet is answered from that
    // test's store.
    m_double.serveArrived();
    // The new store is complete before the old one is deleted, and install() then points the
    // double at it. This must follow serveArrived(), or late requests would be answered from the
    // wrong store.
    m_store = std::make_unique<DocumentStore>();
    m_store->install(m_double.document());
    m_store->setDivisionTree(1, QStringLiteral("全国"), kDivisionTree);
    // Requests left from the last page were just served and recorded. Clearing them here keeps
    // them out of this test's counts.
    m_double.document().clearCalls();
}

void tst_RecordActions::cleanup()
{
    {
        // Closing the page may bring up message boxes. The script answers them, so that the run
        // does not stop at a modal box.
        YDKMessageBoxScript quiet;
        m_page.reset();
    }
    // The page keeps a raw pointer to the project, so the project may go only after the page has
    // been reset.
    m_project.reset();
}

// Creates the project and the page that the test works on; the fixture owns both. Call it once per
// test: assigning m_project deletes an earlier project while the earlier page would still point to
// it. An empty list gives a project without any standard.
YDKProjWidget *tst_RecordActions::makePage(const QStringList &standards)
{
    YDKProjectInfo info;
    info.userId = QStringLiteral("u");
    info.proId = QStringLiteral("p");
    info.proName = QStringLiteral("综合楼工程");
    info.location = 2;
    for (const QString &name : standards)
        info.roots.append(YDKProjectRoot {QStringLiteral("r"), name, {}});
    m_project = std::make_unique<YDKProject>(info);
    m_page = std::make_unique<YDKProjWidget>(m_project.get(), nullptr, true, nullptr);
    return m_page.get();
}

void tst_RecordActions::disclosureNeedsTheNationalStandard_data()
{
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<bool>("chooser");
    // The number may stand anywhere in the name, here inside 《》, and one matching standard among
    // several is enough. The next row shows that letter case counts.
    QTest::newRow("contained") << QStringList {QStringLiteral("DB13 x"), QStringLiteral("《GB50300-2013》统一标准")}
                               << true;
    QTest::newRow("lower case") << QStringList {QStringLiteral("gb50300-2013")} << false;
    QTest::newRow("none") << QStringList {} << false;
}

// Checks both sides of the condition: with the national standard the chooser opens and no box
// appears, without it one box appears and the chooser stays away.
void tst_RecordActions::disclosureNeedsTheNationalStandard()
{
    QFETCH(QStringList, standards);
    QFETCH(bool, chooser);
    YDKProjWidget *page = makePage(standards);
    YDKMessageBoxScript boxes;
    // The two helpers divide the work: the script answers message boxes, runModal() catches the
    // chooser. A refusal therefore leaves seen false and its text in boxes.
    const Modal modal = runModal([page] { page->disclosureTable(); });
    QCOMPARE(modal.seen, chooser);
    QCOMPARE(boxes.texts(), chooser ? QStringList {} : QStringList {QStringLiteral("没有分部-分项数据")});
    if (!chooser) {
        // The refusal has no parent window, unlike the box for a failed download, which belongs to
        // the page. It also comes before any request, so the count must be 0.
        QCOMPARE(boxes.shown().first().parent, nullptr);
        QCOMPARE(jypCalls(m_double.document()), 0);
    }
}

// The first opening asks the service and stores the tree in the project's edit folder; the second
// opening reads that file. The counts show it: one request, then none after clearCalls().
void tst_RecordActions::divisionTreeIsDownloadedOnce()
{
    YDKProjWidget *page = makePage({QStringLiteral("GB50300-2013")});
    YDKMessageBoxScript boxes;
    const Modal first = runModal([page] { page->disclosureTable(); });
    QVERIFY(first.seen);
    QCOMPARE(first.title, QStringLiteral("选择分部-分项"));
    QCOMPARE(first.size, QSize(680, 590));
    QVERIFY(first.tool);
    QVERIFY(first.chooser);
    QCOMPARE(first.parent, page);
    QCOMPARE(jypCalls(m_double.document()), 1);
    // The file name carries the location name 全国, the same name under which init() stores the
    // tree. The file must exist at this point, or the second opening would ask the service again.
    QVERIFY(QFile::exists(page->divisionTreePath()));
    QVERIFY(page->divisionTreePath().startsWith(m_project->editPath()));
    QVERIFY(page->divisionTreePath().endsWith(QStringLiteral("projectWorkDivision全国StandardTree.txt")));

    m_double.document().clearCalls();
    QVERIFY(runModal([page] { page->disclosureTable(); }).seen);
    QCOMPARE(jypCalls(m_double.document()), 0);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_RecordActions::failedDownloadShowsNoChooser()
{
    // Replaces the tree that init() set, under the same key, with an answer that reports an error
    // and has no data.
    m_store->setDivisionTree(1, QStringLiteral("全国"), R"({"state":"500"})");
    YDKProjWidget *page = makePage({QStringLiteral("GB50300-2013")});
    YDKMessageBoxScript boxes;
    QVERIFY(!runModal([page] { page->disclosureTable(); }).seen);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件下载失败")});
    QCOMPARE(boxes.shown().first().parent, page);
    // A failed answer must not be left as the tree file, because later openings would take it for
    // a finished download.
    QVERIFY(!QFile::exists(page->divisionTreePath()));
}

// Walks through the three refusals and then one accepted request with the same page. The single
// existing item is renamed between the calls, so each call meets exactly the name it needs.
void tst_RecordActions::disclosureRequest()
{
    YDKProjWidget *page = makePage({});
    TopicSink sink;
    subscribeTopic(LumoTopics::CreateDisclosurTable, &sink, SLOT(take(QVariantList)));
    // The name of a disclosure table is the sub-item followed by 技术交底. This item is put both in
    // the tree, which owns it, and in the page's map of items.
    QTreeWidgetItem *existing = node(nullptr, QStringLiteral("钢筋技术交底"));
    page->projectTree()->addTopLevelItem(existing);
    page->treeItems().insert(QStringLiteral("n1"), existing);

    YDKMessageBoxScript boxes;
    // An empty sub-item is refused with a box of its own, before any name could be compared.
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QString());
    existing->setData(0, NodeNameRole, QStringLiteral("模板技术交底"));
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("模板"));
    // ABC is refused although the item is called abc技术交底, so the comparison of names ignores case.
    existing->setData(0, NodeNameRole, QStringLiteral("abc技术交底"));
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("ABC"));
    QCOMPARE(boxes.texts(),
        (QStringList {QStringLiteral("请选择分项"), QStringLiteral("该表格的技术交底已经创建"),
            QStringLiteral("该表格的技术交底已经创建")}));
    QCOMPARE(boxes.shown().at(1).parent, nullptr);
    // None of the refused calls may publish the topic. The check stands before the accepted call,
    // which fills the sink.
    QVERIFY(sink.received.isEmpty());

    // The project tree had no disclosure folder: the template id stays empty.
    page->doNewDisclosurTable(QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("钢筋"));
    // The order of the values is part of the topic's contract: table name, template id, sub-item,
    // division, sub-division. 钢筋 is accepted because the item that first bore this name has been
    // renamed by now.
    QCOMPARE(sink.received,
        (QList<QVariantList> {{QStringLiteral("钢筋技术交底"), QString(), QStringLiteral("钢筋"),
            QStringLiteral("主体结构"), QStringLiteral("混凝土")}}));
}

void tst_RecordActions::chooserClosesBeforeTheRequest()
{
    YDKProjWidget *page = makePage({QStringLiteral("GB50300-2013")});
    RequestWitness witness;
    subscribeTopic(LumoTopics::CreateDisclosurTable, &witness, SLOT(take(QVariantList)));
    // The page's own table creation answers the request too; its boxes are answered here.
    YDKMessageBoxScript boxes;
    // Kept outside the callback and checked after the dialog has returned, so that a failed choice
    // is reported once the modal loop is over.
    bool chosen = false;
    withFirstFrame([page] { page->disclosureTable(); },
        [&](YDKDialog *frame) {
            chosen = chooseSubItem(frame, QStringLiteral("主体结构"), QStringLiteral("混凝土"), QStringLiteral("钢筋"));
            // When a step of the choice failed the frame is still open, and the test would hang in
            // the dialog's event loop unless it is closed here.
            if (frame->isVisible())
                frame->close();
        });
    QVERIFY(chosen);
    QCOMPARE(witness.received.size(), 1);
    // Index 2 is the sub-item in the payload that disclosureRequest() checks in full.
    QCOMPARE(witness.received.first().value(2).toString(), QStringLiteral("钢筋"));
    QCOMPARE(witness.framesShowing, 0);
}

// The payload is a flag and a folder name. The flag is true only for an item below a folder; in
// the other two cases the topic is still published, with false and an empty name.
void tst_RecordActions::standardPayload()
{
    YDKProjWidget *page = makePage({});
    TopicSink sink;
    subscribeTopic(LumoTopics::ProjWidgetShowStandard, &sink, SLOT(take(QVariantList)));
    QTreeWidgetItem *folder = node(nullptr, QStringLiteral("地基与基础"));
    QTreeWidgetItem *table = node(folder, QStringLiteral("土方开挖检验批"));
    // Adding the folder hands it and its child to the tree, so neither item is deleted here.
    page->projectTree()->addTopLevelItem(folder);

    page->showStandard(); // no current item
    page->projectTree()->setCurrentItem(folder);
    page->showStandard(); // a top-level item has no folder
    page->projectTree()->setCurrentItem(table);
    page->showStandard();
    QCOMPARE(sink.received,
        (QList<QVariantList> {{false, QString()}, {false, QString()}, {true, QStringLiteral("地基与基础")}}));
}

// Returns null when the copy or the opening fails, so callers check the result before they use the
// control. The table keeps the demo's own configuration; recordLines() passes its own to
// buildRecordLines() instead.
QAxWidget *tst_RecordActions::pageWithTable()
{
    YDKProjWidget *page = makePage({});
    const QString path = m_project->editPath() + QStringLiteral("src1.ydk");
    if (!QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), path))
        return nullptr;
    // A result of 0 or less counts as a failed opening.
    if (page->excelWidget()->openTable(path, QStringLiteral("源表")) <= 0)
        return nullptr;
    page->excelWidget()->setCurrentIndex(0);
    return page->excelWidget()->getCurrentOcx();
}

namespace {

// The column comes before the row and the sheet counts from 0. In the configurations y is the
// column and x the row, so <actual y='9' x='10'/> is cell (9, 10) here.
void setCell(QAxWidget *control, int column, int row, int sheet, const QString &text)
{
    control->dynamicCall("SetCellString(int, int, int, string)", column, row, sheet, text);
}

QString cell(QAxWidget *control, int column, int row, int sheet)
{
    return control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
}

using Lines = QList<YDKProjWidget::RecordLine>;

} // namespace

// Each row gives the three cells of one item and the lines it must produce. The first line has the
// full text and each further sample a 同上, so a count of 3 gives one text and two 同上.
void tst_RecordActions::recordLines_data()
{
    QTest::addColumn<QString>("requirement");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QStringList>("texts");
    const QString t = QStringLiteral("钢筋_间距");
    const QString same = QStringLiteral("同上");
    // 设计要求 only refers to the design and is left out of the text; the next row shows a real
    // requirement, which is added in brackets.
    QTest::newRow("three samples") << QStringLiteral("设计要求") << QString() << QStringLiteral("3") << true
                                   << QStringList {t, same, same};
    QTest::newRow("requirement in brackets") << QStringLiteral("±10mm") << QString() << QStringLiteral("1") << true
                                             << QStringList {t + QStringLiteral("[±10mm]")};
    // A count kept from before counts were stored in ASCII reads as the lot's cell takes it.
    QTest::newRow("full-width count") << QString() << QString() << QStringLiteral("\u3000３") << true
                                      << QStringList {t, same, same};
    // A count of 0 still gives one line, and the minimum of 5 does not take its place. Text that
    // is not a number is treated in the same way.
    QTest::newRow("no count") << QString() << QStringLiteral("5") << QStringLiteral("0") << true << QStringList {t};
    QTest::newRow("not a number") << QString() << QStringLiteral("5") << QStringLiteral("abc") << true
                                  << QStringList {t};
    // 全 as the minimum asks for all points, which gives no number to fall back on. With an empty
    // count the build is refused and no lines are returned.
    QTest::newRow("all points without count")
        << QString() << QStringLiteral("全") << QString() << false << QStringList {};
}

void tst_RecordActions::recordLines()
{
    QFETCH(QString, requirement);
    QFETCH(QString, minimum);
    QFETCH(QString, actual);
    QFETCH(bool, built);
    QFETCH(QStringList, texts);
    QAxWidget *control = pageWithTable();
    QVERIFY(control);
    // All five cells are written in every row, empty values included, so the demo document's own
    // texts cannot affect the result.
    setCell(control, 4, 10, 0, QStringLiteral("钢筋"));
    setCell(control, 5, 10, 0, QStringLiteral("间距"));
    setCell(control, 7, 10, 0, requirement);
    setCell(control, 8, 10, 0, minimum);
    setCell(control, 9, 10, 0, actual);
    // The last element reads 4-6-0-T: text columns 4 to 6, line kind 0 and item name T. The
    // requirement is in column 7, just after that range; the minimum and the count are in columns
    // 8 and 9 of row 10.
    const auto config = QSharedPointer<YDKCllConfig>::create(nullptr,
        QByteArray("<config><inspectionlot><sampling><minimum y='8' x='10'/><actual y='9' x='10'/>"
                   "<record y='1' x='10'/><orignal value='4-6-0-T'/></sampling></inspectionlot></config>"),
        QString());
    YDKMessageBoxScript boxes;
    Lines lines;
    // pageWithTable() has set m_page and made the table current, which is where the cells are read
    // from.
    QCOMPARE(m_page->buildRecordLines(config, lines), built);
    QStringList got;
    for (const YDKProjWidget::RecordLine &line : lines) {
        QCOMPARE(line.item, QStringLiteral("T"));
        got << line.text;
    }
    QCOMPARE(got, texts);
    // A refusal shows exactly one box, and a successful build shows none.
    QCOMPARE(boxes.texts(), built ? QStringList {} : QStringList {QStringLiteral("有检验项目未填写抽样数量")});
}

// A page holds 15 lines, written on every second row from 7 to 35: 7 + 2 * 14 = 35. The rows test
// no lines at all, a full page, and the first line too many.
void tst_RecordActions::recordPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sheets"); // added
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one page") << 15 << 0;
    QTest::newRow("sixteen") << 16 << 1;
}

void tst_RecordActions::recordPages()
{
    QFETCH(int, count);
    QFETCH(int, sheets);
    QAxWidget *control = pageWithTable();
    QVERIFY(control);
    // The record template's sheet reaches row 35.
    const int rows = control->dynamicCall("GetRows(int)", 0).toInt();
    // This test writes to the demo table, whose sheet may be shorter than the record template's.
    // It is extended to 40 rows so that the last line of a page has a row to go to.
    if (rows < 40)
        control->dynamicCall("InsertRow2(int, int, int, int)", 1, 40 - rows, 0, 0);
    const int before = control->dynamicCall("GetTotalSheets()").toInt();
    Lines lines;
    // Every line has its own text, L0, L1 and so on, so a line in the wrong place shows up in the
    // comparison.
    for (int j = 0; j < count; ++j)
        lines.append({QStringLiteral("I"), QStringLiteral("L%1").arg(j)});
    m_page->writeRecordLines(lines);
    QCOMPARE(control->dynamicCall("GetTotalSheets()").toInt(), before + sheets);
    // Cell (12, 3) holds the number of pages and cell (15, 3) the number of this page. With no
    // lines the sheet still reads as page 1 of 1.
    QCOMPARE(cell(control, 12, 3, 0), QString::number(qMax(1, sheets + 1)));
    QCOMPARE(cell(control, 15, 3, 0), QStringLiteral("1"));
    if (count >= 15) {
        QCOMPARE(cell(control, 3, 35, 0), QStringLiteral("L14"));
        QCOMPARE(cell(control, 2, 35, 0), QStringLiteral("I"));
    }
    if (count == 16) {
        // The sixteenth line, L15, starts again at row 7 of the second sheet, which is numbered as
        // page 2.
        QCOMPARE(cell(control, 3, 7, 1), QStringLiteral("L15"));
        QCOMPARE(cell(control, 15, 3, 1), QStringLiteral("2"));
    }
}

namespace {

// The %1 takes the unit element or nothing. Without it the configuration names no capacity cell,
// which is the "no unit record" case of recordTable().
const char kRecordConfig[] = "<config><inspectionlot>%1<sampling><minimum y='8' x='10'/><actual y='9' x='10'/>"
                             "<record y='1' x='10'/><orignal value='4-6-0-T'/></sampling></inspectionlot></config>";

// The source table src1 with the demo document and the configuration, open and current.
QAxWidget *openConfigured(YDKProjWidget *page, YDKProject *project, const QByteArray &configuration,
    const QString &name = QStringLiteral("源表"))
{
    // The demo's configuration is read because readTableFile() returns both parts, but only the
    // document is kept; the caller's configuration is written beside it.
    QByteArray document, config;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config))
        return nullptr;
    // The base name src1 serves as the table's id: the tests use it for recordFilePath(), as the
    // key in treeItems() and in the upload addresses. Renaming the file means changing all of
    // these.
    const QString path = project->editPath() + QStringLiteral("src1.ydk");
    if (!writeTableFile(document, configuration, path))
        return nullptr;
    if (page->excelWidget()->openTable(path, name) <= 0)
        return nullptr;
    page->excelWidget()->setCurrentIndex(0);
    return page->excelWidget()->getCurrentOcx();
}

// The source table with one kind-0 item "钢筋_间距" of three samples in row 10.
QAxWidget *openSource(
    YDKProjWidget *page, YDKProject *project, const QString &unit, const QString &name = QStringLiteral("源表"))
{
    // The capacity cell, column 3 and row 2, is not written here; a test that depends on its value
    // sets it after this call.
    QAxWidget *control = openConfigured(page, project, QString::fromLatin1(kRecordConfig).arg(unit).toUtf8(), name);
    if (!control)
        return nullptr;
    setCell(control, 4, 10, 0, QStringLiteral("钢筋"));
    setCell(control, 5, 10, 0, QStringLiteral("间距"));
    setCell(control, 9, 10, 0, QStringLiteral("3"));
    return control;
}

} // namespace

// The capacity is the cell's text without its unit: 5m3 is read as 5, m3 leaves nothing and counts
// as not filled in, and 0m3 leaves 0, which has its own message. Without a unit element even a
// filled cell is refused.
void tst_RecordActions::recordTable_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("message");
    const QString unit = QStringLiteral("<unit y='3' x='2' value='m3'/>");
    QTest::newRow("built") << unit << QStringLiteral("5m3") << QString();
    QTest::newRow("empty capacity") << unit << QStringLiteral("m3") << QStringLiteral("检验批容量未填写");
    QTest::newRow("zero capacity") << unit << QStringLiteral("0m3") << QStringLiteral("检验批容量不能为0");
    QTest::newRow("no unit record") << QString() << QStringLiteral("5") << QStringLiteral("数据错误");
}

void tst_RecordActions::recordTable()
{
    QFETCH(QString, unit);
    QFETCH(QString, capacity);
    QFETCH(QString, message);
    YDKProjWidget *page = makePage({});
    // With the template already in place tableRecord() has nothing to download, so the only boxes
    // come from the checks on the source table.
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), page->recordTemplatePath()));
    QAxWidget *source = openSource(page, m_project.get(), unit);
    QVERIFY(source);
    setCell(source, 3, 2, 0, capacity);
    const QString recordPath = page->recordFilePath(QStringLiteral("src1"));
    QVERIFY(recordPath.startsWith(m_project->orignalPath()));

    YDKMessageBoxScript boxes;
    // The second round repeats the command while the first record tab is still open. The rows with
    // a message leave the loop in the first round.
    for (int run = 0; run < 2; ++run) {
        page->tableRecord();
        if (!message.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList {message});
            // A refused command must not open a tab, so only the source table is left.
            QCOMPARE(page->excelWidget()->getTabInfoList().size(), 1);
            return;
        }
        // A rerun leaves one record tab, rebuilt from the template.
        QCOMPARE(page->excelWidget()->getTabInfoList().size(), 2);
        // The record table opens right after the source, at index 1, and becomes the current tab.
        QCOMPARE(page->excelWidget()->findTab(recordPath), 1);
        QCOMPARE(page->excelWidget()->getCurrentIndex(), 1);
        QCOMPARE(page->excelWidget()->getCurrentTabText().trimmed(), QStringLiteral("源表原始记录表"));
        QAxWidget *record = page->excelWidget()->getCurrentOcx();
        QVERIFY(record->property("WorkbookReadonly").toBool());
        // Cell (4, 5) takes the lot's name. The lines follow from row 7 in steps of two, with the
        // item in column 2 and the text in column 3, so the third sample is in row 11.
        QCOMPARE(cell(record, 4, 5, 0), QStringLiteral("源表"));
        QCOMPARE(cell(record, 12, 3, 0), QStringLiteral("1"));
        QCOMPARE(cell(record, 2, 7, 0), QStringLiteral("T"));
        QCOMPARE(cell(record, 3, 7, 0), QStringLiteral("钢筋_间距"));
        QCOMPARE(cell(record, 3, 11, 0), QStringLiteral("同上"));
        QVERIFY(boxes.texts().isEmpty());
        // The command works on the current table. Without this step the second round would start
        // from the record table.
        page->excelWidget()->setCurrentIndex(0);
    }
}

// The lot's name comes from the tree, whole, however the tab shortens its caption: with six
// tabs open the lot's own tab shows only its ends.
void tst_RecordActions::recordTableNamesTheWholeLot()
{
    YDKProjWidget *page = makePage({});
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), page->recordTemplatePath()));
    const QString lot = QStringLiteral("一层柱钢筋安装检验批质量验收记录1层柱");
    // The item lives on the stack and is only lent to the page's map. Its id src1 equals the
    // source file's base name, by which the page finds the lot's full name.
    QTreeWidgetItem item;
    item.setData(0, NodeIdRole, QStringLiteral("src1"));
    item.setData(0, NodeNameRole, lot);
    page->treeItems().insert(QStringLiteral("src1"), &item);
    QAxWidget *source = openSource(page, m_project.get(), QStringLiteral("<unit y='3' x='2' value='m3'/>"), lot);
    QVERIFY(source);
    setCell(source, 3, 2, 0, QStringLiteral("5m3"));
    YDKExcelWidget *tabs = page->excelWidget();
    // Five more copies, other2 to other6, bring the number of tabs to six.
    for (int other = 2; other <= 6; ++other) {
        const QString path = m_project->editPath() + QStringLiteral("other%1.ydk").arg(other);
        QVERIFY(QFile::copy(m_project->editPath() + QStringLiteral("src1.ydk"), path));
        QVERIFY(tabs->openTable(path, QStringLiteral("二层梁钢筋安装检验批质量验收记录%1").arg(other)) > 0);
    }
    QCOMPARE(tabs->getTabInfoList().size(), 6);
    tabs->setCurrentIndex(0);
    // Makes sure that the caption really is shortened. If it were not, the test would pass even
    // with a name taken from the tab.
    QVERIFY(tabs->getCurrentTabText().contains(QStringLiteral("...")));
    YDKMessageBoxScript boxes;
    page->tableRecord();
    // The page lives until cleanup(), longer than the item, so the pointer has to leave the map
    // before this function returns.
    page->treeItems().remove(QStringLiteral("src1"));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(cell(page->excelWidget()->getCurrentOcx(), 4, 5, 0), lot);
}

// The demo library's lot table as it is: every inspection item gives its line, named by its
// group and requirement, under its kind of item; the number keeps one label.
void tst_RecordActions::demoLotRecord()
{
    YDKProjWidget *page = makePage({});
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-02.ydk"), page->recordTemplatePath()));
    QByteArray document, configuration;
    QVERIFY(readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configuration));
    // The demo's own configuration is passed back in, so the real layout of the lot table is
    // tested, not one made up for the test.
    QAxWidget *source = openConfigured(page, m_project.get(), configuration);
    QVERIFY(source);
    setCell(source, 14, 4, 0, QStringLiteral("5t"));
    setCell(source, 14, 2, 0, QStringLiteral("005"));
    // One sample for each of the 13 inspection items, so every item gives a single line and no 同上.
    // Row 20 is left out.
    const int rows[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21};
    for (int row : rows)
        setCell(source, 6, row, 0, QStringLiteral("1"));
    YDKMessageBoxScript boxes;
    page->tableRecord();
    QCOMPARE(boxes.texts(), QStringList());
    QAxWidget *record = page->excelWidget()->getCurrentOcx();
    // The label and the number arrive together in cell (12, 5). The cell to its left must be
    // empty, or the label would appear twice.
    QCOMPARE(cell(record, 12, 5, 0), QStringLiteral("编号：005"));
    QCOMPARE(cell(record, 11, 5, 0), QString());
    const QString main = QStringLiteral("主控项目"), general = QStringLiteral("一般项目");
    // Each pair is the kind of item and the text, in the order of the source rows. A group and its
    // part are joined by an underscore, and the requirement follows in brackets.
    const QStringList expected[] = {{main, QStringLiteral("受力钢筋的牌号、规格和数量[第5.5.1条]")},
        {main, QStringLiteral("受力钢筋的安装位置、锚固方式[第5.5.2条]")},
        {general, QStringLiteral("绑扎钢筋网_长、宽[±10]")}, {general, QStringLiteral("绑扎钢筋网_网眼尺寸[±20]")},
        {general, QStringLiteral("绑扎钢筋骨架_长[±10]")}, {general, QStringLiteral("绑扎钢筋骨架_宽、高[±5]")},
        {general, QStringLiteral("纵向受力钢筋_锚固长度[-20]")}, {general, QStringLiteral("纵向受力钢筋_间距[±10]")},
        {general, QStringLiteral("绑扎箍筋、横向钢筋间距[±20]")}, {general, QStringLiteral("钢筋弯起点位置[20]")},
        {general, QStringLiteral("预埋件_中心线位置[5]")}, {general, QStringLiteral("预埋件_水平高差[+3,0]")},
        {general, QStringLiteral("纵向受力钢筋、箍筋的混凝土保护层厚度_允许偏差[±10/±5/±3]")}};
    int line = 0;
    for (const QStringList &texts : expected) {
        // The first line is in row 7 and the last, the thirteenth, in row 7 + 2 * 12 = 31.
        const int row = 7 + 2 * line++;
        QCOMPARE(cell(record, 2, row, 0), texts.at(0));
        QCOMPARE(cell(record, 3, row, 0), texts.at(1));
    }
    // After the loop line is 13, so this looks at row 33, the next free place: nothing may follow
    // the last item.
    QCOMPARE(cell(record, 3, 7 + 2 * line, 0), QString());
}

void tst_RecordActions::recordTemplateDownloadFails()
{
    YDKProjWidget *page = makePage({});
    QVERIFY(openSource(page, m_project.get(), QStringLiteral("<unit y='3' x='2' value='m3'/>")));
    // No template was copied in this test, so the page has to fetch one. It finds this item by its
    // search tag and asks for a template id that the store does not have.
    QTreeWidgetItem *item = node(nullptr, QStringLiteral("原始记录表"));
    item->setData(0, SearchTagRole, QStringLiteral("OriginalRecordTable"));
    item->setData(0, TemplateIdRole, QStringLiteral("missing-template"));
    page->treeItems().insert(QStringLiteral("tpl"), item);
    YDKMessageBoxScript boxes;
    page->tableRecord();
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("文件下载失败")});
    QCOMPARE(boxes.shown().first().parent, page);
    QCOMPARE(page->excelWidget()->getTabInfoList().size(), 1);
    // A failed download must stop the command before the record file is created.
    QVERIFY(!QFile::exists(page->recordFilePath(QStringLiteral("src1"))));
    // The item was put in the map but never in the tree widget, so no tree owns it and it is
    // deleted by hand.
    delete item;
}

namespace {

// One item of each line kind below the kind-0 item of row 10, and a request-form number cell.
const char kKindsConfig[]
    = "<config><number><no y='14' x='3' type='1'/></number><inspectionlot><unit y='3' x='2' value='m3'/>"
      "<sampling><actual y='11' x='10'/><record y='1' x='10'/><orignal value='4-6-0-T'/></sampling>"
      "<sampling><actual y='11' x='12'/><record y='1' x='12'/><orignal value='4-6-1-M'/></sampling>"
      "<sampling><actual y='11' x='15'/><record y='1' x='15'/><orignal value='7-9-2-G'/></sampling>"
      "<sampling><actual y='11' x='17'/><record y='1' x='17'/><orignal value='7-9-3-S'/></sampling>"
      "</inspectionlot></config>";

} // namespace

void tst_RecordActions::recordKindsAndHeader()
{
    YDKProjWidget *page = makePage({});
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), page->recordTemplatePath()));
    // The configuration is the test's own, so the demo document only supplies the sheet. Its four
    // items cover the line kinds 0 to 3, each with its own way of gathering the text.
    QAxWidget *source = openConfigured(page, m_project.get(), QByteArray(kKindsConfig));
    QVERIFY(source);
    // Every cell the builders read is written, empty ones included, so the template's own texts
    // cannot stand in.
    const QList<QPair<QPoint, QString>> cells {{{3, 2}, QStringLiteral("5m3")},
        // The request form's number: the first text left of it, then the number.
        {{10, 3}, QStringLiteral("编号")}, {{12, 3}, QStringLiteral("NO.")}, {{13, 3}, QString()},
        {{14, 3}, QStringLiteral("JYP-001")},
        // Kind 0: one sample; "设计要求" stays out of the text.
        {{4, 10}, QStringLiteral("钢筋")}, {{5, 10}, QStringLiteral("间距")}, {{7, 10}, QStringLiteral("设计要求")},
        {{11, 10}, QStringLiteral("1")},
        // Kind 1: column 4 is merged down from row 11; its requirement stands in the end column.
        {{4, 11}, QStringLiteral("箍筋")}, {{5, 11}, QString()}, {{4, 12}, QString()},
        {{5, 12}, QStringLiteral("弯钩")}, {{6, 12}, QStringLiteral("≥135°")}, {{11, 12}, QStringLiteral("2")},
        // Kind 2: headings in row 13, header numbers in row 14 (0.4 rounds to 0), values in row 15.
        {{7, 13}, QStringLiteral("偏差")}, {{8, 13}, QString()}, {{9, 13}, QString()},
        {{4, 15}, QStringLiteral("截面尺寸")}, {{7, 15}, QStringLiteral("长")}, {{8, 15}, QStringLiteral("高")},
        {{9, 15}, QStringLiteral("宽")}, {{11, 15}, QString()},
        // Kind 3: member and span found upward.
        {{4, 16}, QString()}, {{5, 16}, QStringLiteral("底模")}, {{4, 17}, QStringLiteral("梁板")},
        {{5, 17}, QString()}, {{7, 17}, QStringLiteral("跨度≤8m")}, {{9, 17}, QStringLiteral("75")},
        {{11, 17}, QString()}};
    // In these points x is the column and y the row, the reverse of the attributes in the
    // configuration.
    for (const auto &c : cells)
        setCell(source, c.first.x(), c.first.y(), 0, c.second);
    // These cells are written as numbers, not texts. Columns 7 and 9 hold 2 and 1 and give one
    // line each; column 8 holds 0.4, which rounds to 0, so its 高 gives no line.
    for (const QPointF &header : {QPointF(7, 2), QPointF(8, 0.4), QPointF(9, 1)})
        source->dynamicCall("SetCellDouble(int, int, int, double)", int(header.x()), 14, 0, header.y());

    YDKMessageBoxScript boxes;
    page->tableRecord();
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(page->excelWidget()->getCurrentIndex(), 1);
    QAxWidget *record = page->excelWidget()->getCurrentOcx();
    QVERIFY(record != source);
    // The search goes left from the number in column 14: column 13 is empty and column 12 holds
    // NO., which is taken. The 编号 further left is ignored.
    QCOMPARE(cell(record, 12, 5, 0), QStringLiteral("NO.JYP-001"));
    // Six lines in the order of the items. T has one sample and M has two, hence its 同上. G gives a
    // line for each used column, and S builds a sentence from the member, the span, the form part
    // 底模 and the 75 in column 9.
    const QList<QPair<QString, QString>> expected {{QStringLiteral("T"), QStringLiteral("钢筋_间距")},
        {QStringLiteral("M"), QStringLiteral("箍筋_弯钩[≥135°]")}, {QStringLiteral("M"), QStringLiteral("同上")},
        {QStringLiteral("G"), QStringLiteral("截面尺寸_偏差_长")},
        {QStringLiteral("G"), QStringLiteral("截面尺寸_偏差_宽")},
        {QStringLiteral("S"), QStringLiteral("梁板_跨度≤8m_底模的拆模强度应75%设计强度")}};
    QList<QPair<QString, QString>> written;
    // Six lines take rows 7 to 17; the rows between them are skipped.
    for (int row = 7; row < 7 + 2 * expected.size(); row += 2)
        written.append({cell(record, 2, row, 0), cell(record, 3, row, 0)});
    QCOMPARE(written, expected);
    QCOMPARE(cell(record, 12, 3, 0), QStringLiteral("1"));
}

// The record table lives in "orignal": its saves write the file in place only, never a copy
// for the upload queue, and the final upload of the current table leaves it out.
void tst_RecordActions::recordTableStaysLocal()
{
    YDKProjWidget *page = makePage({});
    QVERIFY(QFile::copy(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), page->recordTemplatePath()));
    QVERIFY(openSource(page, m_project.get(), QStringLiteral("<unit y='3' x='2' value='m3'/>")));
    setCell(page->excelWidget()->getCurrentOcx(), 3, 2, 0, QStringLiteral("5m3"));
    YDKMessageBoxScript boxes;
    page->tableRecord();
    QVERIFY(boxes.texts().isEmpty());
    const QString recordPath = page->recordFilePath(QStringLiteral("src1"));
    // The checks that follow rely on the record table being the current one.
    QCOMPARE(page->excelWidget()->getCurrentFilePath(), recordPath);
    const QString cache = m_project->cachePath();
    // The source table was saved on the way: it is queued, the record table is not.
    QVERIFY(QFile::exists(cache + QStringLiteral("src1.ydk")));
    QVERIFY(!QFile::exists(cache + QFileInfo(recordPath).fileName()));

    // Leaving the record tab saves it: the lines reach its file, and still nothing is queued.
    page->excelWidget()->setCurrentIndex(0);
    QVERIFY(!QFile::exists(cache + QFileInfo(recordPath).fileName()));
    {
        // Opens the file itself, not the tab, to prove that the lines were written to disk. The
        // block closes this second table before the record tab is used again.
        YDKHiddenTable saved(m_project.get(), recordPath);
        QCOMPARE(cell(saved.control(), 3, 7, 0), QStringLiteral("钢筋_间距"));
    }
    page->excelWidget()->setCurrentIndex(1);
    // An explicit save takes another way than leaving the tab, and must not queue a copy either.
    page->excelWidget()->saveTab(1, false);
    QVERIFY(!QFile::exists(cache + QFileInfo(recordPath).fileName()));

    // Counts the saves recorded for one table id. The id has to end the address, so a search for
    // src1 does not also count src1originalRecordTable.
    const auto uploads = [this](const QByteArray &tableId) {
        int n = 0;
        for (const DocumentCall &call : m_double.document().calls())
            n += call.request.target.endsWith("saveTable?table_id=" + tableId) ? 1 : 0;
        return n;
    };
    // Earlier steps may have sent requests as well; from here on only the two uploads below are
    // counted.
    m_double.document().clearCalls();
    page->excelWidget()->uploadCurrentFile();
    QVERIFY(boxes.texts().isEmpty());
    // The record tab is current, so this upload is for the record table: nothing is sent, no box
    // appears and the file stays where it is.
    QCOMPARE(uploads("src1originalRecordTable"), 0);
    QVERIFY(QFile::exists(recordPath));
    // The same upload of the source table does reach the service.
    page->excelWidget()->setCurrentIndex(0);
    page->excelWidget()->uploadCurrentFile();
    // Without this count the 0 above would prove little, since a wrong address pattern would give
    // 0 as well.
    QCOMPARE(uploads("src1"), 1);
}

// Supplies main() with an application object, which the widgets need. The moc file below it is
// included because two classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(tst_RecordActions)
#include "tst_recordactions.moc"
