/*
 * Lists the user's projects as a one-column table of row widgets, and handles opening, copying,
 * sharing and deleting them. Every show reloads the table from the project manager, while a
 * progress panel, an empty-list panel and the table take turns in the same place. Row i stands for
 * entry i of the project list, which is how a double click finds its project. Copy, share and
 * delete start from signals of the row widgets. Opening and deleting are passed on by signal to a
 * receiver; a successful copy and every delete request end in a reload.
 */
#include "YDKOpenProjectBackstagePage.h"

#include "RVNException.h"
#include "RVNScrollStyle.h"
#include "YDKBusyBox.h"
#include "YDKCustomWaitingBox.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKProjWidgetItem.h"
#include "YDKProjectListPanels.h"
#include "YDKProjectManager.h"
#include "YDKProjectToolTip.h"
#include "YDKRegion.h"
#include "YDKResources.h"
#include "YDKSharedConstants.h"
#include "YDKUserSession.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Heights in pixels of a row as first listed and of one whose copy area is open; doShowCopyWidget
// switches between them, a difference of 84.
const int kCollapsedRowHeight = 91;
const int kOpenRowHeight = 175;

} // namespace

YDKOpenProjectBackstagePage::YDKOpenProjectBackstagePage(QWidget *parent)
    : ribbon::RibbonBackstagePage(parent)
    , m_form(new Form)
{
    ensureYDKResources();
    buildForm();

    m_table->setFont(QFont(QStringLiteral("EUDC")));
    m_table->setFocusPolicy(Qt::NoFocus);
    // Without mouse tracking the entered signal connected below would be emitted only while a
    // mouse button is held down.
    m_table->setMouseTracking(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(false);
    m_table->setTabKeyNavigation(false);
    m_table->setAutoScrollMargin(10);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setFixedWidth(942);
    m_table->setColumnCount(1);
    m_table->setColumnWidth(0, 880);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStyleSheet(kStyleHeaderView);
    m_table->horizontalHeader()->hide();
    auto *scrollStyle = new RVNScrollStyle(m_table);
    scrollStyle->hoverArrows = true;
    m_table->verticalScrollBar()->setStyle(scrollStyle);
    m_table->setStyleSheet(QStringLiteral("QTableWidget{border: none; alternate-background-color: rgb(241, 245, 248);}"
                                          "QTableWidget::item{padding-top: 15px; padding-bottom: 15px; border: none;}"
                                          "QTableWidget::item:selected{background: white;}"
                                          "QTableWidget::item:hover{background: #e8eef6; border: 1px solid #d5e3f6;}"));
    m_form->titleLabel->setStyleSheet(kStyleGreyLabel);

    connect(m_table, &QTableWidget::doubleClicked, this, &YDKOpenProjectBackstagePage::openProject);
    connect(m_table, &QTableWidget::entered, this, &YDKOpenProjectBackstagePage::showToolTip);
    connect(m_table, &QTableWidget::entered, this, &YDKOpenProjectBackstagePage::setButtonShow);
    connect(m_table, &QTableWidget::clicked, this, &YDKOpenProjectBackstagePage::setButtonShow);
}

YDKOpenProjectBackstagePage::~YDKOpenProjectBackstagePage()
{
    delete m_form;
}

void YDKOpenProjectBackstagePage::buildForm()
{
    setObjectName(QStringLiteral("YDKOpenProjectBackstagePage"));
    resize(1036, 1020);
    setWindowTitle(QStringLiteral("打开工程"));
    Form &f = *m_form;

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(44, 0, 0, 34);
    f.titleLabel = new QLabel(QStringLiteral("工程"), this);
    f.titleLabel->setFont(QFont(QStringLiteral("微软雅黑"), 32, 50));
    titleRow->addWidget(f.titleLabel);
    titleRow->addStretch();

    f.loadProgressWidget = createLoadProgressPanel(this, &f.waitingBox);
    f.loadNoProjWidget = createNoProjectPanel(this);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));

    auto *content = new QHBoxLayout;
    content->setContentsMargins(44, 0, 0, 10);
    content->addWidget(f.loadProgressWidget);
    content->addWidget(f.loadNoProjWidget);
    content->addWidget(m_table, 9);
    content->addStretch();
    f.loadNoProjWidget->hide();
    m_table->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addLayout(content, 1);
}

