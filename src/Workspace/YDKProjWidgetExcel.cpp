/*
 * Builds the table, print and summary actions on the ribbon, keeps their enabled state in step
 * with the tree selection and the open tab, and opens the print and new-table dialogs. Tree
 * selection drives the summary and catalogue actions, while the print actions are switched off
 * when no control is open. Each print slot fetches the current tab's control first and passes it
 * to a window maker from a registry shared by all instances, so setPrintWindows() must have
 * supplied that maker before a dialog can appear. New-table requests, from the current item or a
 * double-clicked template, meet in showNewTableDialog(). Small tree helpers for showing, expanding
 * and finding items close the code.
 */
#include "YDKProjWidgetExcel.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKNewTableFrm.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSharedConstants.h"
#include "YDKTreeBuilders.h"
#include "YDKUtils.h"
#include "YDKWidget.h"
#include "YDKWorkspaceShared.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidgetAction>

using namespace workspace;

namespace {

// Looked up on the start page by buildPrintGroup(); if the page has no group under this number,
// neither print action is added there.
const int kStartPrintGroup = 4;

// A function-local static is built on first use, so the makers can be set before or after any
// instance exists. Until then each maker is unset, which is why every print slot tests its own
// before calling it.
YDKProjWidgetExcel::PrintWindows &printWindows()
{
    static YDKProjWidgetExcel::PrintWindows windows;
    return windows;
}

// The action starts disabled, so it stays grey until some later state change enables it.
QAction *addLarge(ribbon::RibbonGroup *group, const QString &icon, const QString &text)
{
    QAction *action = group->addAction(QIcon(icon), text, Qt::ToolButtonTextUnderIcon);
    action->setEnabled(false);
    return action;
}

} // namespace

// Replaces the whole set for every instance: a maker left unset in the new value turns that window
// off even if an earlier call had supplied it.
void YDKProjWidgetExcel::setPrintWindows(const PrintWindows &windows)
{
    printWindows() = windows;
}

