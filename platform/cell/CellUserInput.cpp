// The user's side of the control: clicks, typing, check toggles, drop-list picks, the Delete key
// and sheet tabs, each raising the events callers connect to. The view calls these for real input.
#include "CellClipboard.h"
#include "CellControl.h"
#include "CellFormula.h"
#include "CellLog.h"
#include "QAxWidget.h"

#include <algorithm>

namespace {

// The runner is a function-local static, built at the first call and empty until a setter fills
// it. It belongs to the program and not to a control, so one installed runner serves all controls;
// the four functions below work the same way.
CellControl::MenuRunner &menuRunner()
{
    static CellControl::MenuRunner runner;
    return runner;
}

CellControl::FormatDialogRunner &formatRunner()
{
    static CellControl::FormatDialogRunner runner;
    return runner;
}

CellControl::FormulaDialogRunner &formulaRunner()
{
    static CellControl::FormulaDialogRunner runner;
    return runner;
}

CellControl::SortDialogRunner &sortRunner()
{
    static CellControl::SortDialogRunner runner;
    return runner;
}

CellControl::MessageRunner &messageRunner()
{
    static CellControl::MessageRunner runner;
    return runner;
}

} // namespace

// An empty runner switches the dialog off: runFormatDialog tests it and returns before anything in
// the workbook changes. The formula and sort dialogs treat theirs alike.
void CellControl::setFormatDialogRunner(const FormatDialogRunner &runner)
{
    formatRunner() = runner;
}

void CellControl::setFormulaDialogRunner(const FormulaDialogRunner &runner)
{
    formulaRunner() = runner;
}

void CellControl::setSortDialogRunner(const SortDialogRunner &runner)
{
    sortRunner() = runner;
}

void CellControl::setMessageRunner(const MessageRunner &runner)
{
    messageRunner() = runner;
}

// With no runner installed the message goes to the log as a warning, so it is not lost where
// nobody can be shown a box.
void CellControl::showMessage(const QString &title, const QString &text)
{
    if (messageRunner())
        messageRunner()(title, text);
    else
        qCWarning(lcCell).noquote() << title << text;
}

// Without a menu runner a right click still raises MenuStart, but no MenuCommand follows.
void CellControl::setMenuRunner(const MenuRunner &runner)
{
    menuRunner() = runner;
}

// Tells only whether an edit may happen and raises nothing; callers report a refusal themselves.
// isCell is asked before the cell is read, so a position outside the sheet is answered with false.
// Under protectFormula a cell holding a formula is refused even when it is not locked.
bool CellControl::userMayEdit(int col, int row) const
{
    const CellSheet &s = m_book.sheets[m_cur];
    if (m_book.readOnly || !s.isCell(col, row) || userLocked(s.cell(col, row)))
        return false;
    return !(m_book.protectFormula && !s.cell(col, row).formula.isEmpty());
}

void CellControl::commitOpenEditor()
{
    if (!m_editorOpen)
        return;
    // Cleared before the commit: a call that comes back here while commitEdit runs finds no open
    // editor and does not commit the same text twice.
    m_editorOpen = false;
    commitEdit(m_editorSheet, m_editorCol, m_editorRow, m_editorText);
}

// Makes a cell the active one and stores the selection as given; it raises no event. A position
// inside a merged block becomes the block's top left cell: in a block over columns 2 to 3 and rows
// 2 to 3, (3, 3) becomes (2, 2). The result tells whether anything changed, so callers keep the
// old position beforehand and call raiseSelChanged only on true.
bool CellControl::moveActive(int col, int row, const CellRange &selection)
{
    const CellSheet &s = current();
    SheetView &v = m_views[m_cur];
    const int m = s.mergeAt(col, row);
    if (m >= 0) {
        col = s.merges[m].c1;
        row = s.merges[m].r1;
    }
    const bool changed = v.col != col || v.row != row || !(v.selection == selection);
    v.col = col;
    v.row = row;
    v.selection = selection;
    return changed;
}

