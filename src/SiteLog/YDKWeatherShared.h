// What the weather windows share: the date format of the weather cache and the close button.
#pragma once

#include <QString>

namespace sitelog {

inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
constexpr char kCloseStyle[] = "QPushButton{border-image: url(:/res/Images/weather_close.png);}"
                               "QPushButton:hover{border-image: url(:/res/Images/weather_close_hover.png);}";

} // namespace sitelog