// The order of the build calls matters: buildPrintGroup() reuses the preview action that
// buildTablePage() creates, and onNoCllOpened() then puts the finished print actions into their
// state for no open table. Tree, tab widget and ribbon may each be null, in which case their part
// is skipped.
YDKProjWidgetExcel::YDKProjWidgetExcel(YDKProject *project, QTreeWidget *projectTree, YDKExcelWidget *excelWidget,
    YDKProjectTreeItems *treeItems, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_projectTree(projectTree)
    , m_excelWidget(excelWidget)
    , m_ribbonBar(ribbonBar)
    , m_treeItems(treeItems)
    , m_editable(editable)
{
    // SLOT() yields a string, so renaming one of these slots or changing its parameters still
    // compiles but breaks the subscription at run time.
    subscribeTopic(LumoTopics::ProjWorkEditNewExcel, this, SLOT(doNewExcelFromWork(QVariantList)));
    subscribeTopic(LumoTopics::ProjWorkEditDelWork, this, SLOT(doDelWorkExcelFromWork(QVariantList)));
    subscribeTopic(LumoTopics::ProjWorkEditCloseBeforeTable, this, SLOT(closeTableFromWork(QVariantList)));
    subscribeTopic(LumoTopics::CreateDisclosurTable, this, SLOT(doNewDisclosureFile(QVariantList)));

    buildTablePage();
    connectTransferActions();
    buildPrintGroup();
    onNoCllOpened();

    if (m_projectTree) {
        connect(m_projectTree, &QTreeWidget::currentItemChanged, this, &YDKProjWidgetExcel::onCurrentItemChanged);
        // Double clicks come from the click timer, not from the tree's own signal.
        connect(m_projectTree, &QTreeWidget::itemClicked, this, &YDKProjWidgetExcel::onTreeItemClicked);
        watchTreeForLots();
    }
    if (m_excelWidget) {
        connect(m_excelWidget, &YDKExcelWidget::noCllOpened, this, &YDKProjWidgetExcel::onNoCllOpened);
        connect(m_excelWidget, &YDKExcelWidget::templateDClicked, this, &YDKProjWidgetExcel::onTemplateDoubleClicked);
    }
    // Null when the parent is absent or of another type.
    m_projWidget = qobject_cast<YDKProjWidget *>(parent);
}

YDKProjWidgetExcel::~YDKProjWidgetExcel() = default;

// Without the table page none of these actions is created and their pointers stay null, so code
// that changes them later tests them first.
void YDKProjWidgetExcel::buildTablePage()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kTablePage) : nullptr;
    if (!page)
        return;
    // The lambda leaves the bool reference untouched, so it only brings the project window forward
    // and has no say in the activation itself.
    connect(page, &ribbon::RibbonPage::activating, this, [](bool &) { YDKProjWidget::callMainWindow("showProjWnd"); });

    ribbon::RibbonGroup *group = page->addGroup(QString());
    m_quickPrint = addLarge(group, QStringLiteral("://res/Images/pirntB.png"), QStringLiteral("快速打印"));
    m_preview = addLarge(group, QStringLiteral(":/res/Icons/preview.png"), QStringLiteral("打印预览"));
    m_nestPrint = addLarge(group, QStringLiteral("://res/Icons/nestprint.png"), QStringLiteral("套打"));
    group->addSeparator();
    // The pictures are crossed on purpose: import shows "export.png", export "import.png".
    m_import = addLarge(group, QStringLiteral("://res/Images/export.png"), QStringLiteral("导入"));

    // The export button uses InstantPopup, so a click opens this menu at once. The object names
    // tell the two formats apart without relying on their visible text.
    m_exportMenu = new QMenu(group);
    m_exportMenu->setStyleSheet(kStyleMenuGreyBorder);
    m_exportMenu->setFixedWidth(130);
    auto *caption = new QLabel(QStringLiteral("导出格式"));
    caption->setFixedHeight(24);
    caption->setStyleSheet(
        QStringLiteral("QLabel{color: #4b74a2; border: 2px solid  #eeeeee; background: #eeeeee; padding-left: 12px;}"));
    // A widget action lets a plain label sit in the menu as a heading; the action takes ownership
    // of the label.
    auto *captionAction = new QWidgetAction(m_exportMenu);
    captionAction->setDefaultWidget(caption);
    m_exportMenu->addAction(captionAction);
    m_exportMenu->addAction(QIcon(QStringLiteral("://res/Icons/xlsx.png")), QStringLiteral("Excel"))
        ->setObjectName(QStringLiteral("excel"));
    m_exportMenu->addAction(QIcon(QStringLiteral("://res/Icons/pdf.png")), QStringLiteral("PDF"))
        ->setObjectName(QStringLiteral("pdf"));
    m_export = group->addAction(QIcon(QStringLiteral("://res/Images/import.png")), QStringLiteral("导出"),
        Qt::ToolButtonTextUnderIcon, m_exportMenu, QToolButton::InstantPopup);
    m_export->setEnabled(false);

    connect(m_quickPrint, &QAction::triggered, this, &YDKProjWidgetExcel::printCurPage);
    connect(m_preview, &QAction::triggered, this, &YDKProjWidgetExcel::printPreview);
    connect(m_nestPrint, &QAction::triggered, this, &YDKProjWidgetExcel::doNestPrint);

    ribbon::RibbonGroup *summaries = page->addGroup(QString());
    m_summary = addLarge(summaries, QStringLiteral(":/res/Icons/summary.png"), kSubItemSummaryTitle);
    m_catalogue = addLarge(summaries, QStringLiteral("://zlml"), QStringLiteral("资料目录"));
    connect(m_summary, &QAction::triggered, this, &YDKProjWidgetExcel::onSummary);
    connect(m_catalogue, &QAction::triggered, this, &YDKProjWidgetExcel::onDataCatalogueAction);
}

void YDKProjWidgetExcel::buildPrintGroup()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kStartPage) : nullptr;
    ribbon::RibbonGroup *group = page ? page->group(kStartPrintGroup) : nullptr;
    if (!group)
        return;
    // This is the same QAction as on the table page, so both buttons share one enabled state and
    // one connection. Connecting it again here would open the preview twice per click.
    if (m_preview)
        group->addAction(m_preview, Qt::ToolButtonTextBesideIcon);
    // Unlike the preview, this is a separate action, so it has its own connection and must be
    // listed wherever the print actions are switched.
    m_startPrint = group->addAction(
        QIcon(QStringLiteral(":/res/Icons/print.png")), QStringLiteral("打印"), Qt::ToolButtonTextBesideIcon);
    m_startPrint->setEnabled(false);
    connect(m_startPrint, &QAction::triggered, this, &YDKProjWidgetExcel::printCurPage);
}

