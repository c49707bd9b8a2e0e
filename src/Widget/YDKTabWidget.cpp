#include "YDKTabWidget.h"

#include <QMouseEvent>
#include <QTabBar>

YDKTabWidget::YDKTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    // The tab bar keeps double clicks on its tabs to itself; it reports them by signal.
    connect(tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int) { requestCloseOfCurrent(); });
}

void YDKTabWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (tabBar()->geometry().contains(event->pos()))
        requestCloseOfCurrent();
    QTabWidget::mouseDoubleClickEvent(event);
}

void YDKTabWidget::requestCloseOfCurrent()
{
    const int index = currentIndex();
    if (index < 0 || tabText(index).compare(QStringLiteral("预"), Qt::CaseInsensitive) == 0)
        return;
    emit tabCloseRequested(index);
}
