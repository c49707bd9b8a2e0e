// Sizes and colours shared by the ribbon's widgets, derived from the font and the style, so that
// bar, groups and backstage agree without asking each other.
#pragma once

#include <QColor>
#include <QFontMetrics>

namespace ribbon::metrics {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kGroupMargin = 4;
constexpr int kSeparatorWidth = 7;
constexpr int kItemsPerColumn = 3;

// One row of small items (16 px icon or one line of text).
int rowHeight(const QFontMetrics &fm);
// The group's item area: three rows; large buttons take all of it.
int contentHeight(const QFontMetrics &fm);
// The title row under the groups, 0 while the style hides titles.
int titleHeight(const QFontMetrics &fm);
int groupHeight(const QFontMetrics &fm);
int tabRowHeight(const QFontMetrics &fm);

bool showGroupTitles();
QColor accentColor();
QColor pageBackground();
QColor lineColor();

} // namespace ribbon::metrics
