// What the ledger's minute timer calls: a receiver of its ticks (the ledger manager).
#pragma once

#include <QObject>

class YDKTestAccountEvent : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~YDKTestAccountEvent() override;

    // Called one minute after the timer starts and then every 60 minutes.
    virtual void onTimeTick() = 0;
};
