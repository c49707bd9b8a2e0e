/*
 * Draws the updater's message box from a skin and returns the number of the button the user
 * picked. Unless scriptedAnswer supplies an answer, showMessageBox creates the box, centres it and
 * runs it modally. InitWindow turns the style bits into button names, spacer widths and an icon,
 * and enlarges the window for long text. OnClick later looks up those button names to find the
 * result, so the two tables must agree.
 */
#include "GMessageBox.h"

#include "MessageBoxAnswers_p.h"
#include "UIButton.h"
#include "UIText.h"
#include "UIWindowImplBase.h"
#include "UpdaterStrings.h"

namespace hopvane {

using namespace DuiLib;

GMessageBox::GMessageBox(const std::wstring &title, const std::wstring &content, UINT style)
    : m_title(title)
    , m_content(content)
    , m_style(style)
{
}

LPCWSTR GMessageBox::WindowClassName() const
{
    return L"GMessageBox";
}

UINT GMessageBox::ClassStyle() const
{
    return CS_DBLCLKS;
}

CUIString GMessageBox::SkinFolder()
{
    return L"skin/";
}

CUIString GMessageBox::SkinFile()
{
    return L"MessageBox/MessageBoxSkin.xml";
}

UINT GMessageBox::SkinSourceKind() const
{
    // The progress window has selected the skin zip by now; a file of this name is read from it.
    return UISKIN_FILE;
}

HWND GMessageBox::create(HWND owner)
{
    return Create(owner, m_title.c_str(), WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME,
        WS_EX_TOOLWINDOW, 0, 0, 0, 0);
}

// OnClick matches the name set here; the label serves as both text and tooltip. A skin without the
// button is tolerated.
void GMessageBox::role(CControlUI *button, const wchar_t *name, unsigned text)
{
    if (!button)
        return;
    const std::wstring label = loadString(text);
    button->SetName(name);
    button->SetText(label.c_str());
    button->SetToolTip(label.c_str());
}

void GMessageBox::InitWindow()
{
    SIZE size = m_manager.GetInitialSize();
    if (CControlUI *title = m_manager.FindControl(L"texttitle"))
        title->SetText(m_title.c_str());
    // The cast is unchecked, so textcontent must be a text control in the skin. Word breaking has
    // to be on before measuring, or the wrapped height would not be found.
    if (auto *content = static_cast<CTextUI *>(m_manager.FindControl(L"textcontent"))) {
        content->SetTextStyle(content->GetTextStyle() | DT_WORDBREAK);
        content->SetText(m_content.c_str());
        // The skin leaves the text 95 pixels less than the box's width and 113 less than its
        // height (header 35, spacers 20, 7, 15 and 10, buttons 26); measured against more, the
        // last lines of a long text were cut off.
        const SIZE room {size.cx - 95, size.cy - 113};
        // The box grows by just the shortfall and never shrinks: a 400 by 200 skin leaves room for
        // 305 by 87, so a text needing 305 by 120 adds 33 and gives 400 by 233.
        const SIZE needed = content->MeasureSize(room);
        if (needed.cx > room.cx)
            size.cx += needed.cx - room.cx;
        if (needed.cy > room.cy)
            size.cy += needed.cy - room.cy;
        if (size.cx != 0)
            SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE);
    }
    // The low four bits pick the button set, the next four the icon. Without an icon from the
    // caller, abort/retry/ignore (2) and retry/cancel (5) stay bare; the other sets get the
    // warning.
    const UINT buttons = m_style & 0x0F;
    if ((m_style & 0xF0) == 0 && (buttons == MB_OK || buttons == MB_OKCANCEL || buttons == 3 || buttons == MB_YESNO))
        m_style |= MB_ICONWARNING;

