// The base of every skin control: a rectangle of a skin window that the window manager lays
// out, paints, hit-tests and feeds with events, with the skin attributes every control shares.
// Controls take their attributes one by one (SetAttribute) or as a name="value" text.
#pragma once

#include "UIDelegate.h"
#include "UIGeometry.h"
#include "UIString.h"
#include "WinGdi.h"

namespace DuiLib {

class CControlUI;
class CWindowManagerUI;
struct UIEvent;

// A search callback: the control to return, or null to go on searching.
typedef CControlUI *(*UIFindProc)(CControlUI *control, void *data);

struct UIRelativePos
{
    // Set by SetRelativePos and not cleared by any method of the class.
    bool on = false;
    int baseWidth = 0;
    int baseHeight = 0;
    int moveX = 0;
    int moveY = 0;
    int zoomX = 0;
    int zoomY = 0;
};

// Told of every image description a control is about to draw, with its modifier (empty for
// none), so tests can check what is drawn without comparing pictures.
class IUIDrawSpy
{
public:
    // Virtual, so a spy can be deleted through this interface.
    virtual ~IUIDrawSpy() = default;
    virtual void ImageDrawn(CControlUI *control, const CUIString &description, const CUIString &modifier) = 0;
};

// Manager and parent are referenced, not owned, and either may be null. Derived controls change
// behaviour by overriding the virtual methods; the non-virtual ones, such as Invalidate and the
// colour setters, work alike for all of them.
class CControlUI
{
public:
    CControlUI();
    // Copying is ruled out because the manager and other controls refer to a control by its
    // address.
    CControlUI(const CControlUI &) = delete;
    CControlUI &operator=(const CControlUI &) = delete;
    virtual ~CControlUI();

    virtual CUIString GetName() const;
    virtual void SetName(const wchar_t *name);
    virtual const wchar_t *GetTypeName() const;
    virtual void *QueryKind(const wchar_t *kind);
    virtual UINT GetBehaviourFlags() const;
    virtual bool TriggerAction();

    virtual CWindowManagerUI *GetWindowManager() const;
    // Pass init as false to set only the two pointers, for instance when Initialize is to be
    // called later.
    virtual void AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init = true);
    virtual CControlUI *GetParent() const;

    virtual CUIString GetText() const;
    virtual void SetText(const wchar_t *text);

    // Returns a reference to the live bounds, so a held result changes with the next SetBounds.
    // Copy it to keep the old rectangle.
    virtual const RECT &GetBounds() const;
    // Taken by value, so the clamping inside leaves the caller's rectangle alone and passing
    // GetBounds() of the same control works.
    virtual void SetBounds(RECT rect);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetLeft() const;
    virtual int GetTop() const;
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT padding);
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int width);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int height);
    virtual POINT GetFixedOrigin() const;
    virtual void SetFixedOrigin(int x, int y);
    virtual int GetMinWidth() const;
    virtual void SetMinWidth(int width);
    virtual int GetMaxWidth() const;
    virtual void SetMaxWidth(int width);
    virtual int GetMinHeight() const;
    virtual void SetMinHeight(int height);
    virtual int GetMaxHeight() const;
    virtual void SetMaxHeight(int height);
    virtual void SetRelativePos(int moveX, int moveY, int zoomX, int zoomY);
    virtual void SetRelativeBaseSize(int width, int height);
    virtual UIRelativePos GetRelativePos() const;
    virtual bool IsRelativePos() const;

    virtual CUIString GetToolTip() const;
    virtual void SetToolTip(const wchar_t *text);
    virtual void SetToolTipWidth(int width);
    virtual int GetToolTipWidth() const;
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t ch);
    virtual bool IsMenuEnabled() const;
    virtual void SetMenuEnabled(bool enabled);
    virtual CUIString GetUserData() const;
    virtual void SetUserData(const wchar_t *text);
    virtual UINT_PTR GetUserValue() const;
    virtual void SetUserValue(UINT_PTR value);

    virtual bool IsVisible() const;
    virtual void SetVisible(bool visible = true);
    // Sets the state handed down from a container; SetVisible sets the control's own.
    virtual void SetInheritedVisible(bool visible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool enabled = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool enabled = true);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool floating = true);

    // The base tests only itself. The finder must not be null, as it is called without a check.
    virtual CControlUI *SearchControl(UIFindProc finder, void *data, UINT flags);

    virtual void Initialize();
    virtual void OnInitialize();
    // Entry point for events: it asks the OnEvent listeners before HandleEvent.
    virtual void DispatchEvent(UIEvent &event);
    virtual void HandleEvent(UIEvent &event);
    // Applies one skin attribute; unknown names are ignored.
    virtual void SetAttribute(const wchar_t *name, const wchar_t *value);

    virtual SIZE MeasureSize(SIZE available);
    // Overrides that skip the base version must set m_rcPaint themselves before calling the single
    // steps or DrawImage.
    virtual void Paint(HDC dc, const RECT &dirty);
    virtual void PaintBackColor(HDC dc);
    virtual void PaintBackImage(HDC dc);
    virtual void PaintStateImage(HDC dc);
    virtual void PaintText(HDC dc);
    virtual void PaintBorder(HDC dc);
    // Empty in the base and not called by Paint, so whoever paints the children has to call it
    // after them.
    virtual void PaintAfterChildren(HDC dc, const RECT &dirty);

    void Invalidate();
    void MarkForLayout();
    void MarkParentForLayout();
    // True from construction until SetBounds runs with a manager attached.
    bool IsLayoutPending() const { return m_bLayoutPending; }

    DWORD AdjustColor(DWORD colour) const;
    // Draws into the control's bounds, limited by m_rcPaint, so it belongs inside a paint pass. A
    // false result makes PaintBackImage forget its image.
    bool DrawImage(HDC dc, const wchar_t *description, const wchar_t *modifier = nullptr);
    // Applies name="value" pairs separated by single blanks; stops at the first malformed pair.
    CControlUI *ApplyAttributeString(const wchar_t *attributes);
    static void SetDrawSpy(IUIDrawSpy *spy);

    void SetVirtualWindow(const wchar_t *name);
    CUIString GetVirtualWindow() const;

    void SetBackColor(DWORD colour);
    void SetBackColor2(DWORD colour);
    void SetBackColor3(DWORD colour);
    void SetBorderColor(DWORD colour);
    void SetFocusBorderColor(DWORD colour);
    void SetBorderSize(int size);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSizes(int left, int top, int right, int bottom);
    // Four widths held in a RECT, not a rectangle: left is the width of the left side, and so on.
    RECT GetBorderSizes() const { return m_rcBorderSizes; }
    void SetLeftBorderSize(int size);
    void SetTopBorderSize(int size);
    void SetRightBorderSize(int size);
    void SetBottomBorderSize(int size);
    int GetBorderStyle() const { return m_nBorderStyle; }
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    DWORD GetBackColor() const { return m_dwBackColor; }
    DWORD GetBackColor2() const { return m_dwBackColor2; }
    DWORD GetBackColor3() const { return m_dwBackColor3; }
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    bool IsColorHsl() const { return m_bColorHsl; }
    void SetBorderStyle(int style);
    void SetBorderRound(int cx, int cy);
    void SetColorHsl(bool on);
    void SetBackImage(const wchar_t *description);
    CUIString GetBackImage() const { return m_sBkImage; }

    CUIEventSource OnInit;
    CUIEventSource OnDestroy;
    // Fired after the new bounds are stored, also when the size is unchanged, as SetBounds does
    // not compare.
    CUIEventSource OnSize;
    // Its result decides whether HandleEvent runs.
    CUIEventSource OnEvent;
    // Not fired by this class itself.
    CUIEventSource OnNotify;

