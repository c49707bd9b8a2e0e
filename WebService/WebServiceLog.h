// The logging category of this library ("ydk.webservice").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebService)
