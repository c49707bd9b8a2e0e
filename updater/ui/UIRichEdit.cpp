/*
 * Runs the windowless text services of msftedit.dll inside a DuiLib control. CRichEditUI keeps the
 * settings and creates a CTxtWinHost in OnInitialize, which answers the services' callbacks on its
 * behalf. Raw window messages enter through FilterMessage and go on by SendToTextServices, while
 * scroll bar, caret, timer and repaint requests come back through the host's Tx methods. Settings
 * made before OnInitialize are stored and read by Init; without a host the control paints as a
 * plain container. The host must forget its owner before the owner releases it.
 */
#include "UIRichEdit.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <cstring>
#include <vector>

namespace DuiLib {
namespace {
// Bits of CTxtWinHost::m_flags, private to the host. TxGetPropertyBits translates some of them
// into TXTBIT values, so they must not go to the text services as they are.
constexpr DWORD kAutoWordSelection = 0x1, kWordWrap = 0x2, kAllowBeep = 0x4, kRichText = 0x8, kSaveSelection = 0x10,
                kInPlaceActive = 0x20, kTransparent = 0x40, kTimer = 0x80, kCaptured = 0x100;

// Pixels to twips, 1440 to the inch: 12 pixels at 96 per inch give 180. The product is taken in 64
// bits so it cannot overflow a LONG, and a resolution of 0 counts as 96.
LONG twips(LONG pixels, int perInch)
{
    return LONG(std::int64_t(pixels) * 1440 / (perInch ? perInch : 96));
}

// Pixels to hundredths of a millimetre, 2540 to the inch, with the same guards as twips: 48 pixels
// at 96 per inch give 1270.
LONG himetric(LONG pixels, int perInch)
{
    return LONG(std::int64_t(pixels) * 2540 / (perInch ? perInch : 96));
}

// The range takes in WM_MOUSEWHEEL, so FilterMessage handles the wheel on its mouse path.
bool isMouse(UINT message)
{
    return message >= WM_MOUSEMOVE && message <= 0x020D;
}

// Both ends are included, so WM_CHAR and the WM_SYSKEY messages count as keys along with
// WM_KEYDOWN and WM_KEYUP.
bool isKey(UINT message)
{
    return message >= WM_KEYDOWN && message <= 0x0108;
}
} // namespace

// The rich edit's side of the text services: the window, device context, caret, timers,
// capture and scroll bars of the control and its window manager.
class CTxtWinHost final : public ComObject<ITextHost, IID_ITextHost>
{
public:
    CTxtWinHost() = default;

    // Returns false if the library, its entry point, the interface or the first text fails. The
    // caller must then call forgetOwner and Release. The owner needs its window manager by now,
    // because the font is looked up through it.
    bool Init(CRichEditUI *owner, DWORD styles, const wchar_t *text)
    {
        m_owner = owner;
        // The formats, styles and flags have to be complete before the services are created,
        // because the services receive this host there and may query it at once.
        fillCharFormat(m_owner->GetWindowManager()->FontHandleAt(m_owner->GetFont()));
        std::memset(&m_paraFormat, 0, sizeof(m_paraFormat));
        m_paraFormat.cbSize = sizeof(PARAFORMAT2);
        m_paraFormat.dwMask = 0x8001003F;
        m_paraFormat.wAlignment = PFA_LEFT;
        m_paraFormat.cTabCount = 1;
        // Tab stops are in twips, so 720 is half an inch.
        m_paraFormat.rgxTabs[0] = 720;
        m_styles = styles;
        if (m_owner->IsRich())
            m_flags |= kRichText;
        // Read once, so a later change of the owner's limit does not reach this copy.
        m_maxLength = DWORD(m_owner->GetLimitText());
        if (!(m_styles & (ES_AUTOHSCROLL | WS_HSCROLL)))
            m_flags |= kWordWrap;
        if (m_styles & ES_CENTER)
            m_paraFormat.wAlignment = PFA_CENTER;
        else if (m_styles & ES_RIGHT)
            m_paraFormat.wAlignment = PFA_RIGHT;
        m_flags |= kInPlaceActive;
        // The entry point is looked up at run time, so a system without the library yields false
        // here instead of a program that cannot start.
        const HMODULE library = LoadLibraryW(L"msftedit.dll");
        const auto create = library
            ? reinterpret_cast<CreateTextServicesFunction>(GetProcAddress(library, "CreateTextServices"))
            : nullptr;
        IUnknown *unknown = nullptr;
        if (!create || FAILED(create(nullptr, this, &unknown)) || !unknown)
            return false;
        // The queried interface carries its own reference, which the destructor gives back; the
        // one from creation is dropped right after, whether or not the query succeeds.
        const HRESULT hr = unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void **>(&m_services));
        unknown->Release();
        if (FAILED(hr))
            return false;
        // Null or empty text is not sent and counts as success.
        return !(text && *text) || SUCCEEDED(m_services->TxSetText(text));
    }
    ITextServices *services() const { return m_services; }
    // After this the callbacks that need the owner do nothing or report failure, so the services
    // can still call the host while the control is being destroyed.
    void forgetOwner() { m_owner = nullptr; }

