/*
 * Shows the visible top-level windows on the desktop through Qt, with one raster window each, and
 * injects Qt's mouse and key events as input. A window change queues a single pass on the
 * presenter, which drops, creates and refreshes these surfaces. The constructor registers the
 * change listener and the wait functions, and the destructor withdraws them before it deletes the
 * surfaces. While the GUI thread waits for a message, Qt's events go on running.
 */
#include "WindowPresenter.h"

#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowSystem_p.h"

#include <QAbstractEventDispatcher>
#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <map>

namespace platform {
namespace windows {
namespace {
std::atomic<WindowPresenter *> presenter {nullptr};
std::atomic<std::uint32_t> guiThread {0};
// True from the moment a pass is queued until it starts, so a burst of changes costs one pass.
std::atomic<bool> pending {false};

POINT pointOf(const QPoint &p)
{
    return POINT {p.x(), p.y()};
}

// Letters and digits run in the same order on both sides, so Key_C gives 'A' + 2, 'C'. The answer
// 0 means no counterpart, and the key handlers then inject no key.
int virtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// Buttons without a counterpart, such as the side buttons, give 0 and are ignored by the handlers.
int buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return VK_LBUTTON;
    case Qt::RightButton: return VK_RBUTTON;
    case Qt::MiddleButton: return VK_MBUTTON;
    default: return 0;
    }
}

// One of our windows on the desktop.
class Surface : public QRasterWindow
{
public:
    explicit Surface(HWND window)
        : m_window(window)
    {
        // A tip shows as the desktop's tips do: above everything, never taking the mouse or keys.
        if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT)
            setFlags(
                Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        else
            setFlags(Qt::FramelessWindowHint | Qt::Tool);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
    }

