/*
 * Keeps the group's items in display order and starts a new layout when one of them changes.
 * Adding an item appends an action, with its button or widget if it has one, to m_items and calls
 * updateLayout(). That method places the widgets and fills m_size and m_lines, which sizeHint()
 * and paintEvent() then just read. Buttons report back through their callbacks, while separators
 * and foreign widgets are followed through their action's changed signal.
 */
#include "RibbonGroup.h"

#include "RibbonButton_p.h"
#include "RibbonMetrics_p.h"
#include "RibbonPage.h"

#include <QAction>
#include <QEvent>
#include <QPainter>

namespace ribbon {

RibbonGroup::RibbonGroup(const QString &title, RibbonPage *page)
    : QWidget(page)
    , m_title(title)
{
    updateLayout();
}

RibbonGroup::~RibbonGroup()
{
    // Buttons go first, so that deleting the actions owned here afterwards only reaches buttons
    // of other groups, never one of this half-destroyed group.
    const QVector<Item> items = std::exchange(m_items, {});
    for (const Item &item : items) {
        if (item.kind == Item::Button)
            delete item.widget;
    }
    // When the page itself is being destroyed, its children die in ~QWidget, where it no longer
    // counts as a RibbonPage. The cast then gives null and the page is not called.
    if (auto *page = qobject_cast<RibbonPage *>(parentWidget()))
        page->groupDestroyed(this);
}

void RibbonGroup::setTitle(const QString &title)
{
    m_title = title;
    updateLayout();
}

QAction *RibbonGroup::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu,
    QToolButton::ToolButtonPopupMode mode)
{
    auto *action = new QAction(icon, text, this);
    return addButton(action, style, menu, mode);
}

QAction *RibbonGroup::addAction(
    QAction *action, Qt::ToolButtonStyle style, QMenu *menu, QToolButton::ToolButtonPopupMode mode)
{
    if (!action)
        return nullptr;
    return addButton(action, style, menu, mode);
}

QAction *RibbonGroup::addButton(
    QAction *action, Qt::ToolButtonStyle style, QMenu *menu, QToolButton::ToolButtonPopupMode mode)
{
    auto *button = new RibbonButton(action, style, RibbonButton::Look::Group, this);
    if (menu)
        button->setMenu(menu);
    // Set after the menu, since the button checks for one when it applies the mode.
    button->setMenuPopupMode(mode);
    button->onActionChanged = [this](RibbonButton *b) { buttonChanged(b); };
    button->onActionRemoved = [this](RibbonButton *b) { buttonRemoved(b); };
    m_items.append({Item::Button, action, button});
    updateLayout();
    return action;
}

QAction *RibbonGroup::addSeparator()
{
    auto *action = new QAction(this);
    action->setSeparator(true);
    // No widget shows this action, so its signal is the one way to learn that the separator was
    // shown or hidden.
    connect(action, &QAction::changed, this, &RibbonGroup::updateLayout);
    m_items.append({Item::Separator, action, nullptr});
    updateLayout();
    return action;
}

QAction *RibbonGroup::addWidget(QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Reparenting hides the widget; updateLayout() shows it again at its place.
    widget->setParent(this);
    auto *action = new QAction(this);
    connect(action, &QAction::changed, this, [this, widget, action] {
        // Equal values mean that widget and action disagree, such as a hidden widget whose action
        // is visible. Other changes of the action need no layout.
        if (widget->isHidden() == action->isVisible())
            updateLayout();
    });
    m_items.append({Item::Widget, action, widget});
    updateLayout();
    return action;
}

void RibbonGroup::setControlsGrouping(bool grouping)
{
    m_grouping = grouping;
    updateLayout();
}

void RibbonGroup::setControlsCentering(bool centering)
{
    m_centering = centering;
    updateLayout();
}

QWidget *RibbonGroup::widgetForAction(QAction *action) const
{
    for (const Item &item : m_items) {
        // A separator has no widget, so its action gives null.
        if (item.action == action && item.widget)
            return item.widget;
    }
    return nullptr;
}

void RibbonGroup::buttonChanged(RibbonButton *button)
{
    // Most changes (enabled, checked) leave the place alone; only size and visibility move items.
    for (const Item &item : qAsConst(m_items)) {
        if (item.widget != button)
            continue;
        // The first test finds a button whose visibility no longer matches its action, the second
        // one whose needed size changed, for example through a longer text.
        if (button->isHidden() == item.action->isVisible() || (!button->isHidden() && itemSize(item) != button->size()))
            updateLayout();
        return;
    }
}

void RibbonGroup::buttonRemoved(RibbonButton *button)
{
    for (int i = 0; i < m_items.size(); ++i) {
        // Found by widget, because the button has already let go of its action. The item must be
        // gone before updateLayout(), or a button about to be deleted could be placed again.
        if (m_items.at(i).widget == button) {
            m_items.removeAt(i);
            break;
        }
    }
    // The button is inside its own event handler; it goes once that returns.
    button->hide();
    button->deleteLater();
    updateLayout();
}

QSize RibbonGroup::sizeHint() const
{
    return m_size;
}

void RibbonGroup::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateLayout();
}

void RibbonGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(metrics::lineColor());
    for (const QLine &line : qAsConst(m_lines))
        p.drawLine(line);
    // The divider to the next group, in the last pixel column, which updateLayout() adds to the
    // width.
    p.drawLine(width() - 1, 4, width() - 1, height() - 5);

    const QFontMetrics fm(font());
    const int titleH = metrics::titleHeight(fm);
    // A height of 0 means that no title is drawn.
    if (titleH > 0) {
        const QRect titleRect(0, height() - titleH - 2, width() - 1, titleH);
        p.setPen(isEnabled() ? QColor(96, 102, 110) : QColor(170, 174, 180));
        p.drawText(titleRect, Qt::AlignCenter, m_title);
    }
}

} // namespace ribbon
