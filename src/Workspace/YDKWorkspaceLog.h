// The logging category of this library ("ydk.workspace").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)
