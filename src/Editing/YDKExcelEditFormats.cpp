// Cell formats of the selection (font, style, alignment, wrap, lock, merge, clears) and the cell
// queries the fitting uses.
#include "YDKExcelEdit.h"

#include "YDKCellModes.h"

#include "QAxWidget.h"
#include "YDKEditRecords.h"

#include <QAction>
#include <QFont>
#include <QFontMetrics>

namespace {

// Applies cell formats by reading and writing the spreadsheet control through named calls; the
// cells themselves hold the state. The commands stop when control() gives nothing, and then write
// a record or test the current cell's lock. Font, size, style, alignment, wrap and lock go cell by
// cell through forEachSelectedCell, with the sheet number read once before the walk. Merging and
// clearing are left to single calls of the control. The queries at the end measure text and test
// for blank lines, and give a neutral answer when there is no control.
int currentSheet(QAxWidget *ocx)
{
    return ocx->dynamicCall("GetCurSheet()").toInt();
}

// Whether every cell of the column (or row) holds only white space; row and column 0 are
// never read.
bool lineBlank(QAxWidget *ocx, bool column, int index, int sheet)
{
    // The count is the sheet's extent along the line: rows when a column is tested, columns when a
    // row is. With a count of 0 the loop does not run and the line counts as blank.
    const int count = ocx->dynamicCall(column ? "GetRows(int)" : "GetCols(int)", sheet).toInt();
    for (int i = 1; i <= count; ++i) {
        const int col = column ? index : i;
        const int row = column ? i : index;
        // The control takes the column before the row, whichever way the line runs. The first cell
        // with text ends the search, so only a blank line costs a call for each of its cells.
        if (!ocx->dynamicCall("GetCellString2(int, int, int)", col, row, sheet).toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

void YDKExcelEdit::editTextFont(const QString &family)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("字体"));
    // The control stores fonts by index, so the name is turned into one once, before the cells are
    // walked. cellTextWidth goes the other way, from index to name.
    const int index = ocx->dynamicCall("FindFontIndex(QString, int)", family, 1).toInt();
    const int sheet = currentSheet(ocx);
    forEachSelectedCell(
        ocx, [&](int col, int row) { ocx->dynamicCall("SetCellFont(int, int, int, int)", col, row, sheet, index); });
}

void YDKExcelEdit::editTextSize(const QString &text)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("字号"));
    bool ok = false;
    const double size = text.toDouble(&ok);
    // Text such as "12abc" fails the conversion. The test is written as !(size > 0) so that "nan",
    // which converts without an error, is refused along with 0 and negative sizes.
    if (!ok || !(size > 0))
        return;
    const int sheet = currentSheet(ocx);
    forEachSelectedCell(ocx,
        [&](int col, int row) { ocx->dynamicCall("SetCellFontSize(int, int, int, double)", col, row, sheet, size); });
}

// Changes one bit of the style number in each cell and leaves the other two styles as that cell
// had them, so a mixed selection stays mixed in those. bit is what the style adds; keep is the
// mask of the two other styles. The action's checked state decides for all cells; a missing action
// counts as off.
void YDKExcelEdit::applyFontStyle(const QString &record, QAction *action, int bit, int keep)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(record);
    const int sheet = currentSheet(ocx);
    const bool on = action && action->isChecked();
    forEachSelectedCell(ocx, [&](int col, int row) {
        const int style = ocx->dynamicCall("GetCellFontStyle(int, int, int)", col, row, sheet).toInt();
        // With bold (bit 2, keep 12), a cell of style 4 becomes 4 | 2 = 6 when switched on, and a
        // cell of style 6 becomes 6 & 12 = 4 when switched off.
        ocx->dynamicCall("SetCellFontStyle(int, int, int, int)", col, row, sheet, on ? style | bit : style & keep);
    });
}

void YDKExcelEdit::toggleBold()
{
    applyFontStyle(QStringLiteral("粗体"), m_edit.bold, 2, 12);
}

void YDKExcelEdit::toggleItalic()
{
    applyFontStyle(QStringLiteral("斜体"), m_edit.italic, 4, 10);
}

void YDKExcelEdit::toggleUnderline()
{
    applyFontStyle(QStringLiteral("下划线"), m_edit.underline, 8, 6);
}

