/*
 * Shows the test account window as a frameless, maximized MDI sub-window and hides the other
 * panes. The widget comes from a maker function registered beforehand and held in one static
 * shared by all main windows; without a project, or without a maker when the window must be built,
 * a request does nothing.
 */
#include "YDKMainWindow.h"

#include "RibbonBar.h"

#include <QMdiArea>

namespace {

YDKMainWindow::TestAccountWindowMaker &testAccountWindowMaker()
{
    static YDKMainWindow::TestAccountWindowMaker maker;
    return maker;
}

} // namespace

void YDKMainWindow::setTestAccountWindowMaker(TestAccountWindowMaker maker)
{
    testAccountWindowMaker() = std::move(maker);
}

void YDKMainWindow::doShowTestAccountWnd()
{
    if (!m_project)
        return;
    if (!m_testAccountSubWindow) {
        if (!testAccountWindowMaker())
            return;
        QWidget *window = testAccountWindowMaker()(m_project, this);
        m_testAccountSubWindow = m_mdiArea->addSubWindow(window, Qt::FramelessWindowHint);
        m_testAccountSubWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A null entry is a pane that does not exist at the moment.
    for (QMdiSubWindow *sub : {m_projSubWindow.data(), m_constructLogSubWindow.data(), m_projectWorksSubWindow.data(),
             m_userCenterSubWindow.data()}) {
        if (sub)
            sub->hide();
    }
    m_testAccountSubWindow->setVisible(true);
    m_testAccountSubWindow->showMaximized();
    ribbonBar()->setMinimized(true);
}
