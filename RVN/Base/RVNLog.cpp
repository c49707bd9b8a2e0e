/*
 * Defines the category object that the header only declares, once for the library.
 */
#include "RVNLog.h"

Q_LOGGING_CATEGORY(lcRvnBase, "rvn.base")