// One number holds both alignments: 1, 2 and 4 are horizontal, 8, 16 and 32 vertical. keep masks
// the direction that must survive, and code sets the other, with 0 for none. Adding works like a
// bitwise or only because code never overlaps keep. Setting top (8, keep 7) on a cell of 33 gives
// (33 & 7) + 8 = 9.
void YDKExcelEdit::applyAlign(QAxWidget *ocx, int sheet, int keep, int code)
{
    forEachSelectedCell(ocx, [&](int col, int row) {
        const int old = ocx->dynamicCall("GetCellAlign(int, int, int)", col, row, sheet).toInt();
        ocx->dynamicCall("SetCellAlign(int, int, int, int)", col, row, sheet, (old & keep) + code);
    });
}

// Makes the three buttons exclusive by hand, so that a second click can also switch the chosen one
// off. Then code stays 0 and the vertical part of the alignment is cleared. The same happens when
// no action sent the signal.
void YDKExcelEdit::setVerticalAlign()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("垂直对齐"));
    const int sheet = currentSheet(ocx);
    const QList<QPair<QAction *, int>> actions {{m_edit.vTop, 8}, {m_edit.vCenter, 32}, {m_edit.vBottom, 16}};
    QObject *from = sender();
    int code = 0;
    for (const auto &entry : actions) {
        // The test of from keeps a missing action, which is null too, from matching a missing
        // sender.
        if (!from || entry.first != from)
            continue;
        for (const auto &other : actions) {
            if (other.first && other.first != from)
                other.first->setChecked(false);
        }
        code = entry.first->isChecked() ? entry.second : 0;
        break;
    }
    applyAlign(ocx, sheet, 7, code);
}

void YDKExcelEdit::setHorizontalAlign()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("水平对齐"));
    const int sheet = currentSheet(ocx);
    struct Pair
    {
        QAction *edit, *start;
        int code;
    };
    // Each alignment has a button in two places, so the choice is matched by pair and not by
    // single action. The codes 1, 4 and 2 must stay inside the bits that the vertical mask 7
    // keeps.
    const QList<Pair> pairs {
        {m_edit.hLeft, m_start.hLeft, 1}, {m_edit.hCenter, m_start.hCenter, 4}, {m_edit.hRight, m_start.hRight, 2}};
    QObject *from = sender();
    int code = 0;
    for (const Pair &pair : pairs) {
        if (!from || (pair.edit != from && pair.start != from))
            continue;
        for (const Pair &other : pairs) {
            // Compares codes and not actions, so the twin of the clicked button is not unchecked.
            if (other.code == pair.code)
                continue;
            for (QAction *a : {other.edit, other.start}) {
                if (a)
                    a->setChecked(false);
            }
        }
        const bool on = (pair.edit && pair.edit->isChecked()) || (pair.start && pair.start->isChecked());
        code = on ? pair.code : 0;
        break;
    }
    // The mask 56 is 8 + 16 + 32, the vertical bits. Centring a cell of 33 gives (33 & 56) + 4 =
    // 36.
    applyAlign(ocx, sheet, 56, code);
}

void YDKExcelEdit::toggleWrapText()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("换行"));
    const int sheet = currentSheet(ocx);
    forEachSelectedCell(ocx, [&](int col, int row) {
        const int style = ocx->dynamicCall("GetCellTextStyle(int, int, int)", col, row, sheet).toInt();
        // Each cell flips by its own state, so a mixed selection swaps and does not become
        // uniform. A value other than kWrapped turns into kWrapped.
        ocx->dynamicCall("SetCellTextStyle(int, int, int, int)", col, row, sheet, style == kWrapped ? 1 : kWrapped);
    });
    // Has to follow the loop, since the rows are to be fitted to the new wrapping.
    adjustRowHeight();
}

void YDKExcelEdit::toggleCellLock()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    // Read once before any cell is written. Asking again inside the loop would see cells already
    // changed.
    YDKEditRecords::write(QStringLiteral("锁定"));
    // Decided over the whole selection by the rule the button's text is shown by, so a click does
    // what the button says: a selection with one open cell reads 锁定 and is locked whole.
    const bool lock = !selectionLocked(ocx);
    // Nothing changes here; but the cell menu's trigger (which runs even while the button is
    // disabled) has flipped the checkable buttons: they show again what their text says.
    if (!m_editable) {
        showLockState(m_edit.lock && m_edit.lock->text() == QStringLiteral("解锁"));
        return;
    }
    showLockState(lock);
    const int sheet = currentSheet(ocx);
    forEachSelectedCell(ocx, [&](int col, int row) {
        ocx->dynamicCall("SetCellInput(int, int, int, int)", col, row, sheet, lock ? kLocked : 1);
    });
}

