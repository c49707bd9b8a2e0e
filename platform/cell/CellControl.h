// The spreadsheet control: one workbook behind the call-by-signature interface of QAxWidget.
// Register it once with registerControl(); QAxWidget::setControl(ClassId) then creates one per
// host. Calls made through dynamicCall never raise events; user actions (and the simulators
// below, which take the same path) do.
#pragma once

#include "AxControl.h"
#include "CellWorkbook.h"

#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QtNumeric>
#include <algorithm>
#include <functional>
#include <memory>

class QObject;
class CellArgs;
class CellView;
namespace CellClipboard {
struct Block;
}

class CellControl : public AxControl
{
public:
    static const char *const ClassId;
    static void registerControl();

    // A null host gives a control without events (documents built and checked off screen).
    explicit CellControl(QAxWidget *host);
    ~CellControl() override;

    QVariant invoke(const char *signature, QVariantList &args) override;
    QVariant invokeValues(const char *signature, const QVariant *const *values, int count) override;
    QWidget *view() override;
    // The best height of a row of the current sheet as paper needs it: a number, a date or a code
    // is never broken into lines there, so it needs no more than one. heightLimit (pixels, 0:
    // none): the most the page can give the row; a text paper cuts even in that height needs no
    // more than one line either. cutCols, when given, are the row's cells paper cuts in the height
    // it gives them: each needs no more than one line.
    int printedBestHeight(int row, int heightLimit = 0, const QVector<int> *cutCols = nullptr) const
    {
        return bestHeight(row, true, heightLimit, cutCols);
    }
    // What GetRowBestHeight answers for a row of the current sheet, without the call's dispatch.
    int rowBestHeight(int row) const { return bestHeight(row); }
    // Every font of the first rows and cols of a sheet set to its size in that sheet of sizes (this
    // control when null) times factor, as GetCellFontSize and SetCellFontSize cell by cell would.
    void scaleFontSizes(int sheet, int rows, int cols, double factor, const CellControl *sizes = nullptr);

    // Heading sizes in pixels; headings do not zoom.
    static constexpr int HeadingColPx = 40;
    static constexpr int HeadingRowPx = 20;

    // One entry of the operation table: folded name, argument count.
    struct OperationKey
    {
        QByteArray name;
        int count;
    };
    static QVector<OperationKey> operationKeys();

    // --- Test and inspection hooks -------------------------------------------------------------
    const CellWorkbook &workbook() const { return m_book; }
    // Replaces the workbook as a successful load would (fixtures, the document builder).
    void setWorkbook(CellWorkbook book);
    int undoDepth() const { return m_undo.size(); }
    // Whether the present event-loop turn still holds changes together: an undo step open for
    // them, or an undo's replay the handlers follow. Both end on a 0 ms timer.
    bool turnPending() const { return m_batchOpen || m_foldTurn; }

    // One dynamicCall, or one event raised (event = true: args before and after the handlers).
    struct CallRecord
    {
        QByteArray signature; // as passed, or the event's signature
        QByteArray key; // normalised signature
        QVariantList args; // after the call or the handlers (out-values filled in)
        QVariant result;
        bool event = false;
        QVariantList before; // events: the arguments as raised
    };
    void setCallLogEnabled(bool on) { m_logCalls = on; }
    // Controls created from now on start with their call log on (callers that make their own).
    static void setCallLogForNewControls(bool on);
    const QVector<CallRecord> &callLog() const { return m_callLog; }
    // Signatures that reached no operation; logged whether or not the call log is on.
    const QStringList &unknownSignatures() const { return m_unknown; }
    void clearCallLog();

    // Failure injection: the next n saves fail (-1 = every save); reads and picture loads refuse.
    void setFailingSaves(int n) { m_failSaves = n; }
    void setRejectReads(bool on) { m_rejectReads = on; }
    void setRejectImages(bool on) { m_rejectImages = on; }

