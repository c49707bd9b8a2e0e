// Nest printing ("套打"): prints only the cells the user chooses onto paper that already carries
// the form. The window loads its own copy of the table (from the table's file, or the document
// the tab shows) into a second spreadsheet control and takes the print settings of the table's
// open control; double clicks
// mark cells or merged ranges with a red frame, and "确定" hides every other cell of the shown
// sheet from printing and prints that sheet in single colour without lines. All of it happens on
// the copy: the open table and its file stay untouched. The host puts the window into a
// YDKDialog titled "套打" and closes that on "取消" (cancelButton()).
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPair>

class QAxWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class YDKProject;

// A chosen range, counted like the control's cell indices, bounds included: a merged range
// whole, or a single cell (column, column, row, row).
struct CellCret
{
    qint32 startCol = 0;
    qint32 endCol = 0;
    qint32 startRow = 0;
    qint32 endRow = 0;

    bool operator==(const CellCret &o) const
    {
        return startCol == o.startCol && endCol == o.endCol && startRow == o.startRow && endRow == o.endRow;
    }
};

class YDKNestPrintDlg : public QMainWindow
{
    Q_OBJECT
public:
    // Where the copy comes from. The tab's own document holds what its opening filled in (the
    // project's name, its units) even where the file does not: an unchanged tab is not written
    // before 套打, and the paper must show what the tab does.
    enum class Copy { FromFile, FromSourceControl };

    // Loads filePath, or sourceControl's document with Copy::FromSourceControl, into the window's
    // own control and copies sourceControl's print settings. A missing file shows "文件不存在"
    // and leaves the control empty; a file the control cannot read throws YDKException
    // "文件打开失败". project and parent are only kept.
    YDKNestPrintDlg(YDKProject *project, QAxWidget *sourceControl, const QString &filePath, QWidget *parent = nullptr,
        Copy copy = Copy::FromFile);
    ~YDKNestPrintDlg() override;

    QPushButton *cancelButton() const { return m_cancelButton; }

    // --- Test hooks ------------------------------------------------------------------------------
    QAxWidget *nestControl() const { return m_nestControl; }
    QPushButton *okButton() const { return m_okButton; }
    QScrollArea *pageView() const { return m_pageView; }
    QWidget *page() const { return m_page; }
    // Cells double-clicked an odd number of times, in the order of their latest marking.
    const QList<QPair<int, int>> &markedCells() const { return m_marked; }
    // The ranges of the last "确定".
    const QList<CellCret> &chosenRanges() const { return m_chosen; }

public slots:
    // A double click on (col, row): marks the cell, or unmarks it when it was marked, and frames
    // its merged range or the cell itself in red (marked) or thin black (unmarked).
    void mouseLeftClick(int col, int row);
    // Hides from printing every cell of the shown sheet outside the chosen ranges and prints
    // that sheet. The window stays open with its marks.
    void okClick();

private:
    // The cells of the sheet that will not print whole, as the print's question lists them.
    QStringList cutCellLines(int sheet) const;
    void buildForm();
    void loadCopy();
    void buildPageView();
    void copySettings();
    // The merged range holding (col, row) as (start column, start row, end column, end row);
    // false when the cell is in none.
    bool mergeRange(int col, int row, int range[4]) const;

    YDKProject *m_project;
    QAxWidget *m_sourceControl;
    QString m_filePath;
    QWidget *m_parent;
    Copy m_copy;
    QAxWidget *m_nestControl = nullptr;
    QList<QPair<int, int>> m_marked;
    QList<CellCret> m_chosen;
    // Tenths of a millimetre, left, top, right, bottom.
    int m_pageMargins[4] = {100, 100, 100, 100};
    // Pixels per tenth of a millimetre for the page view's margins.
    double m_scale = 0.399999;

    QVBoxLayout *m_tableLayout = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QScrollArea *m_pageView = nullptr;
    QWidget *m_page = nullptr;
};