void YDKExcelEdit::mergeCells()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("合并"));
    // The four places are filled in by the call and then read back as the corners for MergeCells.
    QVariantList r {0, 0, 0, 0};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", r);
    ocx->dynamicCall("MergeCells(int, int, int, int)", r.value(0), r.value(1), r.value(2), r.value(3));
}

void YDKExcelEdit::unmergeCells()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("拆分"));
    const int col = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    // Places 0 and 1 give the cell asked about; places 2 to 5 receive the merged range. They are
    // used only when the call returns 1, so a cell outside any merge is left alone.
    QVariantList range {col, row, QVariant(), QVariant(), QVariant(), QVariant()};
    if (ocx->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", range).toInt() == 1)
        ocx->dynamicCall(
            "UnMergeCells(int, int, int, int)", range.value(2), range.value(3), range.value(4), range.value(5));
}

// Tests the current cell alone, not the selection. The property dialog and both clearing commands
// ask it before they act.
bool YDKExcelEdit::currentCellLocked(QAxWidget *ocx)
{
    const int col = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int sheet = currentSheet(ocx);
    return ocx->dynamicCall("GetCellInput(int, int, int)", col, row, sheet).toInt() == kLocked;
}

void YDKExcelEdit::showCellPropertyDialog()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    if (!currentCellLocked(ocx))
        ocx->dynamicCall("CellPropertyDlg()");
    // Runs whether or not the dialog was shown: a locked current cell skips the dialog but not the
    // fitting.
    if (m_editable)
        fitAfterSelection();
}

void YDKExcelEdit::clearCellFormat()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    if (!currentCellLocked(ocx))
        ocx->dynamicCall("Clear(int)", 8);
    if (m_editable)
        fitAfterSelection();
}

void YDKExcelEdit::clearCellContent()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    // A locked cell keeps its text and its picture; only the fitting is still done, and only when
    // editing is allowed.
    if (currentCellLocked(ocx)) {
        if (m_editable)
            fitAfterSelection();
        return;
    }
    const int col = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int sheet = currentSheet(ocx);
    ocx->dynamicCall("Clear(int)", 1);
    // The picture is taken off by a call of its own, with -1 in place of an image index, as in
    // deleteMark and deletePicture.
    ocx->dynamicCall("SetCellImage(int, int, int, int, int, int, int)", col, row, sheet, -1, 1, 0, 0);
    followCellChanges();
}

// Collects the cell's size, text and font name and leaves the measuring to textWidth. Without a
// control the width is 0.
int YDKExcelEdit::cellTextWidth(int column, int row, int sheet)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return 0;
    const int size = ocx->dynamicCall("GetCellFontSize(int, int, int)", column, row, sheet).toInt();
    const QString text = ocx->dynamicCall("GetCellString2(int, int, int)", column, row, sheet).toString();
    const int index = ocx->dynamicCall("GetCellFont(int, int, int)", column, row, sheet).toInt();
    const QString family = ocx->dynamicCall("GetFontName(int)", index).toString();
    return textWidth(family, size, text);
}

int YDKExcelEdit::textWidth(const QString &family, int pointSize, const QString &text)
{
    // A size of 0 or less is no valid point size; Qt would warn and keep its default.
    QFont font(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

// A missing control counts as blank, so true does not prove that a sheet was read.
bool YDKExcelEdit::isColumnBlank(int column, int sheet)
{
    QAxWidget *ocx = control();
    return !ocx || lineBlank(ocx, true, column, sheet);
}

bool YDKExcelEdit::isRowBlank(int row, int sheet)
{
    QAxWidget *ocx = control();
    return !ocx || lineBlank(ocx, false, row, sheet);
}

// Returns six values: the column and row passed in, then the four the control fills in. Without a
// control the last four stay invalid and read as 0 through toInt, so callers must not take them
// for a real range.
QVariantList YDKExcelEdit::mergeRangeAt(int column, int row)
{
    QVariantList range {column, row, QVariant(), QVariant(), QVariant(), QVariant()};
    if (QAxWidget *ocx = control())
        ocx->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", range);
    return range;
}