// The new position is read from the current sheet's view, so this must come after moveActive or
// after the change of m_cur; the old one has to be saved by the caller.
void CellControl::raiseSelChanged(int oldCol, int oldRow)
{
    const SheetView &v = m_views[m_cur];
    QVariantList args {oldCol, oldRow, v.col, v.row};
    fire("SelChanged(int,int,int,int)", args);
}

// One whole typed edit: opens the editor with the text in place of the cell's content, commits it
// and moves one row down. A cell that refuses the editor ends it with nothing committed.
void CellControl::userEdit(int col, int row, const QString &text)
{
    if (!userStartEdit(col, row, text, true))
        return;
    userCommitEditor(0, 1);
}

void CellControl::raiseEditRefused(int col, int row, RefusedAction action)
{
    QVariantList args {col, row, m_cur, int(action)};
    fire("EditRefused(int,int,int,int)", args);
}

// Asks before the action touches anything, so one locked cell with content stops the whole range.
// One event is raised, for the first such cell, however many there are.
bool CellControl::refusedByLock(const CellRange &range, RefusedAction action)
{
    int col = 0, row = 0;
    if (!lockedChange(range, clearsContent, &col, &row))
        return false;
    raiseEditRefused(col, row, action);
    return true;
}

// Clears a copy and compares it with the cell. A locked cell with nothing to clear gives false and
// so does not stop a cut over it.
bool CellControl::clearsContent(int, int, const Cell &cell)
{
    Cell cleared = cell;
    cleared.clearContent();
    return cleared != cell;
}

// Searches row by row, left to right, for the first locked cell that the action would alter, as
// the changes function judges it. Positions that are no cells are passed over. col and row are
// written only when the result is true.
bool CellControl::lockedChange(
    const CellRange &range, const std::function<bool(int, int, const Cell &)> &changes, int *col, int *row) const
{
    const CellSheet &s = m_book.sheets[m_cur];
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            if (!s.isCell(c, r) || !userLocked(s.cell(c, r)) || !changes(c, r, s.cell(c, r)))
                continue;
            *col = c;
            *row = r;
            return true;
        }
    }
    return false;
}

// Opens the editor on a cell, with the typed text (replace) or with what the cell holds. The first
// check comes before commitOpenEditor, so a refused start leaves an editor open elsewhere as it
// was. A locked cell raises EditRefused; a read-only workbook or a protected formula is refused
// without an event.
bool CellControl::userStartEdit(int col, int row, const QString &text, bool replace)
{
    if (!userMayEdit(col, row)) {
        const CellSheet &s = m_book.sheets[m_cur];
        if (!m_book.readOnly && s.isCell(col, row) && userLocked(s.cell(col, row)))
            raiseEditRefused(col, row);
        return false;
    }
    commitOpenEditor();
    // The user went to the cell before typing.
    const int fromCol = m_views[m_cur].col, fromRow = m_views[m_cur].row;
    if (moveActive(col, row, {col, row, col, row}))
        raiseSelChanged(fromCol, fromRow);
    // A handler may have moved on or locked the cell meanwhile.
    const SheetView &v = m_views[m_cur];
    // Asked again of the view as it stands after the handlers ran. The editor opens on the active
    // cell they left, which need not be the col and row passed in.
    if (!userMayEdit(v.col, v.row)) {
        if (!m_book.readOnly && userLocked(current().cell(v.col, v.row)))
            raiseEditRefused(v.col, v.row);
        return false;
    }
    const Cell &cell = current().cell(v.col, v.row);
    m_editorOpen = true;
    m_editorSheet = m_cur;
    m_editorCol = v.col;
    m_editorRow = v.row;
    // Without replace a formula cell shows its formula and not its result, so committing an
    // untouched editor does not put the result in the formula's place.
    m_editorText = replace ? text : (cell.formula.isEmpty() ? cell.text : cell.formula);
    m_editorTyped = replace;
    notifyView();
    // Only a typed start differs from what the cell holds; opening the editor on the cell's own
    // content is no change yet.
    if (replace)
        raiseEditChanged();
    return true;
}

