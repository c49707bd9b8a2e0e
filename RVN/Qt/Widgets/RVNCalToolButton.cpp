#include "RVNCalToolButton.h"

#include <QStyleOptionToolButton>

RVNCalToolButton::RVNCalToolButton(QWidget *parent)
    : QToolButton(parent)
{
}

void RVNCalToolButton::paintEvent(QPaintEvent *e)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool engaged = isDown() || option.state.testFlag(QStyle::State_MouseOver);
    // Engaged, the button looks like any other; at rest its text stands out on the bar.
    QPalette colours;
    if (!engaged) {
        colours = palette();
        colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    }
    setPalette(colours);
    QToolButton::paintEvent(e);
}
