// The table page of a project window's ribbon and the start page's print group: it enables and
// relabels their actions as the user moves through the project tree and the table tabs, opens
// the print, nest-print and preview windows and the new-table dialog, deletes tables and closes
// them for the project-work pages. The implementation is split by concern:
// YDKProjWidgetExcel.cpp (frame, ribbon, enabling, panels, tree helpers),
// YDKProjWidgetExcelDelete.cpp (deletion and the project-work requests),
// YDKProjWidgetExcelCreate.cpp (tables from templates, filled request forms),
// YDKProjWidgetExcelMirror.cpp (mirror folders of related tables),
// YDKProjWidgetExcelClicks.cpp (project-tree clicks, inspection request forms),
// YDKProjWidgetExcelTransfer.cpp (export and import),
// YDKProjWidgetExcelSummary.cpp and YDKProjWidgetExcelCatalogue.cpp (summaries, catalogues).
#pragma once

#include "YDKProjectData.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVector>

#include <functional>
#include <memory>

class QAxWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class YDKCllConfig;
class YDKCllWidget;
class YDKContextCreator;
class YDKExcelWidget;
class YDKHiddenTable;
class YDKProjWidget;
class YDKProject;

namespace ribbon {
class RibbonBar;
} // namespace ribbon

class YDKProjWidgetExcel : public QWidget
{
    Q_OBJECT
public:
    // The print windows live in a library above this one; the program registers how each is
    // made. Each maker returns the content widget of the frame the page opens (signals
    // closeWidget() and, for the print settings, updateDialogHeight(int,int)); without a maker
    // the window does not open.
    struct PrintWindows
    {
        // (table file, Edit/Cache folder, control, linked table paths: the window owns them, the
        // tabs that load linked tables as opening them would)
        std::function<QWidget *(const QString &, const QString &, QAxWidget *, QStringList *, YDKExcelWidget *)> print;
        // (table file, Edit/Cache folder, control, frame)
        std::function<QWidget *(const QString &, const QString &, QAxWidget *, QWidget *)> preview;
        // (project, control, table file); its cancel button is named "CancelButton"
        std::function<QWidget *(YDKProject *, QAxWidget *, const QString &)> nestPrint;
    };
    static void setPrintWindows(const PrintWindows &windows);
    // Writes a tab's control as the print lays it out: (control, table file, target, pdf, reason)
    // gives 1 when written, 0 when not, with why in reason, below 0 when the user went back to the
    // table (nothing is said then). The print subsystem registers it; without it nothing can be
    // exported.
    using TableExporter = std::function<int(QAxWidget *, const QString &, const QString &, bool, QString *)>;
    static void setTableExporter(const TableExporter &exporter);

    // None of the pointers is owned. editable false keeps every changing action disabled.
    YDKProjWidgetExcel(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
        YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent = nullptr);
    ~YDKProjWidgetExcel() override;

    // --- Enabling, for the project window ----------------------------------------------------
    // Quick print, preview, the start page's print and nest print: enabled when on and editable.
    void setPrintActionsEnabled(bool on);
    void setExportEnabled(bool on);

    // --- Panels ------------------------------------------------------------------------------
    void printPreview();
    void showNewTableDialog(QTreeWidgetItem *item);

    // --- Deletion (YDKProjWidgetExcelDelete.cpp) ---------------------------------------------
    // Asks first unless silent. 1 deleted; -1 when cancelled, without a table id or item.
    // Throws YDKException "删除失败" when the service refuses; nothing has changed then.
    int deleteTableOfItem(QTreeWidgetItem *item, bool silent);

