// Handle of RVNNetScapeSplitterEx: the fold button is an RVNNetScapeSplitterButtonEx.
#pragma once

#include "RVNNetScapeSplitterHandle.h"

class RVNNetScapeSplitterHandleEx : public RVNNetScapeSplitterHandle
{
    Q_OBJECT

public:
    RVNNetScapeSplitterHandleEx(Qt::Orientation orientation, RVNSplitter *parent);
    ~RVNNetScapeSplitterHandleEx() override;
};
