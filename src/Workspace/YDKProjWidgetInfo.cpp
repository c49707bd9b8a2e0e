/*
 * Puts the information commands on the ribbon while the widget is constructed, and opens their
 * windows when they are triggered. A missing ribbon bar, page or group only leaves the buttons
 * out. The overview and the contact list run as modal dialogs built on the stack, while the
 * remaining command calls the main window by name. The contact window comes from one maker shared
 * by all instances, which has to be registered before the command is used.
 */
#include "YDKProjWidgetInfo.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKProjWidget.h"
#include "YDKProjectOverview.h"
#include "YDKWorkspaceShared.h"

#include <QAction>

using namespace workspace;

namespace {

const int kInfoPage = 1;

// A static inside the function is built on first use, so registering works at any point of
// start-up. Until then the maker is empty.
YDKProjWidgetInfo::ContactsMaker &contactsMaker()
{
    static YDKProjWidgetInfo::ContactsMaker maker;
    return maker;
}

} // namespace

void YDKProjWidgetInfo::setContactsMaker(const ContactsMaker &maker)
{
    contactsMaker() = maker;
}

YDKProjWidgetInfo::YDKProjWidgetInfo(
    YDKProject *project, YDKProjectTreeItems *, ribbon::RibbonBar *ribbonBar, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_ribbonBar(ribbonBar)
    , m_editable(editable)
{
    buildInfoGroups();
}

YDKProjWidgetInfo::~YDKProjWidgetInfo() = default;

// The constructor already calls this; another call would add a second group and duplicate the
// buttons.
void YDKProjWidgetInfo::buildInfoGroups()
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(kInfoPage) : nullptr;
    if (page) {
        connect(
            page, &ribbon::RibbonPage::activating, this, [](bool &) { YDKProjWidget::callMainWindow("showProjWnd"); });
        page->addGroup(QString());
        // The group just added is the last one: with three groups its index is 2.
        addActions(kInfoPage, page->groupCount() - 1);
    }
    addActions(kStartPage, 0);
}

void YDKProjWidgetInfo::addActions(int pageIndex, int groupIndex)
{
    ribbon::RibbonPage *page = m_ribbonBar ? m_ribbonBar->page(pageIndex) : nullptr;
    ribbon::RibbonGroup *group = page ? page->group(groupIndex) : nullptr;
    if (!group)
        return;
    const auto add = [group, this](const QString &icon, const QString &text) {
        QAction *action = group->addAction(QIcon(icon), text, Qt::ToolButtonTextUnderIcon);
        action->setEnabled(m_editable);
        return action;
    };
    connect(add(QStringLiteral(":/res/Icons/details.png"), QStringLiteral("工程概况")), &QAction::triggered, this,
        &YDKProjWidgetInfo::showOverview);
    connect(add(QStringLiteral(":/res/Icons/position.png"), QStringLiteral("项目流水")), &QAction::triggered, this,
        [] { YDKProjWidget::callMainWindow("doShowProjWorkWnd"); });
    connect(add(QStringLiteral(":/res/Icons/contacts.png"), QStringLiteral("通讯录")), &QAction::triggered, this,
        &YDKProjWidgetInfo::showContacts);
}

void YDKProjWidgetInfo::showOverview()
{
    YDKEditRecords::writeFunction(QStringLiteral("工程信息"));
    YDKDialog frame(true, parentWidget());
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    auto *overview = new YDKProjectOverview(m_project, parentWidget());
    frame.setContentWidget(overview);
    overview->setFocus();
    frame.setTitle(QStringLiteral("工程概况"));
    // exec() blocks until the dialog closes, so this connection lets the content end it.
    connect(overview, &YDKProjectOverview::closeWidget, &frame, &QWidget::close);
    frame.exec();
}

void YDKProjWidgetInfo::showContacts()
{
    YDKEditRecords::writeFunction(QStringLiteral("通讯录"));
    if (!contactsMaker())
        return;
    YDKDialog frame(true, parentWidget());
    frame.setFixedSize(900, 460);
    frame.setWindowFlags(frame.windowFlags() | Qt::Tool);
    QWidget *contacts = contactsMaker()(m_project);
    frame.setContentWidget(contacts);
    frame.setTitle(QStringLiteral("通讯录"));
    // The maker returns a plain QWidget, so the signal is looked up by name at run time. A widget
    // without closeWidget() could not close the dialog itself.
    connect(contacts, SIGNAL(closeWidget()), &frame, SLOT(close()));
    frame.exec();
}