    // --- User input --------------------------------------------------------------------------
    // What the view does for the user's mouse and keys, and what tests call in its place: each
    // raises the events of the real action. Read-only and locked cells stop the editing ones.
    //
    // Every action that changes cells raises ChangeCell for each changed cell, then ChangesDone
    // once after the last of them, so a handler can follow one action as a whole. ChangesDone's
    // argument is 1 when the action was an undo or redo, else 0.
    //
    // An edit the lock of a cell stops (typing, F2, a double click's editor, Delete or Backspace,
    // a cut or a paste over a locked cell with content) raises EditRefused(col, row, sheet,
    // action) for the first such cell, so the program can say why; action is one of
    // RefusedAction. A paste, cut or clear that would change a locked cell changes no cell at all:
    // a block that landed around the lock would be only part of what the user meant.
    //
    // Before a user's paste (Ctrl+V or the call "Paste") lands, AllowPaste(c1, r1, c2, r2, int
    // &allow) names the target range, whether or not a lock refuses it; a handler that sets
    // allow to 0 refuses it whole (and says why itself). While it runs, "GetPasteString(col,
    // row)" reads what the paste would put into a cell of that range and "GetPasteLockedCells()"
    // lists the locked cells it would change, so the program decides every refusal at once. A
    // block allowed over such a cell is refused all the same, with EditRefused for the first.
    //
    // An EditFinish handler that refused the typed value (and put what the cell keeps into the
    // text) calls "KeepEditCell()": the text is stored all the same, but Enter, Tab or an arrow
    // leaves the cursor on the cell, so the user's next key goes where the user looks.
    //
    // Types text into a cell of the current sheet and presses Enter: AllowInputFormula for "=…",
    // EditFinish, the store, ChangeCell when the content changed, then the cursor moves down.
    void userEdit(int col, int row, const QString &text);
    // Drags a selection from (c1, r1) to (c2, r2); it grows to whole merged blocks.
    void userSelect(int c1, int r1, int c2, int r2);
    // Left click; kind 1 cell, 2 row heading, 3 column heading, 4 corner, 5 sheet-tab bar.
    void userClick(int col, int row, int kind);
    // Raises MouseDClick; when no handler opened the editor or took the double click (the call
    // "TakeMouseDClick()" from within the event), a plain text cell the user may edit opens in
    // the editor with its content. Answers whether it did.
    bool userDoubleClick(int col, int row);
    // Right click; for kind 5 the items MenuStart handlers add with AddPopMenu go to the menu runner.
    void userRightClick(int col, int row, int kind);
    void userToggleCheck(int col, int row);
    void userPickDropItem(int col, int row, int item);
    // Delete and Backspace: empties every cell of the selection the user may edit, as one undo
    // step raising ChangeCell for each changed cell; Backspace (thenEdit) then opens the editor
    // on the active cell.
    void userClearSelection(bool thenEdit);
    // A click on another sheet's tab.
    void userSwitchSheet(int sheet);

