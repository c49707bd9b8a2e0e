/*
 * Forwards each call to the calling thread's own scheduler, created on first use, so a
 * subscription is wired through the thread that makes it.
 */
#include "LumoObserver.h"

#include "LumoObserverScheduler.h"

void subscribeTopic(const QByteArray &topic, QObject *receiver, const char *slot)
{
    LumoObserverScheduler::currentScheduler()->subscribe(topic, receiver, slot);
}

void publishTopic(const QByteArray &topic, const QVariantList &values)
{
    LumoObserverScheduler::currentScheduler()->publish(topic, values);
}

void publishTopicValue(const QByteArray &topic, const QVariant &value)
{
    publishTopic(topic, QVariantList {value});
}
