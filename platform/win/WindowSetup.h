// The window system's set-up and its test seams: the monitors and their work areas, a test
// clock for timers and hover, input injection at screen points (the presenter feeds real input
// through the same path) and what the built-in tool-tip windows were told.
#pragma once

#include "WinUser.h"

#include <QImage>
#include <QRegion>

#include <utility>
#include <vector>

namespace platform {
namespace windows {

// One monitor: the screen's rectangle and its work area (1024×768, full work area, by default).
void setVirtualScreen(const RECT &screen, const RECT &workArea);
// Several monitors, each a screen rectangle and its work area, the primary first; an empty list
// changes nothing. The presenter gives the desktop's screens this way.
void setMonitors(const std::vector<std::pair<RECT, RECT>> &monitors);
// Timers, hover and message times follow advanceTestClock only.
void useTestClock(bool on);
void advanceTestClock(DWORD milliseconds);

// Mouse and keys as a user gives them, at screen points. Buttons are VK_LBUTTON, VK_RBUTTON or
// VK_MBUTTON. Mouse input goes to the capturing window or to the topmost visible window at the
// point (skipped when disabled); keys to the focus window.
void injectMouseMove(POINT screen);
void injectMouseButton(int button, bool down, POINT screen);
void injectMouseWheel(int delta, POINT screen);
void injectKey(int key, bool down);
void injectChar(wchar_t character);

// Visible top-level windows of every thread, topmost first.
std::vector<HWND> visibleTopLevelWindows();
// What a tool-tip window was sent: message and wParam, in order.
std::vector<std::pair<UINT, WPARAM>> toolTipLog(HWND toolTip);

// A copy of the window's pixels (premultiplied ARGB, the client size) with its children drawn
// in, its window region (empty: none) and its layered alpha (255 when not layered).
QImage windowImage(HWND window);
QRegion windowRegion(HWND window);
int windowAlpha(HWND window);

} // namespace windows
} // namespace platform
