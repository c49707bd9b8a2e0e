// Editing through calls: the in-cell editor, clearing, the clipboard, undo, the built-in
// dialogs and the sheet-tab menu.
#include "CellOperations_p.h"

#include "CellClipboard.h"

#include <QHash>

#include <algorithm>

#include <new>

struct CellOperations::Editing
{
    // (col, row): opens the editor on the cell, which becomes active, with its formula or text.
    static QVariant startEdit(CellControl &x, CellArgs &a)
    {
        const int c = a.i(0), r = a.i(1);
        if (!moveTo(x, c, r))
            return 0;
        const Cell &cell = x.current().cell(c, r);
        x.m_editorOpen = true;
        x.m_editorSheet = x.m_cur;
        x.m_editorCol = c;
        x.m_editorRow = r;
        x.m_editorText = cell.formula.isEmpty() ? cell.text : cell.formula;
        x.m_editorTyped = false;
        return 1;
    }

    // Said by a MouseDClick handler that acted on the double click: the control then opens no
    // editor of its own. 0 outside a double click.
    static QVariant takeMouseDClick(CellControl &x, CellArgs &)
    {
        if (!x.m_inDClick)
            return 0;
        x.m_dclickTaken = true;
        return 1;
    }

    // Said by an EditFinish handler that refused the value: the cursor stays on the cell after the
    // commit. 0 outside an edit's commit.
    static QVariant keepEditCell(CellControl &x, CellArgs &)
    {
        if (!x.m_commit.alive)
            return 0;
        x.m_commit.keepCursor = true;
        return 1;
    }

    static QVariant saveEdit(CellControl &x, CellArgs &)
    {
        if (!x.m_editorOpen)
            return 0;
        x.commitEdit(x.m_editorSheet, x.m_editorCol, x.m_editorRow, x.m_editorText);
        return 1;
    }

    // (bits) over the selection: 1 contents, 8 formats and borders.
    static QVariant clear(CellControl &x, CellArgs &a) { return done(x.clearSelection(a.i(0), nullptr)); }

    // (c1, r1, c2, r2) on the current sheet.
    static QVariant copyRange(CellControl &x, CellArgs &a)
    {
        return done(x.copyRange(ordered(a.i(0), a.i(1), a.i(2), a.i(3)), false));
    }

    static QVariant cutRange(CellControl &x, CellArgs &a)
    {
        if (x.m_book.readOnly)
            return 0;
        const CellRange range = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
        if (CellOperations::inside(x.current(), range) && x.refusedByLock(range, CellControl::RefusedCut))
            return 0;
        return done(x.copyRange(range, true));
    }

    // (col, row, …): the copied block's top-left lands on the cell. A refused block opens no undo
    // step.
    static QVariant paste(CellControl &x, CellArgs &a)
    {
        CellClipboard::Block block;
        if (x.m_book.readOnly || !x.takePaste(a.i(0), a.i(1), block))
            return 0;
        x.beforeChange();
        x.m_formulasDirty = true;
        return done(x.pasteAt(a.i(0), a.i(1), block, nullptr));
    }

    // (col, row) of the range an AllowPaste or a paste's EditRefused names: the text the paste
    // would put there; empty outside those events.
    static QVariant pasteString(CellControl &x, CellArgs &a)
    {
        const CellClipboard::Block *block = x.m_askedPaste;
        if (!block)
            return QString();
        const int c = a.i(0) - x.m_askedCol, r = a.i(1) - x.m_askedRow;
        if (c < 0 || r < 0 || c >= block->cols || r >= block->rows)
            return QString();
        return block->rich ? block->cells.at(r * block->cols + c).text : block->textAt(c, r);
    }

    // (): the cells (QPoint column, row) of the range an AllowPaste names that are locked and
    // that the paste would change, in reading order; empty outside that event.
    static QVariant pasteLockedCells(CellControl &x, CellArgs &)
    {
        QVariantList cells;
        if (x.m_askedLocked) {
            for (const QPoint &cell : *x.m_askedLocked)
                cells.append(cell);
        }
        return cells;
    }

