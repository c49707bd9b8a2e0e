// The find dialog's panel, the page's find dialog and the search in the project tree's names.
#include "ProgramFolder.h"
#include "ProjTreeRole.h"
#include "RVNCustomLineEdit.h"
#include "ScratchProject.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKFindWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSearchEdit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>
#include <memory>

// Tests the find panel alone through its signals, then the page through its tree's current item,
// its message boxes and its edit records. init() makes a new page with a small fixed tree before
// each test and cleanup() drops it, while the project and the message script last for the whole
// run. The script notes each box's text in m_messages and answers with m_answer, so a test can
// both count the boxes and choose the reply. A search goes on from where the last one stopped, so
// the order of calls inside a test is part of what it checks.
class tst_FindReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panelScopes();
    void panelFind_data();
    void panelFind();
    void panelReplace();
    void dialogLifecycle();
    void catalogStepsAndWraps();
    void catalogChangedTextReportsSelectedNode();
    void catalogUpFindsStartLast();
    void catalogNoMatch();
    void searchBox_data();
    void searchBox();

private:
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &name);
    QString current() const;

    // Declared before the project and the page and so destroyed after them: the folder is still
    // there while they go.
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<YDKProjWidget> m_page;
    QStringList m_messages;
    // The reply given to the next box. 1024 accepts; panelReplace() sets 0 to refuse.
    int m_answer = 1024;
};

void tst_FindReplace::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = scratchProject(m_dir);
    // The lambda reads m_answer when a box comes up, not when it is installed, so a test can
    // change the reply between two clicks.
    YDKMessageBox::setScriptHandler([this](YDKMessageBox &box) {
        m_messages << box.text();
        return m_answer;
    });
}

// Adds a node at the end of its parent, or at the top level when parent is null; the tree owns it
// from then on. The name goes into the visible text and NodeNameRole alike. The page's treeItems()
// is not told of it.
QTreeWidgetItem *tst_FindReplace::node(QTreeWidgetItem *parent, const QString &name)
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    item->setData(0, NodeNameRole, name);
    if (parent)
        parent->addChild(item);
    else
        m_page->projectTree()->addTopLevelItem(item);
    return item;
}

// Empty when the tree has no current item, which is what the "empty box" row of searchBox()
// expects after each press.
QString tst_FindReplace::current() const
{
    QTreeWidgetItem *item = m_page->projectTree()->currentItem();
    return item ? item->text(0) : QString();
}

// 工程 > (XABCY > (other, abc2), folder > (ABC3 hidden by the table filter), last)
void tst_FindReplace::init()
{
    // The messages and the answer outlive the page, so what one test or data row left in them is
    // cleared here.
    m_messages.clear();
    m_answer = 1024;
    m_page = std::make_unique<YDKProjWidget>(m_project.get());
    // Leaves only the nodes below. Three of their names hold "abc" in differing case and position,
    // XABCY, abc2 and ABC3, so the searches show that case is ignored and a part of the name is
    // enough.
    m_page->projectTree()->clear();
    QTreeWidgetItem *root = node(nullptr, QStringLiteral("工程"));
    QTreeWidgetItem *a = node(root, QStringLiteral("XABCY"));
    node(a, QStringLiteral("other"));
    node(a, QStringLiteral("abc2"));
    QTreeWidgetItem *b = node(root, QStringLiteral("folder"));
    node(b, QStringLiteral("ABC3"))->setHidden(true);
    node(root, QStringLiteral("last"));
}

void tst_FindReplace::cleanup()
{
    m_page.reset();
}

// The content scope adds the replace row and 130 to the height, 222 + 130 = 352, and the catalog
// scope takes both away. updateHeight carries the amount and the direction, 1 or -1. A click on
// the scope already chosen sends nothing, so two clicks on the content button count once.
void tst_FindReplace::panelScopes()
{
    YDKFindWidget panel;
    QCOMPARE(panel.size(), QSize(480, 222));
    QVERIFY(panel.catalogButton()->isChecked());
    QVERIFY(panel.downButton()->isChecked());
    QVERIFY(panel.replaceRow()->isHidden());
    QSignalSpy heights(&panel, &YDKFindWidget::updateHeight);

    panel.catalogButton()->click();
    QCOMPARE(heights.count(), 0);
    panel.contentButton()->click();
    panel.contentButton()->click();
    QCOMPARE(panel.height(), 352);
    QVERIFY(!panel.replaceRow()->isHidden());
    QCOMPARE(heights.count(), 1);
    QCOMPARE(heights.at(0), (QVariantList {130, 1}));
    panel.catalogButton()->click();
    QCOMPARE(panel.height(), 222);
    QVERIFY(panel.replaceRow()->isHidden());
    QCOMPARE(heights.count(), 2);
    QCOMPARE(heights.at(1), (QVariantList {130, -1}));
}