protected:
    void markAfterSizeChange();
    // Cuts a rectangle by the bounds of every ancestor; false when nothing is left.
    bool clipToAncestors(RECT *area) const;

    CWindowManagerUI *m_pManager = nullptr;
    CControlUI *m_pParent = nullptr;
    CUIString m_sVirtualWnd;
    CUIString m_sName;
    bool m_bLayoutPending = true;
    bool m_bMenuEnabled = false;
    // Shares one coordinate space with the parent's bounds; right and bottom are exclusive.
    CUIRect m_rcBounds;
    CUIRect m_rcPadding;
    // The sign of each part is its anchor: zero or more counts from the parent's left or top edge,
    // below zero from its right or bottom edge.
    POINT m_ptFixed {0, 0};
    int m_cxFixed = 0;
    int m_cyFixed = 0;
    int m_cxMin = 0;
    int m_cyMin = 0;
    // The limits are only kept here; neither SetBounds nor MeasureSize enforces them.
    int m_cxMax = 9999;
    int m_cyMax = 9999;
    bool m_bVisible = true;
    bool m_bInheritedVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    // Follows the focus events and is cleared by SetVisible; the manager holds the focused control
    // itself.
    bool m_bFocused = false;
    bool m_bFloat = false;
    // True only while OnSize is firing, to stop nested size events.
    bool m_bInSizeEvent = false;
    UIRelativePos m_relativePos;
    CUIString m_sText;
    CUIString m_sToolTip;
    wchar_t m_chShortcut = 0;
    CUIString m_sUserData;
    UINT_PTR m_pUserValue = 0;
    // Zero means no colour, and the second and third have no effect without the first. The top
    // byte is the opacity, with 0xFF for opaque.
    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    CUIString m_sBkImage;
    // Neither set nor painted here; the buttons keep their "foreimage" in it.
    CUIString m_sForeImage;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    bool m_bColorHsl = false;
    // Uniform width, used for rounded and focus frames, and for plain ones when no side in
    // m_rcBorderSizes is above zero.
    int m_nBorderSize = 0;
    int m_nBorderStyle = PS_SOLID;
    int m_nToolTipWidth = 300;
    SIZE m_cxyBorderRound {0, 0};
    // The part of the bounds being repainted, valid only during Paint and what it calls.
    CUIRect m_rcPaint;
    CUIRect m_rcBorderSizes;
};

} // namespace DuiLib
