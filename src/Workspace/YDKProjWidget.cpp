/*
 * Builds the working page of a project and keeps its tree, table tabs and ribbon actions in step.
 * The item table m_treeItems is shared by address with the project data and the ribbon objects, so
 * it has to outlive their use of it. Construction runs from the ribbon groups through the table
 * widget and the ribbon objects to the trees, since later parts look up or receive earlier ones.
 * After that, bus topics, tab changes and a timer drive the page: a tab change saves the tab being
 * left, sets the actions for the new one and selects its item in the tree. Destruction removes the
 * ribbon content and the parts first, then ends the upload thread and withdraws the item table.
 */
#include "YDKProjWidget.h"
#include "YDKDialog.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNNetScapeSplitterEx.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKContextCreator.h"
#include "YDKExcelEdit.h"
#include "YDKExcelWidget.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidgetExcel.h"
#include "YDKProjWidgetInfo.h"
#include "YDKProjWidgetTool.h"
#include "YDKProject.h"
#include "YDKSearchEdit.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTreeBuilders.h"
#include "YDKUserSession.h"
#include "YDKWorkspaceShared.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace workspace;

namespace {

const int kEditingPage = 3;
// These two match the caption order in addStartPageGroups, counted from 0: 4 is "打印查找" and 5 is
// "工具". Inserting or reordering captions there moves the page's actions into another group unless
// these follow.
const int kFindGroup = 4;
const int kToolsGroup = 5;
const int kEditingFindGroup = 6;
const int kTableRecordGroup = 1;
const int kSyncIntervalMs = 5000;
// How long closing the page waits for an upload pass to end.
const int kSyncShutdownMs = 10000;

const QString kWhite = QStringLiteral("background: white");
const QString kToolButtonStyle
    = QStringLiteral("QToolButton{border: 0px; background:white;}QToolButton:hover{border: 1px solid rgb(214, 226, "
                     "243); background: rgb(214, 226, 243);}");

QToolButton *toolButton(QWidget *parent, const QString &icon, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setFixedSize(27, 27);
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    button->setStyleSheet(kToolButtonStyle);
    return button;
}

} // namespace

