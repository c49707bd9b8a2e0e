/*
 * Defines the one logging category object that the header declares.
 */
#include "YDKServicesLog.h"

Q_LOGGING_CATEGORY(lcServices, "ydk.services")