void CellControl::userSetEditorText(const QString &text)
{
    if (!m_editorOpen || m_editorText == text)
        return;
    m_editorText = text;
    raiseEditChanged();
}

// Carries the editor's own sheet and cell, not the current ones. It is raised on cancelling too,
// when the editor is already closed. m_eventDepth stays raised for as long as the handler runs.
void CellControl::raiseEditChanged()
{
    if (!m_host)
        return;
    QVariantList args {m_editorCol, m_editorRow, m_editorSheet};
    ++m_eventDepth;
    m_host->fireEvent(QByteArrayLiteral("EditChanged(int,int,int)"), args);
    --m_eventDepth;
}

// The workbook as it would be if the open editor's text were committed now, in a copy; m_book
// keeps its cells. Formulas are brought up to date first, so the copy holds current results even
// when it is returned early: with no editor open, with a cell that is gone, or with unchanged
// text.
CellWorkbook CellControl::workbookWithEditorText()
{
    ensureFormulas();
    CellWorkbook book = m_book;
    const CellSheet *shown = m_editorOpen ? sheetAt(m_editorSheet) : nullptr;
    if (!shown || !shown->isCell(m_editorCol, m_editorRow))
        return book;
    const Cell &now = shown->cell(m_editorCol, m_editorRow);
    // A formula is stored only once a handler allowed it at the commit: until then the cell
    // keeps what it holds (a formula cell opened with F2 among them).
    if (m_editorText == (now.formula.isEmpty() ? now.text : now.formula) || m_editorText.startsWith(QLatin1Char('=')))
        return book;
    // The copy shares the workbook's data but for the sheet and row of the cell.
    CellSheet &sheet = book.sheets[m_editorSheet];
    Cell &cell = sheet.cell(m_editorCol, m_editorRow);
    // The old content goes first, so that no number or formula of the cell stays behind beside the
    // new text.
    cell.clearContent();
    cell.text = m_editorText;
    for (CellSheet &s : book.sheets)
        CellFormula::recompute(s);
    return book;
}

// Commits at the user's wish and then moves by dc columns and dr rows; 0, 0 stays on the cell.
// Unlike commitOpenEditor it leaves m_editorOpen set when it calls commitEdit, so a refused
// formula can stay in the editor. If the current sheet changed during the commit, the cursor is
// not moved, since the step was meant for the sheet edited.
void CellControl::userCommitEditor(int dc, int dr)
{
    if (!m_editorOpen)
        return;
    const int sheet = m_editorSheet;
    // The cursor moves on after the commit, unless a typed formula was refused: the editor then
    // keeps it for the user to mend.
    if (!commitEdit(sheet, m_editorCol, m_editorRow, m_editorText, true) || m_cur != sheet)
        return;
    if (dc != 0 || dr != 0)
        userMove(dc, dr, false);
}

void CellControl::userCancelEditor()
{
    if (!m_editorOpen)
        return;
    // Closed before the event is raised: a handler that asks workbookWithEditorText then gets the
    // stored cell and not the text just dropped.
    m_editorOpen = false;
    notifyView();
    raiseEditChanged();
}

