/*
 * Presents one month as a table whose cells are not stored: date, text and format are worked out
 * from the shown month, the first weekday, the range and the set formats whenever a view asks. An
 * optional day-name row and week-number column shift the dates, so cellDate and dateCell convert
 * between cells and dates through firstRow and firstColumn. The chosen date and the shown month
 * are independent of each other. Setters that alter the page end in gridChanged, which makes the
 * views read the cells again.
 */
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
    // The cells of a table have no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : firstRow() + Weeks;
}

int RVNCalendarModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : firstColumn() + DaysPerWeek;
}

// --- cells and dates -------------------------------------------------------------------------

int RVNCalendarModel::columnForDayOfWeek(Qt::DayOfWeek day) const
{
    if (day < Qt::Monday || day > Qt::Sunday)
        return -1;
    // Adding DaysPerWeek keeps the difference from going negative: with weeks starting on Sunday
    // (7), Monday (1) gives (1 - 7 + 7) % 7 = 1, the second day column.
    return firstColumn() + (day - m_firstDay + DaysPerWeek) % DaysPerWeek;
}

Qt::DayOfWeek RVNCalendarModel::dayOfWeekForColumn(int column) const
{
    const int offset = column - firstColumn();
    // Sunday is also the answer for a column outside the days, so callers check the column first.
    if (offset < 0 || offset >= DaysPerWeek)
        return Qt::Sunday;
    // Inverse of columnForDayOfWeek; the shift by one is needed because days count from 1. With
    // Sunday first, offset 1 gives (7 - 1 + 1) % 7 + 1 = 1, Monday.
    return Qt::DayOfWeek((m_firstDay - 1 + offset) % DaysPerWeek + 1);
}

QDate RVNCalendarModel::firstShownDate() const
{
    const QDate first(m_shownYear, m_shownMonth, 1);
    if (!first.isValid())
        return QDate();
    // Days of the previous month before the first; a month starting in the first column
    // gets a whole week of them, so that the page always shows where it comes from.
    const int before = (first.dayOfWeek() - m_firstDay + DaysPerWeek) % DaysPerWeek;
    // With weeks starting on Monday, a month that begins on a Wednesday gives (3 - 1 + 7) % 7 = 2
    // days before it; one that begins on a Monday gives 0 and therefore a full 7.
    return first.addDays(-(before == 0 ? DaysPerWeek : before));
}

QDate RVNCalendarModel::cellDate(int row, int column) const
{
    const int week = row - firstRow();
    const int day = column - firstColumn();
    if (week < 0 || week >= Weeks || day < 0 || day >= DaysPerWeek)
        return QDate();
    // When the shown year and month form no date, the start is invalid and adding days keeps it
    // so: every cell is then without a date.
    return firstShownDate().addDays(week * DaysPerWeek + day);
}

// The reverse of cellDate. Both results are -1 unless the date lies on the shown page, which
// includes the days of the neighbouring months.
void RVNCalendarModel::dateCell(const QDate &date, int *row, int *column) const
{
    *row = -1;
    *column = -1;
    const QDate first = firstShownDate();
    if (!first.isValid() || !date.isValid())
        return;
    const qint64 days = first.daysTo(date);
    // Day 9 counted from the page's start, for example, lands in the second week (9 / 7 = 1) and
    // its third column (9 % 7 = 2).
    if (days < 0 || days >= Weeks * DaysPerWeek)
        return;
    *row = firstRow() + int(days / DaysPerWeek);
    *column = firstColumn() + int(days % DaysPerWeek);
}

bool RVNCalendarModel::isHeaderCell(int row, int column) const
{
    // The corner cell, where both headers meet, counts as a header too.
    return (m_weekNumbersShown && column == 0) || (m_horizontalHeaderFormat != NoHorizontalHeader && row == 0);
}

// --- content ---------------------------------------------------------------------------------

