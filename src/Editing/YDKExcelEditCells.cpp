// The side that faces the cells: control events, the selection's state in the ribbon, the cell
// menu and the sheet-tab items.
#include "YDKExcelEdit.h"

#include "YDKCellModes.h"

#include "GFontListEx.h"
#include "QAxWidget.h"
#include "YDKCustomComboBox.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// Area codes that the control passes as the last argument of MouseLClick and MenuStart. A click on
// the cells makes the ribbon mirror the selection; a menu request on the cells or on the sheet
// tabs leads to two different menus.
const int kCellArea = 1;
const int kSheetTabs = 5;
// Command id of the first sheet-tab item; the others follow by position, so the six items take
// 1050 to 1055. onMenuCommandCell switches on these numbers as literals, so a new base has to be
// changed there as well.
const int kFirstSheetCommand = 1050;

// The position in this list is the command: "重命名" stands at index 4, gets id 1054, and
// onMenuCommandCell runs renameSheet for it. Reordering the texts without the switch would make
// items run each other's commands.
const char *const kSheetItems[] = {"前插表页", "后插表页", "复制当前页", "删除表页", "重命名", "表页排序"};

} // namespace

// Hooks one control up to this object. The signal and slot names are matched as strings at run
// time, so a changed slot signature fails only when this runs, not at compile time. The
// connections are not unique: a second call for the same control would run each slot twice per
// event.
void YDKExcelEdit::connectControlEvents(QAxWidget *control)
{
    if (!control)
        return;
    connect(control, SIGNAL(MouseLClick(int, int, int)), this, SLOT(currentFontAndAlignChanged(int, int, int)));
    connect(control, SIGNAL(SelChanged(int, int, int, int)), this, SLOT(currentCellChanged(int, int, int, int)));
    connect(control, SIGNAL(MenuStart(int, int, int)), this, SLOT(onMenuStartCell(int, int, int)));
    connect(control, SIGNAL(MenuCommand(int, int, int)), this, SLOT(onMenuCommandCell(int, int, int)));
    // Undo is switched on first and its history discarded after, so that what was done to the
    // control before this point is not offered for undoing.
    control->dynamicCall("EnableUndo(int)", 1);
    control->dynamicCall("DiscardUndo()");
}

// Runs after each selection change in an editable window. The three refreshes only read the cells,
// while the two fits may resize the current column and row. Width goes before height, so the row's
// best height is asked for with the column already at its new width.
void YDKExcelEdit::fitAfterSelection()
{
    refreshFontState();
    refreshAlignState();
    refreshLockState();
    adjustCurCellWidth();
    adjustRowHeight();
}

void YDKExcelEdit::currentFontAndAlignChanged(int, int, int kind)
{
    if (kind == kCellArea && m_editable)
        fitAfterSelection();
}

void YDKExcelEdit::currentCellChanged(int, int, int, int)
{
    if (m_editable)
        fitAfterSelection();
}