void CellControl::userMove(int dc, int dr, bool extend)
{
    CellSheet &s = current();
    if (s.selectMode == 0 || s.rows == 0 || s.cols == 0)
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    const int oldCol = v.col, oldRow = v.row;
    if (extend) {
        // The far corner of the selection moves; the active cell stays.
        const CellRange &sel = v.selection;
        // The far corner is the edge opposite the active cell. With the active cell in column 2
        // and columns 2 to 5 selected, it is 5, and dc = 1 makes it 6; with columns 1 to 2
        // selected it is 1, and dc = -1 gives 0, held at 1.
        int farCol = sel.c1 == v.col ? sel.c2 : sel.c1;
        int farRow = sel.r1 == v.row ? sel.r2 : sel.r1;
        farCol = std::max(1, std::min(s.cols, farCol + dc));
        farRow = std::max(1, std::min(s.rows, farRow + dr));
        userSelect(v.col, v.row, farCol, farRow);
        return;
    }
    // Steps leave a merged block from its edge and skip hidden rows and columns.
    int col = v.col, row = v.row;
    const int m = s.mergeAt(col, row);
    if (m >= 0) {
        // Only steps right and down need the far edge: moveActive keeps the active cell at a
        // block's top left, so left and up start from the edge already. From a block over columns
        // 2 to 4, dc = 1 starts at 4 and reaches 5.
        if (dc > 0)
            col = s.merges[m].c2;
        if (dr > 0)
            row = s.merges[m].r2;
    }
    // Takes abs(by) steps and counts visible places only. From 3 with 4 hidden, by = 1 gives 5.
    // Where nothing visible is left before the sheet's edge, it stops at the last visible place
    // reached, or stays where it began.
    auto step = [](int at, int by, int last, const QVector<bool> &hidden) {
        const int dir = by > 0 ? 1 : -1;
        int moved = at;
        for (int k = 0, n = std::abs(by); k < n; ++k) {
            int next = moved + dir;
            while (next >= 1 && next <= last && hidden[next])
                next += dir;
            if (next < 1 || next > last)
                break;
            moved = next;
        }
        return moved;
    };
    if (dc != 0)
        col = step(col, dc, s.cols, s.colHidden);
    if (dr != 0)
        row = step(row, dr, s.rows, s.rowHidden);
    // A step that lands in a merged block selects the whole block, and moveActive puts the active
    // cell at its top left.
    const int block = s.mergeAt(col, row);
    const CellRange target = block >= 0 ? s.merges[block] : CellRange {col, row, col, row};
    if (moveActive(col, row, target))
        raiseSelChanged(oldCol, oldRow);
}

void CellControl::userCopy()
{
    // Committed first, so that the copy takes the text just typed and not what the cell held
    // before.
    commitOpenEditor();
    copyRange(m_views[m_cur].selection, false);
}

void CellControl::userCut()
{
    commitOpenEditor();
    if (m_book.readOnly)
        return;
    const CellRange selection = m_views[m_cur].selection;
    // A refused cut keeps the clipboard too: a paste of it elsewhere would copy, not move.
    if (refusedByLock(selection, RefusedCut))
        return;
    // The undo step opens before copyRange clears the cells, so it keeps the content that the cut
    // takes away. The cells changed are gathered during the cut and reported after it.
    beginUserStep();
    QVector<QPoint> changed;
    copyRange(selection, true, &changed);
    m_formulasDirty = true;
    raiseChanged(changed);
}

void CellControl::userPaste()
{
    commitOpenEditor();
    if (m_book.readOnly)
        return;
    const int col = m_views[m_cur].col, row = m_views[m_cur].row;
    // A refused block leaves the history as it was: the step opens only for a paste.
    CellClipboard::Block block;
    // The block is read and checked here as a whole, before the step opens, and pasteAt then
    // writes that same block.
    if (!takePaste(col, row, block))
        return;
    beginUserStep();
    QVector<QPoint> changed;
    pasteAt(col, row, block, &changed);
    m_formulasDirty = true;
    raiseChanged(changed);
}

void CellControl::userUndo()
{
    commitOpenEditor();
    if (m_book.readOnly)
        return; // the user may not change a read-only workbook, not even back
    // Copied after the open editor was committed, so the typed text belongs to the state before
    // the undo. raiseChangedSince gets this copy to find what differs, and is called only when
    // Undo answers 1.
    const CellWorkbook before = m_book;
    QVariantList none;
    if (invoke("Undo()", none).toInt() == 1)
        raiseChangedSince(before, true);
}

