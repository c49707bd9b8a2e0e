// The updater's skinned message box, shown by showMessageBox (ShowMessageBox.h).
#pragma once

#include "ShowMessageBox.h"
#include "UIWindowImplBase.h"

#include <string>

namespace hopvane {

// The skinned box ("MessageBox/MessageBoxSkin.xml" of the skin zip): buttons named after their
// role ("ok", "cancel", "yes", "no", "abort", "retry", "ignore") close it with their result,
// Enter and Escape with 1, its close button with 2; the box grows to fit its text.
class GMessageBox : public DuiLib::WindowImplBase
{
public:
    GMessageBox(const std::wstring &title, const std::wstring &content, UINT style);
    // Creates the visible box, owned by `owner` (may be null).
    HWND create(HWND owner);

    void InitWindow() override;
    void OnClick(DuiLib::UINotify &msg) override;

protected:
    LPCWSTR WindowClassName() const override;
    UINT ClassStyle() const override;
    DuiLib::CUIString SkinFolder() override;
    DuiLib::CUIString SkinFile() override;
    UINT SkinSourceKind() const override;
    LRESULT HandleNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;
    LRESULT HandleKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;

private:
    void role(DuiLib::CControlUI *button, const wchar_t *name, unsigned text);

    std::wstring m_title;
    std::wstring m_content;
    UINT m_style;
};

} // namespace hopvane
