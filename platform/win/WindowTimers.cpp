#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

#include <algorithm>

namespace platform {
namespace windows {

void useTestClock(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    sys().testClock = on;
}

void advanceTestClock(DWORD milliseconds)
{
    std::vector<std::uint32_t> threads;
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        sys().testTime += milliseconds;
        for (const auto &entry : sys().threads)
            threads.push_back(entry.first);
    }
    for (std::uint32_t thread : threads)
        platform::wakeThread(thread);
}

} // namespace windows
} // namespace platform

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    pw::installHook();
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    std::uint32_t thread = platform::currentThreadId();
    if (window) {
        const Window *w = pw::findWindow(window);
        if (!w)
            return 0;
        thread = w->thread;
    } else {
        static UINT_PTR nextId = 0x7000;
        id = ++nextId;
    }
    elapse = std::max<UINT>(elapse, 10);
    auto &timers = pw::sys().timers;
    for (pw::Timer &t : timers) {
        if (t.window == window && window && t.id == id) {
            t.interval = elapse;
            t.due = pw::now() + elapse;
            t.procedure = procedure;
            return id ? id : 1;
        }
    }
    timers.push_back(pw::Timer {window, id, elapse, pw::now() + elapse, procedure, thread});
    platform::wakeThread(thread);
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    auto &timers = pw::sys().timers;
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                     [window, id](const pw::Timer &t) { return t.window == window && t.id == id; }),
        timers.end());
    return timers.size() != before;
}