void tst_FindReplace::panelFind_data()
{
    QTest::addColumn<bool>("content");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("text");
    QTest::newRow("catalog down") << false << false << "a";
    QTest::newRow("catalog up") << false << true << "a";
    QTest::newRow("content down") << true << false << "a";
    QTest::newRow("content up") << true << true << "a";
    // Without a text neither find signal is sent, whatever the scope.
    QTest::newRow("empty text") << true << false << "";
}

void tst_FindReplace::panelFind()
{
    QFETCH(bool, content);
    QFETCH(bool, up);
    QFETCH(QString, text);
    YDKFindWidget panel;
    QSignalSpy catalog(&panel, &YDKFindWidget::findCatalog);
    QSignalSpy contents(&panel, &YDKFindWidget::findContent);
    QSignalSpy edits(&panel, &YDKFindWidget::findEditChanged);
    (content ? panel.contentButton() : panel.catalogButton())->click();
    (up ? panel.upButton() : panel.downButton())->click();
    // Setting an empty text on an edit that is empty already is no change, hence no
    // findEditChanged in the last row.
    panel.findEdit()->setText(text);
    panel.findButton()->click();

    QCOMPARE(edits.count(), text.isEmpty() ? 0 : 1);
    QSignalSpy &hit = content ? contents : catalog;
    // Both signals are counted together, so one sent for the other scope as well would fail here.
    QCOMPARE(catalog.count() + contents.count(), text.isEmpty() ? 0 : 1);
    if (!text.isEmpty())
        QCOMPARE(hit.at(0), (QVariantList {up, text}));
}

void tst_FindReplace::panelReplace()
{
    YDKFindWidget panel;
    panel.contentButton()->click();
    QSignalSpy replaces(&panel, &YDKFindWidget::replace);
    panel.findEdit()->setText(QStringLiteral("a"));
    // With nothing in the replace edit the three buttons neither send a signal nor ask.
    for (QPushButton *b : {panel.replaceButton(), panel.replaceTableButton(), panel.replaceAllButton()})
        b->click();
    QCOMPARE(replaces.count(), 0);
    QVERIFY(m_messages.isEmpty());

    panel.replaceEdit()->setText(QStringLiteral("b"));
    panel.readOnlyOption()->setChecked(true);
    panel.upButton()->click();
    panel.replaceButton()->click();
    panel.replaceTableButton()->click();
    // Only the third button asks first. Refused, it sends nothing; accepted, it sends the third
    // signal, so the count below is 3 after four clicks.
    m_answer = 0;
    panel.replaceAllButton()->click();
    QCOMPARE(m_messages.count(), 1);
    QCOMPARE(
        m_messages.at(0), QStringLiteral("此操作会批量更改表格中单元格内容，可能存在误修改行为。\n确定替换全部？"));
    m_answer = 1024;
    panel.replaceAllButton()->click();
    QCOMPARE(replaces.count(), 3);
    // The last argument tells the buttons apart: 1 for replace, 2 for the table, 3 for all.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(
            replaces.at(i), (QVariantList {QStringLiteral("a"), QStringLiteral("b"), true, true, i == 2 ? 3 : i + 1}));
}

