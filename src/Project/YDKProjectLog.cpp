/*
 * Defines lcProject once; the header only declares it for its users.
 */
#include "YDKProjectLog.h"

Q_LOGGING_CATEGORY(lcProject, "ydk.project")
