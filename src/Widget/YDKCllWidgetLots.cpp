// Inspection lots: the capacity entry with the minimum counts it gives, and the check-record
// and result texts that follow the counts typed or computed.
#include "YDKCllWidget.h"

#include "YDKConclusionOptions.h"
#include "YDKMessageBox.h"
#include "YDKNumberText.h"

#include "QAxWidget.h"

#include <QApplication>
#include <cmath>

namespace {

constexpr int kDropListStyle = 6;
constexpr int kCountTextStyle = 1;
const QString kTooLarge = QStringLiteral("数据过大,请重新输入");

const QString kAll = QStringLiteral("全");
const QString kFailed = QStringLiteral("×");
const QString kFullRate = QStringLiteral("100%");
const QString kObviousFailures = QStringLiteral("明显不合格");
const QString kSampled = QStringLiteral("抽查");
const QString kChecked = QStringLiteral("检查");

QString firstOption(const QString &options)
{
    return options.section(QLatin1Char('\n'), 0, 0);
}

// Inserts the count two characters after a marker found at index; a missing marker (a drop list
// of the user's own) leaves the text as it is.
void insertAfter(QString &text, int index, const QString &count)
{
    if (index < 0)
        return;
    text.insert(std::min(index + 2, int(text.size())), count);
}

// The count a cell or edit holds, typed in ASCII or full width.
int wholeNumber(const QString &text, bool *ok)
{
    int count = 0;
    *ok = readCount(text, count) == CountRefusal::None;
    return *ok ? count : 0;
}

QString countRefusalText(CountRefusal why)
{
    switch (why) {
    case CountRefusal::None: break;
    case CountRefusal::NotCount: return onlyNumbersText();
    case CountRefusal::TooLarge: return kTooLarge;
    }
    return QString();
}

QString cellText(QAxWidget *x, int column, int row, int sheet)
{
    return x->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
}

void setCellText(QAxWidget *x, int column, int row, int sheet, const QString &text)
{
    x->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
}

QString dropListOf(QAxWidget *x, int column, int row, int sheet)
{
    return x->dynamicCall("GetDroplistCellItemString(int, int, int)", column, row, sheet).toString();
}

} // namespace

QString YDKCllWidget::lotCapacityRefusal(const YDKCllConfig::CellValueInfo &record, QString &text)
{
    // Read as a count is: full-width digits, blanks around it (and before its unit) as readings
    // take them; stored as the number it spells.
    QString taken = asciiNumberText(text).trimmed();
    // A unit of one character may follow the number; a longer one is never typed after it.
    if (record.value.size() == 1 && taken.size() > 1 && taken.right(1).compare(record.value, Qt::CaseInsensitive) == 0)
        taken = taken.chopped(1).trimmed();
    if (taken.isEmpty()) {
        text.clear();
        return QString();
    }
    int capacity = 0;
    const CountRefusal why = readCount(taken, capacity);
    if (why != CountRefusal::None)
        return countRefusalText(why);
    text = QString::number(capacity);
    return QString();
}

QString YDKCllWidget::inspectedCountRefusal(QString &text)
{
    if (asciiNumberText(text).trimmed().isEmpty()) {
        text.clear();
        return QString();
    }
    int count = 0;
    const CountRefusal why = readCount(text, count);
    if (why != CountRefusal::None)
        return countRefusalText(why);
    text = QString::number(count);
    return QString();
}

void YDKCllWidget::applyLotCapacity(const YDKCllConfig::CellValueInfo &record, QString &text)
{
    const QString refused = lotCapacityRefusal(record, text);
    if (!refused.isEmpty()) {
        YDKMessageBox::showInfo(refused, nullptr);
        // The cell keeps the capacity it held, and the counts built on it stay.
        text = cellText(m_control, record.column, record.row, record.sheet);
        // Typed again, the capacity must land in this cell, not in the next one.
        m_control->dynamicCall("KeepEditCell()");
        return;
    }
    if (text.isEmpty())
        return;
    const int capacity = text.toInt();
    text += record.value;

    // Every item of the table follows the lot's capacity, whatever its sheet.
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        QString count;
        if (capacity > 0)
            writeMinimumSampleCount(item, capacity, count);
        if (count != kAll) {
            m_control->dynamicCall(
                "SetCellTextStyle(int, int, int, int)", item.actualColumn, item.actualRow, item.sheet, kCountTextStyle);
            setCellText(m_control, item.actualColumn, item.actualRow, item.sheet, count);
        }
        resetItemConclusion(item, count);
    }
    // Rows that show measured values keep the counts of those values, not the bare minimum.
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i)
        reconcileMeasuredCounts(m_cllConfig->measuredAt(i));
    fillEmptyConstructionResults();
    fitSamplingColumns();
}

