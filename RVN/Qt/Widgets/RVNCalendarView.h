// The table view of RVNCalendarWidget's grid: turns keys, the wheel and the mouse into date
// requests instead of moving its own cursor.
#pragma once

#include <QDate>
#include <QTableView>

class RVNCalendarModel;

class RVNCalendarView : public QTableView
{
    Q_OBJECT

public:
    explicit RVNCalendarView(QWidget *parent = nullptr);

    // While set (selection mode NoSelection) keys, cursor moves and mouse buttons do nothing.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    void showDate(const QDate &date);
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

private:
    RVNCalendarModel *calendarModel() const;
    // The date under the mouse when it lies inside the range; invalid otherwise.
    QDate dateAt(const QPoint &pos) const;
    void makeCurrent(const QDate &date);

    bool m_readOnly = false;
    bool m_validDateClicked = false;
};
