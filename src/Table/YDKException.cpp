/*
 * Passes the message on and fixes the code at -1.
 */
#include "YDKException.h"

YDKException::YDKException(const QString &message)
    : RVNException(message, -1)
{
}
