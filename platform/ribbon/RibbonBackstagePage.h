// A page of the backstage view: a plain frame that pages of the program derive from.
#pragma once

#include <QWidget>

namespace ribbon {

class RibbonBackstagePage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBackstagePage(QWidget *parent = nullptr);
};

} // namespace ribbon