// Reduces the selection to one state: the first cell gives the reference font, size and style, and
// the later ones can only mark a difference or take style bits away. A bold italic cell (6) with a
// bold one (2) leaves 6 & 2 = 2, so bold shows pressed and italic does not.
void YDKExcelEdit::refreshFontState()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    bool first = true, mixedFonts = false, mixedSizes = false;
    int font = 0, style = 0;
    double size = 0;
    forEachSelectedCell(ocx, [&](int col, int row) {
        const int f = ocx->dynamicCall("GetCellFont(int, int, int)", col, row, sheet).toInt();
        const double s = ocx->dynamicCall("GetCellFontSize(int, int, int)", col, row, sheet).toDouble();
        const int st = ocx->dynamicCall("GetCellFontStyle(int, int, int)", col, row, sheet).toInt();
        if (first) {
            font = f, size = s, style = st, first = false;
            return;
        }
        mixedFonts = mixedFonts || f != font;
        mixedSizes = mixedSizes || !qFuzzyCompare(s, size);
        style &= st;
    });
    if (m_edit.bold)
        m_edit.bold->setChecked(style & 2);
    if (m_edit.italic)
        m_edit.italic->setChecked(style & 4);
    if (m_edit.underline)
        m_edit.underline->setChecked(style & 8);
    if (m_edit.fontList) {
        // The control's font index counts its document's font table, so the list is matched by name.
        const QString family = mixedFonts ? QString() : ocx->dynamicCall("GetFontName(int)", font).toString();
        // Mixed fonts give an empty family and thus index -1. A family that the list does not hold
        // also gives -1, but its name is still shown as edit text.
        const int item = family.isEmpty() ? -1 : m_edit.fontList->findText(family);
        m_edit.fontList->setCurrentIndex(item);
        if (item < 0)
            m_edit.fontList->setEditText(family);
    }
    if (m_edit.sizeBox) {
        // The index is cleared before the text is written, because changing the index of an
        // editable combo box replaces its edit text. Mixed sizes leave the box empty; six
        // significant digits show 10.5 as "10.5" and 12 as "12".
        m_edit.sizeBox->setCurrentIndex(-1);
        m_edit.sizeBox->setEditText(mixedSizes ? QString() : QString::number(size, 'g', 6));
    }
}

void YDKExcelEdit::refreshAlignState()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    // Starting with all bits set makes the first cell's value pass through the AND unchanged; each
    // further cell can only clear bits.
    int align = ~0, textStyle = ~0;
    forEachSelectedCell(ocx, [&](int col, int row) {
        align &= ocx->dynamicCall("GetCellAlign(int, int, int)", col, row, sheet).toInt();
        textStyle &= ocx->dynamicCall("GetCellTextStyle(int, int, int)", col, row, sheet).toInt();
    });
    // Pairs each action with its bit in the control's alignment code. A left, vertically centred
    // cell (1 + 32 = 33) selected with a centred one (4 + 32 = 36) leaves 32, so only the vertical
    // centre action is checked. Actions that the ribbon has deleted are null here and skipped.
    const QList<QPair<QAction *, int>> checks {{m_edit.vTop, 8}, {m_edit.vCenter, 32}, {m_edit.vBottom, 16},
        {m_edit.hLeft, 1}, {m_edit.hCenter, 4}, {m_edit.hRight, 2}};
    for (const auto &check : checks) {
        if (check.first)
            check.first->setChecked(align & check.second);
    }
}

void YDKExcelEdit::refreshLockState()
{
    if (QAxWidget *ocx = control())
        showLockState(selectionLocked(ocx));
}

// ANDs the input modes of the selected cells, so the kLocked bits survive only if every cell has
// them; one unlocked cell makes the answer false. The loop visits at least one cell before it
// tests for a next one, so the starting ~0 is never the result by itself.
bool YDKExcelEdit::selectionLocked(QAxWidget *ocx)
{
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    int mode = ~0;
    forEachSelectedCell(ocx,
        [&](int col, int row) { mode &= ocx->dynamicCall("GetCellInput(int, int, int)", col, row, sheet).toInt(); });
    return (mode & kLocked) == kLocked;
}

