/*
 * Implements the base control: it holds position, look and state, and turns each change into the
 * least work that shows it. Setters that alter appearance end in Invalidate, which cuts the bounds
 * by every ancestor before handing them to the window manager. Setters that alter size or place go
 * through the MarkForLayout family, which leaves a pending flag that SetBounds clears once the
 * control has been placed. Painting runs from Paint through a fixed series of overridable steps
 * sharing m_rcPaint. Events enter at DispatchEvent, and those not consumed climb the parent chain.
 * Most steps tolerate a missing manager, so a control can be configured before it is attached.
 */
#include "UIControl.h"

#include "UIAttribute_p.h"
#include "UIManager.h"
#include "UIRender.h"

#include <algorithm>
#include <cwchar>

namespace DuiLib {

namespace {
// One spy shared by all controls. It is held as a plain pointer and not owned, so it has to be
// reset to null before the spy object goes away.
IUIDrawSpy *drawSpy = nullptr;
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // Listeners run first, while the name, parent and manager pointers still hold. Derived parts
    // are already destroyed here, so virtual calls made by a listener reach only this class's
    // versions.
    if (OnDestroy.HasDelegates())
        OnDestroy.Fire(this);
    // The manager is told last, after any listener has had the chance to use it through this
    // control.
    if (m_pManager)
        m_pManager->ForgetControl(this);
}

CUIString CControlUI::GetName() const
{
    return m_sName;
}

void CControlUI::SetName(const wchar_t *name)
{
    m_sName = name;
}

const wchar_t *CControlUI::GetTypeName() const
{
    return L"ControlUI";
}

void *CControlUI::QueryKind(const wchar_t *kind)
{
    // The pointer travels as void*, so a caller that asks for "Control" must cast the result back
    // to CControlUI* and to no other type. A null or different kind gives null.
    return kind && CUIString(kind) == L"Control" ? this : nullptr;
}

UINT CControlUI::GetBehaviourFlags() const
{
    return 0;
}

bool CControlUI::TriggerAction()
{
    // The base has no action of its own; the result only tells an override whether one may run
    // now.
    return IsVisible() && IsEnabled();
}

CWindowManagerUI *CControlUI::GetWindowManager() const
{
    return m_pManager;
}

void CControlUI::AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init)
{
    m_pManager = manager;
    m_pParent = parent;
    // A control attached without a parent, such as a root, is not initialised here. Each further
    // attach with init set and a parent runs Initialize again, so OnInitialize overrides must cope
    // with repeated calls.
    if (init && m_pParent)
        Initialize();
}

CControlUI *CControlUI::GetParent() const
{
    return m_pParent;
}

CUIString CControlUI::GetText() const
{
    return m_sText;
}

void CControlUI::SetText(const wchar_t *text)
{
    // Null counts as empty text, so setting null on a control without text neither stores nor
    // repaints.
    if (m_sText == (text ? text : L""))
        return;
    m_sText = text;
    Invalidate();
}

const RECT &CControlUI::GetBounds() const
{
    return m_rcBounds;
}

bool CControlUI::clipToAncestors(RECT *area) const
{
    // Bounds of parent and child share one coordinate space, so they can be intersected directly,
    // without adding offsets. A child spanning 50 to 150 in a parent spanning 0 to 100 keeps 50 to
    // 100.
    for (CControlUI *p = m_pParent; p; p = p->GetParent()) {
        const RECT &b = p->GetBounds();
        area->left = std::max(area->left, b.left);
        area->top = std::max(area->top, b.top);
        area->right = std::min(area->right, b.right);
        area->bottom = std::min(area->bottom, b.bottom);
        // Stops at the first ancestor that leaves nothing, since further cuts can only shrink the
        // area.
        if (area->left >= area->right || area->top >= area->bottom)
            return false;
    }
    // Needed for a control without a parent, where the loop never tests whether the area was empty
    // from the start.
    return area->left < area->right && area->top < area->bottom;
}