    // ITextHost
    HDC TxGetDC() override { return m_owner ? m_owner->GetWindowManager()->PaintDC() : nullptr; }
    // TxGetDC lends the window manager's own paint context and acquires nothing, so there is
    // nothing to give back.
    INT TxReleaseDC(HDC) override { return 1; }
    BOOL TxShowScrollBar(INT bar, BOOL show) override
    {
        if (!m_owner)
            return FALSE;
        CScrollBarUI *vertical = m_owner->GetVerticalScrollBar();
        CScrollBarUI *horizontal = m_owner->GetHorizontalScrollBar();
        if ((bar == SB_VERT || bar == SB_BOTH) && vertical)
            vertical->SetVisible(show == TRUE);
        if ((bar == SB_HORZ || bar == SB_BOTH) && horizontal)
            horizontal->SetVisible(show == TRUE);
        return TRUE;
    }
    // Creates or keeps the bar asked for by way of EnableScrollBars, passing the other bar's
    // present state so that it does not change. The bar is used right after without a null test,
    // so EnableScrollBars has to have made it.
    BOOL TxEnableScrollBar(INT bars, INT arrows) override
    {
        if (!m_owner)
            return FALSE;
        // A bar is hidden only when both its arrows are disabled; with just one disabled it stays
        // visible.
        const bool on = arrows != INT(ESB_DISABLE_BOTH);
        if (bars == SB_VERT) {
            m_owner->EnableScrollBars(true, m_owner->GetHorizontalScrollBar() != nullptr);
            m_owner->GetVerticalScrollBar()->SetVisible(on);
        } else if (bars == SB_HORZ) {
            m_owner->EnableScrollBars(m_owner->GetVerticalScrollBar() != nullptr, true);
            m_owner->GetHorizontalScrollBar()->SetVisible(on);
        } else if (bars == SB_BOTH) {
            m_owner->EnableScrollBars(true, true);
            m_owner->GetVerticalScrollBar()->SetVisible(on);
            m_owner->GetHorizontalScrollBar()->SetVisible(on);
        }
        return TRUE;
    }
    // Turns the services' content size into a range for the bar, which counts only the part that
    // does not fit: a span of 500 in a client height of 300 gives a range of 200. If everything
    // fits, the bar is hidden and keeps its old range.
    BOOL TxSetScrollRange(INT bar, LONG minimum, INT maximum, BOOL) override
    {
        if (!m_owner)
            return FALSE;
        const LONG span = maximum - minimum;
        CScrollBarUI *vertical = m_owner->GetVerticalScrollBar();
        CScrollBarUI *horizontal = m_owner->GetHorizontalScrollBar();
        if (bar == SB_VERT && vertical) {
            const LONG height = m_client.bottom - m_client.top;
            vertical->SetVisible(span > height);
            if (span > height)
                vertical->SetRange(int(span - height));
        } else if (bar == SB_HORZ && horizontal) {
            const LONG width = m_client.right - m_client.left;
            horizontal->SetVisible(span > width);
            if (span > width)
                horizontal->SetRange(int(span - width));
        }
        return TRUE;
    }
    // Called back by the services after they scroll, which is how the bar follows scrollSteps. A
    // bar code other than SB_VERT goes to the horizontal bar.
    BOOL TxSetScrollPos(INT bar, INT position, BOOL) override
    {
        if (!m_owner)
            return FALSE;
        CScrollBarUI *target = bar == SB_VERT ? m_owner->GetVerticalScrollBar() : m_owner->GetHorizontalScrollBar();
        if (target)
            target->SetValue(position);
        return TRUE;
    }
    // A null rectangle stands for the whole text area.
    void TxInvalidateRect(const RECT *rect, BOOL) override
    {
        if (m_owner)
            m_owner->GetWindowManager()->InvalidateArea(rect ? *rect : RECT(m_client));
    }
    void TxViewChange(BOOL) override
    {
        if (m_owner && m_owner->OnTxViewChanged())
            m_owner->Invalidate();
    }
    BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override
    {
        return m_owner && CreateCaret(m_owner->GetWindowManager()->PaintWindow(), bitmap, width, height);
    }
    BOOL TxShowCaret(BOOL show) override
    {
        if (!m_owner)
            return FALSE;
        const HWND window = m_owner->GetWindowManager()->PaintWindow();
        return show ? ShowCaret(window) : HideCaret(window);
    }
    // Needs no window, since SetCaretPos moves the caret that the calling thread owns.
    BOOL TxSetCaretPos(INT x, INT y) override { return SetCaretPos(x, y); }
    // The timer is started in the owner's name, and HandleEvent passes the owner's timer events on
    // to the services as WM_TIMER.
    BOOL TxSetTimer(UINT id, UINT timeout) override
    {
        if (!m_owner)
            return FALSE;
        m_flags |= kTimer;
        return m_owner->GetWindowManager()->StartTimer(m_owner, id, timeout);
    }
    void TxKillTimer(UINT id) override
    {
        if (!m_owner)
            return;
        m_owner->GetWindowManager()->StopTimer(m_owner, id);
        m_flags &= ~kTimer;
    }
    void TxScrollWindowEx(INT, INT, const RECT *, const RECT *, HRGN, RECT *, UINT) override { }
    // The flag is read through HasCapture by FilterMessage, which then lets mouse messages through
    // even outside the text area. It must change together with the manager's capture, or a drag
    // selection would stop at the edge.
    void TxSetCapture(BOOL capture) override
    {
        if (!m_owner)
            return;
        if (capture)
            m_owner->GetWindowManager()->CaptureMouse();
        else
            m_owner->GetWindowManager()->ReleaseMouse();
        m_flags = capture ? (m_flags | kCaptured) : (m_flags & ~kCaptured);
    }
    void TxSetFocus() override
    {
        if (m_owner)
            m_owner->SetFocus();
    }
    void TxSetCursor(HCURSOR cursor, BOOL) override { SetCursor(cursor); }
    BOOL TxScreenToClient(POINT *point) override
    {
        return m_owner && ScreenToClient(m_owner->GetWindowManager()->PaintWindow(), point);
    }
    BOOL TxClientToScreen(POINT *point) override
    {
        return m_owner && ClientToScreen(m_owner->GetWindowManager()->PaintWindow(), point);
    }
    HRESULT TxActivate(LONG *) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    // The rectangle is in the coordinates of the shared window, not relative to the control.
    HRESULT TxGetClientRect(RECT *client) override
    {
        *client = m_client;
        return S_OK;
    }
    HRESULT TxGetViewInset(RECT *inset) override
    {
        *inset = RECT {0, 0, 0, 0};
        return S_OK;
    }
    HRESULT TxGetCharFormat(const CHARFORMAT2W **format) override
    {
        *format = &m_charFormat;
        return S_OK;
    }
    HRESULT TxGetParaFormat(const PARAFORMAT2 **format) override
    {
        *format = &m_paraFormat;
        return S_OK;
    }
    COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
    HRESULT TxGetBackStyle(int *style) override
    {
        *style = (m_flags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
        return S_OK;
    }
    HRESULT TxGetMaxLength(DWORD *length) override
    {
        *length = m_maxLength;
        return S_OK;
    }
    // Only the scrolling bits of the styles are passed on; alignment and the rest are masked out.
    HRESULT TxGetScrollBars(DWORD *scrollBars) override
    {
        *scrollBars = m_styles & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
        return S_OK;
    }
    HRESULT TxGetPasswordChar(WCHAR *character) override
    {
        *character = m_passwordChar;
        return S_OK;
    }
    HRESULT TxGetAcceleratorPos(LONG *position) override
    {
        *position = m_acceleratorPos;
        return S_OK;
    }
    HRESULT TxGetExtent(SIZE *extent) override
    {
        *extent = m_extent;
        return S_OK;
    }
    HRESULT OnTxCharFormatChange(const CHARFORMAT2W *) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT2 *) override { return S_OK; }
    // Builds the whole set of properties from styles and flags, then returns just the bits asked
    // for in the mask. A change of flag has no effect on the services until OnTxPropertyBitsChange
    // tells them of it.
    HRESULT TxGetPropertyBits(DWORD mask, DWORD *bits) override
    {
        DWORD value = 0;
        if (m_styles & ES_MULTILINE)
            value |= TXTBIT_MULTILINE;
        if (m_flags & kRichText)
            value |= TXTBIT_RICHTEXT;
        if (m_styles & ES_READONLY)
            value |= TXTBIT_READONLY;
        if (m_styles & ES_PASSWORD)
            value |= TXTBIT_USEPASSWORD;
        // The sense is reversed here: the selection is hidden without focus unless the style
        // forbids it.
        if (!(m_styles & ES_NOHIDESEL))
            value |= TXTBIT_HIDESELECTION;
        if (m_flags & kAutoWordSelection)
            value |= TXTBIT_AUTOWORDSEL;
        if (m_flags & kWordWrap)
            value |= TXTBIT_WORDWRAP;
        if (m_flags & kAllowBeep)
            value |= TXTBIT_ALLOWBEEP;
        if (m_flags & kSaveSelection)
            value |= TXTBIT_SAVESELECTION;
        *bits = value & mask;
        return S_OK;
    }
    HRESULT TxNotify(DWORD code, void *data) override
    {
        // The right and bottom of the wanted rectangle are taken as width and height from the
        // present corner. With the client at 10, 20 a wish for 200 by 80 gives 10, 20, 210, 100.
        if (code == EN_REQUESTRESIZE && data) {
            const RECT &wanted = static_cast<REQRESIZE *>(data)->rc;
            SetClientRect(
                RECT {m_client.left, m_client.top, m_client.left + wanted.right, m_client.top + wanted.bottom});
        }
        if (m_owner)
            m_owner->OnTxNotify(code, data);
        return S_OK;
    }
    void *TxImmGetContext() override { return nullptr; }
    void TxImmReleaseContext(void *) override { }
    HRESULT TxGetSelectionBarWidth(LONG *width) override
    {
        *width = m_selectionBarWidth;
        return S_OK;
    }

