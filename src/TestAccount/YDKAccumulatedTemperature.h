// The accumulated temperature of a specimen: its daily average temperatures summed from the
// making date on, the running sum cut to a whole number toward zero at each day, up to and with
// the day that brings it to 600 or more. The day table and the ledger count it the same way, so
// the ledger's field and the table's sum row always agree.
#pragma once

#include <QString>
#include <QVector>

namespace YDKAccumulatedTemperature {

constexpr int kLimit = 600;

struct Run
{
    QString list; // the counted days' temperatures, comma-separated
    int sum = 0; // the running sum, negative after a frosty run
};

// The running sum after one more day.
inline int addDay(int sum, double temperature)
{
    return int(sum + temperature);
}

// The days up to the one reaching the limit, and their sum.
Run accumulate(const QVector<double> &averages);

// The sum as shown and stored: a frosty run of days accumulates nothing, never a negative amount.
inline int shown(int sum)
{
    return sum < 0 ? 0 : sum;
}

} // namespace YDKAccumulatedTemperature
