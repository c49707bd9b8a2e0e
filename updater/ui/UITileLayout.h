// A grid of equal-width cells filled row by row, each row as tall as its tallest child, scrolling
// vertically. Children narrower or lower than their cell sit in its centre.
#pragma once

#include "UIContainer.h"

namespace DuiLib {

class CTileLayoutUI : public CContainerUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetBounds(RECT rect) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    SIZE GetItemSize() const { return m_szItem; }
    // A width above 0 decides the number of columns from the room there is.
    void SetItemSize(SIZE size);
    int GetColumns() const { return m_nColumns; }
    // Counts below 1 are ignored.
    void SetColumns(int columns);

private:
    CUISize m_szItem;
    int m_nColumns = 1;
};

} // namespace DuiLib
