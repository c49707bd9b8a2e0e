// The library's month calendar: a fixed 251 x 266 panel with a navigation bar (month arrows,
// year button and spin box, month combo box, close button), a weekday head and the six-week
// grid. Built around a given date-time; every date the user moves to is also handed on through
// passDateToEdit, so a date field can follow the calendar.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <memory>

class QTextCharFormat;
class RVNCalendarWidgetPrivate;

class RVNCalendarWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate)
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate)
    Q_PROPERTY(Qt::DayOfWeek firstDayOfWeek READ firstDayOfWeek WRITE setFirstDayOfWeek)
    Q_PROPERTY(bool gridVisible READ isGridVisible WRITE setGridVisible)
    Q_PROPERTY(SelectionMode selectionMode READ selectionMode WRITE setSelectionMode)
    Q_PROPERTY(
        HorizontalHeaderFormat horizontalHeaderFormat READ horizontalHeaderFormat WRITE setHorizontalHeaderFormat)
    Q_PROPERTY(VerticalHeaderFormat verticalHeaderFormat READ verticalHeaderFormat WRITE setVerticalHeaderFormat)
    Q_PROPERTY(bool navigationBarVisible READ isNavigationBarVisible WRITE setNavigationBarVisible)
    Q_PROPERTY(bool dateEditEnabled READ isDateEditEnabled WRITE setDateEditEnabled)
    Q_PROPERTY(int dateEditAcceptDelay READ dateEditAcceptDelay WRITE setDateEditAcceptDelay)

public:
    enum HorizontalHeaderFormat { NoHorizontalHeader, SingleLetterDayNames, ShortDayNames, LongDayNames };
    Q_ENUM(HorizontalHeaderFormat)
    enum VerticalHeaderFormat { NoVerticalHeader, ISOWeekNumbers };
    Q_ENUM(VerticalHeaderFormat)
    enum SelectionMode { NoSelection, SingleSelection };
    Q_ENUM(SelectionMode)

    explicit RVNCalendarWidget(const QDateTime &dateTime, QWidget *parent = nullptr);
    ~RVNCalendarWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QDate selectedDate() const;
    int yearShown() const;
    int monthShown() const;
    QDate minimumDate() const;
    void setMinimumDate(const QDate &date);
    QDate maximumDate() const;
    void setMaximumDate(const QDate &date);
    Qt::DayOfWeek firstDayOfWeek() const;
    void setFirstDayOfWeek(Qt::DayOfWeek dayOfWeek);
    bool isGridVisible() const;
    SelectionMode selectionMode() const;
    void setSelectionMode(SelectionMode mode);
    HorizontalHeaderFormat horizontalHeaderFormat() const;
    void setHorizontalHeaderFormat(HorizontalHeaderFormat format);
    VerticalHeaderFormat verticalHeaderFormat() const;
    void setVerticalHeaderFormat(VerticalHeaderFormat format);
    bool isNavigationBarVisible() const;
    bool isDateEditEnabled() const;
    void setDateEditEnabled(bool enable);
    int dateEditAcceptDelay() const;
    void setDateEditAcceptDelay(int delay);

    // Text and background of Monday to Friday, and of Saturday and Sunday.
    void setWeekdayColors(const QColor &text, const QColor &background);
    void setWeekendColors(const QColor &text, const QColor &background);

public Q_SLOTS:
    void setSelectedDate(const QDate &date);
    void setDateRange(const QDate &min, const QDate &max);
    void setCurrentPage(int year, int month);
    void setGridVisible(bool show);
    void setNavigationBarVisible(bool visible);
    void showNextMonth();
    void showPreviousMonth();
    void showNextYear();
    void showPreviousYear();
    void showSelectedDate();
    void showToday();
    // Selects the date of a date field's new value.
    void dateTimeChanged(const QDateTime &dateTime);

Q_SIGNALS:
    void selectionChanged();
    void clicked(const QDate &date);
    void activated(const QDate &date);
    void currentPageChanged(int year, int month);
    // Every date the user moves to in the grid, as requested, before clamping into the range.
    void passDateToEdit(const QDate &date);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const;

private Q_SLOTS:
    void _q_slotShowDate(const QDate &date);
    void _q_slotChangeDate(const QDate &date);
    void _q_slotChangeDate(const QDate &date, bool changeMonth);
    void _q_slotPassDateToEdit(const QDate &date, bool changeMonth);
    void _q_editingFinished();
    void _q_prevMonthClicked();
    void _q_nextMonthClicked();
    void _q_yearEditingFinished();
    void _q_yearClicked();
    void _q_monthChanged(int index);

private:
    friend class RVNCalendarWidgetPrivate;
    std::unique_ptr<RVNCalendarWidgetPrivate> d;
};
