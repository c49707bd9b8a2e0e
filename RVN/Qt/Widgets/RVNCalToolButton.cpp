#include "RVNCalToolButton.h"

#include <QStyleOptionToolButton>

RVNCalToolButton::RVNCalToolButton(QWidget *parent)
    : QToolButton(parent)
{
}

void RVNCalToolButton::paintEvent(QPaintEvent *e)
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    if ((opt.state & QStyle::State_MouseOver) || isDown()) {
        setPalette(QPalette());
    } else {
        QPalette toolPalette = palette();
        toolPalette.setColor(QPalette::ButtonText, toolPalette.color(QPalette::HighlightedText));
        setPalette(toolPalette);
    }
    QToolButton::paintEvent(e);
}