    // (id, text, …). Only while a sheet-tab MenuStart is being handled: items for the menu shown
    // after it.
    static QVariant addPopMenu(CellControl &x, CellArgs &a)
    {
        if (!x.m_collectingMenu)
            return 0;
        x.m_menuItems.append({a.i(0), a.s(1)});
        return 1;
    }

    static QVariant cellPropertyDlg(CellControl &x, CellArgs &)
    {
        x.runFormatDialog();
        return 1;
    }

    static QVariant formulaWizard(CellControl &x, CellArgs &a)
    {
        x.runFormulaDialog(a.i(0), a.i(1));
        return 1;
    }

    static QVariant sortStyleSheetDlg(CellControl &x, CellArgs &)
    {
        x.runSortDialog();
        return 1;
    }

    // The former sheet indexes in the order the last sort dialog left them; empty after a cancel.
    static QVariant sheetSortOrder(CellControl &x, CellArgs &)
    {
        QVariantList order;
        for (int i : qAsConst(x.m_lastSortOrder))
            order.append(i);
        return order;
    }

    static QVariant enableUndo(CellControl &x, CellArgs &a) { return store(x.m_undoOn, a.i(0) != 0); }

    static QVariant discardUndo(CellControl &x, CellArgs &)
    {
        x.closeStep();
        x.m_undo.clear();
        x.m_redo.clear();
        return 1;
    }

    // A count that grows with every change of the document (calls, the user's edits, undo and
    // loads): equal counts mean the document was not touched in between.
    static QVariant changeCount(CellControl &x, CellArgs &) { return qulonglong(x.m_contentGeneration); }

    // Restores the last workbook of one history, keeping the present one in the other. A step
    // still open is closed first, so one that changed nothing is gone before it could be undone.
    static QVariant step(CellControl &x, QVector<CellControl::Step> &from, QVector<CellControl::Step> &to, bool undo)
    {
        x.closeStep();
        while (!from.isEmpty() && from.last().book == x.m_book)
            from.removeLast();
        if (from.isEmpty())
            return 0;
        CellControl::Step taken = from.takeLast();
        const CellWorkbook present = x.m_book;
        x.replayStep(taken, undo);
        to.append({present, taken.lines});
        x.foldUntilTurnEnd();
        x.holdReplayedPictures(present);
        x.raiseLines(taken.lines, undo);
        return 1;
    }
    static QVariant undo(CellControl &x, CellArgs &) { return step(x, x.m_undo, x.m_redo, true); }
    static QVariant redo(CellControl &x, CellArgs &) { return step(x, x.m_redo, x.m_undo, false); }
};

CellOperations::Table CellOperations::editing()
{
    return {
        {"StartEdit", 2, Reads, &Editing::startEdit},
        {"TakeMouseDClick", 0, Reads, &Editing::takeMouseDClick},
        {"KeepEditCell", 0, Reads, &Editing::keepEditCell},
        {"SaveEdit", 0, Reads, &Editing::saveEdit},
        {"Clear", 1, Changes, &Editing::clear},
        {"CopyRange", 4, Reads, &Editing::copyRange},
        {"CutRange", 4, Changes, &Editing::cutRange},
        {"Paste", 5, Reads, &Editing::paste},
        {"GetPasteString", 2, Reads, &Editing::pasteString},
        {"GetPasteLockedCells", 0, Reads, &Editing::pasteLockedCells},
        {"AddPopMenu", 3, Reads, &Editing::addPopMenu},
        {"CellPropertyDlg", 0, Reads, &Editing::cellPropertyDlg},
        {"FormulaWizard", 2, Reads, &Editing::formulaWizard},
        {"SortStyleSheetDlg", 0, Reads, &Editing::sortStyleSheetDlg},
        {"GetSheetSortOrder", 0, Reads, &Editing::sheetSortOrder},
        {"EnableUndo", 1, Reads, &Editing::enableUndo},
        {"DiscardUndo", 0, Reads, &Editing::discardUndo},
        {"GetChangeCount", 0, Reads, &Editing::changeCount},
        {"Undo", 0, Reads, &Editing::undo},
        {"Redo", 0, Reads, &Editing::redo},
    };
}

