// The editing ribbon over a real ribbon, a tab container and tables made by our control: the
// groups it builds, the enabling, the selection state, the menus and the structure commands.
#include "tst_exceledit.h"

#include "LotWithSampling.h"
#include "WhenShown.h"
#include "YDKConclusionOptions.h"

namespace {

// The macro must expand to a quoted literal, since QStringLiteral takes nothing else. writeTable()
// adds the slash itself, so the folder is given without one.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// A group's items as text: actions by text, "|" a separator ("(|)" hidden), "[w]" a widget.
QStringList itemsOf(ribbon::RibbonGroup *group)
{
    // Walks the group's child objects instead of its action list, so the order is the order in
    // which the actions were parented to the group. Children that are not actions, such as the
    // embedded widgets themselves, are skipped.
    QStringList items;
    for (QObject *child : group->children()) {
        auto *a = qobject_cast<QAction *>(child);
        if (!a)
            continue;
        // Separators have to be tested first: one without a text would otherwise come out as
        // "[w]". Hiding is marked for separators alone; a hidden action with a text still appears
        // by that text.
        if (a->isSeparator())
            items.append(a->isVisible() ? QStringLiteral("|") : QStringLiteral("(|)"));
        else if (group->widgetForAction(a) && !a->text().isEmpty())
            items.append(a->text());
        else if (a->text().isEmpty())
            items.append(QStringLiteral("[w]"));
        else
            items.append(a->text());
    }
    return items;
}

// Uses the separator marks of itemsOf(). A submenu shows up as the text of its own action and is
// not descended into, so callers pass the submenu to a second call.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? (a->isVisible() ? QStringLiteral("|") : QStringLiteral("(|)")) : a->text());
    return texts;
}

} // namespace

void tst_ExcelEdit::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without a folder
    // for the project.
    QVERIFY(m_dir.isValid());
    m_project = makeOfflineProject(m_dir.path());
    // Subscribed once for the whole run, while the tests compare complete message lists. That is
    // why cleanup() empties m_attEnable and m_shifts after each test.
    subscribeTopic("ExcelWidget/AttEnable", this, SLOT(onAttEnable(QVariantList)));
    subscribeTopic("ExcelWidget/updateIntelligentize", this, SLOT(onShift(QVariantList)));
    // Checks the function name of each record centrally, so the tests compare just the sub text
    // kept in m_records. A failed QCOMPARE leaves the lambda before the append, so the record is
    // then absent as well.
    YDKEditRecords::setWriter([this](const QString &, const QString &function, const QString &sub) {
        QCOMPARE(function, QStringLiteral("编辑表格"));
        m_records.append(sub);
    });
}

// Builds what the tests share and leaves the ribbon and the editing object to makeRibbon() and
// makeEdit(), whose arguments differ by test. The page comes before the container, which receives
// a pointer to it. The call log switch acts on controls created afterwards, so it has to be on
// before a test opens its first table.
void tst_ExcelEdit::init()
{
    m_page = std::make_unique<FakePage>();
    m_container = std::make_unique<YDKExcelWidget>(m_project.get(), m_page.get());
    m_tree = std::make_unique<QTreeWidget>();
    CellControl::setCallLogForNewControls(true);
}

// Qt Test runs this after a failed test too, so the ribbon or the editing object may not exist;
// resetting an empty unique_ptr does nothing. ribbonClearedFirst() relies on that, having dropped
// the ribbon itself.
void tst_ExcelEdit::cleanup()
{
    // The workspace's order: ribbon pages, then the container, then the editing object.
    m_ribbon.reset();
    closeQuietly(m_container);
    m_edit.reset();
    m_tree.reset();
    m_page.reset();
    // Cleared after the objects are gone, so that messages or records sent during the teardown do
    // not reach the next test.
    m_attEnable.clear();
    m_shifts.clear();
    m_records.clear();
    CellControl::setCallLogForNewControls(false);
}

// Writes a table file into the project's edit folder and returns its path, or an empty string if
// writing fails. With blank, the template's document is replaced but its configuration is kept, so
// measured values and other settings still come from the template.
QString tst_ExcelEdit::writeTable(const QString &id, const QString &templ, bool blank)
{
    QByteArray document, config;
    readTableFile(kTemplates + QLatin1Char('/') + templ + QStringLiteral(".ydk"), document, config);
    if (blank) {
        // A fresh workbook already has sheet 0, which is just resized; the loop appends sheets 1
        // and 2 in the same size.
        CellWorkbook book;
        book.sheets[0].resize(30, 12);
        for (int s = 1; s < 3; ++s) {
            CellSheet more;
            more.resize(30, 12);
            book.sheets.append(more);
        }
        document = CellDocument::save(book);
    }
    const QString path = m_project->editPath() + id + QStringLiteral(".ydk");
    return writeTableFile(document, config, path) ? path : QString();
}

// The tests address pages by number, so the order here is fixed: 开始 is 0, 表格 1, 工具 2 and 编辑 3.
// Leaving out the editing page therefore does not move the others. startGroups may be at most 4,
// the number of captions, because at() does not accept an index past the end.
void tst_ExcelEdit::makeRibbon(bool editingPage, int startGroups)
{
    m_ribbon = std::make_unique<ribbon::RibbonBar>();
    ribbon::RibbonPage *start = m_ribbon->addPage(QStringLiteral("开始"));
    const QStringList captions {
        QStringLiteral("项目"), QStringLiteral("表格操作"), QStringLiteral("字体对齐"), QStringLiteral("表格设置")};
    for (int i = 0; i < startGroups; ++i)
        start->addGroup(captions.at(i));
    m_ribbon->addPage(QStringLiteral("表格"));
    m_ribbon->addPage(QStringLiteral("工具"));
    if (editingPage)
        m_ribbon->addPage(QStringLiteral("编辑"));
}

// Uses the ribbon a test has already made, or makes the default one; a test that wants another
// shape must call makeRibbon() first. The editable flag is given to the container before the
// editing object is built on it. The returned pointer belongs to m_edit and is valid until
// cleanup() or another call.
YDKExcelEdit *tst_ExcelEdit::makeEdit(bool editable)
{
    if (!m_ribbon)
        makeRibbon();
    m_container->setEditable(editable);
    m_edit = std::make_unique<YDKExcelEdit>(
        m_project.get(), m_ribbon.get(), m_tree.get(), m_container.get(), editable, nullptr);
    return m_edit.get();
}

