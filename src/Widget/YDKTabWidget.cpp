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
    // Both edges of the bar count.
    const QRect bar = tabBar()->geometry();
    const QPoint p = event->pos();
    if (p.x() >= bar.x() && p.x() <= bar.x() + bar.width() && p.y() >= bar.y() && p.y() <= bar.y() + bar.height())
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
