/*
 * Shows the user's projects as rows of a one-column table and passes on their applications to be
 * linked to an enterprise. A show event or the refresh button leads to loadProjects, which throws
 * away the old rows, reads projects and bindings from the project manager and builds one row
 * widget per project. The row widgets signal back with their row number or project id, and the
 * page answers by resizing the row or sending the application. A successful application is written
 * to the project manager's bindings, which the next load reads.
 */
#include "YDKLinkProjectBackstagePage.h"

#include "RVNException.h"
#include "RVNScrollStyle.h"
#include "YDKCustomWaitingBox.h"
#include "YDKLinkProjWidgetItem.h"
#include "YDKMessageBox.h"
#include "YDKProgressDialog.h"
#include "YDKProjectListPanels.h"
#include "YDKProjectManager.h"
#include "YDKProjectToolTip.h"
#include "YDKRegion.h"
#include "YDKResources.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The open height leaves 84 pixels more than the closed one (175 - 91) for the link panel under
// the project's header line. Both heights have to follow the row widget's layout, since the table
// does not size rows by their content.
const int kClosedRowHeight = 91;
const int kOpenRowHeight = 175;

} // namespace

// Holds pointers to the widgets that buildForm creates. The widgets are children of the page or of
// its panels, so Qt's parent-child ownership deletes them and this struct never does.
struct YDKLinkProjectBackstagePage::Form
{
    QLabel *label = nullptr;
    QPushButton *pushButton = nullptr;
    QWidget *loadProgressWidget = nullptr;
    YDKCustomWaitingBox *waitingBox = nullptr;
    QWidget *loadNoProjWidget = nullptr;
    QWidget *loadFailWidget = nullptr;
    QPushButton *buttonRedo = nullptr;
};

YDKLinkProjectBackstagePage::YDKLinkProjectBackstagePage(QWidget *parent)
    : ribbon::RibbonBackstagePage(parent)
    , m_form(new Form)
{
    // The style sheets set in buildForm name pictures by resource path, so the resources are
    // requested before any widget is built.
    ensureYDKResources();
    // Creates m_table and fills m_form; the settings and connections below use both, so nothing
    // that touches them may move above this call.
    buildForm();

    m_table->setFont(QFont(QStringLiteral("EUDC")));
    m_table->setFocusPolicy(Qt::NoFocus);
    // The view emits entered for a plain mouse move only while mouse tracking is on. Without it
    // the tool tip and the current row would follow the mouse only with a button held down.
    m_table->setMouseTracking(true);
    m_table->setStyleSheet(QStringLiteral("QTableWidget{border: none;}"
                                          "QTableWidget::item{margin-top: 15px; margin-bottom: 15px;}"
                                          "QTableWidget::item:selected{background: white;}"
                                          "QTableWidget::item:hover{background: #e8eef6; border: 1px solid #d5e3f6;}"));
    // The table is 62 pixels wider than its single column (942 - 880), which leaves room beside
    // the rows for the vertical scroll bar.
    m_table->setFixedWidth(942);
    m_table->setColumnCount(1);
    m_table->setColumnWidth(0, 880);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setTabKeyNavigation(false);
    m_table->setAutoScrollMargin(10);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A style set on a widget affects that widget alone, so the table and its rows keep their own
    // look. setStyle does not take ownership of the style object.
    auto *scrollStyle = new RVNScrollStyle(m_table->verticalScrollBar());
    scrollStyle->hoverArrows = true;
    m_table->verticalScrollBar()->setStyle(scrollStyle);

    connect(m_table, &QTableWidget::entered, this, &YDKLinkProjectBackstagePage::showToolTip);
    connect(m_form->buttonRedo, &QPushButton::clicked, this, &YDKLinkProjectBackstagePage::loadProjects);
    connect(m_table, &QTableWidget::entered, this, &YDKLinkProjectBackstagePage::setRowWidgetItemShow);
    connect(m_table, &QTableWidget::clicked, this, &YDKLinkProjectBackstagePage::setRowWidgetItemShow);
    connect(m_table, &QTableWidget::activated, this, &YDKLinkProjectBackstagePage::setRowWidgetItemShow);
    // Refresh goes through updateStatus and not straight to loadProjects, so the bindings are
    // requested from the service again before the table is filled.
    connect(m_form->pushButton, &QPushButton::clicked, this, &YDKLinkProjectBackstagePage::updateStatus);
}

YDKLinkProjectBackstagePage::~YDKLinkProjectBackstagePage()
{
    // Frees the struct of pointers only; the widgets it points to are deleted later, when the base
    // class destructor deletes the page's children.
    delete m_form;
}

