/*
 * Draws scroll bars by hand and leaves other complex controls to the base style. The constructor
 * loads sizes and colours once. After that, pixelMetric() and subControlRect() supply the
 * geometry, and drawComplexControl() paints from those same rectangles, so what is painted and
 * what reacts to the mouse come from one source.
 */
#include "RVNScrollStyle.h"

#include "RVNWidgetStyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QStyleOptionSlider>
#include <QWidget>

// Passing the style's name makes the proxy create its own base instance. Passing the application's
// style object would hand over its ownership to the proxy.
RVNScrollStyle::RVNScrollStyle(QObject *parent, bool compact)
    : QProxyStyle(QApplication::style()->objectName())
{
    setParent(parent);
    ensureRVNWidgetsResources();
    readSettings(QStringLiteral(":/inis/scrollstyle.ini"));
    // Has to follow readSettings(), which may replace m_subSliderMinLength.
    m_minSliderLength = compact ? m_subSliderMinLength : 60;
}

void RVNScrollStyle::readSettings(const QString &path)
{
    const QFileInfo info(path);
    // Without the file the defaults from the header stay in force.
    if (!info.exists() || info.isDir())
        return;
    // A settings file overrides every key: a key it lacks reads as 0 or an invalid colour.
    const QSettings settings(path, QSettings::IniFormat);
    auto number = [&](const char *key) { return settings.value(QLatin1String(key)).toInt(); };
    m_sliderSize = number("sliderSize");
    m_subSliderMinLength = number("subSliderMinLength");
    m_arrowWidth = number("arrowWidth");
    m_arrowHeight = number("arrowHeight");
    m_sliderX = number("sliderX");
    m_sliderY = number("sliderY");
    m_arrowX = number("arrowX");
    m_arrowY = number("arrowY");
    m_sliderAddOffset = number("sliderAddOffset");
    m_sliderSubOffset = number("sliderSubOffset");
    m_sliderNormal = QColor(settings.value(QStringLiteral("bkSliderNormal")).toString());
    m_sliderHover = QColor(settings.value(QStringLiteral("bkSliderHover")).toString());
}

int RVNScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The base style asks its proxy for this metric when it lays out a scroll bar, so the value
    // also limits the slider rectangle that subControlRect() receives.
    if (metric == PM_ScrollBarSliderMin)
        return m_minSliderLength;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect RVNScrollStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl subControl, const QWidget *widget) const
{
    QRect r = QProxyStyle::subControlRect(control, option, subControl, widget);
    // Slider and groove are extended alike, so the slider's travel, groove length minus slider
    // length, is unchanged. With the default offsets 8 and 4, a vertical slider with top 40 and
    // bottom 99 becomes 32 to 103.
    if (control == CC_ScrollBar && (subControl == SC_ScrollBarSlider || subControl == SC_ScrollBarGroove)) {
        if (option->state & State_Horizontal)
            r.adjust(-m_sliderAddOffset, 0, m_sliderSubOffset, 0);
        else
            r.adjust(0, -m_sliderAddOffset, 0, m_sliderSubOffset);
    }
    return r;
}

void RVNScrollStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // A bar with nothing to scroll is left entirely unpainted, track included. The cast yields
    // null for a null option or one of another type.
    if (!option || option->version < 1 || !slider || slider->maximum == slider->minimum)
        return;

    // The mouse counts as over the bar if the option says so, or if the widget is under it in the
    // active window.
    const bool hovered = (option->state & State_MouseOver)
        || (widget && widget->testAttribute(Qt::WA_UnderMouse) && widget->isActiveWindow());
    const bool horizontal = option->state & State_Horizontal;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    for (SubControl part : {SC_ScrollBarAddLine, SC_ScrollBarSubLine, SC_ScrollBarGroove})
        painter->drawRect(subControlRect(control, option, part, widget));

    if (option->subControls & SC_ScrollBarSlider) {
        // Only the position along the bar is kept from the rectangle; the thickness becomes
        // m_sliderSize. With the header's defaults, a vertical slider starting at x 0 is painted
        // from x 4 to 18.
        QRect r = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (horizontal) {
            r.setTop(r.top() + m_sliderY);
            r.setHeight(m_sliderSize);
        } else {
            r.setLeft(r.left() + m_sliderX + 1);
            r.setWidth(m_sliderSize);
        }
        // m_sliderNormal is the colour while the slider is the active sub-control, m_sliderHover
        // the one at rest; sliderColor() makes the same choice.
        painter->setBrush(option->activeSubControls & SC_ScrollBarSlider ? m_sliderNormal : m_sliderHover);
        painter->drawRect(r);
    }

    if (option->subControls & SC_ScrollBarGroove) {
        const QRect subLine = subControlRect(control, option, SC_ScrollBarSubLine, widget);
        const QRect addLine = subControlRect(control, option, SC_ScrollBarAddLine, widget);
        // Width and height swap for a horizontal bar: 16 by 8 becomes 8 by 16 with the defaults.
        const QSize size = horizontal ? QSize(m_arrowHeight, m_arrowWidth) : QSize(m_arrowWidth, m_arrowHeight);
        QRect subArrow(subLine.topLeft(), size);
        QRect addArrow(addLine.topLeft(), size);
        QString subImage;
        QString addImage;
        // Without hoverArrows, a vertical bar shows its arrows only while not hovered, and a
        // horizontal bar shows none. With it, vertical arrows are always drawn and horizontal ones
        // appear on hover. Empty image names mean no arrows.
        if (!horizontal && (!hovered || hoverArrows)) {
            subArrow.translate(m_arrowX, 0);
            addArrow.translate(m_arrowX, m_arrowY);
            subImage = hovered ? QStringLiteral(":/icons/scrolluparrow_hover.png")
                               : QStringLiteral(":/icons/scrolluparrow.png");
            addImage = hovered ? QStringLiteral(":/icons/scrolldownarrow_hover.png")
                               : QStringLiteral(":/icons/scrolldownarrow.png");
        } else if (horizontal && hovered && hoverArrows) {
            addArrow.translate(m_arrowY, m_arrowX);
            subArrow.translate(m_arrowX, m_arrowY);
            subImage = QStringLiteral(":/icons/scrollleftarrow.png");
            addImage = QStringLiteral(":/icons/scrollrightarrow.png");
        }
        if (!subImage.isEmpty()) {
            painter->drawPixmap(subArrow, QPixmap(subImage));
            painter->drawPixmap(addArrow, QPixmap(addImage));
        }
    }
    painter->restore();
}