    // Per button set: the role and text of btn1 to btn3 (no role: hidden) and the widths of the
    // spacers ctrl1 to ctrl3 (0: hidden).
    struct Role
    {
        const wchar_t *name;
        unsigned text;
    };
    struct ButtonSet
    {
        Role roles[3];
        int spacers[3];
    };
    // Indexed by the button bits, so the order must follow MB_OK (0) to MB_RETRYCANCEL (5).
    // MB_YESNO (4) makes btn1 yes and btn2 no, hides btn3 and ctrl2, and sets ctrl1 to 5 and ctrl3
    // to 30.
    static const ButtonSet sets[] = {
        {{{L"ok", IDS_OK}, {}, {}}, {0, 0, 30}},
        {{{L"ok", IDS_OK}, {L"cancel", IDS_CANCEL}, {}}, {5, 0, 30}},
        {{{L"abort", IDS_ABORT}, {L"retry", IDS_RETRY}, {L"ignore", IDS_IGNORE}}, {5, 5, 30}},
        {{{L"yes", IDS_YES}, {L"no", IDS_NO}, {L"cancel", IDS_CANCEL}}, {5, 5, 30}},
        {{{L"yes", IDS_YES}, {L"no", IDS_NO}, {}}, {5, 0, 30}},
        {{{L"retry", IDS_RETRY}, {L"cancel", IDS_CANCEL}, {}}, {5, 0, 30}},
    };
    // A value past the table leaves the skin's buttons and spacers as they are.
    if (buttons < sizeof sets / sizeof sets[0]) {
        const ButtonSet &set = sets[buttons];
        const wchar_t *const buttonNames[] = {L"btn1", L"btn2", L"btn3"};
        const wchar_t *const spacerNames[] = {L"ctrl1", L"ctrl2", L"ctrl3"};
        for (int i = 0; i < 3; ++i) {
            CControlUI *button = m_manager.FindControl(buttonNames[i]);
            if (set.roles[i].name)
                role(button, set.roles[i].name, set.roles[i].text);
            else if (button)
                button->SetVisible(false);
            if (CControlUI *spacer = m_manager.FindControl(spacerNames[i])) {
                if (set.spacers[i] == 0)
                    spacer->SetVisible(false);
                else
                    spacer->SetFixedWidth(set.spacers[i]);
            }
        }
    }

    const UINT icon = m_style & 0xF0;
    CControlUI *iconStyle = m_manager.FindControl(L"iconstyle");
    if (icon != 0 && iconStyle) {
        const wchar_t *image = L"";
        if (icon == MB_ICONERROR || icon == MB_ICONWARNING)
            image = L"MessageBox/sysmessagebox_warningFile.png";
        else if (icon == MB_ICONQUESTION)
            image = L"MessageBox/sysmessagebox_questionFile.png";
        else if (icon == MB_ICONINFORMATION)
            image = L"MessageBox/sysmessagebox_infoFile.png";
        iconStyle->SetAttribute(L"bkimage", image);
    }
}

void GMessageBox::OnClick(UINotify &msg)
{
    if (!msg.pSender)
        return;
    // The numbers are those of IDOK (1) to IDNO (7), so callers can compare with IDYES; the close
    // button counts as cancel.
    static const struct
    {
        const wchar_t *name;
        UINT result;
    } results[] = {{L"ok", 1}, {L"cancel", 2}, {L"yes", 6}, {L"no", 7}, {L"abort", 3}, {L"retry", 4}, {L"ignore", 5},
        {L"btnClose", 2}};
    const CUIString name = msg.pSender->GetName();
    for (const auto &entry : results) {
        if (name == entry.name) {
            Close(entry.result);
            return;
        }
    }
}

LRESULT GMessageBox::HandleKeyDown(UINT, WPARAM wParam, LPARAM, bool &handled)
{
    if (wParam == VK_RETURN) {
        Close(1);
        return 0;
    }
    if (wParam == VK_ESCAPE) {
        Close(2);
        return 0;
    }
    handled = false;
    return 0;
}

LRESULT GMessageBox::HandleNcHitTest(UINT, WPARAM, LPARAM lParam, bool &)
{
    // The signed macros matter: screen coordinates are negative on a monitor left of or above the
    // main one.
    POINT point {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &point);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Left and right are insets from the window's edges, but bottom is measured from the top: {0,
    // 0, 0, 35} covers the upper 35 pixels across the full width.
    const RECT caption = m_manager.GetCaptionArea();
    if (point.x >= client.left + caption.left && point.x < client.right - caption.right && point.y >= caption.top
        && point.y < caption.bottom) {
        CControlUI *control = m_manager.FindControlAt(point);
        // Buttons and options stay client area so that they get their clicks; over other controls
        // in the caption, HTCAPTION lets the user drag the box.
        if (control && !control->QueryKind(L"Button") && !control->QueryKind(L"Option"))
            return HTCAPTION;
    }
    return HTCLIENT;
}

int showMessageBox(HWND owner, const std::wstring &text, const std::wstring &caption, UINT style)
{
    int answer = 0;
    if (scriptedAnswer(text, caption, style, &answer))
        return answer;
    GMessageBox box(caption, text, style);
    // No button yields 0, so it marks a box that could not be created.
    if (!box.create(owner))
        return 0;
    box.CenterWindow();
    return int(box.ShowModal());
}

} // namespace hopvane