    // The in-cell editor. Typing a character or F2 opens it on the active cell (replace = start
    // from the typed text instead of the content); answers false where the user may not edit.
    // Whatever changes what the open editor holds (a typed text, its closing by a commit or Esc)
    // raises EditChanged(col, row, sheet) and repaints nothing: a program that keeps the text
    // being typed safe saves on it (SaveToBuffer(1)).
    bool userStartEdit(int col, int row, const QString &text, bool replace);
    // The editor's text as the user left it; line breaks are "\r\n".
    void userSetEditorText(const QString &text);
    // Enter, Tab, an arrow or focus loss: commits, then moves the cursor by (dc, dr).
    void userCommitEditor(int dc, int dr);
    // Esc: closes the editor without a commit (only EditChanged is raised).
    void userCancelEditor();
    bool editorOpen() const { return m_editorOpen; }
    QString editorText() const { return m_editorText; }
    // The workbook with the open editor's text as its cell's value, as a commit would store it
    // were it taken as typed (no handler asked); the control itself, its editor and its cursor
    // stay as they are. The workbook itself while no editor holds a text of its own, and while
    // the text is a formula, which only a commit's handlers may allow.
    CellWorkbook workbookWithEditorText();
    // Arrow keys, Tab, Page keys: moves the active cell by (dc, dr), stepping over merged blocks;
    // extend = Shift held, the selection grows from the active cell instead.
    void userMove(int dc, int dr, bool extend);
    // Ctrl+arrows: to the edge of the filled cells that way (the last filled cell before an empty
    // one, or the next filled cell after empty ones, or the sheet's edge).
    void userJump(int dc, int dr, bool extend);
    // End: the last filled cell of the active row; Ctrl+End (wholeSheet): the last filled row and
    // column of the sheet.
    void userEnd(bool wholeSheet, bool extend);
    // Ctrl+A: every cell; the active cell stays.
    void userSelectAll();
    // Tab and Shift+Tab: to the next (back: the previous) cell in reading order that takes input,
    // from a row's last such cell on to the next row's first, and past the sheet's last such cell
    // to its first. A locked or hidden cell takes none, nor does a cell of a merged block other
    // than its top-left, so Tab never enters a block from a row below its top. A press raises
    // TabCells(sheet, QVariant &cells, firstRow, lastRow) for rows it has not asked about yet, as
    // it comes to them: a handler that sets cells to a QPolygon or a list of QPoint (column, row)
    // names the only cells of those rows its user types into, as a protected sheet's open cells
    // (cells of other rows are left aside; an empty list: none); without a list every cell of the
    // sheet takes input. The rows round the cursor are asked for TabRowsAsked at a time, and a
    // press that finds no stop in them asks about twice the rows each time on in its direction,
    // never the rest of the sheet at once: the first press after a change costs the rows near the
    // cursor and the stretch it crosses (at most twice that), not the sheet, and crossing a long
    // stretch without stops asks about each of its rows once, in few questions.
    // What was named is asked again only once the sheet changed in what makes a cell a stop
    // (m_shapeGeneration): a value typed or written does not, so a press costs the same on a
    // sheet of any size.
    void userTab(bool back);
    static constexpr int TabRowsAsked = 64;
    // What Tab's searches have looked at so far (rows one by one, runs of rows, named cells) and
    // the cells the host's batch reads (GetCellInputs, GetCellTypes, GetCellEdges, …) have
    // returned: tests judge a press's work by these counts, which a busy machine cannot move.
    qint64 tabSearchSteps() const { return m_tabSearchSteps; }
    qint64 cellsReadInBatches() const { return m_cellsRead; }
    // Ctrl+C, Ctrl+X, Ctrl+V (at the active cell), Ctrl+Z, Ctrl+Y. Copies go to the system
    // clipboard as the control's own cells and as tab-separated text (rows ended by "\r\n", a cell
    // holding a tab, a line break or a quote quoted, its quotes doubled); a paste takes the own cells
    // while the clipboard still holds them, else its text split the same way. A block with more
    // rows or columns than fit from the active cell to the sheet's last row and column, a text
    // cell longer than 32,767 characters or a text past the paste's bound is not pasted at all:
    // a message (the message runner) says why, and the sheet and the undo history stay as they
    // were. Undo and redo raise ChangeCell for the cells they changed.
    //
    // Undo and redo, by key or by call, raise LinesReplayed(sheet, kind, at, undone) for every row,
    // column or sheet the step inserted, deleted or moved, before any ChangeCell, so that what the
    // program keeps by row, column and sheet can follow: kind 1 a row deleted, 2 a column deleted,
    // 3 a row inserted, 4 a column inserted (the edit as it was made, one line each), 5 a sheet
    // inserted and 6 a sheet deleted (sheet and at its index, one sheet each), 7 the sheets sorted
    // (sheet and at 0); undone 1 when it is taken back (the step's edits then come last first), 0
    // when it is made again.
    void userCopy();
    void userCut();
    void userPaste();
    void userUndo();
    void userRedo();
    // A floating image dragged or resized to (left, top, width, height) pixels from the top-left
    // of cell (1, 1), or deleted with the Delete key. Only images the user may move.
    bool userMayMoveFloatImage(const QString &name) const;
    void userMoveFloatImage(const QString &name, int left, int top, int width, int height);
    void userDeleteFloatImage(const QString &name);

