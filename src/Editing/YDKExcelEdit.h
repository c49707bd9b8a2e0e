// The editing front of one project window: makes the actions of the ribbon's editing page and
// fills three start-page groups, switches them with the current table tab, mirrors the selected
// cells' font, alignment and lock state, shows the cell menus and runs the commands behind them
// on the current tab's spreadsheet control. The implementation is split by concern:
// YDKExcelEdit.cpp (frame and enabling), YDKExcelEditRibbon.cpp (the ribbon),
// YDKExcelEditCells.cpp (control events, state mirroring, menus), YDKExcelEditCommands.cpp (row,
// column, sheet and clipboard commands), YDKExcelEditFormats.cpp (cell formats and queries),
// YDKExcelEditFit.cpp (fitting rows, columns and fonts), YDKExcelEditRandom.cpp (random measured
// values), YDKExcelEditLines.cpp (grid and deletion lines), YDKExcelEditMarks.cpp (marks,
// slashes, symbols, formulas, pictures), YDKExcelEditStamps.cpp (stamps across tables),
// YDKExcelEditRenumber.cpp (renumbering tables).
#pragma once

#include "QAxWidget.h"
#include "YDKCllConfig.h"

#include <QHash>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class GFontListEx;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class YDKCllWidget;
class QButtonGroup;
class YDKCustomComboBox;
class YDKSpecialCharPopup;
class YDKExcelWidget;
class YDKProject;

namespace ribbon {
class RibbonBar;
class RibbonGroup;
} // namespace ribbon

class YDKExcelEdit : public QWidget
{
    Q_OBJECT
public:
    // None of the pointers is owned. editable false keeps every edit action disabled. Builds the
    // ribbon with everything disabled.
    YDKExcelEdit(YDKProject *project, ribbon::RibbonBar *ribbonBar, QTreeWidget *projectTree,
        YDKExcelWidget *excelWidget, bool editable, QWidget *parent = nullptr);
    ~YDKExcelEdit() override;

    // What choosing the editing page does: the main window shows the project page then. The
    // main window registers it, as it sits above this library; null forgets it.
    static void setEditingPageActivation(const std::function<void()> &show);

    // Enables the edit actions for the current tab (not for a template or preview, nor in a
    // read-only workspace); without a current tab it disables them.
    void setEditActionsEnabled();
    void disableEditActions();

    // Mirror the selected cells in the editing page's actions (AND over the selection).
    void refreshFontState();
    void refreshAlignState();
    void refreshLockState();

    // --- Row, column, sheet and clipboard commands; nothing without a current control ---
    void insertRow();
    void insertColumn();
    void deleteRow();
    void deleteColumn();
    void insertSheetBefore();
    void insertSheetAfter();
    void copySheet();
    void deleteSheet();
    void renameSheet();
    void sortSheets();
    void cutRange();
    void copyRange();
    void pasteRange();
    void undo();
    void redo();

    // --- Cell formats; each writes its record first, then acts on the selected cells ---
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    // The sending action decides the alignment; a pressed one pressed again clears that part.
    void setVerticalAlign();
    void setHorizontalAlign();
    void mergeCells();
    void unmergeCells();
    void toggleWrapText();
    // Does what the lock button says: unlocks a selection whose every cell is locked (the button
    // reads 解锁), locks every cell of any other (it reads 锁定).
    void toggleCellLock();
    // These three leave a locked current cell alone and write no record.
    void showCellPropertyDialog();
    void clearCellFormat();
    void clearCellContent();

    // --- Cell queries of the current control; 0 / true / the bare list without one ---
    // Pixel width of the cell's text in its font family and size (normal weight).
    int cellTextWidth(int column, int row, int sheet);
    bool isColumnBlank(int column, int sheet);
    bool isRowBlank(int row, int sheet);
    // (column, row, first column, first row, last column, last row) of the cell's merged block;
    // items 2 to 5 are whatever the control wrote.
    QVariantList mergeRangeAt(int column, int row);

    // --- Random measured values of the current table ---
    void generateRandomValues();
    void showRandomNumberDialog();
    // Digits and pass rate for the scope (0 table, 1 selection), the variables by name (unknown
    // names skipped), then a new generation over the scope: the whole table, or the measured rows
    // of the selection.
    void applyRandomSettings(int passRate, int digits, QMap<QString, float> variables, int scope);
    // Fills the record at the first of its selection cells that holds 1; none: left unfilled.
    void fillItemByCondition(const YDKCllConfig::MeasuredInfo &item, YDKCllWidget *controller);
    // Refills the rows of the tolerance items under the current selection (a group as a whole).
    void fillSelectedRandomValues(YDKCllWidget *controller);

