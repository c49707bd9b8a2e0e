/*
 * Arms a 150 ms timer during construction, before a caller can act.
 */
#include "Other.h"

Other::Other()
{
    m_pollTimer->start(150);
}