void YDKCllWidget::writeMinimumSampleCount(const SamplingItem &item, int capacity, QString &text)
{
    // Types 3 and 4 share the bounds: at least min, or every unit while the count stays within limit.
    auto bounded = [&item](qint64 count) {
        if (item.minimumMin > 0)
            return QString::number(count > item.minimumMin ? count : qint64(item.minimumMin));
        if (item.minimumLimit > 0)
            return count > item.minimumLimit ? QString::number(count) : kAll;
        return QString::number(count);
    };
    switch (item.minimumType) {
    case 0: text = kAll; break;
    case 2:
        if (item.minimumLimit > 0)
            text = capacity < item.minimumLimit ? kAll : QString::number(item.minimumLimit);
        else
            text = QString::number(item.minimumValue);
        break;
    case 3: text = bounded(qint64(std::ceil(double(item.minimumValue) * capacity / 100.0))); break;
    case 4:
        // One sample per value units: without a positive value there is no count to give.
        if (item.minimumValue > 0)
            text = bounded(qint64(std::ceil(double(capacity) / item.minimumValue)));
        break;
    default: break;
    }
    m_control->dynamicCall(
        "SetCellTextStyle(int, int, int, int)", item.minimumColumn, item.minimumRow, item.sheet, kCountTextStyle);
    setCellText(m_control, item.minimumColumn, item.minimumRow, item.sheet, text);
}

void YDKCllWidget::setUpOptionCell(int column, int row, int sheet, int options)
{
    const QString list = conclusionOptions(options);
    m_control->dynamicCall("SetDroplistCell(int, int, int, QString, int)", column, row, sheet, list, kDropListStyle);
    const int color = m_control->dynamicCall("FindColorIndex(int, int)", conclusionCellColor(options), 1).toInt();
    m_control->dynamicCall("SetCellBackColor(int, int, int, int)", column, row, sheet, color);
    setCellText(m_control, column, row, sheet, firstOption(list));
}

void YDKCllWidget::resetItemConclusion(const SamplingItem &item, const QString &count)
{
    setUpOptionCell(item.recordColumn, item.recordRow, item.sheet, item.recordValue);
    if (count != kAll) {
        QString record = firstOption(conclusionOptions(item.recordValue));
        const int checked = record.indexOf(QStringLiteral("查"));
        const int passed = record.indexOf(QStringLiteral("格"));
        if (checked >= 0 && passed >= 0) {
            // The later position first, so the earlier one still points where it did.
            const int first = std::min(checked, passed), second = std::max(checked, passed);
            insertAfter(record, second, count);
            insertAfter(record, first, count);
        }
        setCellText(m_control, item.recordColumn, item.recordRow, item.sheet, record);
    }
    setUpOptionCell(item.resultColumn, item.resultRow, item.sheet, item.resultValue);
    if (count != kAll && item.resultType == 1)
        setCellText(m_control, item.resultColumn, item.resultRow, item.sheet, kFullRate);
}

void YDKCllWidget::fillEmptyConstructionResults()
{
    for (int i = 0; i < m_cllConfig->inspectionResultCount(); ++i) {
        const YDKCllConfig::CellNumberInfo record = m_cllConfig->inspectionResultAt(i);
        if (record.name.compare(QStringLiteral("constructtion-result"), Qt::CaseInsensitive) != 0)
            continue;
        const QString current = cellText(m_control, record.column, record.row, record.sheet);
        if (current.isEmpty())
            setUpOptionCell(record.column, record.row, record.sheet, record.number);
    }
}

bool YDKCllWidget::dispatchInspectionItemEdit(QString &text, int column, int row, int sheet)
{
    bool handled = false;
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        if (item.sheet != sheet)
            continue;
        const bool actual = item.actualColumn == column && item.actualRow == row;
        if (actual) {
            // An inspected count typed in full width is stored as the number it spells; what is
            // no count leaves the cell, its record and result as they were.
            const QString refused = inspectedCountRefusal(text);
            if (!refused.isEmpty()) {
                YDKMessageBox::showInfo(refused, QApplication::activeWindow());
                text = cellText(m_control, column, row, sheet);
                m_control->dynamicCall("KeepEditCell()");
                return true;
            }
            onActualCountEdited(item, text);
            handled = true;
        }
        if (item.recordColumn == column && item.recordRow == row) {
            onCheckRecordEdited(item, text);
            return true;
        }
        if (actual)
            break;
    }
    return handled;
}

