// The window in which the user drags straight lines over a table cell: a press starts a line,
// moving drags its end, the release keeps it. Lines are in the window's own coordinates.
#pragma once

#include <QLine>
#include <QList>
#include <QWidget>

class YDKGraphicsView : public QWidget
{
    Q_OBJECT
public:
    // The first argument is not used.
    explicit YDKGraphicsView(QObject *unused = nullptr, QWidget *parent = nullptr);

    QList<QLine> lines() const { return m_lines; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLine> m_lines;
    QLine m_current;
    bool m_dragging = false;
};
