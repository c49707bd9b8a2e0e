// The logging category of this library ("rvn.base").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRvnBase)