QString RVNCalendarModel::dayName(Qt::DayOfWeek day) const
{
    const QLocale locale = m_view ? m_view->locale() : QLocale();
    switch (m_horizontalHeaderFormat) {
    case SingleLetterDayNames: return locale.dayName(day, QLocale::NarrowFormat);
    case ShortDayNames: return locale.dayName(day, QLocale::ShortFormat);
    case LongDayNames: return locale.dayName(day, QLocale::LongFormat);
    case NoHorizontalHeader: break;
    }
    return QString();
}

// Builds the format in layers, each overriding the properties it shares with those before:
// palette, header format, weekday format, date format, and last the colours for dates out of range
// or outside the shown month. The order of the steps is therefore the precedence.
QTextCharFormat RVNCalendarModel::cellFormat(int row, int column) const
{
    QTextCharFormat format;
    QPalette palette;
    QPalette::ColorGroup group = QPalette::Active;
    if (m_view) {
        palette = m_view->palette();
        if (!m_view->isEnabled())
            group = QPalette::Disabled;
        else if (!m_view->isActiveWindow())
            group = QPalette::Inactive;
        format.setFont(m_view->font());
    }
    const bool header = isHeaderCell(row, column);
    format.setBackground(palette.brush(group, header ? QPalette::AlternateBase : QPalette::Base));
    format.setForeground(palette.brush(group, QPalette::Text));
    if (header)
        format.merge(m_headerFormat);

    // Done before the header return so that a weekday's format also reaches its name in the header
    // row. The week-number column lies at -1 and gets none.
    const int weekday = column - firstColumn();
    if (weekday >= 0 && weekday < DaysPerWeek) {
        const auto dayFormat = m_dayFormats.constFind(dayOfWeekForColumn(column));
        if (dayFormat != m_dayFormats.constEnd())
            format.merge(*dayFormat);
    }
    if (header)
        return format;

    const QDate date = cellDate(row, column);
    // A date without an entry yields an empty format, and merging that changes nothing.
    format.merge(m_dateFormats.value(date));
    // Set after the merge, so it replaces even a background given for this very date.
    if (!inRange(date))
        format.setBackground(palette.brush(group, QPalette::Window));
    if (date.month() != m_shownMonth)
        format.setForeground(palette.brush(QPalette::Disabled, QPalette::Text));
    return format;
}

QVariant RVNCalendarModel::displayValue(int row, int column) const
{
    const int week = row - firstRow();
    if (m_weekNumbersShown && column == 0 && week >= 0 && week < Weeks) {
        // A week is numbered by its Monday.
        const QDate monday = cellDate(row, columnForDayOfWeek(Qt::Monday));
        // With Sunday as first column, the row's Sunday belongs to the ISO week before the number
        // shown. Without a valid Monday the code falls through to the empty string at the end.
        if (monday.isValid())
            return monday.weekNumber();
    }
    const int weekday = column - firstColumn();
    if (m_horizontalHeaderFormat != NoHorizontalHeader && row == 0 && weekday >= 0 && weekday < DaysPerWeek)
        return dayName(dayOfWeekForColumn(column));
    const QDate date = cellDate(row, column);
    if (date.isValid())
        return date.day();
    return QString();
}

QVariant RVNCalendarModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::DisplayRole: return displayValue(index.row(), index.column());
    // Each format role builds the whole format anew. Nothing is cached, so a changed setting needs
    // only a repaint.
    case Qt::BackgroundRole: return cellFormat(index.row(), index.column()).background().color();
    case Qt::ForegroundRole: return cellFormat(index.row(), index.column()).foreground().color();
    case Qt::FontRole: return cellFormat(index.row(), index.column()).font();
    case Qt::ToolTipRole: return cellFormat(index.row(), index.column()).toolTip();
    default: return QVariant();
    }
}

Qt::ItemFlags RVNCalendarModel::flags(const QModelIndex &index) const
{
    const QDate date = cellDate(index.row(), index.column());
    // Dates out of range can be neither selected nor enabled. Header cells have no valid date and
    // keep the base flags.
    if (date.isValid() && !inRange(date))
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index);
}

// --- state -----------------------------------------------------------------------------------

void RVNCalendarModel::setDate(const QDate &date)
{
    // No signal is sent: no cell's text, format or flags depend on m_date.
    m_date = qBound(m_minimumDate, date, m_maximumDate);
}