    // --- Creation from templates (YDKProjWidgetExcelCreate.cpp) -------------------------------
    // One table of a request under the template node nodeId. The new table id, or empty after
    // "文件下载失败", "文件生成失败" or "文件夹创建失败" was shown. Throws YDKException
    // "文件生成失败" when a cached template cannot be copied.
    QString createTableFromTemplate(const QString &name, const QString &nodeId, const QString &templateId,
        QString mainTemplateId, int orderIndex, QString hiddenText, QString logDay, bool reveal);
    // The same for a request form whose three sub-item cells are filled from the main table's
    // sub-item name. A failed fill leaves the unfilled file and makes no item; throws
    // YDKException "文件打开失败" when the new file cannot be loaded.
    QString createFilledTable(const QString &name, const QString &nodeId, const QString &templateId,
        const QString &mainTableId, int orderIndex, const QString &mainTableName, QString subItemName, bool reveal);
    // The largest counter of the template's tables plus one; 1 for the first.
    int nextTableCounter(const QString &templateId) const;

    // --- Mirror folders (YDKProjWidgetExcelMirror.cpp) ---------------------------------------
    // The division (level 1) and sub-division (level 2) of a main table's place below a
    // "JYP_GB" folder; both or neither.
    struct MirrorPath
    {
        QTreeWidgetItem *level1 = nullptr;
        QTreeWidgetItem *level2 = nullptr;
        bool found() const { return level1 && level2; }
    };
    // For a table of templateId made with the main template: the last "JYP_GB" ancestor two or
    // more levels above the main template's node decides; none when templateId is the main
    // template or itself lies below "JYP_GB".
    MirrorPath mirrorPathOfTemplate(const QString &mainTemplateId, const QString &templateId) const;
    // For a filled table: the "JYP_GB" ancestor of the main table's item nearest the top.
    MirrorPath mirrorPathOfTable(const QString &mainTableId) const;
    // Finds or makes (on the service and in the tree) the two folders below target. anyKind
    // lets a user folder (tree type 3) of the right name count. false after
    // "文件夹创建失败" when the service gave no node id; folders made before stay.
    bool mirrorFolders(QTreeWidgetItem *target, const MirrorPath &path, bool anyKind, QTreeWidgetItem *&level1,
        QTreeWidgetItem *&level2);
    // Inserts a folder item (new when item is null) below parent; orderIndex -1 appends it
    // after the last child, any other value puts it before the first child ordered after it.
    QTreeWidgetItem *addFolderItem(
        QTreeWidgetItem *item, QTreeWidgetItem *parent, QString nodeId, QString name, int orderIndex);
    bool templateUnderJypGb(const QString &templateId) const;

