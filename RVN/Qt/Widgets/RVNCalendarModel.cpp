#include "RVNCalendarModel.h"

#include <QAbstractItemView>
#include <QLocale>

RVNCalendarModel::RVNCalendarModel(const QDate &date, QObject *parent)
    : QAbstractTableModel(parent)
    , m_date(date)
    , m_minimumDate(QDate::fromJulianDay(1))
    , m_maximumDate(7999, 12, 31)
    , m_shownYear(date.year())
    , m_shownMonth(date.month())
    , m_firstDay(QLocale().firstDayOfWeek())
{
}

int RVNCalendarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_firstRow + RowCount;
}

int RVNCalendarModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_firstColumn + ColumnCount;
}

int RVNCalendarModel::columnForDayOfWeek(Qt::DayOfWeek day) const
{
    if (day < 1 || day > 7)
        return -1;
    return (int(day) - int(m_firstDay) + 7) % 7 + m_firstColumn;
}

Qt::DayOfWeek RVNCalendarModel::dayOfWeekForColumn(int column) const
{
    const int offset = column - m_firstColumn;
    if (offset < 0 || offset > 6)
        return Qt::Sunday;
    int day = int(m_firstDay) + offset;
    if (day > 7)
        day -= 7;
    return Qt::DayOfWeek(day);
}

QDate RVNCalendarModel::firstCellDate() const
{
    QDate first(m_shownYear, m_shownMonth, 1);
    if (!first.isValid())
        return QDate();
    // The first of the month in the first weekday column would leave no room for the previous
    // month: that week moves to the second row.
    int lead = columnForDayOfWeek(Qt::DayOfWeek(first.dayOfWeek())) - m_firstColumn;
    if (lead == 0)
        lead = 7;
    return first.addDays(-lead);
}

QDate RVNCalendarModel::cellDate(int row, int column) const
{
    if (row < m_firstRow || row >= m_firstRow + RowCount || column < m_firstColumn
        || column >= m_firstColumn + ColumnCount)
        return QDate();
    const QDate start = firstCellDate();
    if (!start.isValid())
        return QDate();
    return start.addDays(7 * (row - m_firstRow) + column - m_firstColumn);
}

void RVNCalendarModel::dateCell(const QDate &date, int *row, int *column) const
{
    *row = -1;
    *column = -1;
    const QDate start = firstCellDate();
    if (!start.isValid() || !date.isValid())
        return;
    const qint64 n = start.daysTo(date);
    if (n < 0 || n >= RowCount * ColumnCount)
        return;
    *row = m_firstRow + int(n / ColumnCount);
    *column = m_firstColumn + int(n % ColumnCount);
}

QString RVNCalendarModel::dayName(Qt::DayOfWeek day) const
{
    const QLocale locale = m_view ? m_view->locale() : QLocale();
    switch (m_horizontalHeaderFormat) {
    case SingleLetterDayNames: return locale.dayName(day, QLocale::NarrowFormat);
    case ShortDayNames: return locale.dayName(day, QLocale::ShortFormat);
    case LongDayNames: return locale.dayName(day, QLocale::LongFormat);
    default: return QString();
    }
}

QTextCharFormat RVNCalendarModel::cellFormat(int row, int column) const
{
    QPalette pal;
    QPalette::ColorGroup cg = QPalette::Active;
    QTextCharFormat format;
    if (m_view) {
        pal = m_view->palette();
        if (!m_view->isEnabled())
            cg = QPalette::Disabled;
        else if (!m_view->isActiveWindow())
            cg = QPalette::Inactive;
        format.setFont(m_view->font());
    }
    const bool header
        = (m_weekNumbersShown && column == 0) || (m_horizontalHeaderFormat != NoHorizontalHeader && row == 0);
    format.setBackground(pal.brush(cg, header ? QPalette::AlternateBase : QPalette::Base));
    format.setForeground(pal.brush(cg, QPalette::Text));
    if (header)
        format.merge(m_headerFormat);
    if (column >= m_firstColumn && column < m_firstColumn + ColumnCount) {
        const Qt::DayOfWeek day = dayOfWeekForColumn(column);
        if (m_dayFormats.contains(day))
            format.merge(m_dayFormats.value(day));
    }
    if (!header) {
        const QDate date = cellDate(row, column);
        format.merge(m_dateFormats.value(date));
        if (date < m_minimumDate || date > m_maximumDate)
            format.setBackground(pal.brush(cg, QPalette::Window));
        if (m_shownMonth != date.month())
            format.setForeground(pal.brush(QPalette::Disabled, QPalette::Text));
    }
    return format;
}