// Opens a table and makes it current, returning its control or null if it could not be opened. The
// id serves as both file name and tab title. The new tab is expected at the end, so its index
// equals the tab count before opening: 0 for the first table, 1 for the second.
QAxWidget *tst_ExcelEdit::openCurrent(const QString &id, const QString &templ, bool blank)
{
    const int before = m_container->getTabInfoList().size();
    if (m_container->openTable(writeTable(id, templ, blank), id) < 0)
        return nullptr;
    m_container->setCurrentIndex(before);
    return m_container->getCurrentOcx();
}

void tst_ExcelEdit::editingPageGroups()
{
    // No table is opened in this test, which is why the actions and buttons below are expected to
    // be disabled.
    makeEdit();
    ribbon::RibbonPage *page = m_ribbon->page(3);
    QCOMPARE(page->groupCount(), 8);
    // One list per group, in the notation of itemsOf(). The fifth list names 确定, 抹删除线 and 取消
    // although they are hidden at this point, because hidden actions keep their text there; their
    // visibility is checked separately below.
    const QList<QStringList> expected {
        {"复制", "撤销", "|", "粘贴", "恢复"},
        {"[w]", "[w]", "(|)", "粗体", "斜体", "下划线", "画线"},
        {"垂直向上对齐", "垂直居中", "垂直向下对齐", "|", "水平向左对齐", "水平居中", "水平向右对齐"},
        {"合并", "拆分", "换行"},
        {"插入行", "删除行", "画删除线", "确定", "(|)", "插入列", "删除列", "抹删除线", "取消"},
        {"锁定", "[w]", "[w]", "|", "公式", "符号", "[w]"},
        {"编号"},
        {"图章"},
    };
    // Runs parallel to the expected lists: entry g belongs to group g.
    const QList<bool> grouped {true, true, true, false, true, true, false, false};
    for (int g = 0; g < 8; ++g) {
        ribbon::RibbonGroup *group = page->group(g);
        QCOMPARE(group->title(), QString());
        QCOMPARE(itemsOf(group), expected.at(g));
        QCOMPARE(group->isControlsGrouping(), grouped.at(g));
    }
    // The loop compares isCheckable() with membership in this list, so it works both ways: 粗体 must
    // be checkable, and 画线, which is not listed, must not be.
    const QStringList checkable {"粗体", "斜体", "下划线", "垂直向上对齐", "垂直居中", "垂直向下对齐", "水平向左对齐",
        "水平居中", "水平向右对齐", "锁定"};
    for (const QString &text : QStringList {"复制", "撤销", "粘贴", "恢复", "粗体", "斜体", "下划线", "画线",
             "垂直向上对齐", "水平居中", "合并", "拆分", "换行", "插入行", "删除行", "画删除线", "插入列", "删除列",
             "锁定", "公式", "符号", "编号", "图章"}) {
        // The lookup is by caption and gives null for an unknown one, so the pointer is verified
        // before its first use.
        QAction *a = m_edit->editAction(text);
        QVERIFY2(a, qPrintable(text));
        QCOMPARE(a->isCheckable(), checkable.contains(text));
        QVERIFY2(!a->isEnabled(), qPrintable(text));
        QVERIFY(a->shortcut().isEmpty());
    }
    QVERIFY(m_edit->editAction(QStringLiteral("粗体"))->font().bold());
    QVERIFY(m_edit->editAction(QStringLiteral("斜体"))->font().italic());
    QVERIFY(m_edit->editAction(QStringLiteral("下划线"))->font().underline());
    for (const QString &text : QStringList {"确定", "抹删除线", "取消"})
        QVERIFY(!m_edit->editAction(text)->isVisible());
    // The buttons of the settings group: mark menu, draw-line button, random values.
    QList<QPushButton *> buttons = page->group(5)->findChildren<QPushButton *>();
    QStringList captions;
    for (QPushButton *b : buttons)
        captions.append(b->text());
    // The order matters beyond this test: others take the last push button of this group as the
    // random value button.
    QCOMPARE(captions, QStringList({"标记", "画 线", "随机数"}));
    QCOMPARE(menuTexts(buttons.at(0)->menu()), QStringList({"横线", "方框", "圆形", "对勾", "叉", "三角", "删除标记"}));
    QCOMPARE(menuTexts(buttons.at(2)->menu()), QStringList({"生成随机数", "设置随机数"}));
    for (QPushButton *b : buttons) {
        QCOMPARE(b->width(), 65);
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    }
}

// The start page's groups belong to the ribbon's maker and are filled by position: group 0 stays
// empty, and groups 1 to 3 get the editing items.
void tst_ExcelEdit::startPageGroups()
{
    makeEdit();
    ribbon::RibbonPage *page = m_ribbon->page(0);
    QCOMPARE(page->groupCount(), 4);
    QCOMPARE(itemsOf(page->group(0)), QStringList());
    QCOMPARE(itemsOf(page->group(1)), QStringList({"复制", "撤销", "|", "粘贴", "恢复"}));
    QCOMPARE(itemsOf(page->group(2)),
        QStringList({"[w]", "[w]", "|", "水平向左对齐", "|", "水平居中", "|", "水平向右对齐", "|", "画线"}));
    QCOMPARE(itemsOf(page->group(3)), QStringList({"符号", "[w]", "|", "锁定", "[w]"}));
    // The size box is the last combo box of the group; the font list comes before it.
    QComboBox *sizes = page->group(2)->findChildren<QComboBox *>().last();
    QCOMPARE(sizes->count(), QFontDatabase::standardSizes().size());
    QCOMPARE(sizes->itemText(0), QString::number(QFontDatabase::standardSizes().first()));
    for (const QString &text :
        QStringList {"复制", "撤销", "粘贴", "恢复", "水平向左对齐", "水平居中", "画线", "符号", "锁定"})
        QVERIFY2(!m_edit->startAction(text)->isEnabled(), qPrintable(text));
    QVERIFY(m_edit->startAction(QStringLiteral("锁定"))->isCheckable());
}

// A ribbon with fewer pages and groups than the editing object can fill: no 编辑 page and no fourth
// start group. The groups that exist must still be filled, and lookups of items without a place
// must give null.
void tst_ExcelEdit::missingPageAndGroups()
{
    makeRibbon(false, 3);
    makeEdit();
    QCOMPARE(m_ribbon->pageCount(), 3);
    QVERIFY(!m_edit->editAction(QStringLiteral("插入行")));
    QCOMPARE(itemsOf(m_ribbon->page(0)->group(1)), QStringList({"复制", "撤销", "|", "粘贴", "恢复"}));
    QVERIFY(!m_edit->startAction(QStringLiteral("符号")));
    // Enabling touches only what exists.
    openCurrent(QStringLiteral("a"));
    // The action in the existing group is enabled and the message still goes out, so the absent
    // page does not stop the enabling halfway.
    QVERIFY(m_edit->startAction(QStringLiteral("复制"))->isEnabled());
    QCOMPARE(m_attEnable.last(), QVariantList {true});
}

