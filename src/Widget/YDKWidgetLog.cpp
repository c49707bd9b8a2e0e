/*
 * Holds the one definition behind the lcWidget the header declares.
 */
#include "YDKWidgetLog.h"

Q_LOGGING_CATEGORY(lcWidget, "ydk.widget")
