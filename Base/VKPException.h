// The data-engine binding's exception: an RVNException thrown with code -1 when the engine
// library cannot be found, loaded or started, or an engine file cannot be read.
#pragma once

#include "RVNException.h"

class VKPException : public RVNException
{
public:
    explicit VKPException(const QString &message = QString(), int code = -1);
};
