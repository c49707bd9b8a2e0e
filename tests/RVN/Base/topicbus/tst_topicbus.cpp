/*
 * Checks message delivery by topic name within one thread and between threads, and the separate
 * QObserver list. A Receiver notes what arrived, in which thread and whether publish was still
 * running, while a Worker supplies a second thread with its own scheduler. In the publisher's own
 * thread a delivery runs inside the publish call; for a receiver in another thread it is queued
 * and waits for that thread's event loop. Tests therefore let the loop run, or stop the worker,
 * before they read what was received.
 */
#include "LumoObserver.h"
#include "LumoObserverDispatcher.h"
#include "LumoObserverScheduler.h"
#include "LumoTopics.h"
#include "QObserver.h"

#include <QThread>
#include <QtTest>

#include <functional>

// Records every delivery: the list, the thread it ran in, and whether it ran inside publish.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(QString name = QString(), QStringList *log = nullptr)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    QList<QVariantList> received;
    QList<QThread *> threads;
    // One flag per thread: a slot sees true only if it runs in the publishing thread while
    // publishMarked() is on the stack. A queued call in another thread reads that thread's own
    // flag, which is false.
    static thread_local bool insidePublish;
    QList<bool> duringPublish;

public slots:
    void onTopic(const QVariantList &values)
    {
        received.append(values);
        threads.append(QThread::currentThread());
        duringPublish.append(insidePublish);
        if (m_log)
            m_log->append(m_name);
    }

private:
    QString m_name;
    QStringList *m_log;
};

thread_local bool Receiver::insidePublish = false;

static void publishMarked(const QByteArray &topic, const QVariantList &values)
{
    Receiver::insidePublish = true;
    publishTopic(topic, values);
    Receiver::insidePublish = false;
}

// A worker thread with an event loop; run() executes a function inside it and waits.
class Worker
{
public:
    Worker()
    {
        thread.start();
        // Functions invoked on context run in the thread it belongs to, so this move is what
        // brings the function passed to run() into the worker.
        context.moveToThread(&thread);
    }
    // The thread has to end before the members are destroyed, since destroying a running QThread
    // aborts the program.
    ~Worker() { stop(); }
    // Must be called from another thread and before stop(): inside the worker the blocking call
    // would wait for itself, and after stop() no event loop is left to answer it.
    void run(const std::function<void()> &f) { QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection); }
    // May be called twice, by a test and again by the destructor; on a finished thread both calls
    // return at once.
    void stop()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    QObject context;
};

class tst_TopicBus : public QObject
{
    Q_OBJECT
private slots:
    void sameThreadIsSynchronousAndOrdered();
    void duplicateSubscriptionDeliversOnce();
    void topicNamesAreExact_data();
    void topicNamesAreExact();
    void publishWithoutSubscriberMakesOnlyPublisher();
    void publishBeforeSubscribeLosesEarlierMessage();
    void crossThreadQueuedIntoReceiverThread();
    void crossThreadIntoWorkerEventLoop();
    void endedThreadStopsReceiving();
    void concurrentWiringDeliversOnce();
    void publishTopicValueSendsOneValue();
    void topicConstants();
    void observerList();
};

