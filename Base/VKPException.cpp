/*
 * Passes message and code unchanged to the RVNException base.
 */
#include "VKPException.h"

VKPException::VKPException(const QString &message, int code)
    : RVNException(message, code)
{
}
