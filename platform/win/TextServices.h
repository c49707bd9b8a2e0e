// The windowless rich-edit text services of "msftedit.dll": a text engine without a window of
// its own that a host (ITextHost) lends a device context, caret, timers, capture and scroll
// bars. CreateTextServices is reached through LoadLibraryW / GetProcAddress as on the system;
// setTextServicesAvailable(false) makes the library absent. Only what the skin's rich edit
// calls is offered.
#pragma once

#include "ComBase.h"
#include "WinControls.h"
#include "WinGdi.h"

// Edit styles of the multi-line and rich edits.
constexpr DWORD ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004, ES_AUTOVSCROLL = 0x0040,
                ES_NOHIDESEL = 0x0100, ES_DISABLENOSCROLL = 0x2000;
constexpr UINT WM_VSCROLL = 0x0115, WM_HSCROLL = 0x0114, WM_IME_CHAR = 0x0286, WM_IME_COMPOSITION = 0x010F,
               WM_HELP = 0x0053;
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_BOTH = 3;
// The vertical and horizontal names share values, so a code alone does not tell the direction; the
// message, WM_VSCROLL or WM_HSCROLL, does.
constexpr WORD SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
               SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
               SB_BOTTOM = 7, SB_RIGHT = 7;
constexpr UINT ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3;
constexpr UINT EM_EXGETSEL = WM_USER + 52, EM_EXLIMITTEXT = WM_USER + 53, EM_EXSETSEL = WM_USER + 55,
               EM_CANUNDO = 0x00C6, EM_REDO = WM_USER + 84, EM_GETTEXTEX = WM_USER + 94,
               EM_GETTEXTLENGTHEX = WM_USER + 95, EM_SETLANGOPTIONS = WM_USER + 120;
constexpr WORD EN_MSGFILTER = 0x0700, EN_REQUESTRESIZE = 0x0701, EN_SELCHANGE = 0x0702, EN_DROPFILES = 0x0703,
               EN_PROTECTED = 0x0704, EN_SAVECLIPBOARD = 0x0708, EN_OLEOPFAILED = 0x0709, EN_STOPNOUNDO = 0x0706,
               EN_OBJECTPOSITIONS = 0x070A, EN_LINK = 0x070B, EN_DRAGDROPDONE = 0x070C;

// The low bits are states, which the engine asks for through TxGetPropertyBits. The names ending
// in CHANGE are for the mask of OnTxPropertyBitsChange; of these the engine tests the ones for
// character and paragraph format, and lays the text out again for every call.
constexpr DWORD TXTBIT_RICHTEXT = 0x1, TXTBIT_MULTILINE = 0x2, TXTBIT_READONLY = 0x4, TXTBIT_SHOWACCELERATOR = 0x8,
                TXTBIT_USEPASSWORD = 0x10, TXTBIT_HIDESELECTION = 0x20, TXTBIT_SAVESELECTION = 0x40,
                TXTBIT_AUTOWORDSEL = 0x80, TXTBIT_VERTICAL = 0x100, TXTBIT_SELBARCHANGE = 0x200,
                TXTBIT_WORDWRAP = 0x400, TXTBIT_ALLOWBEEP = 0x800, TXTBIT_DISABLEDRAG = 0x1000,
                TXTBIT_VIEWINSETCHANGE = 0x2000, TXTBIT_BACKSTYLECHANGE = 0x4000, TXTBIT_MAXLENGTHCHANGE = 0x8000,
                TXTBIT_SCROLLBARCHANGE = 0x10000, TXTBIT_CHARFORMATCHANGE = 0x20000, TXTBIT_PARAFORMATCHANGE = 0x40000,
                TXTBIT_EXTENTCHANGE = 0x80000, TXTBIT_CLIENTRECTCHANGE = 0x100000;
// With TXTBACK_OPAQUE the engine fills the background with the host's COLOR_WINDOW; otherwise what
// lies behind the text stays visible.
constexpr int TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1;
constexpr DWORD TXTNS_FITTOCONTENT = 1;
constexpr LONG TXTVIEW_ACTIVE = 0, TXTVIEW_INACTIVE = -1;
constexpr DWORD GTL_DEFAULT = 0, GT_DEFAULT = 0;

