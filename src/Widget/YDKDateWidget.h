// The calendar pop-up of a date cell: modal by attribute, frameless, deleted on close; a clicked
// date, or the focused one on Return or Space, is handed on through confirmDate and closes it;
// Esc closes it without a date.
#pragma once

#include "RVNCalendarWidget.h"

class YDKDateWidget : public RVNCalendarWidget
{
    Q_OBJECT
public:
    explicit YDKDateWidget(QWidget *parent = nullptr);

signals:
    void confirmDate(const QDate &date);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