void tst_ExcelEdit::editingPageActivation()
{
    // The counter must end at 1: page 3 with the callback set counts, page 2 does not, and page 3
    // after the callback is removed does not either.
    int shown = 0;
    YDKExcelEdit::setEditingPageActivation([&shown] { ++shown; });
    makeEdit();
    bool accept = true;
    emit m_ribbon->page(3)->activating(accept);
    emit m_ribbon->page(2)->activating(accept);
    // The callback is static and captures a local variable by reference, so it has to be removed
    // before this function returns; a later activation would otherwise write to a dead variable.
    YDKExcelEdit::setEditingPageActivation(nullptr);
    emit m_ribbon->page(3)->activating(accept);
    QCOMPARE(shown, 1);
}

void tst_ExcelEdit::enablingFollowsTabs()
{
    makeEdit();
    // Building the editing object without a table sends exactly one message, with false. Tests
    // that compare the whole list clear it first for this reason.
    QCOMPARE(m_attEnable, QList<QVariantList>({QVariantList {false}}));
    openCurrent(QStringLiteral("a"));
    for (const QString &text :
        QStringList {"复制", "粗体", "合并", "插入行", "删除列", "画删除线", "锁定", "公式", "图章"})
        QVERIFY2(m_edit->editAction(text)->isEnabled(), qPrintable(text));
    QVERIFY(m_edit->startAction(QStringLiteral("锁定"))->isEnabled());
    // Numbering depends on the project tree's current item, not on the open table, and no item is
    // chosen here. numberingFollowsTree() covers the cases.
    QVERIFY(!m_edit->editAction(QStringLiteral("编号"))->isEnabled());
    QCOMPARE(m_attEnable.last(), QVariantList {true});
    for (const QString &text : QStringList {"确定", "抹删除线", "取消"})
        QVERIFY(!m_edit->editAction(text)->isVisible());
    // The last tab closed.
    emit m_container->noCllOpened();
    // The signal was raised by hand and the tab is still in the container, so the disabling
    // follows the signal and not the number of tabs.
    QVERIFY(!m_edit->editAction(QStringLiteral("复制"))->isEnabled());
    QCOMPARE(m_attEnable.last(), QVariantList {false});
}

void tst_ExcelEdit::templateTabDisables_data()
{
    // The strings are compared literally in the test, and a kind that is neither "template" nor
    // "imported file" sets the attachment preview flag there. A new kind needs its own branch as
    // well as a row.
    QTest::addColumn<QString>("kind");
    QTest::newRow("template") << "template";
    QTest::newRow("attachment preview") << "attachment preview";
    QTest::newRow("imported file") << "imported file";
}

void tst_ExcelEdit::templateTabDisables()
{
    QFETCH(QString, kind);
    makeEdit();
    openCurrent(QStringLiteral("a"));
    openCurrent(QStringLiteral("b"));
    // The conditional yields the chosen member itself, so the assignment sets exactly one of the
    // three flags. The list must be taken by reference, or the container would not see the change.
    YDKExcelTabInfo &info = m_container->getTabInfoList()[1];
    (kind == "template"               ? info.isTemplate
            : kind == "imported file" ? info.importedFile
                                      : info.isAttachmentPreview)
        = true;
    m_attEnable.clear();
    // The tab was already current when its flag was set, so the change is announced by hand to
    // have the flags read again.
    m_edit->onCurrentTabChanged(1);
    // A tab of these kinds sends false twice, while returning to the ordinary table below sends a
    // single true. Both lists are compared whole, so an added or dropped message shows up.
    QCOMPARE(m_attEnable, QList<QVariantList>({QVariantList {false}, QVariantList {false}}));
    for (const QString &text : QStringList {"复制", "粗体", "插入行", "锁定", "图章"})
        QVERIFY2(!m_edit->editAction(text)->isEnabled(), qPrintable(text));
    m_attEnable.clear();
    m_container->setCurrentIndex(0);
    QCOMPARE(m_attEnable, QList<QVariantList>({QVariantList {true}}));
    QVERIFY(m_edit->editAction(QStringLiteral("插入行"))->isEnabled());
}

void tst_ExcelEdit::randomFollowsMeasuredValues()
{
    makeEdit();
    // The random value button is found by position: last push button in the editing page's
    // settings group, first one in the start page's fourth group.
    QPushButton *random = m_ribbon->page(3)->group(5)->findChildren<QPushButton *>().last();
    QPushButton *startRandom = m_ribbon->page(0)->group(3)->findChildren<QPushButton *>().first();
    openCurrent(QStringLiteral("plain"), QStringLiteral("demo-tpl-05"));
    QCOMPARE(m_container->getCurrentTabInfo().cllWidget->getCllConfig()->measuredCount(), 0);
    // hasCllOpened alone enables them.
    QVERIFY(random->isEnabled());
    // It is the tab change that looks at the measured count: with 0 it turns both buttons off,
    // although opening the table had turned them on.
    m_edit->onCurrentTabChanged(0);
    QVERIFY(!random->isEnabled());
    QVERIFY(!startRandom->isEnabled());
    // This table has measured values, so both buttons must come back on after having been disabled
    // for the first one.
    openCurrent(QStringLiteral("lot"), QStringLiteral("demo-tpl-01"), false);
    QVERIFY(m_container->getCurrentTabInfo().cllWidget->getCllConfig()->measuredCount() > 0);
    QVERIFY(random->isEnabled());
    QVERIFY(startRandom->isEnabled());
}

void tst_ExcelEdit::readOnlyWorkspace()
{
    makeEdit(false);
    // A table with measured values is used on purpose: the random value button would be enabled
    // for it in an editable workspace, so its disabling must come from the read-only setting.
    QAxWidget *ocx = openCurrent(QStringLiteral("lot"), QStringLiteral("demo-tpl-01"), false);
    QVERIFY(ocx);
    QPushButton *random = m_ribbon->page(3)->group(5)->findChildren<QPushButton *>().last();
    for (const QString &text : QStringList {"复制", "粗体", "插入行", "锁定", "图章"})
        QVERIFY2(!m_edit->editAction(text)->isEnabled(), qPrintable(text));
    QVERIFY(!random->isEnabled());
    auto *top = new QTreeWidgetItem(m_tree.get(), {QStringLiteral("根")});
    m_tree->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("二")}));
    // A grandchild of the first top-level item is a place where numbering is enabled in an
    // editable workspace; here the action has to stay disabled.
    auto *deep = new QTreeWidgetItem(new QTreeWidgetItem(top), {QStringLiteral("深")});
    m_tree->setCurrentItem(deep);
    QVERIFY(!m_edit->editAction(QStringLiteral("编号"))->isEnabled());
    // A click refreshes nothing: no format is read.
    cell()->clearCallLog();
    cell()->userClick(2, 2, 1);
    // The substring also matches longer call names such as getcellfontstyle, so one check covers
    // the reads of font, size and style whose names begin this way.
    QVERIFY(!keysOf(cell()->callLog()).join(' ').contains(QLatin1String("getcellfont")));
}

