/*
 * Holds the accent colour and the title switch, and lays out the application's groups and bars
 * again when one of them is set.
 */
#include "RibbonStyle.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"

#include <QApplication>
#include <QStyleFactory>

namespace ribbon {

// The proxy style takes ownership of the Fusion style created here.
RibbonStyle::RibbonStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    , m_accent(defaultAccentColor())
{
}

QColor RibbonStyle::defaultAccentColor()
{
    return QColor(43, 87, 154);
}

void RibbonStyle::setAccentColor(const QColor &color)
{
    m_accent = color;
    refreshBars();
}

void RibbonStyle::setIsShowGroupTitle(bool show)
{
    // Setting the same value again is cut short, which spares a layout of every group and bar.
    if (m_showGroupTitle == show)
        return;
    m_showGroupTitle = show;
    refreshBars();
}

void RibbonStyle::refreshBars()
{
    // Groups first: their new heights reach their pages, then the bars take the new height.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (auto *group = qobject_cast<RibbonGroup *>(w))
            group->updateLayout();
    }
    for (QWidget *w : widgets) {
        if (auto *bar = qobject_cast<RibbonBar *>(w))
            bar->updateLayout();
    }
}

} // namespace ribbon
