// The fold button on an RVNNetScapeSplitterHandle; paints two arrows for its direction.
#pragma once

#include <QPushButton>

class RVNNetScapeSplitterButton : public QPushButton
{
    Q_OBJECT

public:
    enum Direction { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RVNNetScapeSplitterButton(Qt::Orientation orientation, QWidget *parent);
    ~RVNNetScapeSplitterButton() override;

    Qt::Orientation orientation() const { return m_orientation; }
    int direction() const { return m_direction; }
    // Sets the arrow direction; the object name becomes "left", "right", "top" or "bottom" and
    // the style sheet is loaded again so that its object-name rules apply.
    void setDirection(int direction);
    static QString directionName(int direction);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool hitButton(const QPoint &pos) const override;
    virtual void loadStyleSheet(const QString &path);

    QString m_styleSheetPath;

private:
    Qt::Orientation m_orientation;
    int m_direction;
};
