/*
 * Turns two environment variables into changes of the running program. One installs an
 * application-wide event filter that logs each matching dialog as it shows and queues its
 * rejection; the other sets the interval of the login window's timer. With neither set, both
 * functions change nothing.
 */
#include "YDKProcessSeams.h"

#include "YDKAppLog.h"
#include "YDKLoginFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace seams {

namespace {

// Closes every dialog but the login window as it shows, after logging what it says; the prompt
// box too, so its real caption and button are logged.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer(bool closeLogin, QObject *parent)
        : QObject(parent)
        , m_closeLogin(closeLogin)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // An application filter sees the events of every object, so all but the Show of a
        // top-level dialog leave early.
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        if (qobject_cast<YDKLoginFrm *>(dialog) && !m_closeLogin)
            return false;
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        QStringList buttons;
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->text().isEmpty())
                buttons << button->text();
        }
        qCInfo(lcApp).noquote() << "answered dialog:" << dialog->windowTitle() << texts.join(QLatin1String(" | "))
                                << "| buttons:" << buttons.join(QLatin1String(" | "));
        QPointer<QDialog> target(dialog);
        // Rejecting waits for the next turn of the event loop, so the dialog finishes showing
        // first. With the dialog as context, the timer is dropped if the dialog goes before then.
        QTimer::singleShot(0, dialog, [target] {
            if (target)
                target->reject();
        });
        return false;
    }

private:
    bool m_closeLogin;
};

} // namespace

void installFromEnvironment()
{
    // An unset or non-numeric variable reads as 0, which installs nothing.
    const int level = qEnvironmentVariableIntValue("YDK_ANSWER_DIALOGS");
    if (level != 1 && level != 2)
        return;
    qApp->installEventFilter(new DialogAnswerer(level == 2, qApp));
}

void applyAutoLoginDelay(YDKLoginFrm &login)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("YDK_AUTO_LOGIN_DELAY_MS", &ok);
    // ok tells a real 0, which is accepted, from an unset or unreadable value; negative numbers
    // are ignored.
    if (ok && ms >= 0)
        login.autoLoginTimer()->setInterval(ms);
}

} // namespace seams
