// The working page of an open project: on the left the search row, the tool buttons and the
// project tree; on the right the table tabs. It fills the main window's ribbon pages through its
// four ribbon objects and its own actions, keeps those actions in step with the current tab,
// starts the background upload of saved tables every 5 seconds while a user is logged in, and
// clears the ribbon pages again when it goes. The main window makes one per open project.
#pragma once

#include "YDKExcelWidgetOwner.h"
#include "YDKProjectData.h"
#include "YDKWidget.h"

#include <QAction>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QAxWidget;
class QMenu;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class RVNNetScapeSplitterEx;
class YDKCllConfig;
class YDKDialog;
class YDKDirectoryTreeNode;
class YDKRenameDlg;
class YDKExcelEdit;
class YDKExcelWidget;
class YDKHiddenTable;
class YDKProjTreeWidget;
class YDKProjWidgetExcel;
class YDKProjWidgetInfo;
class YDKProjWidgetTool;
class YDKProject;
class YDKSearchEdit;
class YDKSynchronousExcelThread;

namespace ribbon {
class RibbonBar;
class RibbonPage;
} // namespace ribbon

class YDKProjWidget : public YDKWidget, public YDKExcelWidgetOwner
{
    Q_OBJECT
public:
    // Builds the whole page and registers its item table with the project while the page lives.
    // Neither the project nor the ribbon bar is owned; without a ribbon bar the page adds no
    // ribbon groups. editable false shows the project without letting the user change it.
    explicit YDKProjWidget(
        YDKProject *project, ribbon::RibbonBar *ribbonBar = nullptr, bool editable = true, QWidget *parent = nullptr);
    // Clears the groups of every ribbon page but the last, then deletes the ribbon objects.
    ~YDKProjWidget() override;

    // Node id -> the project tree's item (a table's node id is its table id).
    YDKProjectTreeItems &treeItems() { return m_treeItems; }

    // The column-0 text of the template item the table was made from; empty when the table or
    // its template has no item.
    QString templateNameOfTable(const QString &tableId) const override;
    // The NodeNameRole of the item whose NodeIdRole is id; empty when none.
    QString nodeNameById(const QString &id) const override;
    void fillAsOpening(const QString &tableId) override;
    bool lotCellsAreOwn(const QString &tableId) const override;

    // The construction-log template's id, taken while the project tree is built.
    QString logTemplateId() const { return m_logTemplateId; }
    void setLogTemplateId(const QString &templateId) { m_logTemplateId = templateId; }
    // The construction-log template's node id and the technical-disclosure folder's template
    // id, taken while the project tree is built.
    QString logNodeId() const { return m_logNodeId; }
    QString disclosureTemplateId() const { return m_disclosureTemplateId; }

    // Expands the item and its ancestors, outermost first; nothing for null.
    static void expandAncestors(QTreeWidgetItem *item);

    // The context menu the tree offers for item, null for none; atCursor tells whether it opens
    // at the cursor itself rather than 15 px below it.
    QMenu *contextMenuFor(QTreeWidgetItem *item, bool *atCursor = nullptr) const;
    // The menu entries that act on the tree's current item. Adding opens the name dialog for a
    // new user folder below it, renaming one for the folder's name; deleting refuses a folder
    // with children ("请先删除子节点") and asks first.
    void addCustomNode();
    void reNameCustomNode();
    void deleteNode();

    bool isEditable() const { return m_editable; }
    // What the record actions were last set to.
    bool recordActionsEnabled() const { return m_recordEnabled; }

    // Calls the slot or signal of the program's main window by name ("showProjWnd",
    // "doShowProjWorkWnd"); the window sits above the workspace. Nothing before it exists.
    static void callMainWindow(const char *member);