    // Stores the text area in pixels and its size in himetric, then notifies the services. That
    // call may come back into TxSetScrollRange and show or hide a bar, so a caller must look at
    // the bars again afterwards. The services must exist.
    void SetClientRect(const RECT &rect)
    {
        m_client = rect;
        const HDC dc = TxGetDC();
        const int x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96, y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        m_extent = SIZE {himetric(rect.right - rect.left, x), himetric(rect.bottom - rect.top, y)};
        m_services->OnTxPropertyBitsChange(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
    }
    RECT GetControlRect() const { return m_client; }
    // The flag is changed before the notification because the services read the new state back
    // through TxGetBackStyle.
    void SetTransparent(bool on)
    {
        m_flags = on ? (m_flags | kTransparent) : (m_flags & ~kTransparent);
        m_services->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
    }
    void SetRich(bool on)
    {
        m_flags = on ? (m_flags | kRichText) : (m_flags & ~kRichText);
        m_services->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, on ? TXTBIT_RICHTEXT : 0);
    }
    void SetColor(DWORD argb)
    {
        // The argument has blue in its low byte and a COLORREF has red there, so the two swap
        // places and alpha is dropped: 0xFF102030 becomes 0x00302010.
        m_charFormat.crTextColor = RGB(GetBValue(argb), GetGValue(argb), GetRValue(argb));
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
    // Changes only the font fields of the character format, so the colour set earlier stays. A
    // null font is ignored.
    void SetFont(HFONT font)
    {
        if (!font)
            return;
        fillFontFields(font);
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
    // Runs at creation and again on each focus change. The flag is taken back if the services
    // refuse, so that DoSetCursor does not rely on an activation that failed.
    void ActivateInPlace()
    {
        m_flags |= kInPlaceActive;
        if (FAILED(m_services->OnTxInPlaceActivate(nullptr)))
            m_flags &= ~kInPlaceActive;
    }
    // Returns false when the point is outside the area, so the caller can let another handler
    // choose the cursor. The right and bottom edges count as outside.
    bool DoSetCursor(const RECT *rect, POINT point)
    {
        const RECT area = rect ? *rect : m_client;
        if (point.x < area.left || point.x >= area.right || point.y < area.top || point.y >= area.bottom)
            return false;
        // While active in place and without a rectangle from the caller, the services get null and
        // use the one they obtained from TxGetClientRect.
        const RECT *given = (!rect && (m_flags & kInPlaceActive)) ? nullptr : &area;
        m_services->OnTxSetCursor(
            DVASPECT_CONTENT_TEXT, -1, nullptr, nullptr, TxGetDC(), nullptr, given, point.x, point.y);
        return true;
    }
    bool HasCapture() const { return m_flags & kCaptured; }

private:
    static constexpr DWORD DVASPECT_CONTENT_TEXT = 1;

    // Private, so the host cannot be deleted directly or put on the stack; its life ends through
    // Release. The services pointer is null if Init failed early.
    ~CTxtWinHost()
    {
        if (m_services) {
            m_services->OnTxInPlaceDeactivate();
            m_services->Release();
        }
    }
    // Clears the whole format and so belongs to Init alone; later font changes go through
    // fillFontFields, which keeps the colour.
    void fillCharFormat(HFONT font)
    {
        std::memset(&m_charFormat, 0, sizeof(m_charFormat));
        m_charFormat.cbSize = sizeof(CHARFORMAT2W);
        m_charFormat.dwMask = 0xF8000007;
        const DWORD colour = m_owner->GetTextColor();
        m_charFormat.crTextColor = RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
        fillFontFields(font);
    }
    // The font's height in twips, its effects (those of an earlier font do not remain), character
    // set, pitch and face.
    void fillFontFields(HFONT font)
    {
        LOGFONTW lf {};
        // With no usable font the format keeps what it had.
        if (!font || !GetObjectW(font, sizeof(lf), &lf))
            return;
        const HDC dc = TxGetDC();
        const int perInch = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        // A character height is negative in a LOGFONT, so the sign is turned: -12 at 96 per inch
        // becomes 180 twips, which is 9 points.
        m_charFormat.yHeight = -twips(lf.lfHeight, perInch);
        m_charFormat.yOffset = 0;
        m_charFormat.dwEffects = 0;
        if (lf.lfWeight >= FW_BOLD)
            m_charFormat.dwEffects |= CFE_BOLD;
        if (lf.lfItalic)
            m_charFormat.dwEffects |= CFE_ITALIC;
        if (lf.lfUnderline)
            m_charFormat.dwEffects |= CFE_UNDERLINE;
        m_charFormat.bCharSet = lf.lfCharSet;
        m_charFormat.bPitchAndFamily = lf.lfPitchAndFamily;
        // The last element of the face name is never written and stays zero from fillCharFormat,
        // so a name cut at this length is still terminated.
        std::wcsncpy(m_charFormat.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    }

    // Not owned. It is null after forgetOwner, so callbacks have to test it.
    CRichEditUI *m_owner = nullptr;
    ITextServices *m_services = nullptr;
    // Copied from the owner in Init and not updated later, so style attributes must be set before
    // OnInitialize to count.
    DWORD m_styles = 0;
    DWORD m_flags = 0;
    LONG m_selectionBarWidth = 0;
    DWORD m_maxLength = 0x7FFF;
    // The text area without insets and bars, as SetBounds last passed it in or a resize request
    // changed it.
    CUIRect m_client;
    // The size of m_client in himetric; SetClientRect updates the two together.
    SIZE m_extent {0, 0};
    CHARFORMAT2W m_charFormat {};
    PARAFORMAT2 m_paraFormat {};
    LONG m_acceleratorPos = -1;
    WCHAR m_passwordChar = 0;
};

CRichEditUI::CRichEditUI() = default;

// The host is told to forget this control first, because releasing it deactivates the services,
// which may call back. The filter needs removing only if a host exists, since OnInitialize adds it
// only after creating one.
CRichEditUI::~CRichEditUI()
{
    if (m_pTwh) {
        m_pTwh->forgetOwner();
        m_pTwh->Release();
        if (m_pManager)
            m_pManager->RemoveFilter(this);
    }
}

const wchar_t *CRichEditUI::GetTypeName() const
{
    return L"RichEditUI";
}

void *CRichEditUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"RichEdit")
        return this;
    // How the window manager asks whether the focused rich edit keeps Tab for itself.
    if (kind && CUIString(kind) == L"WantTab")
        return m_bWantTab ? this : nullptr;
    return CContainerUI::QueryKind(kind);
}

// A disabled control offers neither a tab stop nor a cursor of its own.
UINT CRichEditUI::GetBehaviourFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0;
}

