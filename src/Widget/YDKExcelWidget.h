// The table area of a project page: every open table in a tab of its own (one spreadsheet
// control and one document controller each), the start page while none is open. The owning
// page opens, selects and closes tables through it; the editing ribbon reaches the current
// tab's control, controller and record through the accessors. The implementation is split by
// concern: YDKExcelWidget.cpp (tabs, accessors, start page), YDKExcelWidgetOpen.cpp (opening a
// table and the control's events), YDKExcelWidgetRelations.cpp (the tab page's rows and the
// relation switch), YDKExcelWidgetStyle.cpp (tab style and caption shortening),
// YDKExcelWidgetSave.cpp (saving, closing, the tab menu and the final upload),
// YDKExcelWidgetHidden.cpp (hidden and template loads), YDKExcelWidgetAttachments.cpp and
// YDKExcelWidgetImported.cpp.
#pragma once

#include <memory>

#include "YDKExcelTabInfo.h"
#include "YDKTableSave.h"

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

class CustomWidget;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;
class YDKExcelWidgetOwner;
class YDKFileButton;
class YDKProject;
class YDKStartupWidget;
class YDKTabWidget;
class YDKGraphicsView;

class YDKExcelWidget : public QWidget
{
    Q_OBJECT
public:
    // workspacePage: the owning page (not owned); when it implements YDKExcelWidgetOwner the
    // relation row takes its names from it. A new container shows the start page.
    YDKExcelWidget(YDKProject *project, QWidget *workspacePage);
    ~YDKExcelWidget() override;

    // Tables loaded from now on are read-only when false.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void hideStartupWidget();
    void hideTabBar();

    // --- Tabs and the current tab ------------------------------------------------------------
    // The records themselves, index-aligned with the tabs.
    QList<YDKExcelTabInfo> &getTabInfoList() { return m_tabInfos; }
    // -1 when there is no tab.
    int getCurrentIndex() const;
    void setCurrentIndex(int index);
    QString getCurrentTabText() const;
    // Null without a valid current tab; otherwise also makes the container's current table
    // name, attachment row and splitter the current tab's.
    QAxWidget *getCurrentOcx();
    // Null / empty without a valid current tab.
    QString getCurrentFilePath() const;
    QString getCurrentFileName() const;
    // A copy of the current record; a default record when no tab is current.
    YDKExcelTabInfo getCurrentTabInfo() const;
    // The first tab whose file path equals path ignoring case; -1 when none (an empty path too).
    int findTab(const QString &path) const;
    void setCurrentTabByPath(const QString &path);
    void closeTabByPath(const QString &path);
    // Sets the caption of the path's tab to title + "  " and returns 1; -1 when no tab has it.
    int setTabTitle(const QString &path, const QString &title);
    // Tabs when there are any, else the start page (publishing "ExcelWidget/recordEnable" false).
    void updateTabsVisibility();
    // Restyles the tab bar and shortens captions to the tab width; after every open and close.
    void updateTabStyle();
    void updateMultiTabStyle();

    QString currentTableName() const { return m_currentTableName; }
    YDKStartupWidget *startupWidget() const { return m_startupWidget; }
    YDKTabWidget *tabWidget() const { return m_tabWidget; }

    // --- Opening a table ---------------------------------------------------------------------
    // Opens the table file in a new tab (not made current). 0 when the path is open already,
    // -1 for an empty path or a missing file ("文件不存在" shown), 1 for an imported file,
    // otherwise the control's load result. A document the control refuses throws YDKException
    // "文件打开失败" and leaves no tab, record or object behind. A template opens read-only as
    // tab 0 captioned "预", without the controller's initialisation.
    int openTable(const QString &path, const QString &name, QStringList *relations = nullptr,
        const QString &templateText = QString(), bool constructionLog = false, bool isTemplate = false,
        bool importedFile = false);
    // Creates the control in ocx, loads the document, applies the display settings and, for a
    // table, the default margins and the controller's initialisation. Throws as openTable;
    // the control is deleted then.
    QVariant loadOcx(
        QAxWidget *ocx, bool isTemplate, YDKCllWidget *cllWidget, const QByteArray &document, bool constructionLog);

    // --- Tab page rows and related tables ----------------------------------------------------
    // Lays out a new tab page: the relation row (two or more relations), the splitter with the
    // control above the attachment row. Answers the relation list for the tab's record.
    QStringList buildTabRows(QWidget *page, const QString &tableId, QAxWidget *ocx, QStringList *relations);
    // Lays the current tab's page out anew for a relation switch, with button current marked.
    void rebuildTabRows(QAxWidget *ocx, const QString &tableId, QStringList *relations, int current);
    // The Edit-folder paths of the tab's related tables, in order; the caller owns the list.
    QStringList *getRelationTablePaths(int index) const;
    void setRelationList(QStringList *list);
    QStringList relationList() const { return m_relationList; }

