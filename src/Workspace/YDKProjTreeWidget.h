// The project tree of a project window: a tree widget with mouse tracking that lets its items be
// dragged and dropped. The window fills it and sets its look. Typing over it finds templates and
// tables by name; dropping a user folder or a table onto a folder moves it on the document
// service and then in the tree.
#pragma once

#include <QPoint>
#include <QTreeWidget>

class YDKProjTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit YDKProjTreeWidget(QWidget *parent = nullptr);
    ~YDKProjTreeWidget() override;

    QTreeWidgetItem *pressedItem() const { return m_pressedItem; }
    void setPressedItem(QTreeWidgetItem *item) { m_pressedItem = item; }
    QTreeWidgetItem *dropTarget() const { return m_dropTarget; }
    QPoint pressPos() const { return m_pressPos; }

    // Moves dragged below target when the move is one the tree offers: a user folder (tree type
    // 3) onto any item outside its own subtree, or a table onto an item that is no table. The
    // item keeps its subtree, so node-map entries stay valid. The service is asked first; a
    // refusal shows "移动失败" and leaves the tree as it was. true when the item moved.
    bool moveNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

    // Finds the first template or table below the top-level item whose name contains text
    // (case-sensitive) and makes it current; "没有找到合适的模板或表格！" when there is none.
    void keyboardSearch(const QString &search) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The second press of a double click counts as a press of its own, so its release reports
    // a click too: the page's click timer, not the tree, decides what a double click is.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    // Drags from other widgets are refused; Qt's own moving of items is not used.
    void dropEvent(QDropEvent *event) override;

private:
    bool searchChildren(QTreeWidgetItem *item, const QString &text);

    // The item under the last left-button press (the dragged item) and the item under the drop
    // position; the tree's drag and drop uses them.
    QTreeWidgetItem *m_pressedItem = nullptr;
    QTreeWidgetItem *m_dropTarget = nullptr;
    QPoint m_pressPos;
};
