// The logging category of the ribbon library ("ydk.ribbon").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRibbon)
