/*
 * Defines the category through which the ledger's qCDebug calls log.
 */
#include "YDKTestAccountLog.h"

Q_LOGGING_CATEGORY(lcTestAccount, "ydk.testaccount")
