#include "LumoObserverScheduler.h"

#include "LumoObserverDispatcher.h"

#include <QList>
#include <QSharedPointer>
#include <QThreadStorage>

#include <atomic>

namespace {

// Every living scheduler, so that a new dispatcher can be wired to the other threads'.
struct SchedulerRegistry
{
    QMutex mutex;
    QList<LumoObserverScheduler *> schedulers;
    ~SchedulerRegistry();
};

// Set once the registry is destroyed at exit: schedulers torn down after that (thread-local
// storage of late threads) must not touch it.
std::atomic<bool> registryGone {false};

SchedulerRegistry::~SchedulerRegistry()
{
    registryGone = true;
}

SchedulerRegistry *registry()
{
    static SchedulerRegistry instance;
    return registryGone ? nullptr : &instance;
}

// Deletes the shared pointer, and with it the scheduler, when its thread ends.
QThreadStorage<QSharedPointer<LumoObserverScheduler>> threadScheduler;

const char updatedSignal[] = "2updated(QVariantList)";

// Unique: when two threads make the two sides of a topic at the same time, both see the other
// side once they hold the registry, and each would otherwise wire the pair, doubling delivery.
void connectDispatchers(LumoObserverDispatcher *publisher, LumoObserverDispatcher *subscriber)
{
    QObject::connect(publisher, updatedSignal, subscriber, updatedSignal,
        Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
}

} // namespace

LumoObserverScheduler::LumoObserverScheduler()
{
    if (SchedulerRegistry *r = registry()) {
        QMutexLocker lock(&r->mutex);
        r->schedulers.append(this);
    }
}

LumoObserverScheduler::~LumoObserverScheduler()
{
    if (SchedulerRegistry *r = registry()) {
        QMutexLocker lock(&r->mutex);
        r->schedulers.removeAll(this);
    }
    {
        QMutexLocker lock(&m_publisherMutex);
        m_publishers.clear();
    }
    {
        QMutexLocker lock(&m_subscriberMutex);
        m_subscribers.clear();
    }
    // ~QObject then deletes the dispatchers, which drops all their connections.
}

LumoObserverScheduler *LumoObserverScheduler::currentScheduler()
{
    if (!threadScheduler.hasLocalData())
        threadScheduler.setLocalData(QSharedPointer<LumoObserverScheduler>::create());
    return threadScheduler.localData().data();
}

LumoObserverDispatcher *LumoObserverScheduler::publisher(const QByteArray &topic, bool create)
{
    // Only this thread inserts into its own hashes, so reading without the lock is safe here.
    LumoObserverDispatcher *found = m_publishers.value(topic);
    if (found || !create)
        return found;

    auto *dispatcher = new LumoObserverDispatcher(this);
    {
        QMutexLocker lock(&m_publisherMutex);
        m_publishers.insert(topic, dispatcher);
    }
    if (SchedulerRegistry *r = registry()) {
        QMutexLocker registryLock(&r->mutex);
        const QList<LumoObserverScheduler *> schedulers = r->schedulers;
        for (LumoObserverScheduler *s : schedulers) {
            QMutexLocker lock(&s->m_subscriberMutex);
            if (LumoObserverDispatcher *sub = s->m_subscribers.value(topic))
                connectDispatchers(dispatcher, sub);
        }
    }
    return dispatcher;
}

LumoObserverDispatcher *LumoObserverScheduler::subscriber(const QByteArray &topic, bool create)
{
    LumoObserverDispatcher *found = m_subscribers.value(topic);
    if (found || !create)
        return found;

    auto *dispatcher = new LumoObserverDispatcher(this);
    {
        QMutexLocker lock(&m_subscriberMutex);
        m_subscribers.insert(topic, dispatcher);
    }
    if (SchedulerRegistry *r = registry()) {
        QMutexLocker registryLock(&r->mutex);
        const QList<LumoObserverScheduler *> schedulers = r->schedulers;
        for (LumoObserverScheduler *s : schedulers) {
            QMutexLocker lock(&s->m_publisherMutex);
            if (LumoObserverDispatcher *pub = s->m_publishers.value(topic))
                connectDispatchers(pub, dispatcher);
        }
    }
    return dispatcher;
}

void LumoObserverScheduler::subscribe(const QByteArray &topic, QObject *receiver, const char *slot)
{
    LumoObserverDispatcher *dispatcher = subscriber(topic, true);
    QObject::connect(
        dispatcher, updatedSignal, receiver, slot, Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
}

void LumoObserverScheduler::publish(const QByteArray &topic, const QVariantList &values)
{
    emit publisher(topic, true)->updated(values);
}