// The rule behind the rows: the first top-level item and its direct children give no numbering,
// items below those do, and so does another top-level item. The empty name stands for no item at
// all.
void tst_ExcelEdit::numberingFollowsTree_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("first top-level item") << "root" << false;
    QTest::newRow("its child") << "child" << false;
    QTest::newRow("its grandchild") << "grandchild" << true;
    QTest::newRow("second top-level item") << "second" << true;
    QTest::newRow("none") << "" << false;
}

void tst_ExcelEdit::numberingFollowsTree()
{
    QFETCH(QString, item);
    QFETCH(bool, enabled);
    makeEdit();
    auto *root = new QTreeWidgetItem(m_tree.get(), {QStringLiteral("root")});
    auto *child = new QTreeWidgetItem(root, {QStringLiteral("child")});
    new QTreeWidgetItem(child, {QStringLiteral("grandchild")});
    new QTreeWidgetItem(m_tree.get(), {QStringLiteral("second")});
    // Makes an item current for which numbering is allowed, then hands the target to the handler
    // directly. A row expecting false can thus pass only if the handler goes by its argument and
    // not by the tree's current item.
    m_tree->setCurrentItem(m_tree->topLevelItem(1));
    QTreeWidgetItem *target = nullptr;
    // The search must be recursive, as the child and the grandchild are not top-level items. For
    // the empty name the target stays null.
    if (!item.isEmpty())
        target = m_tree->findItems(item, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    m_edit->onProjectTreeItemChanged(target, nullptr);
    QCOMPARE(m_edit->editAction(QStringLiteral("编号"))->isEnabled(), enabled);
}

// Without an open table there is no control to work on, so the commands must return early: no
// crash, no shift message and no record. The message list is cleared first because building the
// editing object has already sent one.
void tst_ExcelEdit::noTabDoesNothing()
{
    makeEdit();
    m_attEnable.clear();
    m_edit->setEditActionsEnabled();
    QCOMPARE(m_attEnable, QList<QVariantList>({QVariantList {false}}));
    QVERIFY(!m_edit->editAction(QStringLiteral("复制"))->isEnabled());
    m_edit->insertRow();
    m_edit->copyRange();
    m_edit->copySheet();
    m_edit->refreshFontState();
    m_edit->onMenuCommandCell(0, 0, 1052);
    QVERIFY(m_shifts.isEmpty());
    QVERIFY(m_records.isEmpty());
}

void tst_ExcelEdit::ribbonClearedFirst()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    // The workspace clears the ribbon before the tab container goes.
    m_ribbon.reset();
    // The actions died with the ribbon while the editing object and the table live on. These calls
    // go through the enabling, tab change and selection paths, none of which may touch a deleted
    // action.
    emit m_container->noCllOpened();
    m_edit->setEditActionsEnabled();
    m_edit->onCurrentTabChanged(0);
    cell()->userSelect(2, 2, 3, 3);
    // The lookup gives null instead of a dangling pointer, and the enabling message is still sent
    // for the open table: its last value is true.
    QVERIFY(!m_edit->editAction(QStringLiteral("复制")));
    QCOMPARE(m_attEnable.last(), QVariantList {true});
}

void tst_ExcelEdit::connectsControls()
{
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    const QStringList keys = keysOf(cellOf(ocx)->callLog());
    // The log keys are lower-case signatures without spaces, so they must be written that way
    // here. indexOf() gives -1 for a call that was not made, hence the check before the position
    // is used.
    const int enable = keys.indexOf(QStringLiteral("enableundo(int)"));
    QVERIFY(enable >= 0);
    QCOMPARE(argsOf(cellOf(ocx)->callLog(), "enableundo(int)"), QVariantList {1});
    // Discarding must be the very next call after undo is enabled, with nothing logged in between.
    QCOMPARE(keys.indexOf(QStringLiteral("discardundo()"), enable), enable + 1);
}

void tst_ExcelEdit::clickKinds()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    QAction *bold = m_edit->editAction(QStringLiteral("粗体"));
    QAxWidget *ocx = m_container->getCurrentOcx();
    // Style 2 is the bold bit, so reading cell (3, 3) must check the bold action and reading a
    // plain cell must uncheck it.
    ocx->dynamicCall("SetCellFontStyle(int, int, int, int)", 3, 3, 0, 2);
    // A click that is not on a cell: nothing is read.
    cell()->clearCallLog();
    // The signal's third argument tells what was clicked: 1 is a cell, as in the userClick()
    // below, and 2 is something else. The signal is emitted directly so that nothing but the
    // handler can cause a read.
    emit ocx->MouseLClick(3, 3, 2);
    QVERIFY(!keysOf(cell()->callLog()).join(' ').contains(QLatin1String("getcellfontstyle")));
    cell()->userClick(3, 3, 1);
    QVERIFY(bold->isChecked());
    cell()->userSelect(4, 4, 4, 4);
    QVERIFY(!bold->isChecked());
}

