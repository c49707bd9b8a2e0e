/*
 * Draws the button's panel itself, leaves label and arrows to the style, and reports changes of
 * the action to the owner. Making the action the default action also adds it to the button, so its
 * changes and its removal arrive in actionEvent(). There QToolButton updates first, then the
 * pop-up mode, and the owner's callback comes last.
 */
#include "RibbonButton_p.h"

#include "RibbonMetrics_p.h"

#include <QAction>
#include <QActionEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace ribbon {

RibbonButton::RibbonButton(QAction *action, Qt::ToolButtonStyle style, Look look, QWidget *parent)
    : QToolButton(parent)
    , m_action(action)
    , m_look(look)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(style);
    const int icon = style == Qt::ToolButtonTextUnderIcon ? metrics::kLargeIcon : metrics::kSmallIcon;
    setIconSize(QSize(icon, icon));
    setDefaultAction(action);
}

void RibbonButton::setMenuPopupMode(QToolButton::ToolButtonPopupMode mode)
{
    m_menuMode = mode;
    applyPopupMode();
}

void RibbonButton::applyPopupMode()
{
    const bool hasMenu = menu() || (m_action && m_action->menu());
    // m_menuMode is kept while there is no menu, so it takes effect once the action gets one and
    // reports a change.
    setPopupMode(hasMenu ? m_menuMode : QToolButton::DelayedPopup);
}

void RibbonButton::actionEvent(QActionEvent *event)
{
    // The base class takes over the new text and icon first, so the owner's layout measures the
    // updated button.
    QToolButton::actionEvent(event);
    if (event->action() != m_action)
        return;
    if (event->type() == QEvent::ActionChanged) {
        applyPopupMode();
        if (onActionChanged)
            onActionChanged(this);
    } else if (event->type() == QEvent::ActionRemoved) {
        // Cleared before the callback, so the owner sees a null action() and does not touch one
        // that may be in destruction. The owner must not delete the button directly here, as this
        // handler is still running.
        m_action = nullptr;
        if (onActionRemoved)
            onActionRemoved(this);
    }
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);

    const bool enabled = opt.state & QStyle::State_Enabled;
    const bool hover = enabled && (opt.state & QStyle::State_MouseOver);
    const bool down = enabled && (opt.state & QStyle::State_Sunken);
    const bool checked = opt.state & QStyle::State_On;
    const QColor accent = metrics::accentColor();

    // Stays invalid for an idle button, which then gets no panel.
    QColor fill;
    if (m_look == Look::TitleBar) {
        if (down)
            fill = QColor(255, 255, 255, 90);
        else if (hover || checked)
            fill = QColor(255, 255, 255, 50);
    } else {
        // The order sets the priority: pressed, checked, then hovered. Pressed and hovered are
        // already false for a disabled button.
        if (down)
            fill = QColor::fromHsv(accent.hue(), 70, 235);
        else if (checked && !enabled)
            fill = QColor(228, 230, 233);
        else if (checked)
            fill = QColor::fromHsv(accent.hue(), hover ? 60 : 45, 245);
        else if (hover)
            fill = QColor::fromHsv(accent.hue(), 25, 252);
    }
    if (fill.isValid()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_look == Look::TitleBar ? Qt::NoPen : QPen(fill.darker(115)));
        p.setBrush(fill);
        // Half a pixel inwards puts the one-pixel outline on whole pixels, so it stays sharp and
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (hover && opt.features & QStyleOptionToolButton::MenuButtonPopup) {
            // The line between the part that triggers and the part that opens the menu.
            const QRect menu = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
            p.setPen(fill.darker(115));
            p.drawLine(menu.topLeft(), menu.bottomLeft());
        }
    }

    // The style draws label and arrows only; the panel above is ours.
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
    opt.activeSubControls = QStyle::SC_None;
    if (m_look == Look::TitleBar)
        opt.palette.setColor(QPalette::ButtonText, Qt::white);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
}

} // namespace ribbon
