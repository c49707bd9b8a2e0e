// The program's exception: an RVNException with code -1, caught and shown by the application
// object like the library's own.
#pragma once

#include "RVNException.h"

class YDKException : public RVNException
{
public:
    explicit YDKException(const QString &message);
};
