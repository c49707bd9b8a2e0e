// Keeps what a topic of the message bus delivers: subscribe it with SLOT(take(QVariantList)).
// List this header among a test's sources so that it is moc'ed.
#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>

class TopicSink : public QObject
{
    Q_OBJECT
public:
    QList<QVariantList> received;
public slots:
    void take(const QVariantList &values) { received.append(values); }
};