// The CFM bits go into dwMask and say which fields count; the CFE bits go into dwEffects and carry
// the values.
constexpr DWORD CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_SIZE = 0x80000000u, CFM_COLOR = 0x40000000u,
                CFM_FACE = 0x20000000u, CFM_OFFSET = 0x10000000u, CFM_CHARSET = 0x08000000u;
constexpr DWORD CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_AUTOCOLOR = 0x40000000u;
// The engine tests for centre and right; any other value aligns left.
constexpr WORD PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3;
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
              COLOR_GRAYTEXT = 17;

// Positions lie between characters: {2, 5} covers three, and equal ends are a bare caret. For
// EM_EXSETSEL, {0, -1} selects the whole text.
struct CHARRANGE
{
    LONG cpMin;
    LONG cpMax;
};

struct GETTEXTEX
{
    // The size of the buffer in bytes, not characters, including the closing zero. It is the only
    // field that EM_GETTEXTEX reads here.
    DWORD cb;
    DWORD flags;
    UINT codepage;
    const char *lpDefaultChar;
    BOOL *lpUsedDefChar;
};

// EM_GETTEXTLENGTHEX does not read this here: it answers the number of characters, whatever the
// flags.
struct GETTEXTLENGTHEX
{
    DWORD flags;
    UINT codepage;
};

// The data of EN_SELCHANGE. It lasts only for the TxNotify call, so a host that needs it later
// must copy it.
struct SELCHANGE
{
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp;
};

struct REQRESIZE
{
    NMHDR nmhdr;
    RECT rc;
};

// The engine takes face, height, effects and colour without looking at dwMask, so a host must fill
// in all of them.
struct CHARFORMAT2W
{
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    // In twips, 1440 to the inch: 240 is 12 points, or 16 pixels at 96 per inch. The engine
    // ignores the sign.
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE];
    WORD wWeight;
};

// Of this the engine uses wAlignment only.
struct PARAFORMAT2
{
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wEffects;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    short cTabCount;
    LONG rgxTabs[32];
};

// The system colours of windows (background, text, selection).
COLORREF GetSysColor(int index);

