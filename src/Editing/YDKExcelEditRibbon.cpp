// The editing page's eight groups and the start page's three, as the ribbon shows them.
#include "YDKExcelEdit.h"

#include "GFontListEx.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKCustomComboBox.h"
#include "YDKSharedConstants.h"

#include <QAction>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Positions handed to the ribbon bar's page(), so a change in the order of the pages must be
// matched here. buildRibbon() adds new groups to page 3, while page 0 is expected to have its
// groups already and only gets them filled.
const int kEditingPage = 3;
const int kStartPage = 0;

const QString kDropDownStyle = QStringLiteral(
    "QPushButton { border: 1px solid rgb(214, 226, 243); background: rgb(241, 245, 248); }"
    "QPushButton:hover { background: rgb(214, 226, 243); }"
    "QPushButton::menu-indicator { image: url(:/drawLine/res/Images/drawLine/openBtn.png); }"
    "QPushButton::menu-indicator:hover { image: url(:/drawLine/res/Images/drawLine/openBtn_hover.png); }");
// Unlike kDropDownStyle, this style gives the menu indicator no image and no width, so the narrow
// button has its whole 65 pixels for the icon and text.
const QString kMarkButtonStyle = QStringLiteral(
    "QPushButton { border: 1px solid rgb(214, 226, 243); background: rgb(241, 245, 248); padding-left: -8px; }"
    "QPushButton:hover { background: rgb(214, 226, 243); }"
    "QPushButton::menu-indicator { image: none; width: 0px; }");
// One function shared by every YDKExcelEdit in the process. It is kept as a function-local static,
// so it is constructed on first use and does not depend on the order in which statics of other
// source files are set up. It stays empty until setEditingPageActivation() fills it.
std::function<void()> &pageActivation()
{
    static std::function<void()> show;
    return show;
}

// Shared by the four delete-line actions (draw, confirm, wipe, cancel), so only their texts tell
// them apart.
const QString kDeleteLineIcon = QStringLiteral(":/drawLine/res/Images/drawLine/bottomFrame.png");

void makeGrouped(ribbon::RibbonGroup *group)
{
    group->setControlsGrouping(true);
    group->setControlsCentering(true);
}

// An action owned by the group, so its place among the group's children is its place in the group.
QAction *add(ribbon::RibbonGroup *group, const QString &icon, const QString &text, Qt::ToolButtonStyle style,
    bool checkable = false)
{
    auto *action = new QAction(QIcon(icon), text, group);
    // A checkable action flips its own checked state on a click before triggered is sent, so a
    // connected slot already sees the new state.
    action->setCheckable(checkable);
    return group->addAction(action, style);
}

// Adds a new separator and hides it at once; no control that is already in the group is hidden.
// The separator still takes its place in the order of the group's controls.
void hideLast(ribbon::RibbonGroup *group)
{
    group->addSeparator()->setVisible(false);
}

// The sizes as plain decimal text, the form in which addFontBoxes() lists them and later looks up
// a typed size.
QStringList standardSizes()
{
    QStringList sizes;
    for (int size : QFontDatabase::standardSizes())
        sizes.append(QString::number(size));
    return sizes;
}

} // namespace

// May be called before or after buildRibbon(), because the handler there looks the function up at
// each activation. A later call replaces the earlier function for all editors, and an empty
// function switches the reaction off.
void YDKExcelEdit::setEditingPageActivation(const std::function<void()> &show)
{
    pageActivation() = show;
}

// Without a ribbon bar or an editing page, the members for that page are not filled here, which is
// why the lookups further down test for null. The start page is handled on its own and does not
// depend on the editing page.
void YDKExcelEdit::buildRibbon()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kEditingPage) : nullptr;
    if (page) {
        // The handler leaves the signal's bool reference untouched, so it has no say in whether
        // the page is activated; it only runs the registered function if there is one.
        connect(page, &ribbon::RibbonPage::activating, this, [](bool &) {
            if (pageActivation())
                pageActivation()();
        });
        const auto group = [page] {
            auto *g = page->addGroup(QString());
            return g;
        };
        buildClipboardGroup(group(), m_edit);
        buildFontGroup(group());
        // The groups are created in separate statements because C++ does not fix the order in
        // which function arguments are evaluated. With three group() calls inside the argument
        // list, the groups could end up swapped on the page.
        ribbon::RibbonGroup *align = group();
        ribbon::RibbonGroup *merge = group();
        ribbon::RibbonGroup *rows = group();
        buildAlignmentGroups(align, merge, rows);
        ribbon::RibbonGroup *settings = group();
        ribbon::RibbonGroup *numbering = group();
        buildSettingsGroups(settings, numbering);
        buildStampGroup(group());
    }
    fillStartPageGroups();
    // Runs last, once the actions and boxes of both pages have been created.
    disableEditActions();
}