void tst_ExcelEdit::fontState_data()
{
    // Each list holds the values of two neighbouring cells. Differing fonts or sizes give an empty
    // box, and a style counts only if both cells have it, which is a bitwise AND: styles 6 and 14
    // give 6, bold and italic without underline, while 2 and 0 give 0. A whole size is shown
    // without decimals, "12" and not "12.0".
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QList<double>>("sizes");
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QString>("fontText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<int>("checked"); // bits: 2 bold, 4 italic, 8 underline
    QTest::newRow("same font, 10.5") << QStringList {"宋体", "宋体"} << QList<double> {10.5, 10.5} << QList<int> {2, 2}
                                     << "宋体"
                                     << "10.5" << 2;
    QTest::newRow("size 12") << QStringList {"宋体", "宋体"} << QList<double> {12, 12} << QList<int> {6, 14} << "宋体"
                             << "12" << 6;
    QTest::newRow("mixed fonts") << QStringList {"宋体", "黑体"} << QList<double> {12, 12} << QList<int> {2, 0} << ""
                                 << "12" << 0;
    QTest::newRow("mixed sizes") << QStringList {"宋体", "宋体"} << QList<double> {9, 12} << QList<int> {8, 8} << "宋体"
                                 << "" << 8;
}

void tst_ExcelEdit::fontState()
{
    QFETCH(QStringList, fonts);
    QFETCH(QList<double>, sizes);
    QFETCH(QList<int>, styles);
    QFETCH(QString, fontText);
    QFETCH(QString, sizeText);
    QFETCH(int, checked);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // Puts the two values into cells (2, 3) and (3, 3), which the selection below covers exactly.
    // The control stores a font as an index, so the family name is first turned into one.
    for (int i = 0; i < 2; ++i) {
        const int font = ocx->dynamicCall("FindFontIndex(QString, int)", fonts.at(i), 1).toInt();
        ocx->dynamicCall("SetCellFont(int, int, int, int)", 2 + i, 3, 0, font);
        ocx->dynamicCall("SetCellFontSize(int, int, int, int)", 2 + i, 3, 0, sizes.at(i));
        ocx->dynamicCall("SetCellFontStyle(int, int, int, int)", 2 + i, 3, 0, styles.at(i));
    }
    cell()->userSelect(2, 3, 3, 3);
    // First combo box of the group is the font list, last one the size box.
    auto *fontList = m_ribbon->page(3)->group(1)->findChildren<QComboBox *>().first();
    auto *sizeBox = m_ribbon->page(3)->group(1)->findChildren<QComboBox *>().last();
    QCOMPARE(fontList->currentText(), fontText);
    QCOMPARE(sizeBox->currentText(), sizeText);
    QCOMPARE(m_edit->editAction(QStringLiteral("粗体"))->isChecked(), bool(checked & 2));
    QCOMPARE(m_edit->editAction(QStringLiteral("斜体"))->isChecked(), bool(checked & 4));
    QCOMPARE(m_edit->editAction(QStringLiteral("下划线"))->isChecked(), bool(checked & 8));
}

void tst_ExcelEdit::alignState()
{
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // Pairs each action with its bit in the cell's alignment value.
    const QList<QPair<QString, int>> actions {{"垂直向上对齐", 8}, {"垂直居中", 32}, {"垂直向下对齐", 16},
        {"水平向左对齐", 1}, {"水平居中", 4}, {"水平向右对齐", 2}};
    for (const auto &action : actions) {
        // Both cells share the bit: checked; one cell lacks it: not.
        ocx->dynamicCall("SetCellAlign(int, int, int, int)", 2, 3, 0, action.second);
        ocx->dynamicCall("SetCellAlign(int, int, int, int)", 3, 3, 0, action.second);
        // Selecting another cell first makes the next selection a real change, so the state is
        // read after the alignment calls and not left over from the round before.
        cell()->userSelect(2, 2, 2, 2);
        cell()->userSelect(2, 3, 3, 3);
        QVERIFY2(m_edit->editAction(action.first)->isChecked(), qPrintable(action.first));
        // Picks a bit that differs from the tested one: 2 when the action is 1, otherwise 1. For
        // 水平居中 the cells then hold 4 and 1, which share no bit, so the action must be unchecked.
        const int other = action.second == 1 ? 2 : 1;
        ocx->dynamicCall("SetCellAlign(int, int, int, int)", 3, 3, 0, other);
        cell()->userSelect(2, 2, 2, 2);
        cell()->userSelect(2, 3, 3, 3);
        QVERIFY2(!m_edit->editAction(action.first)->isChecked(), qPrintable(action.first));
    }
}

void tst_ExcelEdit::lockState_data()
{
    // Input values 5 and 7 count as locked, 1 and 0 as unlocked. A single unlocked cell makes the
    // whole selection unlocked, as the pair 5 and 1 shows.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("locked");
    QTest::newRow("both locked") << 5 << 7 << true;
    QTest::newRow("one unlocked") << 5 << 1 << false;
    QTest::newRow("neither") << 0 << 0 << false;
}

void tst_ExcelEdit::lockState()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, locked);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    ocx->dynamicCall("SetCellInput(int, int, int, int)", 2, 3, 0, first);
    ocx->dynamicCall("SetCellInput(int, int, int, int)", 3, 3, 0, second);
    cell()->userSelect(2, 3, 3, 3);
    // The action changes its caption with the state, 锁定 for an unlocked selection and 解锁 for a
    // locked one. Lookup goes by the current caption, so a wrong state already shows as a null
    // pointer.
    const QString text = locked ? QStringLiteral("解锁") : QStringLiteral("锁定");
    QAction *lock = m_edit->editAction(text);
    QVERIFY(lock);
    QCOMPARE(lock->isChecked(), locked);
    QCOMPARE(m_edit->startAction(text)->isChecked(), locked);
    // A locked selection also switches off formula and symbol input, on the start page as well,
    // and an unlocked one switches them on.
    QCOMPARE(m_edit->editAction(QStringLiteral("公式"))->isEnabled(), !locked);
    QCOMPARE(m_edit->editAction(QStringLiteral("符号"))->isEnabled(), !locked);
    QCOMPARE(m_edit->startAction(QStringLiteral("符号"))->isEnabled(), !locked);
}

void tst_ExcelEdit::cellMenu()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    QStringList texts, marks;
    QSignalSpy print(m_edit.get(), &YDKExcelEdit::printCurPage);
    // Set up before the right click, because that call does not return until the menu is closed.
    // The texts are copied out inside the callback, since the menu is gone afterwards.
    WhenShown shown(WhenShown::popup(), [&](QWidget *) {
        QMenu *menu = m_edit->cellMenu();
        QVERIFY(menu);
        texts = menuTexts(menu);
        for (QAction *a : menu->actions()) {
            // 插入标记 is the one entry with a submenu, so marks ends up with its texts.
            if (a->menu())
                marks = menuTexts(a->menu());
        }
        // Triggering an action from code does not close a menu, so it is closed explicitly;
        // without that the right click would not return. The last action is 打印当前表, which accounts
        // for the one printCurPage signal counted below.
        menu->actions().last()->trigger();
        menu->close();
    });
    cell()->userRightClick(2, 3, 1);
    QVERIFY(shown.seen());
    QVERIFY(!m_edit->cellMenu());
    QCOMPARE(texts,
        QStringList({"剪切", "复制", "粘贴", "(|)", "单元格锁定/解锁", "|", "插入特殊符号", "插入标记", "|", "插入图片",
            "删除图片", "|", "设置单元格格式", "清除单元格设置", "清除单元格内容", "清除浮动图片", "|", "打印当前表"}));
    // The entries are close to the ribbon's mark menu but not the same: the cross is 叉号 here and 叉
    // there.
    QCOMPARE(marks, QStringList({"横线", "方框", "圆形", "对勾", "叉号", "三角", "删除标记"}));
    QCOMPARE(print.count(), 1);
}

