// Private part of RVNCalendarWidget: its parts and the steps the public operations share.
#pragma once

#include <QDateTime>
#include <QSize>

class QComboBox;
class QEvent;
class QItemSelectionModel;
class QLabel;
class QObject;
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

    // Building, in the order the constructor runs them.
    void createGrid(const QDate &date);
    void buildNavigationBar();
    QWidget *buildWeekdayHead();
    void assembleBody();
    void connectParts();

    // Pages, the current cell and the selection.
    void showPage(int year, int month);
    void refreshNavigationBar();
    void refreshMonthArrows();
    void refreshArrowIcons();
    // Selects the selected date's cell when it is on the page, and nothing otherwise.
    void refreshSelection();
    // Makes date's cell current, without selecting it, when it is on the page.
    void markCurrent(const QDate &date);
    // Clamps date into the range, shows its page and makes it current.
    void moveToDate(const QDate &date);
    QDate currentCellDate() const;
    // The selected date changed: the grid, the typed entry and the listeners follow.
    void selectionMoved();
    // The range changed, and with it maybe the selected date, which was before.
    void rangeChanged(const QDate &before);
    // Typed date entry on the grid, while date editing is on and dates can be selected.
    void setTypingEnabled(bool enable);

    // Year editing: the spin box stands in for the year button.
    void beginYearEdit();
    void endYearEdit();
    bool pressOutsideYearEdit(QObject *watched, QEvent *event) const;

    // Size hint parts; the hint is cached until one of its inputs changes.
    QSize cellSizeHint() const;
    QSize navigationBarSizeHint() const;
    void sizeHintChanged();

    RVNCalendarWidget *q;
    QDateTime dateTime; // the value the calendar was built around
    RVNCalendarModel *model = nullptr;
    RVNCalendarView *view = nullptr;
    RVNCalendarDelegate *delegate = nullptr;
    QItemSelectionModel *selection = nullptr;
    RVNCalendarTextNavigator *navigator = nullptr;
    bool dateEditEnabled = false;

    QWidget *navBarBackground = nullptr;
    QPushButton *prevMonth = nullptr;
    QPushButton *nextMonth = nullptr;
    RVNCalToolButton *yearButton = nullptr;
    QSpinBox *yearEdit = nullptr;
    QLabel *yearText = nullptr;
    QSpacerItem *spaceHolder = nullptr; // keeps the year button's room while the spin box shows
    QComboBox *monthCombo = nullptr;
    QPushButton *closeButton = nullptr;
    bool navBarVisible = true;
    QWidget *weekdayHead = nullptr;

    mutable QSize cachedSizeHint;
    Qt::FocusPolicy oldFocusPolicy = Qt::StrongFocus; // the calendar's, while the year is typed
};