bool YDKOpenProjectBackstagePage::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        loadProjects();
    return ribbon::RibbonBackstagePage::event(event);
}

YDKProjWidgetItem *YDKOpenProjectBackstagePage::rowWidget(int row) const
{
    return qobject_cast<YDKProjWidgetItem *>(m_table->cellWidget(row, 0));
}

void YDKOpenProjectBackstagePage::loadProjects()
{
    // The row widgets are deleted later, so a row whose own button led here stays alive.
    m_table->setRowCount(0);
    m_table->clearContents();
    m_form->loadProgressWidget->show();
    m_form->loadNoProjWidget->hide();
    m_table->hide();
    emit m_form->waitingBox->start();

    YDKProjectInfoListPtr projects;
    try {
        projects = YDKProjectManager::instance()->projectList();
    } catch (const RVNException &) {
        // Nobody logged in (the show of a page after a logout): nothing to list.
    }
    // Reached after a login exception too, so the waiting state ends before the result is judged.
    // A null list and an empty one then lead to the same panel.
    emit m_form->waitingBox->end();
    m_form->loadProgressWidget->hide();
    if (!projects || projects->isEmpty()) {
        m_form->loadNoProjWidget->show();
        return;
    }
    m_form->loadNoProjWidget->hide();
    m_table->show();
    // Rows must keep the list's order and leave no entry out, because openProject uses the row
    // number as an index into the list.
    for (int i = 0; i < projects->count(); ++i) {
        const YDKProjectInfo &info = *projects->at(i);
        m_table->insertRow(i);
        m_table->setRowHeight(i, kCollapsedRowHeight);
        auto *item
            = new YDKProjWidgetItem(info.proName, regionName(info.location), info.hy, projectRowDate(info), m_table);
        item->setProjectId(info.proId);
        connect(item, &YDKProjWidgetItem::signalCopyProj, this, &YDKOpenProjectBackstagePage::copyProj);
        connect(item, &YDKProjWidgetItem::signalShowCopyWidget, this, &YDKOpenProjectBackstagePage::doShowCopyWidget);
        connect(item, &YDKProjWidgetItem::tableDeleteRow, this, &YDKOpenProjectBackstagePage::deleteTableRow);
        connect(item, &YDKProjWidgetItem::signalShareProj, this, &YDKOpenProjectBackstagePage::shareProj);
        m_table->setItem(i, 0, new QTableWidgetItem);
        m_table->setCellWidget(i, 0, item);
    }
}

void YDKOpenProjectBackstagePage::setRowButtonsVisible(int row, bool visible)
{
    if (YDKProjWidgetItem *item = rowWidget(row))
        item->setButtonsVisible(visible);
}

void YDKOpenProjectBackstagePage::setButtonShow(const QModelIndex &index)
{
    // With a single row, the comparison below returns early once row 0 is both current and
    // previous. This call still gives the buttons to a row widget that a reload has newly made.
    if (m_table->rowCount() == 1)
        setRowButtonsVisible(index.row(), true);
    // -1 means no row yet. With row 2 current, entering row 5 gives previous 2 and current 5, so 5
    // gets its buttons and 2 loses them. Entering 5 again makes both 5, and nothing changes.
    if (m_currentRow != -1)
        m_previousRow = m_currentRow;
    m_currentRow = index.row();
    if (m_currentRow == m_previousRow)
        return;
    setRowButtonsVisible(m_currentRow, true);
    if (m_previousRow != -1)
        setRowButtonsVisible(m_previousRow, false);
}

void YDKOpenProjectBackstagePage::showToolTip(const QModelIndex &index)
{
    showProjectToolTip(index);
}

void YDKOpenProjectBackstagePage::openProject(const QModelIndex &index)
{
    if (index.row() < 0)
        return;
    // The list is fetched again rather than kept from the load, so it may be shorter than the
    // table; the row is checked against it before use.
    const YDKProjectInfoListPtr projects = YDKProjectManager::instance()->projectList();
    if (!projects || index.row() >= projects->count())
        return;
    // A copy: the receiver may change the list while it opens the project.
    YDKProjectInfo info = *projects->at(index.row());
    emit signalOpenProject(info, false);
}

