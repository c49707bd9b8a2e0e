/*
 * Defines the category that the header declares, so the ribbon's messages can be filtered by name.
 */
#include "RibbonLog.h"

Q_LOGGING_CATEGORY(lcRibbon, "ydk.ribbon")
