/*
 * Creates the ribbon bar on demand and installs it as the menu widget, which QMainWindow places
 * above the central widget.
 */
#include "RibbonMainWindow.h"

#include "RibbonBar.h"

namespace ribbon {

RibbonMainWindow::RibbonMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
}

RibbonBar *RibbonMainWindow::ribbonBar()
{
    if (!m_ribbonBar) {
        m_ribbonBar = new RibbonBar(this);
        setMenuWidget(m_ribbonBar);
    }
    return m_ribbonBar;
}

} // namespace ribbon