    // --- Hidden and template loads (YDKExcelWidgetHidden.cpp) ---------------------------------
    // A table of no tab as opening it would show it, for printing it unopened: the same sheet
    // settings, margins and controller filling as an ordinary open, its name as the project
    // shows it. config receives the configuration part the filling leaves. Nothing is saved and
    // no tab is touched. Null for an empty path, and for a missing file after "文件不存在";
    // a refused document throws YDKException "文件打开失败".
    std::unique_ptr<QAxWidget> loadTableAsOpened(const QString &path, QByteArray *config);
    // Loads the table into a control and controller of no tab, runs the controller's
    // initialisation and the construction-log weather fill, announces the control
    // (openCllWidget) and deletes both again; nothing is written back. 0 when the path is open
    // in a tab, -1 for an empty path or a missing file ("文件不存在" shown), otherwise the
    // control's load result. A refused document throws YDKException "文件打开失败".
    int openTableHidden(const QString &path, const QString &name);
    // The load of the hidden open: settings on the current sheet only, then init, weather fill
    // and openCllWidget. Throws as loadOcx; the control is deleted then.
    QVariant loadOcxHidden(QAxWidget *ocx, YDKCllWidget *cllWidget, const QByteArray &document);
    // Shows the template file at path read-only in the template tab at index, captioned "预",
    // in place of the template shown so far (whose control and controller are deleted). A
    // missing file shows "文件不存在"; a refused document throws YDKException "文件打开失败";
    // the tab keeps what it showed in both cases. An index that is not the preview's changes
    // nothing.
    void openTemplateTable(const QString &path, const QString &name, int index);

    // --- Attachments (YDKExcelWidgetAttachments.cpp) -------------------------------------------
    // Fills the attachment row being built with the table's attachments from the document
    // service, downloading each into the project's attFile folder; the row is hidden when the
    // table has none or the list cannot be had.
    void loadAttachmentList(const QString &tableId);
    // Downloads each attachment (id to file name, in map order) and adds its button; the first
    // failed download stops with "文件下载失败", keeping the buttons made so far.
    void createAttachmentButtons(const QMultiMap<QString, QString> &attachments);
    // Uploads the file of a button the user picked to the current tab's table and appends the
    // button to that tab's row. The container owns the button from here on: one it does not
    // add ("原始记录表不能添加附件" for original-record tables, "附件上传不成功" when the upload
    // fails or no table tab is current) is deleted.
    void addAttachmentButton(YDKFileButton *button);

    // --- Imported files (YDKExcelWidgetImported.cpp) -------------------------------------------
    // Shows the imported file kept in the Edit folder for the table path, read-only in a new
    // last tab captioned name + "  ": office documents in a document host, "png", "gif" (played),
    // "jpg" and "jpeg" as pictures. Other kinds (pdf too) open no tab.
    void showImportedFile(const QString &path, const QString &name, const QString &templateText);

    // --- Saving, closing and the final upload ------------------------------------------------
    // Writes the tab's table file and its upload-queue copy (YDKTableSave) and clears its
    // modified flag; template and imported-file tabs are never written. -1 for an index
    // outside the tabs; 0 when the save failed ("表格保存失败" shown, files, flag and tab as
    // they were, no close); 1 otherwise, after closing the tab when closeAfter is true.
    int saveTab(int index, bool closeAfter);
    // saveTab(index, false) for a tab whose table file does not hold it as it is now (a value
    // still being typed counts): an unchanged tab is neither written nor queued for upload.
    // The same results; 1 for an unchanged tab.
    int saveTabIfChanged(int index);
    // Closes the tab, saving it first by the full save (save) or the quick save (quickSave).
    // A failed save asks "表格保存失败，是否重新保存？": 重新保存 tries a full save again, 不保存
    // closes without the save, 取消 (or closing the box) keeps the tab open with its edits.
    // -1 for an index outside the tabs; 0 when the tab stayed open; 1 otherwise. The last
    // close empties the project's attFile and orignal folders.
    int closeTab(int index, bool save, bool quickSave);
    // Saves the current table once more, queue copy included, and sends it to the document
    // service straight away, waiting at most the JSON-call time-out without user input. Other
    // tabs still holding edits (their save failed when they stopped being current) are saved
    // first. On success the queued copy goes when it still holds the bytes sent; otherwise it
    // stays for the upload thread and "当前文件上传未成功" is shown. A failed save asks as
    // closeTab does; false when the user chose to stay (mayStay; nothing sent, the closing
    // project keeps its window), true otherwise: after 不保存 nothing is sent. Without mayStay
    // the box offers no 取消. The project's close calls it first; the destructor calls it,
    // without mayStay, unless a call already ended with the tables saved or let go.
    bool uploadCurrentFile(bool mayStay = true);
    // The project's close in steps, so that one question covers every container of the project.
    // Saves each tab with edits (with currentToo the current tab as well) without asking; the
    // names (as the project tree shows them) of the tables whose edits could not be saved. A
    // table saved before and not edited since is never among them.
    QStringList saveBeforeClosing(bool currentToo);
    // Asks once about every table at stake ("表格保存失败，是否重新保存？" and their names, one
    // a line): 重新保存 saves them again and asks about those still failing; 不保存 lets their
    // edits go (files stay as they were); 取消 (with mayStay) or closing the box keeps
    // everything open: false. True when the close may go on.
    static bool settleUnsavedAtClose(
        const QList<YDKExcelWidget *> &containers, QStringList atStake, bool mayStay, QWidget *parent);
    // failure: the cause the last failed save met, named with its folder below the question.
    static QString closingSaveChoice(const QStringList &tableNames, const YDKTableSave::Failure &failure = {});
    // The close's last step: sends the current table when its last save holds it (not after
    // 不保存) and marks the container's final upload done.
    void sendCurrentAtClose();
    QMenu *tabMenu() const { return m_tabMenu; }

