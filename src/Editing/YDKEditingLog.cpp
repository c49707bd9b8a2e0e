/*
 * Defines the category object that the header declares, once per program.
 */
#include "YDKEditingLog.h"

Q_LOGGING_CATEGORY(lcEditing, "ydk.editing")