    YDKProject *project() const { return m_project; }
    YDKExcelWidget *excelWidget() const;
    YDKProjTreeWidget *projectTree() const;
    YDKProjWidgetInfo *infoGroup() const;
    YDKProjWidgetExcel *excelGroup() const;
    YDKExcelEdit *excelEdit() const;
    YDKProjWidgetTool *toolGroup() const;
    QWidget *leftPanel() const { return m_leftPanel; }
    YDKSearchEdit *searchEdit() const { return m_searchEdit; }
    QToolButton *copyButton() const { return m_copyButton; }
    QToolButton *userTableButton() const { return m_userTableButton; }
    RVNNetScapeSplitterEx *splitter() const { return m_splitter; }
    QTimer *syncTimer() const { return m_syncTimer; }
    YDKSynchronousExcelThread *syncThread() const { return m_syncThread; }
    int currentTabIndex() const { return m_currentTabIndex; }
    // The tree's context menus, in the order table, inspection table, template, folder.
    QList<QMenu *> treeMenus() const;

    // The page's own ribbon actions; null when their group did not exist.
    QAction *recordAction() const { return m_recordAction; }
    QAction *disclosureAction() const { return m_disclosureAction; }
    QAction *standardAction() const { return m_standardAction; }
    QAction *toolRecordAction() const { return m_toolRecordAction; }
    QAction *toolStandardAction() const { return m_toolStandardAction; }
    QAction *findAction() const { return m_findAction; }
    QAction *editFindAction() const { return m_editFindAction; }

signals:
    // The construction-log table's template id, found while the tree is built.
    void createLogTemplateID(const QString &templateId);

public slots:
    // Bus topic "ExcelWidget/recordEnable" and the tab change: value 0 (bool) offers the record
    // and standard actions, on an editable page only.
    void recordButtonEnable(const QVariantList &values) override;
    // Bus topic "projWidgetLeftHide": value 0 true hides the left panel, false shows it.
    void projTreeHide(const QVariantList &values);
    // Bus topic "mainWidow/updateHBOcx": commits the cell being edited in the current table.
    void finshEditOcx(const QVariantList &values);
    // The 5-second tick: starts an upload pass while logged in and no pass runs.
    void synchronousExcelData();
    // The tree's customContextMenuRequested: opens the menu of the item at pos (tree
    // coordinates) modally.
    void projTreeContextMenu(const QPoint &pos);
    // "重命名" of the table menus: the rename dialog for the current item.
    void reNameNode();
    // The user-table button, after its click toggled it: checked shows only the project's
    // tables and the folders leading to them, unchecked everything, expanded to depth 1.
    void showUserTable();
    // Results of the folder name dialogs, for the tree's current item. The tree changes only
    // after the service took the change; a refusal says "文件夹创建失败" or "修改名称失败".
    void createCustomNodeName(const QString &name);
    void reNameCustomNodeName(const QString &name);
    // Depth stepping: each click of the expand or collapse button shows one level more or less.
    void countNodeDepth(QTreeWidgetItem &item);
    void doExpandToDepth();
    void doCollapseByDepth();
    // Open-folder icon while a folder item is expanded, closed one otherwise; other items keep
    // theirs.
    void updateFolderIcon(QTreeWidgetItem *item);
    void refreshFolderIcons();
    // The table tabs' current tab changed to index (an existing tab).
    void onExcelWidgetTabChanged(int index);

public:
    // Find and replace: the find dialog's panel and the searches over the project tree. Each
    // opening of the find dialog writes one operation record (YDKEditRecords).
    // Selects the next node whose name contains text, ignoring case, walking the tree in
    // pre-order with wrap-around; "没有找到符合条件的工程目录表" when none matches.
    void searchCatalog(bool up, const QString &text);
    // The search box's return key and its "搜" button: the downward node search with the box's
    // text; an empty box searches nothing.
    void treeItemSearch();
    // Shows the next cell containing text in the project's tables, in tree order with
    // wrap-around; "没有找到符合条件的表格内容！" when there is none.
    void searchContent(bool up, const QString &text);
    // The first and the last hit of the item's table in row-then-column order (one hit: that
    // cell twice); empty for none or a file that cannot be loaded ("文件打开失败").
    QList<QPoint> findInTableFile(QTreeWidgetItem *item, bool up, const QString &text);
    // Moves to a hit of the item's table, opening or raising its tab: 1 when the cursor stands
    // on a hit, 2 when the current table holds no further hit in that direction.
    int findInCurrentTable(QTreeWidgetItem *item, int firstCol, int firstRow, int lastCol, int lastRow, bool up,
        const QString &text, bool wrapped);
    YDKDialog *findDialog() const { return m_findDialog; }
    bool findStarted() const { return m_findStarted; }
public slots:
    // Opens the find dialog or brings the open one to the front.
    void findAndReplace();
    void findDialogDestroyed();
    // Every edit of the find text starts the next search afresh.
    void findFlagChanged(const QString &text);
    void findCatalog(bool up, const QString &text);
    void findContent(bool up, const QString &text);
    void replace(const QString &findText, const QString &replacement, bool up, bool replaceReadOnly, int mode);

public:
    // Replacing (YDKProjWidgetReplace.cpp). Every occurrence of the find text in a cell is
    // replaced, case-sensitive; read-only cells (input type 5) only with replaceReadOnly.
    // Mode 1 the current cell, 2 the current table, 3 every table of the project; up is not used.
    void replaceInCurrentTable(
        const QString &findText, const QString &replacement, bool up, bool replaceReadOnly, int mode);
    // Replaces in every matching cell of the control's document, each cell once; nothing in a
    // template or attachment-preview tab. A changed cell that a filling rule of config names
    // keeps its new text as the user's own value, which the table's next load leaves standing.
    // The number of cells changed.
    int replaceInControl(QAxWidget *control, const QString &findText, const QString &replacement, bool replaceReadOnly,
        YDKCllConfig *config = nullptr);
    // Open tables are changed in their tab and saved; closed ones with a hit are written back
    // into Edit/Cache only. A table that cannot be loaded or written back ends the run with
    // YDKException ("文件打开失败", "文件生成失败"); tables handled before keep their change.
    void replaceInAllTables(const QString &findText, const QString &replacement, bool replaceReadOnly);

