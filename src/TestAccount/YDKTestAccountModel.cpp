/*
 * Keeps stored values in the cells and converts them on the way in and out. setData lets the base
 * class store first and then replaces the result where a column needs another form; data() derives
 * the shown text at each read, so age and temperature sum follow the stored cells without being
 * cached. Both work on a cell's display value, which Qt also uses for the edit role. Row 0 carries
 * the titles and is written without conversion.
 */
#include "YDKTestAccountModel.h"
#include "YDKTestAccountLog.h"
#include "YDKTestAccountNames.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QStringList>

using namespace testaccount;

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kMaxShownAge = 60;

bool isDateColumn(int column)
{
    return column == MakeDate || column == CheckDate || column == ReportDate;
}

// Text that does not parse as date and time comes back unchanged, so a title, an empty cell or a
// mistyped date is shown as it is.
QVariant shownDate(const QVariant &stored)
{
    const QDateTime time = QDateTime::fromString(stored.toString(), kDateTimeFormat);
    return time.isValid() ? QVariant(time.toString(kDateFormat)) : stored;
}

// Accepts both forms and tells them apart by the space before the time. An unreadable date counts
// as 0 days; a date in the future gives a negative number.
int ageInDays(const QString &made)
{
    const QDate day = made.contains(QLatin1Char(' ')) ? QDateTime::fromString(made, kDateTimeFormat).date()
                                                      : QDate::fromString(made, kDateFormat);
    return day.isValid() ? int(day.daysTo(QDate::currentDate())) : 0;
}

// For example "10.5,-2,x" gives 10.5 - 2 + 0 = 8.5 and "-3,-1" gives 0. A single total, as the
// manager stores it, passes through as a list of one.
QVariant temperatureSum(const QString &list)
{
    if (list.isEmpty() || list == QLatin1String("---"))
        return QStringLiteral("---");
    double sum = 0;
    for (const QString &part : list.split(QLatin1Char(','), Qt::KeepEmptyParts))
        sum += part.toDouble(); // a part that does not read counts 0
    // As the day table's sum row: a frosty run accumulates nothing, never a negative amount.
    return QStringLiteral("%0").arg(qMax(sum, 0.0), 0, 'g', 6);
}

} // namespace

YDKTestAccountModel::YDKTestAccountModel(QObject *parent)
    : QStandardItemModel(parent)
{
    insertColumns(0, YDKTestAccountColumnCount);
    insertRows(0, 1);
    QStandardItemModel::setData(index(0, Check), QStringLiteral(""), Qt::DisplayRole);
    const char *const titles[] = {"序号", "代表部位", "代表数量", "试件类别", "养护条件", "试件编号", "试件尺寸",
        "设计强度", "留置组数", "制作日期", "龄期", "累计温度", "送检日期", "送检状态", "报告日期", "强度代表值",
        "报告结论", "报告编号", "实际抗压强度", "增加到汇总表"};
    // Column 0 has no title, so the array is shifted by one: column 10 (MakeDate) takes titles[9].
    // A new column needs its title at the matching place, or the loop reads past the array.
    for (int column = Serial; column < YDKTestAccountColumnCount; ++column)
        QStandardItemModel::setData(index(0, column), QString::fromUtf8(titles[column - 1]), Qt::DisplayRole);
}

