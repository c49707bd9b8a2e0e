// The small tool bar left of the tabs; hidden while it has no actions.
#pragma once

#include <QToolBar>

namespace ribbon {

class RibbonQuickAccessBar : public QToolBar
{
    Q_OBJECT
public:
    explicit RibbonQuickAccessBar(QWidget *parent = nullptr);

protected:
    void actionEvent(QActionEvent *event) override;
};

} // namespace ribbon
