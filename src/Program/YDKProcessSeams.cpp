#include "YDKProcessSeams.h"

#include "RVNApplication.h"
#include "YDKAppLog.h"
#include "YDKLoginFrm.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace seams {

namespace {

void logPrompt(const QString &text, QWidget *)
{
    qCInfo(lcApp).noquote() << "answered prompt:" << text;
}

// Closes every dialog but the login window as it shows, after logging what it says.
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
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        if (qobject_cast<YDKLoginFrm *>(dialog) && !m_closeLogin)
            return false;
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        qCInfo(lcApp).noquote() << "answered dialog:" << dialog->windowTitle() << texts.join(QLatin1String(" | "));
        QPointer<QDialog> target(dialog);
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
    const int level = qEnvironmentVariableIntValue("YDK_ANSWER_DIALOGS");
    if (level != 1 && level != 2)
        return;
    setPromptMessageHandler(&logPrompt);
    qApp->installEventFilter(new DialogAnswerer(level == 2, qApp));
}

void applyAutoLoginDelay(YDKLoginFrm &login)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("YDK_AUTO_LOGIN_DELAY_MS", &ok);
    if (ok && ms >= 0)
        login.autoLoginTimer()->setInterval(ms);
}

} // namespace seams