// Printing needs both the request and an editable project: with m_editable false, passing true
// still disables the actions.
void YDKProjWidgetExcel::setPrintActionsEnabled(bool on)
{
    for (QAction *action : {m_quickPrint.data(), m_preview.data(), m_startPrint.data(), m_nestPrint.data()}) {
        if (action)
            action->setEnabled(on && m_editable);
    }
}

// Export follows the request alone and, unlike printing, does not depend on m_editable.
void YDKProjWidgetExcel::setExportEnabled(bool on)
{
    if (m_export)
        m_export->setEnabled(on);
}

// Leaves the export action as it is; only the four print actions depend on an open control here.
void YDKProjWidgetExcel::onNoCllOpened()
{
    for (QAction *action : {m_quickPrint.data(), m_preview.data(), m_startPrint.data(), m_nestPrint.data()}) {
        if (action)
            action->setEnabled(false);
    }
}

// Decides from the tags on the path from the selected item to the root which summary applies. A
// division tag anywhere on the path takes precedence over the sub-item rules, whatever else was
// found.
void YDKProjWidgetExcel::onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    const auto setEnabled = [](QAction *action, bool on) {
        if (action)
            action->setEnabled(on);
    };
    // The summary caption is not reset here, so it keeps the text of the last selection that was
    // evaluated.
    if (!current || !m_editable) {
        setEnabled(m_summary, false);
        setEnabled(m_catalogue, false);
        return;
    }
    // The current item, then its ancestors outwards; user folders do not count as levels.
    QList<QTreeWidgetItem *> chain {current};
    // Index 0 is always the selected item, even if it is itself a user folder; only folders above
    // it are skipped. A table inside a folder therefore gets the same level numbers as one placed
    // directly under the folder's parent.
    for (QTreeWidgetItem *up = current->parent(); up; up = up->parent()) {
        if (up->data(0, TreeTypeRole).toInt() != 3)
            chain.append(up);
    }
    const bool hasTemplate = !current->data(0, TemplateIdRole).toString().isEmpty();
    bool sumSubItems = false, division = false, sumDivisions = false, catalogue = false;
    // The flags are only ever raised, so several matching levels add up and the direction of the
    // walk does not change the result.
    for (int level = chain.size() - 1; level >= 0; --level) {
        const QString tag = chain.at(level)->data(0, SearchTagRole).toString();
        const auto is = [&tag](const QString &code) { return tag.compare(code, Qt::CaseInsensitive) == 0; };
        if (is(kTableCodeJYP_GB)) {
            // The level is the distance from the selection. With the chain template, A, B, tagged
            // node, the tagged node has level 3 and the summary is offered; selecting A instead
            // brings it to level 2 and the summary stays off. The selected item must also carry a
            // template id.
            if ((level == 3 || level == 4) && hasTemplate)
                sumSubItems = true;
        } else if (is(kCodeF)) {
            division = true;
            // Only an item exactly two counted levels below this node can be summarised; nearer or
            // deeper ones still get the division caption, but with the action disabled.
            if (level == 2)
                sumDivisions = true;
        } else if (is(kCodeG)) {
            division = true;
        } else if (is(kTableCodeYBGCYSJL) || is(kTableCodeJYP_DB)) {
            catalogue = true;
        }
    }
    // Returning here keeps a sub-item or catalogue match on the same path from enabling the
    // catalogue.
    if (division) {
        if (m_summary) {
            m_summary->setText(kDivisionSummaryTitle);
            m_summary->setEnabled(sumDivisions);
        }
        setEnabled(m_catalogue, false);
        return;
    }
    // The caption is put back on each evaluated selection, since an earlier one may have left the
    // division text on the shared action.
    if (m_summary)
        m_summary->setText(kSubItemSummaryTitle);
    setEnabled(m_summary, sumSubItems);
    setEnabled(m_catalogue, sumSubItems || catalogue);
}

// Null means there is no current tab or it has no control; the print actions are then switched off
// as a side effect. A non-null result also proves that m_excelWidget is set, which the callers
// rely on afterwards.
QAxWidget *YDKProjWidgetExcel::printableControl()
{
    QAxWidget *control = nullptr;
    if (m_excelWidget && m_excelWidget->getCurrentIndex() >= 0)
        control = m_excelWidget->getCurrentOcx();
    if (!control)
        onNoCllOpened();
    return control;
}

