// The month grid of RVNCalendarWidget: six week rows of seven weekday columns, plus an optional
// weekday header row and week-number column; maps cells to dates and gives each its format.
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
    static constexpr int RowCount = 6;
    static constexpr int ColumnCount = 7;

    // The selected date and the page start at date (the toolkit's grid starts at today).
    explicit RVNCalendarModel(const QDate &date, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The date of a cell; invalid for header cells and cells outside the grid.
    QDate cellDate(int row, int column) const;
    // The cell of a date on the shown page; (-1, -1) when the date is not on it.
    void dateCell(const QDate &date, int *row, int *column) const;
    QTextCharFormat cellFormat(int row, int column) const;

    int columnForDayOfWeek(Qt::DayOfWeek day) const;
    Qt::DayOfWeek dayOfWeekForColumn(int column) const;

    QDate date() const { return m_date; }
    // Clamped into the range.
    void setDate(const QDate &date);
    QDate minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDate &date);
    QDate maximumDate() const { return m_maximumDate; }
    void setMaximumDate(const QDate &date);
    void setRange(const QDate &min, const QDate &max);
    int shownYear() const { return m_shownYear; }
    int shownMonth() const { return m_shownMonth; }
    void showMonth(int year, int month);
    Qt::DayOfWeek firstDay() const { return m_firstDay; }
    void setFirstColumnDay(Qt::DayOfWeek day);
    HeaderFormat horizontalHeaderFormat() const { return m_horizontalHeaderFormat; }
    void setHorizontalHeaderFormat(HeaderFormat format);
    bool weekNumbersShown() const { return m_weekNumbersShown; }
    void setWeekNumbersShown(bool show);
    QTextCharFormat headerFormat() const { return m_headerFormat; }
    void setHeaderFormat(const QTextCharFormat &format);
    QMap<Qt::DayOfWeek, QTextCharFormat> dayFormats() const { return m_dayFormats; }
    void setDayFormat(Qt::DayOfWeek day, const QTextCharFormat &format);
    QTextCharFormat dateFormat(const QDate &date) const { return m_dateFormats.value(date); }
    void setDateFormat(const QDate &date, const QTextCharFormat &format);
    void setView(QAbstractItemView *view) { m_view = view; }
    int firstColumn() const { return m_firstColumn; }
    int firstRow() const { return m_firstRow; }

    // Signals every cell as changed.
    void internalUpdate();

private:
    QString dayName(Qt::DayOfWeek day) const;
    QDate firstCellDate() const;

    int m_firstColumn = 1;
    int m_firstRow = 1;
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