    // Test seam: while set, the container makes its document controllers with the factory.
    using CllWidgetFactory = std::function<YDKCllWidget *(YDKProject *project, const QString &tableId, QAxWidget *ocx,
        const QByteArray &configBytes, const QString &name, QObject *parent)>;
    static void setCllWidgetFactory(const CllWidgetFactory &factory);

    // --- Drawing lines into the current cell (YDKExcelWidgetDraw.cpp) ---------------------------
    // Lays the shield over the current control and the drawing view over its current cell.
    void showDrawOverlay();
    // An empty drawing view over the current cell, and the cell's picture removed; only while
    // the shield is up.
    void refreshDrawView();
    // Deletes the drawing view and the shield; the drawing flag stays.
    void closeDrawOverlay();
    // Set by the editing ribbon right after it started the overlay; saveLine clears it.
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool isDrawing() const { return m_drawing; }
    YDKGraphicsView *drawView() const;
    CustomWidget *shield() const;
    // The current control's current cell; true when both are 1 or more.
    bool currentCellPosition(int &column, int &row);
    // The current cell and its rectangle in control coordinates; false when the control cannot
    // tell it.
    bool currentCellRect(int &column, int &row, int &left, int &top, int &right, int &bottom);
    int currentSheet();
    // mode -1 removes the cell's picture; any other mode sets file as the picture, replacing an
    // existing one in place.
    void setCellPicture(int column, int row, int mode, const QString &file);
    // Exports the cell's picture to file; false for a cell without one.
    bool saveCellPicture(int row, int column, int sheet, const QString &file);

private:
    // file as the cell's own picture, stretched to the cell; false when the control refused it.
    bool setLinePicture(int column, int row, int sheet, const QString &file);
    // Whether any other cell of the document shows picture index.
    bool pictureShownElsewhere(int index, int column, int row, int sheet);

public slots:
    void tabCloseRequested(int index);
    // The control's events by name: a "ChangeCell…" marks the current tab modified.
    void recSlot(const QString &name, int argc, void *argv);
    // No table accepts a typed formula.
    void allowInputFormula(int column, int row, int &allow);
    // A double click on a formula cell opens it for editing.
    void mouseDClick(int column, int row);
    void relationButtonClick(int position);
    void templateTableDClicked();
    // Removes the attachment button that sent removeButton from its row; the row is hidden
    // when that was its last button.
    void removeAttButton();
    void onCurrentTabChanged(int index);
    // Renders the drawn lines, over a transparent ground and over any picture the cell shows,
    // into the current cell's picture, stretched to the cell, and ends drawing; nothing happens
    // unless drawing was started. When the picture cannot be stored (no current cell, a full or
    // unwritable temporary folder, a picture the control refuses) a box says so and drawing goes
    // on with the lines kept, so the user can confirm again or cancel: false then, true otherwise.
    // Without lines the cell keeps what it has and drawing ends, unless the user dragged on the
    // veil away from the cell: a box then says that nothing was drawn in the cell and why, and
    // drawing goes on (false).
    bool saveLine();
    void saveCurPosFile();
    void closeCurPosFile();
    void saveAllPosFile();
    void closeAllTab();
    void closeAllOtherPosFile();
    // pos in the tab bar's coordinates; the tab under it becomes current, then the menu runs.
    void tabWidgetContextMenu(const QPoint &pos);

signals:
    void hasCllOpened();
    void noCllOpened();
    void openCllWidget(QAxWidget *ocx);
    void saveFile(const QString &path);
    void saveAllFile();
    void closeFile(const QString &path);
    void closeAllFile();
    void removeAtt();
    void curTabIndexChanged(int index);
    void templateDClicked(const QString &templateId);
    // Esc while lines are drawn: the editing ribbon leaves the line tool as its 取消 does; the
    // overlay is closed right after, whoever listens.
    void drawCancelRequested();

private:
    YDKCllWidget *createCllWidget(
        const QString &tableId, QAxWidget *ocx, const QByteArray &configBytes, const QString &name);
    // A record of the table just built into a tab, with the rows the builder made; flags clear.
    YDKExcelTabInfo builtTabInfo(
        const QString &path, const QString &tableId, QAxWidget *ocx, YDKCllWidget *cllWidget) const;
    // 0 when the path is open in a tab, -1 for an empty path or a missing file ("文件不存在"
    // shown), 1 when it may be loaded.
    int checkOpenPath(const QString &path);
    // Creates the spreadsheet control in ocx and connects its events to the container; a double
    // click goes to templateTableDClicked instead of opening a formula cell when preview is set.
    void setUpControl(QAxWidget *ocx, bool preview = false);
    // ReadFromBuffer; a refused document deletes the control and throws.
    QVariant readDocument(QAxWidget *ocx, const QByteArray &document);
    // The display settings of every sheet; read-only for the user as the page says, or always
    // for the template preview. The first sheet is current afterwards.
    void applySheetDisplay(QAxWidget *ocx, bool preview);
    void applyDefaultMargins(QAxWidget *ocx);
    // After a table's load: the user's typing, pastes and clears are taken back with Ctrl+Z in
    // every window the table is open in; what the load wrote is no step of the user's.
    static void startUserUndo(QAxWidget *ocx);
    // The page's vertical layout, not yet set on a page: the relation row when there are two or
    // more relations (isCurrent marks the shown table's button), the splitter with the control
    // above the attachment row. Makes the splitter and attachment row the container's.
    QVBoxLayout *buildPageLayout(QAxWidget *ocx, const QString &tableId, const QStringList &relations,
        const std::function<bool(int position)> &isCurrent);
    YDKExcelWidgetOwner *owner() const;
    // A request form the owner found no lot for shows its sub-item cells open to typing.
    void releaseOwnLotCells(YDKCllWidget *cllWidget) const;
    void createTabMenu();
    // Deletes the plain files directly inside the folder (sub-folders stay).
    void clearFolderFiles(const QString &folder);
    // The shared save of the tab's control and configuration into its file and queue copy; a
    // failed one leaves its cause in m_saveFailure.
    bool saveTabFiles(const YDKExcelTabInfo &info, bool quick);
    // The tab's table file holds the tab as it is now (saveTabFiles would change nothing).
    bool fileHoldsTab(const YDKExcelTabInfo &info);
    enum class CloseSave { Saved, Discarded, Stay };
    // The save before a tab or the project closes; a failed one asks the user what to do
    // (closeTab). Clears the tab's modified flag when saved.
    CloseSave saveForClose(int index, bool quick, bool mayStay);
    QString relationPath(const QString &tableId) const;
    // The drawing view over the control's rectangle (left, top, right, bottom) of a cell.
    void placeDrawView(int left, int top, int right, int bottom);
    // Moves the drawing view to where the current cell shows now (a scroll, a row's new height).
    void followCurrentCell();

    QList<YDKExcelTabInfo> m_tabInfos;
    YDKTabWidget *m_tabWidget;
    YDKStartupWidget *m_startupWidget;
    QHBoxLayout *m_mainLayout;
    YDKProject *m_project;
    QWidget *m_workspacePage;
    QWidget *m_attachmentWidget = nullptr;
    QString m_currentTableName;
    QHBoxLayout *m_attachmentLayout = nullptr;
    RVNNetScapeSplitterEx *m_splitter = nullptr;
    QWidget *m_placeholderWidget;
    QStringList m_relationList;
    bool m_editable = true;
    // The final save and upload ran (or the user chose to close without it after a failure).
    bool m_finalUploadDone = false;
    YDKTableSave::Failure m_saveFailure;

    // Drawing lines into a cell. The shield lies in the control's own window, which takes it
    // along when its tab closes.
    QPointer<YDKGraphicsView> m_drawView;
    QPointer<CustomWidget> m_shield;
    bool m_drawing = false;
    QMenu *m_tabMenu = nullptr;
};