void CRichEditUI::OnInitialize()
{
    if (m_bInited)
        return;
    // Set before the attempt, so a failed creation is not repeated. In that case m_pTwh stays
    // null, and the other methods test for that.
    m_bInited = true;
    auto *host = new CTxtWinHost;
    if (!host->Init(this, m_lTwhStyle, m_sText)) {
        host->forgetOwner();
        host->Release();
        return;
    }
    m_pTwh = host;
    // The services must not fill the background, since Paint lets the control draw its own under
    // the text.
    m_pTwh->SetTransparent(true);
    LRESULT ignored = 0;
    // Zero switches off all language options, among them the automatic change of font and
    // keyboard.
    m_pTwh->services()->TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &ignored);
    m_pTwh->ActivateInPlace();
    // Comes last, so that window messages reach only a host that is set up and active.
    m_pManager->AddFilter(this);
}

// The value is kept even without a host, because Init asks for it through IsRich; SetFont and
// SetTextColor work the same way.
void CRichEditUI::SetRich(bool rich)
{
    m_bRich = rich;
    if (m_pTwh)
        m_pTwh->SetRich(rich);
}

void CRichEditUI::SetFont(int index)
{
    m_iFont = index;
    if (m_pTwh)
        m_pTwh->SetFont(m_pManager->FontHandleAt(index));
}

