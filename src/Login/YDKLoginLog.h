// The logging category of this library ("ydk.login").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLogin)
