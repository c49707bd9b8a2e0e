// The logging category of this library ("ydk.dialog").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDialog)
