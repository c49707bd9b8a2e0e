/*
 * Attaching, detaching and notifying share one list of raw pointers, and the three notified values
 * travel packed as a single QVariantList.
 */
#include "QObserver.h"

QObserver::~QObserver() = default;

QList<QObserver *> &QObserver::observers()
{
    // Built on first use, so it is ready whenever the first observer attaches.
    static QList<QObserver *> list;
    return list;
}

void QObserver::attach(QObserver *observer)
{
    observers().append(observer);
}

int QObserver::detach(QObserver *observer)
{
    return observers().removeAll(observer);
}

void QObserver::notifyAll(const QVariant &first, const QVariant &second, const QVariant &third)
{
    const QVariantList values {first, second, third};
    // A copy, so that an observer may detach itself while being notified.
    const QList<QObserver *> listed = observers();
    for (QObserver *observer : listed)
        observer->update(values);
}