void CControlUI::SetBounds(RECT rect)
{
    // An inverted rectangle collapses to zero size at its left or top edge, so widths and heights
    // are not negative afterwards.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    // The old area is kept so that the place the control leaves is repainted too. An empty old
    // area is replaced by the new one, which keeps a stale origin out of the union.
    CUIRect repaint = m_rcBounds;
    if (repaint.GetWidth() <= 0 || repaint.GetHeight() <= 0)
        repaint = rect;
    m_rcBounds = rect;
    // Without a manager only the bounds are stored: no size event is fired and the layout stays
    // pending.
    if (!m_pManager)
        return;
    // A size listener may call SetBounds itself. The flag lets that inner call store its bounds
    // but keeps it from firing the event again, which would recurse. The code below reads
    // m_rcBounds, not rect, and so picks up what the listener set.
    if (!m_bInSizeEvent) {
        m_bInSizeEvent = true;
        if (OnSize.HasDelegates())
            OnSize.Fire(this);
        m_bInSizeEvent = false;
    }
    // Writes the new place of a floating control back into its fixed values, so the next layout
    // starts from it. The sign of the old origin chooses the anchor: with a parent right edge of
    // 400 and a control right edge of 390, a negative x becomes -10, measured from the right,
    // while a non-negative x becomes the distance from the parent's left edge.
    if (m_bFloat && m_pParent) {
        const RECT &p = m_pParent->GetBounds();
        m_ptFixed.x = m_ptFixed.x >= 0 ? m_rcBounds.left - p.left : m_rcBounds.right - p.right;
        m_ptFixed.y = m_ptFixed.y >= 0 ? m_rcBounds.top - p.top : m_rcBounds.bottom - p.bottom;
        m_cxFixed = m_rcBounds.GetWidth();
        m_cyFixed = m_rcBounds.GetHeight();
    }
    m_bLayoutPending = false;
    repaint.Join(m_rcBounds);
    if (clipToAncestors(&repaint))
        m_pManager->InvalidateArea(repaint);
}

int CControlUI::GetWidth() const
{
    return m_rcBounds.GetWidth();
}

int CControlUI::GetHeight() const
{
    return m_rcBounds.GetHeight();
}

int CControlUI::GetLeft() const
{
    return m_rcBounds.left;
}

int CControlUI::GetTop() const
{
    return m_rcBounds.top;
}

RECT CControlUI::GetPadding() const
{
    return m_rcPadding;
}

void CControlUI::SetPadding(RECT padding)
{
    m_rcPadding = padding;
    MarkParentForLayout();
}

// A floating control is placed apart from its siblings, so only it needs a new layout. Otherwise
// its size shifts the siblings, and the parent has to lay out all of them.
void CControlUI::markAfterSizeChange()
{
    if (m_bFloat)
        MarkForLayout();
    else
        MarkParentForLayout();
}

int CControlUI::GetMinWidth() const
{
    return m_cxMin;
}

int CControlUI::GetMaxWidth() const
{
    return m_cxMax;
}

int CControlUI::GetMinHeight() const
{
    return m_cyMin;
}

int CControlUI::GetMaxHeight() const
{
    return m_cyMax;
}

namespace {
// The size limits ignore negative values and values already held, so nothing is laid out again.
bool takeLimit(int &field, int value)
{
    if (value < 0 || value == field)
        return false;
    field = value;
    return true;
}
} // namespace

void CControlUI::SetMinWidth(int width)
{
    if (takeLimit(m_cxMin, width))
        markAfterSizeChange();
}

void CControlUI::SetMaxWidth(int width)
{
    if (takeLimit(m_cxMax, width))
        markAfterSizeChange();
}

void CControlUI::SetMinHeight(int height)
{
    if (takeLimit(m_cyMin, height))
        markAfterSizeChange();
}

void CControlUI::SetMaxHeight(int height)
{
    if (takeLimit(m_cyMax, height))
        markAfterSizeChange();
}

void CControlUI::SetRelativePos(int moveX, int moveY, int zoomX, int zoomY)
{
    // These values are only stored; no layout is requested, so they take effect with the next one.
    // The call also switches relative placement on, which SetRelativeBaseSize does not do.
    m_relativePos.moveX = moveX;
    m_relativePos.moveY = moveY;
    m_relativePos.zoomX = zoomX;
    m_relativePos.zoomY = zoomY;
    m_relativePos.on = true;
}

void CControlUI::SetRelativeBaseSize(int width, int height)
{
    m_relativePos.baseWidth = width;
    m_relativePos.baseHeight = height;
}

bool CControlUI::IsRelativePos() const
{
    return m_relativePos.on;
}

CUIString CControlUI::GetUserData() const
{
    return m_sUserData;
}