void CRichEditUI::SetTextColor(DWORD colour)
{
    m_dwTextColor = colour;
    if (m_pTwh)
        m_pTwh->SetColor(colour);
}

// Returns 0 without a host, because SendToTextServices then leaves the result as it was. The code
// page value here must agree with the one in GetText, or the count would not fit the text copied
// there.
long CRichEditUI::GetTextLength(DWORD flags) const
{
    GETTEXTLENGTHEX request {flags, 1200};
    LRESULT length = 0;
    const_cast<CRichEditUI *>(this)->SendToTextServices(EM_GETTEXTLENGTHEX, WPARAM(&request), 0, &length);
    return long(length);
}

// Asks for the length first and then copies into a buffer one element longer. The request gives
// its size in bytes: five characters need six elements, or 12 bytes. Without a host the result is
// empty and m_sText is not consulted.
CUIString CRichEditUI::GetText() const
{
    if (!m_pTwh)
        return CUIString();
    const long length = GetTextLength(GTL_DEFAULT);
    // Wide characters of this system, plus the terminating zero.
    GETTEXTEX request {DWORD((length + 1) * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    LRESULT ignored = 0;
    const_cast<CRichEditUI *>(this)->SendToTextServices(
        EM_GETTEXTEX, WPARAM(&request), LPARAM(buffer.data()), &ignored);
    return CUIString(buffer.data());
}

void CRichEditUI::SetText(const wchar_t *text)
{
    // Kept for OnInitialize, which passes it to Init if the host does not exist yet.
    m_sText = text;
    if (!m_pTwh)
        return;
    // Selecting from 0 to -1 covers all the text, so the replacement swaps the whole content, and
    // it cannot be undone.
    SetSel(0, -1);
    ReplaceSel(text, false);
}

void CRichEditUI::SetSel(long first, long last)
{
    CHARRANGE range {LONG(first), LONG(last)};
    LRESULT ignored = 0;
    SendToTextServices(EM_EXSETSEL, 0, LPARAM(&range), &ignored);
}

void CRichEditUI::ReplaceSel(const wchar_t *text, bool canUndo)
{
    LRESULT ignored = 0;
    SendToTextServices(EM_REPLACESEL, canUndo, LPARAM(text), &ignored);
}

// The common way to the services. Without a host it returns S_FALSE and leaves the result
// untouched, so callers have to initialise it.
HRESULT CRichEditUI::SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (!m_pTwh)
        return S_FALSE;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        // Return stays out of the text unless it is wanted, and with Ctrl held both settings are
        // needed. If only m_bWantCtrlReturn is set, Ctrl+Return still sends the notification. S_OK
        // makes FilterMessage mark the key as handled.
        if (!m_bWantReturn || (control && !m_bWantCtrlReturn)) {
            if (m_pManager)
                m_pManager->SendNotification(this, L"return");
            return S_OK;
        }
    }
    return m_pTwh->services()->TxSendMessage(message, wParam, lParam, result);
}

