#include "YDKDateWidget.h"

YDKDateWidget::YDKDateWidget(QWidget *parent)
    : RVNCalendarWidget(QDateTime::currentDateTime(), parent)
{
    setAttribute(Qt::WA_ShowModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &RVNCalendarWidget::clicked, this, &YDKDateWidget::confirmDate);
    connect(this, &RVNCalendarWidget::clicked, this, &QWidget::close);
}

void YDKDateWidget::resizeEvent(QResizeEvent *event)
{
    RVNCalendarWidget::resizeEvent(event);
    raise();
}
