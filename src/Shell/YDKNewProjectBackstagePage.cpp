#include "YDKNewProjectBackstagePage.h"

YDKNewProjectBackstagePage::YDKNewProjectBackstagePage(QWidget *parent)
    : QWidget(parent)
{
}