void tst_TopicBus::sameThreadIsSynchronousAndOrdered()
{
    QStringList log;
    Receiver first(QStringLiteral("first"), &log), second(QStringLiteral("second"), &log);
    // The two subscriptions spell the signature differently. Qt normalizes a const reference to
    // the plain type, so both name the same slot.
    subscribeTopic("t/ordered", &first, SLOT(onTopic(QVariantList)));
    subscribeTopic("t/ordered", &second, SLOT(onTopic(const QVariantList &)));

    const QVariantList message {1, QStringLiteral("两"), true};
    publishMarked("t/ordered", message);
    // Both ran before publish returned, in subscription order, with the list unchanged.
    QCOMPARE(log, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(first.received, QList<QVariantList> {message});
    QCOMPARE(second.received, QList<QVariantList> {message});
    QCOMPARE(first.duringPublish, QList<bool> {true});
}

// The same receiver and slot are wired once per topic, however often they are subscribed, so one
// publish gives one delivery and not two.
void tst_TopicBus::duplicateSubscriptionDeliversOnce()
{
    Receiver r;
    subscribeTopic("t/twice", &r, SLOT(onTopic(QVariantList)));
    subscribeTopic("t/twice", &r, SLOT(onTopic(QVariantList)));
    publishTopic("t/twice", {42});
    QCOMPARE(r.received.size(), 1);
}

// Topic names are compared byte by byte: no case folding, no prefix match and no trimming. A name
// that differs in one letter is a different topic, and publishing to it raises no error.
void tst_TopicBus::topicNamesAreExact_data()
{
    QTest::addColumn<QByteArray>("subscribed");
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("same name") << QByteArray("ProjWorkEdit/newExcel") << QByteArray("ProjWorkEdit/newExcel") << true;
    QTest::newRow("first letter case") << QByteArray("projWorkEdit/updateConSite")
                                       << QByteArray("ProjWorkEdit/updateConSite") << false;
    QTest::newRow("inner letter case") << QByteArray("ExcelWidget/AttEnable") << QByteArray("ExcelWidget/attEnable")
                                       << false;
    QTest::newRow("prefix") << QByteArray("ChangeWindowTitle") << QByteArray("ChangeWindow") << false;
    QTest::newRow("trailing space") << QByteArray("RefreshNickName") << QByteArray("RefreshNickName ") << false;
}

void tst_TopicBus::topicNamesAreExact()
{
    QFETCH(QByteArray, subscribed);
    QFETCH(QByteArray, published);
    QFETCH(bool, delivered);
    Receiver r;
    subscribeTopic(subscribed, &r, SLOT(onTopic(QVariantList)));
    publishTopic(published, {1});
    QCOMPARE(r.received.size(), delivered ? 1 : 0);
}

// Passing false only looks a topic up, without creating it. Publishing creates the publishing
// side, but no subscribing side. The name has to be new to this thread, because the first check
// expects no publisher yet.
void tst_TopicBus::publishWithoutSubscriberMakesOnlyPublisher()
{
    LumoObserverScheduler *scheduler = LumoObserverScheduler::currentScheduler();
    QVERIFY(!scheduler->publisher("t/nobody", false));
    publishTopic("t/nobody", {1});
    QVERIFY(scheduler->publisher("t/nobody", false));
    QVERIFY(!scheduler->subscriber("t/nobody", false));
    QCOMPARE(scheduler, LumoObserverScheduler::currentScheduler());
}

void tst_TopicBus::publishBeforeSubscribeLosesEarlierMessage()
{
    Worker worker;
    // Creates the publishing side in the worker before there is a receiver. Messages are not kept
    // for later subscribers, but the subscription below must still connect to this existing
    // publisher for "next" to arrive.
    worker.run([] { publishTopic("t/late", {QStringLiteral("early")}); });

    Receiver r;
    subscribeTopic("t/late", &r, SLOT(onTopic(QVariantList)));
    worker.run([] { publishTopic("t/late", {QStringLiteral("next")}); });
    QTRY_COMPARE_WITH_TIMEOUT(r.received.size(), 1, 10000);
    QCOMPARE(r.received.first(), QVariantList {QStringLiteral("next")});
    // Nothing else arrives later.
    QCoreApplication::processEvents();
    QCOMPARE(r.received.size(), 1);
}

void tst_TopicBus::crossThreadQueuedIntoReceiverThread()
{
    QStringList log;
    Receiver first(QStringLiteral("first"), &log), second(QStringLiteral("second"), &log);
    subscribeTopic("t/cross", &first, SLOT(onTopic(QVariantList)));
    subscribeTopic("t/cross", &second, SLOT(onTopic(QVariantList)));

    Worker worker;
    QVariantList sent {7, QStringLiteral("工程")};
    worker.run([sent] { publishMarked("t/cross", sent); });
    // The worker's publish has returned; the main thread has not run its event loop yet.
    QCOMPARE(first.received.size(), 0);
    // The wait is for the second receiver because it is served last; once it has its message, the
    // first must have one too. QTRY runs the main event loop, which is where the queued calls are
    // carried out.
    QTRY_COMPARE_WITH_TIMEOUT(second.received.size(), 1, 10000);
    QCOMPARE(first.received, QList<QVariantList> {sent});
    QCOMPARE(first.threads, QList<QThread *> {QThread::currentThread()});
    QCOMPARE(first.duringPublish, QList<bool> {false});
    QCOMPARE(log, (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
}

void tst_TopicBus::crossThreadIntoWorkerEventLoop()
{
    Worker worker;
    Receiver r;
    r.moveToThread(&worker.thread);
    // Subscribing uses the scheduler of the calling thread, so it is done inside the worker, where
    // the receiver lives.
    worker.run([&r] { subscribeTopic("t/toWorker", &r, SLOT(onTopic(QVariantList))); });

    publishTopic("t/toWorker", {1});
    publishTopic("t/toWorker", {2});
    worker.run([] {}); // the queued calls were posted before this one
    // The worker must have ended before its lists are read here.
    worker.stop();
    QCOMPARE(r.received, (QList<QVariantList> {{1}, {2}}));
    QCOMPARE(r.threads, (QList<QThread *> {&worker.thread, &worker.thread}));
}

void tst_TopicBus::endedThreadStopsReceiving()
{
    // On the heap, so that the thread can be ended in the middle of the test.
    auto *worker = new Worker;
    Receiver r;
    r.moveToThread(&worker->thread);
    LumoObserverScheduler *workerScheduler = nullptr;
    worker->run([&] {
        subscribeTopic("t/ended", &r, SLOT(onTopic(QVariantList)));
        workerScheduler = LumoObserverScheduler::currentScheduler();
    });
    QVERIFY(workerScheduler != LumoObserverScheduler::currentScheduler());
    // A QPointer turns null when its object is deleted, so it can show that the dispatcher went
    // away with the thread. The plain scheduler pointer is not used after that point.
    QPointer<LumoObserverDispatcher> dispatcher = workerScheduler->subscriber("t/ended", false);
    QVERIFY(dispatcher);
    delete worker; // the thread ends and takes its scheduler with it
    QVERIFY(!dispatcher);
    // Back in a thread with an event loop, the receiver could be reached again if anything were
    // still connected. Getting nothing therefore means that the subscription itself has ended.
    r.moveToThread(QThread::currentThread());

    publishTopic("t/ended", {1});
    QCoreApplication::processEvents();
    QCOMPARE(r.received.size(), 0);
}

void tst_TopicBus::concurrentWiringDeliversOnce()
{
    // The publishing side of a topic made in one thread while the subscribing side is made in
    // another: whichever wires second must not connect the pair a second time.
    Worker publisherThread, subscriberThread;
    Receiver r;
    r.moveToThread(&subscriberThread.thread);
    const int rounds = 300;
    QSemaphore ready, go, done;
    for (int i = 0; i < rounds; ++i) {
        // A topic is wired only when its sides are first made, so each round needs a new name to
        // repeat the race.
        const QByteArray topic = "t/race/" + QByteArray::number(i);
        // Wraps a function so that it reports ready, waits for the start signal, runs and reports
        // done. The function is copied, because it runs after inStep() has returned, while the
        // semaphores are shared by reference and outlive the round through done.
        auto inStep = [&](const std::function<void()> &f) {
            return [&ready, &go, &done, f] {
                ready.release();
                go.acquire();
                f();
                done.release();
            };
        };
        // Queued without waiting. The blocking run() would hang here, since the wrapped function
        // waits for a go that this thread gives only later.
        QMetaObject::invokeMethod(&publisherThread.context,
            inStep([topic] { LumoObserverScheduler::currentScheduler()->publisher(topic, true); }));
        QMetaObject::invokeMethod(
            &subscriberThread.context, inStep([topic, &r] { subscribeTopic(topic, &r, SLOT(onTopic(QVariantList))); }));
        ready.acquire(2);
        go.release(2);
        // Both sides must exist before the publish below; a message sent earlier would be lost and
        // spoil the count.
        done.acquire(2);
        publisherThread.run([topic] { publishTopic(topic, {}); });
    }
    subscriberThread.run([] {});
    subscriberThread.stop();
    // One message for each of the 300 rounds. A larger number means that some pair was connected
    // twice, a smaller one that some pair was not connected.
    QCOMPARE(r.received.size(), rounds);
}

// The value is wrapped in a list of one. An invalid QVariant is still sent as one element, so the
// receiver gets a list of size 1 and not an empty one.
void tst_TopicBus::publishTopicValueSendsOneValue()
{
    Receiver r;
    subscribeTopic(LumoTopics::ChangeWindowTitle, &r, SLOT(onTopic(QVariantList)));
    publishTopicValue(LumoTopics::ChangeWindowTitle, QStringLiteral("新项目"));
    publishTopicValue(LumoTopics::ChangeWindowTitle, QVariant());
    QCOMPARE(r.received, (QList<QVariantList> {{QStringLiteral("新项目")}, {QVariant()}}));
}

void tst_TopicBus::topicConstants()
{
    const QList<QByteArray> names {LumoTopics::ExcelWidgetUpdateIntelligentize, LumoTopics::ExcelWidgetAttEnable,
        LumoTopics::ExcelWidgetRecordEnable, LumoTopics::ProjWorkEditNewExcel, LumoTopics::ProjWorkEditDelWork,
        LumoTopics::ProjWorkEditCloseBeforeTable, LumoTopics::ProjWorkEditUpdateConSite,
        LumoTopics::CreateDisclosurTable, LumoTopics::ProjExcelNewTableID, LumoTopics::ProjWidgetShowStandard,
        LumoTopics::ChangeWindowTitle, LumoTopics::RefreshNickName, LumoTopics::MainWidowUpdateHBOcx,
        LumoTopics::ProjWidgetLeftHide, LumoTopics::AdjustRowHight, LumoTopics::TestAccountUpdateData};
    // A set drops repeats, so a size of 16 shows that no two constants share a text, which would
    // merge their topics.
    QCOMPARE(QSet<QByteArray>(names.begin(), names.end()).size(), 16);
    // Because names must match exactly, the small first letter and the spelling "mainWidow" are
    // part of the topic. Correcting one of them would cut off whoever still uses the old text.
    QCOMPARE(QByteArray(LumoTopics::ProjWorkEditUpdateConSite), QByteArray("projWorkEdit/updateConSite"));
    QCOMPARE(QByteArray(LumoTopics::MainWidowUpdateHBOcx), QByteArray("mainWidow/updateHBOcx"));
}

class Sink
{
public:
    QList<QVariantList> got;
    void take(const QVariantList &values) { got.append(values); }
};

void tst_TopicBus::observerList()
{
    Sink a, b;
    // oa and ob forward to a member function of their sink, while unbound is never attached and
    // serves to show what detach() returns then.
    QObServerT<Sink> oa(&a, &Sink::take), ob(&b, &Sink::take), unbound;
    QObServerT<Sink> none; // no object: update does nothing
    QObserver::attach(&oa);
    QObserver::attach(&ob);
    QObserver::attach(&none);
    // The three arguments arrive as one list, in the order they were passed.
    QObserver::notifyAll(1, QStringLiteral("x"), true);
    const QVariantList expected {1, QStringLiteral("x"), true};
    QCOMPARE(a.got, QList<QVariantList> {expected});
    QCOMPARE(b.got, QList<QVariantList> {expected});
    QCOMPARE(QObserver::observers(), (QList<QObserver *> {&oa, &ob, &none}));

    // detach() returns how many entries it removed: 1 for a listed observer, 0 for one that was
    // never attached.
    QCOMPARE(QObserver::detach(&oa), 1);
    QCOMPARE(QObserver::detach(&unbound), 0);
    QObserver::notifyAll(2, 3, 4);
    QCOMPARE(a.got.size(), 1);
    QCOMPARE(b.got.size(), 2);

    // ob has 2 messages so far; with two entries the next call adds 2 more, which makes 4.
    QObserver::attach(&ob); // listed twice, notified twice, detached at once
    QObserver::notifyAll(5, 6, 7);
    QCOMPARE(b.got.size(), 4);
    QCOMPARE(QObserver::detach(&ob), 2);
    QCOMPARE(QObserver::detach(&none), 1);
    // The list is shared through static calls and holds pointers to local objects, so the test
    // removes all of them before they go out of scope.
    QVERIFY(QObserver::observers().isEmpty());
}

QTEST_GUILESS_MAIN(tst_TopicBus)
#include "tst_topicbus.moc"