    // Copying and renaming tables (YDKProjWidgetCopy.cpp).
    // The new table's id, or empty when the source's folder has no item. A failed upload
    // deletes the copied file and throws YDKException "文件生成失败".
    QString copyTableItem(const QString &name, QTreeWidgetItem *source, const QString &relationText);
    // Copies every table of the current table's relation group; the copies' list is saved under
    // the first copy, which becomes current.
    void copyTableWithRelations(const QString &name);
    int nextTableCounter(const QString &templateId) const;
    // Writes text into the table's construction-site cell: in its tab, or in the table file
    // through a hidden control and Edit/Cache.
    void rewriteConstructionSite(const QString &tableId, const QString &text);
public slots:
    // Opens the copy dialog for the project tree's current table.
    void copyTable();
    void doCopyTable(const QString &name, bool copyRelated);
    // Renames the tree's current item on the document service first ("修改名称失败"), then in
    // the tree, its tab and its construction-site cell.
    void doReName(const QString &name);
    // Bus topic "projWorkEdit/updateConSite": (table id, construction site).
    void updateConSiteFromWork(const QVariantList &values);

protected:
    // A wheel event closes the tree's context menus and is consumed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the item the tree's current item and shows it, its folders opened; while the pointer
    // is over the tree only the current item changes, so no row moves under it.
    void showInTree(QTreeWidgetItem *item);
    void buildLeftPanel();
    void buildTrees();
    void buildTreeItems(QTreeWidgetItem *parent, const YDKDirectoryTreeNode *node);
    void buildTreeMenus();
    // Runs the name dialog around content modally; reName goes to slot when there is one.
    void runNameDialog(YDKRenameDlg *content, const QString &title, void (YDKProjWidget::*slot)(const QString &));
    void addStartPageGroups();
    void addOwnActions();