    // --- Marks, slashes, symbols, formulas and pictures of the current cell ---
    // mark 0-5: line, box, circle, tick, cross, triangle; a locked cell gets none.
    void insertMark(int mark);
    void deleteMark();
    void deletePicture();
    // Slashes, hides and locks the shown cells of the selection; a selection of hidden cells
    // only is opened, unlocked and cleared of its pictures instead.
    void toggleSlash();
    // range: first column, first row, last column, last row.
    void applySlash(const QVariantList &range);
    // 1 only shown cells, -1 only hidden ones, 2 both or none.
    int slashStateOfRange(const QVariantList &range, int sheet);
    bool isCellShown(int column, int row, int sheet);
    void showFormulaWizard();
    // Makes the program's user-defined characters the system's, then shows the picker.
    void insertEudcSymbol();
    void showSpecialCharDialog();
    // The pop-up of the special-character picker; null before the first "符号".
    YDKSpecialCharPopup *specialCharPopup() const { return m_specialCharPopup; }
    void showInsertImageWidget();

    // --- Line tools ---
    // Gives the "画 线" button its icon and menu: draw and erase on a side, and the styles.
    void buildDrawLineMenu(QPushButton *button);
    void buildLineStyleMenu(QMenu *menu);
    int currentLineStyle() const { return m_currentLineStyle; }
    QMenu *drawLineMenu() const { return m_drawLineMenu; }

    // --- Stamps ---
    // Saves the current tab, then runs the stamp selection over it; nothing without a tab.
    void showStampDialog();

    // --- Renumbering tables; none of these writes an operation record ---
    // The dialog "重新编号" for the current tree item; its rule of the template is disabled for
    // folders (no template id, tree types 3 and 4). Nothing without a current item.
    void showRenumberDialog();
    // Writes the numbering cell of a table: the number below 100 with three digits, by the
    // cell's type (0 the whole text, else only a trailing "-digits"). An open table is written
    // in its tab and saved through it; a closed one is loaded hidden and written back to the
    // upload queue and over its Edit file in one step, so the table is never missing from the
    // folder. false when that write-back failed: both files stay as they were.
    // Throws YDKException "文件打开失败" when the table cannot be loaded, "文件下载失败" when
    // it must be downloaded and cannot be.
    bool renumberTableFile(QTreeWidgetItem *item, int number);
    // The type of the last numbering record of the template, downloading a missing template and
    // reading it at once; -1 when it has none or cannot be read, 2 when the download failed
    // ("文件下载失败" shown).
    int templateNumberingType(const QString &templateId);
    // Whether the table's numbering cell is empty (also when it has no numbering record), read
    // in its tab or from its file; throws as renumberTableFile does.
    bool isNumberCellEmpty(QTreeWidgetItem *item);

    // --- What the ribbon holds, for the workspace and tests; null once the ribbon let go ---
    QAction *editAction(const QString &text) const;
    QAction *startAction(const QString &text) const;
    QMenu *cellMenu() const { return m_cellMenu; }

signals:
    void printCurPage();

public slots:
    void currentFontAndAlignChanged(int col, int row, int kind);
    void currentCellChanged(int oldCol, int oldRow, int newCol, int newRow);
    void onMenuStartCell(int col, int row, int kind);
    void onMenuCommandCell(int col, int row, int id);
    void editTextFont(const QString &family);
    void editTextSize(const QString &size);
    void insertSpeChar(const QString &text);
    void drawFrameLine();
    void onFrameDrawLine();
    void onSaveLine();
    void onRefreshLine();
    void onCancel();
    void lineStyleBtn(int style);
    void adjustRowHeight();
    void adjustCurCellFontSize();
    void deleteFrameLine();
    void updateCurOrAllTable(bool currentOnly, const QString &picture, const QPoint &p1, const QPoint &p2);
    void delFloatImageInCurTable();
    void delFloatImageInAllTable();
    void adjustCurCellWidth();
    // rule 1: the tables below the current tree item; 2: every table made from its template.
    // Numbers them start, start + 1, ... in tree order, sets each item's TableCounterRole and
    // sends the counter. Each template's numbering type is worked out once per run.
    void applyRenumber(int start, int rule);

    void connectControlEvents(QAxWidget *control);
    void onCurrentTabChanged(int index);
    void onProjectTreeItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of both pages that the enabling switches; guarded, the ribbon owns them.
    struct Page
    {
        QPointer<GFontListEx> fontList;
        QPointer<YDKCustomComboBox> sizeBox;
        QPointer<QAction> bold, italic, underline, slash;
        QPointer<QAction> vTop, vCenter, vBottom, hLeft, hCenter, hRight;
        QPointer<QAction> copy, undo, paste, redo;
        QPointer<QAction> lock, symbol, formula;
        QPointer<QPushButton> markButton, randomButton;
        QPointer<QMenu> markMenu;
    };

