/*
 * Hands the parent to QWidget, which then owns the page.
 */
#include "RibbonBackstagePage.h"

namespace ribbon {

RibbonBackstagePage::RibbonBackstagePage(QWidget *parent)
    : QWidget(parent)
{
}

} // namespace ribbon
