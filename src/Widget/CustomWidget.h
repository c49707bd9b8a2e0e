// The translucent shield laid over the whole spreadsheet control while lines are drawn into a
// cell, so the control takes no clicks meanwhile. It is a child of the control's own window and
// paints its veil itself, so the sheet shows through on any X server; the wheel passes on to the
// sheet, and sheetChanged says when the sheet below may have moved (scrolled, laid out again).
#pragma once

#include <QRectF>
#include <QWidget>

class CustomWidget : public QWidget
{
    Q_OBJECT
public:
    // origin: the control's global top-left (not kept); cell: the current cell in control
    // coordinates (kept, not drawn).
    CustomWidget(const QPoint &origin, int width, int height, const QRectF &cell, QWidget *parent = nullptr);

    QRectF cellRect() const { return m_cell; }

signals:
    // Queued: at most once per turn of the event loop, after the sheet painted or was resized.
    void sheetChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF m_cell;
    bool m_told = false;
};