    void buildRibbon();
    void buildClipboardGroup(ribbon::RibbonGroup *group, Page &page);
    void buildFontGroup(ribbon::RibbonGroup *group);
    void buildAlignmentGroups(ribbon::RibbonGroup *align, ribbon::RibbonGroup *merge, ribbon::RibbonGroup *rows);
    void buildSettingsGroups(ribbon::RibbonGroup *settings, ribbon::RibbonGroup *numbering);
    void buildStampGroup(ribbon::RibbonGroup *group);
    void fillStartPageGroups();
    void fillMarkMenu(QMenu *menu);
    QPushButton *randomButton(QWidget *parent);

    void applyEnabled(bool enabled);
    void setRandomButtonsEnabled(bool enabled);
    QAxWidget *control() const;
    // The name the current tab's configuration was built with; empty without one.
    QString currentTableName() const;
    // After a command changed cells through the control's interface: the current table's
    // measured cells are checked and recounted as typed values are; replayed for an undo or redo.
    void followCellChanges(bool replayed = false);
    // One row or column at the current cell; records, calls the control, publishes the shift.
    void editRowOrColumn(const QString &record, bool column, bool insert);
    // A sheet inserted at the current sheet plus offset; the configuration follows.
    void insertSheetAt(int offset);
    void publishSheetShift(int sheet, YDKTableShiftKind kind, const QVariant &index);
    // The font family list and size box of a page's font group.
    void addFontBoxes(ribbon::RibbonGroup *group, Page &page);
    void fitAfterSelection();
    // Records, then sets bit (action checked) or keeps only keep (unchecked) in each selected
    // cell's font style.
    void applyFontStyle(const QString &record, QAction *action, int bit, int keep);
    // Each selected cell's alignment: the bits of keep stay, code is added.
    void applyAlign(QAxWidget *ocx, int sheet, int keep, int code);
    bool currentCellLocked(QAxWidget *ocx);
    // Whether every selected cell is locked: what the lock button shows and what its click undoes.
    bool selectionLocked(QAxWidget *ocx);
    // Both lock buttons show locked ("解锁", checked) or not ("锁定"); the formula and symbol
    // actions follow.
    void showLockState(bool locked);
    static int textWidth(const QString &family, int pointSize, const QString &text);
    // The selection and the side of the sending draw or erase action; false without a control
    // or when the sender is no action.
    bool frameLineCall(QVariantList &range, int &side);
    // The current tab's file, which keys the fitting memory.
    QString currentTableFile() const;
    // Runs visit(col, row) for each selected cell.
    template<typename F> void forEachSelectedCell(QAxWidget *ocx, F visit);

    YDKProject *m_project;
    ribbon::RibbonBar *m_ribbonBar;
    QTreeWidget *m_projectTree;
    QPointer<YDKExcelWidget> m_excelWidget;
    bool m_editable;

    Page m_edit;
    Page m_start;
    QPointer<QAction> m_wrap, m_merge, m_unmerge;
    QPointer<QAction> m_insertRow, m_deleteRow, m_insertCol, m_deleteCol;
    QPointer<QAction> m_drawDeleteLine, m_saveLine, m_refreshLine, m_cancelLine;
    QPointer<QPushButton> m_drawLineButton;
    QPointer<QAction> m_renumber, m_stamp;
    // Owned here: neither has a parent.
    QMenu *m_markMenu = nullptr;
    QMenu *m_drawLineMenu = nullptr;
    QButtonGroup *m_lineStyles = nullptr;
    // A child of this object, made by the first "符号".
    YDKSpecialCharPopup *m_specialCharPopup = nullptr;
    QPointer<QMenu> m_cellMenu;

    int m_currentLineStyle = 2;
    // Fitting memory, per table file: rows this ribbon enlarged, keyed (file, sheet, row), and
    // the width of a column before its first widening, keyed (file, column * 65536 + sheet).
    // Keyed by table so that one table's fitting never shrinks or holds another's.
    QSet<QPair<QString, QPair<int, int>>> m_enlargedRows;
    QHash<QPair<QString, int>, int> m_widenedColumns;
};

template<typename F> void YDKExcelEdit::forEachSelectedCell(QAxWidget *ocx, F visit)
{
    QVariantList cell {0, 0};
    ocx->dynamicCall("GetFirstSelectedCell(int&, int&)", cell);
    do {
        visit(cell.value(0).toInt(), cell.value(1).toInt());
    } while (ocx->dynamicCall("GetNextSelectedCell(int&, int&)", cell).toInt() == 0);
}
