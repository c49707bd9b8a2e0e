/*
 * Holds the single definition behind the category function the header declares.
 */
#include "YDKPrintLog.h"

Q_LOGGING_CATEGORY(lcPrint, "ydk.print")
