// A titled group of tool buttons and widgets on a ribbon page. The group lays its items out in
// columns of large buttons and stacks of up to three small ones, or in one or two rows when its
// controls are grouped; buttons follow their actions live.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class QMenu;

namespace ribbon {

class RibbonButton;
class RibbonPage;

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, RibbonPage *page);
    ~RibbonGroup() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // A new action owned by the group, shown as a button. A menu is shown by the button and
    // stays its owner's.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
        QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    // Shows an action owned elsewhere; deleting that action removes its button.
    QAction *addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
        QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    QAction *addSeparator();
    // The group takes the widget; the returned action shows and hides it.
    QAction *addWidget(QWidget *widget);

    bool isControlsGrouping() const { return m_grouping; }
    void setControlsGrouping(bool grouping);
    bool isControlsCentering() const { return m_centering; }
    void setControlsCentering(bool centering);

    // The button or widget that shows the action here, or null (for tests).
    QWidget *widgetForAction(QAction *action) const;

    QSize sizeHint() const override;
    // Places the items again; the page follows when the group's width changes.
    void updateLayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item
    {
        enum Kind { Button, Widget, Separator };
        Kind kind;
        QPointer<QAction> action;
        QWidget *widget = nullptr;
    };
    struct Placement;

    QAction *addButton(QAction *action, Qt::ToolButtonStyle style, QMenu *menu, QToolButton::ToolButtonPopupMode mode);
    void buttonChanged(RibbonButton *button);
    void buttonRemoved(RibbonButton *button);
    bool isShown(const Item &item) const;
    bool isLarge(const Item &item) const;
    QSize itemSize(const Item &item) const;
    int layoutColumns(QVector<Placement> &out, int contentTop);
    int layoutRows(QVector<Placement> &out, int contentTop);

    QString m_title;
    QVector<Item> m_items;
    QVector<QLine> m_lines;
    QSize m_size;
    bool m_grouping = false;
    bool m_centering = false;
};

} // namespace ribbon
