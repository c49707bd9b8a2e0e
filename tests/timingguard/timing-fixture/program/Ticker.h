// A part of the program that ticks every 100 ms (read by check-test-timing, never compiled).
#pragma once

#include <QObject>

class Ticker : public QObject
{
public:
    Ticker();
    bool ticked() const;
};
