// The font sizes a cell's text may take when the control shrinks it to fit its cell.
#pragma once

constexpr double kFontFloor = 6;
constexpr double kFontCeiling = 10;
constexpr double kFontStep = 0.5;