void YDKCllWidget::onActualCountEdited(const SamplingItem &item, const QString &text)
{
    auto write = [this, &item](int column, int row, const QString &value) {
        setCellText(m_control, column, row, item.sheet, value);
    };
    QString record = cellText(m_control, item.recordColumn, item.recordRow, item.sheet);
    bool ok = false;
    const int inspected = wholeNumber(text, &ok);
    if (!ok) {
        write(item.recordColumn, item.recordRow, record);
        return;
    }
    const int minimum = wholeNumber(cellText(m_control, item.minimumColumn, item.minimumRow, item.sheet), &ok);
    bool met = true;
    if (inspected < minimum) {
        write(item.resultColumn, item.resultRow, kFailed);
        met = false;
    }
    const QStringList options
        = dropListOf(m_control, item.recordColumn, item.recordRow, item.sheet).split(QLatin1Char('\n'));
    // The four sentence forms are the check-record list's first entries; a shorter list of the
    // user's own has no sentence to rebuild, so the record keeps its text.
    if (options.size() >= 4) {
        const bool obvious = record.contains(kObviousFailures);
        if (obvious && record.contains(kSampled)) {
            record = options.at(2);
            insertAfter(record, record.lastIndexOf(QStringLiteral("查")), text);
        } else if (obvious && record.contains(kChecked)) {
            record = options.at(3);
            insertAfter(record, record.lastIndexOf(QStringLiteral("共")), text);
        } else if (record.contains(kSampled)) {
            record = options.at(0);
            insertAfter(record, record.indexOf(QStringLiteral("查")), text);
            insertAfter(record, record.indexOf(QStringLiteral("格")), text);
            if (met && item.resultType == 0) {
                const QString results = dropListOf(m_control, item.resultColumn, item.resultRow, item.sheet);
                write(item.resultColumn, item.resultRow, firstOption(results));
            } else if (met && item.resultType == 1) {
                write(item.resultColumn, item.resultRow, kFullRate);
            }
        } else if (record.contains(kChecked)) {
            record = options.at(1);
            insertAfter(record, record.indexOf(QStringLiteral("共")), text);
        }
    }
    write(item.recordColumn, item.recordRow, record);
}

void YDKCllWidget::onCheckRecordEdited(const SamplingItem &item, const QString &text)
{
    if (text == QLatin1String("/"))
        setCellText(m_control, item.resultColumn, item.resultRow, item.sheet, text);
    if (item.minimumType == 1 && text.contains(QStringLiteral("不合格"))) {
        setCellText(m_control, item.resultColumn, item.resultRow, item.sheet, kFailed);
        return;
    }
    const bool obvious = text.contains(kObviousFailures);
    const QString unit = QStringLiteral("处");
    const QString lastPassed = QStringLiteral("格");
    if (obvious && text.contains(kSampled)) {
        applyCheckRecordCounts(item, text.lastIndexOf(QStringLiteral("查")), text.lastIndexOf(QStringLiteral("处，")),
            text.lastIndexOf(lastPassed), text.lastIndexOf(unit), text);
    } else if (obvious && text.contains(kChecked)) {
        applyCheckRecordCounts(item, text.lastIndexOf(QStringLiteral("共")), text.lastIndexOf(QStringLiteral("处，")),
            text.lastIndexOf(lastPassed), text.lastIndexOf(unit), text);
    } else if (text.contains(kSampled)) {
        applyCheckRecordCounts(item, text.indexOf(QStringLiteral("查")), text.indexOf(unit), text.indexOf(lastPassed),
            text.lastIndexOf(unit), text);
    } else if (text.contains(kChecked)) {
        applyCheckRecordCounts(item, text.indexOf(QStringLiteral("共")), text.indexOf(unit), text.indexOf(lastPassed),
            text.lastIndexOf(unit), text);
    }
    // Free text is none of the sentences: no count is read out of it.
}

void YDKCllWidget::applyCheckRecordCounts(const SamplingItem &item, int p1, int p2, int p3, int p4, const QString &text)
{
    // The text between two markers, without blanks (an input method in full-width mode types
    // U+3000); a marker before the first runs to the end.
    auto between = [&text](int a, int b) {
        const int length = b - a - 1;
        QString part = length < 0 ? text.mid(a + 1) : text.mid(a + 1, length);
        part.remove(QLatin1Char(' '));
        part.remove(QChar(0x3000));
        return part;
    };
    // The count is stored as the number it spells, whichever width it was typed in.
    bool ok = false;
    const int inspected = wholeNumber(between(p1, p2), &ok);
    if (!ok || inspected <= 0)
        return;
    setCellText(m_control, item.actualColumn, item.actualRow, item.sheet, QString::number(inspected));
    const int minimum = wholeNumber(cellText(m_control, item.minimumColumn, item.minimumRow, item.sheet), &ok);
    if (minimum > 0 && inspected < minimum) {
        setCellText(m_control, item.resultColumn, item.resultRow, item.sheet, kFailed);
        return;
    }
    bool passedValid = false;
    const int passed = wholeNumber(between(p3, p4), &passedValid);
    writeItemResult(item, passed, inspected, passedValid);
}

void YDKCllWidget::writeItemResult(const SamplingItem &item, int passed, int inspected, bool passedValid)
{
    if (!passedValid || passed <= 0)
        return;
    QString result;
    if (item.resultType == 0) {
        result = passed == inspected ? firstOption(dropListOf(m_control, item.resultColumn, item.resultRow, item.sheet))
                                     : kFailed;
    } else if (item.resultType == 1) {
        if (passed > inspected) {
            result = kFailed;
        } else {
            const double rate = std::floor(double(passed) / inspected * 1000 + 0.5) / 10;
            result = rate == 100 ? kFullRate : QString::number(rate, 'f', 1) + QLatin1Char('%');
        }
    } else {
        return;
    }
    setCellText(m_control, item.resultColumn, item.resultRow, item.sheet, result);
}
