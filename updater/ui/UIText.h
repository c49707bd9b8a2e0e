// A label for longer, wrapping text that may hold links: with tagged text on it remembers where
// each link landed, shows the hand over it, highlights the one under the mouse and sends "link"
// (wParam: the link's index) when one is clicked.
#pragma once

#include "UILabel.h"

namespace DuiLib {

class CTextUI : public CLabelUI
{
public:
    CTextUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    void HandleEvent(UIEvent &event) override;
    // The wrapped text's size at the fixed width (or the available one when wider).
    SIZE MeasureSize(SIZE available) override;
    void PaintText(HDC dc) override;

    int GetLinkCount() const { return m_nLinks; }
    RECT GetLinkRect(int index) const { return m_rcLinks[index]; }
    CUIString GetLinkText(int index) const { return m_sLinks[index]; }
    int GetHoveredLink() const { return m_nHoverLink; }

private:
    enum { MAX_LINKS = 8 };
    int linkAt(POINT point) const;

    int m_nLinks = 0;
    CUIRect m_rcLinks[MAX_LINKS];
    CUIString m_sLinks[MAX_LINKS];
    int m_nHoverLink = -1;
};

} // namespace DuiLib
