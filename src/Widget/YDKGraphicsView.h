// The window in which the user drags straight lines over a table cell: a left press starts a
// line, moving drags its end, the release keeps it. Lines are in the window's own coordinates;
// lines() holds one per finished drag, which the container renders into the cell's picture.
#pragma once

#include "_Shape.h"

#include <QLine>
#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class Line;

class YDKGraphicsView : public QWidget
{
    Q_OBJECT
public:
    // The first argument is not used.
    explicit YDKGraphicsView(QObject *unused = nullptr, QWidget *parent = nullptr);
    ~YDKGraphicsView() override;

    QList<QLine> lines() const { return m_lines; }
    // Every line begun, the one being dragged included.
    int shapeCount() const { return int(m_shapes.size()); }

public slots:
    // Remembered only: every press makes a line.
    void setCurrentShape(_Shape::Code code) { m_shapeKind = code; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_pressPoint;
    _Shape::Code m_shapeKind = _Shape::Line;
    Line *m_currentLine = nullptr;
    bool m_finished = false;
    std::vector<std::unique_ptr<_Shape>> m_shapes;
    QList<QLine> m_lines;
};
