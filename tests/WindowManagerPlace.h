// A real window manager (openbox) on the test's X server, and where the X server shows a window.
// A window manager takes new windows into frames of its own and places them; what the toolkit
// believes of a window's place may then differ from where it shows, so a test that judges where
// a window opens reads the place from the X server (xwininfo), never from the toolkit.
// For tests registered with X_SERVER; openbox and xwininfo come from scripts/install-deps.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class WindowManager
{
public:
    ~WindowManager()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }

    // Starts openbox; it has taken the screen once running() (poll for that).
    bool start()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return m_process.waitForStarted(10000);
    }

    // It names itself on the root window once it manages the screen.
    static bool running()
    {
        QProcess root;
        root.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return root.waitForFinished(10000) && root.readAllStandardOutput().contains("window id");
    }

private:
    QProcess m_process;
};

// Where and how large the X server shows a window (its inside, without the window manager's
// frame), whatever the toolkit believes; empty while it is not viewable: the window manager maps
// a new window only once it has placed it, which a busy machine may not have done yet.
inline QRect shownGeometry(const QWidget *window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!info.waitForFinished(10000))
        return {};
    const QString shown = QString::fromUtf8(info.readAllStandardOutput());
    if (!shown.contains(QLatin1String("IsViewable")))
        return {};
    QRect at;
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (name == QLatin1String("Absolute upper-left X"))
            at.moveLeft(value);
        else if (name == QLatin1String("Absolute upper-left Y"))
            at.moveTop(value);
        else if (name == QLatin1String("Width"))
            at.setWidth(value);
        else if (name == QLatin1String("Height"))
            at.setHeight(value);
    }
    return at;
}

// Where the X server shows a window's top-left corner; (-1, -1) while it is not viewable.
inline QPoint shownAt(const QWidget *window)
{
    const QRect shown = shownGeometry(window);
    return shown.isEmpty() ? QPoint(-1, -1) : shown.topLeft();
}

// A window never shown would leave the test's modal loops waiting: at the ceiling the open pop-up
// or modal window is closed, so the test fails instead of hanging.
class OpenWindowsCeiling
{
public:
    explicit OpenWindowsCeiling(int ms = 60000)
    {
        m_timer.setInterval(ms);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *open : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
                if (open)
                    open->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
