// The content search over tables made with our control: closed tables searched hidden, open
// ones in their tabs, the walk through the project tree and its wrap-around.
#include "AxControl.h"
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QPoint>
#include <QtTest>
#include <memory>

// Checks the content search on tables written to disk for each case and listed in a project tree.
// Two levels are tested: findInTableFile, which gives the first and last hit of one table, and
// searchContent, which moves the cursor from hit to hit and opens the next table when the current
// one has no more. init lays out a fixed order of searchable, skipped and unreadable entries, and
// the expected steps follow from it. Messages are collected in m_messages, so cases can tell a
// silent skip from a reported failure.
class tst_FindContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hitRanges();
    void downwardThroughTables();
    void onlyHitIsCursorCell();
    void upwardOpensOnLastHit();
    void openTableSearchedInItsTab();
    void hitInEarlierColumnOfLaterRow();
    void findNeverComingBackEnds();

private:
    QTreeWidgetItem *table(QTreeWidgetItem *parent, const QString &id, const QList<QPair<QPoint, QString>> &cells,
        const QString &templateId = QStringLiteral("tpl"));
    QString currentTable() const;
    QPoint cursor() const;

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    std::unique_ptr<YDKProjWidget> m_page;
    QStringList m_messages;
    QTreeWidgetItem *m_t1 = nullptr;
    QTreeWidgetItem *m_t3 = nullptr;
};

// Writes a document with the given cells to the project's edit folder as id.ydk and adds the
// matching tree item. In each pair x is the column and y the row. Returns null when the file
// cannot be written, which init checks.
QTreeWidgetItem *tst_FindContent::table(
    QTreeWidgetItem *parent, const QString &id, const QList<QPair<QPoint, QString>> &cells, const QString &templateId)
{
    CellDocumentBuilder b;
    b.sheet(0, 8, 6);
    for (const auto &c : cells)
        b.text(c.first.x(), c.first.y(), 0, c.second);
    const QString path = m_fixture.project->editPath() + id + QStringLiteral(".ydk");
    if (!writeTableFile(
            b.bytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n</config>\n"), path))
        return nullptr;
    return WorkspaceFixture::addTableNode(
        m_page->projectTree(), m_page->treeItems(), parent, id, QStringLiteral("表") + id, templateId);
}

void tst_FindContent::initTestCase()
{
    // A table opens as from the tree, which asks the service for its group.
    QVERIFY(m_double.start());
}

// 施工资料 > (t1: 钢筋 at (2,3) and (4,5), 上 at (1,1) and (3,6); template; imported file; t2 without
// hits; t3: 钢筋 and 唯一 at (3,2); t4 not a document)
void tst_FindContent::init()
{
    m_messages.clear();
    // Registered for each case and not once, so that the real control is in place whatever an
    // earlier case has registered.
    CellControl::registerControl();
    QVERIFY(m_fixture.setUp(m_double));
    m_page = pageWithEmptyTree(m_fixture.project.get(), m_messages);
    QTreeWidgetItem *root = WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), nullptr,
        QStringLiteral("n-root"), QStringLiteral("施工资料"), QString(), QString(), 1);
    const QString steel = QStringLiteral("钢筋");
    // Read row by row, 钢筋 comes first at (2, 3) and last at (4, 5), while 上 comes first at (1, 1)
    // and last at (3, 6).
    m_t1 = table(root, QStringLiteral("t1"),
        {{{2, 3}, steel}, {{4, 5}, steel}, {{1, 1}, QStringLiteral("上")}, {{3, 6}, QStringLiteral("上")}});
    // The name contains the search text but the item is no table, so a hit here would mean that
    // names are searched.
    WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), root, QStringLiteral("tpl"),
        QStringLiteral("钢筋模板"), QStringLiteral("tpl"), QString(), 1);
    // This file does contain the text; its template id marks it as imported, and the walk has to
    // pass it over for that reason alone.
    QVERIFY(table(root, QStringLiteral("imp"), {{{1, 1}, steel}}, QStringLiteral("x_is_user_import_file")));
    QVERIFY(table(root, QStringLiteral("t2"), {{{1, 1}, QStringLiteral("混凝土")}}));
    m_t3 = table(root, QStringLiteral("t3"), {{{3, 2}, QStringLiteral("钢筋唯一")}});
    QVERIFY(m_t1 && m_t3);
    // The wrapper is valid but its content cannot be loaded as a document, which gives the walk
    // one entry that fails to open.
    QVERIFY(writeTableFile(QByteArray("not a document"), QByteArray("<config/>"),
        m_fixture.project->editPath() + QStringLiteral("t4.ydk")));
    WorkspaceFixture::addTableNode(m_page->projectTree(), m_page->treeItems(), root, QStringLiteral("t4"),
        QStringLiteral("表t4"), QStringLiteral("tpl"));
}

