// Message queues of threads that have no window, as the download library's threads use them:
// a thread gets its queue on its first PeekMessage or GetMessage; other threads post to it by
// its id. Parameters are 64-bit, so offsets and counts of large files pass whole. No Qt.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_USER = 0x0400;

enum PeekFlags : unsigned { PM_NOREMOVE = 0, PM_REMOVE = 1 };

struct ThreadMessage
{
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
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

} // namespace platform
