/*
 * Defines the category under which the engine sources log.
 */
#include "VKPLog.h"

Q_LOGGING_CATEGORY(lcDataEngine, "ydk.dataengine")
