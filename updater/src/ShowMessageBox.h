// The updater's message box: the system box's style bits (button set, icon) and result codes
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No; 0 closed without a result). Runs
// modally on the calling thread, any thread.
#pragma once

#include "WinUser.h"

#include <string>
#include <vector>

namespace hopvane {

int showMessageBox(HWND owner, const std::wstring &text, const std::wstring &caption, UINT style);

// Test seam: while answers are scripted, showMessageBox shows nothing and returns the next
// answer (0 once they are used up), so no run waits for a user. HOPVANE_MESSAGEBOX_ANSWERS
// ("6,1") scripts a whole process; HOPVANE_MESSAGEBOX_RECORD then names a file that gets one
// line per box asked ("<style>\t<text>", line breaks as a backslash and "n"). An empty list
// with `scripted` false restores real boxes.
void setScriptedAnswers(const std::vector<int> &answers, bool scripted = true);
struct AskedBox
{
    std::wstring text;
    std::wstring caption;
    UINT style;
};
// Every box asked while answers were scripted, oldest first.
std::vector<AskedBox> askedBoxes();

} // namespace hopvane