void CControlUI::SetUserData(const wchar_t *text)
{
    m_sUserData = text;
}

UINT_PTR CControlUI::GetUserValue() const
{
    return m_pUserValue;
}

void CControlUI::SetUserValue(UINT_PTR value)
{
    m_pUserValue = value;
}

int CControlUI::GetFixedWidth() const
{
    return m_cxFixed;
}

void CControlUI::SetFixedWidth(int width)
{
    // A negative size is ignored and the earlier one stays. The "pos" attribute relies on this
    // when its right edge lies left of its left edge.
    if (width < 0)
        return;
    m_cxFixed = width;
    markAfterSizeChange();
}

int CControlUI::GetFixedHeight() const
{
    return m_cyFixed;
}

void CControlUI::SetFixedHeight(int height)
{
    if (height < 0)
        return;
    m_cyFixed = height;
    markAfterSizeChange();
}

POINT CControlUI::GetFixedOrigin() const
{
    return m_ptFixed;
}

void CControlUI::SetFixedOrigin(int x, int y)
{
    m_ptFixed = POINT {x, y};
    markAfterSizeChange();
}

UIRelativePos CControlUI::GetRelativePos() const
{
    return m_relativePos;
}

CUIString CControlUI::GetToolTip() const
{
    return m_sToolTip;
}

void CControlUI::SetToolTip(const wchar_t *text)
{
    CUIString tip(text);
    // Skin text marks a line break as <n>, so "one<n>two" becomes two lines in the tip.
    tip.Replace(L"<n>", L"\r\n");
    m_sToolTip = tip;
}

void CControlUI::SetToolTipWidth(int width)
{
    m_nToolTipWidth = width;
}

int CControlUI::GetToolTipWidth() const
{
    return m_nToolTipWidth;
}

wchar_t CControlUI::GetShortcut() const
{
    return m_chShortcut;
}

void CControlUI::SetShortcut(wchar_t ch)
{
    m_chShortcut = ch;
}

bool CControlUI::IsMenuEnabled() const
{
    return m_bMenuEnabled;
}

void CControlUI::SetMenuEnabled(bool enabled)
{
    m_bMenuEnabled = enabled;
}

bool CControlUI::IsVisible() const
{
    // Two flags are combined: the control's own wish and the state handed down from its container.
    // Hiding and showing a container therefore does not lose which children were hidden by
    // themselves.
    return m_bVisible && m_bInheritedVisible;
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    // The effective state is compared, not the flag. While the inherited flag is false, changing
    // the own flag alters nothing on screen and costs no layout.
    const bool was = IsVisible();
    m_bVisible = visible;
    m_bFocused = false;
    // A hidden control must not go on receiving keyboard input, so the manager is asked to drop
    // the focus.
    if (!visible && m_pManager && m_pManager->GetFocusedControl() == this)
        m_pManager->SetFocusedControl(nullptr);
    if (IsVisible() != was)
        MarkParentForLayout();
}

void CControlUI::SetInheritedVisible(bool visible)
{
    // Stores the inherited flag without requesting a layout or a repaint; the caller that changes
    // a whole container has to see to both.
    m_bInheritedVisible = visible;
    if (!visible && m_pManager && m_pManager->GetFocusedControl() == this)
        m_pManager->SetFocusedControl(nullptr);
}

bool CControlUI::IsEnabled() const
{
    // Only the own flag counts; unlike visibility, a disabled parent is not taken into account
    // here.
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool enabled)
{
    m_bMouseEnabled = enabled;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool enabled)
{
    m_bKeyboardEnabled = enabled;
}

bool CControlUI::IsFocused() const
{
    return m_bFocused;
}

void CControlUI::SetFocus()
{
    // Only asks the manager. m_bFocused changes when the focus event arrives in HandleEvent, not
    // here.
    if (m_pManager)
        m_pManager->SetFocusedControl(this);
}

bool CControlUI::IsFloat() const
{
    return m_bFloat;
}

void CControlUI::SetFloat(bool floating)
{
    if (m_bFloat == floating)
        return;
    // Entering or leaving the normal flow changes the room left for the siblings, so the parent
    // lays out in both cases.
    m_bFloat = floating;
    MarkParentForLayout();
}

