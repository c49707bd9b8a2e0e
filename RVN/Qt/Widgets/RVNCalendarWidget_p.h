// Private part of RVNCalendarWidget.
#pragma once

#include <QDateTime>
#include <QSize>

class QComboBox;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QWidget;
class RVNCalToolButton;
class RVNCalendarDelegate;
class RVNCalendarModel;
class RVNCalendarTextNavigator;
class RVNCalendarView;
class RVNCalendarWidget;

class RVNCalendarWidgetPrivate
{
public:
    explicit RVNCalendarWidgetPrivate(RVNCalendarWidget *q)
        : q(q)
    {
    }

    void buildNavigationBar();
    QWidget *buildWeekdayHead();
    void showPage(int year, int month);
    void refreshNavigationBar();
    void refreshMonthArrows();
    void refreshArrowIcons();
    void refreshSelection();
    void moveToDate(const QDate &date);
    QDate currentCellDate() const;
    void setNavigatorEnabled(bool enable);
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const;

    RVNCalendarWidget *q;
    QDateTime dateTime; // the value the calendar was built around
    QWidget *weekdayHead = nullptr;

    RVNCalendarModel *model = nullptr;
    RVNCalendarView *view = nullptr;
    RVNCalendarDelegate *delegate = nullptr;
    QItemSelectionModel *selection = nullptr;
    RVNCalendarTextNavigator *navigator = nullptr;
    bool dateEditEnabled = false;
    QPushButton *nextMonth = nullptr;
    QPushButton *prevMonth = nullptr;
    QPushButton *closeButton = nullptr;
    QComboBox *monthCombo = nullptr;
    RVNCalToolButton *yearButton = nullptr;
    QSpinBox *yearEdit = nullptr;
    QWidget *navBarBackground = nullptr;
    QSpacerItem *spaceHolder = nullptr;
    QLabel *yearText = nullptr;
    bool navBarVisible = true;
    mutable QSize cachedSizeHint;
    Qt::FocusPolicy oldFocusPolicy = Qt::StrongFocus;
};
