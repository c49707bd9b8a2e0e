/*
 * Derives the ribbon's sizes from the caller's font metrics and its accent and title switch from
 * the application style, which is looked up on each call, so nothing here has to be refreshed
 * after a style change.
 */
#include "RibbonMetrics_p.h"

#include "RibbonStyle.h"

#include <QApplication>

namespace ribbon::metrics {

static const RibbonStyle *ribbonStyle()
{
    // Null when another kind of style is active; the callers then fall back to defaults.
    return qobject_cast<const RibbonStyle *>(QApplication::style());
}

int rowHeight(const QFontMetrics &fm)
{
    // The icon sets a minimum of 24 px; a font 20 px high gives 28.
    return qMax(kSmallIcon + 8, fm.height() + 8);
}

int contentHeight(const QFontMetrics &fm)
{
    return kItemsPerColumn * rowHeight(fm);
}

int titleHeight(const QFontMetrics &fm)
{
    return showGroupTitles() ? fm.height() + 4 : 0;
}

int groupHeight(const QFontMetrics &fm)
{
    return kGroupMargin + contentHeight(fm) + kGroupMargin + titleHeight(fm);
}

int tabRowHeight(const QFontMetrics &fm)
{
    return qMax(26, fm.height() + 12);
}

bool showGroupTitles()
{
    const RibbonStyle *style = ribbonStyle();
    return !style || style->isShowGroupTitle();
}

QColor accentColor()
{
    const RibbonStyle *style = ribbonStyle();
    return style ? style->accentColor() : RibbonStyle::defaultAccentColor();
}

QColor pageBackground()
{
    return QColor(248, 249, 250);
}

QColor lineColor()
{
    return QColor(213, 217, 222);
}

} // namespace ribbon::metrics
