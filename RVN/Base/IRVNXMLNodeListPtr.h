// Counted pointer to a child list (see GInterfacePtr).
#pragma once

#include "GInterfacePtr.h"
#include "IRVNXML.h"

class IRVNXMLNodeListPtr : public GInterfacePtr<IRVNXMLNodeList>
{
public:
    using GInterfacePtr::GInterfacePtr;

    int count() const { return isNull() ? 0 : get()->count(); }
};