// Always asks for a repaint, which TxViewChange then carries out.
bool CRichEditUI::OnTxViewChanged()
{
    return true;
}

// Passes the listed codes to the real window as WM_NOTIFY, as a rich edit with its own window
// would. Each of them comes with data that starts with an NMHDR, which is filled in here; other
// codes are dropped.
void CRichEditUI::OnTxNotify(DWORD code, void *data)
{
    switch (code) {
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE: {
        if (!data || !m_pManager)
            return;
        auto *header = static_cast<NMHDR *>(data);
        const HWND window = m_pManager->PaintWindow();
        header->hwndFrom = window;
        header->idFrom = UINT_PTR(GetWindowLongPtrW(window, GWLP_ID));
        header->code = code;
        // Sent rather than posted, since the structure belongs to the services and the receiver
        // may have to use it before this call returns.
        SendMessageW(window, WM_NOTIFY, WPARAM(header->idFrom), LPARAM(header));
        return;
    }
    default: return;
    }
}

// The bounds less the insets and the bars shown at this moment. With bounds from 0 to 200, insets
// of 2 and a bar 16 wide, the text runs from 2 to 182. The flag tells the caller whether the
// vertical bar was counted.
RECT CRichEditUI::textRect(bool *verticalShown) const
{
    RECT rc {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top, m_rcBounds.right - m_rcInset.right,
        m_rcBounds.bottom - m_rcInset.bottom};
    *verticalShown = ui::shown(m_pVerticalScrollBar);
    if (*verticalShown)
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (ui::shown(m_pHorizontalScrollBar))
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

// Measures the text at the width it would have without the vertical bar: an area of 180 beside a
// bar of 16 is measured at 196. The bar is thus dropped only if the text fits without it. Needs a
// host; the height stays 0 if the services do not set it.
LONG CRichEditUI::naturalHeight(const RECT &rc) const
{
    LONG width = rc.right - rc.left + (m_pVerticalScrollBar ? m_pVerticalScrollBar->GetFixedWidth() : 0);
    LONG height = 0;
    const SIZEL extent {-1, -1};
    m_pTwh->services()->TxGetNaturalSize(
        1, m_pManager->PaintDC(), nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &width, &height);
    return height;
}

void CRichEditUI::SetBounds(RECT rect)
{
    // Has to come first, because textRect works from the new bounds.
    CControlUI::SetBounds(rect);
    bool verticalShown = false;
    RECT rc = textRect(&verticalShown);
    if (m_pTwh) {
        m_pTwh->SetClientRect(rc);
        // The bar was shown when the area was computed, but SetClientRect may have let the
        // services hide it. If the text does not fit even without the bar, it is brought back and
        // m_bVScrollBarFixing records that. While this is set, each layout measures again and
        // hides the bar once the text fits.
        if (verticalShown && (!ui::shown(m_pVerticalScrollBar) || m_bVScrollBarFixing)) {
            if (naturalHeight(rc) > rc.bottom - rc.top) {
                m_pVerticalScrollBar->SetVisible(true);
                m_pVerticalScrollBar->SetValue(0);
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                m_pVerticalScrollBar->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }
    // The bars take the strips that textRect left free to the right of and below the text.
    if (ui::shown(m_pVerticalScrollBar))
        m_pVerticalScrollBar->SetBounds(
            RECT {rc.right, rc.top, rc.right + m_pVerticalScrollBar->GetFixedWidth(), rc.bottom});
    if (ui::shown(m_pHorizontalScrollBar))
        m_pHorizontalScrollBar->SetBounds(
            RECT {rc.left, rc.bottom, rc.right, rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()});
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI *child = GetChildAt(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat())
            PlaceFloatingChild(i);
        else
            child->SetBounds(rc);
    }
}

SIZE CRichEditUI::MeasureSize(SIZE available)
{
    return CControlUI::MeasureSize(available);
}

void CRichEditUI::Paint(HDC dc, const RECT &dirty)
{
    RECT paint {std::max(dirty.left, m_rcBounds.left), std::max(dirty.top, m_rcBounds.top),
        std::min(dirty.right, m_rcBounds.right), std::min(dirty.bottom, m_rcBounds.bottom)};
    if (paint.left >= paint.right || paint.top >= paint.bottom)
        return;
    // Without a host the control draws itself and its children as an ordinary container.
    if (!m_pTwh) {
        CContainerUI::Paint(dc, dirty);
        return;
    }
    CUIClip clip;
    clip.SetRectClip(dc, paint);
    // The background goes first, then the text, then children and bars, so that each covers what
    // lies under it.
    CControlUI::Paint(dc, dirty);
    const RECT client = m_pTwh->GetControlRect();
    m_pTwh->services()->TxDraw(
        1, 0, nullptr, nullptr, dc, nullptr, &client, nullptr, &paint, nullptr, 0, TXTVIEW_ACTIVE);
    // A bar that SetBounds forced into view is no longer needed once the text fits, and a new
    // layout is what removes it.
    if (m_bVScrollBarFixing && naturalHeight(client) <= client.bottom - client.top)
        MarkForLayout();
    // Children and bars as any container shows them: clipped to the content, floating ones to
    // the whole control.
    paintChildren(dc, dirty);
    clip.Release();
}

// Moves the visible bars first and then sends the services the position that the bar accepted. If
// a bar at 40 is asked for 100 but stops at 80, the message carries 80. Nothing is sent for a bar
// that is hidden or did not move.
void CRichEditUI::SetScrollOffset(SIZE offset)
{
    int dy = 0, dx = 0;
    int requested = offset.cy;
    if (ui::shown(m_pVerticalScrollBar)) {
        const int old = m_pVerticalScrollBar->GetValue();
        m_pVerticalScrollBar->SetValue(offset.cy);
        requested = m_pVerticalScrollBar->GetValue();
        dy = requested - old;
    }
    if (ui::shown(m_pHorizontalScrollBar)) {
        const int old = m_pHorizontalScrollBar->GetValue();
        m_pHorizontalScrollBar->SetValue(offset.cx);
        dx = m_pHorizontalScrollBar->GetValue() - old;
    }
    LRESULT ignored = 0;
    if (dy != 0) {
        SendToTextServices(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, requested), 0, &ignored);
        // Plain text may move the bar back short of where it was asked to go.
        if (!m_bRich && dy > 0 && ui::shown(m_pVerticalScrollBar) && m_pVerticalScrollBar->GetValue() < requested)
            m_pVerticalScrollBar->SetValue(requested);
    }
    if (dx != 0)
        SendToTextServices(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pHorizontalScrollBar->GetValue()), 0, &ignored);
}

