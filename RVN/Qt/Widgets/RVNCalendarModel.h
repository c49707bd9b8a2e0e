// The month page of RVNCalendarWidget as a table: six weeks of seven days, plus a weekday-name
// row and a week-number column while they are switched on. Maps cells to dates and gives each
// cell its text and its character format.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QMap>
#include <QTextCharFormat>

class QAbstractItemView;

class RVNCalendarModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum HeaderFormat { NoHorizontalHeader = 0, SingleLetterDayNames = 1, ShortDayNames = 2, LongDayNames = 3 };
    static constexpr int Weeks = 6;
    static constexpr int DaysPerWeek = 7;

    // Selects date and shows its month.
    explicit RVNCalendarModel(const QDate &date, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Dates outside the range have no flags: they can be neither selected nor clicked.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The date of a cell; invalid for header cells and cells outside the grid.
    QDate cellDate(int row, int column) const;
    // The cell of a date on the shown page; (-1, -1) when the date is not on it.
    void dateCell(const QDate &date, int *row, int *column) const;
    // The cell's look in the view's palette and font, with the header, weekday and date
    // formats merged in.
    QTextCharFormat cellFormat(int row, int column) const;

    // -1 for a value that is no weekday.
    int columnForDayOfWeek(Qt::DayOfWeek day) const;
    // Sunday for a column that is no weekday column.
    Qt::DayOfWeek dayOfWeekForColumn(int column) const;

    QDate date() const { return m_date; }
    // Clamped into the range.
    void setDate(const QDate &date);
    QDate minimumDate() const { return m_minimumDate; }
    // An invalid date is ignored; the maximum and the selected date rise to a later minimum.
    void setMinimumDate(const QDate &date);
    QDate maximumDate() const { return m_maximumDate; }
    // An invalid date is ignored; the minimum and the selected date fall to an earlier maximum.
    void setMaximumDate(const QDate &date);
    // Swaps the ends given in the wrong order and clamps the selected date into the range.
    void setRange(const QDate &min, const QDate &max);
    int shownYear() const { return m_shownYear; }
    int shownMonth() const { return m_shownMonth; }
    void showMonth(int year, int month);
    Qt::DayOfWeek firstDay() const { return m_firstDay; }
    void setFirstColumnDay(Qt::DayOfWeek day);
    HeaderFormat horizontalHeaderFormat() const { return m_horizontalHeaderFormat; }
    // Inserts or removes the weekday-name row (row 0).
    void setHorizontalHeaderFormat(HeaderFormat format);
    bool weekNumbersShown() const { return m_weekNumbersShown; }
    // Inserts or removes the week-number column (column 0).
    void setWeekNumbersShown(bool show);
    void setHeaderFormat(const QTextCharFormat &format);
    void setDayFormat(Qt::DayOfWeek day, const QTextCharFormat &format);
    // An invalid format removes the date's own format.
    void setDateFormat(const QDate &date, const QTextCharFormat &format);
    // The view whose palette, font, locale and state the cells take; not owned.
    void setView(QAbstractItemView *view) { m_view = view; }

    // Grid column of the first weekday and grid row of the first week: 1 while a header
    // column or row is shown before them, else 0.
    int firstColumn() const { return m_weekNumbersShown ? 1 : 0; }
    int firstRow() const { return m_horizontalHeaderFormat != NoHorizontalHeader ? 1 : 0; }

private:
    // The date in the first week's first weekday column.
    QDate firstShownDate() const;
    bool isHeaderCell(int row, int column) const;
    bool inRange(const QDate &date) const { return date >= m_minimumDate && date <= m_maximumDate; }
    QVariant displayValue(int row, int column) const;
    QString dayName(Qt::DayOfWeek day) const;
    void gridChanged();

    QDate m_date;
    QDate m_minimumDate;
    QDate m_maximumDate;
    int m_shownYear;
    int m_shownMonth;
    Qt::DayOfWeek m_firstDay;
    HeaderFormat m_horizontalHeaderFormat = ShortDayNames;
    bool m_weekNumbersShown = true;
    QMap<Qt::DayOfWeek, QTextCharFormat> m_dayFormats;
    QMap<QDate, QTextCharFormat> m_dateFormats;
    QTextCharFormat m_headerFormat;
    QAbstractItemView *m_view = nullptr;
};
