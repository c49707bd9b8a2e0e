/*
 * Polls for the active modal window and settles who deals with each new one: a waiter that accepts
 * it, else a matching ExpectedBoxes, else the list of unexpected windows. Waiters and expectations
 * enter the shared BoxWatch lists in their constructors and leave them in their destructors, so
 * their scope in a step decides what is expected when. The poll only chooses; clicks and callbacks
 * run later from single-shot timers.
 */
#include "JourneyBoxes.h"

#include "JourneyHands.h"
#include "JourneyWorld.h"
#include "YDKDialog.h"
#include "YDKMainWindow.h"
#include "YDKTitleWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace journey {

class BoxWatch : public QObject
{
public:
    static BoxWatch &instance()
    {
        static BoxWatch *watch = new BoxWatch(qApp);
        return *watch;
    }

    QList<BoxWaiter *> waiters;
    QList<ExpectedBoxes *> expected;
    QStringList unexpected;

private:
    explicit BoxWatch(QObject *parent)
        : QObject(parent)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &BoxWatch::poll);
        m_timer.start();
    }

    bool claimed(QWidget *modal)
    {
        // Pointers to destroyed windows have turned null and are dropped here, so a new window at
        // a reused address is not taken for one already seen.
        m_claimed.removeAll(QPointer<QWidget>());
        for (const QPointer<QWidget> &seen : qAsConst(m_claimed)) {
            if (seen == modal)
                return true;
        }
        m_claimed.append(modal);
        return false;
    }

    // Each window is handled once, from a timer of its own (kOwnTimer): the handling runs nested loops
    // (a click that opens the next window), during which this timer must go on polling.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE") && modal)
            qDebug() << "box watch sees" << modal << modal->isVisible() << boxTitle(modal) << waiters.size();
        if (!modal || !modal->isVisible())
            return;
        // The program's own waiting windows come and go by themselves.
        if (QLatin1String(modal->metaObject()->className()) == QLatin1String("YDKProgressDialog"))
            return;
        // claimed() also marks the window, so it has to come after the checks above: a window that
        // is not visible yet stays unmarked and is looked at again on the next tick.
        if (claimed(modal))
            return;
        QPointer<QWidget> target(modal);
        // Backwards, so the waiter registered last is asked first and a step's inner waiter goes
        // before an outer one.
        for (int i = waiters.size() - 1; i >= 0; --i) {
            BoxWaiter *waiter = waiters.at(i);
            if ((waiter->m_taken && !waiter->takesMany()) || !waiter->accepts(modal))
                continue;
            // Set before act runs, since polling goes on meanwhile and a second window must not go
            // to a waiter that takes only one.
            waiter->m_taken = true;
            // The waiter's own m_context is the timer's context: if the waiter dies before the
            // timer fires, the call is dropped and never touches it.
            QTimer::singleShot(kOwnTimer, &waiter->m_context, [waiter, target] {
                if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
                    qDebug() << "box watch acts on" << target;
                if (target)
                    waiter->act(target);
                // Also set when the window vanished before act could run, so done() alone does not
                // prove that act worked in it.
                waiter->m_done = true;
            });
            return;
        }
        // Read now, while the window surely exists; the timer below only carries the text along.
        const QString what = boxTitle(modal) + QStringLiteral(": ") + boxTexts(modal);
        QString button = QStringLiteral("确定");
        ExpectedBoxes *answer = nullptr;
        // No early exit: when several expectations match, the one registered last answers.
        for (ExpectedBoxes *boxes : qAsConst(expected))
            answer = boxes->matches(modal) ? boxes : answer;
        if (answer) {
            answer->answered << what;
            button = answer->button();
        } else {
            qWarning().noquote() << "unexpected box:" << what;
            unexpected << what;
            JourneyWorld::shoot(modal, QStringLiteral("unexpected-box"));
        }
        // With the window as context, nothing runs if it is destroyed within the delay.
        QTimer::singleShot(kOwnTimer, modal, [this, target, button, what] {
            for (QAbstractButton *candidate : target->findChildren<QAbstractButton *>()) {
                if (candidate->isVisible() && candidate->text().trimmed() == button) {
                    click(candidate);
                    return;
                }
            }
            // Without that button a person could not answer it as the step expects.
            qWarning().noquote() << "no button" << button << "on the box" << what;
            unexpected << what + QStringLiteral(" (without ") + button + QLatin1Char(')');
            if (target)
                target->close();
        });
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_claimed;
};

