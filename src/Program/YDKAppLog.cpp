/*
 * Defines the category function that the header declares, for every includer.
 */
#include "YDKAppLog.h"

Q_LOGGING_CATEGORY(lcApp, "ydk.app")
