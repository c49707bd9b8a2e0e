// The ledger's coarse minute timer: calls its receiver's onTimeTick on the first minute and then
// whenever 60 more minutes have been counted.
#pragma once

#include <QObject>

class YDKTestAccountEvent;

class YDKTestAccountTime : public QObject
{
    Q_OBJECT
public:
    // The receiver is not owned; null makes every tick a no-op.
    explicit YDKTestAccountTime(YDKTestAccountEvent *receiver, QObject *parent = nullptr);
    ~YDKTestAccountTime() override;

    // Starts the 60000 ms timer (a running one is restarted); stop leaves the tick counter and
    // the first-tick flag as they are, so a restart continues the count.
    void start();
    void stop();

    int timerId() const { return m_timerId; }
    int tickCount() const { return m_ticks; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    YDKTestAccountEvent *m_receiver;
    int m_timerId = 0;
    int m_ticks = 0;
    bool m_firstTick = true;
};
