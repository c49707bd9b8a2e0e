// The translucent shield laid over the whole spreadsheet control while lines are drawn into a
// cell, so the control takes no clicks meanwhile.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF m_cell;
};