CControlUI *CControlUI::SearchControl(UIFindProc finder, void *data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    // With this flag, data must point to a POINT, and the finder gets the same pointer. Right and
    // bottom edges are exclusive: bounds from 10 to 20 accept x = 19 but not 20, so adjoining
    // controls never both claim a point.
    if (flags & UIFIND_HITTEST) {
        const POINT *p = static_cast<const POINT *>(data);
        if (!m_bMouseEnabled || !p || p->x < m_rcBounds.left || p->x >= m_rcBounds.right || p->y < m_rcBounds.top
            || p->y >= m_rcBounds.bottom)
            return nullptr;
    }
    return finder(this, data);
}

void CControlUI::Initialize()
{
    // The virtual hook runs before the listeners, so they see a control whose own set-up is
    // finished.
    OnInitialize();
    if (OnInit.HasDelegates())
        OnInit.Fire(this);
}

void CControlUI::OnInitialize() { }

void CControlUI::DispatchEvent(UIEvent &event)
{
    // Listeners come first and can keep the event from the control: built-in handling follows only
    // when Fire returns true.
    if (OnEvent.Fire(&event))
        HandleEvent(event);
}

void CControlUI::HandleEvent(UIEvent &event)
{
    // A case that returns consumes the event; one that breaks passes it to the parent.
    switch (event.Type) {
    case UIEVENT_SETCURSOR: ::SetCursor(LoadCursorW(nullptr, IDC_ARROW)); return;
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (m_pManager)
            m_pManager->SendNotification(this, L"timer", event.wParam, event.lParam);
        return;
    case UIEVENT_CONTEXTMENU:
        // Without a menu of its own the control lets the request climb, so a menu enabled on a
        // container also answers for its children.
        if (m_bMenuEnabled) {
            if (m_pManager)
                m_pManager->SendNotification(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    default: break;
    }
    // Calls the parent's HandleEvent, not its DispatchEvent, so OnEvent listeners of the parent do
    // not see events that climb from a child.
    if (m_pParent)
        m_pParent->HandleEvent(event);
}

void CControlUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    int v[4] = {0, 0, 0, 0};
    if (n == L"pos") {
        attr::numbers(value, v, 4);
        // A negative left or top means anchoring to the parent's far edge, so the right or bottom
        // value becomes the origin. "-110,20,-10,50" gives origin (-10, 20), width 100 and height
        // 30, matching the sign rule in SetBounds.
        SetFixedOrigin(v[0] >= 0 ? v[0] : v[2], v[1] >= 0 ? v[1] : v[3]);
        SetFixedWidth(v[2] - v[0]);
        SetFixedHeight(v[3] - v[1]);
    } else if (n == L"relativepos") {
        attr::numbers(value, v, 4);
        SetRelativePos(v[0], v[1], v[2], v[3]);
    } else if (n == L"padding") {
        attr::numbers(value, v, 4);
        SetPadding(RECT {v[0], v[1], v[2], v[3]});
    } else if (n == L"bkcolor" || n == L"bkcolor1") {
        SetBackColor(attr::colour(value, true));
    } else if (n == L"bkcolor2") {
        SetBackColor2(attr::colour(value, true));
    } else if (n == L"bkcolor3") {
        SetBackColor3(attr::colour(value, true));
    } else if (n == L"bordercolor") {
        SetBorderColor(attr::colour(value));
    } else if (n == L"focusbordercolor") {
        SetFocusBorderColor(attr::colour(value));
    } else if (n == L"colorhsl") {
        SetColorHsl(attr::isTrue(value));
    } else if (n == L"bordersize") {
        // A single number means the same width all round. The per-side widths are zeroed because
        // PaintBorder prefers them to the uniform size and would otherwise hide it.
        if (!std::wcschr(value, L',')) {
            SetBorderSize(attr::number(value));
            SetBorderSizes(0, 0, 0, 0);
        } else {
            attr::numbers(value, v, 4);
            SetBorderSizes(v[0], v[1], v[2], v[3]);
        }
    } else if (n == L"leftbordersize") {
        SetLeftBorderSize(attr::number(value));
    } else if (n == L"topbordersize") {
        SetTopBorderSize(attr::number(value));
    } else if (n == L"rightbordersize") {
        SetRightBorderSize(attr::number(value));
    } else if (n == L"bottombordersize") {
        SetBottomBorderSize(attr::number(value));
    } else if (n == L"borderstyle") {
        SetBorderStyle(attr::number(value));
    } else if (n == L"borderround") {
        attr::numbers(value, v, 2);
        SetBorderRound(v[0], v[1]);
    } else if (n == L"bkimage") {
        SetBackImage(value);
    } else if (n == L"width") {
        SetFixedWidth(attr::number(value));
    } else if (n == L"height") {
        SetFixedHeight(attr::number(value));
    } else if (n == L"minwidth") {
        SetMinWidth(attr::number(value));
    } else if (n == L"minheight") {
        SetMinHeight(attr::number(value));
    } else if (n == L"maxwidth") {
        SetMaxWidth(attr::number(value));
    } else if (n == L"maxheight") {
        SetMaxHeight(attr::number(value));
    } else if (n == L"name") {
        SetName(value);
    } else if (n == L"text") {
        SetText(value);
    } else if (n == L"tooltip") {
        SetToolTip(value);
    } else if (n == L"userdata") {
        SetUserData(value);
    } else if (n == L"enabled") {
        SetEnabled(attr::isTrue(value));
    } else if (n == L"mouse") {
        SetMouseEnabled(attr::isTrue(value));
    } else if (n == L"keyboard") {
        SetKeyboardEnabled(attr::isTrue(value));
    } else if (n == L"visible") {
        SetVisible(attr::isTrue(value));
    } else if (n == L"float") {
        SetFloat(attr::isTrue(value));
    } else if (n == L"shortcut") {
        // Takes the first character only; an empty value yields the terminating zero, which is
        // also the initial "no shortcut" state.
        SetShortcut(value[0]);
    } else if (n == L"menu") {
        SetMenuEnabled(attr::isTrue(value));
    } else if (n == L"virtualwnd") {
        SetVirtualWindow(value);
    }
}

CControlUI *CControlUI::ApplyAttributeString(const wchar_t *attributes)
{
    const wchar_t *p = attributes;
    // Reads name="ok" width="80" as two pairs. Pairs applied before a malformed one stay applied,
    // and null text applies nothing.
    while (p && *p) {
        CUIString name;
        while (*p && *p != L'=')
            name += *p++;
        // When *p is '=', p[1] is at worst the terminator, so this look ahead stays inside the
        // text.
        if (*p != L'=' || p[1] != L'"')
            break;
        p += 2;
        CUIString value;
        // There is no escape for a quote: the first one ends the value.
        while (*p && *p != L'"')
            value += *p++;
        if (*p != L'"')
            break;
        // The virtual call lets derived controls pick up their own attributes from the same text.
        SetAttribute(name, value);
        ++p;
        // Exactly one blank is skipped. A second one would become part of the next name, which
        // then matches no attribute.
        if (*p != L' ')
            break;
        ++p;
    }
    return this;
}

SIZE CControlUI::MeasureSize(SIZE)
{
    // The space on offer is ignored, and the minimum and maximum are not applied here.
    return SIZE {m_cxFixed, m_cyFixed};
}

void CControlUI::Paint(HDC dc, const RECT &dirty)
{
    RECT paint {std::max(dirty.left, m_rcBounds.left), std::max(dirty.top, m_rcBounds.top),
        std::min(dirty.right, m_rcBounds.right), std::min(dirty.bottom, m_rcBounds.bottom)};
    if (paint.left >= paint.right || paint.top >= paint.bottom)
        return;
    // Stored before any step runs, since the fill and image steps read it instead of taking the
    // dirty area as an argument.
    m_rcPaint = paint;
    // Declared outside the condition so that the clip object lives through all the steps below.
    CUIClip clip;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        clip.SetRoundClip(dc, m_rcPaint, m_rcBounds, m_cxyBorderRound.cx, m_cxyBorderRound.cy);
    // Steps run from back to front, so text covers the images and the border covers everything
    // painted before it.
    PaintBackColor(dc);
    PaintBackImage(dc);
    PaintStateImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void CControlUI::PaintBackColor(HDC dc)
{
    if (m_dwBackColor == 0)
        return;
    // The third colour is looked at only when a second one is set. A plain opaque colour, with top
    // byte 0xFF, fills just the part being repainted; a translucent one is handed the full bounds.
    if (m_dwBackColor2 == 0) {
        const bool opaque = (m_dwBackColor >> 24) == 0xFF;
        CUIPainter::FillColor(dc, opaque ? RECT(m_rcPaint) : RECT(m_rcBounds), AdjustColor(m_dwBackColor));
    } else if (m_dwBackColor3 != 0) {
        // Three colours are drawn as two gradients that meet at the middle in the second colour,
        // so no seam shows. Top 10 and bottom 51 give 30, leaving halves of 20 and 21 rows. Full
        // bounds are passed, because a gradient over the dirty part alone would shift its colours.
        const LONG middle = (m_rcBounds.top + m_rcBounds.bottom) / 2;
        CUIPainter::FillGradient(dc, RECT {m_rcBounds.left, m_rcBounds.top, m_rcBounds.right, middle},
            AdjustColor(m_dwBackColor), AdjustColor(m_dwBackColor2), true, 8);
        CUIPainter::FillGradient(dc, RECT {m_rcBounds.left, middle, m_rcBounds.right, m_rcBounds.bottom},
            AdjustColor(m_dwBackColor2), AdjustColor(m_dwBackColor3), true, 8);
    } else {
        CUIPainter::FillGradient(dc, m_rcBounds, AdjustColor(m_dwBackColor), AdjustColor(m_dwBackColor2), true, 16);
    }
}

void CControlUI::PaintBackImage(HDC dc)
{
    if (m_sBkImage.IsEmpty())
        return;
    // A description that cannot be drawn is dropped so that later paints do not try it again.
    // Setting the same text afterwards counts as a change and gives it another try.
    if (!DrawImage(dc, m_sBkImage))
        m_sBkImage.Empty();
}

void CControlUI::PaintStateImage(HDC) { }

void CControlUI::PaintText(HDC) { }

void CControlUI::PaintBorder(HDC dc)
{
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0)
        return;
    const bool focusColour = m_bFocused && m_dwFocusBorderColor != 0;
    const bool round = m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0;
    // The order of the branches is the priority: rounded frame, focus frame, single sides, plain
    // frame. With size 1, a top side of 2 and a focus colour, a focused square control gets a
    // frame of 1 all round, and an unfocused one only the top line of 2.
    if (m_nBorderSize > 0 && round) {
        CUIPainter::DrawRoundFrame(dc, m_rcBounds, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
            AdjustColor(focusColour ? m_dwFocusBorderColor : m_dwBorderColor));
    } else if (focusColour && m_nBorderSize > 0) {
        CUIPainter::DrawFrame(dc, m_rcBounds, m_nBorderSize, AdjustColor(m_dwFocusBorderColor));
    } else if (m_rcBorderSizes.left > 0 || m_rcBorderSizes.top > 0 || m_rcBorderSizes.right > 0
        || m_rcBorderSizes.bottom > 0) {
        const CUIRect &b = m_rcBounds;
        // Side lines use the normal border colour even when focused; only these lines honour the
        // border style.
        const DWORD colour = AdjustColor(m_dwBorderColor);
        if (m_rcBorderSizes.left > 0)
            CUIPainter::DrawLine(
                dc, RECT {b.left, b.top, b.left, b.bottom}, m_rcBorderSizes.left, colour, m_nBorderStyle);
        if (m_rcBorderSizes.top > 0)
            CUIPainter::DrawLine(dc, RECT {b.left, b.top, b.right, b.top}, m_rcBorderSizes.top, colour, m_nBorderStyle);
        if (m_rcBorderSizes.right > 0)
            CUIPainter::DrawLine(
                dc, RECT {b.right, b.top, b.right, b.bottom}, m_rcBorderSizes.right, colour, m_nBorderStyle);
        if (m_rcBorderSizes.bottom > 0)
            CUIPainter::DrawLine(
                dc, RECT {b.left, b.bottom, b.right, b.bottom}, m_rcBorderSizes.bottom, colour, m_nBorderStyle);
    } else if (m_nBorderSize > 0) {
        CUIPainter::DrawFrame(dc, m_rcBounds, m_nBorderSize, AdjustColor(m_dwBorderColor));
    }
}

void CControlUI::PaintAfterChildren(HDC, const RECT &) { }

void CControlUI::Invalidate()
{
    // A hidden control covers no pixels, so there is nothing to repaint.
    if (!IsVisible())
        return;
    RECT area = m_rcBounds;
    if (clipToAncestors(&area) && m_pManager)
        m_pManager->InvalidateArea(area);
}

void CControlUI::MarkForLayout()
{
    // A hidden control is not marked as pending; SetVisible requests a layout when it appears
    // again.
    if (!IsVisible())
        return;
    m_bLayoutPending = true;
    Invalidate();
    if (m_pManager)
        m_pManager->RequestLayout();
}

void CControlUI::MarkParentForLayout()
{
    if (m_pParent) {
        m_pParent->MarkForLayout();
        m_pParent->Invalidate();
    } else {
        MarkForLayout();
    }
    // Asked for here as well because MarkForLayout returns early for a hidden control or parent.
    // Without it, hiding a control that has no parent would request no layout.
    if (m_pManager)
        m_pManager->RequestLayout();
}

DWORD CControlUI::AdjustColor(DWORD colour) const
{
    if (!m_bColorHsl)
        return colour;
    short h = 180, s = 100, l = 100;
    // The shift is read through the class, so it is common to all windows, while m_bColorHsl
    // decides per control whether it applies.
    CWindowManagerUI::GetColorShift(&h, &s, &l);
    return CUIPainter::ShiftColorHsl(colour, h, s, l);
}

void CControlUI::SetDrawSpy(IUIDrawSpy *spy)
{
    drawSpy = spy;
}

bool CControlUI::DrawImage(HDC dc, const wchar_t *description, const wchar_t *modifier)
{
    // Reported before drawing, so the spy also hears of images that then fail to draw.
    if (drawSpy)
        drawSpy->ImageDrawn(this, description, modifier);
    return CUIPainter::DrawImageDescription(dc, m_pManager, m_rcBounds, m_rcPaint, description, modifier);
}

void CControlUI::SetVirtualWindow(const wchar_t *name)
{
    m_sVirtualWnd = name;
    if (m_pManager)
        m_pManager->SetVirtualWindowNames(true);
}

CUIString CControlUI::GetVirtualWindow() const
{
    // The nearest name wins: an own name first, then that of the closest ancestor with one, and
    // empty text when the root is passed.
    if (!m_sVirtualWnd.IsEmpty())
        return m_sVirtualWnd;
    return m_pParent ? m_pParent->GetVirtualWindow() : CUIString();
}

namespace {
// Shared by the simple look setters: an equal value causes no repaint. The field comes by
// reference because it is protected, and only the calling member can reach it.
template<typename T> void change(CControlUI *control, T &field, T value)
{
    if (field == value)
        return;
    field = value;
    control->Invalidate();
}
} // namespace

void CControlUI::SetBackColor(DWORD colour)
{
    change(this, m_dwBackColor, colour);
}

void CControlUI::SetBackColor2(DWORD colour)
{
    change(this, m_dwBackColor2, colour);
}

void CControlUI::SetBackColor3(DWORD colour)
{
    change(this, m_dwBackColor3, colour);
}

void CControlUI::SetBorderColor(DWORD colour)
{
    change(this, m_dwBorderColor, colour);
}

void CControlUI::SetFocusBorderColor(DWORD colour)
{
    change(this, m_dwFocusBorderColor, colour);
}

void CControlUI::SetBorderSize(int size)
{
    change(this, m_nBorderSize, size);
}

void CControlUI::SetColorHsl(bool on)
{
    change(this, m_bColorHsl, on);
}

void CControlUI::SetBorderSizes(int left, int top, int right, int bottom)
{
    m_rcBorderSizes = CUIRect(left, top, right, bottom);
    Invalidate();
}

void CControlUI::SetLeftBorderSize(int size)
{
    m_rcBorderSizes.left = size;
    Invalidate();
}

void CControlUI::SetTopBorderSize(int size)
{
    m_rcBorderSizes.top = size;
    Invalidate();
}

void CControlUI::SetRightBorderSize(int size)
{
    m_rcBorderSizes.right = size;
    Invalidate();
}

void CControlUI::SetBottomBorderSize(int size)
{
    m_rcBorderSizes.bottom = size;
    Invalidate();
}

void CControlUI::SetBorderStyle(int style)
{
    m_nBorderStyle = style;
    Invalidate();
}

void CControlUI::SetBorderRound(int cx, int cy)
{
    m_cxyBorderRound = SIZE {cx, cy};
    Invalidate();
}

void CControlUI::SetBackImage(const wchar_t *description)
{
    // Null is compared as empty text, so clearing an image that is not set does nothing.
    if (m_sBkImage == (description ? description : L""))
        return;
    m_sBkImage = description;
    Invalidate();
}

} // namespace DuiLib
