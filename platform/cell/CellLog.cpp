/*
 * Holds the one definition of the category that its header declares.
 */
#include "CellLog.h"

Q_LOGGING_CATEGORY(lcCell, "ydk.cell")
