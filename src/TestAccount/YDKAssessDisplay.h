// The assessment table's preview: the checked entries with their part, curing, design strength,
// age and strength value, and the name of the new table. Entries of one assessment share their
// curing and design strength.
#pragma once

#include "YDKTestAccountPreview.h"

class YDKAssessDisplay : public YDKTestAccountPreview
{
    Q_OBJECT
public:
    explicit YDKAssessDisplay(QWidget *parent = nullptr);

    // Whether every previewed row shows the text in the column (2 curing, 3 design strength);
    // at the first that does not, says so and returns false.
    bool sameValue(int column, const QString &text);
};
