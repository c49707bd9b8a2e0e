// Every modal window the program opens while a journey runs, answered as a person answers it:
// a step names the windows it expects (a ModalAnswer or ModalStep for a window it works in,
// ExpectedBoxes for messages it accepts) and any other window is a failure, kept with its
// title and texts and closed with its 确定 so the journey does not hang.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace journey {

// The delay of a step run out of a timer's own slot. Not 0: a zero delay posts an event, and
// events posted inside a nested loop that a posted event started wait until that event ends.
constexpr int kOwnTimer = 5;

// The title a person reads on a modal window: the frame's title of the program's dialogs,
// else the window title.
QString boxTitle(QWidget *modal);
// Every non-empty text of the window's visible labels, joined with " | ".
QString boxTexts(QWidget *modal);

// Starts watching the modal windows; call once the application object exists.
void watchBoxes();
// The windows no step expected since the last call, each as "title: texts".
QStringList takeUnexpectedBoxes();
// Fails the running test function when a window no step expected showed since the last call
// (of this or of takeUnexpectedBoxes), naming them; the caller's own check ends with it.
void verifyNoUnexpectedBoxes();

// A waiter for one modal window; registered with the watch while it lives.
class BoxWaiter
{
public:
    BoxWaiter();
    virtual ~BoxWaiter();
    BoxWaiter(const BoxWaiter &) = delete;
    BoxWaiter &operator=(const BoxWaiter &) = delete;

    // Whether this waiter takes the window; it takes at most one.
    virtual bool accepts(QWidget *modal) = 0;
    // Works in the window; runs outside the watch's own timer, so it may open further windows.
    virtual void act(QWidget *modal) = 0;

    bool done() const { return m_done; }
    // Whether the window was taken (act may still run).
    bool taken() const { return m_taken; }
    // A waiter that takes every window it accepts, not only the first.
    virtual bool takesMany() const { return false; }

private:
    friend class BoxWatch;
    bool m_taken = false;
    bool m_done = false;
    QObject m_context;
};

// Answers the window titled `title` with its button of that text, and keeps the title.
class ModalAnswer : public BoxWaiter
{
public:
    // `fill` runs on the window first, as a person fills it in before the click.
    ModalAnswer(const QString &title, const QString &buttonText, std::function<void(QWidget *)> fill = nullptr)
        : m_expectedTitle(title)
        , m_buttonText(buttonText)
        , m_fill(std::move(fill))
    {
    }
    bool seen() const { return done(); }
    QString title() const { return m_title; }

    bool accepts(QWidget *modal) override;
    void act(QWidget *modal) override;

private:
    QString m_expectedTitle;
    QString m_buttonText;
    std::function<void(QWidget *)> m_fill;
    QString m_title;
};

// Runs `act` once on the next window that `accepts`; `act` returns what went wrong, or an
// empty text.
class ModalStep : public BoxWaiter
{
public:
    ModalStep(std::function<bool(QWidget *)> accepts, std::function<QString(QWidget *)> act)
        : m_accepts(std::move(accepts))
        , m_act(std::move(act))
    {
    }
    QString error() const { return m_error; }

    bool accepts(QWidget *modal) override { return m_accepts(modal); }
    void act(QWidget *modal) override;

private:
    std::function<bool(QWidget *)> m_accepts;
    std::function<QString(QWidget *)> m_act;
    QString m_error;
};

// Windows a step drives with a timer of its own (several, one after another): expected while
// this lives, and left to that timer.
class DrivenBoxes : public BoxWaiter
{
public:
    explicit DrivenBoxes(std::function<bool(QWidget *)> which)
        : m_which(std::move(which))
    {
    }
    bool accepts(QWidget *modal) override { return m_which(modal); }
    void act(QWidget *) override { }
    bool takesMany() const override { return true; }

private:
    std::function<bool(QWidget *)> m_which;
};

// Messages a step expects while it lives: each window whose title or texts contain one of
// `texts` is answered with the button `button` and its texts kept, as often as it shows.
class ExpectedBoxes
{
public:
    explicit ExpectedBoxes(const QStringList &texts, const QString &button = QStringLiteral("确定"));
    ~ExpectedBoxes();
    ExpectedBoxes(const ExpectedBoxes &) = delete;
    ExpectedBoxes &operator=(const ExpectedBoxes &) = delete;

    bool matches(QWidget *modal) const;
    QString button() const { return m_button; }
    // The texts of the windows answered, in order.
    QStringList answered;

private:
    QStringList m_texts;
    QString m_button;
};

} // namespace journey