void tst_ExcelEdit::altClosesCellMenu()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    // A QPointer turns null when its object is deleted, which lets the test tell closed from
    // destroyed: still set right after the key press, null once the right click has returned.
    QPointer<QMenu> shown;
    // A menu that stays open is closed at the watch's ceiling, so the test ends, and fails.
    WhenShown watch(WhenShown::popup(), [&](QWidget *) {
        shown = m_edit->cellMenu();
        QVERIFY(shown);
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(shown, &alt);
        QVERIFY(shown); // closed, still alive inside its exec
    });
    cell()->userRightClick(2, 3, 1);
    QVERIFY(watch.seen());
    // Not forced means that the Alt key closed the menu and not the watch's ceiling.
    QVERIFY(!watch.forced());
    QVERIFY(!shown);
    QVERIFY(!m_edit->cellMenu());
}

void tst_ExcelEdit::sheetMenu()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    QList<QVector<QPair<int, QString>>> shown;
    // The runner takes the place of the control's own menu and gets its items as pairs of id and
    // text. Returning -1 chooses nothing, so no sheet command runs. It is static and captures
    // locals, so it is removed right after the two clicks.
    CellControl::setMenuRunner([&](const QVector<QPair<int, QString>> &items) {
        shown.append(items);
        return -1;
    });
    cell()->userRightClick(0, 0, 5);
    // The second click shows that the entries do not pile up: the control must offer the same six
    // again, not twelve.
    cell()->userRightClick(0, 0, 5);
    CellControl::setMenuRunner(nullptr);
    QCOMPARE(shown.size(), 2);
    const QVector<QPair<int, QString>> expected {{1050, "前插表页"}, {1051, "后插表页"}, {1052, "复制当前页"},
        {1053, "删除表页"}, {1054, "重命名"}, {1055, "表页排序"}};
    for (const auto &items : shown)
        QCOMPARE(items, expected);
    // Other kinds open nothing of ours.
    cell()->userRightClick(2, 3, 3);
    QVERIFY(!m_edit->cellMenu());
}

void tst_ExcelEdit::sheetCommands_data()
{
    // Message kind 5 is an inserted sheet and 6 a deleted one, with the sheet's position as first
    // and third value. Inserting after sheet 1 puts the new one at 2, hence 2, 5, 2. A copy goes
    // to the end and moves no other sheet, so no message is sent. Ids 1049 and 1056 lie just
    // outside the menu's range of 1050 to 1055.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("labelsAfter"); // "" = a new empty sheet
    QTest::addColumn<QVariantList>("shift"); // sheet, kind, index of the message; empty for none
    // The fixture has two sheets labelled by the template; we relabel them "A", "B".
    QTest::newRow("1049 does nothing") << 1049 << 0 << QStringList {"A", "B"} << QVariantList();
    QTest::newRow("insert before the first") << 1050 << 0 << QStringList {"", "A", "B"} << QVariantList {0, 5, 0};
    QTest::newRow("insert after the last") << 1051 << 1 << QStringList {"A", "B", ""} << QVariantList {2, 5, 2};
    QTest::newRow("copy the first appends, nothing moves")
        << 1052 << 0 << QStringList {"A", "B", "copy of A"} << QVariantList();
    QTest::newRow("delete the current") << 1053 << 0 << QStringList {"B"} << QVariantList {0, 6, 0};
    QTest::newRow("1056 does nothing") << 1056 << 1 << QStringList {"A", "B"} << QVariantList();
}

void tst_ExcelEdit::sheetCommands()
{
    QFETCH(int, id);
    QFETCH(int, current);
    QFETCH(QStringList, labelsAfter);
    QFETCH(QVariantList, shift);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // The two loops bring the table to exactly two sheets whatever it starts with. With three, the
    // first loop does nothing and the second deletes sheet 2 once.
    while (ocx->dynamicCall("GetTotalSheets()").toInt() < 2)
        ocx->dynamicCall("InsertSheet(int, int)", ocx->dynamicCall("GetTotalSheets()").toInt(), 1);
    while (ocx->dynamicCall("GetTotalSheets()").toInt() > 2)
        ocx->dynamicCall("DeleteSheet(int, int)", 2, 1);
    ocx->dynamicCall("SetSheetLabel(int, QString)", 0, QStringLiteral("A"));
    ocx->dynamicCall("SetSheetLabel(int, QString)", 1, QStringLiteral("B"));
    // The text marks sheet 0, so that its copy can be recognised by content and not by a label.
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QStringLiteral("甲"));
    ocx->dynamicCall("SetCurSheet(int)", current);
    m_edit->onMenuCommandCell(0, 0, id);
    const int total = ocx->dynamicCall("GetTotalSheets()").toInt();
    QCOMPARE(total, labelsAfter.size());
    for (int s = 0; s < total; ++s) {
        const QString label = ocx->dynamicCall("GetSheetLabel(int)", s).toString();
        // The label of a new sheet is chosen by the program, so the test requires only that it is
        // neither of the two existing ones.
        if (labelsAfter.at(s).isEmpty())
            QVERIFY2(label != QLatin1String("A") && label != QLatin1String("B"), qPrintable(label));
        else if (labelsAfter.at(s) == QLatin1String("copy of A"))
            QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, s).toString(), QStringLiteral("甲"));
        else
            QCOMPARE(label, labelsAfter.at(s));
    }
    // Sheet commands leave no edit record, unlike the row and column commands.
    QVERIFY(m_records.isEmpty());
    // The count is checked before first() is called, which needs a non-empty list.
    QCOMPARE(m_shifts.size(), shift.isEmpty() ? 0 : 1);
    if (!shift.isEmpty()) {
        QCOMPARE(m_shifts.first().mid(0, 3), shift);
        QCOMPARE(m_shifts.first().value(3).toString(), QStringLiteral("a")); // only this table's configuration
    }
}