QString boxTitle(QWidget *modal)
{
    auto *dialog = qobject_cast<YDKDialog *>(modal);
    const QString title
        = dialog && dialog->titleWidget() ? dialog->titleWidget()->titleLabel()->text().trimmed() : QString();
    return title.isEmpty() ? modal->windowTitle() : title;
}

QString boxTexts(QWidget *modal)
{
    QStringList texts;
    for (QLabel *label : modal->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            texts << label->text().trimmed();
    }
    return texts.join(QStringLiteral(" | "));
}

void watchBoxes()
{
    BoxWatch::instance();
}

QStringList takeUnexpectedBoxes()
{
    QStringList unexpected;
    // The swap empties the shared list while handing it over, so a window is reported to one
    // caller only.
    unexpected.swap(BoxWatch::instance().unexpected);
    return unexpected;
}

void verifyNoUnexpectedBoxes()
{
    const QStringList unexpected = takeUnexpectedBoxes();
    const QString report = QStringLiteral("unexpected boxes: ") + unexpected.join(QLatin1Char('|'));
    // qVerify records the failure and returns here; it does not leave the test function by itself.
    QTest::qVerify(unexpected.isEmpty(), "no unexpected boxes", qPrintable(report), __FILE__, __LINE__);
}

BoxWaiter::BoxWaiter()
{
    BoxWatch::instance().waiters.append(this);
}

BoxWaiter::~BoxWaiter()
{
    BoxWatch::instance().waiters.removeAll(this);
}

// The title must be equal and the button visible, so a box with the right title but other buttons
// is left to the remaining waiters or counted as unexpected.
bool ModalAnswer::accepts(QWidget *modal)
{
    if (boxTitle(modal) != m_expectedTitle)
        return false;
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text().trimmed() == m_buttonText)
            return true;
    }
    return false;
}

void ModalAnswer::act(QWidget *modal)
{
    QPointer<QWidget> target(modal);
    if (m_fill)
        m_fill(modal);
    // The fill callback may have closed and destroyed the window.
    if (!target)
        return;
    // Kept before the click, which may destroy the window.
    m_title = boxTitle(modal);
    JourneyWorld::shoot(modal, QStringLiteral("modal"));
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text().trimmed() == m_buttonText) {
            const bool clicked = click(button);
            if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
                qDebug() << "answered" << m_title << "with" << button << clicked << QApplication::activeModalWidget();
            return;
        }
    }
}

ExpectedBoxes::ExpectedBoxes(const QStringList &texts, const QString &button)
    : m_texts(texts)
    , m_button(button)
{
    BoxWatch::instance().expected.append(this);
}

ExpectedBoxes::~ExpectedBoxes()
{
    BoxWatch::instance().expected.removeAll(this);
}

bool ExpectedBoxes::matches(QWidget *modal) const
{
    const QString title = boxTitle(modal);
    const QString texts = boxTexts(modal);
    // A part of the title or of the label texts is enough, and one matching entry decides; an
    // empty list matches no window.
    for (const QString &text : m_texts) {
        if (title.contains(text) || texts.contains(text))
            return true;
    }
    return false;
}

void ModalStep::act(QWidget *modal)
{
    // The callback may destroy the window, so it is checked again before it is closed.
    QPointer<QWidget> window(modal);
    m_error = m_act(modal);
    // A step that went wrong leaves its window open, and the click that opened it would wait in
    // that window's loop for good: closed, the journey ends with what went wrong.
    if (!m_error.isEmpty()) {
        qWarning().noquote() << "a step went wrong:" << m_error;
        if (window && window->isVisible())
            window->close();
    }
}

} // namespace journey
