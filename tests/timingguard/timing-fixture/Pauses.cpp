// Helpers WaitHelpers.h declares, in a source not named after it.
#include "WaitHelpers.h"

void restBetweenRows()
{
    QThread::msleep(20);
}

void clickBetweenRows(QPushButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
    QThread::msleep(20);
}
