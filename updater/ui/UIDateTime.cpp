/*
 * Shows a date as label text and lets the user change it in a date picker placed over the label.
 * HandleEvent creates a CDateTimeWnd, and Open loads it from the owner's m_sysTime. When the
 * picker loses the focus or gets one of its closing keys, it sets the owner's m_nDTUpdateFlag, has
 * UpdateDateText act on it and posts WM_CLOSE to itself. The last message clears the owner's
 * m_pWindow and deletes the object, so a later click or focus starts with a new one.
 */
#include "UIDateTime.h"

#include "UIManager.h"
#include "UINativeInput_p.h"

namespace DuiLib {

CDateTimeWnd::CDateTimeWnd() = default;

void CDateTimeWnd::Open(CDateTimeUI *owner)
{
    m_pOwner = owner;
    // UpdateNone marks the outcome as undecided; WM_KILLFOCUS stores the picked date only while
    // this still holds.
    m_pOwner->m_nDTUpdateFlag = CDateTimeUI::UpdateNone;
    CWindowManagerUI *manager = owner->GetWindowManager();
    // A click can call Open again on a live picker, which then just reloads the date and is shown.
    if (!m_hWnd) {
        Create(manager->PaintWindow(), nullptr, WS_CHILD, 0, EditRect());
        const UIFontInfo *font = manager->FontInfoAt(owner->GetFont());
        SendMessage(WM_SETFONT, WPARAM(font ? font->hFont : nullptr), TRUE);
    }
    // An empty text means no date is displayed, so the picker starts from today instead of the
    // date last held.
    if (owner->GetText().IsEmpty())
        GetLocalTime(&owner->m_sysTime);
    SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&owner->m_sysTime));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    m_bInit = true;
}

RECT CDateTimeWnd::EditRect() const
{
    return m_pOwner->GetBounds();
}

LPCWSTR CDateTimeWnd::WindowClassName() const
{
    return L"DateTimeWnd";
}

LPCWSTR CDateTimeWnd::BaseClassName() const
{
    return DATETIMEPICK_CLASSW;
}

LRESULT CDateTimeWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KILLFOCUS) {
        const LRESULT result = DefWindowProcW(m_hWnd, message, wParam, lParam);
        // After Escape, Backspace or Delete the flag is already set, so the focus loss that comes
        // with closing cannot write the date over that choice.
        if (m_pOwner && m_pOwner->m_nDTUpdateFlag == CDateTimeUI::UpdateNone) {
            SendMessage(DTM_GETSYSTEMTIME, 0, LPARAM(&m_pOwner->m_sysTime));
            m_pOwner->m_nDTUpdateFlag = CDateTimeUI::UpdateWriteDate;
            m_pOwner->UpdateDateText();
        }
        // Posted rather than sent: closing ends in OnLastMessage, which deletes this object, and
        // that must not happen while this handler is running.
        PostMessage(WM_CLOSE);
        return result;
    }
    if (message == WM_KEYUP && (wParam == VK_BACK || wParam == VK_DELETE || wParam == VK_ESCAPE)) {
        const LRESULT result = DefWindowProcW(m_hWnd, message, wParam, lParam);
        if (m_pOwner) {
            m_pOwner->m_nDTUpdateFlag = wParam == VK_ESCAPE ? CDateTimeUI::UpdateKeep : CDateTimeUI::UpdateClear;
            m_pOwner->UpdateDateText();
        }
        PostMessage(WM_CLOSE);
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CDateTimeWnd::OnLastMessage(HWND)
{
    if (m_hBkBrush)
        DeleteObject(m_hBkBrush);
    if (m_pOwner)
        m_pOwner->m_pWindow = nullptr;
    delete this;
}

CDateTimeUI::CDateTimeUI()
{
    GetLocalTime(&m_sysTime);
    // UpdateDateText acts on the flag, so it is set for one call to write today's date, then
    // reset.
    m_nDTUpdateFlag = UpdateWriteDate;
    UpdateDateText();
    m_nDTUpdateFlag = UpdateNone;
}

const wchar_t *CDateTimeUI::GetTypeName() const
{
    return L"DateTimeUI";
}

void *CDateTimeUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"DateTime")
        return this;
    return CLabelUI::QueryKind(kind);
}

HWND CDateTimeUI::GetNativeWindow() const
{
    return m_pWindow ? m_pWindow->GetWindowHandle() : nullptr;
}

void CDateTimeUI::UpdateDateText()
{
    if (m_nDTUpdateFlag == UpdateClear) {
        SetText(L"");
    } else if (m_nDTUpdateFlag == UpdateWriteDate) {
        CUIString text;
        // Year 2024, month 3 and day 7 give "2024-03-07".
        text.Format(L"%4d-%02d-%02d", m_sysTime.wYear, m_sysTime.wMonth, m_sysTime.wDay);
        SetText(text);
    }
}

void CDateTimeUI::HandleEvent(UIEvent &event)
{
    if (routeNativeInputEvent(this, m_pWindow != nullptr, event))
        return;
    if (event.Type == UIEVENT_SETFOCUS && IsEnabled()) {
        if (m_pWindow)
            return;
        m_pWindow = new CDateTimeWnd;
        m_pWindow->Open(this);
        m_pWindow->ShowWindow(true, true);
    }
    if (event.Type == UIEVENT_KILLFOCUS && IsEnabled())
        Invalidate();
    switch (event.Type) {
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_BUTTONUP:
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled())
            return;
        m_pManager->ReleaseMouse();
        // A control that counts as focused but whose picker has closed gets a new one here.
        if (IsFocused() && !m_pWindow)
            m_pWindow = new CDateTimeWnd;
        if (m_pWindow) {
            m_pWindow->Open(this);
            m_pWindow->ShowWindow(true, true);
        }
        return;
    default: break;
    }
    CLabelUI::HandleEvent(event);
}

} // namespace DuiLib