void YDKExcelEdit::showLockState(bool locked)
{
    for (QAction *lock : {m_edit.lock.data(), m_start.lock.data()}) {
        if (!lock)
            continue;
        // setChecked emits toggled but not triggered, so mirroring the state does not run what is
        // connected to a click.
        lock->setChecked(locked);
        lock->setIcon(
            QIcon(locked ? QStringLiteral(":/res/Icons/unlock.png") : QStringLiteral(":/res/Icons/Lock.png")));
        lock->setText(locked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
    }
    for (QAction *a : {m_edit.formula.data(), m_edit.symbol.data(), m_start.symbol.data()}) {
        if (a)
            a->setEnabled(!locked);
    }
}

void YDKExcelEdit::onMenuStartCell(int, int, int kind)
{
    // On the sheet tabs the control shows its own menu, and this only adds the items to it. The
    // choice comes back later through MenuCommand.
    if (kind == kSheetTabs) {
        if (QAxWidget *ocx = control()) {
            for (int i = 0; i < 6; ++i)
                ocx->dynamicCall(
                    "AddPopMenu(int, QString, int)", kFirstSheetCommand + i, QString::fromUtf8(kSheetItems[i]), 0);
        }
        return;
    }
    // m_cellMenu is set for as long as the menu is open. exec below keeps processing events, so a
    // second MenuStart can arrive in that time and must not stack another menu on top.
    if (kind != kCellArea || m_cellMenu)
        return;
    auto *menu = new QMenu(this);
    m_cellMenu = menu;
    menu->installEventFilter(this);
    const auto item = [this](QMenu *in, const QString &text, void (YDKExcelEdit::*run)()) {
        connect(in->addAction(text), &QAction::triggered, this, run);
    };
    item(menu, QStringLiteral("剪切"), &YDKExcelEdit::cutRange);
    item(menu, QStringLiteral("复制"), &YDKExcelEdit::copyRange);
    item(menu, QStringLiteral("粘贴"), &YDKExcelEdit::pasteRange);
    menu->addSeparator()->setVisible(false);
    // Goes through the ribbon's lock action instead of calling the command, so the entry does the
    // same as the button, including the change of its checked state.
    connect(menu->addAction(QStringLiteral("单元格锁定/解锁")), &QAction::triggered, this, [this] {
        if (m_edit.lock)
            m_edit.lock->trigger();
    });
    menu->addSeparator();
    item(menu, QStringLiteral("插入特殊符号"), &YDKExcelEdit::insertEudcSymbol);
    QMenu *marks = menu->addMenu(QStringLiteral("插入标记"));
    // The index is the mark number handed to insertMark, so the order has to stay line, box,
    // circle, tick, cross, triangle.
    const char *markTexts[] = {"横线", "方框", "圆形", "对勾", "叉号", "三角"};
    for (int i = 0; i < 6; ++i)
        connect(
            marks->addAction(QString::fromUtf8(markTexts[i])), &QAction::triggered, this, [this, i] { insertMark(i); });
    item(marks, QStringLiteral("删除标记"), &YDKExcelEdit::deleteMark);
    menu->addSeparator();
    item(menu, QStringLiteral("插入图片"), &YDKExcelEdit::showInsertImageWidget);
    item(menu, QStringLiteral("删除图片"), &YDKExcelEdit::deletePicture);
    menu->addSeparator();
    item(menu, QStringLiteral("设置单元格格式"), &YDKExcelEdit::showCellPropertyDialog);
    item(menu, QStringLiteral("清除单元格设置"), &YDKExcelEdit::clearCellFormat);
    item(menu, QStringLiteral("清除单元格内容"), &YDKExcelEdit::clearCellContent);
    item(menu, QStringLiteral("清除浮动图片"), &YDKExcelEdit::delFloatImageInCurTable);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("打印当前表")), &QAction::triggered, this, &YDKExcelEdit::printCurPage);
    // Blocks in a nested event loop until the menu closes. The delete that follows empties the
    // guarded m_cellMenu, which lets the next MenuStart build a fresh menu.
    menu->exec(QCursor::pos());
    // Deleted only now: an Alt press closes the menu from inside its own event loop.
    delete menu;
}

void YDKExcelEdit::onMenuCommandCell(int, int, int id)
{
    switch (id) {
    case 1050: insertSheetBefore(); break;
    case 1051: insertSheetAfter(); break;
    case 1052: copySheet(); break;
    case 1053: deleteSheet(); break;
    case 1054: renameSheet(); break;
    case 1055: sortSheets(); break;
    default: break;
    }
}

bool YDKExcelEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The modifiers must equal Alt exactly; Alt together with Ctrl or Shift goes on to the menu.
    // The menu is only closed here, as onMenuStartCell is still inside exec and deletes it
    // afterwards.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->modifiers() == Qt::AltModifier
        && m_cellMenu) {
        m_cellMenu->close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