    // --- Summaries and data catalogues (YDKProjWidgetExcelSummary.cpp, ...Catalogue.cpp) -----
    // A lot entry: sub-item, division, table name, capacity, site, construction result,
    // supervisor result. A sub-item entry: sub-item, division, sequence number, result,
    // conclusion. A catalogue row: sequence number, name, date, number.
    void summarizeInspectionLots(QTreeWidgetItem *folder);
    void summarizeSubItems(QTreeWidgetItem *folder);
    void buildLotSummaryTable(const QString &name, const QString &templateId, const QString &folderId,
        const QString &hiddenText, QList<QStringList> lots);
    void buildSubItemSummaryTable(const QString &name, const QString &templateId, const QString &folderId,
        const QString &hiddenText, QList<QStringList> subItems);
    void catalogueConcealedWorks(QTreeWidgetItem *current);
    void catalogueInspectionLots(QTreeWidgetItem *current, bool national);
    QList<QStringList> readConcealedWorksRows(
        const QList<QTreeWidgetItem *> &tables, QMap<QString, QList<QStringList>> &groups);
    QVector<QStringList> readInspectionLotRows(const QList<QTreeWidgetItem *> &tables);
    void createConcealedWorksCatalogue(
        QTreeWidgetItem *catalogueNode, const QString &key, const QMap<QString, QList<QStringList>> &groups);
    void createInspectionLotCatalogue(const QVector<QStringList> &rows, QTreeWidgetItem *catalogueNode,
        QTreeWidgetItem *current, bool national, const QList<QTreeWidgetItem *> &ancestors);
    void createCatalogueTable(
        const QString &name, const QString &templateId, const QString &folderId, const QList<QStringList> &rows);
    // A table's document and configuration for reading: its tab's when it is open (unsaved
    // values count), else a hidden load that lives as long as the reader.
    struct TableReader
    {
        QAxWidget *control = nullptr;
        YDKCllConfig *config = nullptr;
        std::unique_ptr<YDKHiddenTable> hidden;
        QString text(int column, int row, int sheet) const;
    };
    // Throws YDKException "文件打开失败" when a closed table cannot be loaded.
    void openForReading(const QString &path, TableReader &reader);
    // The tables below item in pre-order (item itself excluded) made from templateId.
    static QList<QTreeWidgetItem *> tablesBelow(
        QTreeWidgetItem *item, const QString &templateId, Qt::CaseSensitivity cs);
    // Reads every table below folder made from templateId, in tree order. Throws YDKException
    // "数据错误" for a table whose id the item map does not hold.
    void readTablesBelow(QTreeWidgetItem *folder, const QString &templateId,
        const std::function<void(QTreeWidgetItem *, const TableReader &)> &read);
    // Creates a summary or catalogue table below folderId from its own template (no mirror
    // folders), opens it alone and hands its controller to fill; then stores [id] as its
    // relation list. Nothing is opened or filled when no table was made.
    void createListingTable(const QString &name, const QString &templateId, const QString &folderId,
        const QString &hiddenText, const std::function<void(YDKCllWidget *)> &fill);
    // The catalogue node for these tables; null after "当前节点下无可用表格!" when there are
    // none, and silently without a catalogue node.
    QTreeWidgetItem *catalogueNodeFor(const QList<QTreeWidgetItem *> &tables);
    // Finds or makes (service and tree) the chain of type-4 folders below parent, comparing
    // names ignoring case. orders gives each new level's order index. Null after
    // "文件夹创建失败" when the service gave no node id.
    QTreeWidgetItem *ensureFolderPath(
        QTreeWidgetItem *parent, const QStringList &names, const QList<int> &orders, Qt::CaseSensitivity cs);

    // --- Tree helpers ------------------------------------------------------------------------
    static void showItemAndAncestors(QTreeWidgetItem *item);
    // Outermost ancestor first.
    static void expandAncestors(QTreeWidgetItem *item);
    // The first item below item in pre-order whose name contains text (ignoring case); item
    // itself is not tested.
    static QTreeWidgetItem *findInSubtreeByName(QTreeWidgetItem *item, const QString &text);
    QTreeWidgetItem *findItemByTableId(const QString &tableId) const;

    QString logTemplateId() const { return m_logTemplateId; }
    YDKContextCreator *contextCreator() const { return m_contextCreator; }

    // --- What the ribbon holds, for the workspace and tests; null once the ribbon let go ----
    QAction *quickPrintAction() const { return m_quickPrint; }
    QAction *previewAction() const { return m_preview; }
    QAction *nestPrintAction() const { return m_nestPrint; }
    QAction *importAction() const { return m_import; }
    QAction *exportAction() const { return m_export; }
    QAction *summaryAction() const { return m_summary; }
    QAction *catalogueAction() const { return m_catalogue; }
    QAction *startPrintAction() const { return m_startPrint; }
    QMenu *exportMenu() const { return m_exportMenu; }

public slots:
    void printCurPage();
    // Summaries and data catalogues of the table page.
    void onSummary();
    void onDataCatalogueAction();
    void doNestPrint();
    void projNewExcel();
    void onTemplateDoubleClicked(const QString &templateId);
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNoCllOpened();
    void setContextCreator(YDKContextCreator *creator);
    void setLogTemplateID(const QString &templateId);

