// The built-in "Edit" class: one line of text with caret and selection, typed into through
// WM_CHAR and WM_KEYDOWN, drawn with the window's font in the colours its parent answers to
// the colour request.
#include "WinControls.h"
#include "WinGdi.h"
#include "WindowState_p.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace platform {
namespace windows {
namespace {
const wchar_t kEditStateProperty[] = L"#EditState";

// What the control remembers between messages; the text itself stays with the window and is read
// afresh through textOf. One of these is made at WM_NCCREATE and deleted at WM_NCDESTROY.
struct EditState
{
    // Caret and anchor are positions between characters, 0 to the text length. The selection lies
    // between them in either order and is empty when they are equal: caret 2 and anchor 5 select
    // characters 2, 3 and 4.
    int caret = 0;
    int anchor = 0;
    // First shown character while ES_AUTOHSCROLL scrolls the text.
    int scroll = 0;
    size_t limit = 0x7FFFFFFE;
    wchar_t passwordChar = 0;
    // Borrowed from whoever sent WM_SETFONT: it is never deleted here. Null means that SYSTEM_FONT
    // is used for measuring and drawing.
    HFONT font = nullptr;
    int leftMargin = 0;
    int rightMargin = 0;
    bool modified = false;
    bool focused = false;
    // True from a button press until its release; mouse moves extend the selection only meanwhile.
    bool selecting = false;
};

EditState *editState(HWND window)
{
    return static_cast<EditState *>(GetPropW(window, kEditStateProperty));
}

std::wstring textOf(HWND window)
{
    // One place more than the length, because GetWindowTextW also writes a terminating null; the
    // second resize cuts the string to the characters really copied.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

DWORD styleOf(HWND window)
{
    return DWORD(GetWindowLongPtrW(window, GWL_STYLE));
}

void notify(HWND window, WORD code)
{
    const HWND parent = GetParent(window);
    // Sent, not posted: the parent's handler has run by the time this returns, and it may send
    // messages back to this control. State that the parent may ask for has to be up to date before
    // the call.
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(int(GetWindowLongPtrW(window, GWLP_ID)), code), LPARAM(window));
}

// What is drawn: the text, or one password character for each of its characters.
std::wstring shownText(const EditState &state, const std::wstring &text)
{
    return state.passwordChar ? std::wstring(text.size(), state.passwordChar) : text;
}

// Width in pixels of the characters from `from` up to, not including, `to`. It takes the real text
// and masks it itself, so a password field is measured by the characters it shows. The font is
// chosen as in paintOn; if the two differed, caret and clicks would miss the drawn letters.
int textWidth(HWND window, const EditState &state, const std::wstring &text, int from, int to)
{
    if (to <= from)
        return 0;
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, state.font ? HGDIOBJ(state.font) : GetStockObject(SYSTEM_FONT));
    SIZE size {0, 0};
    const std::wstring shown = shownText(state, text);
    GetTextExtentPoint32W(dc, shown.data() + from, to - from, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

int visibleWidth(HWND window, const EditState &state)
{
    RECT client {};
    GetClientRect(window, &client);
    // Margins wider than the window give 0, not a negative width.
    return std::max(0, int(client.right - state.leftMargin - state.rightMargin));
}

// Scrolls so that the caret stays in view.
void keepCaretVisible(HWND window, EditState &state, const std::wstring &text)
{
    // A caret left of the first shown character becomes the first shown one. Afterwards scroll is
    // never greater than caret, which the measuring from scroll to caret relies on.
    if (state.caret < state.scroll)
        state.scroll = state.caret;
    const int width = visibleWidth(window, state);
    // Moves on by the fewest characters that bring the caret into the width. With characters 10
    // wide, a width of 50, scroll 0 and caret 8, the distance 80 shrinks to 50 and the loop stops
    // at scroll 3.
    while (state.scroll < state.caret && textWidth(window, state, text, state.scroll, state.caret) > width)
        ++state.scroll;
}

// Finds the caret position nearest to a client x coordinate. Left of the first shown character it
// gives scroll, beyond the last character the text length.
int characterAt(HWND window, const EditState &state, const std::wstring &text, int x)
{
    int position = state.scroll;
    const int target = x - state.leftMargin;
    while (position < int(text.size())) {
        const int left = textWidth(window, state, text, state.scroll, position);
        const int right = textWidth(window, state, text, state.scroll, position + 1);
        // The middle of a character decides on which side of it the caret lands. With characters
        // 10 wide and scroll 0, target 14 is below the middle 15 of the second one and gives 1,
        // while 16 gives 2.
        if (target < (left + right) / 2)
            break;
        ++position;
    }
    return position;
}

// Replaces the selection with `insert`, as far as the limit, the number style and the width
// allow; sends EN_UPDATE and EN_CHANGE when the text changed.
bool replaceSelection(HWND window, EditState &state, std::wstring insert)
{
    std::wstring text = textOf(window);
    const int from = std::min(state.caret, state.anchor), to = std::max(state.caret, state.anchor);
    const DWORD style = styleOf(window);
    if (style & ES_NUMBER) {
        // One character that is no digit refuses the whole insertion and leaves the selection
        // alone. An empty insertion passes, so deleting still works in a number field.
        if (std::any_of(insert.begin(), insert.end(), [](wchar_t c) { return !std::iswdigit(wint_t(c)); }))
            return false;
    }
    // The selected characters are about to go, so they do not count: limit 10, 9 characters and 2
    // selected leave room for 3. The inner min keeps the unsigned subtraction from wrapping when
    // the text kept is already longer than the limit; the room is then 0.
    const size_t room = state.limit - std::min(state.limit, text.size() - size_t(to - from));
    if (insert.size() > room) {
        insert.resize(room);
        notify(window, EN_MAXTEXT);
    }
    std::wstring changed = text.substr(0, size_t(from)) + insert + text.substr(size_t(to));
    // Without scrolling, the line takes no more than it can show.
    while (!(style & ES_AUTOHSCROLL) && !insert.empty()
        && textWidth(window, state, changed, 0, int(changed.size())) > visibleWidth(window, state)) {
        // Characters are given up from the end of the insertion only; the text around it is kept.
        // Once nothing is left to insert the loop ends, even if the remaining text is still too
        // wide.
        insert.pop_back();
        changed = text.substr(0, size_t(from)) + insert + text.substr(size_t(to));
    }
    // Backspace at the start and Delete at the end arrive here with nothing to remove: no
    // notification is sent and the modified flag stays as it was.
    if (changed == text)
        return false;
    // Goes straight to the default procedure. Sending WM_SETTEXT to the window would run the case
    // in editProcedure, which puts the caret at 0, clears the modified flag and notifies a second
    // time.
    DefWindowProcW(window, WM_SETTEXT, 0, LPARAM(changed.c_str()));
    // The caret ends behind what was inserted, with nothing selected: replacing characters 2 to 5
    // with "ab" puts it at 4. This and the modified flag are set before the notifications, so a
    // parent that asks sees the new state.
    state.caret = state.anchor = from + int(insert.size());
    state.modified = true;
    keepCaretVisible(window, state, changed);
    notify(window, EN_UPDATE);
    InvalidateRect(window, nullptr, TRUE);
    notify(window, EN_CHANGE);
    return true;
}

void moveCaret(HWND window, EditState &state, int to, bool extend)
{
    const std::wstring text = textOf(window);
    // Callers may pass a position one step outside the text: Left at 0 asks for -1 and stays at 0.
    state.caret = std::clamp(to, 0, int(text.size()));
    // Leaving the anchor where it is makes or extends the selection; moving it along drops the
    // selection.
    if (!extend)
        state.anchor = state.caret;
    keepCaretVisible(window, state, text);
    InvalidateRect(window, nullptr, FALSE);
}

// Draws the whole control on `dc`: the window's own pixels when painting, any context when
// printing.
void paintOn(HWND window, EditState &state, HDC dc)
{
    RECT client {};
    GetClientRect(window, &client);
    const DWORD style = styleOf(window);
    const bool enabled = IsWindowEnabled(window);
    // These are only defaults and must be set before the parent is asked, since its handler may
    // change them on the same context.
    SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(109, 109, 109));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    const HGDIOBJ oldFont = SelectObject(dc, state.font ? HGDIOBJ(state.font) : GetStockObject(SYSTEM_FONT));
    // The parent may answer with its own brush (and colours set on the context).
    const HWND parent = GetParent(window);
    // A read-only or disabled field asks for the colours of a static text.
    const UINT request = (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush
        = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, request, WPARAM(dc), LPARAM(window))) : nullptr;
    if (!brush)
        brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &client, brush);
    // From here on letters are drawn without a box of background colour, which would cover the
    // parent's brush and the highlight.
    SetBkMode(dc, TRANSPARENT);

