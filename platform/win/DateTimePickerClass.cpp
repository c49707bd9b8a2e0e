// The built-in "SysDateTimePick32" class: a date shown as year-month-day, one field of it
// chosen with Left and Right and changed with Up, Down or typed digits.
#include "WinControls.h"
#include "WinGdi.h"
#include "WindowState_p.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cwchar>

void GetLocalTime(SYSTEMTIME *time)
{
    if (!time)
        return;
    // Date and time come from one reading, so midnight cannot fall between them. Qt numbers Sunday
    // 7, SYSTEMTIME 0, hence the remainder by 7.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    *time = SYSTEMTIME {WORD(d.year()), WORD(d.month()), WORD(d.dayOfWeek() % 7), WORD(d.day()), WORD(t.hour()),
        WORD(t.minute()), WORD(t.second()), WORD(t.msec())};
}

namespace platform {
namespace windows {
namespace {
const wchar_t kPickerStateProperty[] = L"#DateTimeState";

// One per window, owned by the window property: made at WM_NCCREATE and deleted at WM_NCDESTROY.
struct PickerState
{
    SYSTEMTIME time {};
    // While false, no date is drawn or returned, though `time` keeps its last value.
    bool hasDate = true;
    // 0 year, 1 month, 2 day.
    int field = 2;
    // Digits typed into the chosen field so far.
    int typed = 0;
    // Borrowed from the sender of WM_SETFONT and not deleted here; null selects the system font.
    HFONT font = nullptr;
    bool focused = false;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has removed it.
PickerState *pickerState(HWND window)
{
    return static_cast<PickerState *>(GetPropW(window, kPickerStateProperty));
}

void redraw(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
}

// Keeps the date valid after one field changed: the day is cut to the month's length.
void setDate(PickerState &state, int year, int month, int day)
{
    year = std::clamp(year, 1601, 9999);
    month = std::clamp(month, 1, 12);
    // Year and month must be in range by now, as the month's length depends on both: 31 January
    // 2023 moved to month 2 becomes 28 February.
    day = std::clamp(day, 1, QDate(year, month, 1).daysInMonth());
    const QDate date(year, month, day);
    state.time.wYear = WORD(year);
    state.time.wMonth = WORD(month);
    state.time.wDay = WORD(day);
    state.time.wDayOfWeek = WORD(date.dayOfWeek() % 7);
}

// Month and day wrap round within their field and carry nothing over: December plus 1 gives (12 -
// 1 + 1 + 12) % 12 + 1 = 1 in the same year. The year does not wrap; setDate() stops it at its
// limits.
void step(PickerState &state, int by)
{
    int y = state.time.wYear, m = state.time.wMonth, d = state.time.wDay;
    if (state.field == 0)
        y += by;
    else if (state.field == 1)
        m = (m - 1 + by + 12) % 12 + 1;
    else
        d = (d - 1 + by + QDate(y, m, 1).daysInMonth()) % QDate(y, m, 1).daysInMonth() + 1;
    setDate(state, y, m, d);
}

// Applies the number after each digit instead of waiting for the field to be complete: typing 1
// and 2 as the month sets January, then December.
void typeDigit(PickerState &state, int digit)
{
    const int limit = state.field == 0 ? 4 : 2;
    state.typed = state.typed * 10 + digit;
    int y = state.time.wYear, m = state.time.wMonth, d = state.time.wDay;
    // A partial year is held back until it has four digits, since setDate() would turn 2, 20 or
    // 202 into 1601.
    if (state.field == 0)
        y = state.typed < 1000 ? y : state.typed;
    else if (state.field == 1)
        m = state.typed;
    else
        d = state.typed;
    // A zero so far leaves the date alone; setDate() would raise it to 1.
    if (state.typed > 0)
        setDate(state, y, m, d);
    // A full field passes the choice to the next one; the day, being the last, stays chosen and
    // starts a new number.
    if (std::to_wstring(state.typed).size() >= size_t(limit)) {
        state.typed = 0;
        state.field = std::min(state.field + 1, 2);
    }
}

// Draws the whole control on `dc`: the window's own pixels when painting, any context when
// printing.
void paintOn(HWND window, const PickerState &state, HDC dc)
{
    RECT client {};
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HBRUSH frame = CreateSolidBrush(RGB(122, 122, 122));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    // The previous font is selected again at the end, so the context does not keep the window's
    // font.
    const HGDIOBJ oldFont = SelectObject(dc, state.font ? HGDIOBJ(state.font) : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(109, 109, 109));
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    // Centres the text vertically, or starts at the top edge if the font is higher than the
    // control.
    const int top = std::max(0, int(client.bottom - metrics.tmHeight) / 2);
    // The drop-down button at the right.
    const int button = std::min(int(client.bottom), int(client.right) / 3);
    // The button is as wide as the control is high, up to a third of its width: at 150 by 24 it
    // starts at x = 126. The one-pixel inset keeps the frame visible.
    RECT arrowArea {client.right - button, 1, client.right - 1, client.bottom - 1};
    const HBRUSH face = CreateSolidBrush(RGB(230, 230, 230));
    FillRect(dc, &arrowArea, face);
    DeleteObject(face);
    const int cx = (arrowArea.left + arrowArea.right) / 2, cy = (arrowArea.top + arrowArea.bottom) / 2;
    // LineTo() leaves out its end point, so the four rows are 7, 5, 3 and 1 px wide and form a
    // downward arrow.
    for (int i = 0; i < 4; ++i) {
        MoveToEx(dc, cx - 3 + i, cy - 1 + i, nullptr);
        LineTo(dc, cx + 4 - i, cy - 1 + i);
    }
    if (state.hasDate) {
        wchar_t parts[3][8];
        // Eight characters hold any WORD, at most five digits, with its terminator.
        std::swprintf(parts[0], 8, L"%04d", state.time.wYear);
        std::swprintf(parts[1], 8, L"%02d", state.time.wMonth);
        std::swprintf(parts[2], 8, L"%02d", state.time.wDay);
        int x = 4;
        for (int i = 0; i < 3; ++i) {
            SIZE size {0, 0};
            const int length = int(std::wcslen(parts[i]));
            GetTextExtentPoint32W(dc, parts[i], length, &size);
            // The chosen field is marked only with the focus, when the keys act on it.
            if (state.focused && i == state.field) {
                RECT chosen {x, top, x + size.cx, top + metrics.tmHeight};
                const HBRUSH highlight = CreateSolidBrush(RGB(0, 120, 215));
                FillRect(dc, &chosen, highlight);
                DeleteObject(highlight);
                SetTextColor(dc, RGB(255, 255, 255));
            }
            TextOutW(dc, x, top, parts[i], length);
            // Undoes the white of a highlighted field before the dash and the next field are
            // drawn.
            SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(109, 109, 109));
            x += size.cx;
            if (i < 2) {
                SIZE dash {0, 0};
                GetTextExtentPoint32W(dc, L"-", 1, &dash);
                TextOutW(dc, x, top, L"-", 1);
                x += dash.cx;
            }
        }
    }
    SelectObject(dc, oldFont);
}

void paint(HWND window, const PickerState &state)
{
    PAINTSTRUCT ps {};
    paintOn(window, state, BeginPaint(window, &ps));
    // Must pair with BeginPaint(), which marks the area as painted; without that WM_PAINT would
    // keep coming.
    EndPaint(window, &ps);
}
} // namespace

LRESULT dateTimePickerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PickerState *state = pickerState(window);
    // Handled before the null check below, because the state does not exist until this message
    // creates it.
    if (message == WM_NCCREATE) {
        auto *created = new PickerState;
        GetLocalTime(&created->time);
        SetPropW(window, kPickerStateProperty, created);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        // The property goes first, so that a later message finds no state instead of a deleted
        // one.
        RemovePropW(window, kPickerStateProperty);
        delete state;
        return 0;
    case DTM_SETSYSTEMTIME: {
        const auto *time = reinterpret_cast<const SYSTEMTIME *>(lParam);
        // GDT_NONE needs no time. With GDT_VALID an impossible date such as 30 February is refused
        // with FALSE and the state stays as it was.
        if (wParam == GDT_NONE) {
            state->hasDate = false;
        } else if (wParam == GDT_VALID && time && time->wMonth >= 1 && time->wMonth <= 12 && time->wDay >= 1
            && QDate(time->wYear, time->wMonth, time->wDay).isValid()) {
            // Takes over the time of day too; later key input rewrites only the date and weekday.
            state->time = *time;
            state->hasDate = true;
        } else {
            return FALSE;
        }
        redraw(window);
        return TRUE;
    }
    case DTM_GETSYSTEMTIME: {
        auto *time = reinterpret_cast<SYSTEMTIME *>(lParam);
        if (!time)
            return LRESULT(GDT_ERROR);
        if (!state->hasDate)
            return LRESULT(GDT_NONE);
        *time = state->time;
        return LRESULT(GDT_VALID);
    }
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        // lParam tells whether the sender wants a redraw at once.
        if (lParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LRESULT(state->font);
    case WM_KEYDOWN:
        switch (wParam) {
        // Changing the field drops a half-typed number, so its digits do not run on into the next
        // field. The choice stops at the year and at the day.
        case VK_LEFT: state->field = std::max(0, state->field - 1), state->typed = 0; break;
        case VK_RIGHT: state->field = std::min(2, state->field + 1), state->typed = 0; break;
        case VK_UP: step(*state, 1); break;
        case VK_DOWN: step(*state, -1); break;
        default: return 0;
        }
        redraw(window);
        return 0;
    case WM_CHAR:
        if (wParam >= '0' && wParam <= '9') {
            typeDigit(*state, int(wParam - '0'));
            redraw(window);
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A click only takes the focus; it does not choose a field.
        if (GetFocus() != window)
            SetFocus(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        // A number begun before the focus changed is not continued afterwards.
        state->typed = 0;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    // Reports the background as erased, since paintOn() fills the whole client area; erasing first
    // could flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(window, *state); return 0;
    // The caller supplies the context in wParam, so BeginPaint() and EndPaint() are not involved.
    case WM_PRINTCLIENT: paintOn(window, *state, reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace windows
} // namespace platform
