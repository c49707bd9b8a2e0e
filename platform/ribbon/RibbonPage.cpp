/*
 * Lines the groups up from left to right and keeps the resulting size as the size hint. Adding,
 * clearing or losing a group leads to updateLayout(), which tells the owner through onChanged only
 * if the size differs.
 */
#include "RibbonPage.h"

#include "RibbonGroup.h"
#include "RibbonMetrics_p.h"

#include <QEvent>

namespace ribbon {

RibbonPage::RibbonPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    updateLayout();
}

RibbonPage::~RibbonPage()
{
    // Clearing the groups lays the page out again, which would otherwise call the owner about a
    // page that is being destroyed.
    onChanged = nullptr;
    clearGroups();
}

RibbonGroup *RibbonPage::addGroup(const QString &title)
{
    auto *group = new RibbonGroup(title, this);
    m_groups.append(group);
    group->show();
    updateLayout();
    return group;
}

RibbonGroup *RibbonPage::group(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index) : nullptr;
}

void RibbonPage::clearGroups()
{
    // Each group leaves the list before its deletion, so groupDestroyed() finds nothing to remove
    // for it.
    while (!m_groups.isEmpty())
        delete m_groups.takeLast();
    updateLayout();
}

void RibbonPage::groupDestroyed(RibbonGroup *group)
{
    if (m_groups.removeOne(group))
        updateLayout();
}

QSize RibbonPage::sizeHint() const
{
    return m_size;
}

void RibbonPage::updateLayout()
{
    int x = 0;
    for (RibbonGroup *group : qAsConst(m_groups)) {
        group->move(x, 0);
        x += group->width();
    }
    const QSize size(x, metrics::groupHeight(QFontMetrics(font())));
    if (size != m_size) {
        m_size = size;
        updateGeometry();
        if (onChanged)
            onChanged();
    }
}

void RibbonPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && onChanged)
        onChanged();
}

} // namespace ribbon
