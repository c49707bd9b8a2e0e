// The logging category of this library ("ydk.cell").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCell)
