// The logging category of the program's start-up and shut-down ("ydk.app").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