// Leaves the scrolling to the services, which report the new position through TxSetScrollPos; the
// bars are not touched here.
void CRichEditUI::scrollSteps(UINT message, WORD code)
{
    LRESULT ignored = 0;
    SendToTextServices(message, MAKEWPARAM(code, 0), 0, &ignored);
}

void CRichEditUI::ScrollLineUp()
{
    scrollSteps(WM_VSCROLL, SB_LINEUP);
}

void CRichEditUI::ScrollLineDown()
{
    const int before = ui::shown(m_pVerticalScrollBar) ? m_pVerticalScrollBar->GetValue() : 0;
    scrollSteps(WM_VSCROLL, SB_LINEDOWN);
    // If a line down did not advance the bar in plain text, it is set to the end of its range.
    if (!m_bRich && ui::shown(m_pVerticalScrollBar) && m_pVerticalScrollBar->GetValue() <= before)
        m_pVerticalScrollBar->SetValue(m_pVerticalScrollBar->GetRange());
}

void CRichEditUI::ScrollPageUp()
{
    scrollSteps(WM_VSCROLL, SB_PAGEUP);
}

void CRichEditUI::ScrollPageDown()
{
    scrollSteps(WM_VSCROLL, SB_PAGEDOWN);
}

void CRichEditUI::ScrollToTop()
{
    scrollSteps(WM_VSCROLL, SB_TOP);
}

void CRichEditUI::ScrollToBottom()
{
    scrollSteps(WM_VSCROLL, SB_BOTTOM);
}

void CRichEditUI::ScrollLineLeft()
{
    scrollSteps(WM_HSCROLL, SB_LINELEFT);
}

void CRichEditUI::ScrollLineRight()
{
    scrollSteps(WM_HSCROLL, SB_LINERIGHT);
}

void CRichEditUI::ScrollPageLeft()
{
    scrollSteps(WM_HSCROLL, SB_PAGELEFT);
}

void CRichEditUI::ScrollPageRight()
{
    scrollSteps(WM_HSCROLL, SB_PAGERIGHT);
}

void CRichEditUI::ScrollToLeftEnd()
{
    scrollSteps(WM_HSCROLL, SB_LEFT);
}

void CRichEditUI::ScrollToRightEnd()
{
    scrollSteps(WM_HSCROLL, SB_RIGHT);
}

void CRichEditUI::HandleEvent(UIEvent &event)
{
    // With the mouse disabled, its events go to the parent, as if this control were not there.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    LRESULT ignored = 0;
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        // Returns only if the point lies over the text; over bars and insets the container
        // decides.
        if (IsEnabled() && m_pTwh && m_pTwh->DoSetCursor(nullptr, event.ptMouse))
            return;
        break;
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: {
        const bool focus = event.Type == UIEVENT_SETFOCUS;
        if (m_pTwh) {
            // The services have to be active in place before they receive the focus message.
            m_pTwh->ActivateInPlace();
            m_pTwh->services()->TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &ignored);
        }
        m_bFocused = focus;
        Invalidate();
        return;
    }
    case UIEVENT_TIMER:
        // Sends on a timer that TxSetTimer started; the container still sees the event afterwards.
        if (m_pTwh)
            m_pTwh->services()->TxSendMessage(WM_TIMER, event.wParam, event.lParam, &ignored);
        break;
    case UIEVENT_SCROLLWHEEL:
        // With Ctrl held, the wheel belongs to the services, which get it through FilterMessage.
        // Without Ctrl the container does the scrolling.
        if (event.wKeyState & MK_CONTROL)
            return;
        break;
    case UIEVENT_KEYDOWN:
    case UIEVENT_KEYUP:
    case UIEVENT_CHAR:
    case UIEVENT_SYSKEY:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    // The services have these already as raw messages from FilterMessage, so the container must
    // not act on them again.
    case UIEVENT_DBLCLICK: return;
    default: break;
    }
    CContainerUI::HandleEvent(event);
}

