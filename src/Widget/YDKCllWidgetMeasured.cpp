// Random measured values: every random cell of a measured item gets a value drawn within the
// item's tolerance at its digits, then the share that the pass rate leaves becomes failing values
// outside the tolerance, each marked with the triangle picture.
#include "YDKCllWidget.h"
#include "YDKRangeFormula.h"
#include "YDKWidgetLog.h"

#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

using Interval = YDKCllWidget::MeasuredInterval;

// Bounds beyond this have no whole steps we can count in 64 bits.
constexpr double kLargestStep = 1e15;

int scaleOf(int decimals)
{
    switch (decimals) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    default: return 1;
    }
}

// A bound times the scale, taken as whole when it is whole up to the bound's single precision:
// 0.7f × 10 is 6.99999988, and [0,0.7] at one decimal must still reach 0.7.
double scaled(float bound, int scale)
{
    const double value = double(bound) * scale;
    const double whole = std::round(value);
    return std::abs(value - whole) <= 1e-6 * std::max(1.0, std::abs(value)) ? whole : value;
}

// The whole numbers first..last that lie within the interval once divided by the scale; empty
// (last < first) when there is none. Rounding towards the inside, not towards zero, so a drawn
// value never falls outside a bound that is not whole.
struct Steps
{
    qint64 first = 0;
    qint64 last = -1;
    bool isEmpty() const { return last < first; }
};

Steps stepsWithin(const Interval &interval, int scale)
{
    const double low = scaled(interval.low, scale);
    const double high = scaled(interval.high, scale);
    Steps steps;
    if (!std::isfinite(low) || !std::isfinite(high) || std::abs(low) > kLargestStep || std::abs(high) > kLargestStep)
        return steps;
    const bool lowWhole = low == std::trunc(low);
    const bool highWhole = high == std::trunc(high);
    steps.first = qint64(lowWhole && !interval.lowInclusive ? low + 1 : std::ceil(low));
    steps.last = qint64(highWhole && !interval.highInclusive ? high - 1 : std::floor(high));
    return steps;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The multiples of ten among the whole steps.
Steps tensWithin(const Steps &whole)
{
    Steps tens;
    if (whole.isEmpty())
        return tens;
    tens.first = -floorDiv(-whole.first, 10) * 10;
    tens.last = floorDiv(whole.last, 10) * 10;
    return tens;
}

// A record may list a cell once per item of a group; it is filled once, so the pass rate counts
// cells, not entries.
bool holdsCell(const YDKCllWidget::MeasuredValueMap &values, const YDKCllConfig::CellInfo &cell)
{
    for (const YDKCllWidget::MeasuredValue &entry : values) {
        const YDKCllConfig::CellInfo &held = entry.cell;
        if (held.column == cell.column && held.row == cell.row && held.sheet == cell.sheet)
            return true;
    }
    return false;
}

QString decimalText(double value, int decimals)
{
    return QString::number(double(float(value)), 'f', std::max(0, decimals));
}

} // namespace

bool YDKCllWidget::measuredInterval(const MeasuredRecord &record, const ToleranceItem &item, MeasuredInterval &interval)
{
    QString text = item.data;
    text.remove(QLatin1Char(' '));
    for (const YDKCllConfig::MeasuredValueInfo &value : record.values)
        text.replace(QLatin1Char('{') + value.name + QLatin1Char('}'), floatToStr(double(value.data)));
    text.replace(QLatin1Char('%'), QLatin1String("/100.0"));
    text.replace(QChar(0x2030), QLatin1String("/1000.0"));
    const QString range = evaluateRangeFormula(text);
    if (range.size() < 2)
        return false;
    const QStringList bounds = range.mid(1, range.size() - 2).split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A range without a second bound has nothing to draw between.
    if (bounds.size() < 2)
        return false;
    interval.lowInclusive = range.front() == QLatin1Char('[');
    interval.highInclusive = range.back() == QLatin1Char(']');
    interval.low = float(strToFloat(bounds.at(0)));
    interval.high = float(strToFloat(bounds.at(1)));
    return true;
}

void YDKCllWidget::fillMeasuredItem(MeasuredRecord record, int column, int row, int sheet)
{
    const bool filled
        = record.selections.isEmpty() ? fillMeasuredRows(record) : fillMeasuredColumn(record, column, row, sheet);
    // Nothing written, nothing to fit: the cells stay exactly as they were.
    if (!filled)
        return;
    fitMeasuredItem(record);
    reconcileMeasuredCounts(record);
    // Drawn, marked and counted here: no change for applyCellChanges to check again.
    rememberMeasuredTexts();
    rememberChainTexts();
}

