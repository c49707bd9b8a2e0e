#include "YDKTableLog.h"

Q_LOGGING_CATEGORY(lcTable, "ydk.table")
