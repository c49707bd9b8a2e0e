// The summary table's preview: the checked entries with their part, specimen groups, design
// strength, age and strength value, and the name of the new table.
#pragma once

#include "YDKTestAccountPreview.h"

class YDKCountDisplay : public YDKTestAccountPreview
{
    Q_OBJECT
public:
    explicit YDKCountDisplay(QWidget *parent = nullptr);
};