void YDKOpenProjectBackstagePage::doShowCopyWidget(bool open)
{
    // The signal names no row, so the height goes to the row last entered or clicked. The range
    // check matters because a reload can leave fewer rows than there were when m_currentRow was
    // set.
    if (m_currentRow >= 0 && m_currentRow < m_table->rowCount())
        m_table->setRowHeight(m_currentRow, open ? kOpenRowHeight : kCollapsedRowHeight);
}

void YDKOpenProjectBackstagePage::copyProj(const QString &projectId, const QString &newName)
{
    // Nobody logged in: the session's exception goes to the application's handler.
    YDKUserSession *session = YDKUserSession::current();
    const QString userId = session->getUserId();
    std::unique_ptr<YDKBusyBox> busy;
    try {
        // Answers 0, 2 and 3 end the request with a message; any other value goes on to the copy.
        // The busy box is created only after this check, so it is not up during these messages.
        switch (session->checkProjectName(userId, newName)) {
        case 0: YDKMessageBox::showInfo(QStringLiteral("该工程名称已存在,请重新输入"), nullptr); return;
        case 2: YDKMessageBox::showInfo(QStringLiteral("对不起,网络连接存在问题"), nullptr); return;
        case 3: YDKMessageBox::showInfo(QStringLiteral("对不起,您输入的工程名称无效"), nullptr); return;
        default: break;
        }
        busy.reset(new YDKBusyBox(this));
        const int result = YDKProjectManager::instance()->copyProject(userId, projectId, newName, false);
        busy->stop();
        // 1 is success, and the reload brings the copy into the table; 2 means the source is still
        // being created; everything else is reported as a failure.
        if (result == 1) {
            YDKMessageBox::showInfo(QStringLiteral("复制成功"), this);
            loadProjects();
        } else if (result == 2) {
            YDKMessageBox::showInfo(QStringLiteral("源工程创建中，请稍后复制"), this);
        } else {
            YDKMessageBox::showInfo(QStringLiteral("复制失败"), this);
        }
    } catch (const RVNException &e) {
        // busy is still null if the name check threw, and reset() then does nothing. Otherwise the
        // box goes away before the message appears.
        busy.reset();
        YDKMessageBox::showInfo(e.message(), this);
    } catch (...) {
        busy.reset();
        YDKMessageBox::showInfo(QStringLiteral("CopyProject error"), this);
    }
}

void YDKOpenProjectBackstagePage::shareProj(
    const QString &account, const QString &projectId, const QString &projectName)
{
    std::unique_ptr<YDKBusyBox> busy;
    try {
        busy.reset(new YDKBusyBox(this));
        // The account is turned into a member id first, since copyProject takes the id of the user
        // who gets the copy. An empty id ends the sharing before anything is copied.
        const QString memberId = YDKMemberWebApi::instance()->getMemberID(account);
        if (memberId.isEmpty()) {
            busy->stop();
            YDKMessageBox::showInfo(QStringLiteral("获取分享用户信息失败！"), this);
            return;
        }
        // The copy keeps the source's name; the other account's names are the service's to check.
        const int result = YDKProjectManager::instance()->copyProject(memberId, projectId, projectName, true);
        busy->stop();
        // Unlike in copyProj, success causes no reload, as the copy is made for memberId and not
        // for the logged-in user. Result 3 has its own message only here; copyProj reports it as a
        // general failure.
        switch (result) {
        case 1: YDKMessageBox::showInfo(QStringLiteral("分享成功"), this); break;
        case 2: YDKMessageBox::showInfo(QStringLiteral("源工程创建中，请稍后复制"), this); break;
        case 3: YDKMessageBox::showInfo(QStringLiteral("分享用户已存在相同名称的工程"), this); break;
        default: YDKMessageBox::showInfo(QStringLiteral("分享失败"), this); break;
        }
    } catch (const RVNException &e) {
        busy.reset();
        YDKMessageBox::showInfo(e.message(), this);
    } catch (...) {
        busy.reset();
        YDKMessageBox::showInfo(QStringLiteral("ShareProject error"), this);
    }
}

void YDKOpenProjectBackstagePage::deleteTableRow(QString &projectId)
{
    YDKBusyBox busy(this);
    // The receiver must finish its work before emit returns, as with a direct connection, or the
    // reload below would show the list as it was. The busy box lives on the stack and covers both
    // steps.
    emit signalDeleted(projectId);
    // The receiver has deleted the project or been refused: the list says which, so the rows
    // follow it rather than dropping the current row either way.
    loadProjects();
}