    // The request of the new-table dialog (no log day) and of the construction-log calendar.
    // relations gets the main template id at its front; tableIds ends as the ids made,
    // joined with ",", the main table first in the service's relation list.
    void doNewExcel(const QString &name, const QString &templateId, QStringList &relations, QString &tableIds);
    void doNewExcel(const QString &name, const QString &templateId, QStringList &relations, QString &tableIds,
        const QString &logDay);
    void doNewExcelFromTool(const QString &name, const QString &templateId, QStringList &relations, QString &tableIds,
        const QString &logDay);
    // [name, main template id, related template ids, close after]; answers "ProjExcel/NewTableID".
    void doNewExcelFromWork(const QVariantList &values);

    int deleteTable();
    int deleteExcelOfItemFromTool(QTreeWidgetItem *item);
    void doDelWorkExcelFromWork(const QVariantList &values);
    void closeTableFromWork(const QVariantList &values);

    // --- Disclosure tables (YDKProjWidgetExcelDisclosure.cpp) --------------------------------
public slots:
    // "createDisclosurTable": [table name, template id, sub-item, division, sub-division]. The
    // table is left open, current and unsaved. Messages: "文件下载失败", "文件夹创建失败",
    // "文件生成失败" (a refused registration removes the new file); throws YDKException
    // "文件生成失败" when a cached template cannot be copied.
    void doNewDisclosureFile(const QVariantList &values);

public:
    // A user-kind folder below parent, placed in division order, on the service and in the
    // tree. Null when the service gave no node id; nothing changed then.
    QTreeWidgetItem *addDivisionFolder(QTreeWidgetItem *parent, const QString &name);

public slots:
    // --- Export and import (YDKProjWidgetExcelTransfer.cpp) -------------------------------
    // "导入": checks the tree's current item and opens the file dialog.
    void showImportDialog();
    // Uploads the files as imported files below the current item (a table's or an imported
    // file's folder for those) and appends their items. A file over 10 MiB shows
    // "导入文件最大为10Mb！" and ends the import, so does a refused upload ("文件导入失败",
    // no item); files handled before stay.
    void doImportFilesSelected(const QStringList &paths);
    // "Excel" / "PDF" of the export menu: checks the tab, keeps the format, asks for a folder.
    void onExportFormatChosen();
    void showExportFolderDialog();
    // Writes the current tab's table, unsaved edits included, as folder/<table name>.xls or
    // .pdf. An existing file is replaced only after the user agreed. "导出成功" with the file's
    // path, or "导出未成功" (also for a name the name rule refuses).
    void doSaveFileToSelectedPath(const QString &folder);
    QString exportFormat() const { return m_exportFormat; }

private:
    void connectTransferActions();
    // "xls" or "pdf" once chosen; kept for the next export.
    QString m_exportFormat;

private:
    void buildTablePage();
    void buildPrintGroup();
    // The current tab's control for a print panel; without a tab the four print actions go
    // disabled and null comes back.
    QAxWidget *printableControl();
    // "导入文件不能打印！" for an attachment-preview tab; true when it was shown.
    bool refusedAttachmentPreview();
    // Saves and closes the tabs of the table and of its related tables.
    void closeTableAndRelations(const QString &tableId);
    QString editFile(const QString &tableId) const;
    // Where a new table of the request goes: the target node or its mirror folders, the
    // parent's node id and the order index sent to the service. false after a message.
    bool placeNewTable(QTreeWidgetItem *target, const QString &nodeId, int &orderIndex, const MirrorPath &path,
        bool anyKind, QTreeWidgetItem *&parent, QString &parentId);
    // Copies (or first downloads) the template into a new table file. false after
    // "文件下载失败".
    bool copyTemplate(const QString &templateId, QString &tableId, QString &path);
    // A registered new table of either creation, not yet in the tree.
    struct NewTable
    {
        QString id;
        QString path;
        QTreeWidgetItem *parent = nullptr;
        QString parentId;
        int counter = 0;
        int order = 0; // the item's order index
    };
    // Copies the template, places the table (mirror folders included) and registers it with
    // relation as its relation text. The item's order follows the parent's last child, else
    // emptyOrder + 1. false after a message; no file is left behind then.
    bool registerNewTable(const QString &name, const QString &nodeId, const QString &templateId,
        const QString &relation, int orderIndex, const MirrorPath &mirror, bool anyKind, int emptyOrder,
        NewTable &table);
    // The new table's item below parent, after its last child that is no user folder.
    QTreeWidgetItem *addTableItem(QTreeWidgetItem *parent, const QString &parentId, const QString &tableId,
        const QString &name, const QString &templateId, int counter, int orderIndex);
    void revealTable(QTreeWidgetItem *parent, QTreeWidgetItem *item, const QString &path);
    // The failure text of a creation, saying how many tables of the request were made before it
    // (they stay), so a partial request is not taken for one that made nothing.
    QString creationFailureText(const QString &text) const;

