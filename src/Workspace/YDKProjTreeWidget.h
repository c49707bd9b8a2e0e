// The project tree of a project window: a tree widget with mouse tracking that lets its items be
// dragged and dropped. The window fills it and sets its look.
#pragma once

#include <QPoint>
#include <QTreeWidget>

class YDKProjTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit YDKProjTreeWidget(QWidget *parent = nullptr);
    ~YDKProjTreeWidget() override;

private:
    // The item under the last left-button press (the dragged item) and the item under the drop
    // position; the tree's drag and drop uses them.
    QTreeWidgetItem *m_pressedItem = nullptr;
    QTreeWidgetItem *m_dropTarget = nullptr;
    QPoint m_pressPos;
};