YDKProjWidget::YDKProjWidget(YDKProject *project, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent)
    : YDKWidget(parent)
    , m_project(project)
    , m_ribbonBar(ribbonBar)
    , m_editable(editable)
{
    // SLOT turns the slot's signature into text that the compiler does not check, so renaming one
    // of these slots or changing its parameter has to be repeated here.
    subscribeTopic(LumoTopics::ExcelWidgetRecordEnable, this, SLOT(recordButtonEnable(QVariantList)));
    subscribeTopic(LumoTopics::ProjWidgetLeftHide, this, SLOT(projTreeHide(QVariantList)));
    subscribeTopic(LumoTopics::MainWidowUpdateHBOcx, this, SLOT(finshEditOcx(QVariantList)));
    subscribeTopic(LumoTopics::ProjWorkEditUpdateConSite, this, SLOT(updateConSiteFromWork(QVariantList)));

    // Hands over the address of a table that is still empty; items added later show through the
    // same pointer. The destructor has to withdraw it.
    if (m_project && m_project->projectData())
        m_project->projectData()->setProjectTreeItems(&m_treeItems);

    m_splitter = new RVNNetScapeSplitterEx;
    m_splitter->setStyleSheet(kWhite);
    m_splitter->setAutoFillBackground(true);
    buildLeftPanel();

    auto *rightPanel = new QWidget;
    rightPanel->setStyleSheet(kWhite);
    auto *rightLayout = new QVBoxLayout(rightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_leftPanel);
    m_splitter->addWidget(rightPanel);

    // Has to come before the ribbon objects and addOwnActions, which find their groups by
    // position.
    addStartPageGroups();

    m_excelWidget = new YDKExcelWidget(m_project, this);
    m_excelWidget->setEditable(m_editable);

    // The page's own actions go into groups the table page and the editing ribbon create, so
    // the order of these objects matters.
    m_infoGroup = new YDKProjWidgetInfo(m_project, &m_treeItems, m_ribbonBar, m_editable, this);
    m_excelGroup
        = new YDKProjWidgetExcel(m_project, m_projectTree, m_excelWidget, &m_treeItems, m_ribbonBar, m_editable, this);
    m_excelEdit = new YDKExcelEdit(m_project, m_ribbonBar, m_projectTree, m_excelWidget, m_editable, this);
    addOwnActions();
    connectRecordActions();
    m_toolGroup
        = new YDKProjWidgetTool(m_project, m_projectTree, m_excelWidget, &m_treeItems, m_ribbonBar, m_editable, this);

    // Direct connection: the table ids come back through the reference.
    connect(m_toolGroup, &YDKProjWidgetTool::doNewExcel, m_excelGroup, &YDKProjWidgetExcel::doNewExcelFromTool,
        Qt::DirectConnection);
    connect(m_toolGroup, &YDKProjWidgetTool::deleteExcelOfItem, m_excelGroup,
        &YDKProjWidgetExcel::deleteExcelOfItemFromTool);
    connect(
        m_toolGroup, &YDKProjWidgetTool::createContextCreator, m_excelGroup, &YDKProjWidgetExcel::setContextCreator);
    // The log template's id is announced while the tree is built, so these connections must stand
    // before buildTrees runs; a signal sent earlier would reach nobody.
    connect(this, &YDKProjWidget::createLogTemplateID, m_excelGroup, &YDKProjWidgetExcel::setLogTemplateID);
    connect(this, &YDKProjWidget::createLogTemplateID, m_toolGroup, &YDKProjWidgetTool::setLogTemplateID);
    connect(m_excelWidget, &YDKExcelWidget::curTabIndexChanged, this, &YDKProjWidget::onExcelWidgetTabChanged);
    connect(m_excelEdit, &YDKExcelEdit::printCurPage, m_excelGroup, &YDKProjWidgetExcel::printCurPage);

    rightLayout->addWidget(m_excelWidget);
    m_splitter->setStretchFactor(0, 20);
    m_splitter->setStretchFactor(1, 80);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    buildTrees();
    buildTreeMenus();
    m_projectTree->setFont(QFont(QStringLiteral("EUDC")));

    m_syncThread = new YDKSynchronousExcelThread(m_project, this);
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(kSyncIntervalMs);
    m_syncTimer->start();
    connect(m_syncTimer, &QTimer::timeout, this, &YDKProjWidget::synchronousExcelData);
    // A damaged queued copy was set aside by the pass: the user hears which table it was.
    connect(
        m_syncThread, &YDKSynchronousExcelThread::queuedCopyDamaged, this,
        [this](const QString &tableId, const QString &keptPath) {
            // The queued connection runs this in the page's thread, where the tree items may be
            // read and a message box shown, and the upload thread does not wait for the user. The
            // table id stands in for the name when no item has it.
            const QString name = nodeNameById(tableId);
            YDKMessageBox::showInfo(
                QStringLiteral("表格“%1”待上传的副本已损坏，未上传，也未替换本地表格；损坏的副本已另存为：%2")
                    .arg(name.isEmpty() ? tableId : name, keptPath),
                this);
        },
        Qt::QueuedConnection);

    const QScreen *screen = QGuiApplication::primaryScreen();
    // Splits the screen width 18 to 82. Multiplying before dividing keeps the integer shares
    // close: 1920 gives 345 and 1574. Without a screen both are 0.
    const int width = screen ? screen->availableGeometry().width() : 0;
    m_splitter->setSizes({width * 9 / 50, width * 41 / 50});

    const QString name
        = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proName : QString();
    publishTopic(LumoTopics::ChangeWindowTitle, {name});
    // The page filters its own events, so it sees wheel events that its children ignore and Qt
    // passes up. Installed last, after buildTreeMenus, because the filter uses the menus without a
    // null check.
    installEventFilter(this);
}

