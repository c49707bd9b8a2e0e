#include "YDKDateWidget.h"

#include <QKeyEvent>
#include <QTableView>

YDKDateWidget::YDKDateWidget(QWidget *parent)
    : RVNCalendarWidget(QDateTime::currentDateTime(), parent)
{
    setAttribute(Qt::WA_ShowModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &RVNCalendarWidget::clicked, this, &YDKDateWidget::confirmDate);
    connect(this, &RVNCalendarWidget::clicked, this, &QWidget::close);
    // Return on the grid picks the focused date as a click does.
    connect(this, &RVNCalendarWidget::activated, this, &YDKDateWidget::confirmDate);
    connect(this, &RVNCalendarWidget::activated, this, &QWidget::close);
    // Space picks too. Unfiltered, it would open the typed-date entry, which shows the date in
    // the system's (English) short format.
    if (auto *grid = findChild<QTableView *>())
        grid->installEventFilter(this);
}

void YDKDateWidget::resizeEvent(QResizeEvent *event)
{
    RVNCalendarWidget::resizeEvent(event);
    raise();
}

void YDKDateWidget::keyPressEvent(QKeyEvent *event)
{
    // The calendar takes Esc first when it ends its year entry; otherwise Esc closes the pop-up
    // and nothing is written.
    event->accept();
    RVNCalendarWidget::keyPressEvent(event);
    if (!event->isAccepted() && event->matches(QKeySequence::Cancel)) {
        event->accept();
        close();
    }
}

bool YDKDateWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        if (event->type() == QEvent::KeyPress)
            emit activated(selectedDate());
        return true;
    }
    return RVNCalendarWidget::eventFilter(watched, event);
}
