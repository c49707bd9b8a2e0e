/*
 * Paints a flat button in a shade of the accent colour and toggles the backstage view it was
 * given. The view is held by a QPointer, so once it is deleted a click does nothing.
 */
#include "RibbonSystemButton.h"

#include "RibbonBackstageView.h"
#include "RibbonMetrics_p.h"

#include <QPainter>
#include <QStyleOptionToolButton>

namespace ribbon {

RibbonSystemButton::RibbonSystemButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &RibbonSystemButton::toggleBackstage);
}

void RibbonSystemButton::toggleBackstage()
{
    if (!m_backstage)
        return;
    // A visible view is hidden only if it does not prevent closing; otherwise the click has no
    // effect.
    if (!m_backstage->isVisible())
        m_backstage->show();
    else if (!m_backstage->isClosePrevented())
        m_backstage->hide();
}

void RibbonSystemButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    QColor fill = metrics::accentColor().darker(125);
    // Pressed is tested before hover, because a pressed button is usually under the mouse as well.
    if (opt.state & QStyle::State_Sunken)
        fill = fill.darker(115);
    else if (opt.state & QStyle::State_MouseOver)
        fill = fill.lighter(115);
    p.fillRect(rect(), fill);

    QRect content = rect().adjusted(6, 0, -6, 0);
    if (toolButtonStyle() != Qt::ToolButtonTextOnly && !icon().isNull()) {
        // Leaves at least 3 px above and below: a button 26 px high limits the icon to 20 by 20.
        const QSize size = iconSize().boundedTo(QSize(height() - 6, height() - 6));
        const QPixmap pixmap = icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const int left
            = toolButtonStyle() == Qt::ToolButtonIconOnly ? content.center().x() - size.width() / 2 : content.left();
        p.drawPixmap(left, (height() - size.height()) / 2, pixmap);
        // The text gets the space that starts 4 px after the icon.
        content.setLeft(left + size.width() + 4);
        if (toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
    }
    p.setPen(isEnabled() ? Qt::white : QColor(255, 255, 255, 120));
    p.drawText(content, Qt::AlignCenter, text());
}

} // namespace ribbon
