// The spreadsheet control's on-screen part: draws the current sheet (headings, grid, floating
// images, selection, and its cells through the CellPainter that prints them too) and turns the
// user's mouse and keys into the control's user actions, which raise the events. Only the visible
// cells are painted, so the cost does not grow with the sheet; a scroll moves what is drawn and
// paints only the rows or columns that come into view.
#pragma once

#include "CellPainter.h"

#include <QHash>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class CellControl;
class CellWorkbook;
class CellPainter;
struct Cell;
class CellSheet;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QScrollBar;
class QTabBar;
class QTimer;
struct CellRange;

class CellView : public QWidget
{
    Q_OBJECT

public:
    explicit CellView(CellControl *control);
    ~CellView() override;

    // The model changed: close or open the editor at once, repaint and resync the rest later.
    void modelChanged();

    // Real menus and dialogs for the control's process-wide runners (program start; tests keep
    // their scripted runners).
    static void installBuiltInRunners();

    // How paper lays out a sheet, process-wide: the print subsystem fits a copy of the sheet to
    // its paper as a print does and answers its rows' heights and its texts by
    // CellPainter::cellKey, each with its CellPainter::PaperVerdict, printed size and lines. The
    // screen then shows the rows at paper's heights, breaks the texts where paper breaks them and
    // marks exactly the cells paper cuts (CellViewPaperCuts.cpp); without a fitter it fits its
    // texts on its own.
    using PaperFitter = std::function<CellPaperLayout(const CellWorkbook &book, int sheet)>;
    static void setPaperFitter(const PaperFitter &fitter);

    // --- Test hooks ------------------------------------------------------------------------------
    // Where a cell is drawn (its merged block for a top-left cell); empty when not shown.
    QRect cellRect(int col, int row) const;
    // The drop-list button of the active cell and the box of a check cell.
    QRect dropButtonRect() const;
    QRect checkBoxRect(int col, int row) const;
    QRect floatImageRect(const QString &name) const;
    QString selectedFloatImage() const { return m_selectedFloat; }
    QTabBar *tabBar() const { return m_tabs; }
    // Whether the cut marks follow paper's fit of the sheet shown as it is now.
    bool paperVerdictsCurrent() const;
    // The size the text of a cell (a block's top-left) is drawn at now, in the view's points;
    // 0 when it is not drawn.
    double shownTextPoints(int col, int row);
    // The size of every text drawn now, by CellPainter::cellKey.
    QHash<quint64, double> shownTextSizes();
    // The lines each text of the view is drawn in now, by CellPainter::cellKey.
    QHash<quint64, QStringList> shownLines();
    // How many cell pictures the view scaled to their shown size so far.
    int pictureScalings() const;
    QPlainTextEdit *editor() const { return m_editor; }
    QListWidget *dropList() const { return m_dropList; }
    QScrollBar *verticalBar() const { return m_vBar; }
    // Opens the drop list of the active cell as its button does.
    void openDropList();
    // A row's height and top on screen before the zoom: paper's height where paper's layout of
    // the sheet shown is known, else the sheet's own (CellViewPaperCuts.cpp).
    int shownRowPx(int row) const;
    int shownRowTopPx(int row) const;
    // Paints what paintEvent shows into any device (benchmark, pixel checks); with dirty, only
    // what lies in it.
    void paintView(QPainter &p, const QRect &dirty = QRect());

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One visible row or column: its index, start and size in widget pixels.
    struct Line
    {
        int index, pos, size;
    };
    // Where the sheet lies on screen: its shown lines and its floating images.
    struct Placement
    {
        QVector<Line> cols, rows;
        QVector<QRect> floats;
    };
    struct Hit
    {
        int kind = 0; // 0 nothing, 1 cell, 2 row heading, 3 column heading, 4 corner
        int col = 0, row = 0;
        QString floatName;
        bool floatHandle = false;
    };

    const CellSheet &sheet() const;
    void ensureChildren();
    void layoutChildren();
    void syncWidgets();
    void syncEditor();
    void ensureActiveVisible();
    QRect sheetArea() const;
    void computeLines() const;
    int colX(int col) const;
    int rowY(int row) const;
    // Where the top of the first row shown lies, above the view within a row taller than it.
    int rowsOrigin() const;

    QRect blockRect(const CellRange &block) const;
    QRect floatRect(int index) const;
    // underFloats: the cell beneath a floating image, as a double click takes it.
    Hit hitTest(const QPoint &pos, bool underFloats = false) const;
    int scrolledPx(bool rows) const;
    QPoint floatOrigin() const;
    Placement placement() const;
    // The scroll position changed since before: moves what is drawn and paints what comes in.
    void showScrolled(const Placement &before);