QVariant YDKTestAccountModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has no model, so it ends here too and yields 0.
    if (index.model() != this)
        return 0;
    if (index.row() < 0 || index.column() < 0)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const bool dataRow = row > 0;
    // Reads a cell of the same row past the conversions below. Going through data() would return
    // words, and "不合格" as a bool reads true.
    auto stored = [this, row](int col, int r) { return QStandardItemModel::data(this->index(row, col), r); };

    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = QStandardItemModel::data(index, Qt::DisplayRole);
        if (isDateColumn(column))
            return shownDate(value);
        if (!dataRow)
            return value;
        switch (column) {
        case Age: {
            // The age comes from the stored making date, not from the cell's own value. An entry
            // made 75 days ago shows 60.
            const int age = ageInDays(stored(MakeDate, Qt::DisplayRole).toString());
            return age > kMaxShownAge ? kMaxShownAge : age;
        }
        case AccTemperature: return temperatureSum(value.toString());
        case CheckStatus: return value.toBool() ? QStringLiteral("已送检") : QStringLiteral("未送检");
        case Conclusion: return value.toBool() ? QStringLiteral("合格") : QStringLiteral("不合格");
        default: return value;
        }
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        QVariant background = QStandardItemModel::data(index, role);
        if (row == 0)
            background = QColor(238, 238, 238);
        if (column == AccTemperature && stored(AccTemperature, TemperatureWarning).toInt() > 0)
            background = QColor(254, 215, 213);
        if (column == Age && stored(Age, AgeWarning).toInt() > 0)
            background = QColor(203, 137, 137);
        // The title row keeps its grey because its title text converts to true.
        if (!stored(Conclusion, Qt::DisplayRole).toBool())
            background = QColor(254, 254, 254);
        return background;
    }
    case Qt::ForegroundRole:
        if (dataRow && column == Age && stored(Age, AgeWarning).toInt() > 0)
            return QColor(203, 17, 17);
        return QColor(88, 88, 88);
    case Qt::CheckStateRole:
        // The tick comes from the Selected role, which setData toggles, and not from the check
        // state kept by the base class.
        if (dataRow && column == Check)
            return stored(Check, Selected).toInt() >= 1 ? Qt::Checked : Qt::Unchecked;
        return QStandardItemModel::data(index, role);
    case TemperatureList:
        // Hands out the stored list itself, where the display role gives its sum.
        if (dataRow && column == AccTemperature)
            return QStandardItemModel::data(index, Qt::DisplayRole);
        return QStandardItemModel::data(index, role);
    case RawValue: return QStandardItemModel::data(index, Qt::DisplayRole);
    default: return QStandardItemModel::data(index, role);
    }
}

bool YDKTestAccountModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Stores the value before looking at the column, so whatever the branches below do not
    // convert, such as an unreadable date, stays as it was given.
    bool result = QStandardItemModel::setData(index, value, role);
    const int row = index.row();
    const int column = index.column();
    if (row <= 0)
        return result;

    switch (role) {
    case Qt::CheckStateRole:
        if (column == Check) {
            const QModelIndex check = this->index(row, Check);
            // The value passed in is ignored: each write flips the mark, so writing Qt::Checked
            // twice to an unchecked row leaves it unchecked.
            const int selected = QStandardItemModel::data(check, Selected).toInt() < 1 ? 1 : 0;
            return QStandardItemModel::setData(check, selected, Selected);
        }
        break;
    case TemperatureList:
        if (column == AccTemperature) {
            qCDebug(lcTestAccount).noquote() << "set temp data : " + value.toString();
            // Writes into the cell's display value, from which data() forms the sum and returns
            // the list.
            return QStandardItemModel::setData(index, value, Qt::EditRole);
        }
        break;
    case Qt::EditRole:
        if (isDateColumn(column)) {
            const QDate day = QDate::fromString(value.toString(), kDateFormat);
            // Midnight is added to reach the stored form: 1 March 2024 becomes "2024-03-01
            // 00:00:00", which shownDate can parse again.
            if (day.isValid())
                return QStandardItemModel::setData(index, QDateTime(day, QTime(0, 0)).toString(kDateTimeFormat));
            return result;
        }
        if (column == CheckStatus || column == Conclusion) {
            // A bool is already stored as it came. Other values are compared with the yes word, so
            // "未送检" becomes false, and so does the number 1.
            if (value.userType() == QMetaType::Bool)
                return result;
            const QString yes = column == CheckStatus ? QStringLiteral("已送检") : QStringLiteral("合格");
            return QStandardItemModel::setData(index, value.toString() == yes);
        }
        // A text of just two quote characters is stored as an empty cell.
        if (value.userType() == QMetaType::QString && value.toString() == QLatin1String("\"\""))
            return QStandardItemModel::setData(index, QStringLiteral(""));
        return result;
    case RawEdit: return QStandardItemModel::setData(index, value, Qt::EditRole);
    default: break;
    }
    qCDebug(lcTestAccount).noquote() << "set data : " << row << column << value.toString() << "role " << role;
    return result;
}
