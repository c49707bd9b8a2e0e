// The web-browser control as QAxWidget hosts it. A page cannot be drawn inside the program, so
// "Navigate" shows the address in the control and hands it to the desktop's browser; the
// address stays there as a link for opening it again. Register the control once with
// registerControl(); QAxWidget::setControl(ClassId) then makes one per host.
//
// Calls (names without regard to case, text types spelled as in the spreadsheet control):
//   "Navigate(const QString&)" with the address (later optional values of the browser's own
//   Navigate are accepted and ignored); "LocationURL" reads the last address; "Silent" reads
//   the silent flag, "Silent" with one value sets it. Anything else answers an invalid QVariant.
#pragma once

#include "AxControl.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QAxWidget;
class QTextBrowser;
class QWidget;

class BrowserControl : public AxControl
{
public:
    static const char *const ClassId;
    static void registerControl();

    explicit BrowserControl(QAxWidget *host);
    ~BrowserControl() override;

    QVariant invoke(const char *signature, QVariantList &args) override;
    QWidget *view() override;

    // Shows the address and opens it in the desktop's browser; returns whether the desktop took it.
    bool navigate(const QString &address);
    QString locationUrl() const { return m_address; }
    // Every address navigated to, oldest first.
    QStringList navigations() const { return m_navigations; }
    // The browser's silent mode: no dialog boxes of its own. Nothing here raises one, so the
    // flag is only kept for whoever asks.
    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }
    // The text the control shows, for tests.
    QString shownText() const;

private:
    void showAddress();
    bool openInDesktop(const QString &address);

    QAxWidget *m_host;
    QPointer<QWidget> m_view;
    QTextBrowser *m_page = nullptr;
    QString m_address;
    QStringList m_navigations;
    bool m_silent = false;
    bool m_opened = false;
};