    // What lies in dirty (all of the device when it is null).
    void paintPart(QPainter &p, const QRect &dirty);
    void paintHeadings(QPainter &p, const QRect &dirty) const;
    void paintSelection(QPainter &p) const;
    // Dashed lines where printed pages end (CellViewPageBreaks.cpp); never printed.
    void paintPageBreaks(QPainter &p) const;
    void commitFromEditor(int dc, int dr);
    // Rows in steps (one a row, more within a row taller than the view), columns one by one.
    void scrollBy(int rows, int cols);

    // Scrolling through rows taller than the view (CellViewScroll.cpp). The vertical bar counts
    // one step for each row and, for such a row, one more for every TallRowStepPx shown further,
    // the last step showing its bottom: the wheel and the bar reach every part of it.
    struct TallRow
    {
        int row, steps; // steps beyond the row's first
    };
    // The cells' height in sheet pixels (unzoomed).
    int cellsHeightPx() const;
    // How far a row's top may scroll past the view's top: 0 for a row the view can show whole.
    int rowOverhangPx(int row) const;
    // How far the top row's top may lie above the view: its overhang within a row taller than the
    // view, else anything short of its height (where paper's heights arriving left it).
    int topPxLimit(int row) const;
    void findTallRows();
    int barValue(int row, int px) const;
    // Where a move of the bar's value from `from` towards `to` stops.
    int stopAtTallRowEnd(int from, int to) const;
    // The scroll position at a value of the vertical bar.
    void setTopFromBar(int value);
    void syncVerticalBar();
    // Scrolls so that the active row shows: a row taller than the view that shows in part stays
    // as it is, one coming into view shows its top, or its bottom when reached from below.
    // Answers whether it scrolled.
    bool showActiveRow();
    // Asks paper's verdicts again a moment after the content or the sheet shown changed.
    void schedulePaperVerdicts();
    // The user is at work (a key, a click): a fit waits until a moment after the last one.
    void holdPaperVerdicts();
    void refreshPaperVerdicts();
    // The row a person looks at while paper's row heights arrive: the one under the pointer,
    // else the active cell's row where its top shows; 0 for none.
    int rowKeptInPlace() const;
    // Scrolls so that the row's top lies at y (widget pixels), as near as the sheet's top allows.
    void keepRowAt(int row, int y);
    // Paints the view into a picture no one sees, for the test hooks that record what is drawn.
    void paintUnseen();

    CellControl *m_control;
    QScrollBar *m_vBar = nullptr;
    QScrollBar *m_hBar = nullptr;
    QTabBar *m_tabs = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    QListWidget *m_dropList = nullptr;
    int m_dropCol = 0, m_dropRow = 0;

    mutable QVector<Line> m_cols, m_rows;
    // Sheet pixels (unzoomed) from the first line shown to the end of the last one.
    mutable int m_colsShownPx = 0, m_rowsShownPx = 0;
    // How far the top row's top lies above the view now: the sheet's topPx within what the row's
    // height shown allows. The sheet keeps its own: a sheet shown at its own heights until
    // paper's arrive again scrolls back to where it was left.
    mutable int m_topPxShown = 0;
    QVector<TallRow> m_tallRows; // by row
    static constexpr int TallRowStepPx = 40;
    mutable bool m_linesValid = false;
    bool m_syncPending = false;
    bool m_updatePending = false; // one repaint request per paint, however many calls come in
    bool m_syncing = false;
    QStringList m_tabLabels;

    // Where the pointer stands over the view; outside it: (-1, -1).
    QPoint m_pointer {-1, -1};
    // Dragging: a selection from an anchor cell, or a floating image.
    bool m_selecting = false;
    int m_anchorCol = 0, m_anchorRow = 0;
    QString m_selectedFloat;
    bool m_draggingFloat = false, m_resizingFloat = false;
    QPoint m_dragStart;
    QRect m_dragOriginal, m_dragNow; // unzoomed pixels from the top-left of cell (1, 1)

    // Paper's layout of sheet m_verdictSheet (-1: none) as it was at the control's content
    // generation m_verdictGeneration.
    CellPaperLayout m_paperLayout;
    int m_verdictSheet = -1;
    quint64 m_verdictGeneration = 0;
    // The sheet and content generation the pending fit waits for the user's pause on.
    int m_pauseSheet = -1;
    quint64 m_pauseGeneration = 0;
    // The workbook as it was fitted (shares its data until either side changes): a change that
    // left the content as it was needs no fit.
    std::unique_ptr<CellWorkbook> m_fittedBook;
    QTimer *m_paperTimer = nullptr;

    // Fonts, pictures and laid-out texts live as long as the view.
    std::unique_ptr<CellPainter> m_painter;
    static constexpr int OldTextsDroppedPerPaint = 512;
    // The length of one dash and gap of the page breaks' one-pixel Qt::DashLine (4 and 2).
    static constexpr int PageBreakDashPx = 6;
};