    // Shows the sheet-tab menu and answers the chosen id or -1. Process-wide: the view installs a
    // real menu, tests a script. Without one nothing is chosen.
    using MenuRunner = std::function<int(const QVector<QPair<int, QString>> &items)>;
    static void setMenuRunner(const MenuRunner &runner);

    // The three built-in dialogs, process-wide like the menu runner. Each edits its value in
    // place and answers true for OK. Without a runner a dialog is cancelled.
    // Cell format of the selection: starts as the active cell's format; fields changed are applied.
    struct FormatDialog
    {
        CellFormat format;
        int border = 0; // style for every edge of the selection's cells: 0 unchanged, 1 none, 2-12
        QStringList fonts; // the document's font table and palette, to choose from
        QVector<quint32> palette;
        int defaultFont = CellWorkbook::DefaultFont; // what a cell without its own font shows
        int defaultFontSize = 12;
    };
    using FormatDialogRunner = std::function<bool(FormatDialog &dialog)>;
    // Formula of one cell: starts as its formula ("" for none).
    using FormulaDialogRunner = std::function<bool(QString &formula)>;
    // Sheet order: starts as 0..n-1 beside the labels; answers the old indices in their new order.
    using SortDialogRunner = std::function<bool(const QStringList &labels, QVector<int> &order)>;
    static void setFormatDialogRunner(const FormatDialogRunner &runner);
    static void setFormulaDialogRunner(const FormulaDialogRunner &runner);
    static void setSortDialogRunner(const SortDialogRunner &runner);
    // A message for the user (why a paste was refused), process-wide like the dialogs: the view
    // installs a message box, tests a script. Without one the message is only logged.
    using MessageRunner = std::function<void(const QString &title, const QString &text)>;
    static void setMessageRunner(const MessageRunner &runner);

    // Printing, process-wide. PDF print jobs go to folder when it is set, else the shared print
    // route decides (YDK_PRINT_PDF_DIR, or the documents folder without a printer); "" unsets it.
    static void setPrintPdfFolder(const QString &folder);
    // The clock of "&D" and "&T" in headers and footers; an empty function is the system clock.
    using Clock = std::function<QDateTime()>;
    static void setClock(const Clock &clock);
    static QDateTime now();

    // The cells' origin in the widget: after the headings. The frame ("Border") is drawn over
    // the outermost pixels, so it moves nothing.
    int viewLeft() const { return m_headingCol ? HeadingColPx : 0; }
    int viewTop() const { return m_headingRow ? HeadingRowPx : 0; }

private:
    friend class CellView;
    // The calls dynamicCall reaches, grouped by concern (CellOperations_p.h).
    friend struct CellOperations;
    struct SheetView
    {
        int col = 1, row = 1;
        CellRange selection {1, 1, 1, 1};
        int floatCursor = 0;
        int leftCol = 1, topRow = 1; // first cells shown: the scroll position
        // Sheet pixels of topRow scrolled past: only within a row taller than the view.
        int topPx = 0;
        // The active cell the view last brought into view (0: none yet).
        int shownCol = 0, shownRow = 0;
    };
    // The cell an in-progress EditFinish commit will store into; follows handler edits.
    struct PendingCommit
    {
        int sheet = -1, col = 0, row = 0;
        bool alive = false;
        bool keepCursor = false; // an EditFinish handler refused the value: the cursor stays
    };

    QVariant call(const char *signature, CellArgs &a);
    CellSheet *sheetAt(int s);
    const CellSheet *sheetAt(int s) const;
    Cell *cellAt(int c, int r, int s);
    const Cell *cellAt(int c, int r, int s) const;
    CellSheet &current() { return m_book.sheets[m_cur]; }
    bool userLocked(const Cell &cell) const { return (cell.format.input & 5) == 5; }

