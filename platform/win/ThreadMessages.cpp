#include "ThreadMessages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {
struct Queue
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ThreadMessage> messages;
};

std::mutex registryMutex;
std::map<std::uint32_t, std::shared_ptr<Queue>> &queues()
{
    static auto *all = new std::map<std::uint32_t, std::shared_ptr<Queue>>;
    return *all;
}

// Removes the thread's queue when the thread ends, so posts to it fail as they should.
struct QueueOwner
{
    std::shared_ptr<Queue> queue;
    std::uint32_t id = 0;
    ~QueueOwner()
    {
        if (!queue)
            return;
        std::lock_guard<std::mutex> lock(registryMutex);
        queues().erase(id);
    }
};

thread_local QueueOwner owner;

Queue &ownQueue()
{
    if (!owner.queue) {
        owner.id = currentThreadId();
        owner.queue = std::make_shared<Queue>();
        std::lock_guard<std::mutex> lock(registryMutex);
        queues()[owner.id] = owner.queue;
    }
    return *owner.queue;
}
} // namespace

std::uint32_t currentThreadId()
{
    static std::atomic<std::uint32_t> next {1};
    thread_local const std::uint32_t id = next++;
    return id;
}

bool postThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    std::shared_ptr<Queue> queue;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        const auto found = queues().find(threadId);
        if (found == queues().end())
            return false;
        queue = found->second;
    }
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->messages.push_back(ThreadMessage {message, wParam, lParam});
    }
    queue->arrived.notify_one();
    return true;
}

bool getMessage(ThreadMessage *message)
{
    Queue &queue = ownQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.arrived.wait(lock, [&queue] { return !queue.messages.empty(); });
    *message = queue.messages.front();
    queue.messages.pop_front();
    return message->message != WM_QUIT;
}

bool peekMessage(ThreadMessage *message, unsigned flags)
{
    Queue &queue = ownQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.messages.empty())
        return false;
    *message = queue.messages.front();
    if (flags & PM_REMOVE)
        queue.messages.pop_front();
    return true;
}

void postQuitMessage(int exitCode)
{
    Queue &queue = ownQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.messages.push_back(ThreadMessage {WM_QUIT, std::uint64_t(std::int64_t(exitCode)), 0});
    }
    queue.arrived.notify_one();
}

} // namespace platform
