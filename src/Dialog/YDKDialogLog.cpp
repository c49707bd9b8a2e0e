#include "YDKDialogLog.h"

Q_LOGGING_CATEGORY(lcDialog, "ydk.dialog")
