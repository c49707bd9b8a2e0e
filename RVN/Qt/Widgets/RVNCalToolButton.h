// The year button of the calendar's navigation bar: a tool button whose text takes the
// highlighted-text colour unless the mouse is over it or it is down.
#pragma once

#include <QToolButton>

class RVNCalToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit RVNCalToolButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};
