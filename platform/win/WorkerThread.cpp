#include "WorkerThread.h"

#include "SystemFolders.h"
#include "ThreadMessages.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

struct WorkerThread::Shared
{
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    State state = State::NotStarted;
    int exitCode = 0;
    bool interrupted = false;
    std::uint32_t threadId = 0;
};

namespace {
thread_local WorkerThread::Shared *currentWorker = nullptr;
}

WorkerThread::WorkerThread()
    : m_shared(std::make_shared<Shared>())
{
}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::start(std::function<int()> function)
{
    std::shared_ptr<Shared> shared = m_shared;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->state = State::Running;
    }
    try {
        std::thread thread([shared, function = std::move(function)]() mutable {
            currentWorker = shared.get();
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                shared->threadId = currentThreadId();
            }
            const int code = function();
            function = nullptr; // what the function holds goes before the end is announced
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->exitCode = code;
            shared->state = State::Finished;
            shared->changed.notify_all();
        });
        thread.detach();
        return true;
    } catch (...) {
        std::lock_guard<std::mutex> guard(shared->lock);
        shared->state = State::FailedToStart;
        shared->changed.notify_all();
        return false;
    }
}

void WorkerThread::interrupt()
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->interrupted = true;
    m_shared->changed.notify_all();
}

bool WorkerThread::waitFor(unsigned milliseconds) const
{
    std::unique_lock<std::mutex> guard(m_shared->lock);
    return m_shared->changed.wait_for(
        guard, std::chrono::milliseconds(milliseconds), [this] { return m_shared->state != State::Running; });
}

WorkerThread::State WorkerThread::state() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->state;
}

int WorkerThread::exitCode() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->exitCode;
}

std::uint32_t WorkerThread::threadId() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->threadId;
}

bool interruptibleSleep(unsigned milliseconds)
{
    WorkerThread::Shared *shared = currentWorker;
    if (!shared) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return true;
    }
    std::unique_lock<std::mutex> guard(shared->lock);
    shared->changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [shared] { return shared->interrupted; });
    const bool interrupted = shared->interrupted;
    shared->interrupted = false;
    return !interrupted;
}

unsigned processorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    return count ? count : 1;
}

std::uint32_t tickCount()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string createTemporaryFile()
{
    std::string path = temporaryFolder() + "/G+XXXXXX";
    const int fd = ::mkstemp(&path[0]);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

} // namespace platform
