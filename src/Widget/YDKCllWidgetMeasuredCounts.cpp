// The sampling item of a measured row states how many points were checked and how many passed;
// those numbers come from the values the row shows. An item passes when its share of passing
// values reaches the pass rate its measured item sets, and the construction conclusion counts
// the items that did not.
#include "YDKCllWidget.h"

#include "YDKConclusionOptions.h"
#include "YDKNumberText.h"

#include "QAxWidget.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

constexpr int kCountTextStyle = 1;
const QString kFailed = QStringLiteral("×");
const QString kFullRate = QStringLiteral("100%");

QString cellText(QAxWidget *x, int column, int row, int sheet)
{
    return x->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
}

void setCellText(QAxWidget *x, int column, int row, int sheet, const QString &text)
{
    x->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
}

QStringList optionsOf(int index)
{
    return conclusionOptions(index).split(QLatin1Char('\n'));
}

// The check-record sentence with its two counts: "抽查 8处，合格 7处", or the whole-count form
// "共 8处，全部检查，合格 7处" when the record already used that one.
QString recordSentence(const QString &current, int recordOptions, int inspected, int passed)
{
    const QStringList options = optionsOf(recordOptions);
    const bool whole = current.contains(QStringLiteral("全部检查")) && options.size() > 1;
    QString sentence = whole ? options.at(1) : options.value(0);
    const int count = sentence.indexOf(whole ? QStringLiteral("共") : QStringLiteral("查"));
    const int pass = sentence.indexOf(QStringLiteral("格"));
    if (count < 0 || pass < 0 || pass < count)
        return sentence;
    // The later position first, so the earlier one still points where it did.
    sentence.insert(pass + 2, QString::number(passed));
    sentence.insert(count + 2, QString::number(inspected));
    return sentence;
}

// The check-record sentence of the same form without its counts: "抽查 处，合格 处".
QString uncountedSentence(const QString &current, int recordOptions)
{
    const QStringList options = optionsOf(recordOptions);
    const bool whole = current.contains(QStringLiteral("全部检查")) && options.size() > 1;
    return whole ? options.at(1) : options.value(0);
}

QString passRateText(int passed, int inspected)
{
    const double rate = std::floor(double(passed) / inspected * 1000 + 0.5) / 10;
    return rate == 100 ? kFullRate : QString::number(rate, 'f', 1) + QLatin1Char('%');
}

// A result that states the item did not pass: the cross, or a pass rate below the required one.
bool isFailingResult(const QString &text, int requiredRate)
{
    if (text == kFailed)
        return true;
    if (!text.endsWith(QLatin1Char('%')) || text == kFullRate)
        return false;
    bool ok = false;
    const double rate = text.chopped(1).toDouble(&ok);
    return ok && rate < requiredRate;
}

bool reachesRate(int passed, int inspected, int requiredRate)
{
    return qint64(passed) * 100 >= qint64(requiredRate) * inspected;
}

} // namespace

const YDKCllWidget::ToleranceItem *YDKCllWidget::decidingItem(const MeasuredRecord &record, int row, int sheet) const
{
    int chosenColumn = -1;
    if (!record.selections.isEmpty()) {
        for (const YDKCllConfig::CellInfo &selection : record.selections) {
            if (isCheckCellOn(selection.column, selection.row, selection.sheet)) {
                chosenColumn = selection.column;
                break;
            }
        }
        if (chosenColumn < 0)
            return nullptr;
    }
    for (const ToleranceItem &item : record.formulas) {
        if (item.row == row && item.sheet == sheet && (chosenColumn < 0 || item.column == chosenColumn))
            return &item;
    }
    return nullptr;
}

int YDKCllWidget::requiredPassRate(int row, int sheet) const
{
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        if (const ToleranceItem *item = decidingItem(m_cllConfig->measuredAt(i), row, sheet))
            return qBound(0, item->passRate, 100);
    }
    return 100;
}

void YDKCllWidget::reconcileMeasuredCounts(const MeasuredRecord &record, const TypedValue &typed)
{
    if (m_cllConfig->inspectionLotItemCount() == 0)
        return;
    bool changed = false;
    QSet<QPair<int, int>> rows;
    for (const YDKCllConfig::CellInfo &cell : record.randoms) {
        const QPair<int, int> key(cell.row, cell.sheet);
        if (rows.contains(key))
            continue;
        rows.insert(key);
        if (const ToleranceItem *item = decidingItem(record, cell.row, cell.sheet))
            changed = reconcileMeasuredRow(record, *item, typed) || changed;
    }
    if (changed)
        reconcileConstructionConclusion();
}

