/*
 * Adds up daily averages through addDay until the limit is reached, listing the values counted;
 * 20.6 twice gives 40, not 41.
 */
#include "YDKAccumulatedTemperature.h"

namespace YDKAccumulatedTemperature {

Run accumulate(const QVector<double> &averages)
{
    Run run;
    for (double value : averages) {
        if (!run.list.isEmpty())
            run.list += QLatin1Char(',');
        run.list += QStringLiteral("%0").arg(value, 0, 'g', 6);
        run.sum = addDay(run.sum, value);
        if (run.sum >= kLimit)
            break;
    }
    return run;
}

} // namespace YDKAccumulatedTemperature