void YDKLinkProjectBackstagePage::buildForm()
{
    setObjectName(QStringLiteral("YDKLinkProjectBackstagePage"));
    resize(1036, 1020);
    Form &f = *m_form;

    f.label = new QLabel(QStringLiteral("工程"), this);
    f.label->setObjectName(QStringLiteral("label"));
    f.label->setFont(QFont(QStringLiteral("微软雅黑"), 32, QFont::Normal));
    f.label->setStyleSheet(QStringLiteral("QLabel{color: rgb(118, 118, 118); background: transparent;}"));
    f.pushButton = new QPushButton(QStringLiteral("刷新"), this);
    f.pushButton->setObjectName(QStringLiteral("pushButton"));
    f.pushButton->setFixedSize(70, 28);
    f.pushButton->setStyleSheet(QStringLiteral("QPushButton{border: none; background: rgb(113, 155, 203);"
                                               " color: white;}QPushButton:hover{background: #527cad;}"));
    auto *title = new QVBoxLayout;
    title->setContentsMargins(44, 0, 0, 20);
    title->setSpacing(10);
    title->addWidget(f.label);
    title->addWidget(f.pushButton);

    // The call also hands back the waiting box inside the panel, which loadProjects starts and
    // ends around its reading of the project manager.
    f.loadProgressWidget = createLoadProgressPanel(this, &f.waitingBox);
    f.loadNoProjWidget = createNoProjectPanel(this);

    // Load-failure panel, with the button that loads again; no state of the page shows it.
    f.loadFailWidget = new QWidget(this);
    f.loadFailWidget->setObjectName(QStringLiteral("loadFailWidget"));
    auto *fail = new QVBoxLayout(f.loadFailWidget);
    auto *failPicture = new QLabel(f.loadFailWidget);
    failPicture->setObjectName(QStringLiteral("labelLoadfail"));
    failPicture->setFixedSize(164, 199);
    failPicture->setStyleSheet(
        QStringLiteral("QLabel{image: url(://res/Images/redoicon.png); background: transparent;}"));
    f.buttonRedo = new QPushButton(f.loadFailWidget);
    f.buttonRedo->setObjectName(QStringLiteral("buttonRedo"));
    f.buttonRedo->setFixedSize(166, 41);
    f.buttonRedo->setStyleSheet(QStringLiteral("QPushButton{border: none; color: #eb6100;"
                                               " image: url(:res/Images/redo.png);}"
                                               "QPushButton:hover{image: url(:res/Images/redohover.png);}"));
    fail->addWidget(failPicture, 0, Qt::AlignHCenter);
    fail->addWidget(f.buttonRedo, 0, Qt::AlignHCenter);
    fail->addStretch();

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));

    // The three panels and the table share one row of the layout. Hidden widgets take no space
    // there, so whichever one showPanels leaves visible moves to the left edge.
    auto *content = new QHBoxLayout;
    content->setContentsMargins(44, 0, 0, 10);
    content->addWidget(f.loadProgressWidget);
    content->addWidget(f.loadNoProjWidget);
    content->addWidget(f.loadFailWidget);
    content->addWidget(m_table, 9);
    content->addStretch();
    // Everything starts hidden. Otherwise the children would all appear together with the page,
    // before the first show event has loaded anything.
    showPanels(true, true, true, true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(content, 1);
}

// Rebuilds the rows on each show event and then lets the base class handle the event as usual.
// Because the row widgets are replaced, text typed into an open link panel does not survive the
// page being hidden and shown again.
bool YDKLinkProjectBackstagePage::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        loadProjects();
    return ribbon::RibbonBackstagePage::event(event);
}

// The flags say what to hide, not what to show: (false, true, true, true) leaves just the busy
// panel, and (true, true, true, false) just the table.
void YDKLinkProjectBackstagePage::showPanels(bool hideProgress, bool hideNoProject, bool hideLoadFail, bool hideTable)
{
    Q_UNUSED(hideLoadFail)
    m_form->loadProgressWidget->setHidden(hideProgress);
    m_form->loadNoProjWidget->setHidden(hideNoProject);
    m_form->loadFailWidget->hide();
    m_table->setHidden(hideTable);
}

// Gives null for a row outside the table and for the hidden closing row, which has no cell widget,
// so callers must check the result.
YDKLinkProjWidgetItem *YDKLinkProjectBackstagePage::rowItem(int row) const
{
    return qobject_cast<YDKLinkProjWidgetItem *>(m_table->cellWidget(row, 0));
}

// Searches the rows from the top and returns the first with this project id, or null. The closing
// row yields no item and is passed over.
YDKLinkProjWidgetItem *YDKLinkProjectBackstagePage::itemOfProject(const QString &projectId) const
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        YDKLinkProjWidgetItem *item = rowItem(row);
        if (item && item->projectId() == projectId)
            return item;
    }
    return nullptr;
}

