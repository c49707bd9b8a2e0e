// Typed date entry over the calendar grid: printable keys open a small frame that shows the
// date being typed; Enter or a pause applies it, Escape drops it.
#pragma once

#include <QBasicTimer>
#include <QDate>
#include <QObject>

class QFrame;
class QLabel;
class RVNCalendarDateValidator;

class RVNCalendarTextNavigator : public QObject
{
    Q_OBJECT

public:
    explicit RVNCalendarTextNavigator(QObject *parent = nullptr);
    ~RVNCalendarTextNavigator() override;

    // The widget served; none disables the entry.
    QWidget *widget() const { return m_widget; }
    void setWidget(QWidget *widget) { m_widget = widget; }
    int dateEditAcceptDelay() const { return m_editDelay; }
    void setDateEditAcceptDelay(int delay) { m_editDelay = delay; }
    void setDate(const QDate &date) { m_date = date; }
    QDate date() const { return m_date; }
    // The frame while a date is being typed, else none.
    QFrame *entryFrame() const { return m_dateFrame; }
    QString entryText() const;

    bool eventFilter(QObject *o, QEvent *e) override;

Q_SIGNALS:
    void dateChanged(const QDate &date);
    void editingFinished();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    void applyDate();
    void updateDateLabel();
    void createDateLabel();
    void removeDateLabel();

    QLabel *m_dateText = nullptr;
    QFrame *m_dateFrame = nullptr;
    QBasicTimer m_acceptTimer;
    RVNCalendarDateValidator *m_dateValidator = nullptr;
    QWidget *m_widget = nullptr;
    int m_editDelay = 1500;
    QDate m_date;
};
