// A scroll bar of two arrow buttons, a thumb, a rail mark and a background, each drawn from
// images by state. Owned by a container it scrolls that container; alone it changes its own
// value and sends "scroll". Dragging and held buttons act on a 50 ms timer.
#pragma once

#include "UIContainer.h"

namespace DuiLib {

class CScrollBarUI : public CControlUI
{
public:
    CScrollBarUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetBounds(RECT rect) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetFocus() override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void Paint(HDC dc, const RECT &dirty) override;

    CContainerUI *GetOwnerContainer() const { return m_pOwner; }
    void SetOwnerContainer(CContainerUI *owner) { m_pOwner = owner; }
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetRange() const { return m_nRange; }
    // Clamped: never negative, and the value never above it.
    void SetRange(int range);
    int GetValue() const { return m_nScrollPos; }
    // Clamped to 0 .. range.
    void SetValue(int value);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size) { m_nLineSize = size; }
    void SetShowButton1(bool show);
    void SetShowButton2(bool show);

    RECT GetButton1Rect() const { return m_rcButton1; }
    RECT GetButton2Rect() const { return m_rcButton2; }
    RECT GetThumbRect() const { return m_rcThumb; }
    UINT GetButton1State() const { return m_uButton1State; }
    UINT GetButton2State() const { return m_uButton2State; }
    UINT GetThumbState() const { return m_uThumbState; }

    // One image per part and state; each stores the description and repaints.
    enum Part { Back, Button1, Button2, Thumb, Rail };
    enum State { Normal, Hot, Pushed, Disabled };
    void SetImage(Part part, State state, const wchar_t *description);
    CUIString GetImage(Part part, State state) const { return m_images[part][state]; }

    void PaintBack(HDC dc);
    void PaintButton1(HDC dc);
    void PaintButton2(HDC dc);
    void PaintThumb(HDC dc);
    void PaintRail(HDC dc);

private:
    void lineStep(bool forward);
    void pageStep(bool forward);
    // One page step towards a point on the rail (none over the thumb).
    void pageTowards(POINT point);
    void notifyScroll();
    // Tries the state's image, then the normal one, with a modifier; false when neither drew.
    bool paintPart(HDC dc, Part part, UINT state, const RECT &rect, bool modifier);
    static bool contains(const RECT &rect, POINT point);

    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    CContainerUI *m_pOwner = nullptr;
    POINT m_ptLastMouse {0, 0};
    int m_nLastScrollPos = 0;
    int m_nLastScrollOffset = 0;
    int m_nScrollRepeatDelay = 0;
    bool m_bShowButton1 = true;
    CUIRect m_rcButton1;
    UINT m_uButton1State = 0;
    bool m_bShowButton2 = true;
    CUIRect m_rcButton2;
    UINT m_uButton2State = 0;
    CUIRect m_rcThumb;
    UINT m_uThumbState = 0;
    CUIString m_images[5][4];
    CUIString m_sImageModify;
};

} // namespace DuiLib