void CellControl::userRedo()
{
    commitOpenEditor();
    if (m_book.readOnly)
        return;
    const CellWorkbook before = m_book;
    QVariantList none;
    if (invoke("Redo()", none).toInt() == 1)
        raiseChangedSince(before, true);
}

bool CellControl::userMayMoveFloatImage(const QString &name) const
{
    // Movable also in a read-only workbook unless the image was locked.
    for (const CellFloatImage &f : m_book.sheets[m_cur].floats) {
        // An image without attribute 4 counts as movable. A name that no image of the current
        // sheet bears gives false below, which also ends userMoveFloatImage and
        // userDeleteFloatImage.
        if (f.name == name)
            return f.attributes.value(4, true);
    }
    return false;
}

void CellControl::userMoveFloatImage(const QString &name, int left, int top, int width, int height)
{
    if (!userMayMoveFloatImage(name))
        return;
    const QVector<CellFloatImage> &floats = m_book.sheets[m_cur].floats;
    for (int k = 0; k < floats.size(); ++k) {
        if (floats[k].name != name)
            continue;
        // The snapshot first: references taken before it would write into the undo step.
        beginUserStep();
        CellSheet &s = current();
        CellFloatImage &f = s.floats[k];
        // The pixel position is turned into an anchor cell and an offset within it. A place left
        // of or above the sheet is held at 0, and a size is at least 1 pixel: left = -5 becomes 0
        // and width = 0 becomes 1.
        s.cellAtPx(std::max(0, left), std::max(0, top), &f.anchorCol, &f.anchorRow, &f.dx, &f.dy);
        f.width = std::max(1, width);
        f.height = std::max(1, height);
        notifyView();
        return;
    }
}

void CellControl::userDeleteFloatImage(const QString &name)
{
    if (!userMayMoveFloatImage(name))
        return;
    CellSheet &s = current();
    for (int k = 0; k < s.floats.size(); ++k) {
        if (s.floats[k].name != name)
            continue;
        beginUserStep();
        s.floats.remove(k);
        SheetView &v = m_views[m_cur];
        // Later images move down one place in the list, and a cursor beyond the removed one
        // follows: with image 1 removed, cursor 3 becomes 2. A cursor at or before it stays.
        if (v.floatCursor > k)
            --v.floatCursor;
        notifyView();
        return;
    }
}

