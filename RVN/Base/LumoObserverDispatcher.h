// One end of a topic's wiring in one thread: the scheduler of a thread keeps one publishing and
// one subscribing dispatcher per topic; publishing dispatchers are connected signal to signal
// to the subscribing ones of every thread, and receivers to their thread's subscribing one.
#pragma once

#include <QObject>
#include <QVariantList>

class LumoObserverDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LumoObserverDispatcher(QObject *parent = nullptr);

signals:
    void updated(const QVariantList &values);

public slots:
    void emitUpdatedSignalWithoutArgs();
};
