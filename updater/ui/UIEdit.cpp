/*
 * Paints a single-line text box and puts a system edit window over it while the user types.
 * CEditUI::HandleEvent creates the CEditWnd, and Open passes it the owner's settings. From then on
 * EN_CHANGE carries typed text back into m_sText, while SetText, SetMaxChars and SetReadOnly write
 * through to the window. Losing the focus posts WM_CLOSE, after which OnLastMessage clears the
 * owner's m_pWindow and deletes the object, so code here tests m_pWindow before touching the
 * window.
 */
#include "UIEdit.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIManager.h"
#include "UINativeInput_p.h"
#include "UIRender.h"

namespace DuiLib {
namespace {
// Reflected notifications and colour requests (the manager adds 0x2000 and sends them back).
constexpr UINT kReflectedCommand = WM_COMMAND + 0x2000;
// WM_CTLCOLOREDIT is 0x0133, so this is 0x2133.
constexpr UINT kReflectedEditColour = WM_CTLCOLOREDIT + 0x2000;
// An edit that is read-only or disabled asks for its colours with the static message, so both must
// be handled.
constexpr UINT kReflectedStaticColour = WM_CTLCOLORSTATIC + 0x2000;

} // namespace

CEditWnd::CEditWnd() = default;

void CEditWnd::Open(CEditUI *owner)
{
    m_pOwner = owner;
    CWindowManagerUI *manager = owner->GetWindowManager();
    const RECT rect = EditRect();
    // The style lacks WS_VISIBLE, so the window stays hidden until its font, text and limits are
    // in place.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (owner->IsPasswordMode())
        style |= ES_PASSWORD;
    Create(manager->PaintWindow(), nullptr, style, 0, rect);
    HFONT font = manager->FontHandleAt(owner->GetFont());
    if (!font)
        font = manager->DefaultFontInfo()->hFont;
    SendMessage(WM_SETFONT, WPARAM(font), TRUE);
    SendMessage(EM_LIMITTEXT, owner->GetMaxChars());
    if (owner->IsPasswordMode())
        SendMessage(EM_SETPASSWORDCHAR, owner->GetPasswordChar());
    // Setting the text raises EN_CHANGE. m_bInit is still false here, so OnTextChanged ignores it
    // and no "textchanged" goes out for the initial text.
    SetWindowTextW(m_hWnd, owner->GetText());
    SendMessage(EM_SETMODIFY, FALSE);
    // EditRect has already taken off the text padding, so the edit's own margins are set to zero
    // to avoid indenting the text twice.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    EnableWindow(m_hWnd, owner->IsEnabled());
    SendMessage(EM_SETREADONLY, owner->IsReadOnly());
    // Adds the owner's extra bits, such as ES_NUMBER from SetNumberOnly, to the present style
    // without dropping what Create set.
    SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | LONG(owner->GetNativeStyle()));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    m_bInit = true;
}

RECT CEditWnd::EditRect() const
{
    const RECT padding = m_pOwner->GetTextPadding();
    const RECT bounds = m_pOwner->GetBounds();
    RECT rect {bounds.left + padding.left, bounds.top + padding.top, bounds.right - padding.right,
        bounds.bottom - padding.bottom};
    const UIFontInfo *font = m_pOwner->GetWindowManager()->FontInfoAt(m_pOwner->GetFont());
    const LONG textHeight = font ? font->tm.tmHeight : 0;
    // With bounds from 0 to 30, padding of 3 above and below and a 16 pixel font, the area runs
    // from 3 to 27. Its spare 8 pixels are halved, so the window runs from 7 to 23. A font as tall
    // as the area or taller keeps the whole area.
    if (textHeight < rect.bottom - rect.top) {
        rect.top += (rect.bottom - rect.top - textHeight) / 2;
        rect.bottom = rect.top + textHeight;
    }
    return rect;
}

LPCWSTR CEditWnd::WindowClassName() const
{
    return L"EditWnd";
}

LPCWSTR CEditWnd::BaseClassName() const
{
    return WC_EDITW;
}

UINT CEditWnd::ClassStyle() const
{
    return 0;
}