// The first corner becomes the active cell and the second is the opposite corner, in any
// direction. If either is no cell, nothing happens and an open editor stays open.
void CellControl::userSelect(int c1, int r1, int c2, int r2)
{
    CellSheet &s = current();
    if (!s.isCell(c1, r1) || !s.isCell(c2, r2) || s.selectMode == 0)
        return;
    commitOpenEditor();
    CellRange range {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
    // A selection takes in every merged block it touches.
    for (bool grown = true; grown;) {
        grown = false;
        for (const CellRange &m : qAsConst(s.merges)) {
            if (m.intersects(range)) {
                const CellRange before = range;
                range = {std::min(before.c1, m.c1), std::min(before.r1, m.r1), std::max(before.c2, m.c2),
                    std::max(before.r2, m.r2)};
                grown = grown || !(before == range);
            }
        }
    }
    const SheetView &v = m_views[m_cur];
    const int oldCol = v.col, oldRow = v.row;
    if (moveActive(c1, r1, range))
        raiseSelChanged(oldCol, oldRow);
}

// kind tells what was clicked: 1 a cell, 2 a row's header, 3 a column's header, 4 the corner that
// selects the whole sheet. Other kinds move nothing. SelChanged comes first and only if something
// moved; MouseLClick follows in either case, also where selectMode 0 forbids selecting.
void CellControl::userClick(int col, int row, int kind)
{
    CellSheet &s = current();
    if (kind == 1 && !s.isCell(col, row))
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    const int oldCol = v.col, oldRow = v.row;
    bool moved = false;
    if (s.selectMode != 0) {
        if (kind == 1) {
            const int m = s.mergeAt(col, row);
            moved = moveActive(col, row, m >= 0 ? s.merges[m] : CellRange {col, row, col, row});
        } else if (kind == 2 && row >= 1 && row <= s.rows && s.cols > 0) {
            moved = moveActive(1, row, {1, row, s.cols, row});
        } else if (kind == 3 && col >= 1 && col <= s.cols && s.rows > 0) {
            moved = moveActive(col, 1, {col, 1, col, s.rows});
        } else if (kind == 4 && s.rows > 0 && s.cols > 0) {
            moved = moveActive(1, 1, {1, 1, s.cols, s.rows});
        }
    }
    if (moved)
        raiseSelChanged(oldCol, oldRow);
    // For anything but a cell the handler gets the active cell as it is now, after the move and
    // the SelChanged handler, not the col and row passed in.
    QVariantList args {kind == 1 ? col : m_views[m_cur].col, kind == 1 ? row : m_views[m_cur].row, kind};
    fire("MouseLClick(int,int,int)", args);
}

void CellControl::userRightClick(int col, int row, int kind)
{
    CellSheet &s = current();
    if (kind == 1 && !s.isCell(col, row))
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    // A click inside the selection keeps it, so that a menu command can work on all of it; a click
    // outside first selects the cell or its merged block.
    if (kind == 1 && s.selectMode != 0 && !v.selection.contains(col, row)) {
        const int oldCol = v.col, oldRow = v.row;
        const int m = s.mergeAt(col, row);
        if (moveActive(col, row, m >= 0 ? s.merges[m] : CellRange {col, row, col, row}))
            raiseSelChanged(oldCol, oldRow);
    }
    const int c = kind == 1 ? col : m_views[m_cur].col, r = kind == 1 ? row : m_views[m_cur].row;
    m_menuItems.clear();
    // Collecting is on only while MenuStart runs, and only for kind 5, the kind userSwitchSheet
    // reports for a sheet tab.
    m_collectingMenu = kind == 5;
    QVariantList args {c, r, kind};
    fire("MenuStart(int,int,int)", args);
    m_collectingMenu = false;
    // Taken out of the member before the menu runs, so that another right click handled meanwhile
    // starts from an empty list and cannot alter this one. A negative id from the runner means no
    // command.
    const QVector<QPair<int, QString>> items = m_menuItems;
    m_menuItems.clear();
    if (items.isEmpty() || !menuRunner())
        return;
    const int id = menuRunner()(items);
    if (id < 0)
        return;
    QVariantList command {c, r, id};
    fire("MenuCommand(int,int,int)", command);
}

void CellControl::userToggleCheck(int col, int row)
{
    if (!userMayEdit(col, row) || current().cell(col, row).type != 4)
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    const int oldCol = v.col, oldRow = v.row;
    if (moveActive(col, row, {col, row, col, row}))
        raiseSelChanged(oldCol, oldRow);
    beginUserStep(false); // a tick is the cell's value
    Cell &cell = current().cell(col, row);
    // Read before the content is cleared. A cell without a number is judged by its text: " 1 "
    // counts as ticked and becomes 0, while an empty or unreadable text gives 0 and becomes 1.
    const double now = cell.hasNumber ? cell.number : cell.text.trimmed().toDouble();
    cell.clearContent();
    cell.number = now != 0 ? 0 : 1;
    cell.hasNumber = true;
    cell.text = QString::number(int(cell.number));
    m_formulasDirty = true;
    // Kept before the events, since a CheckCellChanged handler may switch sheets and ChangeCell
    // must still name the sheet of the tick.
    const int sheet = m_cur;
    QVariantList args {col, row};
    fire("CheckCellChanged(int,int)", args);
    QVariantList changed {col, row, sheet};
    fire("ChangeCell(int,int,int)", changed);
    raiseChangesDone();
}

void CellControl::userPickDropItem(int col, int row, int item)
{
    if (!userMayEdit(col, row) || !current().cell(col, row).hasDropList)
        return;
    QString list = current().cell(col, row).dropList;
    list.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The break after the last item adds no item: "A\r\nB\r\n" gives A and B, so item may be 0 or
    // 1. An empty list gives no items, while an empty line between two others remains one.
    QStringList items = list.split(QLatin1Char('\n'));
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    if (item < 0 || item >= items.size())
        return;
    commitOpenEditor();
    const int fromCol = m_views[m_cur].col, fromRow = m_views[m_cur].row;
    if (moveActive(col, row, {col, row, col, row}))
        raiseSelChanged(fromCol, fromRow);
    // A pick is committed by the same commitEdit as typed text, but without opening the editor.
    commitEdit(m_cur, col, row, items[item]);
}

// The editor is committed and the old position read while the old sheet is still current.
// SelChanged then pairs the old sheet's position with the new sheet's, and is raised even if the
// two are equal, followed by a click of kind 5. No undo step is opened.
void CellControl::userSwitchSheet(int sheet)
{
    if (sheet < 0 || sheet >= m_book.sheets.size() || sheet == m_cur)
        return;
    commitOpenEditor();
    const int oldCol = m_views[m_cur].col, oldRow = m_views[m_cur].row;
    m_cur = sheet;
    m_bestSheet = sheet;
    raiseSelChanged(oldCol, oldRow);
    QVariantList args {m_views[m_cur].col, m_views[m_cur].row, 5};
    fire("MouseLClick(int,int,int)", args);
}

void CellControl::runFormatDialog()
{
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    if (m_book.readOnly || !formatRunner() || !current().isCell(v.col, v.row))
        return;
    // The active cell's format, as the dialog starts with it. It is kept apart from the dialog's
    // own copy, since the comparison of the two tells below which fields the user changed.
    const CellFormat initial = current().cell(v.col, v.row).format;
    FormatDialog dialog {initial, 0, m_book.fonts, m_book.palette, m_book.defaultFont, m_book.defaultFontSize};
    if (!formatRunner()(dialog))
        return;
    const CellFormat chosen = dialog.format;
    const int border = dialog.border;
    beginUserStep();
    // Only what the user changed reaches the cells: a selection of mixed formats keeps the rest.
    const int sheet = m_cur;
    const CellRange r = m_views[m_cur].selection;
    QVector<QPair<int, int>> changed;
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= r.c2; ++col) {
            if (!current().isCell(col, row))
                continue;
            Cell &cell = current().cell(col, row);
            // The lock is part of the dialog, so a locked cell can be unlocked here.
            if (userLocked(cell) && chosen.input == initial.input)
                continue;
            const CellFormat before = cell.format;
            CellFormat &f = cell.format;
            if (chosen.font != initial.font)
                f.font = chosen.font;
            if (chosen.fontSize != initial.fontSize)
                f.fontSize = chosen.fontSize;
            if (chosen.fontStyle != initial.fontStyle)
                f.fontStyle = chosen.fontStyle;
            if (chosen.align != initial.align)
                f.align = chosen.align;
            if (chosen.textStyle != initial.textStyle)
                f.textStyle = chosen.textStyle;
            if (chosen.numType != initial.numType)
                f.numType = chosen.numType;
            if (chosen.backColor != initial.backColor)
                f.backColor = chosen.backColor;
            if (chosen.input != initial.input)
                f.setInputMode(chosen.input);
            bool edges = false;
            if (border > 0) {
                // Every edge of the cell, as the all-borders choice of DrawGridLine.
                const CellBorder line = border >= 2 && border <= 12 ? CellBorder {border, -1} : CellBorder();
                CellSheet &s = current();
                // Read before they are overwritten, to tell whether the cell changed. Edges are
                // shared with the neighbours: cell (2, 3) has vertical edges 2 and 3 and
                // horizontal edges 3 and 4, and vertical edge 3 is also the left edge of cell (3,
                // 3).
                const CellBorder old[4]
                    = {s.edge(CellSheet::Vertical, col, row), s.edge(CellSheet::Vertical, col + 1, row),
                        s.edge(CellSheet::Horizontal, col, row), s.edge(CellSheet::Horizontal, col, row + 1)};
                s.setEdge(CellSheet::Vertical, col, row, line);
                s.setEdge(CellSheet::Vertical, col + 1, row, line);
                s.setEdge(CellSheet::Horizontal, col, row, line);
                s.setEdge(CellSheet::Horizontal, col, row + 1, line);
                edges = !(old[0] == line && old[1] == line && old[2] == line && old[3] == line);
            }
            if (f != before || edges)
                changed.append({col, row});
        }
    }
    // Raised only after all cells are written, so a handler sees the finished selection and cannot
    // disturb the loop above. The sheet was saved before, as a handler may switch to another.
    for (const auto &cell : qAsConst(changed)) {
        QVariantList args {cell.first, cell.second, sheet};
        fire("ChangeCell(int,int,int)", args);
    }
    if (!changed.isEmpty())
        raiseChangesDone();
}

