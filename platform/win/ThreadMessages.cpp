/*
 * Keeps one queue per thread, holding posted messages and tasks sent by other threads, and lets
 * the owner read it, wait on it and be woken. A post to a thread id finds the queue in a shared
 * map, pushes under that queue's own mutex, then notifies the condition variable and the hook once
 * the lock is released. The owner reads through nextMessage, which getMessage and peekMessage
 * share. A queue is made by the owner's first call that needs it and unregistered when the thread
 * ends; a post that finds no queue returns false.
 */
#include "ThreadMessages.h"

#include <atomic>
#include <chrono>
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
    std::deque<std::function<void()>> sent;
    // Set by wakeThread; a wait returns to ask the hook again.
    bool woken = false;
};

std::mutex registryMutex;
std::map<std::uint32_t, std::shared_ptr<Queue>> &queues()
{
    // The map is never freed, so a thread that ends during process exit can still erase its entry.
    static auto *all = new std::map<std::uint32_t, std::shared_ptr<Queue>>;
    return *all;
}

std::atomic<MessageQueueHook *> queueHook {nullptr};

// Removes the thread's queue when the thread ends, so posts to it fail as they should.
struct QueueOwner
{
    std::shared_ptr<Queue> queue;
    std::uint32_t id = 0;
    ~QueueOwner()
    {
        if (!queue)
            return;
        {
            // Unregistering comes first, so no new post can find the queue while its tasks are
            // taken out.
            std::lock_guard<std::mutex> lock(registryMutex);
            queues().erase(id);
        }
        // Pending sent tasks are destroyed unrun here, which answers their senders.
        std::deque<std::function<void()>> pending;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            pending.swap(queue->sent);
        }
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

void tellHook(std::uint32_t threadId)
{
    if (MessageQueueHook *hook = queueHook.load())
        hook->arrived(threadId);
}

std::shared_ptr<Queue> queueOf(std::uint32_t threadId)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = queues().find(threadId);
    return found == queues().end() ? nullptr : found->second;
}

// Runs the sent tasks waiting on the calling thread; the lock is released while one runs.
void runSent(Queue &queue, std::unique_lock<std::mutex> &lock)
{
    while (!queue.sent.empty()) {
        std::function<void()> task = std::move(queue.sent.front());
        // The task leaves the queue before it runs, so a task that reads messages itself cannot
        // start it again.
        queue.sent.pop_front();
        lock.unlock();
        task();
        // Destroyed before relocking, so whatever its captures do on destruction happens without
        // the queue's lock.
        task = nullptr;
        lock.lock();
    }
}

// Takes the next message: sent tasks first, then posted messages, then what the hook makes.
// Waits when `wait` is set; false only when not waiting and nothing is there.
bool nextMessage(ThreadMessage *message, bool remove, bool wait)
{
    Queue &queue = ownQueue();
    for (;;) {
        std::unique_lock<std::mutex> lock(queue.mutex);
        runSent(queue, lock);
        if (!queue.messages.empty()) {
            *message = queue.messages.front();
            if (remove)
                queue.messages.pop_front();
            return true;
        }
        MessageQueueHook *hook = queueHook.load();
        // Cleared before the hook is asked: a wakeThread that comes during synthesize sets it
        // again and ends the wait below at once.
        queue.woken = false;
        if (hook) {
            lock.unlock();
            if (hook->synthesize(message, remove))
                return true;
            lock.lock();
            // Something may have arrived while the lock was off. It is looked at again here, or a
            // peek would return false with a message queued.
            if (!queue.messages.empty() || !queue.sent.empty())
                continue;
        }
        if (!wait)
            return false;
        const int due = hook ? hook->nextDue() : -1;
        if (hook) {
            lock.unlock();
            // True starts the loop afresh. On false the queue waits itself, and `ready` is tested
            // under the lock first, so an arrival in the unlocked gap is not slept through.
            if (hook->wait(due))
                continue;
            lock.lock();
        }
        const auto ready = [&queue] { return !queue.messages.empty() || !queue.sent.empty() || queue.woken; };
        // With due 40 the wait ends after about 40 ms at the latest and the loop asks the hook
        // again; -1 sleeps until something arrives.
        if (due < 0)
            queue.arrived.wait(lock, ready);
        else
            queue.arrived.wait_for(lock, std::chrono::milliseconds(due), ready);
    }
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
    return postMessage(threadId, ThreadMessage {message, wParam, lParam, 0});
}

bool postMessage(std::uint32_t threadId, const ThreadMessage &message)
{
    // The shared pointer keeps the queue alive through the push and notify even if its thread ends
    // meanwhile.
    const std::shared_ptr<Queue> queue = queueOf(threadId);
    if (!queue)
        return false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->messages.push_back(message);
    }
    queue->arrived.notify_all();
    tellHook(threadId);
    return true;
}

bool postSentTask(std::uint32_t threadId, std::function<void()> task)
{
    const std::shared_ptr<Queue> queue = queueOf(threadId);
    if (!queue)
        return false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->sent.push_back(std::move(task));
    }
    queue->arrived.notify_all();
    tellHook(threadId);
    return true;
}

void serveSentUntil(const std::function<bool()> &done)
{
    Queue &queue = ownQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    for (;;) {
        runSent(queue, lock);
        if (done())
            return;
        // Posted messages do not end this wait; they stay queued for the next read.
        queue.arrived.wait(lock, [&queue, &done] { return !queue.sent.empty() || done(); });
    }
}

void wakeThread(std::uint32_t threadId)
{
    const std::shared_ptr<Queue> queue = queueOf(threadId);
    if (!queue)
        return;
    {
        // Taking the lock closes the gap between a waiter's test and its sleep, so the notify
        // cannot fall in between.
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->woken = true;
    }
    queue->arrived.notify_all();
    tellHook(threadId);
}

void setMessageQueueHook(MessageQueueHook *hook)
{
    queueHook.store(hook);
}

void ensureMessageQueue()
{
    ownQueue();
}

bool getMessage(ThreadMessage *message)
{
    // The result can be ignored: a waiting nextMessage returns only with a message.
    nextMessage(message, true, true);
    return message->message != WM_QUIT;
}

bool peekMessage(ThreadMessage *message, unsigned flags)
{
    return nextMessage(message, flags & PM_REMOVE, false);
}

void postQuitMessage(int exitCode)
{
    Queue &queue = ownQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // Queued behind earlier posts, which are read first. The code is sign-extended, so -1
        // fills all 64 bits and a cast back to int gives -1.
        queue.messages.push_back(ThreadMessage {WM_QUIT, std::uint64_t(std::int64_t(exitCode)), 0, 0});
    }
    queue.arrived.notify_all();
    tellHook(owner.id);
}

} // namespace platform