// Serves both pages: the caller passes m_edit or m_start, and the actions of either one lead to
// the same slots. The order of the calls matters, as it puts copy and undo before the separator,
// paste and redo after it.
void YDKExcelEdit::buildClipboardGroup(ribbon::RibbonGroup *group, Page &page)
{
    makeGrouped(group);
    page.copy
        = add(group, QStringLiteral(":/res/Icons/smallCopy.png"), QStringLiteral("复制"), Qt::ToolButtonTextBesideIcon);
    page.undo
        = add(group, QStringLiteral(":/res/Icons/smallUndo.png"), QStringLiteral("撤销"), Qt::ToolButtonTextBesideIcon);
    group->addSeparator();
    page.paste = add(
        group, QStringLiteral(":/res/Icons/smallPaste.png"), QStringLiteral("粘贴"), Qt::ToolButtonTextBesideIcon);
    page.redo
        = add(group, QStringLiteral(":/res/Icons/smallRedo.png"), QStringLiteral("恢复"), Qt::ToolButtonTextBesideIcon);
    connect(page.copy, &QAction::triggered, this, &YDKExcelEdit::copyRange);
    connect(page.undo, &QAction::triggered, this, &YDKExcelEdit::undo);
    connect(page.paste, &QAction::triggered, this, &YDKExcelEdit::pasteRange);
    connect(page.redo, &QAction::triggered, this, &YDKExcelEdit::redo);
}

void YDKExcelEdit::buildFontGroup(ribbon::RibbonGroup *group)
{
    makeGrouped(group);
    addFontBoxes(group, m_edit);
    m_edit.fontList->setFixedWidth(80);
    hideLast(group);

    m_edit.bold = add(
        group, QStringLiteral(":/res/Icons/smalltextbold.png"), QStringLiteral("粗体"), Qt::ToolButtonIconOnly, true);
    m_edit.italic = add(
        group, QStringLiteral(":/res/Icons/smalltextitalic.png"), QStringLiteral("斜体"), Qt::ToolButtonIconOnly, true);
    m_edit.underline = add(group, QStringLiteral(":/res/Icons/smalltextunder.png"), QStringLiteral("下划线"),
        Qt::ToolButtonIconOnly, true);
    // font() returns a copy, so each action's font is read, changed in one attribute and set
    // again. That keeps the family and size the action had, and starting afresh from each action
    // keeps bold from carrying over into italic or underline.
    QFont font = m_edit.bold->font();
    font.setWeight(QFont::Bold);
    m_edit.bold->setFont(font);
    font = m_edit.italic->font();
    font.setItalic(true);
    m_edit.italic->setFont(font);
    font = m_edit.underline->font();
    font.setUnderline(true);
    m_edit.underline->setFont(font);
    // These three start disabled, and a disabled action does not send triggered. The list holds
    // data() results so that its elements are plain QAction pointers.
    for (QAction *a : {m_edit.bold.data(), m_edit.italic.data(), m_edit.underline.data()})
        a->setEnabled(false);
    m_edit.slash = add(group, QStringLiteral(":/drawLine/res/Images/drawLine/linenoFrame.png"), QStringLiteral("画线"),
        Qt::ToolButtonIconOnly);
    connect(m_edit.bold, &QAction::triggered, this, &YDKExcelEdit::toggleBold);
    connect(m_edit.italic, &QAction::triggered, this, &YDKExcelEdit::toggleItalic);
    connect(m_edit.underline, &QAction::triggered, this, &YDKExcelEdit::toggleUnderline);
    connect(m_edit.slash, &QAction::triggered, this, &YDKExcelEdit::toggleSlash);
}

