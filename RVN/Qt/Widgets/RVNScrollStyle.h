// Flat scroll bars: a white track, a plain slider band narrower than the bar and small arrow
// images instead of buttons. A proxy over the application style that changes only scroll bars;
// a widget sets it with setStyle and owns it as a child.
#pragma once

#include <QColor>
#include <QProxyStyle>

class RVNScrollStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // compact: the minimum slider length comes from the settings (45 by default), else 60.
    explicit RVNScrollStyle(QObject *parent = nullptr, bool compact = false);

    // Draw the arrows of a bar while the mouse is over it.
    bool hoverArrows = false;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;

    int sliderSize() const { return m_sliderSize; }
    int minSliderLength() const { return m_minSliderLength; }
    QColor sliderColor(bool active) const { return active ? m_sliderNormal : m_sliderHover; }

private:
    void readSettings(const QString &path);

    int m_sliderSize = 15;
    int m_subSliderMinLength = 45;
    int m_arrowWidth = 16;
    int m_arrowHeight = 8;
    int m_sliderX = 3;
    int m_sliderY = 3;
    int m_arrowX = 3;
    int m_arrowY = 6;
    int m_sliderAddOffset = 8;
    int m_sliderSubOffset = 4;
    QColor m_sliderNormal = QColor(QStringLiteral("#86b2e4"));
    QColor m_sliderHover = QColor(QStringLiteral("#e8e8e8"));
    int m_minSliderLength = 60;
};