bool CellControl::copyRange(const CellRange &range, bool cut, QVector<QPoint> *changed)
{
    CellSheet &s = current();
    if (!CellOperations::inside(s, range))
        return false;
    CellClipboard::Block block;
    block.cols = range.c2 - range.c1 + 1;
    block.rows = range.r2 - range.r1 + 1;
    block.rich = true;
    block.pictures = m_book.pictures;
    QVector<QStringList> texts;
    for (int r = range.r1; r <= range.r2; ++r) {
        QStringList line;
        for (int c = range.c1; c <= range.c2; ++c) {
            block.cells.append(s.cell(c, r));
            line << s.cell(c, r).text;
        }
        texts << line;
    }
    CellClipboard::put(block, CellClipboard::textOf(texts));
    if (cut) {
        for (int r = range.r1; r <= range.r2; ++r) {
            for (int c = range.c1; c <= range.c2; ++c) {
                Cell &cell = s.cell(c, r);
                if (userLocked(cell))
                    continue;
                const Cell before = cell;
                cell.clearContent();
                if (changed && cell != before)
                    changed->append(QPoint(c, r));
            }
        }
    }
    return true;
}

namespace {

const QString kPasteTitle = QStringLiteral("粘贴");
const QString kNoMemory = QStringLiteral("内存不足，没有粘贴。");

} // namespace

bool CellControl::takePaste(int c0, int r0, CellClipboard::Block &block)
{
    const CellSheet &s = current();
    if (!s.isCell(c0, r0))
        return false;
    // Memory running out while the text is read or made into cells refuses the paste; the
    // program and every other edit go on.
    try {
        if (!CellClipboard::take(block))
            return false;
        const QString refused = CellClipboard::refusal(block, s.rows - r0 + 1, s.cols - c0 + 1);
        if (!refused.isEmpty()) {
            block = CellClipboard::Block();
            showMessage(kPasteTitle, refused);
            return false;
        }
        if (!block.rich)
            CellClipboard::makeTextCells(block);
    } catch (const std::bad_alloc &) {
        block = CellClipboard::Block();
        showMessage(kPasteTitle, kNoMemory);
        return false;
    }
    // A lock refuses the whole block: landing around it would leave a part of what was copied.
    // Every locked cell the block would change, in reading order.
    const CellRange target {c0, r0, c0 + block.cols - 1, r0 + block.rows - 1};
    QVector<QPoint> locked;
    {
        const CellSheet &s = current();
        for (int r = target.r1; r <= target.r2; ++r) {
            for (int c = target.c1; c <= target.c2; ++c) {
                if (!s.isCell(c, r) || !userLocked(s.cell(c, r)))
                    continue;
                const bool changes = block.rich ? !(block.cells.at((r - r0) * block.cols + c - c0) == s.cell(c, r))
                                                : block.textAt(c - c0, r - r0) != s.cell(c, r).text;
                if (changes)
                    locked.append(QPoint(c, r));
            }
        }
    }
    // The program knows what its form takes where: one question decides the block, its locks
    // (GetPasteLockedCells) among the rest, and a handler that refuses it says why, naming every
    // refused value (GetPasteString) at once.
    m_askedPaste = &block;
    m_askedLocked = &locked;
    m_askedCol = c0;
    m_askedRow = r0;
    QVariantList ask {target.c1, target.r1, target.c2, target.r2, 1};
    fire("AllowPaste(int,int,int,int,int&)", ask);
    bool allowed = ask.value(4).toInt() != 0;
    // A program that let the block pass over a lock did not look at it: the lock holds all the
    // same, said for its first cell.
    if (allowed && !locked.isEmpty()) {
        raiseEditRefused(locked.first().x(), locked.first().y(), RefusedPaste);
        allowed = false;
    }
    m_askedPaste = nullptr;
    m_askedLocked = nullptr;
    if (!allowed) {
        block = CellClipboard::Block();
        return false;
    }
    return true;
}

