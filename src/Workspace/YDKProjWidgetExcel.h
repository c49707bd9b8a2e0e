// The table page of a project window's ribbon and the start page's print group: it enables and
// relabels their actions as the user moves through the project tree and the table tabs, opens
// the print, nest-print and preview windows and the new-table dialog, deletes tables and closes
// them for the project-work pages. The implementation is split by concern:
// YDKProjWidgetExcel.cpp (frame, ribbon, enabling, panels, tree helpers),
// YDKProjWidgetExcelDelete.cpp (deletion and the project-work requests).
#pragma once

#include "YDKProjectData.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>

class QAxWidget;
class QTreeWidget;
class QTreeWidgetItem;
class YDKContextCreator;
class YDKExcelWidget;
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
        // (table file, Edit/Cache folder, control, linked table paths: the window owns them)
        std::function<QWidget *(const QString &, const QString &, QAxWidget *, QStringList *)> print;
        // (table file, Edit/Cache folder, control, frame)
        std::function<QWidget *(const QString &, const QString &, QAxWidget *, QWidget *)> preview;
        // (project, control, table file); its cancel button is named "CancelButton"
        std::function<QWidget *(YDKProject *, QAxWidget *, const QString &)> nestPrint;
    };
    static void setPrintWindows(const PrintWindows &windows);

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
    void doNestPrint();
    void projNewExcel();
    void onTemplateDoubleClicked(const QString &templateId);
    void onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onNoCllOpened();
    void setContextCreator(YDKContextCreator *creator);
    void setLogTemplateID(const QString &templateId);

    int deleteTable();
    int deleteExcelOfItemFromTool(QTreeWidgetItem *item);
    void doDelWorkExcelFromWork(const QVariantList &values);
    void closeTableFromWork(const QVariantList &values);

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

    YDKProject *m_project;
    QTreeWidget *m_projectTree;
    QPointer<YDKExcelWidget> m_excelWidget;
    ribbon::RibbonBar *m_ribbonBar;
    YDKProjectTreeItems *m_treeItems;
    QString m_logTemplateId;
    YDKContextCreator *m_contextCreator = nullptr;
    YDKProjWidget *m_projWidget = nullptr;

    // Owned by the ribbon groups, which the workspace may clear first.
    QPointer<QAction> m_quickPrint, m_preview, m_import, m_export, m_summary, m_catalogue, m_nestPrint, m_startPrint;
    QPointer<QMenu> m_exportMenu;
    bool m_editable;
};
