// A process-wide list of listeners, apart from the topic bus: the test ledger notifies the
// project workspace through it with three values. GUI thread only; the list does not own its
// observers, so an observer detaches itself before it is destroyed.
#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

class QObserver
{
public:
    virtual ~QObserver();
    virtual void update(const QVariantList &values) = 0;

    static QList<QObserver *> &observers();
    // Attaching the same observer twice lists it twice.
    static void attach(QObserver *observer);
    // Removes every occurrence; returns how many were removed.
    static int detach(QObserver *observer);
    // Calls update() on every listed observer, in attach order, with [first, second, third].
    static void notifyAll(const QVariant &first, const QVariant &second, const QVariant &third);
};

// Forwards update() to a member function of a T object.
template<typename T> class QObServerT : public QObserver
{
public:
    using Handler = void (T::*)(const QVariantList &);

    QObServerT(T *object = nullptr, Handler handler = nullptr)
        : m_object(object)
        , m_handler(handler)
    {
    }

    void update(const QVariantList &values) override
    {
        if (m_object && m_handler)
            (m_object->*m_handler)(values);
    }

private:
    T *m_object;
    Handler m_handler;
};
