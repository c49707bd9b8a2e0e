// MessageBoxW: a small window of our own with a caption bar (dragging moves it), the text and
// the buttons of its type; modal on the calling thread, its owner disabled meanwhile.
#include "WinGdi.h"
#include "WinUser.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {
const wchar_t kClass[] = L"YdkMessageBox";
constexpr int kCaption = 28, kButtonWidth = 80, kButtonHeight = 26, kMargin = 16;

// Lives on MessageBoxW's stack and is reached from boxProc through the window's user data, so it
// has to outlast the window.
struct Box
{
    std::wstring caption;
    std::wstring text;
    std::vector<std::pair<int, const wchar_t *>> buttons;
    // Stays 0 when the message loop ends on WM_QUIT before an answer is chosen.
    int result = 0;
    // Index of the button the mouse went down on, or -1 for none.
    int pressed = -1;
    RECT textRect {};
};

// The caller owns the font and deletes it once it is deselected. The negative height asks for 14
// pixel characters rather than a 14 pixel cell.
HFONT boxFont()
{
    LOGFONTW lf {};
    lf.lfHeight = -14;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(lf.lfFaceName, L"\u5b8b\u4f53");
    return CreateFontIndirectW(&lf);
}

// Painting and hit testing both use this, so the drawn and clickable areas agree. The row is
// aligned right with gaps of 8: in a client 260 wide, two buttons start at 76 and 164, and the
// second ends at 244, one margin from the edge.
RECT buttonRect(const Box &box, HWND window, size_t index)
{
    RECT client;
    GetClientRect(window, &client);
    const int count = int(box.buttons.size());
    const int left = client.right - kMargin - count * kButtonWidth - (count - 1) * 8 + int(index) * (kButtonWidth + 8);
    const int top = client.bottom - kMargin - kButtonHeight;
    return RECT {left, top, left + kButtonWidth, top + kButtonHeight};
}

void paint(HWND window, Box &box)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH back = CreateSolidBrush(RGB(250, 250, 250));
    FillRect(dc, &client, back);
    DeleteObject(back);
    RECT bar {0, 0, client.right, kCaption};
    HBRUSH barBrush = CreateSolidBrush(RGB(46, 110, 190));
    FillRect(dc, &bar, barBrush);
    DeleteObject(barBrush);
    HFONT font = boxFont();
    // The previous font and pen are put back before ours are deleted, since a GDI object must not
    // be deleted while selected in a context.
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT captionRect {10, 0, client.right - 10, kCaption};
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    DrawTextW(dc, box.caption.c_str(), -1, &captionRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, RGB(30, 30, 30));
    RECT textRect = box.textRect;
    DrawTextW(dc, box.text.c_str(), -1, &textRect, DT_WORDBREAK | DT_NOPREFIX);
    HPEN frame = CreatePen(PS_INSIDEFRAME, 1, RGB(150, 150, 150));
    HGDIOBJ oldPen = SelectObject(dc, frame);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        RECT r = buttonRect(box, window, i);
        HBRUSH face = CreateSolidBrush(int(i) == box.pressed ? RGB(210, 220, 235) : RGB(235, 235, 235));
        HGDIOBJ oldBrush = SelectObject(dc, face);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
        SelectObject(dc, oldBrush);
        DeleteObject(face);
        DrawTextW(dc, box.buttons[i].second, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldPen);
    DeleteObject(frame);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    // A one-pixel frame round the whole box.
    HBRUSH border = CreateSolidBrush(RGB(46, 110, 190));
    FrameRect(dc, &client, border);
    DeleteObject(border);
    EndPaint(window, &ps);
}