    const std::wstring text = textOf(window);
    const std::wstring shown = shownText(state, text);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    // Centres the line: a client height of 24 and a text height of 16 give 4. Text taller than the
    // window starts at 0.
    const int top = std::max(0, int(client.bottom - metrics.tmHeight) / 2);
    const int left = state.leftMargin;
    if (state.scroll < int(shown.size()))
        ExtTextOutW(dc, left, top, ETO_CLIPPED, &client, shown.data() + state.scroll,
            UINT(shown.size()) - UINT(state.scroll), nullptr);
    // A selection that begins left of the view is drawn from the first shown character. If it lies
    // wholly to the left, `to` is not greater than `from` and nothing is highlighted.
    const int from = std::max(std::min(state.caret, state.anchor), state.scroll);
    const int to = std::max(state.caret, state.anchor);
    if (state.focused && to > from) {
        const int x1 = left + textWidth(window, state, text, state.scroll, from);
        const int x2 = left + textWidth(window, state, text, state.scroll, to);
        RECT selection {x1, top, std::min(x2, int(client.right)), top + metrics.tmHeight};
        const HBRUSH highlight = CreateSolidBrush(RGB(0, 120, 215));
        FillRect(dc, &selection, highlight);
        DeleteObject(highlight);
        SetTextColor(dc, RGB(255, 255, 255));
        // The selected part is drawn a second time, in white over the highlight, at the place
        // where the first pass put it.
        ExtTextOutW(dc, x1, top, ETO_CLIPPED, &selection, shown.data() + from, UINT(to - from), nullptr);
    }
    // The caret is a bar one pixel wide that belongs to the picture, so whatever moves it has to
    // invalidate the window.
    if (state.focused) {
        const int x = left + textWidth(window, state, text, state.scroll, state.caret);
        RECT caret {x, top, x + 1, top + metrics.tmHeight};
        FillRect(dc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    SelectObject(dc, oldFont);
}

void paint(HWND window, EditState &state)
{
    PAINTSTRUCT ps {};
    // BeginPaint also takes over and clears the window's invalid region; without that the window
    // would still count as needing a paint.
    paintOn(window, state, BeginPaint(window, &ps));
    EndPaint(window, &ps);
}

bool control()
{
    return GetKeyState(VK_CONTROL) & 0x8000;
}

LRESULT keyDown(HWND window, EditState &state, WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    const int length = GetWindowTextLengthW(window);
    switch (key) {
    case VK_LEFT: moveCaret(window, state, state.caret - 1, shift); break;
    case VK_RIGHT: moveCaret(window, state, state.caret + 1, shift); break;
    case VK_HOME: moveCaret(window, state, 0, shift); break;
    case VK_END: moveCaret(window, state, length, shift); break;
    case VK_DELETE:
        if (styleOf(window) & ES_READONLY)
            break;
        // With nothing selected, the character after the caret is selected first, so
        // replaceSelection does the removing in both cases. Backspace in character() does the same
        // with the one before.
        if (state.caret == state.anchor && state.caret < length)
            state.anchor = state.caret + 1;
        replaceSelection(window, state, std::wstring());
        break;
    default:
        // Letter keys arrive as their capital letter whatever Shift says. The range 0 to -1
        // selects the whole text and leaves the caret at its end.
        if (key == 'A' && control())
            SendMessageW(window, EM_SETSEL, 0, -1);
        break;
    }
    return 0;
}

LRESULT character(HWND window, EditState &state, wchar_t c)
{
    if (styleOf(window) & ES_READONLY)
        return 0;
    if (c == VK_BACK) {
        if (state.caret == state.anchor && state.caret > 0)
            state.anchor = state.caret - 1;
        replaceSelection(window, state, std::wstring());
    } else if (c >= 0x20 && !control()) {
        replaceSelection(window, state, std::wstring(1, c));
    }
    // Return, Tab and Escape are not part of a single line.
    return 0;
}
} // namespace

// The window procedure of the class. The state is found through a window property, so messages
// that come before WM_NCCREATE or after WM_NCDESTROY find none and get the default handling.
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditState *state = editState(window);
    if (message == WM_NCCREATE) {
        auto *created = new EditState;
        if (reinterpret_cast<const CREATESTRUCTW *>(lParam)->style & ES_PASSWORD)
            created->passwordChar = L'*';
        SetPropW(window, kEditStateProperty, created);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        // The property goes first, so that no later lookup finds the deleted state.
        RemovePropW(window, kEditStateProperty);
        delete state;
        return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        // The old positions may lie beyond the new text, so they are reset before the parent is
        // notified. Neither the limit nor the number style is applied to text set this way.
        state->caret = state->anchor = state->scroll = 0;
        state->modified = false;
        notify(window, EN_UPDATE);
        InvalidateRect(window, nullptr, TRUE);
        notify(window, EN_CHANGE);
        return result;
    }
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return LRESULT(state->font);
    // 0 stands for the largest limit. Text already there is not shortened; the limit counts at the
    // next replacement.
    case EM_LIMITTEXT: state->limit = wParam ? size_t(wParam) : size_t(0x7FFFFFFE); return 0;
    case EM_GETLIMITTEXT: return LRESULT(state->limit);
    case EM_SETPASSWORDCHAR:
        // 0 shows the text itself again. The style bit is kept in step with the character.
        state->passwordChar = wchar_t(wParam);
        SetWindowLongPtrW(
            window, GWL_STYLE, LONG_PTR(wParam ? styleOf(window) | ES_PASSWORD : styleOf(window) & ~ES_PASSWORD));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR: return LRESULT(state->passwordChar);
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_GETMODIFY: return state->modified;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            state->leftMargin = LOWORD(std::uintptr_t(lParam));
        if (wParam & EC_RIGHTMARGIN)
            state->rightMargin = HIWORD(std::uintptr_t(lParam));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case EM_GETMARGINS: return MAKELPARAM(state->leftMargin, state->rightMargin);
    case EM_SETREADONLY:
        SetWindowLongPtrW(
            window, GWL_STYLE, LONG_PTR(wParam ? styleOf(window) | ES_READONLY : styleOf(window) & ~ES_READONLY));
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case EM_SETSEL: {
        const int length = GetWindowTextLengthW(window);
        const int start = int(std::intptr_t(wParam)), end = int(lParam);
        // A negative start drops the selection and leaves the caret in place. Otherwise start
        // becomes the anchor and end the caret, a negative end meaning the end of the text: for 5
        // characters, 2 and -1 give anchor 2 and caret 5.
        if (start < 0) {
            state->anchor = state->caret;
        } else {
            state->anchor = std::min(start, length);
            state->caret = end < 0 ? length : std::min(end, length);
        }
        keepCaretVisible(window, *state, textOf(window));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case EM_GETSEL: {
        const DWORD from = DWORD(std::min(state->caret, state->anchor)),
                    to = DWORD(std::max(state->caret, state->anchor));
        if (wParam)
            *reinterpret_cast<DWORD *>(wParam) = from;
        if (lParam)
            *reinterpret_cast<DWORD *>(lParam) = to;
        // The result has 16 bits for each position; the two pointers receive them in full.
        return MAKELPARAM(int(from), int(to));
    }
    // Works in a read-only field too, because that style is checked only where keys are handled. A
    // null text deletes the selection.
    case EM_REPLACESEL: replaceSelection(window, *state, lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""); return 0;
    case WM_CHAR: return character(window, *state, wchar_t(wParam));
    case WM_KEYDOWN: return keyDown(window, *state, wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != window)
            SetFocus(window);
        moveCaret(window, *state, characterAt(window, *state, textOf(window), GET_X_LPARAM(lParam)),
            (wParam & MK_SHIFT) != 0);
        state->selecting = true;
        // With the capture, moves and the release still arrive here when the pointer leaves the
        // window during a drag.
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (state->selecting && (wParam & MK_LBUTTON))
            moveCaret(window, *state, characterAt(window, *state, textOf(window), GET_X_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (state->selecting) {
            state->selecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(window, nullptr, FALSE);
        notify(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        InvalidateRect(window, nullptr, FALSE);
        notify(window, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    // Reports the background as done, since paintOn fills the whole client area itself; erasing
    // first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(window, *state); return 0;
    // Draws on the caller's context without BeginPaint, so the invalid region stays as it is.
    case WM_PRINTCLIENT: paintOn(window, *state, reinterpret_cast<HDC>(wParam)); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace windows
} // namespace platform
