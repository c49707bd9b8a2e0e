// The collapsible splitter the program uses: 6-pixel handles with style-sheet drawn buttons.
#pragma once

#include "RVNNetScapeSplitter.h"

class RVNNetScapeSplitterEx : public RVNNetScapeSplitter
{
    Q_OBJECT

public:
    explicit RVNNetScapeSplitterEx(QWidget *parent = nullptr);
    ~RVNNetScapeSplitterEx() override;

protected:
    RVNSplitterHandle *createHandle() override;
};
