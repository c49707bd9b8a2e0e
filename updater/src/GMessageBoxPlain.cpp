/*
 * Shows the text in the system's own message box, unless scriptedAnswer already supplies the
 * answer to return.
 */
#include "ShowMessageBox.h"

#include "MessageBoxAnswers_p.h"

namespace hopvane {

int showMessageBox(HWND owner, const std::wstring &text, const std::wstring &caption, UINT style)
{
    int answer = 0;
    if (scriptedAnswer(text, caption, style, &answer))
        return answer;
    return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

} // namespace hopvane
