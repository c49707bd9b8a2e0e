/*
 * Defines the category once; other sources see only its declaration.
 */
#include "ActiveXLog.h"

Q_LOGGING_CATEGORY(lcActiveX, "ydk.activex")
