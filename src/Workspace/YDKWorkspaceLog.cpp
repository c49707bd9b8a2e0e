/*
 * Holds the one definition of the category that the header declares.
 */
#include "YDKWorkspaceLog.h"

Q_LOGGING_CATEGORY(lcWorkspace, "ydk.workspace")
