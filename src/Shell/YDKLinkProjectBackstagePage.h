// The backstage page binding the user's projects to an enterprise.
#pragma once

#include "RibbonBackstagePage.h"

class YDKLinkProjectBackstagePage : public ribbon::RibbonBackstagePage
{
    Q_OBJECT
public:
    explicit YDKLinkProjectBackstagePage(QWidget *parent = nullptr);
};
