// The main window's web panels: the feedback forum and the standards pages, each in a dock on
// the window's right-hand side.
#pragma once

#include <QObject>

class QMainWindow;

class YDKMainMenuWrapper : public QObject
{
    Q_OBJECT
public:
    explicit YDKMainMenuWrapper(QMainWindow *mainWindow);

public slots:
    void onFeedbackIssues();
    // Shows the standards page; the page text may be prepared in place.
    void onStandardShow(QString &page);

private:
    QMainWindow *m_mainWindow;
};
