#include "YDKMainMenuWrapper.h"

YDKMainMenuWrapper::YDKMainMenuWrapper(QMainWindow *mainWindow)
    : m_mainWindow(mainWindow)
{
}

void YDKMainMenuWrapper::onFeedbackIssues() { }

void YDKMainMenuWrapper::onStandardShow(QString &page)
{
    Q_UNUSED(page)
}
