// Threads as the download library uses them, without Qt: an exit code, waits that another thread
// can interrupt (in place of alertable sleeps woken by an empty APC), a bounded wait for the end,
// and no killing: a thread that does not end in time is left to end on its own, and what its
// function holds stays alive until then. Also the processor count, the tick count and "G+"
// temporary files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class WorkerThread
{
public:
    enum class State { NotStarted, Running, Finished, FailedToStart };

    WorkerThread();
    // Does not wait: a running thread goes on alone.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs `function` on a new thread; its result becomes the exit code. False when the thread
    // could not be started (the state is then FailedToStart).
    bool start(std::function<int()> function);
    // Ends the current or next interruptibleSleep of the thread.
    void interrupt();
    // True when the thread has ended (or never ran) within `milliseconds`.
    bool waitFor(unsigned milliseconds) const;
    State state() const;
    int exitCode() const;
    // The thread's message-queue id (ThreadMessages.h); 0 before it runs.
    std::uint32_t threadId() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

// On a WorkerThread: sleeps `milliseconds`; false when interrupt() ended the sleep early. On
// another thread a plain sleep that returns true.
bool interruptibleSleep(unsigned milliseconds);

unsigned processorCount();
// Milliseconds since an arbitrary start, wrapping like the system tick count.
std::uint32_t tickCount();
// Creates an empty unique file named "G+…" in the temporary folder; its path, empty on failure.
std::string createTemporaryFile();

} // namespace platform
