/*
 * Holds the one definition of lcSiteLog, which the header only declares.
 */
#include "YDKSiteLogLog.h"

Q_LOGGING_CATEGORY(lcSiteLog, "ydk.sitelog")
