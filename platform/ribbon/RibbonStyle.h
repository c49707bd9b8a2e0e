// The application style of a ribbon program: Fusion with an accent colour for the tab row, the
// system button and the backstage column, and the switch for group titles. main() makes it the
// application style; bars without it use the default accent and show titles.
#pragma once

#include <QColor>
#include <QProxyStyle>

namespace ribbon {

class RibbonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    RibbonStyle();

    QColor accentColor() const { return m_accent; }
    void setAccentColor(const QColor &color);

    // Remembered only; the look does not change with it.
    int theme() const { return m_theme; }
    void setTheme(int theme) { m_theme = theme; }

    bool isShowGroupTitle() const { return m_showGroupTitle; }
    // Every bar of the application lays out again.
    void setIsShowGroupTitle(bool show);

    static QColor defaultAccentColor();

private:
    void refreshBars();

    QColor m_accent;
    int m_theme = 0;
    bool m_showGroupTitle = true;
};

} // namespace ribbon
