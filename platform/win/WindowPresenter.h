// Shows our own windows on a real display: every visible top-level window, of any thread,
// appears as a frameless Qt window on the GUI thread with its pixels, alpha and region, and
// the desktop's mouse and keys flow back through the input path. While it is running,
// GetMessageW on the GUI thread keeps Qt's events going. Offscreen tests run without it.
#pragma once

#include <QObject>

namespace platform {
namespace windows {

class WindowPresenter : public QObject
{
public:
    // On the GUI thread, after the QGuiApplication exists; one per process.
    explicit WindowPresenter(QObject *parent = nullptr);
    ~WindowPresenter() override;

    // Brings the Qt windows in line with ours (the presenter calls it itself on every change).
    void synchronise();
    // Gives the window system the desktop's screens as its monitors, the primary first.
    void takeScreens();

private:
    struct Private;
    Private *d;
};

} // namespace windows
} // namespace platform
