/*
 * Carries the window message calls on the per-thread queue: posting, fetching, sending,
 * dispatching and the default answers. Posted messages travel as ThreadMessage and come back as
 * MSG; paint, hover and timer messages are made from window state by a queue hook, which the
 * fetching calls install before they touch the queue. A send within the thread calls the window
 * directly, while a send to another thread runs as a task there and the sender waits for its
 * answer. Window and per-thread state is handled under the recursive lock in sys().
 */
#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

namespace platform {
namespace windows {

namespace {
// The queue side: paint and timer messages when a thread's queue is empty.
class QueueHook : public platform::MessageQueueHook
{
public:
    // The order of the checks is the priority: hover, then paint, then timers. With remove false
    // no flag or due time changes, so the next call makes the same message again.
    bool synthesize(platform::ThreadMessage *message, bool remove) override
    {
        System &s = sys();
        const std::uint32_t thread = platform::currentThreadId();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        ThreadState &state = stateOf(thread);
        const DWORD time = now();
        // The unsigned difference survives the wrap of the tick count: due 0xFFFFFFF0 and time
        // 0x10 give 0x20, which is due, while due 100 and time 90 give 0xFFFFFFF6, which is not.
        // This holds for waits below 2^31 milliseconds.
        if (state.tracking.window && state.tracking.hover && DWORD(time - state.tracking.due) < 0x80000000u) {
            const Window *w = findWindow(state.tracking.window);
            POINT p = s.cursor;
            // The hover position is relative to the client area; without a window record it stays
            // in screen coordinates.
            if (w) {
                const POINT origin = clientOrigin(*w);
                p.x -= origin.x, p.y -= origin.y;
            }
            *message = platform::ThreadMessage {
                WM_MOUSEHOVER, mouseKeys(), MAKELPARAM(p.x, p.y), std::uint64_t(std::uintptr_t(state.tracking.window))};
            // One request gives one hover message; with the flag still set it would come back on
            // each call.
            if (remove)
                state.tracking.hover = false;
            return true;
        }
        for (const auto &entry : s.windows) {
            const Window &w = *entry.second;
            // The invalid region stays as it is even when remove is set. It is emptied by
            // validating or by DispatchMessageW, and until then the paint message keeps coming
            // back.
            if (w.thread == thread && !w.invalid.isEmpty() && (w.style & WS_VISIBLE)) {
                *message = platform::ThreadMessage {WM_PAINT, 0, 0, std::uint64_t(std::uintptr_t(w.handle))};
                return true;
            }
        }
        for (Timer &t : s.timers) {
            if (t.thread == thread && DWORD(time - t.due) < 0x80000000u) {
                *message = platform::ThreadMessage {
                    WM_TIMER, t.id, std::int64_t(std::intptr_t(t.procedure)), std::uint64_t(std::uintptr_t(t.window))};
                // Counted from now and not from the old due time, so missed periods are dropped: a
                // 100 ms timer due at 1000 and fetched at 1350 fires once and is next due at 1450.
                if (remove)
                    t.due = time + t.interval;
                return true;
            }
        }
        return false;
    }

    // Milliseconds until this thread's nearest timer or hover, 0 if one is already due, -1 if
    // there is none to wait for. The test clock also gives -1, whatever timers exist.
    int nextDue() override
    {
        System &s = sys();
        if (s.testClock)
            return -1;
        const std::uint32_t thread = platform::currentThreadId();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        const DWORD time = now();
        long best = -1;
        auto consider = [&](DWORD due) {
            // The signed cast keeps the order across a wrap: due 5 at time 0xFFFFFFFB gives 10.
            // Overdue entries come out negative and are raised to 0, because a negative best means
            // that nothing has been considered yet.
            long wait = long(std::int32_t(due - time));
            if (wait < 0)
                wait = 0;
            if (best < 0 || wait < best)
                best = wait;
        };
        for (const Timer &t : s.timers)
            if (t.thread == thread)
                consider(t.due);
        const ThreadState &state = stateOf(thread);
        if (state.tracking.window && state.tracking.hover)
            consider(state.tracking.due);
        return int(best);
    }

    // False means that no waiting was done here: either no waiter is set, or the waiter declined,
    // as waitOnGuiThread does on other threads.
    bool wait(int milliseconds) override
    {
        // Loaded once, so that setPresenterWait clearing the pointer between the test and the call
        // cannot lead to a call through null.
        const auto waiter = s_waiter.load();
        return waiter && waiter(milliseconds);
    }

    void arrived(std::uint32_t threadId) override
    {
        const auto waker = s_waker.load();
        if (waker)
            waker(threadId);
    }