// Creates the font and size boxes for either page and stores them in the given Page. Only the
// height is set here; the callers limit the font list's width themselves, fixed at 80 on the
// editing page and at most 80 on the start page.
void YDKExcelEdit::addFontBoxes(ribbon::RibbonGroup *group, Page &page)
{
    page.fontList = new GFontListEx;
    page.fontList->setFixedHeight(24);
    // textActivated is sent when the user picks an entry, not when code changes the current one.
    // Showing a cell's font in the box therefore does not write that font back to the table.
    connect(page.fontList, &QComboBox::textActivated, this, &YDKExcelEdit::editTextFont);
    group->addWidget(page.fontList);
    page.sizeBox = new YDKCustomComboBox;
    page.sizeBox->setFixedHeight(24);
    // Has to come before the lineEdit() calls below, since QComboBox has no line edit, and returns
    // null for it, until it is editable. Becoming editable also installs a default completer,
    // which is removed further down.
    page.sizeBox->setEditable(true);
    page.sizeBox->addItems(standardSizes());
    // Wide enough for a fractional size such as "10.5", not only for the listed whole sizes.
    page.sizeBox->setMinimumContentsLength(4);
    // The width hint follows the minimum length of four characters instead of the listed entries,
    // so it does not change with the sizes that the font database offers.
    page.sizeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(page.sizeBox, &QComboBox::textActivated, this, &YDKExcelEdit::editTextSize);
    // A size may also be typed. Return applies it: a listed size through the box's own
    // activation, any other here; the list stays as it is.
    page.sizeBox->lineEdit()->setEnabled(true);
    page.sizeBox->setReadOnly(false);
    page.sizeBox->setInsertPolicy(QComboBox::NoInsert);
    page.sizeBox->setCompleter(nullptr); // "1" stays 1
    QComboBox *sizes = page.sizeBox;
    // With "12" in the list, findText() gives an index of 0 or more and nothing happens here,
    // because the box itself sends textActivated on Return; without the test the size would be
    // applied twice. "10.5" is not listed, gives -1 and goes to editTextSize() from here. The
    // comparison is by text, so "12.0" also counts as unlisted.
    connect(page.sizeBox->lineEdit(), &QLineEdit::returnPressed, this, [this, sizes] {
        if (sizes->findText(sizes->currentText()) < 0)
            editTextSize(sizes->currentText());
    });
    group->addWidget(page.sizeBox);
}

