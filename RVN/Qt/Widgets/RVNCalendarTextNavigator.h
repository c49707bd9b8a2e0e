// Typed date entry over the calendar grid: a printable key opens a small frame that shows the
// date being typed; Enter or a pause in typing applies it, Escape drops it. Installed as an
// event filter on the grid view while the calendar allows typing.
#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

#include <memory>

class QFrame;
class QKeyEvent;

class RVNCalendarTextNavigator : public QObject
{
    Q_OBJECT

public:
    explicit RVNCalendarTextNavigator(QObject *parent = nullptr);
    ~RVNCalendarTextNavigator() override;

    // The widget the frame is centred over, whose locale gives the date format; none: keys
    // pass untouched.
    QWidget *widget() const { return m_widget; }
    void setWidget(QWidget *widget) { m_widget = widget; }
    // Milliseconds without a key after which the typed date is applied.
    int dateEditAcceptDelay() const { return m_acceptDelay; }
    void setDateEditAcceptDelay(int delay) { m_acceptDelay = delay; }
    // The date typing starts from, and the last one applied.
    QDate date() const { return m_date; }
    void setDate(const QDate &date) { m_date = date; }
    // The frame while a date is being typed, else none.
    QFrame *entryFrame() const;
    // The typed date as shown in the frame (rich text); empty without a frame.
    QString entryText() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void dateChanged(const QDate &date);
    void editingFinished();

private:
    struct Entry;
    void typeKey(QKeyEvent *event);
    void applyTypedDate();
    void closeEntry();

    std::unique_ptr<Entry> m_entry;
    QTimer m_acceptTimer;
    QWidget *m_widget = nullptr;
    int m_acceptDelay = 1500;
    QDate m_date;
};
