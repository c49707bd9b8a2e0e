// The logging category of this library ("ydk.sitelog").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSiteLog)
