// The per-thread half of the topic bus. Every thread that publishes or subscribes gets one
// scheduler (made on first use, destroyed when the thread ends); its dispatchers live in that
// thread, so a message published elsewhere reaches this thread's receivers as a queued call.
// The rest of the program uses the free functions of LumoObserver.h, not this class.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QVariantList>

class LumoObserverDispatcher;

class LumoObserverScheduler : public QObject
{
public:
    LumoObserverScheduler();
    ~LumoObserverScheduler() override;

    // The calling thread's scheduler, created on the first call in the thread.
    static LumoObserverScheduler *currentScheduler();

    // The topic's dispatcher of this thread; with create set, a missing one is made and wired
    // to the opposite side of the topic in every living scheduler. Null when absent and not made.
    LumoObserverDispatcher *publisher(const QByteArray &topic, bool create);
    LumoObserverDispatcher *subscriber(const QByteArray &topic, bool create);

    // Connects the subscribing dispatcher's updated(QVariantList) to the receiver's slot (or
    // signal) given in the toolkit's string form, e.g. SLOT(updateConfInfo(QVariantList)).
    // Subscribing the same receiver and slot again has no further effect.
    void subscribe(const QByteArray &topic, QObject *receiver, const char *slot);
    void publish(const QByteArray &topic, const QVariantList &values);

private:
    QMutex m_publisherMutex;
    QMutex m_subscriberMutex;
    QHash<QByteArray, LumoObserverDispatcher *> m_publishers;
    QHash<QByteArray, LumoObserverDispatcher *> m_subscribers;
};