// Uses m_excelWidget without a check, so call it only after printableControl() has returned a
// control. True means the user has been told and the caller must stop.
bool YDKProjWidgetExcel::refusedAttachmentPreview()
{
    if (!m_excelWidget->getCurrentTabInfo().isAttachmentPreview)
        return false;
    YDKMessageBox::showInfo(QStringLiteral("导入文件不能打印！"), parentWidget());
    return true;
}

// The use is recorded before the checks, so an attempt that is turned down counts as well.
void YDKProjWidgetExcel::printCurPage()
{
    YDKEditRecords::writeFunction(QStringLiteral("快速打印"));
    QAxWidget *control = printableControl();
    // The order is needed: the null test guards the attachment test, which reads the current tab.
    if (!control || refusedAttachmentPreview() || !printWindows().print)
        return;
    YDKDialog frame(true, parentWidget());
    addToolFlag(&frame);
    QWidget *content = printWindows().print(m_excelWidget->getCurrentFilePath(),
        m_project->cacheFolderFor(m_excelWidget->getCurrentFilePath()), control,
        m_excelWidget->getRelationTablePaths(m_excelWidget->getCurrentIndex()), m_excelWidget);
    frame.setContentWidget(content);
    frame.setTitle(QStringLiteral("打印设置"));
    // The maker returns a plain QWidget, so its own signals can only be connected by name; the
    // content must declare both with exactly these signatures.
    connect(content, SIGNAL(updateDialogHeight(int, int)), &frame, SLOT(updateDialogHeight(int, int)));
    connect(content, SIGNAL(closeWidget()), &frame, SLOT(close()));
    frame.exec();
}

