/*
 * Sets its visibility from the number of actions after an addition or removal, then has a parent
 * RibbonBar lay out again.
 */
#include "RibbonQuickAccessBar.h"

#include "RibbonBar.h"

#include <QActionEvent>

namespace ribbon {

RibbonQuickAccessBar::RibbonQuickAccessBar(QWidget *parent)
    : QToolBar(parent)
{
    setIconSize(QSize(16, 16));
    setMovable(false);
    setFloatable(false);
    setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    hide();
}

void RibbonQuickAccessBar::actionEvent(QActionEvent *event)
{
    // QToolBar goes first, so that its own buttons are up to date before the ribbon bar lays out.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionChanged)
        return;
    int count = actions().size();
    if (event->type() == QEvent::ActionRemoved)
        --count; // still listed while it is being removed
    setVisible(count > 0);
    if (auto *bar = qobject_cast<RibbonBar *>(parentWidget()))
        bar->updateLayout();
}

} // namespace ribbon