LRESULT CEditWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KILLFOCUS: return OnKillFocus(message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (m_pOwner)
                m_pOwner->GetWindowManager()->SendNotification(m_pOwner, L"return");
            return 0;
        }
        break;
    case kReflectedCommand:
        // EN_CHANGE follows a change of text and is copied to the owner; EN_UPDATE comes just
        // before the edit redraws and leads to a repaint of the whole window.
        if (HIWORD(wParam) == EN_CHANGE)
            OnTextChanged();
        else if (HIWORD(wParam) == EN_UPDATE)
            InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case kReflectedEditColour:
    case kReflectedStaticColour: {
        if (!m_pOwner || m_pOwner->GetNativeBkColor() == 0xFFFFFFFF)
            return 0;
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        // The owner's colours hold red in bits 16 to 23, while a COLORREF holds it in the lowest
        // byte, so the two ends are swapped: 0xFF102030 becomes RGB(0x10, 0x20, 0x30).
        const DWORD text = m_pOwner->GetTextColor();
        ::SetTextColor(dc, RGB(GetBValue(text), GetGValue(text), GetRValue(text)));
        // Made at the first request and reused until OnLastMessage deletes it, so a background
        // colour set later shows in the next window. The system does not take ownership of the
        // returned brush.
        if (!m_hBkBrush) {
            const DWORD back = m_pOwner->GetNativeBkColor();
            m_hBkBrush = CreateSolidBrush(RGB(GetBValue(back), GetGValue(back), GetRValue(back)));
        }
        return LRESULT(m_hBkBrush);
    }
    default: break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT CEditWnd::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProcW(m_hWnd, message, wParam, lParam);
    // Posted so that the object, which deletes itself on its last message, outlives this call.
    PostMessage(WM_CLOSE);
    return result;
}

void CEditWnd::OnTextChanged()
{
    if (!m_bInit || !m_pOwner)
        return;
    // One more for the terminating null: five characters need a buffer of six, and an empty text
    // still gets one.
    const int length = GetWindowTextLengthW(m_hWnd) + 1;
    std::wstring buffer(size_t(length), L'\0');
    GetWindowTextW(m_hWnd, buffer.data(), length);
    // Straight into the owner's text: SetText would write it back into this window.
    m_pOwner->m_sText = buffer.c_str();
    m_pOwner->GetWindowManager()->SendNotification(m_pOwner, L"textchanged");
}

void CEditWnd::OnLastMessage(HWND)
{
    if (m_pOwner) {
        // The label painting has to take over the place that the native window covered.
        m_pOwner->Invalidate();
        m_pOwner->m_pWindow = nullptr;
    }
    if (m_hBkBrush)
        DeleteObject(m_hBkBrush);
    delete this;
}

CEditUI::CEditUI()
{
    SetTextPadding(RECT {4, 3, 4, 3});
    SetBackColor(0xFFFFFFFF);
}

const wchar_t *CEditUI::GetTypeName() const
{
    return L"EditUI";
}

void *CEditUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Edit")
        return this;
    return CLabelUI::QueryKind(kind);
}

UINT CEditUI::GetBehaviourFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0;
}

HWND CEditUI::GetNativeWindow() const
{
    return m_pWindow ? m_pWindow->GetWindowHandle() : nullptr;
}

// While the native window is open, writing to it raises EN_CHANGE, so OnTextChanged runs and
// "textchanged" is sent for text set by code too.
void CEditUI::SetText(const wchar_t *text)
{
    m_sText = text;
    if (m_pWindow)
        SetWindowTextW(m_pWindow->GetWindowHandle(), m_sText);
    Invalidate();
}

void CEditUI::SetBounds(RECT rect)
{
    // EditRect works from the owner's bounds, so they must be stored before the native window is
    // moved.
    CControlUI::SetBounds(rect);
    if (m_pWindow) {
        const RECT r = m_pWindow->EditRect();
        SetWindowPos(m_pWindow->GetWindowHandle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CEditUI::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    if (!IsVisible() && m_pWindow)
        m_pManager->SetFocusedControl(nullptr);
}

void CEditUI::SetInheritedVisible(bool visible)
{
    if (!visible && m_pWindow)
        m_pManager->SetFocusedControl(nullptr);
}

void CEditUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // followHot ignores mouse leave on a disabled control, so a hot bit left set here could still
    // show once the edit is enabled again.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CEditUI::HandleEvent(UIEvent &event)
{
    if (routeNativeInputEvent(this, m_pWindow != nullptr, event))
        return;
    if (event.Type == UIEVENT_SETFOCUS && IsEnabled()) {
        if (m_pWindow)
            return;
        // The pointer is stored before Open runs, because Open moves the system focus and code
        // reached from there must find m_pWindow set.
        m_pWindow = new CEditWnd;
        m_pWindow->Open(this);
        Invalidate();
    }
    if (event.Type == UIEVENT_KILLFOCUS && IsEnabled())
        Invalidate();
    switch (event.Type) {
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE: ui::followHot(*this, m_uButtonState, event); return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled())
            return;
        m_pManager->ReleaseMouse();
        if (IsFocused() && !m_pWindow) {
            m_pWindow = new CEditWnd;
            m_pWindow->Open(this);
            // The window was opened by this very event; with the mouse outside the bounds, the
            // selection is left alone.
            if (!ui::inside(m_rcBounds, event.ptMouse))
                return;
        }
        if (m_pWindow) {
            const int length = GetWindowTextLengthW(m_pWindow->GetWindowHandle());
            // Selects the whole text: eight characters give the range 0 to 8. An empty text sends
            // 1 as the end.
            m_pWindow->SendMessage(EM_SETSEL, 0, length == 0 ? 1 : length);
        }
        return;
    default: break;
    }
    CLabelUI::HandleEvent(event);
}

void CEditUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"readonly")
        SetReadOnly(attr::isTrue(value));
    else if (n == L"numberonly")
        SetNumberOnly(attr::isTrue(value));
    else if (n == L"password")
        SetPasswordMode(attr::isTrue(value));
    else if (n == L"maxchar")
        SetMaxChars(UINT(attr::number(value)));
    else if (n == L"normalimage")
        SetNormalImage(value);
    else if (n == L"hotimage")
        SetHotImage(value);
    else if (n == L"focusedimage")
        SetFocusedImage(value);
    else if (n == L"disabledimage")
        SetDisabledImage(value);
    else if (n == L"nativebkcolor")
        SetNativeBkColor(attr::colour(value));
    else
        CLabelUI::SetAttribute(name, value);
}

