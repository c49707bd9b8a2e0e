// The flat tool button that shows one action in a group, the title-bar area or the quick-access
// bar. It follows its action (Qt does that for the default action) and tells its owner when the
// action changed or went away, so the owner can lay out again.
#pragma once

#include <QToolButton>

#include <functional>

namespace ribbon {

class RibbonButton : public QToolButton
{
public:
    enum class Look { Group, TitleBar };

    RibbonButton(QAction *action, Qt::ToolButtonStyle style, Look look, QWidget *parent);

    QAction *action() const { return m_action; }
    bool isLarge() const { return toolButtonStyle() == Qt::ToolButtonTextUnderIcon; }
    // The pop-up mode used while the button has a menu; without one it is a plain button.
    void setMenuPopupMode(QToolButton::ToolButtonPopupMode mode);

    // Called after each change of the action, and once when the action is deleted or removed.
    std::function<void(RibbonButton *)> onActionChanged;
    std::function<void(RibbonButton *)> onActionRemoved;

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPopupMode();

    QAction *m_action;
    Look m_look;
    QToolButton::ToolButtonPopupMode m_menuMode = QToolButton::MenuButtonPopup;
};

} // namespace ribbon