LRESULT boxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has stored the pointer, hence the checks below.
    Box *box = reinterpret_cast<Box *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // lpCreateParams is the &box that MessageBoxW gave CreateWindowExW.
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        return TRUE;
    case WM_PAINT:
        if (box)
            paint(window, *box);
        return 0;
    // The position comes in screen coordinates, unlike the client ones of the button messages.
    // Answering HTCAPTION leaves dragging to the default procedure.
    case WM_NCHITTEST: {
        POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &p);
        return p.y < kCaption ? HTCAPTION : HTCLIENT;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        if (!box)
            break;
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (size_t i = 0; i < box->buttons.size(); ++i) {
            const RECT r = buttonRect(*box, window, i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                if (message == WM_LBUTTONDOWN) {
                    box->pressed = int(i);
                    InvalidateRect(window, nullptr, FALSE);
                } else if (box->pressed == int(i)) {
                    // A release counts only on the button that took the press. The answer is
                    // stored before the window goes, because its destruction ends the loop in
                    // MessageBoxW.
                    box->result = box->buttons[i].first;
                    DestroyWindow(window);
                }
                return 0;
            }
        }
        box->pressed = -1;
        return 0;
    }
    case WM_KEYDOWN:
        if (!box)
            break;
        // Return and Space give the first button, OK or Yes.
        if (wParam == VK_RETURN || wParam == VK_SPACE) {
            box->result = box->buttons.front().first;
            DestroyWindow(window);
        } else if (wParam == VK_ESCAPE) {
            // Either branch yields the last button: Cancel, No, or a lone OK.
            box->result = box->buttons.back().first == IDNO ? IDNO : box->buttons.back().first;
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        // As with Escape, the result is the last button's.
        if (box)
            box->result = box->buttons.size() > 1 && box->buttons.back().first == IDCANCEL ? IDCANCEL
                                                                                           : box->buttons.back().first;
        DestroyWindow(window);
        return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // Runs once per process and its outcome is kept. A class that already exists counts as
    // registered.
    static const bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = boxProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered)
        return 0;
    Box box;
    box.caption = caption ? caption : L"Error";
    box.text = text ? text : L"";
    // The low four bits select the buttons; other flags are ignored, so MB_YESNO | MB_ICONQUESTION
    // (0x24) gives 4, MB_YESNO. Each case leaves at least one button, which front() and back() in
    // boxProc rely on.
    switch (type & 0xF) {
    case MB_OKCANCEL: box.buttons = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}; break;
    case MB_YESNO: box.buttons = {{IDYES, L"Yes"}, {IDNO, L"No"}}; break;
    default: box.buttons = {{IDOK, L"OK"}}; break;
    }
    // Size the box to its text: at most 420 wide, wrapped.
    HDC measure = CreateCompatibleDC(nullptr);
    HFONT font = boxFont();
    HGDIOBJ oldFont = SelectObject(measure, font);
    RECT textSize {0, 0, 420 - 2 * kMargin, 0};
    // DT_CALCRECT draws nothing and only adjusts textSize. Font and wrapping flags must match
    // those in paint, or the text would not fit the measured box.
    DrawTextW(measure, box.text.c_str(), -1, &textSize, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(measure, oldFont);
    DeleteObject(font);
    DeleteDC(measure);
    const int width = std::max<int>(260, textSize.right + 2 * kMargin);
    // Text 20 high gives 28 + 16 + 20 + 16 + 26 + 16 = 122: the text ends at 64 and the buttons
    // start at 80.
    const int height = kCaption + kMargin + (textSize.bottom - textSize.top) + kMargin + kButtonHeight + kMargin;
    box.textRect
        = RECT {kMargin, kCaption + kMargin, width - kMargin, kCaption + kMargin + (textSize.bottom - textSize.top)};
    RECT centre;
    MONITORINFO monitor {sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    // Centred on the owner, or on the monitor's work area without one or when its rectangle cannot
    // be had.
    if (!owner || !GetWindowRect(owner, &centre))
        centre = monitor.rcWork;
    // The clamps hold the left and top edges inside the work area.
    const int x = std::max<int>(monitor.rcWork.left, (centre.left + centre.right) / 2 - width / 2);
    const int y = std::max<int>(monitor.rcWork.top, (centre.top + centre.bottom) / 2 - height / 2);
    const HWND window = CreateWindowExW(
        WS_EX_TOPMOST, kClass, box.caption.c_str(), WS_POPUP, x, y, width, height, owner, nullptr, nullptr, &box);
    if (!window)
        return 0;
    // Asked of the window itself, so that the same handle is disabled here and enabled again
    // below.
    const HWND realOwner = GetWindow(window, GW_OWNER);
    if (realOwner)
        EnableWindow(realOwner, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg {};
    bool quit = false;
    // Ends once a handler in boxProc has destroyed the window. Messages for the thread's other
    // windows are dispatched here too.
    while (IsWindow(window)) {
        // GetMessageW returns 0 for WM_QUIT.
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Still alive only when WM_QUIT broke the loop; it must go before box leaves scope.
    if (IsWindow(window))
        DestroyWindow(window);
    if (realOwner) {
        EnableWindow(realOwner, TRUE);
        SetFocus(realOwner);
    }
    // The loop above consumed the WM_QUIT, so it is posted again with its exit code for the
    // caller's own loop to end on.
    if (quit)
        PostQuitMessage(int(msg.wParam));
    return box.result;
}