    YDKProject *m_project;
    QTreeWidget *m_projectTree;
    QPointer<YDKExcelWidget> m_excelWidget;
    ribbon::RibbonBar *m_ribbonBar;
    YDKProjectTreeItems *m_treeItems;
    QString m_logTemplateId;
    YDKContextCreator *m_contextCreator = nullptr;
    YDKProjWidget *m_projWidget = nullptr;
    // Tables a creation request has made so far; -1 outside a request.
    int m_tablesMade = -1;

    // Owned by the ribbon groups, which the workspace may clear first.
    QPointer<QAction> m_quickPrint, m_preview, m_import, m_export, m_summary, m_catalogue, m_nestPrint, m_startPrint;
    QPointer<QMenu> m_exportMenu;
    bool m_editable;

    // --- Project-tree clicks and request forms (YDKProjWidgetExcelClicks.cpp) -------------------
public:
    // Two clicks on one item closer than this are its double click.
    static constexpr int kClickInterval = 500;
    // Whether a click's interval is still running: a click on the same item now is its double
    // click.
    bool isClickPending() const { return m_clickTimer != nullptr; }
    // The sub-item name of a table: its first "jyp-summary" record's "fxname" cell; empty
    // without a record. Throws YDKException "文件打开失败" for a refused document.
    QString subItemNameOf(const QString &path);
    // Writes the three sub-item cells of a request form's first "byd-filling" record ("分项" and
    // line breaks dropped from subItemName); without a record nothing is written. The cells are
    // locked: every open of the form writes them again from its table, so a typed text would
    // be lost without a word; the user finds them refusing the edit instead (and told why by
    // the table's controller). Answers whether a cell's text or lock changed.
    static bool fillRequestForm(YDKHiddenTable &form, const QString &mainTableName, QString subItemName);
    // Opens a table of the tree that no tab shows, as its double click does: its group filled
    // first (a request form takes its lot table's sub-item name, a lot table passes its own on),
    // with its relation row; but always the table itself, never a tab of its group standing in.
    // The content search shows its hits so. false when it did not open.
    bool openTableOfSearch(QTreeWidgetItem *item);
    // What every road that shows, prints, exports or copies a table writes into its file first,
    // the tree's double click among them: a request form takes its lot table's sub-item name
    // (lotOfForm). Nothing for a table a tab shows (the tree would only bring that tab forward)
    // or one not in the tree. The form's file is the record: what is filled is saved at once
    // (only when it changed), so every road shows the same cells. A form saved earlier (empty,
    // or with older texts) reads right from the first open that finds its lot; one whose lot
    // is not found shows what its file holds until its lot is opened from the tree.
    void fillAsOpening(const QString &tableId);
    // The lot table a request form takes its sub-item cells from, whichever road opens it: the
    // first lot table of the form's own group (ownGroup, or asked for when empty), else the
    // first lot table that can hold it (lotsThatCanHold) whose group on the service does,
    // whatever either is named now (known this session, else read). Empty when none does: the
    // form then shows what its file holds.
    QString lotOfForm(const QString &formId, QStringList ownGroup = QStringList());
    // Whether the request form's lot was not found when it was last filled: its sub-item cells
    // hold what its file holds, the user's to change.
    bool formWithoutLot(const QString &formId) const { return m_formsWithoutLot.contains(formId); }

public slots:
    // Connected to the project tree's itemClicked: a template shows in the template tab; a
    // second click on the same item within kClickInterval is its double click.
    void onTreeItemClicked(QTreeWidgetItem *item);
    // Brings an open table (or an open table of its group) to the front, else opens it; a
    // template opens the new-table dialog, a folder folds or unfolds, an imported file opens.
    // Request forms and their inspection-lot tables pass the sub-item name on first.
    void onTreeItemDoubleClicked(QTreeWidgetItem *item);
    void stopTimer();
    // Makes the request form of the current table, or refreshes and opens the one it has.
    void createBydTable();

private:
    void armClickTimer();
    // false after "文件下载失败"; the click timer is dropped then.
    bool ensureTemplateFile(const QString &templateId, QString &path);
    // The service's relation list without empty ids; the table's own id when none remain.
    // Empty when the service could not be asked.
    QStringList relationIdsOf(const QString &id);
    // Whether the table item's template node carries the request-form tag; false without node.
    bool isRequestForm(const QTreeWidgetItem *item) const;
    // The table file of a group member; throws YDKException "数据错误" without its tree item.
    QString memberTablePath(const QString &tableId);
    // Fills the form's sub-item cells and writes it back; a failed save leaves the file as it was.
    bool refreshRequestForm(const QString &formPath, const QString &mainTableName, const QString &subItemName);
    // A request form's sub-item cells from its lot table (lotOfForm), written back when they
    // changed.
    void refreshFormFromLot(const QTreeWidgetItem *form, const QString &id, const QStringList &relations);
    // Whether the table item's template lies below the folder of inspection-lot tables.
    bool isLotTable(const QTreeWidgetItem *item) const;
    // The lot tables that can hold the request form in its lot's group, in the order its lot is
    // taken: those named as the form, then those whose path its folders repeat; each by id.
    QStringList lotsThatCanHold(const QTreeWidgetItem *form, const QString &formId) const;
    // The first of the lot tables whose group on the service holds the form, a group known this
    // session read no more; empty when none does, with answered false when the service did not
    // answer.
    QString lotOfFormAmong(const QString &formId, const QStringList &lots, bool *answered);
    // Notes a lot table's group as the service holds it, standing in for its read.
    void learnLotGroup(const QString &lotId, const QStringList &group);
    // Drops the groups noted, and the forms' lots found, once the program has sent a group since.
    void forgetLotGroupsIfSent();
    // Drops the forms' lots found whenever the project tree's names or places change.
    void watchTreeForLots();
    // The group a table opens with from the tree or the search: its own list (own), or for a
    // request form whose list names no lot the group of its lot that holds it (its relation
    // row and a print with the related tables then take the lot along).
    QStringList groupOfTable(const QTreeWidgetItem *item, const QString &id, const QStringList &own);
    // The double click's work on a table item: the group's filling, then the table's tab (or,
    // with groupTabStandsIn, a tab of its group that can switch to it) selected or opened.
    // true when a tab was selected or opened.
    bool openTableItem(
        QTreeWidgetItem *item, const QString &id, const QStringList &relations, bool offline, bool groupTabStandsIn);

    QString m_lastClickedNodeId;
    QTimer *m_clickTimer = nullptr;
    // Lot table id -> its group as read or saved this session, while
    // YDKTableRelations::sentGroups() is m_lotGroupsAt.
    QHash<QString, QStringList> m_lotGroups;
    int m_lotGroupsAt = -1;
    // Request form id -> its lot (empty: none) as lotOfForm found it from the groups known and
    // the tree; dropped when either changes.
    QHash<QString, QString> m_lotOfForm;
    // Request forms whose lot was not found when they were last filled.
    QSet<QString> m_formsWithoutLot;
};