    // Static, so that setPresenterWait can fill them before the hook exists, and atomic, because
    // other threads may be reading them at that moment.
    static std::atomic<bool (*)(int)> s_waiter;
    static std::atomic<void (*)(std::uint32_t)> s_waker;
};

std::atomic<bool (*)(int)> QueueHook::s_waiter {nullptr};

std::atomic<void (*)(std::uint32_t)> QueueHook::s_waker {nullptr};

} // namespace

// The static's initialiser runs once, even if several threads fetch their first message together,
// so this can be called before each fetch.
void installHook()
{
    static QueueHook *hook = [] {
        auto *h = new QueueHook;
        platform::setMessageQueueHook(h);
        return h;
    }();
    (void)hook;
}

namespace {
// The handle travels as an integer in target, with 0 for a message that has no window;
// fromThreadMessage turns it back.
platform::ThreadMessage toThreadMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::ThreadMessage {
        message, std::uint64_t(wParam), std::int64_t(lParam), std::uint64_t(std::uintptr_t(window))};
}

// The queued form has no time or cursor position, so both are taken at the moment of fetching. The
// time is also stored for GetMessageTime, even by a peek that leaves the message queued.
void fromThreadMessage(const platform::ThreadMessage &in, MSG *out)
{
    out->hwnd = reinterpret_cast<HWND>(std::uintptr_t(in.target));
    out->message = in.message;
    out->wParam = WPARAM(in.wParam);
    out->lParam = LPARAM(in.lParam);
    out->time = now();
    GetCursorPos(&out->pt);
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    stateOf(platform::currentThreadId()).messageTime = out->time;
}

} // namespace

// Null for both makes the hook's wait answer false and its arrived do nothing, which is how the
// presenter withdraws.
void setPresenterWait(bool (*waiter)(int), void (*waker)(std::uint32_t))
{
    QueueHook::s_waiter.store(waiter);
    QueueHook::s_waker.store(waker);
}

} // namespace windows
} // namespace platform

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Each case takes the lock for itself, and those that call on into other window functions do so
// without holding the lock taken here. A message with no case answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for its own use, so 0xF063 must still
        // compare equal to SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        // Sent and not destroyed directly, so that the window's own procedure sees WM_CLOSE and
        // can refuse it.
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
        }
        return 0;
    // The whole window rectangle counts as client area. A window that wants a caption or sizing
    // edges must answer this message itself.
    case WM_NCHITTEST: {
        RECT r;
        GetWindowRect(window, &r);
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return pw::inside(r, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = LRESULT(wParam);
        // HTLEFT to HTBOTTOMRIGHT are the consecutive codes 10 to 17, the eight sizing edges and
        // corners.
        if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
            // A maximised window can be dragged by its caption but not resized by its edges.
            if (hit == HTCAPTION || !IsZoomed(window)) {
                std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
                Window *w = pw::findWindow(window);
                // The button must still be down, or a message handled after the release would
                // start a drag. The window's rectangle is stored as it was at the start.
                if (w && (pw::sys().keys[VK_LBUTTON] & 0x80))
                    pw::sys().drag
                        = pw::Drag {window, hit, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, w->rect};
            }
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == WPARAM(HTCAPTION))
            ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
        return 0;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    // The window draws itself on the context; its children are the client drawing's to print.
    case WM_PRINT:
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(window))
            return 0;
        // Background first, so that the client drawing lands on top of it.
        if (lParam & PRF_ERASEBKGND)
            SendMessageW(window, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT)
            SendMessageW(window, WM_PRINTCLIENT, wParam, lParam);
        return 0;
    case WM_SETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        if (Window *w = pw::findWindow(window))
            w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        return TRUE;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const Window *w = pw::findWindow(window);
        return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const Window *w = pw::findWindow(window);
        auto *buffer = reinterpret_cast<LPWSTR>(lParam);
        // A size of 0 has to leave here, since the subtraction below would wrap to a huge count.
        if (!w || !buffer || wParam == 0)
            return 0;
        // wParam counts characters including the terminator: with size 5 the text "Window" gives
        // "Wind" plus the null, and the answer is 4.
        const size_t count = std::min(size_t(wParam) - 1, w->text.size());
        std::wmemcpy(buffer, w->text.data(), count);
        buffer[count] = L'\0';
        return LRESULT(count);
    }
    case WM_SETCURSOR:
        // The low word of lParam is the hit code. A class without a cursor leaves the current one
        // in place, yet the message still counts as handled.
        if (LOWORD(std::uintptr_t(lParam)) == HTCLIENT) {
            std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
            const Window *w = pw::findWindow(window);
            if (w && w->windowClass->cursor)
                pw::sys().currentCursor = w->windowClass->cursor;
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE: return 1; // MA_ACTIVATE
    default: return 0;
    }
}

