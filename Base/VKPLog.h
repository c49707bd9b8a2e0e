// The logging category of this library ("ydk.dataengine").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDataEngine)
