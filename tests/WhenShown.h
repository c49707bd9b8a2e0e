// Acts on a window once it shows. It is looked for every few milliseconds from whatever event
// loop runs (a modal window's own included) until it is there, so a window that a busy machine
// shows late is still found; one look at a fixed delay may come before it. A modal window or
// pop-up still open at the ceiling is closed, so that a test that never answers it fails instead
// of hanging.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

class WhenShown : public QObject
{
public:
    // find: the window to act on, or null while it is not shown; act runs once with it.
    WhenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int ceilingMs = 30000)
        : m_find(std::move(find))
        , m_act(std::move(act))
    {
        m_look.setInterval(5);
        connect(&m_look, &QTimer::timeout, this, [this] {
            QWidget *shown = m_find();
            if (!shown)
                return;
            m_look.stop();
            m_seen = true;
            m_act(shown);
        });
        m_look.start();
        m_ceiling.setSingleShot(true);
        connect(&m_ceiling, &QTimer::timeout, this, [this] {
            for (QWidget *open : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
                if (open) {
                    m_forced = true;
                    open->close();
                }
            }
        });
        m_ceiling.start(ceilingMs);
    }

    // The active modal window when it is a T or holds one.
    template<typename T> static std::function<QWidget *()> modalWith()
    {
        return []() -> QWidget * {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && (qobject_cast<T *>(modal) || modal->findChild<T *>()) ? modal : nullptr;
        };
    }

    // A shown top-level window that is a T or holds one.
    template<typename T> static std::function<QWidget *()> windowWith()
    {
        return []() -> QWidget * {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && (qobject_cast<T *>(w) || w->findChild<T *>()))
                    return w;
            }
            return nullptr;
        };
    }

    // The open pop-up (a menu's exec).
    static std::function<QWidget *()> popup()
    {
        return [] { return QApplication::activePopupWidget(); };
    }

    // The window showed and act ran.
    bool seen() const { return m_seen; }
    // A window was still open at the ceiling and was closed.
    bool forced() const { return m_forced; }

private:
    std::function<QWidget *()> m_find;
    std::function<void(QWidget *)> m_act;
    QTimer m_look;
    QTimer m_ceiling;
    bool m_seen = false;
    bool m_forced = false;
};