YDKProjWidget::~YDKProjWidget()
{
    if (m_ribbonBar) {
        // Counts down from the last page but one: with five pages it clears 3, 2, 1 and 0 and
        // leaves page 4 alone. With one page or none the loop does not run.
        for (int i = m_ribbonBar->pageCount() - 2; i >= 0; --i)
            m_ribbonBar->page(i)->clearGroups();
    }
    // The find dialog is a child whose destruction reports back to this page: let it go while
    // the page is still whole.
    if (m_findDialog) {
        disconnect(m_findDialog, nullptr, this, nullptr);
        delete m_findDialog;
        m_findDialog = nullptr;
    }
    // Deleted by hand because the base class would delete these children only after members such
    // as m_treeItems are gone, and they hold pointers to them. A part that has already gone reads
    // as null, and deleting null does nothing.
    delete m_projectTree.data();
    delete m_excelWidget.data();
    delete m_infoGroup.data();
    delete m_excelGroup.data();
    delete m_excelEdit.data();
    delete m_toolGroup.data();
    // A running pass must end before its thread object (and then the project) goes; the pass
    // gives up its upload when told, so the wait is bounded by the pass's own network wait.
    m_syncTimer->stop();
    m_syncThread->shutdown(kSyncShutdownMs);
    delete m_syncThread;
    m_syncThread = nullptr;
    // Withdraws the table only if the project still points to this one, so a table registered by
    // another page since then stays in place.
    if (m_project && m_project->projectData() && m_project->projectData()->projectTreeItems() == &m_treeItems)
        m_project->projectData()->setProjectTreeItems(nullptr);
}

void YDKProjWidget::buildLeftPanel()
{
    m_leftPanel = new QWidget;
    m_leftPanel->setStyleSheet(kWhite);
    auto *leftLayout = new QVBoxLayout(m_leftPanel);
    leftLayout->setContentsMargins(12, 10, 2, 10);
    leftLayout->setSpacing(9);

    m_searchEdit = new YDKSearchEdit(m_leftPanel);
    auto *search = new QToolButton(m_leftPanel);
    search->setFixedSize(27, 27);
    search->setText(QStringLiteral("搜"));
    search->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #4b74a2;background:#4b74a2;color: white;}"));
    // The return key is passed on as the button's clicked signal, so key and button share one path
    // to treeItemSearch.
    connect(m_searchEdit, SIGNAL(returnPressed()), search, SIGNAL(clicked()));
    connect(search, &QToolButton::clicked, this, &YDKProjWidget::treeItemSearch);

    m_copyButton = toolButton(m_leftPanel, QStringLiteral(":/res/Icons/copyTable.png"), QStringLiteral("复制表格"));
    m_copyButton->setEnabled(m_editable);
    connect(m_copyButton, &QToolButton::clicked, this, &YDKProjWidget::copyTable);
    m_userTableButton
        = toolButton(m_leftPanel, QStringLiteral(":/res/Icons/usertable.png"), QStringLiteral("查看表格"));
    m_userTableButton->setCheckable(true);
    QToolButton *expand
        = toolButton(m_leftPanel, QStringLiteral("://res/Icons/branch-closed.png"), QStringLiteral("展开"));
    QToolButton *collapse
        = toolButton(m_leftPanel, QStringLiteral("://res/Icons/branch-open.png"), QStringLiteral("收起"));

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    searchRow->addWidget(m_searchEdit);
    searchRow->addWidget(search);
    auto *toolRow = new QHBoxLayout;
    toolRow->setSpacing(12);
    toolRow->addLayout(searchRow);
    for (QToolButton *button : {m_copyButton, m_userTableButton, expand, collapse})
        toolRow->addWidget(button);
    connect(m_userTableButton, &QToolButton::clicked, this, &YDKProjWidget::showUserTable);
    connect(expand, &QToolButton::clicked, this, &YDKProjWidget::doExpandToDepth);
    connect(collapse, &QToolButton::clicked, this, &YDKProjWidget::doCollapseByDepth);
    toolRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    leftLayout->addLayout(toolRow);

    m_projectTree = new YDKProjTreeWidget(this);
    m_projectTree->setObjectName(QStringLiteral("newTree"));
    m_projectTree->setStyleSheet(QStringLiteral("background: #f1f5f8;"));
    m_projectTree->setExpandsOnDoubleClick(false);
    // Clicking or tabbing does not focus the tree; its enterEvent moves the focus when the pointer
    // comes in.
    m_projectTree->setFocusPolicy(Qt::NoFocus);
    // Qt sends customContextMenuRequested only under the custom policy, so on a read-only page a
    // right click does not lead to projTreeContextMenu.
    m_projectTree->setContextMenuPolicy(m_editable ? Qt::CustomContextMenu : Qt::NoContextMenu);
    m_projectTree->setDragEnabled(true);
    m_projectTree->setHeaderHidden(true);
    m_projectTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_projectTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_projectTree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftLayout->addWidget(m_projectTree);
    connect(m_projectTree, &QWidget::customContextMenuRequested, this, &YDKProjWidget::projTreeContextMenu);
    // These signals also fire when code expands or collapses an item, so the folder icons follow
    // expandAncestors and the depth buttons without further calls.
    connect(m_projectTree, &QTreeWidget::itemExpanded, this, &YDKProjWidget::updateFolderIcon);
    connect(m_projectTree, &QTreeWidget::itemCollapsed, this, &YDKProjWidget::updateFolderIcon);
}