void RVNCalendarModel::setMinimumDate(const QDate &date)
{
    if (!date.isValid() || date == m_minimumDate)
        return;
    m_minimumDate = date;
    // A minimum beyond the maximum takes the maximum along, so the range never turns over. With a
    // range from the 10th to the 20th, a new minimum on the 25th moves the maximum and m_date to
    // the 25th as well.
    m_maximumDate = qMax(m_maximumDate, date);
    m_date = qMax(m_date, date);
    gridChanged();
}

void RVNCalendarModel::setMaximumDate(const QDate &date)
{
    if (!date.isValid() || date == m_maximumDate)
        return;
    m_maximumDate = date;
    // The mirror image of setMinimumDate: an earlier maximum pulls the minimum and m_date down
    // with it.
    m_minimumDate = qMin(m_minimumDate, date);
    m_date = qMin(m_date, date);
    gridChanged();
}

void RVNCalendarModel::setRange(const QDate &min, const QDate &max)
{
    // The two ends may come in either order; m_date is then moved to the nearer end if it lies
    // outside.
    m_minimumDate = qMin(min, max);
    m_maximumDate = qMax(min, max);
    m_date = qBound(m_minimumDate, m_date, m_maximumDate);
    gridChanged();
}

void RVNCalendarModel::showMonth(int year, int month)
{
    // Moving to another month leaves m_date alone, even when it is no longer on the page.
    if (m_shownYear == year && m_shownMonth == month)
        return;
    m_shownYear = year;
    m_shownMonth = month;
    gridChanged();
}

void RVNCalendarModel::setFirstColumnDay(Qt::DayOfWeek day)
{
    if (m_firstDay == day)
        return;
    m_firstDay = day;
    gridChanged();
}

void RVNCalendarModel::setHorizontalHeaderFormat(HeaderFormat format)
{
    if (m_horizontalHeaderFormat == format)
        return;
    // The format decides whether row 0 is a header, and with it firstRow and rowCount. Adding or
    // dropping that row has to be announced to the views.
    const bool rowBefore = firstRow() == 1;
    const bool rowAfter = format != NoHorizontalHeader;
    // The row stays or stays away; at most its names change, which gridChanged reports.
    if (rowBefore == rowAfter) {
        m_horizontalHeaderFormat = format;
    } else if (rowAfter) {
        beginInsertRows(QModelIndex(), 0, 0);
        // Changed between begin and end because rowCount follows it at once: views must see the
        // old count before and the new one after.
        m_horizontalHeaderFormat = format;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_horizontalHeaderFormat = format;
        endRemoveRows();
    }
    gridChanged();
}

void RVNCalendarModel::setWeekNumbersShown(bool show)
{
    if (m_weekNumbersShown == show)
        return;
    if (show) {
        beginInsertColumns(QModelIndex(), 0, 0);
        // As with the header row, the flag changes columnCount and so belongs between the two
        // calls.
        m_weekNumbersShown = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 0, 0);
        m_weekNumbersShown = false;
        endRemoveColumns();
    }
    gridChanged();
}

void RVNCalendarModel::setHeaderFormat(const QTextCharFormat &format)
{
    m_headerFormat = format;
    gridChanged();
}

void RVNCalendarModel::setDayFormat(Qt::DayOfWeek day, const QTextCharFormat &format)
{
    m_dayFormats.insert(day, format);
    gridChanged();
}

void RVNCalendarModel::setDateFormat(const QDate &date, const QTextCharFormat &format)
{
    // Passing an invalid format is the way to drop a date's entry.
    if (format.isValid())
        m_dateFormats.insert(date, format);
    else
        m_dateFormats.remove(date);
    gridChanged();
}

void RVNCalendarModel::gridChanged()
{
    // Counted from the current settings, so call this after the members are changed and after any
    // insertion or removal has ended.
    const int rows = rowCount();
    const int columns = columnCount();
    // Starts at cell (0, 0) because the day names and week numbers are ordinary cells of the
    // table.
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}
