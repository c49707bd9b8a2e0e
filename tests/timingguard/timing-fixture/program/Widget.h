// The program the fixture's test drives: the timers it arms are what a fixed wait must not wait
// for (read by check-test-timing, never compiled).
#pragma once

#include <QTimer>
#include <QWidget>

class Widget : public QWidget
{
public:
    static constexpr int kClickInterval = 400;
    static constexpr int SaveDelayMs = 700;

    QTimer *saveTimer();
    QTimer *blinkTimer();
};
