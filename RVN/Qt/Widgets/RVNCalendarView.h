// The table view of RVNCalendarWidget's grid. It never moves its own cursor: keys, the wheel
// and the mouse become requests for dates, which the calendar carries out.
#pragma once

#include <QDate>
#include <QTableView>

class RVNCalendarModel;

class RVNCalendarView : public QTableView
{
    Q_OBJECT

public:
    explicit RVNCalendarView(QWidget *parent = nullptr);

    // While set (the calendar's selection mode NoSelection) keys, cursor moves and mouse
    // buttons do nothing; the wheel still turns the page.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    // The page of date should be shown.
    void showDate(const QDate &date);
    // date should be selected (and its page shown when changeMonth is set).
    void changeDate(const QDate &date, bool changeMonth);
    void clicked(const QDate &date);
    void editingFinished();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Divides the view among its rows and columns exactly. Stretched by its headers, no section
    // went below the style's smallest, and the last column ran past the view's edge.
    void fitSections();
    // Null while the view shows some other model; it then behaves as a plain table view.
    RVNCalendarModel *calendarModel() const;
    QDate currentDate() const;
    // The date under pos when it can be picked (inside the range); invalid otherwise.
    QDate pickableDateAt(const QPoint &pos) const;
    void markCurrent(const QDate &date);
    // The date a cursor key asks for, seen from from; false for moves the grid ignores.
    static bool dateForMove(CursorAction action, const QDate &from, bool rightToLeft, QDate *to);
    bool activatesOnSingleClick() const;

    bool m_readOnly = false;
    // A left press landed on a pickable date; the release there picks the date under it.
    bool m_validDateClicked = false;
};