    // Undo steps. An API change opens a step unless one is open (all changes of one event-loop
    // turn are one step); a user's change always opens its own. A step that changed nothing is
    // dropped when it closes, so no undo press ever does nothing.
    // reshapes: the change may alter what a cell is (its input mode, type, lines, blocks, the
    // sheet's rows and columns), not only what it shows.
    void beforeChange(bool reshapes = true);
    void beginUserStep(bool reshapes = true);
    void openStep();
    void closeStep();
    void armStepEnd(quint64 generation, int delay);
    // Changes made while handlers follow a cursor move (fitting the new cell) or an undo or redo
    // (the program keeping its marks and counts) join the present state: no step of their own.
    void foldUntilTurnEnd();
    // An undo or redo brings a cell back whole: until its turn ends, a cell the replay changed
    // keeps the picture it came back with (a deletion line over its value), whatever handlers
    // that derive marks from the value it brought back set there. from: the workbook before.
    void holdReplayedPictures(const CellWorkbook &from);
    void releaseReplayedPictures();
    bool keptByReplay(int col, int row, int sheet) const;
    void resetViews();
    void ensureFormulas();
    void fire(const char *signature, QVariantList &args);
    // EditChanged for the editor's cell, without the repaint fire() asks for.
    void raiseEditChanged();
    // The end of one user action that changed cells; replayed: the action was an undo or redo,
    // whose changes bring back what handlers derived from them then.
    void raiseChangesDone(bool replayed = false);
    // A typed formula (a text starting with "=") is stored only where AllowInputFormula allows
    // it. Refused, nothing typed is lost: where the user commits the editor (Enter, Tab, an
    // arrow: keepRefused) it stays open with the text and false comes back, the cursor staying;
    // where something else closes it (a click on another cell, a command, the focus leaving)
    // the text is stored as plain text, as a paste stores it. False also when an EditFinish
    // handler kept the cell ("KeepEditCell()").
    bool commitEdit(int sheet, int col, int row, const QString &text, bool keepRefused = false);
    void commitOpenEditor();
    bool userMayEdit(int col, int row) const;
    // EditRefused for a cell of the current sheet that its lock keeps from the user's edit.
    enum RefusedAction { RefusedEdit = 0, RefusedPaste = 1, RefusedCut = 2, RefusedClear = 3 };
    void raiseEditRefused(int col, int row, RefusedAction action = RefusedEdit);
    // A cut or a clear of the range that its locks refuse (EditRefused raised); false when none.
    bool refusedByLock(const CellRange &range, RefusedAction action);
    // The first cell of the range that is locked and that the action would change; false when none.
    static bool clearsContent(int col, int row, const Cell &cell);
    bool lockedChange(
        const CellRange &range, const std::function<bool(int, int, const Cell &)> &changes, int *col, int *row) const;
    // Moves the active cell (to a block's top-left) and the selection; answers whether either changed.
    bool moveActive(int col, int row, const CellRange &selection);
    // A key's move to a cell (its merged block made active), or the selection extended to it.
    void goToCell(int col, int row, bool extend);
    void raiseSelChanged(int oldCol, int oldRow);
    void runFormatDialog();
    void runFormulaDialog(int col, int row);
    void runSortDialog();
    void showMessage(const QString &title, const QString &text);

    // Row/column/sheet structure, keeping views and a pending commit in step.
    void insertLines(int s, bool rows, int at, int count, bool copyFormat);
    void deleteLines(int s, bool rows, int at, int count);
    void insertSheets(int at, int count);
    void deleteSheets(int at, int count);