int YDKCllWidget::itemDecimals(const ToleranceItem &item) const
{
    return item.digits;
}

bool YDKCllWidget::hasAdmissibleValue(const ToleranceItem &item, const MeasuredInterval &interval) const
{
    const int decimals = itemDecimals(item);
    const Steps whole = stepsWithin(interval, decimals == 0 || decimals == -1 ? 1 : scaleOf(decimals));
    return decimals == -1 ? !tensWithin(whole).isEmpty() : !whole.isEmpty();
}

bool YDKCllWidget::fillMeasuredRows(const MeasuredRecord &record)
{
    bool filled = false;
    for (const ToleranceItem &item : record.formulas) {
        MeasuredInterval interval;
        if (!measuredInterval(record, item, interval) || !hasAdmissibleValue(item, interval))
            continue;
        MeasuredValueMap values;
        const int decimals = itemDecimals(item);
        for (const YDKCllConfig::CellInfo &cell : record.randoms) {
            if (cell.row == item.row && cell.sheet == item.sheet && !holdsCell(values, cell))
                fillMeasuredCell(values, cell, decimals, interval);
        }
        applyPassRate(interval, values, item);
        filled = true;
    }
    return filled;
}

bool YDKCllWidget::fillMeasuredColumn(const MeasuredRecord &record, int column, int, int sheet)
{
    bool filled = false;
    QList<int> rowsDone;
    for (const ToleranceItem &item : record.formulas) {
        if (item.column != column || item.sheet != sheet)
            continue;
        MeasuredInterval interval;
        if (!measuredInterval(record, item, interval) || !hasAdmissibleValue(item, interval))
            continue;
        MeasuredValueMap values;
        fillMeasuredRow(values, rowsDone, record, item, interval);
        applyPassRate(interval, values, item);
        filled = true;
    }
    return filled;
}

