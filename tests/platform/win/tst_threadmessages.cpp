/*
 * Exercises message queues that belong to threads and are addressed by thread id. A receiver first
 * calls peekMessage() to get its queue and only then hands out its id, because a post to a thread
 * without a queue is expected to fail. The tests that read on the main thread share one queue, so
 * each must leave it empty for the next.
 */
#include "ThreadMessages.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace platform;

class tst_ThreadMessages : public QObject
{
    Q_OBJECT
private slots:
    void threadIds();
    void postNeedsAQueue();
    void messagesArriveInOrderWithWideParameters();
    void peekWithoutRemoving();
    void quitEndsTheLoop();
    void postsFromManyThreads();
};

void tst_ThreadMessages::threadIds()
{
    const std::uint32_t mine = currentThreadId();
    QVERIFY(mine != 0);
    QCOMPARE(currentThreadId(), mine);
    // std::launch::async forces a new thread; a deferred call would run inside get() on this one
    // and return the same id.
    const std::uint32_t other = std::async(std::launch::async, [] { return currentThreadId(); }).get();
    QVERIFY(other != 0 && other != mine);
}

void tst_ThreadMessages::postNeedsAQueue()
{
    std::uint32_t id = 0;
    // Starts as true so that only a refused post in the worker can make the check pass.
    bool postedWithoutQueue = true;
    std::promise<void> asked, ended;
    std::thread worker([&] {
        id = currentThreadId();
        postedWithoutQueue = postThreadMessage(id, WM_USER, 0, 0);
        ThreadMessage message;
        peekMessage(&message, PM_NOREMOVE); // creates the queue
        asked.set_value();
        // Keeps the worker and its queue alive until the main thread has posted.
        ended.get_future().wait();
    });
    asked.get_future().wait();
    QVERIFY(!postedWithoutQueue);
    QVERIFY(postThreadMessage(id, WM_USER, 1, 2));
    ended.set_value();
    worker.join();
    QVERIFY(!postThreadMessage(id, WM_USER, 1, 2)); // the thread and its queue are gone
    QVERIFY(!postThreadMessage(0xFFFFFFF0u, WM_USER, 1, 2));
}

void tst_ThreadMessages::messagesArriveInOrderWithWideParameters()
{
    std::promise<std::uint32_t> ready;
    std::vector<ThreadMessage> received;
    std::thread worker([&] {
        ThreadMessage message;
        peekMessage(&message, PM_NOREMOVE);
        ready.set_value(currentThreadId());
        while (getMessage(&message))
            received.push_back(message);
    });
    const std::uint32_t id = ready.get_future().get();
    // Both numbers exceed 32 bits; cut to 32, 5000000000 would arrive as 705032704.
    QVERIFY(postThreadMessage(id, 1280, 5000000000ull, 6000000000ll));
    QVERIFY(postThreadMessage(id, 1280, 5000000000ull, -1));
    QVERIFY(postThreadMessage(id, 1536, 0, 0));
    // getMessage() returns false for this one, so the loop ends without storing it and three of
    // the four posts are received.
    QVERIFY(postThreadMessage(id, WM_QUIT, 0, 0));
    worker.join();
    QCOMPARE(int(received.size()), 3);
    QCOMPARE(received[0].message, 1280u);
    QCOMPARE(received[0].wParam, 5000000000ull);
    QCOMPARE(received[0].lParam, 6000000000ll);
    QCOMPARE(received[1].lParam, -1ll);
    QCOMPARE(received[2].message, 1536u);
}

void tst_ThreadMessages::peekWithoutRemoving()
{
    ThreadMessage message;
    QVERIFY(!peekMessage(&message, PM_REMOVE));
    QVERIFY(postThreadMessage(currentThreadId(), WM_USER + 1, 7, 8));
    QVERIFY(peekMessage(&message, PM_NOREMOVE));
    QCOMPARE(message.message, WM_USER + 1);
    QVERIFY(peekMessage(&message, PM_REMOVE));
    QCOMPARE(message.wParam, 7ull);
    QVERIFY(!peekMessage(&message, PM_REMOVE));
}

void tst_ThreadMessages::quitEndsTheLoop()
{
    postQuitMessage(3);
    ThreadMessage message;
    // The message is filled in even though the result is false, with the exit code in wParam.
    QVERIFY(!getMessage(&message));
    QCOMPARE(message.message, WM_QUIT);
    QCOMPARE(message.wParam, 3ull);
}

void tst_ThreadMessages::postsFromManyThreads()
{
    ThreadMessage message;
    peekMessage(&message, PM_NOREMOVE);
    const std::uint32_t id = currentThreadId();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([id, t] {
            for (int i = 0; i < 250; ++i)
                postThreadMessage(id, WM_USER, std::uint64_t(t), i);
        });
    }
    for (std::thread &poster : posters)
        poster.join();
    // Indexed by wParam, the sender's number; -1 lets each sender's first message, 0, pass the
    // comparison.
    int last[4] = {-1, -1, -1, -1};
    int count = 0;
    while (peekMessage(&message, PM_REMOVE)) {
        // Each sender's messages keep their order.
        QVERIFY(message.lParam > last[message.wParam]);
        last[message.wParam] = int(message.lParam);
        ++count;
    }
    // 4 threads times 250 posts. The order check alone would accept gaps, so the count is what
    // shows a lost message.
    QCOMPARE(count, 1000);
}

QTEST_GUILESS_MAIN(tst_ThreadMessages)
#include "tst_threadmessages.moc"
