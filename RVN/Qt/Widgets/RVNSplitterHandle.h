// The handle in front of each pane of an RVNSplitter; dragging it moves the panes' border.
#pragma once

#include <QWidget>

class RVNSplitter;

class RVNSplitterHandle : public QWidget
{
    Q_OBJECT

public:
    RVNSplitterHandle(Qt::Orientation orientation, RVNSplitter *parent);
    ~RVNSplitterHandle() override;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const;
    bool opaqueResize() const;
    RVNSplitter *splitter() const;

    QSize sizeHint() const override;

protected:
    // Moves the splitter's border at this handle to pos (mirrored for right-to-left).
    void moveSplitter(int pos);
    int closestLegalPosition(int pos);

    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Horizontal right-to-left splitters count positions from the right.
    bool mirrored() const;
    int dragPosition(const QMouseEvent *e) const;

    RVNSplitter *m_splitter;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_grip = 0; // where the press met the handle, along the splitter
    bool m_hover = false;
    bool m_pressed = false;
};