// Runs in three stages: empty the table and show the busy panel, read the lists from the project
// manager, then show either the empty panel or the filled table. It can be called at any time,
// because it starts from an empty table.
void YDKLinkProjectBackstagePage::loadProjects()
{
    // Removing the rows also disposes of the row widgets in them, so pointers from rowItem or
    // itemOfProject must not be kept across a load.
    m_table->setRowCount(0);
    m_table->clearContents();
    showPanels(false, true, true, true);
    emit m_form->waitingBox->start();

    YDKProjectInfoListPtr projects;
    // Cleared before the reading, so an exception cannot leave bindings of an earlier load behind.
    m_bindInfos.clear();
    QString userName;
    try {
        YDKProjectManager *manager = YDKProjectManager::instance();
        projects = manager->projectList();
        m_bindInfos = manager->bindInfos();
        userName = YDKUserSession::current()->getUserName();
    } catch (const RVNException &) {
        // Nobody logged in (a show after a logout): nothing to list.
    }
    // Stands after the catch block so that the waiting box ends whether or not the reading threw.
    emit m_form->waitingBox->end();
    if (!projects || projects->isEmpty()) {
        showPanels(true, false, true, true);
        return;
    }

    showPanels(true, true, true, false);
    YDKProgressDialog progress(this);
    emit progress.start();
    for (int i = 0; i < projects->count(); ++i) {
        const YDKProjectInfo &info = *projects->at(i);
        m_table->insertRow(i);
        m_table->setRowHeight(i, kClosedRowHeight);
        // A project missing from the binding map gets a default ProjBindInfo. The index i is
        // stored in the item as its row and comes back in its signals, so rows must not be moved
        // or inserted later without a reload.
        auto *item = new YDKLinkProjWidgetItem(info.proName, regionName(info.location), disciplineName(info.hy),
            projectRowDate(info), userName, m_bindInfos.value(info.proId), i, m_table);
        // itemOfProject finds rows by this id, which the constructor does not receive.
        item->setProjectId(info.proId);
        connect(
            item, &YDKLinkProjWidgetItem::signalShowLinkWidget, this, &YDKLinkProjectBackstagePage::showLinkProject);
        connect(
            item, &YDKLinkProjWidgetItem::signalLinkEnterprise, this, &YDKLinkProjectBackstagePage::doLinkEnterprise);
        m_table->setItem(i, 0, new QTableWidgetItem);
        m_table->setCellWidget(i, 0, item);
    }
    // The closing row without an item keeps the last project's row clear of the table's edge.
    const int last = projects->count();
    m_table->insertRow(last);
    m_table->setRowHeight(last, 0);
    m_table->setRowHidden(last, true);
    emit progress.stop();
}

// A failed refresh does not stop the reload, so the page ends in a defined state either way.
void YDKLinkProjectBackstagePage::updateStatus()
{
    try {
        YDKProjectManager::instance()->refreshBindInfos();
    } catch (const RVNException &) {
        // Nobody logged in: the reload shows the empty panel.
    }
    loadProjects();
}

void YDKLinkProjectBackstagePage::showToolTip(const QModelIndex &index)
{
    showProjectToolTip(index);
}

// Entering, clicking and activating a row all end here, so currentRow gives the row last touched
// in one of these ways, or -1 before the first.
void YDKLinkProjectBackstagePage::setRowWidgetItemShow(const QModelIndex &index)
{
    m_currentRow = index.row();
}

void YDKLinkProjectBackstagePage::showLinkProject(int row, bool open)
{
    m_table->setRowHeight(row, open ? kOpenRowHeight : kClosedRowHeight);
}

// Sends the application and then updates the row and the project manager. On failure the row keeps
// its state and the user sees a message; in both cases the link panel is closed.
void YDKLinkProjectBackstagePage::doLinkEnterprise(
    const QString &projectId, const QString &name, const QString &phone, const QString &enterpriseId)
{
    // sender() names the row widget only while its signal is being delivered; after a direct call
    // it is null, and the row is looked up by project id instead.
    const bool ok = YDKServerManager::instance()->bindCompanyProject(projectId, name, phone, enterpriseId);
    // The row that applied shows the outcome, wherever the mouse went meanwhile.
    YDKLinkProjWidgetItem *item = qobject_cast<YDKLinkProjWidgetItem *>(sender());
    if (!item)
        item = itemOfProject(projectId);
    if (!ok) {
        YDKMessageBox::showInfo(QStringLiteral("绑定失败"), this);
    } else {
        if (item)
            item->setBindPending();
        // The page's own copy stays as loaded; the next load reads the manager's map again.
        ProjBindInfo info = m_bindInfos.value(projectId);
        // 1 is the state that the row shows for a link applied for. Storing it with the manager
        // keeps the row pending after a reload, even before the service is asked again.
        info.operate_type = 1;
        info.company_id = enterpriseId;
        YDKProjectManager::instance()->setBindInfo(projectId, info);
    }
    if (item)
        item->hideLinkWidget();
}
