#include "YDKResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(ydk);
}

void ensureYDKResources()
{
    static const bool done = (initResources(), true);
    Q_UNUSED(done)
}
