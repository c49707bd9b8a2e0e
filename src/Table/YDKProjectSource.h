// What a table's filling configuration reads of its open project: the project's location,
// overview details and contacts. The project model (YDKProject) implements it, which keeps the
// configuration below the project subsystem.
#pragma once

#include "YDKProjectRecords.h"

class YDKProjectSource
{
public:
    virtual ~YDKProjectSource() = default;

    // False while the project's data is not there; the configuration then fills no project values.
    virtual bool hasProjectValues() const = 0;
    virtual YDKProjectInfo projectValuesInfo() const = 0;
    virtual YDKProjectDetails projectValuesDetails() const = 0;
    virtual YDKContactListPtr projectValuesContacts() const = 0;
};
