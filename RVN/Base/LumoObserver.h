// The topic message bus as the program uses it: a publisher names a topic and passes a list of
// values; every slot subscribed to that exact topic name (letter case included) receives the
// list, at once when it lives in the publishing thread, queued into its own thread otherwise.
// A message published while nobody subscribes to the topic is dropped.
#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

class QObject;

// slot: the toolkit's string form of a slot or signal taking the list, as SLOT() or SIGNAL()
// make it. Subscribing the same receiver and slot twice delivers once.
void subscribeTopic(const QByteArray &topic, QObject *receiver, const char *slot);
void publishTopic(const QByteArray &topic, const QVariantList &values);
// Publishes a list holding only `value`.
void publishTopicValue(const QByteArray &topic, const QVariant &value);