QVariant RVNCalendarModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (m_weekNumbersShown && column == 0 && row >= m_firstRow && row < m_firstRow + RowCount) {
            const QDate monday = cellDate(row, columnForDayOfWeek(Qt::Monday));
            if (monday.isValid())
                return monday.weekNumber();
        }
        if (m_horizontalHeaderFormat != NoHorizontalHeader && row == 0 && column >= m_firstColumn
            && column < m_firstColumn + ColumnCount)
            return dayName(dayOfWeekForColumn(column));
        const QDate date = cellDate(row, column);
        if (date.isValid())
            return date.day();
        return QString();
    }
    const QTextCharFormat format = cellFormat(row, column);
    switch (role) {
    case Qt::BackgroundRole: return format.background().color();
    case Qt::ForegroundRole: return format.foreground().color();
    case Qt::FontRole: return format.font();
    case Qt::ToolTipRole: return format.toolTip();
    default: return QVariant();
    }
}

Qt::ItemFlags RVNCalendarModel::flags(const QModelIndex &index) const
{
    const QDate date = cellDate(index.row(), index.column());
    if (!date.isValid())
        return QAbstractTableModel::flags(index);
    if (date < m_minimumDate || date > m_maximumDate)
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}

void RVNCalendarModel::setDate(const QDate &date)
{
    m_date = qBound(m_minimumDate, date, m_maximumDate);
}

void RVNCalendarModel::setMinimumDate(const QDate &date)
{
    if (!date.isValid() || date == m_minimumDate)
        return;
    m_minimumDate = date;
    if (m_maximumDate < m_minimumDate)
        m_maximumDate = m_minimumDate;
    if (m_date < m_minimumDate)
        m_date = m_minimumDate;
    internalUpdate();
}

void RVNCalendarModel::setMaximumDate(const QDate &date)
{
    if (!date.isValid() || date == m_maximumDate)
        return;
    m_maximumDate = date;
    if (m_minimumDate > m_maximumDate)
        m_minimumDate = m_maximumDate;
    if (m_date > m_maximumDate)
        m_date = m_maximumDate;
    internalUpdate();
}

void RVNCalendarModel::setRange(const QDate &min, const QDate &max)
{
    m_minimumDate = min;
    m_maximumDate = max;
    if (m_minimumDate > m_maximumDate)
        qSwap(m_minimumDate, m_maximumDate);
    m_date = qBound(m_minimumDate, m_date, m_maximumDate);
    internalUpdate();
}

void RVNCalendarModel::showMonth(int year, int month)
{
    if (m_shownYear == year && m_shownMonth == month)
        return;
    m_shownYear = year;
    m_shownMonth = month;
    internalUpdate();
}

void RVNCalendarModel::setFirstColumnDay(Qt::DayOfWeek day)
{
    if (m_firstDay == day)
        return;
    m_firstDay = day;
    internalUpdate();
}

void RVNCalendarModel::setHorizontalHeaderFormat(HeaderFormat format)
{
    if (m_horizontalHeaderFormat == format)
        return;
    const int oldFirstRow = m_firstRow;
    m_horizontalHeaderFormat = format;
    if (format == NoHorizontalHeader) {
        if (oldFirstRow == 1) {
            beginRemoveRows(QModelIndex(), 0, 0);
            m_firstRow = 0;
            endRemoveRows();
        }
    } else if (oldFirstRow == 0) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_firstRow = 1;
        endInsertRows();
    }
    internalUpdate();
}

void RVNCalendarModel::setWeekNumbersShown(bool show)
{
    if (m_weekNumbersShown == show)
        return;
    m_weekNumbersShown = show;
    if (show) {
        beginInsertColumns(QModelIndex(), 0, 0);
        m_firstColumn = 1;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 0, 0);
        m_firstColumn = 0;
        endRemoveColumns();
    }
    internalUpdate();
}

void RVNCalendarModel::setHeaderFormat(const QTextCharFormat &format)
{
    m_headerFormat = format;
    internalUpdate();
}

void RVNCalendarModel::setDayFormat(Qt::DayOfWeek day, const QTextCharFormat &format)
{
    m_dayFormats[day] = format;
    internalUpdate();
}

void RVNCalendarModel::setDateFormat(const QDate &date, const QTextCharFormat &format)
{
    if (format.isValid())
        m_dateFormats[date] = format;
    else
        m_dateFormats.remove(date);
    internalUpdate();
}

void RVNCalendarModel::internalUpdate()
{
    const QModelIndex begin = index(0, 0);
    const QModelIndex end = index(m_firstRow + RowCount - 1, m_firstColumn + ColumnCount - 1);
    emit dataChanged(begin, end);
    emit headerDataChanged(Qt::Vertical, 0, m_firstRow + RowCount - 1);
    emit headerDataChanged(Qt::Horizontal, 0, m_firstColumn + ColumnCount - 1);
}
