/*
 * Gives closeDrawOverlay an empty body, so calling it changes nothing.
 */
#include "YDKExcelWidget.h"

void YDKExcelWidget::closeDrawOverlay() { }
