// Where the program's pop-ups open: beside the control that opened them, on that control's
// screen, inside the screen's available area (never under a panel, never off the screen).
// Calendars, pickers, lists and small dialogs all go through it, so they follow one rule.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace RVNPopupPlacement {

// Top-left corner for a pop-up of size opened by a control at anchor (global coordinates):
// below the anchor with the left edges aligned, above it when there is room above but not
// below, then moved inside available. A pop-up larger than available keeps its top-left
// corner (its title bar) inside.
QPoint place(const QSize &size, const QRect &anchor, const QRect &available);

// The control's rectangle in global coordinates.
QRect globalRect(const QWidget *control);

// The available area of the screen that holds the anchor's centre; the control's own screen,
// then the primary screen, when no screen holds it.
QRect availableArea(const QRect &anchor, const QWidget *control = nullptr);

// Moves popup (at its current size) beside anchor, a rectangle in global coordinates.
void moveBeside(QWidget *popup, const QRect &anchor, const QWidget *control = nullptr);
// Moves popup (at its current size) beside control.
void moveBeside(QWidget *popup, const QWidget *control);

} // namespace RVNPopupPlacement
