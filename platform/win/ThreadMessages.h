// Message queues of threads that have no window, as the download library's threads use them:
// a thread gets its queue on its first PeekMessage or GetMessage; other threads post to it by
// its id. Parameters are 64-bit, so offsets and counts of large files pass whole. No Qt.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_USER = 0x0400;

enum PeekFlags : unsigned { PM_NOREMOVE = 0, PM_REMOVE = 1 };

struct ThreadMessage
{
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    // The window the message is for (an opaque handle of the window layer); 0 for the thread.
    std::uint64_t target = 0;
};

// A process-wide id of the calling thread, never 0 and never reused.
std::uint32_t currentThreadId();

// False when the thread has no queue (it never asked for messages, or it has ended).
bool postThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);
// Waits for the next message of the calling thread; false for WM_QUIT.
bool getMessage(ThreadMessage *message);
// The next message, if any, without waiting; PM_NOREMOVE leaves it queued. Creates the queue.
bool peekMessage(ThreadMessage *message, unsigned flags);
// Queues WM_QUIT with the exit code in wParam for the calling thread.
void postQuitMessage(int exitCode);

// What the window layer adds to the queues: messages made up when a queue is empty (paint and
// timer messages) and a bound on how long a wait may sleep before the next one is due. Its
// calls run on the thread whose queue is read, without the queue's lock held.
class MessageQueueHook
{
public:
    virtual ~MessageQueueHook() = default;
    // May make a message for the calling thread; with `remove` false it stays available.
    virtual bool synthesize(ThreadMessage *message, bool remove) = 0;
    // Milliseconds until the calling thread's next made-up message may be due; -1 for none.
    virtual int nextDue() = 0;
    // Waits for at most `milliseconds` (-1: until woken) in place of the queue's own wait; the
    // window layer runs the desktop's events here on the thread that shows the windows. False
    // leaves the wait to the queue.
    virtual bool wait(int milliseconds) = 0;
    // Something arrived for the thread (from any thread): ends a wait the hook runs itself.
    virtual void arrived(std::uint32_t threadId) = 0;
};

// Installed once by the window layer, before its first window; never removed.
void setMessageQueueHook(MessageQueueHook *hook);
// Posts a message with a window target; false when the thread has no queue.
bool postMessage(std::uint32_t threadId, const ThreadMessage &message);
// Runs `task` on the thread's next read of its queue, before any posted message (messages sent
// to its windows from other threads). False when the thread has no queue; the task is then
// destroyed unrun, as it is when the thread ends with the task pending.
bool postSentTask(std::uint32_t threadId, std::function<void()> task);
// Runs the calling thread's sent tasks as they come until `done` answers true. `done` is
// asked with the queue locked, so a thread that makes it true then calls wakeThread wakes it.
void serveSentUntil(const std::function<bool()> &done);
// Wakes the thread's waits so they ask the hook again (after invalidating a window, for one).
void wakeThread(std::uint32_t threadId);
// Gives the calling thread its queue now.
void ensureMessageQueue();

} // namespace platform