void tst_FindContent::cleanup()
{
    // The page was given a pointer to the project, so it is destroyed first. The message handler
    // goes last and still answers while both are taken down.
    m_page.reset();
    m_fixture.project.reset();
    YDKMessageBox::setScriptHandler({});
}

// An empty text stands for no current item, or for one without a table id.
QString tst_FindContent::currentTable() const
{
    QTreeWidgetItem *item = m_page->projectTree()->currentItem();
    return item ? item->data(0, TableIdRole).toString() : QString();
}

QPoint tst_FindContent::cursor() const
{
    QAxWidget *control = m_page->excelWidget()->getCurrentOcx();
    // Without an open table the point is (0, 0), which equals none of the expected cells.
    if (!control)
        return {};
    return {control->dynamicCall("GetCurrentCol()").toInt(), control->dynamicCall("GetCurrentRow()").toInt()};
}

void tst_FindContent::hitRanges()
{
    QCOMPARE(m_page->findInTableFile(m_t1, false, QStringLiteral("钢筋")), (QList<QPoint> {{2, 3}, {4, 5}}));
    // Upward search gives the same pair in the same order; the direction does not swap first and
    // last.
    QCOMPARE(m_page->findInTableFile(m_t1, true, QStringLiteral("钢筋")), (QList<QPoint> {{2, 3}, {4, 5}}));
    // A single hit fills both places, so a result has either two points or none.
    QCOMPARE(m_page->findInTableFile(m_t3, false, QStringLiteral("钢筋")), (QList<QPoint> {{3, 2}, {3, 2}}));
    QVERIFY(m_page->findInTableFile(m_t3, false, QStringLiteral("木材")).isEmpty());
    QVERIFY(m_messages.isEmpty());
    // Closed tables are searched without opening a tab for them.
    QCOMPARE(m_page->excelWidget()->getTabInfoList().size(), 0);
}

void tst_FindContent::downwardThroughTables()
{
    const QString steel = QStringLiteral("钢筋");
    // No item is current yet, so the walk starts at the top of the tree.
    m_page->searchContent(false, steel);
    QCOMPARE(currentTable(), QStringLiteral("t1"));
    QCOMPARE(cursor(), QPoint(2, 3));
    m_page->searchContent(false, steel);
    QCOMPARE(cursor(), QPoint(4, 5));
    // Past the last hit of t1: the template, the imported file and t2 are passed over.
    m_page->searchContent(false, steel);
    QCOMPARE(currentTable(), QStringLiteral("t3"));
    QCOMPARE(cursor(), QPoint(3, 2));
    // Just t1 and t3 have tabs: tables without a hit are not left open.
    QCOMPARE(m_page->excelWidget()->getTabInfoList().size(), 2);
    QCOMPARE(m_page->excelWidget()->getCurrentIndex(), 1);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join("|")));
    // On round: t4 cannot be loaded, then t1 in its own tab from its first hit.
    m_page->searchContent(false, steel);
    QCOMPARE(m_messages, QStringList {QStringLiteral("文件打开失败")});
    QCOMPARE(currentTable(), QStringLiteral("t1"));
    QCOMPARE(m_page->excelWidget()->getCurrentIndex(), 0);
    QCOMPARE(cursor(), QPoint(2, 3));
    // Coming back to t1 uses its existing tab, so the count stays at 2.
    QCOMPARE(m_page->excelWidget()->getTabInfoList().size(), 2);
}

void tst_FindContent::onlyHitIsCursorCell()
{
    m_page->searchContent(false, QStringLiteral("唯一"));
    QCOMPARE(currentTable(), QStringLiteral("t3"));
    QCOMPARE(cursor(), QPoint(3, 2));
    // From here the walk passes t4, which reports its own failure; that is why the check looks at
    // the last message and not at the whole list.
    m_messages.clear();
    m_page->searchContent(false, QStringLiteral("唯一"));
    QCOMPARE(m_messages.last(), QStringLiteral("没有找到符合条件的表格内容！"));
    // The only hit is where the cursor already stands, so it does not count as a new one and the
    // cursor stays.
    QCOMPARE(cursor(), QPoint(3, 2));
}