    // The parts below are children of the page; guarded, as a test may take one away.
    QPointer<YDKExcelWidget> m_excelWidget;
    YDKProject *m_project;
    // The bar may go first when the page is one of its window's children.
    QPointer<ribbon::RibbonBar> m_ribbonBar;
    ribbon::RibbonPage *m_startPage = nullptr;
    QPointer<YDKProjTreeWidget> m_projectTree;
    YDKProjectTreeItems m_treeItems;
    int m_currentTabIndex = -1;
    bool m_firstTabIsTemplate = false;
    QPointer<YDKExcelEdit> m_excelEdit;
    QPointer<YDKProjWidgetExcel> m_excelGroup;
    QPointer<YDKProjWidgetInfo> m_infoGroup;
    QPointer<YDKProjWidgetTool> m_toolGroup;
    QString m_logTemplateId;
    QMenu *m_tableMenu = nullptr;
    QMenu *m_inspectionTableMenu = nullptr;
    QMenu *m_templateMenu = nullptr;
    QMenu *m_folderMenu = nullptr;
    QAction *m_renameFolderAction = nullptr;
    QAction *m_deleteFolderAction = nullptr;
    QTimer *m_syncTimer = nullptr;
    YDKSynchronousExcelThread *m_syncThread = nullptr;
    // Owned by the ribbon groups, which may be cleared first.
    QPointer<QAction> m_recordAction;
    QPointer<QAction> m_disclosureAction;
    QPointer<QAction> m_toolRecordAction;
    QPointer<QAction> m_toolStandardAction;
    QPointer<QAction> m_standardAction;
    YDKSearchEdit *m_searchEdit = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_userTableButton = nullptr;
    QWidget *m_leftPanel = nullptr;
    QPointer<QAction> m_findAction;
    QPointer<QAction> m_editFindAction;
    bool m_findStarted = false;
    YDKDialog *m_findDialog = nullptr;
    bool m_editable;
    QString m_logNodeId;
    QString m_disclosureTemplateId;
    int m_maxDepth = 0;
    int m_countedDepth = 0;
    int m_expandLevel = 2;
    bool m_lastWasExpand = false;
    bool m_lastWasCollapse = false;
    RVNNetScapeSplitterEx *m_splitter = nullptr;
    bool m_recordEnabled = false;

    // The record actions (YDKProjWidgetRecords.cpp).
public slots:
    // "技术交底": needs "GB50300-2013" among the project's standards ("没有分部-分项数据"), fetches
    // the national division tree into the Edit folder once ("文件下载失败") and runs the chooser.
    void disclosureTable();
    // The chooser's choice: publishes "createDisclosurTable" unless the sub-item is empty
    // ("请选择分项") or a node of the table's name exists ("该表格的技术交底已经创建").
    void doNewDisclosurTable(const QString &division, const QString &subDivision, const QString &subItem);
    // "规范说明": publishes "ProjWidget/showStandard" with true and the current item's parent's
    // name, or false and an empty text when there is no such parent.
    void showStandard();

    // "原始记录": rebuilds the original-record table of the inspection-batch table in the current
    // tab from the record template, one line per sampled point, in a read-only tab.
    void tableRecord();

public:
    // The national division tree's file in the Edit folder.
    QString divisionTreePath() const;

    // One line of a record table: the item text (column 2) and the line text (column 3).
    struct RecordLine
    {
        QString item;
        QString text;
        bool operator==(const RecordLine &other) const { return item == other.item && text == other.text; }
    };
    // The line builders read the current tab's control. false when an item with the minimum
    // "全" has no sample count ("有检验项目未填写抽样数量"); lines then holds what was built.
    bool buildRecordLines(const QSharedPointer<YDKCllConfig> &config, QList<RecordLine> &lines);
    QString buildRowItemText(int startColumn, int endColumn, int row, int sheet);
    QString buildMergedItemText(int startColumn, int endColumn, int firstRow, int row, int sheet);
    QStringList buildGridItemTexts(int startColumn, int endColumn, int headerRow, int topRow, int row, int sheet);
    QString buildStrengthItemText(int startColumn, int row, int sheet);
    // Opens (or shows) the record file's tab, fills its header and makes it read-only.
    bool openRecordTable(const QSharedPointer<YDKCllConfig> &config, const QString &recordPath);
    // Writes the lines 15 to a sheet into the current tab, adding sheets for further pages.
    void writeRecordLines(const QList<RecordLine> &lines);
    // The local record template in the Edit folder and the record file of a source table.
    QString recordTemplatePath() const;
    QString recordFilePath(const QString &sourceTableId) const;

private:
    void connectRecordActions();
    // Writes a closed table's change back so that it waits only in Edit/Cache for the upload;
    // a failed save changes no file and throws YDKException "文件生成失败".
    void writeBackToCache(YDKHiddenTable &table, const QString &path);
    QString currentCellText(int column, int row, int sheet);
};