bool CellControl::pasteAt(int c0, int r0, const CellClipboard::Block &block, QVector<QPoint> *changed)
{
    if (m_book.readOnly)
        return false;
    // Memory running out while the cells are written leaves the workbook as it was (the undo
    // step then holds no change and goes). Kept before the sheet is taken for writing, so the
    // writing detaches from it.
    const CellWorkbook kept = m_book;
    CellSheet &s = current();
    if (!s.isCell(c0, r0))
        return false;
    try {
        // Pictures of the copied cells by their index in this workbook's list: the same picture
        // when the list holds it (a copy within the workbook), else added.
        QHash<int, int> pictureIndex;
        auto localPicture = [&](int index) {
            if (index < 0 || index >= block.pictures.size())
                return -1;
            auto known = pictureIndex.constFind(index);
            if (known != pictureIndex.constEnd())
                return *known;
            int local = m_book.pictures.indexOf(block.pictures.at(index));
            if (local < 0) {
                m_book.pictures.append(block.pictures.at(index));
                local = m_book.pictures.size() - 1;
            }
            pictureIndex.insert(index, local);
            return local;
        };
        for (int r = 0; r < block.rows; ++r) {
            for (int c = 0; c < block.cols; ++c) {
                if (!s.isCell(c0 + c, r0 + r) || userLocked(s.cell(c0 + c, r0 + r)))
                    continue;
                Cell &cell = s.cell(c0 + c, r0 + r);
                const Cell before = cell;
                if (block.rich) {
                    const Cell &from = block.cells.at(r * block.cols + c);
                    // The host's marks belong to the place, not to what is pasted into it.
                    const int marks = cell.format.input & ~CellFormat::InputModeBits;
                    cell = from;
                    cell.format.input = (from.format.input & CellFormat::InputModeBits) | marks;
                    cell.picture = localPicture(from.picture);
                } else {
                    // Text from another program is content only: the cell keeps its format.
                    cell.clearContent();
                    cell.text = block.textAt(c, r);
                }
                if (changed && cell != before)
                    changed->append(QPoint(c0 + c, r0 + r));
            }
        }
    } catch (const std::bad_alloc &) {
        m_book = kept;
        if (changed)
            changed->clear();
        showMessage(kPasteTitle, kNoMemory);
        return false;
    }
    return true;
}

bool CellControl::clearSelection(int bits, QVector<QPoint> *changed)
{
    if (m_book.readOnly)
        return false;
    CellSheet &s = current();
    const CellRange r = m_views[m_cur].selection;
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= r.c2; ++col) {
            if (!s.isCell(col, row) || userLocked(s.cell(col, row)))
                continue;
            Cell &cell = s.cell(col, row);
            const Cell before = cell;
            if (bits & 1)
                cell.clearContent();
            if (bits & 8) {
                const int input = cell.format.input;
                cell.format = CellFormat();
                cell.format.input = input;
                s.setEdge(CellSheet::Vertical, col, row, CellBorder());
                s.setEdge(CellSheet::Vertical, col + 1, row, CellBorder());
                s.setEdge(CellSheet::Horizontal, col, row, CellBorder());
                s.setEdge(CellSheet::Horizontal, col, row + 1, CellBorder());
            }
            if (changed && cell != before)
                changed->append(QPoint(col, row));
        }
    }
    return true;
}

// Where each sheet of the present workbook stands once a step's sheet edits are taken back (or
// made again), -1 for a sheet the replay removes; empty when the edits noted do not lead to the
// workbook restored.
QVector<int> CellControl::sheetsAfterReplay(const QVector<LineEdit> &lines, bool undone, int present, int restored)
{
    QVector<int> at(present);
    for (int s = 0; s < present; ++s)
        at[s] = s;
    int count = present;
    for (int k = 0; k < lines.size(); ++k) {
        const LineEdit &line = lines[undone ? lines.size() - 1 - k : k];
        // Taking an insertion back deletes the sheet; taking a deletion back inserts one.
        const bool inserts = (line.kind == 5) != undone;
        if (line.kind == 5 || line.kind == 6) {
            count += inserts ? 1 : -1;
            for (int &s : at) {
                if (s < 0)
                    continue;
                if (inserts)
                    s += s >= line.at ? 1 : 0;
                else
                    s = s == line.at ? -1 : s > line.at ? s - 1 : s;
            }
        } else if (line.kind == 7) {
            if (line.order.size() != count)
                return {};
            for (int &s : at) {
                if (s >= 0)
                    s = undone ? line.order.value(s) : int(line.order.indexOf(s));
            }
        }
    }
    if (count != restored)
        return {};
    return at;
}

