// The translucent shield laid over the whole spreadsheet control while lines are drawn into a
// cell, so the control takes no clicks and no keys meanwhile. It is a child of the control's own
// window and paints its veil itself, so the sheet shows through on any X server; the wheel passes
// on to the sheet, and sheetChanged says when the sheet below may have moved (scrolled, laid out
// again). A drag begun on the veil close to the drawing view draws in the view; Esc asks to leave
// the line tool.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QMouseEvent;

class CustomWidget : public QWidget
{
    Q_OBJECT
public:
    // origin: the control's global top-left (not kept); cell: the current cell in control
    // coordinates (kept, not drawn).
    CustomWidget(const QPoint &origin, int width, int height, const QRectF &cell, QWidget *parent = nullptr);

    QRectF cellRect() const { return m_cell; }

    // The drawing view, a child of the shield over the cell. A left press on the veil within
    // NearCell pixels of it starts a line at the nearest point inside it, the drag and release
    // following there, as a press just inside would: a user aiming at a cell's edge misses it by
    // a few pixels. Counting of missed presses starts again.
    void setDrawView(QWidget *view);
    // Left presses on the veil farther from the drawing view, which drew nothing.
    int missedPresses() const { return m_missed; }
    static constexpr int NearCell = 12;

signals:
    // Queued: at most once per turn of the event loop, after the sheet painted or was resized.
    void sheetChanged();
    // Esc was pressed while the shield had the keyboard.
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sends the event to the drawing view at the point in the view's coordinates.
    void passToView(QMouseEvent *event, const QPoint &inView);

    QRectF m_cell;
    bool m_told = false;
    QPointer<QWidget> m_view;
    bool m_dragging = false; // a drag begun near the view goes on there
    int m_missed = 0;
};