void tst_ExcelEdit::renameSheet_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("label");
    // Only a truly empty text is refused: three blanks are taken as they are, while an empty text
    // or a cancelled dialog keeps the label "B".
    QTest::newRow("renamed") << "第二页" << true << "第二页";
    QTest::newRow("blanks accepted") << "   " << true << "   ";
    QTest::newRow("empty keeps") << "" << true << "B";
    QTest::newRow("cancel keeps") << "第二页" << false << "B";
}

void tst_ExcelEdit::renameSheet()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, label);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // The renamed sheet is number 1, so there must be at least two.
    if (ocx->dynamicCall("GetTotalSheets()").toInt() < 2)
        ocx->dynamicCall("InsertSheet(int, int)", 1, 1);
    ocx->dynamicCall("SetSheetLabel(int, QString)", 1, QStringLiteral("B"));
    ocx->dynamicCall("SetCurSheet(int)", 1);
    QString title, prefilled;
    Qt::WindowFlags flags;
    // Armed before the command, which stays inside the modal dialog until it is accepted or
    // rejected. Title, text and flags are copied out, as the dialog can no longer be asked
    // afterwards.
    WhenShown shown(WhenShown::modalWith<QWidget>(), [&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        prefilled = dialog->textValue();
        flags = dialog->windowFlags();
        QCOMPARE(dialog->labelText(), QStringLiteral("设置当前页签"));
        dialog->setTextValue(typed);
        accept ? dialog->accept() : dialog->reject();
    });
    m_edit->onMenuCommandCell(0, 0, 1054);
    QVERIFY(shown.seen());
    QCOMPARE(title, QStringLiteral("设置页签"));
    QCOMPARE(prefilled, QStringLiteral("B"));
    // The title bar keeps its close button but has no context help button.
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QCOMPARE(ocx->dynamicCall("GetSheetLabel(int)", 1).toString(), label);
}

void tst_ExcelEdit::rowColumnCommands_data()
{
    // The test selects column 4, row 7 on sheet 2, so row commands must carry 7 and column
    // commands 4, followed by a count of 1 and the sheet. Message kinds are 1 for a deleted row, 2
    // for a deleted column, 3 for an inserted row and 4 for an inserted column.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::newRow("insert row") << "插入行" << QByteArray("insertrow2(int,int,int,int)") << QVariantList {7, 1, 2, 2}
                                << 3 << 7;
    QTest::newRow("delete row") << "删除行" << QByteArray("deleterow(int,int,int)") << QVariantList {7, 1, 2} << 1 << 7;
    QTest::newRow("insert column") << "插入列" << QByteArray("insertcol2(int,int,int,int)") << QVariantList {4, 1, 2, 2}
                                   << 4 << 4;
    QTest::newRow("delete column") << "删除列" << QByteArray("deletecol(int,int,int)") << QVariantList {4, 1, 2} << 2
                                   << 4;
}

void tst_ExcelEdit::rowColumnCommands()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, key);
    QFETCH(QVariantList, args);
    QFETCH(int, kind);
    QFETCH(int, index);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // Sheet 2 has to exist before it is switched to. A sheet other than the first shows that the
    // commands use the current sheet and not a fixed 0.
    while (ocx->dynamicCall("GetTotalSheets()").toInt() < 3)
        ocx->dynamicCall("InsertSheet(int, int)", ocx->dynamicCall("GetTotalSheets()").toInt(), 1);
    cell()->userSwitchSheet(2);
    cell()->userSelect(4, 7, 4, 7);
    cell()->clearCallLog();
    m_edit->editAction(action)->trigger();
    QCOMPARE(argsOf(cell()->callLog(), key), args);
    const QString name = m_container->getCurrentTabInfo().cllWidget->tableName();
    QVERIFY(!name.isEmpty());
    // Exactly one message: sheet, kind, position and the table's name, by which the configuration
    // concerned is found. The name is checked for being non-empty first, as two empty ones would
    // compare equal and prove nothing.
    QCOMPARE(m_shifts, QList<QVariantList>({QVariantList {2, kind, index, name}}));
    // The record's text is the caption of the action itself.
    QCOMPARE(m_records, QStringList {action});
}

void tst_ExcelEdit::typedFontSize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("size");
    QTest::newRow("a listed size") << "16" << 16.0;
    QTest::newRow("a size the list lacks") << "10.5" << 10.5;
}

void tst_ExcelEdit::typedFontSize()
{
    QFETCH(QString, typed);
    QFETCH(double, size);
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    cell()->userSelect(2, 3, 3, 3);
    auto *sizeBox = m_ribbon->page(3)->group(1)->findChildren<QComboBox *>().last();
    // An editable combo box may add a typed text to its list on Return. The count taken here is
    // compared at the end, so typing 10.5 must not leave a new entry.
    const int listed = sizeBox->count();
    m_records.clear();
    // With the old text selected, the typed digits replace it instead of being added to it.
    sizeBox->lineEdit()->selectAll();
    // The box has the keyboard focus and hands the keys to its text.
    QTest::keyClicks(sizeBox, typed);
    QTest::keyClick(sizeBox, Qt::Key_Return);
    // Both cells of the selection must get the size, not just the first one.
    for (int col = 2; col <= 3; ++col)
        QCOMPARE(ocx->dynamicCall("GetCellFontSize(int, int, int)", col, 3, 0).toDouble(), size);
    QCOMPARE(m_records, QStringList {QStringLiteral("字号")}); // applied once
    QCOMPARE(sizeBox->count(), listed);
}

void tst_ExcelEdit::clipboard()
{
    makeEdit();
    openCurrent(QStringLiteral("a"));
    cell()->userSelect(3, 4, 5, 6);
    // Drops the calls made by the selection, so the arguments read below come from the clipboard
    // commands.
    cell()->clearCallLog();
    m_edit->cutRange();
    m_edit->editAction(QStringLiteral("复制"))->trigger();
    m_edit->startAction(QStringLiteral("粘贴"))->trigger();
    m_edit->editAction(QStringLiteral("撤销"))->trigger();
    m_edit->editAction(QStringLiteral("恢复"))->trigger();
    QCOMPARE(argsOf(cell()->callLog(), "cutrange(int,int,int,int)"), QVariantList({3, 4, 5, 6}));
    QCOMPARE(argsOf(cell()->callLog(), "copyrange(int,int,int,int)"), QVariantList({3, 4, 5, 6}));
    // Pasting needs only a starting point: the upper left cell of the selection (3, 4), where cut
    // and copy take the whole range.
    QCOMPARE(argsOf(cell()->callLog(), "paste(int,int,int,int,int)"), QVariantList({3, 4, 2, 1, 1}));
    // Four records for five commands, as cutRange() writes none. The recorded words differ from
    // the captions: 粘贴 is recorded as 黏贴 and 恢复 as 重做.
    QCOMPARE(m_records, QStringList({"复制", "黏贴", "撤销", "重做"}));
}