void tst_FindReplace::dialogLifecycle()
{
    QStringList records;
    // The writer refers to the local list, so the last line of the test puts an empty writer in
    // its place.
    YDKEditRecords::setWriter(
        [&records](const QString &, const QString &function, const QString &) { records << function; });
    m_page->findAndReplace();
    // A QPointer turns null when the dialog is deleted, which is how the test sees below that
    // closing it destroys it.
    QPointer<YDKDialog> dialog = m_page->findDialog();
    QVERIFY(dialog);
    // The dialog is 30 higher than its panel, 222 + 30 = 252, and follows the panel's updateHeight
    // by the same 130 below.
    QCOMPARE(dialog->size(), QSize(480, 252));
    QVERIFY(dialog->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(dialog->parentWidget(), m_page.get());
    auto *panel = dialog->findChild<YDKFindWidget *>();
    QVERIFY(panel);
    QCOMPARE(panel->size(), QSize(480, 222));

    panel->contentButton()->click();
    QCOMPARE(dialog->height(), 252 + 130);
    // A search sets findStarted(), and a changed text in the panel clears it, so that a new text
    // counts as a new search.
    m_page->searchCatalog(false, QStringLiteral("abc"));
    QVERIFY(m_page->findStarted());
    panel->findEdit()->setText(QStringLiteral("x"));
    QVERIFY(!m_page->findStarted());

    // A second call keeps what the user left in the open dialog.
    m_page->findAndReplace();
    QCOMPARE(m_page->findDialog(), dialog.data());
    QCOMPARE(panel->findEdit()->text(), QStringLiteral("x"));

    dialog->close();
    // Deletion may come only after close() has returned, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QVERIFY(!m_page->findDialog());
    m_page->findAndReplace();
    QVERIFY(m_page->findDialog());
    // The old panel went with its dialog; the new one is back at the defaults, with no text and
    // the catalog scope.
    panel = m_page->findDialog()->findChild<YDKFindWidget *>();
    QVERIFY(panel->catalogButton()->isChecked());
    QVERIFY(panel->findEdit()->text().isEmpty());
    QCOMPARE(panel->size(), QSize(480, 222));
    QCOMPARE(m_page->findDialog()->size(), QSize(480, 252));
    // Each of the three calls is recorded, the one on the dialog already open included.
    QCOMPARE(records, (QStringList {"查找替换", "查找替换", "查找替换"}));
    YDKEditRecords::setWriter({});
}

void tst_FindReplace::catalogStepsAndWraps()
{
    QStringList hits;
    // One search more than there are matches, so that the fourth has to come round to the start.
    for (int i = 0; i < 4; ++i) {
        m_page->searchCatalog(false, QStringLiteral("abc"));
        hits << current();
    }
    // Pre-order, the filtered-out node included, then round to the first again.
    QCOMPARE(hits, (QStringList {"XABCY", "abc2", "ABC3", "XABCY"}));
    QVERIFY(m_page->projectTree()->currentItem()->parent()->isExpanded());
    QVERIFY(m_messages.isEmpty());
}

void tst_FindReplace::catalogChangedTextReportsSelectedNode()
{
    m_page->searchCatalog(false, QStringLiteral("abc"));
    m_page->searchCatalog(false, QStringLiteral("abc"));
    QCOMPARE(current(), QStringLiteral("abc2"));
    // Does what a changed text in the panel does. The next search then tests the current node
    // first instead of starting after it, so abc2 finds itself.
    m_page->findFlagChanged(QStringLiteral("abc2"));
    m_page->searchCatalog(false, QStringLiteral("abc2"));
    QCOMPARE(current(), QStringLiteral("abc2"));
    QVERIFY(m_messages.isEmpty());
    // Once reported, the next search moves on; the only match is not tested again.
    m_page->searchCatalog(false, QStringLiteral("abc2"));
    QCOMPARE(current(), QStringLiteral("abc2"));
    QCOMPARE(m_messages, QStringList {QStringLiteral("没有找到符合条件的工程目录表")});
}

void tst_FindReplace::catalogUpFindsStartLast()
{
    // No current item: upward starts at the last node of the tree.
    m_page->searchCatalog(true, QStringLiteral("abc"));
    // Backwards from the end, "last" does not match and ABC3 is the first that does; hidden nodes
    // count upwards too.
    QCOMPARE(current(), QStringLiteral("ABC3"));
    m_page->searchCatalog(true, QStringLiteral("abc"));
    QCOMPARE(current(), QStringLiteral("abc2"));
    // The only match is the current node, and upwards it is reported again without a message,
    // unlike the repeated downward search in catalogChangedTextReportsSelectedNode().
    m_page->searchCatalog(true, QStringLiteral("abc2"));
    QCOMPARE(current(), QStringLiteral("abc2"));
    QVERIFY(m_messages.isEmpty());
}

void tst_FindReplace::catalogNoMatch()
{
    m_page->searchCatalog(false, QStringLiteral("zzz"));
    m_page->searchCatalog(true, QStringLiteral("zzz"));
    QCOMPARE(m_messages, (QStringList {"没有找到符合条件的工程目录表", "没有找到符合条件的工程目录表"}));
    m_page->projectTree()->clear();
    // A tree without nodes gives the same kind of answer as a text that is nowhere: one more
    // message.
    m_page->searchCatalog(false, QStringLiteral("abc"));
    QCOMPARE(m_messages.count(), 3);
}

void tst_FindReplace::searchBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits"); // the current node after each of three presses
    QTest::newRow("empty box") << QString() << QStringList {QString(), QString(), QString()};
    QTest::newRow("a name") << QStringLiteral("abc") << QStringList {"XABCY", "abc2", "ABC3"};
}

// Return in the box and the "搜" button search downwards with the box's text; an empty box
// leaves the selection where it is and says nothing.
void tst_FindReplace::searchBox()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hits);
    // Low enough that the later nodes lie below the tree's view until scrolled to.
    m_page->resize(400, 140);
    m_page->show();
    // The check on item rectangles further down needs a window that has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), 10000));
    QToolButton *button = nullptr;
    for (QToolButton *b : m_page->findChildren<QToolButton *>()) {
        if (b->text() == QStringLiteral("搜"))
            button = b;
    }
    QVERIFY(button);
    m_page->searchEdit()->setText(text);
    QTreeWidget *tree = m_page->projectTree();
    QStringList seen;
    // The three ways share one search: each goes on from the hit of the one before, so they yield
    // three different nodes and not the first one three times.
    const std::function<void()> presses[] = {[this] { QTest::keyClick(m_page->searchEdit(), Qt::Key_Return); },
        [button] { button->click(); }, [this] { m_page->treeItemSearch(); }};
    for (const auto &press : presses) {
        press();
        seen << current();
        QTreeWidgetItem *item = tree->currentItem();
        // ABC3 is hidden and has no place in the view, and the empty box leaves no current item;
        // for other hits the whole row must have been scrolled into view.
        if (item && !item->isHidden())
            QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(item)));
    }
    QCOMPARE(seen, hits);
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_FindReplace)
#include "tst_findreplace.moc"
