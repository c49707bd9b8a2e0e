// One page of the ribbon bar: a row of groups under the page's tab. Before a user's click on
// the tab makes the page current, `activating` lets a handler refuse it.
#pragma once

#include <QVector>
#include <QWidget>

#include <functional>

namespace ribbon {

class RibbonGroup;

class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(const QString &title, QWidget *parent = nullptr);
    ~RibbonPage() override;

    QString title() const { return m_title; }

    RibbonGroup *addGroup(const QString &title);
    int groupCount() const { return m_groups.size(); }
    // Null outside 0..groupCount()-1.
    RibbonGroup *group(int index) const;
    // Deletes every group with its buttons, widgets and the actions it owns.
    void clearGroups();

    QSize sizeHint() const override;
    void updateLayout();

    // Told when the page's width or enabled state changes (the bar re-places and repaints).
    std::function<void()> onChanged;

signals:
    // Emitted on every user click on the page's enabled tab, before it becomes current.
    void activating(bool &accept);

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class RibbonGroup;
    void groupDestroyed(RibbonGroup *group);

    QString m_title;
    QVector<RibbonGroup *> m_groups;
    QSize m_size;
};

} // namespace ribbon
