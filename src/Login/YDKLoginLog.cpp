/*
 * Defines the category that the login code's log calls use.
 */
#include "YDKLoginLog.h"

Q_LOGGING_CATEGORY(lcLogin, "ydk.login")
