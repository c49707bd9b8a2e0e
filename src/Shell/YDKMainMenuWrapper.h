// The main window's web panels: the feedback forum and the standards pages, each in a dock on
// the window's right-hand side holding the web-browser control. While a standards dock is
// visible the workspace page hides its project tree ("projWidgetLeftHide").
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAxWidget;
class QDockWidget;
class QMainWindow;

class YDKMainMenuWrapper : public QObject
{
    Q_OBJECT
public:
    // The window is the parent of every dock; the wrapper makes its docks on first use.
    explicit YDKMainMenuWrapper(QMainWindow *mainWindow);
    // Deletes the docks (and the browsers in them).
    ~YDKMainMenuWrapper() override;

    // True when the installed web-browser control is version 7 or later.
    static bool checkIEVersion();
    // Takes every dock the main window registered out of the window, without deleting it.
    void removeDocks();

    // The docks and their browsers; null until first used.
    QDockWidget *feedbackDock() const;
    QAxWidget *feedbackBrowser() const;
    QDockWidget *standardDock() const;
    QAxWidget *standardBrowser() const;

    // The forum's address for posting a new thread, signed in with the ticket.
    static QString feedbackAddress(const QString &ticket);
    // Prepares the page text in place ("-" to "_", no "省", trimmed) and returns the page's address.
    static QString standardAddress(QString &page);

public slots:
    void onFeedbackIssues();
    // Shows the standards page; the caller's page text is prepared in place.
    void onStandardShow(QString &page);
    // Tells the workspace page to hide (true) or show its project tree.
    void setprojTreeHide(bool hide);

private:
    struct DockKind;
    // Loads the address into the kind's browser and shows its dock, making both when missing.
    void showDock(const DockKind &kind, const QString &address);

    QMainWindow *m_mainWindow;
    QPointer<QAxWidget> m_feedbackBrowser;
    QPointer<QDockWidget> m_feedbackDock;
    QPointer<QAxWidget> m_standardBrowser;
    QPointer<QDockWidget> m_standardDock;
};