// Works on the cell passed in, which need not be the active one, and leaves the selection as it
// is. A dialog that returns false changes nothing and opens no undo step.
void CellControl::runFormulaDialog(int col, int row)
{
    commitOpenEditor();
    if (m_book.readOnly || !formulaRunner() || !current().isCell(col, row))
        return;
    QString formula = current().cell(col, row).formula;
    if (!formulaRunner()(formula))
        return;
    // The sign may be left out in the dialog: "SUM(A1:A2)" is stored as "=SUM(A1:A2)".
    if (!formula.startsWith(QLatin1Char('=')))
        formula.prepend(QLatin1Char('='));
    beginUserStep();
    // Stored without asking AllowInputFormula: the ribbon's formula command works while typed
    // formulas are refused.
    Cell &cell = current().cell(col, row);
    cell.clearContent();
    cell.formula = formula;
    m_formulasDirty = true;
    // Calculated before the event, so that a ChangeCell handler reads the new result.
    ensureFormulas();
    QVariantList args {col, row, m_cur};
    fire("ChangeCell(int,int,int)", args);
    raiseChangesDone();
}

void CellControl::runSortDialog()
{
    // Emptied first, so that after a cancelled or ignored sort no earlier order is left to be
    // taken for this one.
    m_lastSortOrder.clear();
    commitOpenEditor();
    if (m_book.readOnly || !sortRunner())
        return;
    QStringList labels;
    QVector<int> order;
    for (int i = 0; i < m_book.sheets.size(); ++i) {
        labels << m_book.sheets[i].label;
        // order[i] is the present index of the sheet that shall stand at place i; it starts as the
        // order in force.
        order << i;
    }
    if (!sortRunner()(labels, order))
        return;
    // Anything but a permutation of the sheets is ignored.
    QVector<int> check = order;
    // Sorted, a permutation reads 0, 1, 2 and so on: {2, 0, 1} passes, {0, 0, 2} fails at place 1.
    // A list too short, such as {0, 1} for three sheets, passes the loop and is caught by its
    // size.
    std::sort(check.begin(), check.end());
    for (int i = 0; i < check.size(); ++i) {
        if (check[i] != i)
            return;
    }
    if (check.size() != m_book.sheets.size())
        return;
    beginUserStep();
    // Built aside, as the indices in order refer to the old places. The views are moved along with
    // the sheets because m_cur indexes both lists.
    QVector<CellSheet> sheets;
    QVector<SheetView> views;
    for (int i : qAsConst(order)) {
        sheets.append(m_book.sheets[i]);
        views.append(m_views[i]);
    }
    m_book.sheets = sheets;
    m_views = views;
    // With order {2, 0, 1} and sheet 0 current, 0 stands at place 1, so m_cur becomes 1.
    m_cur = order.indexOf(m_cur); // the current sheet follows its sheet
    m_bestSheet = m_cur;
    m_lastSortOrder = order;
    noteStructure(0, 7, 0, 1, order);
}
