// The message box's scripted answers, for showMessageBox.
#pragma once

#include "WinUser.h"

#include <string>

namespace hopvane {

// True while answers are scripted: records the box and gives the next answer.
bool scriptedAnswer(const std::wstring &text, const std::wstring &caption, UINT style, int *answer);

} // namespace hopvane
