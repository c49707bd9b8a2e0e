#include "YDKMainWindow.h"

#include "YDKProjWorkWidget.h"
#include "YDKUserSession.h"

#include <QMdiArea>
#include <QMdiSubWindow>

YDKMainWindow::YDKMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setCentralWidget(m_mdiArea);
    YDKUserSession::current()->setMainWindow(this);
}

YDKMainWindow::~YDKMainWindow() = default;

void YDKMainWindow::setOpenProject(YDKProject *project)
{
    if (project == m_project)
        return;
    // The works page belongs to one project.
    if (m_projectWorksSubWindow)
        m_projectWorksSubWindow->close();
    m_project = project;
}

void YDKMainWindow::doShowProjWorkWnd()
{
    if (!m_project)
        return;
    if (!m_projectWorksSubWindow) {
        auto *page = new YDKProjWorkWidget(m_project, this);
        m_projectWorksSubWindow = m_mdiArea->addSubWindow(page, Qt::FramelessWindowHint);
        m_projectWorksSubWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_projectWorksSubWindow->showMaximized();
}