bool YDKCllWidget::reconcileMeasuredRow(
    const MeasuredRecord &record, const ToleranceItem &item, const TypedValue &typed)
{
    const SamplingItem *sampling = nullptr;
    SamplingItem found;
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem &candidate = m_cllConfig->inspectionLotItemAt(i);
        if (candidate.recordRow == item.row && candidate.sheet == item.sheet) {
            found = candidate;
            sampling = &found;
            break;
        }
    }
    if (!sampling)
        return false;
    // A record marked not applicable stays so.
    const QString current = cellText(m_control, found.recordColumn, found.recordRow, found.sheet);
    if (current == QLatin1String("/"))
        return false;
    MeasuredInterval interval;
    if (!measuredInterval(record, item, interval))
        return false;

    int shown = 0;
    int failing = 0;
    QList<QPair<int, int>> seen; // (column, row) of the cells counted; the row's sheet is fixed
    for (const YDKCllConfig::CellInfo &cell : record.randoms) {
        if (cell.row != item.row || cell.sheet != item.sheet)
            continue;
        if (seen.contains({cell.column, cell.row}))
            continue;
        seen.append({cell.column, cell.row});
        const bool isTyped = cell.column == typed.column && cell.row == typed.row && cell.sheet == typed.sheet;
        const QString text = isTyped ? typed.text : cellText(m_control, cell.column, cell.row, cell.sheet);
        // Text that is no number is no measured value (typing it is refused): it is not counted.
        const std::optional<float> value = measuredNumber(text);
        if (!value)
            continue;
        ++shown;
        if (!interval.contains(*value))
            ++failing;
    }
    // A stated sampling count stands only when it is more points than the row has cells for
    // (the user's own, larger count); any other count is the one written here before, which
    // follows the values shown, so it shrinks when values are cleared.
    int actual = 0;
    const bool stated = readCount(cellText(m_control, found.actualColumn, found.actualRow, found.sheet), actual)
        == CountRefusal::None;
    const bool ownCount = stated && actual > seen.size();
    if (shown == 0) {
        // A row without values states no counts: the counts written for values it no longer
        // shows go, and its sentence stands without numbers. The user's own count stays.
        if (ownCount || current.isEmpty())
            return false;
        setCellText(m_control, found.actualColumn, found.actualRow, found.sheet, QString());
        setCellText(
            m_control, found.recordColumn, found.recordRow, found.sheet, uncountedSentence(current, found.recordValue));
        setCellText(m_control, found.resultColumn, found.resultRow, found.sheet, QString());
        return true;
    }
    const int inspected = ownCount ? actual : shown;
    const int passed = inspected - failing;
    const bool passes = reachesRate(passed, inspected, requiredPassRate(item.row, item.sheet));

    m_control->dynamicCall(
        "SetCellTextStyle(int, int, int, int)", found.actualColumn, found.actualRow, found.sheet, kCountTextStyle);
    setCellText(m_control, found.actualColumn, found.actualRow, found.sheet, QString::number(inspected));
    if (current.isEmpty())
        setUpOptionCell(found.recordColumn, found.recordRow, found.sheet, found.recordValue);
    setCellText(m_control, found.recordColumn, found.recordRow, found.sheet,
        recordSentence(current, found.recordValue, inspected, passed));

    int minimum = 0;
    const bool minimumOk = readCount(cellText(m_control, found.minimumColumn, found.minimumRow, found.sheet), minimum)
        == CountRefusal::None;
    const QString resultNow = cellText(m_control, found.resultColumn, found.resultRow, found.sheet);
    if (resultNow.isEmpty())
        setUpOptionCell(found.resultColumn, found.resultRow, found.sheet, found.resultValue);
    QString result;
    if (minimumOk && minimum > 0 && inspected < minimum)
        result = kFailed;
    else if (found.resultType == 1)
        result = passRateText(passed, inspected);
    else if (found.resultType == 0)
        result = passes ? optionsOf(found.resultValue).value(0) : kFailed;
    else
        return true;
    setCellText(m_control, found.resultColumn, found.resultRow, found.sheet, result);
    return true;
}

void YDKCllWidget::reconcileConstructionConclusion()
{
    for (int i = 0; i < m_cllConfig->inspectionResultCount(); ++i) {
        const YDKCllConfig::CellNumberInfo record = m_cllConfig->inspectionResultAt(i);
        if (record.name.compare(QStringLiteral("constructtion-result"), Qt::CaseInsensitive) != 0)
            continue;
        const QStringList options = optionsOf(record.number);
        if (options.size() < 2)
            continue;
        // Only a conclusion this table wrote follows the items; the user's own words stay.
        static const QRegularExpression counted(QStringLiteral("^\\s*\\d*个项目不合格$"));
        const QString current = cellText(m_control, record.column, record.row, record.sheet);
        if (!current.isEmpty() && current != options.at(0) && !counted.match(current).hasMatch())
            continue;
        int failing = 0;
        for (int k = 0; k < m_cllConfig->inspectionLotItemCount(); ++k) {
            const SamplingItem &item = m_cllConfig->inspectionLotItemAt(k);
            if (item.sheet == record.sheet
                && isFailingResult(cellText(m_control, item.resultColumn, item.resultRow, item.sheet),
                    requiredPassRate(item.recordRow, item.sheet)))
                ++failing;
        }
        if (current.isEmpty())
            setUpOptionCell(record.column, record.row, record.sheet, record.number);
        QString conclusion = options.at(0);
        if (failing > 0) {
            conclusion = options.at(1).trimmed();
            conclusion.prepend(QString::number(failing));
        }
        setCellText(m_control, record.column, record.row, record.sheet, conclusion);
    }
}
