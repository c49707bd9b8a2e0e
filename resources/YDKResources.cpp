#include "YDKResources.h"

#include <QtGlobal>

static void initResources()
{
    Q_INIT_RESOURCE(ydk);
    Q_INIT_RESOURCE(ydktranslations);
}

void ensureYDKResources()
{
    static const bool done = (initResources(), true);
    Q_UNUSED(done)
}
