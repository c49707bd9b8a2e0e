// The logging category of this library ("ydk.activex").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveX)