    void drawLines(const CellRange &range, int side, const CellBorder &border);
    bool copyRange(const CellRange &range, bool cut, QVector<QPoint> *changed = nullptr);
    // Reads the clipboard once for a paste at (c0, r0) of the current sheet: false when there is
    // nothing to paste, or, after a message saying why, when the block may not be pasted there.
    bool takePaste(int c0, int r0, CellClipboard::Block &block);
    bool pasteAt(int c0, int r0, const CellClipboard::Block &block, QVector<QPoint> *changed);
    bool clearSelection(int bits, QVector<QPoint> *changed);
    // ChangeCell for each cell of the current sheet, then ChangesDone; nothing when empty.
    void raiseChanged(const QVector<QPoint> &cells);
    // ChangeCell for every cell whose content differs from the workbook before (one for the
    // active cell when a sheet's size changed), then ChangesDone (replayed as there).
    void raiseChangedSince(const CellWorkbook &before, bool replayed);
    // The view shows what changed at its next paint.
    void notifyView();
    // The best sizes of the measured sheet. Merged blocks count only when they lie within the
    // row (best height, wrapped at the block's width) or within the column (best width), through
    // their top-left cell; larger blocks stay out.
    // valuesOnOneLine: a cell counts as paper prints it: a number, a date or a code as one line
    // (shrunk on its line, or "###"), and so does a text paper cuts at its cell's edge whatever
    // its row's height (a piece of it is wider than the cell even at the least size), or in a row
    // heightLimit pixels high (when above 0), or one of cutCols.
    int bestHeight(
        int row, bool valuesOnOneLine = false, int heightLimit = 0, const QVector<int> *cutCols = nullptr) const;
    int bestWidth(int col) const;
    // Which merged block holds each cell of one sheet, for the best sizes.
    struct MergeIndex
    {
        QVector<CellRange> merges; // the sheet's list it was built from, shared
        int rows = 0, cols = 0;
        QVector<int> owner; // row-major: the block's index in merges, or -1; empty without blocks
    };
    // The index of sheet s (a valid index), built again whenever the sheet's blocks or size
    // changed.
    const MergeIndex &mergeIndex(int s) const;
    // A cell's font family (-1: the document's default font); "" for an index out of the table.
    const QString &fontFamily(int font) const;
    int pictureIndexFromFile(const QString &path, QByteArray *bytes, QByteArray *format) const;

    QAxWidget *m_host;
    QPointer<CellView> m_view;
    // Grows before every change of the content (calls, the user's edits, undo and loads).
    quint64 m_contentGeneration = 0;
    // Grows with the changes that may alter what a cell is, not only its value (see userTab).
    quint64 m_shapeGeneration = 0;
    // The cells TabCells named for a sheet, in reading order, the rows asked about (by runs of
    // TabRowsAsked from the first row) and the shape they were named for.
    struct TabStops
    {
        int sheet = -1;
        quint64 generation = 0;
        int rows = 0;
        bool named = true; // false: the handler named none, every cell takes input
        QVector<QPoint> cells;
        QVector<bool> askedRuns;
        bool asked(int row, qint64 &steps) const
        {
            ++steps;
            return askedRuns.value((row - 1) / TabRowsAsked);
        }
        // The first row of first..last not asked about in the direction of travel (back: the
        // last), a run at a time; 0 when every one was.
        int unaskedIn(int first, int last, bool back, qint64 &steps) const
        {
            if (first > last)
                return 0;
            const int lo = (first - 1) / TabRowsAsked, hi = (last - 1) / TabRowsAsked;
            for (int k = back ? hi : lo; back ? k >= lo : k <= hi; k += back ? -1 : 1) {
                ++steps;
                if (!askedRuns.value(k))
                    return back ? std::min(last, (k + 1) * TabRowsAsked) : std::max(first, k * TabRowsAsked + 1);
            }
            return 0;
        }
    };
    TabStops m_tabStops;
    qint64 m_tabSearchSteps = 0;
    qint64 m_cellsRead = 0;
    // Asks TabCells about the rows round row not yet asked about: a run of them, and more runs
    // on in the direction of travel up to about wanted rows.
    void askTabStops(int row, bool back, int wanted);
    std::unique_ptr<QObject> m_context; // receiver of deferred work that dies with the control
    CellWorkbook m_book;
    int m_cur = 0;
    QVector<SheetView> m_views;
    int m_bestSheet = 0;
    // The former sheet indexes in the order the last sort dialog left them; empty when it was
    // cancelled. Callers that keep sheet indexes of their own follow the sheets with it.
    QVector<int> m_lastSortOrder;
    mutable QVector<MergeIndex> m_mergeIndex; // per sheet
    // What each cell of one row asked of the best height, with everything it was measured from:
    // fitting a row asks for it again after every change of one cell's font size. Each entry keeps
    // its strings, so their characters cannot be changed or reused while it lasts.
    struct HeightInputs
    {
        QString text, family;
        double points = qQNaN(); // matches nothing
        int fontStyle = 0, textStyle = 0, widthTenths = 0;
        int need = 0;
    };
    struct RowHeights
    {
        int sheet = -1, row = 0;
        bool valuesOnOneLine = false;
        double scale = 0; // paper's print scale
        int heightLimit = 0;
        QVector<HeightInputs> cells; // kept from the second ask for the same row on
        // The row's measured columns with their widths, valid while the sheet holds the very
        // block list and widths they were found from (holding them shares them: a change gives
        // the sheet lists of its own).
        QVector<QPair<int, int>> columns;
        QVector<CellRange> merges;
        QVector<int> widths;
    };
    mutable RowHeights m_rowHeights;
    int m_walkCol = 0, m_walkRow = 0;
    bool m_formulasDirty = false;