void tst_ExcelEdit::undoAfterInsert()
{
    makeEdit();
    QAxWidget *ocx = openCurrent(QStringLiteral("a"));
    // Remembered to show that undo removes the inserted row as well as moving the text back.
    const int rows = ocx->dynamicCall("GetRows(int)", 0).toInt();
    cell()->userEdit(2, 5, QStringLiteral("甲"));
    // The control makes one undo step of the calls of one event-loop turn.
    QCoreApplication::processEvents();
    // The row is inserted at row 3, above the text, so 甲 moves from row 5 to row 6. The undo must
    // take back the insertion alone and leave 甲 in row 5, which works because the typing was
    // closed off as a step of its own.
    cell()->userSelect(2, 3, 2, 3);
    m_edit->insertRow();
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 6, 0).toString(), QStringLiteral("甲"));
    m_edit->undo();
    QCOMPARE(ocx->dynamicCall("GetRows(int)", 0).toInt(), rows);
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 5, 0).toString(), QStringLiteral("甲"));
}

void tst_ExcelEdit::ribbonUndoRedoReplayTheLot_data()
{
    // The undo and redo buttons are in the second group of the start page and in the first group
    // of the editing page, so each row pairs a page with its group.
    QTest::addColumn<int>("page"); // the ribbon page whose buttons the user clicks
    QTest::addColumn<int>("group");
    QTest::newRow("开始 page") << 0 << 1;
    QTest::newRow("编辑 page") << 3 << 0;
}

// A lot's capacity cell, its sampling item on row 3 (minimum, actual, record, result in columns
// 2 to 5) and a unit cell below the capacity. The user types an actual count and a result, then
// pastes a new capacity and a new company over both cells at once (the chain fills the count and
// the result from the capacity, the company is registered with the project). 撤销 and 恢复
// clicked on the ribbon bring back the cells as they were; they replay, so no step of the edit
// chain runs over them again (which would put the capacity's count over the count the user
// typed) and no company is registered again (which the offline project refuses with a message).
void tst_ExcelEdit::ribbonUndoRedoReplayTheLot()
{
    QFETCH(int, page);
    QFETCH(int, group);
    // Written directly and not through writeTable(), because both the document and the
    // configuration are made in code here.
    CellWorkbook book = lotwithsampling::book();
    const QByteArray config = configXml(lotwithsampling::configElements());
    const QString path = m_project->editPath() + QStringLiteral("lot.ydk");
    QVERIFY(writeTableFile(CellDocument::save(book), config, path));
    makeEdit();
    QVERIFY(m_container->openTable(path, QStringLiteral("lot")) >= 0);
    m_container->setCurrentIndex(0);
    QAxWidget *ocx = m_container->getCurrentOcx();
    QVERIFY(ocx);
    // Reads the first 8 by 8 cells of sheet 0 row by row into 64 strings. Comparing whole
    // snapshots also catches a change in a cell the test does not name.
    const auto texts = [ocx] {
        QStringList all;
        for (int r = 1; r <= 8; ++r) {
            for (int c = 1; c <= 8; ++c)
                all << ocx->dynamicCall("GetCellString(int, int, int)", c, r, 0).toString();
        }
        return all;
    };

    // Must exist before the paste, whose refused registration raises a message. Its list of texts
    // is used at the end to show that undo and redo raised no further one.
    YDKMessageBoxScript messages;
    cell()->userEdit(3, 3, QStringLiteral("8"));
    // The typed count of 8 has already filled the record cell, so the edit chain is known to run
    // for ordinary input.
    QCOMPARE(
        ocx->dynamicCall("GetCellString(int, int, int)", 4, 3, 0).toString(), QStringLiteral("抽查 8处，合格 8处"));
    cell()->userEdit(5, 3, QStringLiteral("95%"));
    // The control makes one undo step of the calls of one event-loop turn: the next action
    // comes in a turn of its own.
    QCoreApplication::processEvents();
    const QStringList typed = texts();
    // Two lines for two cells: 20 goes to the capacity in row 1 and 新公司 to the cell below it,
    // starting from the cell clicked next.
    QGuiApplication::clipboard()->setText(QStringLiteral("20\r\n新公司"));
    cell()->userClick(2, 1, 1);
    cell()->userPaste();
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(), QStringLiteral("新公司"));
    // The paste has overwritten both typed values through the chain, 8 with 20 and 95% with 100%.
    // Undo therefore has something to bring back that the chain itself would not produce.
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 3, 3, 0).toString(), QStringLiteral("20"));
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 5, 3, 0).toString(), QStringLiteral("100%"));
    QCoreApplication::processEvents();
    const QStringList pasted = texts();

    // The buttons take real mouse clicks, so their page must be current and the bar wide enough
    // and on screen before the first click.
    m_ribbon->setCurrentPageIndex(page);
    m_ribbon->resize(1400, 160);
    m_ribbon->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ribbon.get(), 10000));
    ribbon::RibbonGroup *buttons = m_ribbon->page(page)->group(group);
    // Finds the button that the group shows for an action and clicks it. A failed check inside
    // leaves just the lambda, not the test; the comparison of the cells after each click then
    // fails too.
    const auto click = [&](const QString &text) {
        QAction *action = page == 0 ? m_edit->startAction(text) : m_edit->editAction(text);
        QWidget *button = action ? buttons->widgetForAction(action) : nullptr;
        QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(text));
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Taken after the paste and before the first undo, so that the final comparison covers undo
    // and redo alone.
    const QStringList refused = messages.texts(); // the paste's registration, refused offline
    m_records.clear();
    // Each click is followed by event processing, which keeps it a turn of its own. The snapshots
    // must match exactly: typed after an undo, pasted after a redo.
    click(QStringLiteral("撤销"));
    QCOMPARE(texts(), typed);
    QCoreApplication::processEvents();
    click(QStringLiteral("恢复"));
    QCOMPARE(texts(), pasted);
    QCoreApplication::processEvents();
    // The second undo shows that the redone paste is again one complete step that can be taken
    // back.
    click(QStringLiteral("撤销"));
    QCOMPARE(texts(), typed);
    QCOMPARE(m_records, QStringList({"撤销", "重做", "撤销"}));
    QCOMPARE(messages.texts(), refused);
}

// Supplies main() with the application object, then runs the test slots, each once per row of its
// _data function, with init() and cleanup() around each run.
QTEST_MAIN(tst_ExcelEdit)