namespace {
// A window filter lets its children through as well. Both limits at 0 mean any message; otherwise
// the range includes both ends.
bool matches(const MSG &m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window && !IsChild(window, m.hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

} // namespace

BOOL GetMessageW(MSG *message, HWND window, UINT first, UINT last)
{
    pw::installHook();
    platform::ThreadMessage raw;
    // Filters other than "everything" are served by peeking; the loops here use none.
    if (window || first || last) {
        // When the peek finds no match, getMessage blocks for the next message, which then goes
        // back into the queue for a later peek to test.
        for (;;) {
            if (PeekMessageW(message, window, first, last, PM_REMOVE))
                return message->message != WM_QUIT;
            platform::getMessage(&raw);
            // Unmatched: back to the end of the queue for later.
            platform::postMessage(platform::currentThreadId(), raw);
            // Quitting ends the wait whatever the filter asks for.
            if (raw.message == WM_QUIT) {
                pw::fromThreadMessage(raw, message);
                return FALSE;
            }
        }
    }
    platform::getMessage(&raw);
    pw::fromThreadMessage(raw, message);
    return message->message != WM_QUIT;
}

BOOL PeekMessageW(MSG *message, HWND window, UINT first, UINT last, UINT remove)
{
    pw::installHook();
    platform::ThreadMessage raw;
    if (!platform::peekMessage(&raw, (remove & PM_REMOVE) ? platform::PM_REMOVE : platform::PM_NOREMOVE))
        return FALSE;
    pw::fromThreadMessage(raw, message);
    if (!matches(*message, window, first, last)) {
        // The peek has already taken the message off the queue, so it would be lost if not posted
        // back. Without PM_REMOVE it is still there, and posting would double it.
        if (remove & PM_REMOVE)
            platform::postMessage(platform::currentThreadId(), raw);
        return FALSE;
    }
    return TRUE;
}

// Handles just the keys whose virtual key code equals a character code; for others nothing is
// posted and the answer is FALSE.
BOOL TranslateMessage(const MSG *message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    const int key = int(message->wParam);
    wchar_t character = 0;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    // Key codes of letters are the capitals, so 65 without shift becomes 65 - 65 + 97 = 97, 'a'.
    if (key >= 'A' && key <= 'Z')
        character = wchar_t(shift ? key : key - 'A' + 'a');
    else if ((key >= '0' && key <= '9') || key == VK_SPACE)
        character = wchar_t(key);
    else if (key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
        character = wchar_t(key);
    if (!character)
        return FALSE;
    PostMessageW(
        message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(character), message->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG *message)
{
    if (!message)
        return 0;
    // This comes before the window check because a timer with a callback may have no window. The
    // callback replaces the window procedure.
    if (message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    // The window may have been destroyed since the message was fetched.
    if (!message->hwnd || !IsWindow(message->hwnd))
        return 0;
    const LRESULT result = pw::deliver(message->hwnd, message->message, message->wParam, message->lParam);
    // A paint message that was not answered by painting must not come back for ever.
    if (message->message == WM_PAINT) {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        // Looked up afresh, because the handler may have destroyed the window.
        if (Window *w = pw::findWindow(message->hwnd))
            w->invalid = QRegion();
    }
    return result;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return platform::postMessage(
            platform::currentThreadId(), pw::toThreadMessage(nullptr, message, wParam, lParam));
    const std::uint32_t thread = pw::threadOf(window);
    // Thread 0 stands for a handle that belongs to no window.
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return platform::postMessage(thread, pw::toThreadMessage(window, message, wParam, lParam));
}

// The message has no window, so DispatchMessageW gives it to no window procedure; the receiving
// loop must look for it.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::postMessage(threadId, pw::toThreadMessage(nullptr, message, wParam, lParam));
}

namespace {
// One message sent across threads: the answer, and whether it came.
struct SendRecord
{
    // Stored after result, so a sender that sees true also sees the answer.
    std::atomic<bool> done {false};
    // Stays 0 if the task is dropped without running.
    LRESULT result = 0;
    std::uint32_t sender = 0;
};

// Marks the record answered when the task ends, run or not (its thread may end first).
struct SendGuard
{
    std::shared_ptr<SendRecord> record;
    ~SendGuard()
    {
        if (!record)
            return;
        // The flag must be set before the wake, or the sender could wake, find it false and go
        // back to waiting.
        record->done.store(true);
        platform::wakeThread(record->sender);
    }
};

} // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::uint32_t thread = pw::threadOf(window);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Calling directly means the handler has finished on return, ahead of anything still queued.
    if (thread == platform::currentThreadId())
        return pw::deliver(window, message, wParam, lParam);
    auto record = std::make_shared<SendRecord>();
    record->sender = platform::currentThreadId();
    // Shared, so that copies of the task have one guard between them and its destructor signals
    // once, when the last copy goes.
    auto guard = std::make_shared<SendGuard>();
    guard->record = record;
    const bool queued = platform::postSentTask(thread, [guard, window, message, wParam, lParam]() {
        guard->record->result = pw::deliver(window, message, wParam, lParam);
    });
    // The task must hold the last reference. A guard kept here would never be destroyed during the
    // wait below, and the wait would not end.
    guard.reset();
    if (!queued)
        return 0;
    platform::serveSentUntil([&record] { return record->done.load(); });
    return record->result;
}

void PostQuitMessage(int exitCode)
{
    platform::postQuitMessage(exitCode);
}

DWORD GetMessageTime()
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::stateOf(platform::currentThreadId()).messageTime;
}