void YDKExcelEdit::buildAlignmentGroups(
    ribbon::RibbonGroup *align, ribbon::RibbonGroup *merge, ribbon::RibbonGroup *rows)
{
    makeGrouped(align);
    // The three vertical actions share one slot, and the three horizontal ones share another. The
    // triggered signal carries only the checked state, not which action sent it. Labels go through
    // fromUtf8() because they hold Chinese text, while the icon paths are plain ASCII.
    const auto vertical = [this, align](const char *icon, const char *text) {
        QAction *a = add(align, QString::fromLatin1(icon), QString::fromUtf8(text), Qt::ToolButtonIconOnly, true);
        connect(a, &QAction::triggered, this, &YDKExcelEdit::setVerticalAlign);
        return a;
    };
    const auto horizontal = [this, align](const char *icon, const char *text) {
        QAction *a = add(align, QString::fromLatin1(icon), QString::fromUtf8(text), Qt::ToolButtonIconOnly, true);
        connect(a, &QAction::triggered, this, &YDKExcelEdit::setHorizontalAlign);
        return a;
    };
    m_edit.vTop = vertical(":/res/Icons/VerticalTop.png", "垂直向上对齐");
    m_edit.vCenter = vertical(":/res/Icons/VerticalCenter.png", "垂直居中");
    m_edit.vBottom = vertical(":/res/Icons/VerticalBottom.png", "垂直向下对齐");
    align->addSeparator();
    m_edit.hLeft = horizontal(":/res/Icons/HorizontalLeft.png", "水平向左对齐");
    m_edit.hCenter = horizontal(":/res/Icons/HorizontalCenter.png", "水平居中");
    m_edit.hRight = horizontal(":/res/Icons/HorizontalRight.png", "水平向右对齐");

    // This group is not passed through makeGrouped(), unlike its two neighbours; its actions carry
    // their text under the icon.
    m_merge = add(
        merge, QStringLiteral(":/res/Icons/centerAfterMerge.png"), QStringLiteral("合并"), Qt::ToolButtonTextUnderIcon);
    m_unmerge
        = add(merge, QStringLiteral(":/res/Icons/Split.png"), QStringLiteral("拆分"), Qt::ToolButtonTextUnderIcon);
    m_wrap = add(merge, QStringLiteral(":/res/Icons/wrap.png"), QStringLiteral("换行"), Qt::ToolButtonTextUnderIcon);
    connect(m_merge, &QAction::triggered, this, &YDKExcelEdit::mergeCells);
    connect(m_unmerge, &QAction::triggered, this, &YDKExcelEdit::unmergeCells);
    connect(m_wrap, &QAction::triggered, this, &YDKExcelEdit::toggleWrapText);

    // The hidden separator splits the eight actions into two runs of four that match by position:
    // insert row with insert column, delete row with delete column, draw with wipe, confirm with
    // cancel. An action added to one run needs a counterpart in the other to keep these pairs.
    makeGrouped(rows);
    m_insertRow = add(rows, QStringLiteral("://add"), QStringLiteral("插入行"), Qt::ToolButtonTextBesideIcon);
    m_deleteRow = add(rows, QStringLiteral("://del"), QStringLiteral("删除行"), Qt::ToolButtonTextBesideIcon);
    m_drawDeleteLine = add(rows, kDeleteLineIcon, QStringLiteral("画删除线"), Qt::ToolButtonTextBesideIcon);
    m_saveLine = add(rows, kDeleteLineIcon, QStringLiteral("确定"), Qt::ToolButtonTextBesideIcon);
    hideLast(rows);
    m_insertCol
        = add(rows, QStringLiteral("://res/Icons/addcol.png"), QStringLiteral("插入列"), Qt::ToolButtonTextBesideIcon);
    m_deleteCol = add(
        rows, QStringLiteral("://res/Icons/deletecol.png"), QStringLiteral("删除列"), Qt::ToolButtonTextBesideIcon);
    m_refreshLine = add(rows, kDeleteLineIcon, QStringLiteral("抹删除线"), Qt::ToolButtonTextBesideIcon);
    m_cancelLine = add(rows, kDeleteLineIcon, QStringLiteral("取消"), Qt::ToolButtonTextBesideIcon);
    connect(m_insertRow, &QAction::triggered, this, &YDKExcelEdit::insertRow);
    connect(m_deleteRow, &QAction::triggered, this, &YDKExcelEdit::deleteRow);
    connect(m_drawDeleteLine, &QAction::triggered, this, &YDKExcelEdit::onFrameDrawLine);
    connect(m_saveLine, &QAction::triggered, this, &YDKExcelEdit::onSaveLine);
    connect(m_insertCol, &QAction::triggered, this, &YDKExcelEdit::insertColumn);
    connect(m_deleteCol, &QAction::triggered, this, &YDKExcelEdit::deleteColumn);
    connect(m_refreshLine, &QAction::triggered, this, &YDKExcelEdit::onRefreshLine);
    connect(m_cancelLine, &QAction::triggered, this, &YDKExcelEdit::onCancel);
}

// Fills the menu it is given, so each page can have a menu of its own with the same entries and
// slots.
void YDKExcelEdit::fillMarkMenu(QMenu *menu)
{
    menu->setStyleSheet(kStyleMenu);
    // The position of a label is the number passed to insertMark(): "横线" sends 0, "对勾" sends 3 and
    // "三角" sends 5. Reordering the labels changes which number an entry sends, and the loop bound
    // of 6 must equal the number of labels. The index is captured by value because the loop is
    // long over when an entry is clicked.
    const char *marks[] = {"横线", "方框", "圆形", "对勾", "叉", "三角"};
    for (int i = 0; i < 6; ++i)
        connect(menu->addAction(QString::fromUtf8(marks[i])), &QAction::triggered, this, [this, i] { insertMark(i); });
    connect(menu->addAction(QStringLiteral("删除标记")), &QAction::triggered, this, &YDKExcelEdit::deleteMark);
}