void tst_FindContent::upwardOpensOnLastHit()
{
    // t1 lies above t3 in the tree and is the only table with 上. Going upward it has to be entered
    // at (3, 6), the last hit, and (1, 1) follows.
    m_page->projectTree()->setCurrentItem(m_t3);
    m_page->searchContent(true, QStringLiteral("上"));
    QCOMPARE(currentTable(), QStringLiteral("t1"));
    QCOMPARE(cursor(), QPoint(3, 6));
    m_page->searchContent(true, QStringLiteral("上"));
    QCOMPARE(cursor(), QPoint(1, 1));
}

void tst_FindContent::openTableSearchedInItsTab()
{
    YDKExcelWidget *tabs = m_page->excelWidget();
    const QString t1 = m_fixture.project->editPath() + QStringLiteral("t1.ydk");
    QVERIFY(tabs->openTable(t1, QStringLiteral("表t1")) > 0);
    QVERIFY(tabs->openTable(m_fixture.project->editPath() + QStringLiteral("t3.ydk"), QStringLiteral("表t3")) > 0);
    // t3 is made current so that t1 is searched in a tab in the background.
    tabs->setCurrentIndex(1);
    QAxWidget *control = tabs->getTabInfoList().at(0).ocx;
    // A cell without a hit, so the checks at the end can tell whether the search puts the cursor
    // back.
    control->dynamicCall("MoveToCell(int, int)", 3, 4);
    // An unsaved edit counts: the tab is searched, not the file.
    control->dynamicCall("SetCellString(int, int, int, QString)", 5, 7, 0, QStringLiteral("钢筋"));
    // A table missing from the node map is reported and searched all the same.
    m_page->treeItems().remove(QStringLiteral("t1"));
    // The edited cell (5, 7) now comes after (4, 5) and takes its place as the last hit.
    QCOMPARE(m_page->findInTableFile(m_t1, true, QStringLiteral("钢筋")), (QList<QPoint> {{2, 3}, {5, 7}}));
    QCOMPARE(m_messages, QStringList {QStringLiteral("数据错误")});
    QCOMPARE(tabs->getCurrentIndex(), 1);
    QCOMPARE(control->dynamicCall("GetCurrentCol()").toInt(), 3);
    QCOMPARE(control->dynamicCall("GetCurrentRow()").toInt(), 4);
}

// The cursor in a column right of the last hit but in an earlier row: the next hit is still in
// this table.
void tst_FindContent::hitInEarlierColumnOfLaterRow()
{
    m_page->searchContent(false, QStringLiteral("钢筋"));
    QCOMPARE(currentTable(), QStringLiteral("t1"));
    // Row 1 lies before the hit at (2, 3) although column 6 lies right of it. Comparing columns
    // alone would find nothing left here and move on to the next table.
    m_page->excelWidget()->getCurrentOcx()->dynamicCall("MoveToCell(int, int)", 6, 1);
    m_page->searchContent(false, QStringLiteral("钢筋"));
    QCOMPARE(currentTable(), QStringLiteral("t1"));
    QCOMPARE(cursor(), QPoint(2, 3));
    QVERIFY(m_messages.isEmpty());
}

// A control whose Find finds a new cell at every call, never the first one again.
class EndlessFind : public AxControl
{
public:
    QVariant invoke(const char *signature, QVariantList &) override
    {
        const QByteArray call(signature);
        // Reports the document as loaded, so that the search goes on to call Find.
        if (call.startsWith("ReadFromBuffer"))
            return 1;
        if (call.startsWith("Find(")) {
            // Each call moves one column on while the row stays 1, so no cell comes up twice and a
            // loop waiting for the first hit to return would not end.
            ++m_col;
            return 1;
        }
        if (call.startsWith("GetCurrentCol"))
            return m_col;
        if (call.startsWith("GetCurrentRow"))
            return 1;
        // Other calls get an invalid value, which reads as 0 or as empty text.
        return QVariant();
    }

private:
    int m_col = 0;
};

void tst_FindContent::findNeverComingBackEnds()
{
    // Replaces the control behind this class id, so the hidden widget that searches t3 is driven
    // by EndlessFind.
    QAxWidget::registerControl(
        QStringLiteral("01E85C96-0576-423C-AA35-4DE078412088"), [](QAxWidget *) { return new EndlessFind; });
    const QList<QPoint> range = m_page->findInTableFile(m_t3, false, QStringLiteral("钢筋"));
    // Put back before the checks, since a failing one leaves the function at once.
    CellControl::registerControl();
    QCOMPARE(range.size(), 2);
    // Column 2 means that Find had been called twice when the first hit was taken.
    QCOMPARE(range.first(), QPoint(2, 1));
    // A larger column for the last hit shows that the search went on past the first one and then
    // stopped by itself.
    QVERIFY(range.last().x() > 2);
}

QTEST_MAIN(tst_FindContent)
#include "tst_findcontent.moc"
