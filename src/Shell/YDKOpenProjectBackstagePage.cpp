#include "YDKOpenProjectBackstagePage.h"

YDKOpenProjectBackstagePage::YDKOpenProjectBackstagePage(QWidget *parent)
    : ribbon::RibbonBackstagePage(parent)
{
}