SIZE CEditUI::MeasureSize(SIZE available)
{
    // Without a fixed height, a font 16 pixels high gives 22. With a fixed height or no manager,
    // the base class measures.
    if (m_cyFixed == 0 && m_pManager) {
        const UIFontInfo *font = m_pManager->FontInfoAt(m_iFont);
        return SIZE {m_cxFixed, (font ? font->tm.tmHeight : 0) + 6};
    }
    return CControlUI::MeasureSize(available);
}

void CEditUI::SetMaxChars(UINT count)
{
    // Kept for the next Open as well; the edit applies the limit to typing, not to text set by
    // code.
    m_uMaxChar = count;
    if (m_pWindow)
        m_pWindow->SendMessage(EM_LIMITTEXT, m_uMaxChar);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    if (m_bReadOnly == readOnly)
        return;
    m_bReadOnly = readOnly;
    if (m_pWindow)
        m_pWindow->SendMessage(EM_SETREADONLY, m_bReadOnly);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly)
{
    if (numberOnly)
        m_iWindowStyls |= ES_NUMBER;
    else
        m_iWindowStyls &= ~ES_NUMBER;
}

// The mode reaches the native window in Open, so one that is already open keeps the style it was
// created with.
void CEditUI::SetPasswordMode(bool password)
{
    if (m_bPasswordMode == password)
        return;
    m_bPasswordMode = password;
    Invalidate();
}

void CEditUI::SetNormalImage(const wchar_t *description)
{
    m_sNormalImage = description;
    Invalidate();
}

void CEditUI::SetHotImage(const wchar_t *description)
{
    m_sHotImage = description;
    Invalidate();
}

void CEditUI::SetFocusedImage(const wchar_t *description)
{
    m_sFocusedImage = description;
    Invalidate();
}

void CEditUI::SetDisabledImage(const wchar_t *description)
{
    m_sDisabledImage = description;
    Invalidate();
}

// The focused and disabled bits are worked out afresh at each paint, while the hot bit comes from
// mouse events.
void CEditUI::PaintStateImage(HDC dc)
{
    if (IsFocused())
        m_uButtonState |= UISTATE_FOCUSED;
    else
        m_uButtonState &= ~UISTATE_FOCUSED;
    if (!IsEnabled())
        m_uButtonState |= UISTATE_DISABLED;
    else
        m_uButtonState &= ~UISTATE_DISABLED;
    if (m_uButtonState & (UISTATE_DISABLED | UISTATE_FOCUSED | UISTATE_HOT)) {
        // Disabled wins over focused, and focused over hot. This must be a reference, since
        // drawOrForget empties the member itself when its image fails; an empty or failing state
        // image falls back to the normal one.
        CUIString &chosen = (m_uButtonState & UISTATE_DISABLED) ? m_sDisabledImage
            : (m_uButtonState & UISTATE_FOCUSED)                ? m_sFocusedImage
                                                                : m_sHotImage;
        if (ui::drawOrForget(this, dc, chosen))
            return;
    }
    ui::drawOrForget(this, dc, m_sNormalImage);
}

void CEditUI::PaintText(HDC dc)
{
    takeDefaultColours();
    if (m_sText.IsEmpty())
        return;
    CUIString shown = m_sText;
    // Masks a copy, one character for each stored one, so "abc" is drawn as "***" and m_sText
    // keeps the real text.
    if (m_bPasswordMode) {
        shown.Empty();
        for (int i = 0; i < m_sText.GetLength(); ++i)
            shown += m_cPasswordChar;
    }
    RECT area = textArea();
    CUIPainter::DrawPlainText(dc, m_pManager, area, shown, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont,
        m_uTextStyle | DT_SINGLELINE);
}

} // namespace DuiLib