    // Instance state, never saved.
    bool m_headingRow = true, m_headingCol = true;
    bool m_showTabs = true, m_hScroll = true, m_vScroll = true, m_pageBreak = true;
    double m_zoom = 1.0;
    int m_border = 1;
    int m_wndBkColor = 0xFFFFFF;
    bool m_allowDragdrop = true;
    int m_localeId = 0;
    int m_copies = 1;
    QString m_lastSaved;

    bool m_editorOpen = false;
    int m_editorSheet = 0, m_editorCol = 0, m_editorRow = 0;
    QString m_editorText;
    bool m_editorTyped = false; // opened by typing: arrows commit
    PendingCommit m_commit;
    bool m_collectingMenu = false;
    QVector<QPair<int, QString>> m_menuItems;
    int m_eventDepth = 0;
    bool m_inDClick = false; // raising MouseDClick
    // The paste whose AllowPaste is being raised, with its target's top-left; null otherwise.
    const CellClipboard::Block *m_askedPaste = nullptr;
    const QVector<QPoint> *m_askedLocked = nullptr; // the locked cells it would change
    int m_askedCol = 0, m_askedRow = 0;
    bool m_dclickTaken = false; // a MouseDClick handler took the double click

    bool m_undoOn = false;
    bool m_batchOpen = false;
    quint64 m_batchGeneration = 0;
    int m_foldDepth = 0; // inside the handlers of a cursor move
    bool m_foldTurn = false; // after an undo or redo, until the turn ends or the user changes
    // The workbooks on both sides of the replay whose turn this is, while m_replayHolds.
    CellWorkbook m_replayedFrom, m_replayedTo;
    bool m_replayHolds = false;
    // One line or sheet inserted or deleted, or the sheets sorted, within a step.
    struct LineEdit
    {
        int sheet = 0, kind = 0, at = 0;
        QVector<int> order; // a sort: the former sheet indexes in their new order
        SheetView view; // a sheet deleted: its cell and scrolling, back with it
    };
    // The workbook on the far side of a step, and the lines and sheets the step edited.
    struct Step
    {
        CellWorkbook book;
        QVector<LineEdit> lines;
    };
    void noteLines(int s, bool rows, bool insert, int at, int count);
    // Only a step of the history can be replayed; outside one the edit joins the present state.
    void noteStructure(int s, int kind, int at, int count, const QVector<int> &order = {});
    void raiseLines(const QVector<LineEdit> &lines, bool undone);
    // Restores a step's workbook; the user stays on the sheet they were on, every sheet keeping
    // its own cell and scroll position, found again through the sheets the step inserted,
    // deleted or sorted; a sheet the replay brings back has the ones it had when it went (kept
    // in the step's lines).
    void replayStep(Step &taken, bool undone);
    static QVector<int> sheetsAfterReplay(const QVector<LineEdit> &lines, bool undone, int present, int restored);
    QVector<Step> m_undo, m_redo;
    QVector<Step> m_redoKept; // what an open step cleared; back when it changed nothing

    bool m_logCalls = false;
    QVector<CallRecord> m_callLog;
    QStringList m_unknown;
    int m_failSaves = 0;
    bool m_rejectReads = false;
    bool m_rejectImages = false;
};
