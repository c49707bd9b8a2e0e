/*
 * Holds the one definition of the category its header declares.
 */
#include "WebServiceLog.h"

Q_LOGGING_CATEGORY(lcWebService, "ydk.webservice")
