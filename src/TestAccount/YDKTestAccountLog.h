// The logging category of this library ("ydk.testaccount").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTestAccount)
