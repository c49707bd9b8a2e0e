// The program's main window: its central MDI area shows the open project's pages as frameless,
// maximised sub-windows.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;
class YDKProject;

class YDKMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit YDKMainWindow(QWidget *parent = nullptr);
    ~YDKMainWindow() override;

    // The open project, borrowed; null when none is open. Opening a project sets it.
    void setOpenProject(YDKProject *project);
    YDKProject *openProject() const { return m_project; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    QMdiSubWindow *projectWorksSubWindow() const { return m_projectWorksSubWindow; }

signals:
    // Brings the open project's window to the front.
    void showProjWnd();

private slots:
    void doShowProjWorkWnd();

private:
    QMdiArea *m_mdiArea;
    YDKProject *m_project = nullptr;
    QPointer<QMdiSubWindow> m_projectWorksSubWindow;
};