// Each call builds a separate button and menu, one pair for each page. The menu is a child of the
// button, since QPushButton::setMenu() takes no ownership, and so it is destroyed together with
// the button.
QPushButton *YDKExcelEdit::randomButton(QWidget *parent)
{
    auto *button = new QPushButton(QIcon(QStringLiteral(":/res/Icons/random.png")), QStringLiteral("随机数"), parent);
    button->setFixedWidth(65);
    button->setStyleSheet(kDropDownStyle);
    auto *menu = new QMenu(button);
    menu->setStyleSheet(kStyleMenu);
    connect(
        menu->addAction(QStringLiteral("生成随机数")), &QAction::triggered, this, &YDKExcelEdit::generateRandomValues);
    connect(menu->addAction(QStringLiteral("设置随机数")), &QAction::triggered, this,
        &YDKExcelEdit::showRandomNumberDialog);
    button->setMenu(menu);
    return button;
}

void YDKExcelEdit::buildSettingsGroups(ribbon::RibbonGroup *settings, ribbon::RibbonGroup *numbering)
{
    makeGrouped(settings);
    m_edit.lock = add(
        settings, QStringLiteral(":/res/Icons/Lock.png"), QStringLiteral("锁定"), Qt::ToolButtonTextBesideIcon, true);
    connect(m_edit.lock, &QAction::triggered, this, &YDKExcelEdit::toggleCellLock);

    m_markMenu = new QMenu;
    fillMarkMenu(m_markMenu);
    // Both members point to the same menu, so a change made through one is seen through the other.
    m_edit.markMenu = m_markMenu;
    m_edit.markButton = new QPushButton(QIcon(QStringLiteral(":/res/Icons/Mark.png")), QStringLiteral("标记"));
    m_edit.markButton->setFixedWidth(65);
    m_edit.markButton->setStyleSheet(kMarkButtonStyle);
    m_edit.markButton->setMenu(m_markMenu);
    settings->addWidget(m_edit.markButton);

    m_drawLineButton = new QPushButton(QStringLiteral("画 线"));
    m_drawLineButton->setFixedWidth(65);
    m_drawLineButton->setStyleSheet(kDropDownStyle);
    buildDrawLineMenu(m_drawLineButton);
    settings->addWidget(m_drawLineButton);
    settings->addSeparator();

    m_edit.formula = add(
        settings, QStringLiteral(":/res/Icons/Formula.png"), QStringLiteral("公式"), Qt::ToolButtonTextBesideIcon);
    m_edit.symbol
        = add(settings, QStringLiteral(":/res/Icons/Symbol.png"), QStringLiteral("符号"), Qt::ToolButtonTextBesideIcon);
    connect(m_edit.formula, &QAction::triggered, this, &YDKExcelEdit::showFormulaWizard);
    connect(m_edit.symbol, &QAction::triggered, this, &YDKExcelEdit::insertEudcSymbol);
    m_edit.randomButton = randomButton(settings);
    settings->addWidget(m_edit.randomButton);

    m_renumber = add(
        numbering, QStringLiteral(":/res/Icons/renumber.png"), QStringLiteral("编号"), Qt::ToolButtonTextBesideIcon);
    // Starts disabled. The dialog behind it works on the project tree's current item and does not
    // open without one.
    m_renumber->setEnabled(false);
    connect(m_renumber, &QAction::triggered, this, &YDKExcelEdit::showRenumberDialog);
}

// The slot returns at once when no table tab is current, so a click then has no effect.
void YDKExcelEdit::buildStampGroup(ribbon::RibbonGroup *group)
{
    m_stamp = add(group, QStringLiteral(":/res/Icons/stamp.png"), QStringLiteral("图章"), Qt::ToolButtonTextUnderIcon);
    connect(m_stamp, &QAction::triggered, this, &YDKExcelEdit::showStampDialog);
}