void YDKProjWidget::addStartPageGroups()
{
    m_startPage = m_ribbonBar ? m_ribbonBar->page(kStartPage) : nullptr;
    if (!m_startPage)
        return;
    // The order is part of the contract: groups are later found by their position on the page, not
    // by caption.
    for (const char *caption : {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"})
        m_startPage->addGroup(QString::fromUtf8(caption));
}

void YDKProjWidget::addOwnActions()
{
    if (ribbon::RibbonGroup *tools = groupOf(m_ribbonBar, kStartPage, kToolsGroup)) {
        m_toolRecordAction = tools->addAction(QIcon(QStringLiteral("://res/Images/record.png")),
            QStringLiteral("原始记录表"), Qt::ToolButtonTextUnderIcon);
        // Record and standard actions start disabled; recordButtonEnable switches them once a tab
        // with inspection items is current.
        m_toolRecordAction->setEnabled(false);
        m_toolStandardAction = tools->addAction(QIcon(QStringLiteral("://res/Icons/standard.png")),
            QStringLiteral("规范说明"), Qt::ToolButtonTextUnderIcon);
        m_toolStandardAction->setEnabled(false);
    }
    // Used for the start page and the editing page alike, so both find actions look the same and
    // open the same dialog. Each returned action belongs to its ribbon group, which is why the
    // page keeps it in a guarded pointer.
    const auto addFind = [this](ribbon::RibbonGroup *group) {
        group->setControlsGrouping(true);
        group->setControlsCentering(true);
        group->addSeparator();
        QAction *find = group->addAction(
            QIcon(QStringLiteral(":/res/Icons/find.png")), QStringLiteral("查找替换"), Qt::ToolButtonTextBesideIcon);
        find->setShortcut(QKeySequence::Find);
        find->setEnabled(m_editable);
        connect(find, &QAction::triggered, this, &YDKProjWidget::findAndReplace);
        return find;
    };
    if (ribbon::RibbonGroup *group = groupOf(m_ribbonBar, kStartPage, kFindGroup))
        m_findAction = addFind(group);
    if (ribbon::RibbonGroup *group = groupOf(m_ribbonBar, kEditingPage, kEditingFindGroup))
        m_editFindAction = addFind(group);

    ribbon::RibbonGroup *records = groupOf(m_ribbonBar, kTablePage, kTableRecordGroup);
    // Without this group the three actions below stay null. Anything added after this return would
    // be skipped as well, so unrelated actions belong above it.
    if (!records)
        return;
    m_recordAction = records->addAction(
        QIcon(QStringLiteral("://res/Images/record.png")), QStringLiteral("原始记录"), Qt::ToolButtonTextUnderIcon);
    m_recordAction->setEnabled(false);
    // Left enabled, unlike its neighbours: recordButtonEnable does not touch it, so it does not
    // depend on the current tab.
    m_disclosureAction = records->addAction(
        QIcon(QStringLiteral("://disclose")), QStringLiteral("技术交底"), Qt::ToolButtonTextUnderIcon);
    m_standardAction = records->addAction(
        QIcon(QStringLiteral("://res/Icons/standard.png")), QStringLiteral("规范说明"), Qt::ToolButtonTextUnderIcon);
    m_standardAction->setEnabled(false);
}

YDKExcelWidget *YDKProjWidget::excelWidget() const
{
    return m_excelWidget;
}

YDKProjTreeWidget *YDKProjWidget::projectTree() const
{
    return m_projectTree;
}

YDKProjWidgetInfo *YDKProjWidget::infoGroup() const
{
    return m_infoGroup;
}

YDKProjWidgetExcel *YDKProjWidget::excelGroup() const
{
    return m_excelGroup;
}

YDKExcelEdit *YDKProjWidget::excelEdit() const
{
    return m_excelEdit;
}

YDKProjWidgetTool *YDKProjWidget::toolGroup() const
{
    return m_toolGroup;
}

QList<QMenu *> YDKProjWidget::treeMenus() const
{
    return {m_tableMenu, m_inspectionTableMenu, m_templateMenu, m_folderMenu};
}

QString YDKProjWidget::templateNameOfTable(const QString &tableId) const
{
    QTreeWidgetItem *table = findTableItem(m_treeItems, tableId);
    if (!table)
        return QString();
    // The table's TemplateIdRole is the link between the two items: the first lookup finds the
    // table, the second the template carrying that id.
    QTreeWidgetItem *templ = findTemplateItem(m_treeItems, table->data(0, TemplateIdRole).toString());
    return templ ? templ->text(0) : QString();
}

QString YDKProjWidget::nodeNameById(const QString &id) const
{
    // Compares the id stored in each item instead of looking up the key, so the cost grows with
    // the size of the tree. Null entries are passed over.
    for (QTreeWidgetItem *item : m_treeItems) {
        if (item && item->data(0, NodeIdRole).toString() == id)
            return item->data(0, NodeNameRole).toString();
    }
    return QString();
}

void YDKProjWidget::fillAsOpening(const QString &tableId)
{
    if (m_excelGroup)
        m_excelGroup->fillAsOpening(tableId);
}

bool YDKProjWidget::lotCellsAreOwn(const QString &tableId) const
{
    return m_excelGroup && m_excelGroup->formWithoutLot(tableId);
}

void YDKProjWidget::recordButtonEnable(const QVariantList &values)
{
    // An empty list yields an invalid value, which reads as false, so a message without arguments
    // switches the actions off. A read-only page stays off whatever is sent.
    const bool on = values.value(0).toBool() && m_editable;
    // Stored before the check for missing actions, so recordActionsEnabled answers correctly on a
    // page without a ribbon too.
    m_recordEnabled = on;
    if (!m_toolRecordAction)
        return;
    for (QAction *action :
        {m_recordAction.data(), m_toolRecordAction.data(), m_standardAction.data(), m_toolStandardAction.data()}) {
        if (action)
            action->setEnabled(on);
    }
}

void YDKProjWidget::projTreeHide(const QVariantList &values)
{
    m_leftPanel->setVisible(!values.value(0).toBool());
}

void YDKProjWidget::finshEditOcx(const QVariantList &)
{
    // Without a current table control there is no edit to commit, and the message is ignored.
    if (QAxWidget *control = m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr)
        control->dynamicCall("SaveEdit()");
}

void YDKProjWidget::synchronousExcelData()
{
    // A tick that falls into a running pass is dropped, not queued; the next one tries again 5
    // seconds later. The null check covers the time after the destructor has deleted the thread.
    if (YDKUserSession::current()->isLogin() && m_syncThread && !m_syncThread->isRunning())
        m_syncThread->start(QThread::InheritPriority);
}

void YDKProjWidget::expandAncestors(QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> chain;
    // Prepending on the way up puts the outermost item first: for C inside B inside A the chain is
    // A, B, C. The item itself is included, and null gives an empty chain.
    for (QTreeWidgetItem *up = item; up; up = up->parent())
        chain.prepend(up);
    for (QTreeWidgetItem *up : chain)
        up->setExpanded(true);
}

void YDKProjWidget::onExcelWidgetTabChanged(int index)
{
    QList<YDKExcelTabInfo> &tabs = m_excelWidget->getTabInfoList();
    // m_currentTabIndex still names the tab being left. With tabs T1, T2, T3 and T2 current at 1,
    // a template put in front makes T2 number 2, hence the + 1 below. m_firstTabIsTemplate tells
    // this insertion from a plain switch to a template that was already in front.
    if (index == 0 && !tabs.isEmpty() && tabs.first().isTemplate && !m_firstTabIsTemplate) {
        // A template opened at the front moved the tab that was current one place back.
        m_excelWidget->saveTab(m_currentTabIndex + 1, false);
    } else if (m_currentTabIndex != index && m_currentTabIndex >= 0 && m_currentTabIndex < tabs.size()) {
        // The range check matters after a tab was closed: if the last of three was current at 2,
        // the list now has two entries and 2 is no longer a valid index, so nothing is saved.
        m_excelWidget->saveTab(m_currentTabIndex, false);
    }
    // Both remembered values are updated before the early returns below, so the next change
    // compares against the real state even when no tab is left.
    m_currentTabIndex = index;
    if (!tabs.isEmpty())
        m_firstTabIsTemplate = tabs.first().isTemplate;
    if (index < 0 || index >= tabs.size())
        return;

    // A copy, not a reference into the list, so it stays valid if a call below changes the tabs.
    const YDKExcelTabInfo info = tabs.at(index);
    if (!m_excelGroup || !m_excelEdit || !m_projectTree)
        return;
    const bool plainTable = !info.isTemplate && !info.isAttachmentPreview;
    m_excelGroup->setPrintActionsEnabled(plainTable);
    m_excelGroup->setExportEnabled(plainTable);
    if (plainTable) {
        m_excelEdit->setEditActionsEnabled();
    } else {
        m_excelEdit->disableEditActions();
        m_excelEdit->onCancel();
    }

    // The file's base name serves as the key: the file name without its folder and last suffix is
    // the node id of the tab's item. value() gives null for an unknown name and adds no entry to
    // the table.
    const QString name = QFileInfo(info.filePath).completeBaseName();
    if (QTreeWidgetItem *item = m_treeItems.value(name)) {
        showInTree(item);
        if (info.isAttachmentPreview) {
            recordButtonEnable({false});
        } else if (item->data(0, IsTableRole).toBool()) {
            m_excelGroup->setPrintActionsEnabled(true);
            // A tab without a table widget gets an empty config, which the test below counts as
            // having no inspection items.
            const QSharedPointer<YDKCllConfig> config
                = info.cllWidget ? info.cllWidget->getCllConfig() : QSharedPointer<YDKCllConfig>();
            // The record actions need at least one inspection item: a count of 0 turns them off, a
            // count of 3 turns them on if the page is editable.
            recordButtonEnable({config && config->inspectionLotItemCount() > 0});
        }
        return;
    }
    // No item has this name as its node id, so there is nothing to record. The name is then tried
    // as a template id.
    recordButtonEnable({false});
    if (QTreeWidgetItem *templ = findTemplateItem(m_treeItems, name))
        showInTree(templ);
}

void YDKProjWidget::showInTree(QTreeWidgetItem *item)
{
    QWidget *rows = m_projectTree->viewport();
    // The pointer may be aiming at a row: no folder opens and nothing scrolls under it.
    if (rows->isVisible() && rows->rect().contains(rows->mapFromGlobal(QCursor::pos()))) {
        // With auto-scroll on, Qt scrolls to a new current item and opens its folders. It is
        // switched off for this one call, and the previous setting is put back.
        const bool autoScroll = m_projectTree->hasAutoScroll();
        m_projectTree->setAutoScroll(false);
        m_projectTree->setCurrentItem(item);
        m_projectTree->setAutoScroll(autoScroll);
        return;
    }
    expandAncestors(item);
    item->setExpanded(true);
    m_projectTree->setCurrentItem(item);
}

bool YDKProjWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        for (QMenu *menu : treeMenus())
            menu->hide();
        return true;
    }
    return YDKWidget::eventFilter(watched, event);
}

void YDKProjWidget::callMainWindow(const char *member)
{
    // The member is looked up by name at run time and called without arguments, so it has to be a
    // slot, a signal or an invokable method. A name that does not exist makes the call fail
    // without stopping the program, and the result is not checked.
    if (QObject *mainWindow = YDKUserSession::current()->getMainWindow())
        QMetaObject::invokeMethod(mainWindow, member);
}
