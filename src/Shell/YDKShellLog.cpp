/*
 * Defines the logging category behind lcShell, whose name can be used in filter rules.
 */
#include "YDKShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "ydk.shell")