void CellControl::replayStep(Step &taken, bool undone)
{
    const int present = m_book.sheets.size();
    const QVector<int> moved = sheetsAfterReplay(taken.lines, undone, present, taken.book.sheets.size());
    // Where each restored sheet comes from: a present sheet, or (-2 - k) the sheet line k brings
    // back. A sheet the replay removes leaves its view in the line that removes it.
    QVector<int> from(present);
    for (int s = 0; s < present; ++s)
        from[s] = s;
    if (!moved.isEmpty()) {
        for (int n = 0; n < taken.lines.size(); ++n) {
            const int k = undone ? taken.lines.size() - 1 - n : n;
            LineEdit &line = taken.lines[k];
            if (line.kind == 7) {
                QVector<int> sorted(from.size(), -1);
                for (int s = 0; s < from.size(); ++s) {
                    const int to = undone ? line.order.value(s) : s;
                    if (to >= 0 && to < sorted.size())
                        sorted[to] = undone ? from[s] : from.value(line.order.value(s), -1);
                }
                from = sorted;
            } else if (line.kind != 5 && line.kind != 6) {
                continue; // a row or column of a sheet
            } else if ((line.kind == 5) != undone) {
                from.insert(std::min(int(from.size()), std::max(0, line.at)), -2 - k);
            } else if (line.at >= 0 && line.at < from.size()) {
                if (from[line.at] >= 0 && from[line.at] < m_views.size())
                    line.view = m_views[from[line.at]];
                from.remove(line.at);
            }
        }
    }
    ++m_contentGeneration;
    ++m_shapeGeneration;
    m_book = taken.book;
    if (!moved.isEmpty()) {
        QVector<SheetView> views(m_book.sheets.size());
        for (int s = 0; s < from.size() && s < views.size(); ++s) {
            if (from[s] >= 0 && from[s] < m_views.size())
                views[s] = m_views[from[s]];
            else if (from[s] <= -2)
                views[s] = taken.lines.value(-2 - from[s]).view;
        }
        // A sheet the replay removes leaves the user on the sheet that takes its place.
        int cur = -1;
        for (int s = m_cur; s < moved.size() && cur < 0; ++s)
            cur = moved[s];
        for (int s = m_cur - 1; s >= 0 && cur < 0; --s)
            cur = moved[s];
        m_views = views;
        m_cur = std::max(0, cur);
        m_bestSheet = m_cur;
    }
    if (m_views.size() != m_book.sheets.size())
        m_views.resize(m_book.sheets.size());
    if (m_cur >= m_book.sheets.size())
        m_cur = m_book.sheets.size() - 1;
    for (int s = 0; s < m_views.size(); ++s) {
        const CellSheet &sheet = m_book.sheets[s];
        SheetView &v = m_views[s];
        if (!sheet.isCell(v.col, v.row) || !sheet.isCell(v.selection.c2, v.selection.r2))
            v = SheetView();
    }
    m_formulasDirty = true;
}

void CellControl::holdReplayedPictures(const CellWorkbook &from)
{
    // Both share their rows with the history's copies: holding them costs no copy of a sheet.
    m_replayedFrom = from;
    m_replayedTo = m_book;
    m_replayHolds = true;
}

void CellControl::releaseReplayedPictures()
{
    if (!m_replayHolds)
        return;
    m_replayHolds = false;
    m_replayedFrom = CellWorkbook();
    m_replayedTo = CellWorkbook();
}

bool CellControl::keptByReplay(int col, int row, int sheet) const
{
    if (!m_replayHolds || !m_foldTurn || sheet < 0 || sheet >= m_replayedFrom.sheets.size()
        || sheet >= m_replayedTo.sheets.size())
        return false;
    const CellSheet &from = m_replayedFrom.sheets.at(sheet), &to = m_replayedTo.sheets.at(sheet);
    // A sheet whose rows or columns the replay moved names other cells at the same place.
    if (from.rows != to.rows || from.cols != to.cols || !to.isCell(col, row))
        return false;
    return from.cell(col, row) != to.cell(col, row);
}
