// Size limits as every layout applies them: first the minimum, then the maximum.
#pragma once

#include "UIControl.h"

namespace DuiLib {
namespace layout {

inline int clampHeight(const CControlUI *c, int height)
{
    if (height < c->GetMinHeight())
        height = c->GetMinHeight();
    if (c->GetMaxHeight() < height)
        height = c->GetMaxHeight();
    return height;
}

inline int clampWidth(const CControlUI *c, int width)
{
    if (width < c->GetMinWidth())
        width = c->GetMinWidth();
    if (c->GetMaxWidth() < width)
        width = c->GetMaxWidth();
    return width;
}

} // namespace layout
} // namespace DuiLib