// Fills groups that the start page already has, found by index, instead of adding new ones. Groups
// 1 and 2 are skipped separately when missing; group 3 comes last, so its absence can simply end
// the method.
void YDKExcelEdit::fillStartPageGroups()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kStartPage) : nullptr;
    if (!page)
        return;
    if (ribbon::RibbonGroup *group = page->group(1))
        buildClipboardGroup(group, m_start);

    if (ribbon::RibbonGroup *group = page->group(2)) {
        makeGrouped(group);
        // This page gets no bold, italic, underline or vertical alignment here, so code that
        // handles both Page structures must allow for those members being unset in m_start.
        addFontBoxes(group, m_start);
        m_start.fontList->setMaximumWidth(80);
        group->addSeparator();
        m_start.hLeft = add(group, QStringLiteral(":/res/Icons/HorizontalLeft.png"), QStringLiteral("水平向左对齐"),
            Qt::ToolButtonIconOnly, true);
        group->addSeparator();
        m_start.hCenter = add(group, QStringLiteral(":/res/Icons/HorizontalCenter.png"), QStringLiteral("水平居中"),
            Qt::ToolButtonIconOnly, true);
        group->addSeparator();
        m_start.hRight = add(group, QStringLiteral(":/res/Icons/HorizontalRight.png"), QStringLiteral("水平向右对齐"),
            Qt::ToolButtonIconOnly, true);
        group->addSeparator();
        m_start.slash = add(group, QStringLiteral(":/drawLine/res/Images/drawLine/linenoFrame.png"),
            QStringLiteral("画线"), Qt::ToolButtonIconOnly);
        // Same slots as on the editing page, so a command acts alike from either page.
        for (QAction *a : {m_start.hLeft.data(), m_start.hCenter.data(), m_start.hRight.data()})
            connect(a, &QAction::triggered, this, &YDKExcelEdit::setHorizontalAlign);
        connect(m_start.slash, &QAction::triggered, this, &YDKExcelEdit::toggleSlash);
    }

    ribbon::RibbonGroup *group = page->group(3);
    if (!group)
        return;
    makeGrouped(group);
    m_start.symbol
        = add(group, QStringLiteral(":/res/Icons/Symbol.png"), QStringLiteral("符号"), Qt::ToolButtonTextBesideIcon);
    connect(m_start.symbol, &QAction::triggered, this, &YDKExcelEdit::insertEudcSymbol);
    m_start.randomButton = randomButton(group);
    group->addWidget(m_start.randomButton);
    group->addSeparator();
    m_start.lock = add(
        group, QStringLiteral(":/res/Icons/Lock.png"), QStringLiteral("锁定"), Qt::ToolButtonTextBesideIcon, true);
    connect(m_start.lock, &QAction::triggered, this, &YDKExcelEdit::toggleCellLock);
    m_start.markButton = new QPushButton(QIcon(QStringLiteral(":/res/Icons/Mark.png")), QStringLiteral("标记"), group);
    m_start.markButton->setFixedWidth(65);
    m_start.markButton->setStyleSheet(kMarkButtonStyle);
    // Parented to its button, which then destroys it; setMenu() alone would not do so.
    m_start.markMenu = new QMenu(m_start.markButton);
    fillMarkMenu(m_start.markMenu);
    m_start.markButton->setMenu(m_start.markMenu);
    group->addWidget(m_start.markButton);
}

// Finds an editing page action by its exact visible text, which makes the labels given above
// lookup keys: changing one also means changing the callers that ask for it. "画线" finds the slash
// action, not the "画 线" button, whose text has a space. Menu buttons are not actions and are not
// searched. Callers must expect null for an unknown text.
QAction *YDKExcelEdit::editAction(const QString &text) const
{
    for (QAction *a : {m_edit.copy, m_edit.undo, m_edit.paste, m_edit.redo, m_edit.bold, m_edit.italic,
             m_edit.underline, m_edit.slash, m_edit.vTop, m_edit.vCenter, m_edit.vBottom, m_edit.hLeft, m_edit.hCenter,
             m_edit.hRight, m_merge, m_unmerge, m_wrap, m_insertRow, m_deleteRow, m_drawDeleteLine, m_saveLine,
             m_insertCol, m_deleteCol, m_refreshLine, m_cancelLine, m_edit.lock, m_edit.formula, m_edit.symbol,
             m_renumber, m_stamp}) {
        // The null test covers actions that were not created, as when the ribbon has no editing
        // page.
        if (a && a->text() == text)
            return a;
    }
    return nullptr;
}

// The counterpart for the start page. Labels repeat across the two pages, so "复制" gives
// m_start.copy here and m_edit.copy in editAction(); a new action must be added to the list of its
// own page to be found.
QAction *YDKExcelEdit::startAction(const QString &text) const
{
    for (QAction *a : {m_start.copy, m_start.undo, m_start.paste, m_start.redo, m_start.hLeft, m_start.hCenter,
             m_start.hRight, m_start.slash, m_start.symbol, m_start.lock}) {
        if (a && a->text() == text)
            return a;
    }
    return nullptr;
}