    // Takes over the window's present image, place, shape and opacity. The update at the end only
    // schedules painting, so the image is kept for paintEvent.
    void refresh()
    {
        m_image = windowImage(m_window);
        RECT r;
        GetWindowRect(m_window, &r);
        const QRect geometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (this->geometry() != geometry)
            setGeometry(geometry);
        // An empty region is taken to mean that no shape is set, and just then may the image's
        // alpha supply one.
        QRegion region = windowRegion(m_window);
        // Without a compositor alpha is not shown; a layered window's see-through pixels are
        // at least cut out.
        if (region.isEmpty() && (GetWindowLongW(m_window, GWL_EXSTYLE) & WS_EX_LAYERED) && !m_image.isNull())
            region = QRegion(QBitmap::fromImage(m_image.createAlphaMask()));
        setMask(region);
        // Scales a byte to Qt's 0 to 1 range: 128 becomes about 0.5.
        setOpacity(windowAlpha(m_window) / 255.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Copies the pixels together with their alpha. Blending would lay translucent parts over
        // whatever the surface held before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }
    void mouseMoveEvent(QMouseEvent *event) override { injectMouseMove(pointOf(event->globalPos())); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (const int button = buttonOf(event->button()))
            injectMouseButton(button, true, pointOf(event->globalPos()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (const int button = buttonOf(event->button()))
            injectMouseButton(button, false, pointOf(event->globalPos()));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        injectMouseWheel(event->angleDelta().y(), pointOf(event->globalPosition().toPoint()));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (const int key = virtualKeyOf(event->key()))
            injectKey(key, true);
        // The text is injected apart from the key, so a character such as '%' arrives although it
        // has no key code above. Control characters, such as the one Return yields, are not
        // printable and are left out.
        for (const QChar c : event->text())
            if (c.isPrint())
                injectChar(wchar_t(c.unicode()));
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (const int key = virtualKeyOf(event->key()))
            injectKey(key, false);
    }

private:
    HWND m_window;
    QImage m_image;
};

void changed(HWND)
{
    WindowPresenter *p = presenter.load();
    // The exchange tests and claims in one step, so of several threads reporting changes just one
    // queues the pass. Without a presenter the flag is not touched.
    if (!p || pending.exchange(true))
        return;
    // Queued, so the pass runs on the presenter's own thread and not inside the call that changed
    // the window.
    QMetaObject::invokeMethod(
        p,
        [p] {
            // Cleared before the pass, so that a change made during it queues another; clearing
            // afterwards would lose that change.
            pending = false;
            p->synchronise();
        },
        Qt::QueuedConnection);
}

// GetMessageW's wait on the GUI thread: Qt's events run until something arrives for us.
bool waitOnGuiThread(int milliseconds)
{
    // False leaves the waiting to the caller, for threads where Qt's events are not ours to run.
    if (platform::currentThreadId() != guiThread.load() || !QAbstractEventDispatcher::instance())
        return false;
    QTimer timer;
    // The timer is there to end the wait below after the given time. A negative value, as nextDue
    // gives when nothing is due, waits until some event comes.
    if (milliseconds >= 0) {
        timer.setSingleShot(true);
        timer.start(milliseconds);
    }
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

void wakeGuiThread(std::uint32_t thread)
{
    if (thread != guiThread.load())
        return;
    // wakeUp may be called from other threads, and it ends the processEvents that waitOnGuiThread
    // is blocked in.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp ? qApp->thread() : nullptr))
        dispatcher->wakeUp();
}
} // namespace

struct WindowPresenter::Private
{
    // Owns the surfaces. An entry goes when its window leaves the visible list, the rest in the
    // destructor.
    std::map<HWND, Surface *> surfaces;
};

WindowPresenter::WindowPresenter(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    // Both wait functions compare against this, so the presenter must be created on the GUI
    // thread, and the id must be set before they are registered.
    guiThread = platform::currentThreadId();
    presenter = this;
    // Our monitors are the desktop's screens, followed as they come, go and change.
    takeScreens();
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &WindowPresenter::takeScreens);
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowPresenter::takeScreens);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // A screen added later needs its own watch, or its changes of geometry would go unnoticed.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        takeScreens();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &WindowPresenter::takeScreens);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &WindowPresenter::takeScreens);
    setWindowChangeListener(changed);
    setPresenterWait(waitOnGuiThread, wakeGuiThread);
    // Picks up windows that were already visible before the listener was set.
    synchronise();
}

WindowPresenter::~WindowPresenter()
{
    // Listener, wait functions and pointer go first, so a change made while the surfaces are being
    // deleted finds no presenter to queue on.
    setWindowChangeListener(nullptr);
    setPresenterWait(nullptr, nullptr);
    presenter = nullptr;
    for (auto &entry : d->surfaces)
        delete entry.second;
    delete d;
}

void WindowPresenter::takeScreens()
{
    // QRect's edges are inclusive: a screen 1920 wide at 0 has right 1919, and RECT needs 1920.
    const auto rectOf = [](const QRect &r) { return RECT {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; };
    std::vector<std::pair<RECT, RECT>> monitors;
    QScreen *primary = QGuiApplication::primaryScreen();
    // The primary screen goes first in the list, and the loop below skips it so that it is not
    // listed twice.
    if (primary)
        monitors.emplace_back(rectOf(primary->geometry()), rectOf(primary->availableGeometry()));
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            monitors.emplace_back(rectOf(screen->geometry()), rectOf(screen->availableGeometry()));
    setMonitors(monitors);
}

void WindowPresenter::synchronise()
{
    const std::vector<HWND> visible = visibleTopLevelWindows();
    for (auto it = d->surfaces.begin(); it != d->surfaces.end();) {
        if (std::find(visible.begin(), visible.end(), it->first) == visible.end()) {
            delete it->second;
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = d->surfaces.erase(it);
        } else {
            ++it;
        }
    }
    // Bottom first, so the topmost is raised last.
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        // The lookup inserts a null pointer for a window not seen before, which marks it as fresh.
        Surface *&surface = d->surfaces[*it];
        const bool fresh = !surface;
        if (fresh)
            surface = new Surface(*it);
        // Refreshed before it is shown, so that a new surface first appears with its image and in
        // its place.
        surface->refresh();
        if (fresh) {
            surface->show();
            surface->raise();
        }
    }
}

} // namespace windows
} // namespace platform