void YDKCllWidget::fillMeasuredRow(MeasuredValueMap &values, QList<int> &rowsDone, const MeasuredRecord &record,
    const ToleranceItem &item, const MeasuredInterval &interval)
{
    const int decimals = itemDecimals(item);
    for (const YDKCllConfig::CellInfo &cell : record.randoms) {
        if (cell.row == item.row && cell.sheet == item.sheet) {
            if (!rowsDone.contains(item.row))
                rowsDone.append(item.row);
            if (!holdsCell(values, cell))
                fillMeasuredCell(values, cell, decimals, interval);
        } else if (!rowsDone.contains(cell.row)) {
            // Another row of the group: its values belonged to a column no longer chosen.
            m_control->dynamicCall("SetCellTextStyle(int, int, int, int)", cell.column, cell.row, cell.sheet, 1);
            m_control->dynamicCall(
                "SetCellImage(int, int, int, int, int, int, int)", cell.column, cell.row, cell.sheet, -1, 0, 0, 0);
            m_control->dynamicCall(
                "SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, QString());
        }
    }
}

void YDKCllWidget::fillMeasuredCell(
    MeasuredValueMap &values, const YDKCllConfig::CellInfo &cell, int decimals, const MeasuredInterval &interval)
{
    const QString text
        = getRandomValue(interval.low, interval.high, interval.lowInclusive, interval.highInclusive, decimals);
    m_control->dynamicCall("SetCellTextStyle(int, int, int, int)", cell.column, cell.row, cell.sheet, 1);
    // A mark from an earlier fill goes with the old value.
    m_control->dynamicCall(
        "SetCellImage(int, int, int, int, int, int, int)", cell.column, cell.row, cell.sheet, -1, 0, 0, 0);
    m_control->dynamicCall("SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, text);
    const float value = text.toFloat();
    const auto at = std::lower_bound(
        values.begin(), values.end(), value, [](const MeasuredValue &entry, float v) { return entry.value < v; });
    values.insert(at, MeasuredValue {value, cell});
}

void YDKCllWidget::applyPassRate(
    const MeasuredInterval &interval, const MeasuredValueMap &values, const ToleranceItem &item)
{
    // Clamped, so there are never more failing values than filled cells.
    const int passRate = qBound(0, item.passRate, 100);
    const int count = values.size();
    const int failing = (100 - passRate) * count / 100;
    if (failing <= 0)
        return;
    const QString markPath = exePath() + QStringLiteral("Icons/markTriangle.gif");
    const int picture = m_control->dynamicCall("AddImage(string)", markPath).toInt();
    if (picture < 0)
        qCWarning(lcWidget) << "no mark picture at" << markPath << "- failing values stay unmarked";
    QList<int> remaining;
    for (int i = 0; i < count; ++i)
        remaining.append(i);
    for (int k = 0; k < failing; ++k) {
        // Drawing among the cells not chosen yet ends after one draw each.
        const int pick = getRandomValue(0, float(remaining.size() - 1), true, true, 0).toInt();
        const YDKCllConfig::CellInfo &cell = values.at(remaining.takeAt(pick)).cell;
        const QString text = failingValue(interval, values, item, k);
        m_control->dynamicCall("SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, text);
        if (picture >= 0) {
            m_control->dynamicCall(
                "SetCellImage(int, int, int, int, int, int, int)", cell.column, cell.row, cell.sheet, picture, 0, 2, 2);
        }
    }
}

QString YDKCllWidget::failingValue(
    const MeasuredInterval &interval, const MeasuredValueMap &values, const ToleranceItem &item, int sequence)
{
    const int decimals = itemDecimals(item);
    const int n = values.size();
    const float low = interval.low;
    const float high = interval.high;
    bool above = true;
    int j = n - 1 - sequence;
    if (low == 0) {
        above = true;
    } else if (high == 0) {
        above = false;
        j = sequence;
    } else if (sequence % 2 == 1) {
        above = false;
        j = (sequence - 1) / 2;
    } else {
        j = n - 1 - sequence / 2;
    }

    QString text;
    if (above) {
        const float d = high - values.at(j).value;
        text = decimals == -1 ? QString::number((qint64(d / 10 + 1) + qint64(high / 10)) * 10)
                              : decimalText(double(high) + double(d), decimals);
    } else {
        const float d = values.at(j).value - low;
        text = decimals == -1 ? QString::number((qint64(low / 10) - qint64(d / 10 + 1)) * 10)
                              : decimalText(double(low) - double(d), decimals);
    }
    if (!interval.contains(text.toFloat()))
        return text;
    // A value on an inclusive end, or one that rounds back in at these digits, would be marked
    // while it passes: take the first value outside at these digits instead.
    if (decimals == -1) {
        const qint64 tens
            = above ? floorDiv(qint64(std::floor(high)), 10) + 1 : -floorDiv(-qint64(std::ceil(low)), 10) - 1;
        return QString::number(tens * 10);
    }
    const int scale = scaleOf(decimals);
    const double bound = scaled(above ? high : low, scale);
    const double step = above ? std::floor(bound) + 1 : std::ceil(bound) - 1;
    return decimalText(step / scale, decimals);
}

QString YDKCllWidget::getRandomValue(float low, float high, bool lowInclusive, bool highInclusive, int decimals)
{
    if (decimals == 0 || decimals == -1)
        return randomInteger(decimals, low, high, lowInclusive, highInclusive);
    return randomDecimal(decimals, low, high, lowInclusive, highInclusive);
}

int YDKCllWidget::randomDraw()
{
    QRandomGenerator &generator = m_seeded ? *m_seeded : *QRandomGenerator::global();
    return int(generator.bounded(32768u));
}

QString YDKCllWidget::randomDecimal(int decimals, float low, float high, bool lowInclusive, bool highInclusive)
{
    const int scale = scaleOf(decimals);
    const Steps steps = stepsWithin({low, high, lowInclusive, highInclusive}, scale);
    if (steps.isEmpty())
        return QString();
    const qint64 v = steps.first + randomDraw() % (steps.last - steps.first + 1);
    return decimalText(double(v) / scale, decimals);
}

QString YDKCllWidget::randomInteger(int decimals, float low, float high, bool lowInclusive, bool highInclusive)
{
    const Steps steps = stepsWithin({low, high, lowInclusive, highInclusive}, 1);
    if (steps.isEmpty())
        return QString();
    const qint64 v = steps.first + randomDraw() % (steps.last - steps.first + 1);
    if (decimals != -1)
        return QString::number(v);
    // Tens: the draw rounded to its ten (downwards for negative draws too, so -20 of [-20,20]
    // is reached as 20 is), kept to the tens the interval holds.
    const Steps tens = tensWithin(steps);
    if (tens.isEmpty())
        return QString();
    return QString::number(qBound(tens.first, floorDiv(v + 5, 10) * 10, tens.last));
}
