#include "YDKLinkProjectBackstagePage.h"

YDKLinkProjectBackstagePage::YDKLinkProjectBackstagePage(QWidget *parent)
    : ribbon::RibbonBackstagePage(parent)
{
}
