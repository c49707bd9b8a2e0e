// The program's own exception: a message for the user, code always -1.
#pragma once

#include "RVNException.h"

class YDKException : public RVNException
{
public:
    explicit YDKException(const QString &message);
};
