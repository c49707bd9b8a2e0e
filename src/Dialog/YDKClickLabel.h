// A label that acts as a link: reports clicks and the mouse entering and leaving, with a
// pointing-hand cursor.
#pragma once

#include <QLabel>

class YDKClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit YDKClickLabel(QWidget *parent = nullptr);

    // Whether the text is underlined while the mouse is over it.
    bool underlineOnHover = false;

signals:
    void clicked();
    void enterLabel();
    void leaveLabel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