void YDKProjWidgetExcel::doNestPrint()
{
    YDKEditRecords::writeFunction(QStringLiteral("套打"));
    QAxWidget *control = printableControl();
    if (!control || !printWindows().nestPrint)
        return;
    // The window copies the tab's document, so the paper shows what the screen does, what the
    // opening filled in without writing included. A tab with edits (a value still being typed
    // among them) is written first, as leaving it would: a failed write has said so
    // ("表格保存失败") and nothing is printed that the file does not hold. An unchanged tab is not
    // written again, nor sent to the service.
    if (m_excelWidget->saveTabIfChanged(m_excelWidget->getCurrentIndex()) == 0)
        return;
    // With WA_DeleteOnClose the dialog may already be gone when exec() returns. The QPointer then
    // reads null and the final delete does nothing; a raw pointer would be deleted twice.
    QPointer<YDKDialog> frame = new YDKDialog(false, this);
    addToolFlag(frame);
    frame->setFixedSize(1020, 1000);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->virtualGeometry().width() : 0;
    // Places the right edge 250 pixels short of the right end of the whole virtual desktop: at a
    // width of 1920 the left edge lands at 1920 - 1020 - 250 = 650. With several screens the sum
    // spans them all.
    frame->move(desktopWidth - frame->width() - 250, 10);
    QWidget *content = printWindows().nestPrint(m_project, control, m_excelWidget->getCurrentFilePath());
    frame->setContentWidget(content);
    frame->setTitle(QStringLiteral("套打"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    content->setAttribute(Qt::WA_DeleteOnClose);
    // The button is found by object name; content without a button of that name simply gets no
    // connection here.
    if (auto *cancel = content->findChild<QPushButton *>(QStringLiteral("CancelButton")))
        connect(cancel, &QPushButton::clicked, frame, &QWidget::close);
    frame->exec();
    // Closed frames delete themselves; one ended another way goes now.
    delete frame.data();
}

// Unlike the quick print, the maker receives the frame as its last argument, so the frame has to
// exist before the content is made.
void YDKProjWidgetExcel::printPreview()
{
    QAxWidget *control = printableControl();
    if (!control || refusedAttachmentPreview() || !printWindows().preview)
        return;
    YDKDialog frame(false, this);
    addToolFlag(&frame);
    QWidget *content = printWindows().preview(m_excelWidget->getCurrentFilePath(),
        m_project->cacheFolderFor(m_excelWidget->getCurrentFilePath()), control, &frame);
    frame.setContentWidget(content);
    frame.setTitle(QStringLiteral("打印预览"));
    connect(content, SIGNAL(closeWidget()), &frame, SLOT(close()));

    // Any non-zero orientation gets the wider frame.
    const int width = control->dynamicCall("PrintGetOrient()").toInt() != 0 ? 1230 : 900;
    // Without an active window the project window's height serves, else the screen's.
    int height = 0;
    if (QWidget *active = QApplication::activeWindow())
        height = active->height();
    else if (window() != this)
        height = window()->height();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = screen->availableGeometry().height();
    // The 40 pixels cover the offset of 20 at the top and the same at the bottom: a reference
    // height of 900 gives a frame 860 high.
    frame.setGeometry(20, 20, width, height - 40);
    frame.exec();
}

// With nothing selected this passes null, which showNewTableDialog() ignores.
void YDKProjWidgetExcel::projNewExcel()
{
    showNewTableDialog(m_projectTree ? m_projectTree->currentItem() : nullptr);
}

// Does nothing for a null item or a project that is not editable. The form is given the item's
// template id, so an existing table, which carries the id of its template, leads to the same form
// as the template itself.
void YDKProjWidgetExcel::showNewTableDialog(QTreeWidgetItem *item)
{
    if (!m_editable || !item)
        return;
    const QString templateId = item->data(0, TemplateIdRole).toString();
    YDKDialog frame(true, parentWidget());
    frame.setFixedSize(580, 550);
    addToolFlag(&frame);
    frame.setObjectName(QStringLiteral("newtable"));
    auto *form = new YDKNewTableFrm(m_project, templateId, this);
    frame.setContentWidget(form);
    frame.setTitle(QStringLiteral("新建表格"));
    connect(form, &YDKNewTableFrm::closeWidget, &frame, &QWidget::close);
    // doNewExcel is overloaded, so the signature has to be picked explicitly. The non-const
    // references let the slot hand values back to the form during the emit, which works only with
    // a direct connection.
    connect(form, &YDKNewTableFrm::newExcel, this,
        qOverload<const QString &, const QString &, QStringList &, QString &>(&YDKProjWidgetExcel::doNewExcel));
    centerOnDesktop(&frame);
    frame.exec();
}

void YDKProjWidgetExcel::onTemplateDoubleClicked(const QString &templateId)
{
    QTreeWidgetItem *item = m_treeItems ? findTemplateItem(*m_treeItems, templateId) : nullptr;
    if (!item)
        return;
    // The city is empty when the project or its data is absent, and the log file name is then
    // looked up with that empty string.
    const QString city
        = m_project && m_project->projectData() ? m_project->projectData()->projectDetails().projectCity : QString();
    // The construction log's template is made by the log window, never from its tab.
    if (cityLogFile(city).compare(item->data(0, NodeNameRole).toString(), Qt::CaseInsensitive) != 0)
        showNewTableDialog(item);
}

void YDKProjWidgetExcel::setContextCreator(YDKContextCreator *creator)
{
    m_contextCreator = creator;
}

void YDKProjWidgetExcel::setLogTemplateID(const QString &templateId)
{
    m_logTemplateId = templateId;
}

// An item stays invisible while any ancestor is hidden, so the whole chain up to the root is
// shown. Siblings keep their state, and a null item does nothing.
void YDKProjWidgetExcel::showItemAndAncestors(QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        item->setHidden(false);
}

// Expands from the root downwards, because prepend() puts the outermost ancestor first. The item
// itself is not expanded.
void YDKProjWidgetExcel::expandAncestors(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> ancestors;
    for (QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        ancestors.prepend(up);
    for (QTreeWidgetItem *up : qAsConst(ancestors))
        up->setExpanded(true);
}

// Depth-first search that never tests the starting item. A child is tested before its own
// descendants, and its whole subtree before its next sibling, so a deep match under the first
// child wins over the second child. An empty text matches the first child.
QTreeWidgetItem *YDKProjWidgetExcel::findInSubtreeByName(QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return nullptr;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->data(0, NodeNameRole).toString().contains(text, Qt::CaseInsensitive))
            return child;
        if (QTreeWidgetItem *found = findInSubtreeByName(child, text))
            return found;
    }
    return nullptr;
}

// Null when there is no item map.
QTreeWidgetItem *YDKProjWidgetExcel::findItemByTableId(const QString &tableId) const
{
    return m_treeItems ? findTableItem(*m_treeItems, tableId) : nullptr;
}

// Nothing is inserted between folder and id, so editPath() has to end with a separator. Tabs are
// looked up by a path of this same form, so a change here must be made there too.
QString YDKProjWidgetExcel::editFile(const QString &tableId) const
{
    return m_project->editPath() + tableId + QStringLiteral(".ydk");
}