// Sees window messages before they become control events. A return that leaves the handled flag
// alone means the message is not for this control and takes its usual way.
LRESULT CRichEditUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    if (!IsVisible() || !IsEnabled() || (!IsMouseEnabled() && isMouse(message)))
        return 0;
    if (message == WM_MOUSEWHEEL && !(LOWORD(wParam) & MK_CONTROL))
        return 0;
    if (message == WM_IME_COMPOSITION)
        return 0;
    bool markHandled = true;
    if (isMouse(message) || message == WM_SETCURSOR) {
        const bool captured = m_pTwh && m_pTwh->HasCapture();
        POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The wheel gives its position in screen coordinates, unlike the other mouse messages, so
        // it has to be converted before the comparison.
        if (message == WM_MOUSEWHEEL)
            ScreenToClient(m_pManager->PaintWindow(), &p);
        // A press is taken only if this control is on top at that point, so a child or another
        // control lying over the text gets its own clicks. During a capture the position does not
        // matter.
        if (!captured && message >= WM_LBUTTONDOWN && message <= WM_RBUTTONDOWN && m_pManager->FindControlAt(p) != this)
            return 0;
        if (!captured) {
            const RECT client = m_pTwh ? m_pTwh->GetControlRect() : RECT(m_rcBounds);
            const bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
            // A capture held by someone else keeps the mouse even when it passes over the text.
            if (!inside || m_pManager->IsMouseCaptured())
                return 0;
        }
        if (message == WM_SETCURSOR)
            markHandled = false;
        else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN)
            SetFocus();
    } else if (isKey(message)) {
        if (!IsFocused())
            return 0;
    } else if (message == WM_CONTEXTMENU) {
        POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_pManager->PaintWindow(), &p);
        if (m_pManager->FindControlAt(p) != this)
            return 0;
    } else if (message == WM_HELP) {
        markHandled = false;
    } else {
        return 0;
    }
    LRESULT result = 0;
    const HRESULT hr = SendToTextServices(message, wParam, lParam, &result);
    // A key for the focused control counts as handled even if the services decline it, and so does
    // a mouse message during a capture. For the rest only S_OK counts.
    if (hr == S_OK || isKey(message) || message == WM_CHAR || message == WM_IME_CHAR
        || (isMouse(message) && m_pTwh && m_pTwh->HasCapture()))
        handled = markHandled;
    return result;
}

// Most of the style attributes only switch bits on, so a false value leaves them as they were. The
// bits take effect through Init, whereas rich, font and textcolor also reach an existing host.
void CRichEditUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    const bool on = attr::isTrue(value);
    if (n == L"vscrollbar") {
        if (on)
            m_lTwhStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
        // The container needs the attribute too, because the style bit tells only the services
        // about the bar.
        CContainerUI::SetAttribute(name, value);
    } else if (n == L"autovscroll") {
        if (on)
            m_lTwhStyle |= ES_AUTOVSCROLL;
    } else if (n == L"hscrollbar") {
        if (on)
            m_lTwhStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
        CContainerUI::SetAttribute(name, value);
    } else if (n == L"autohscroll") {
        if (on)
            m_lTwhStyle |= ES_AUTOHSCROLL;
    } else if (n == L"wanttab") {
        SetWantTab(on);
    } else if (n == L"wantreturn") {
        SetWantReturn(on);
    } else if (n == L"wantctrlreturn") {
        SetWantCtrlReturn(on);
    } else if (n == L"rich") {
        SetRich(on);
    } else if (n == L"multiline") {
        // Only the exact word false clears the bit; no value sets it.
        if (CUIString(value) == L"false")
            m_lTwhStyle &= ~ES_MULTILINE;
    } else if (n == L"readonly") {
        if (on) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
    } else if (n == L"password") {
        if (on)
            m_lTwhStyle |= ES_PASSWORD;
    } else if (n == L"align") {
        const CUIString words(value);
        // The words are tested one after another, so with several present the last test wins: left
        // and right together give right. Each case clears the opposite bit, so center and right
        // are not both set here.
        if (words.Find(L"left") >= 0)
            m_lTwhStyle &= ~(ES_CENTER | ES_RIGHT);
        if (words.Find(L"center") >= 0) {
            m_lTwhStyle |= ES_CENTER;
            m_lTwhStyle &= ~ES_RIGHT;
        }
        if (words.Find(L"right") >= 0) {
            m_lTwhStyle |= ES_RIGHT;
            m_lTwhStyle &= ~ES_CENTER;
        }
    } else if (n == L"font") {
        SetFont(attr::number(value));
    } else if (n == L"textcolor") {
        SetTextColor(attr::colour(value, true));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