// What the text services ask of their host.
class ITextHost : public IUnknown
{
public:
    virtual HDC TxGetDC() = 0;
    virtual INT TxReleaseDC(HDC dc) = 0;
    virtual BOOL TxShowScrollBar(INT bar, BOOL show) = 0;
    virtual BOOL TxEnableScrollBar(INT bars, INT arrows) = 0;
    // The engine passes 0 and the full extent of the text in pixels; the position is the pixel
    // offset of the view.
    virtual BOOL TxSetScrollRange(INT bar, LONG minimum, INT maximum, BOOL redraw) = 0;
    virtual BOOL TxSetScrollPos(INT bar, INT position, BOOL redraw) = 0;
    virtual void TxInvalidateRect(const RECT *rect, BOOL mode) = 0;
    // Follows changes of text, selection, focus and scrolling. The engine does not paint by
    // itself, so the host must see that TxDraw is called.
    virtual void TxViewChange(BOOL update) = 0;
    virtual BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) = 0;
    virtual BOOL TxShowCaret(BOOL show) = 0;
    // In the same coordinates as TxGetClientRect. Sent only while the engine has the focus.
    virtual BOOL TxSetCaretPos(INT x, INT y) = 0;
    virtual BOOL TxSetTimer(UINT id, UINT timeout) = 0;
    virtual void TxKillTimer(UINT id) = 0;
    virtual void TxScrollWindowEx(
        INT dx, INT dy, const RECT *scroll, const RECT *clip, HRGN update, RECT *updated, UINT flags)
        = 0;
    virtual void TxSetCapture(BOOL capture) = 0;
    virtual void TxSetFocus() = 0;
    virtual void TxSetCursor(HCURSOR cursor, BOOL text) = 0;
    virtual BOOL TxScreenToClient(POINT *point) = 0;
    virtual BOOL TxClientToScreen(POINT *point) = 0;
    virtual HRESULT TxActivate(LONG *oldState) = 0;
    virtual HRESULT TxDeactivate(LONG newState) = 0;
    // Gives both the size for wrapping and scrolling and the origin of the text, so it need not
    // start at 0, 0.
    virtual HRESULT TxGetClientRect(RECT *client) = 0;
    virtual HRESULT TxGetViewInset(RECT *inset) = 0;
    // The structure stays the host's; the engine takes what it needs before it returns to the
    // host. On failure or null it uses a plain default format.
    virtual HRESULT TxGetCharFormat(const CHARFORMAT2W **format) = 0;
    virtual HRESULT TxGetParaFormat(const PARAFORMAT2 **format) = 0;
    virtual COLORREF TxGetSysColor(int index) = 0;
    virtual HRESULT TxGetBackStyle(int *style) = 0;
    // The limit in characters for typed text and for replacements that can be undone.
    virtual HRESULT TxGetMaxLength(DWORD *length) = 0;
    // Answers with WS_VSCROLL and WS_HSCROLL; a bar that is not named gets no range or position.
    virtual HRESULT TxGetScrollBars(DWORD *scrollBars) = 0;
    virtual HRESULT TxGetPasswordChar(WCHAR *character) = 0;
    virtual HRESULT TxGetAcceleratorPos(LONG *position) = 0;
    virtual HRESULT TxGetExtent(SIZE *extent) = 0;
    virtual HRESULT OnTxCharFormatChange(const CHARFORMAT2W *format) = 0;
    virtual HRESULT OnTxParaFormatChange(const PARAFORMAT2 *format) = 0;
    // Only bits in the mask may be set in the answer: the wrapping test compares for equality, so
    // a stray bit would turn wrapping off. It is asked during input, layout and drawing alike.
    virtual HRESULT TxGetPropertyBits(DWORD mask, DWORD *bits) = 0;
    // The data depends on the code: null for EN_CHANGE, a SELCHANGE for EN_SELCHANGE. It is called
    // from inside the engine's own message handling, so the host may be re-entered while
    // TxSendMessage still runs.
    virtual HRESULT TxNotify(DWORD code, void *data) = 0;
    virtual void *TxImmGetContext() = 0;
    virtual void TxImmReleaseContext(void *context) = 0;
    virtual HRESULT TxGetSelectionBarWidth(LONG *width) = 0;

protected:
    // Protected, so nobody can delete a host through this interface; its lifetime is its
    // implementer's affair.
    ~ITextHost() = default;
};

class ITextServices : public IUnknown
{
public:
    // S_FALSE means that the engine did not use the message. *result is then not always written,
    // so a caller should set it beforehand.
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) = 0;
    virtual HRESULT TxDraw(DWORD aspect, LONG index, void *aspectInfo, void *targetDevice, HDC dc, HDC targetDc,
        const RECT *bounds, const RECT *metafileBounds, const RECT *update, void *cont, DWORD contValue, LONG view)
        = 0;
    virtual HRESULT OnTxSetCursor(DWORD aspect, LONG index, void *aspectInfo, void *targetDevice, HDC dc, HDC targetDc,
        const RECT *client, INT x, INT y)
        = 0;
    virtual HRESULT OnTxInPlaceActivate(const RECT *client) = 0;
    virtual HRESULT OnTxInPlaceDeactivate() = 0;
    virtual HRESULT TxSetText(const wchar_t *text) = 0;
    // The engine looks only at the mask and asks the host for the values again, so the host must
    // have changed its own state before this call.
    virtual HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) = 0;
    // The size the text needs at a given width (TXTNS_FITTOCONTENT).
    virtual HRESULT TxGetNaturalSize(DWORD aspect, HDC dc, HDC targetDc, void *targetDevice, DWORD mode,
        const SIZEL *extent, LONG *width, LONG *height)
        = 0;

protected:
    // Protected as well: users let go of the object through Release, not delete.
    ~ITextServices() = default;
};

// {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const IID IID_ITextServices;
// {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}
extern const IID IID_ITextHost;

using CreateTextServicesFunction = HRESULT (*)(IUnknown *outer, ITextHost *host, IUnknown **services);

namespace platform {
namespace windows {
// Makes "msftedit.dll" present or absent for LoadLibraryW (present by default).
void setTextServicesAvailable(bool available);
} // namespace windows
} // namespace platform
