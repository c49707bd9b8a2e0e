// The window manager's painting: layout before paint, the off-screen and layered paint cycle,
// and the bitmaps it keeps between paints.
#include "UIManager.h"

#include "UIManager_p.h"

#include <algorithm>
#include <mutex>

namespace DuiLib {
using namespace managerdetail;

// Both handles end up null, and that null bitmap is what makes paintCycle build a new pair at the
// current client size. The bitmap is never selected here, since paintCycle puts the old one back
// after painting.
void CWindowManagerUI::deleteOffscreen()
{
    if (m_hDcOffscreen)
        DeleteDC(m_hDcOffscreen);
    if (m_hbmpOffscreen)
        DeleteObject(m_hbmpOffscreen);
    m_hDcOffscreen = nullptr;
    m_hbmpOffscreen = nullptr;
}

// The pixel pointer belongs to the DIB section and dies with it, so it is cleared together with
// the bitmap handle; paintCycle then recreates the three as a set.
void CWindowManagerUI::deleteLayered()
{
    if (m_hDcLayered)
        DeleteDC(m_hDcLayered);
    if (m_hbmpLayered)
        DeleteObject(m_hbmpLayered);
    m_hDcLayered = nullptr;
    m_hbmpLayered = nullptr;
    m_pLayeredBits = nullptr;
}

void CWindowManagerUI::layOut(bool layered)
{
    if (m_bUpdateNeeded) {
        // Cleared before the layout runs, so a request raised while controls are being placed
        // stays set and is not lost; the unlayered path of paintCycle looks at it again after
        // painting.
        m_bUpdateNeeded = false;
        RECT client;
        GetClientRect(m_hWndPaint, &client);
        // With an empty client area, as in a minimised window, nothing is placed and windowinit is
        // held back for a later layout.
        if (client.right > client.left && client.bottom > client.top) {
            // A pending root means the whole tree is laid out to the client area, which may have a
            // new size, so the bitmap of the current mode is dropped too. Otherwise the controls
            // that asked are laid out one by one within their present bounds and the bitmap is
            // kept.
            if (m_pRoot->IsLayoutPending()) {
                m_pRoot->SetBounds(client);
                if (layered)
                    deleteLayered();
                else
                    deleteOffscreen();
            } else {
                while (CControlUI *control
                    = m_pRoot->SearchControl(LayoutFinder, nullptr, UIFIND_VISIBLE | UIFIND_ME_FIRST)) {
                    control->SetBounds(control->GetBounds());
                    // A control that keeps asking would loop for ever; it waits for the next paint.
                    if (control->IsLayoutPending())
                        break;
                }
            }
            // Sent once, after the first layout with a real client area, so that a handler finds
            // the controls already placed.
            if (m_bFirstLayout) {
                m_bFirstLayout = false;
                SendNotification(m_pRoot, L"windowinit");
            }
        }
    }
    // Tested outside the layout block, so a waiting focus request is served even when no layout
    // was due.
    if (m_bFocusNeeded)
        MoveTabFocus(true);
}

void CWindowManagerUI::paintCycle()
{
    RECT dirty;
    // Has to be read before BeginPaint, which validates the update region and would leave this
    // rectangle empty.
    if (!GetUpdateRect(m_hWndPaint, &dirty, FALSE))
        return;
    PAINTSTRUCT ps {};
    // Without a root there is nothing to draw, but the BeginPaint and EndPaint pair must still
    // run: it validates the region, and without it Windows would keep sending WM_PAINT.
    if (!m_pRoot) {
        BeginPaint(m_hWndPaint, &ps);
        EndPaint(m_hWndPaint, &ps);
        return;
    }
    RECT client;
    if (!m_bLayered) {
        // Layout comes before BeginPaint, so areas it invalidates join the region that arrives in
        // ps.rcPaint. It may also drop the old bitmap, so the check for a missing one has to
        // follow it.
        layOut(false);
        GetClientRect(m_hWndPaint, &client);
        if (m_bOffscreenPaint && !m_hbmpOffscreen) {
            m_hDcOffscreen = CreateCompatibleDC(m_hDcPaint);
            // Made compatible with the window's DC, not the new memory DC, which starts out with a
            // monochrome bitmap and would give a monochrome result. It covers the full client
            // area, so later paints of other parts can reuse it.
            m_hbmpOffscreen
                = CreateCompatibleBitmap(m_hDcPaint, client.right - client.left, client.bottom - client.top);
        }
        BeginPaint(m_hWndPaint, &ps);
        if (m_bOffscreenPaint && m_hDcOffscreen && m_hbmpOffscreen) {
            HGDIOBJ old = SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
            // Controls may change clipping, fonts or colours while painting; restoring the saved
            // state keeps such leftovers, a clip region above all, from affecting the copy to the
            // window.
            const int saved = SaveDC(m_hDcOffscreen);
            m_pRoot->Paint(m_hDcOffscreen, ps.rcPaint);
            for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
                static_cast<CControlUI *>(m_aPostPaintControls[i])->PaintAfterChildren(m_hDcOffscreen, ps.rcPaint);
            RestoreDC(m_hDcOffscreen, saved);
            // The bitmap uses client coordinates, so source and target positions are equal: an
            // rcPaint of (10, 20, 110, 70) copies 100 by 50 pixels from (10, 20) to (10, 20).
            BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                ps.rcPaint.bottom - ps.rcPaint.top, m_hDcOffscreen, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            SelectObject(m_hDcOffscreen, old);
            if (m_bShowUpdateRect) {
                HGDIOBJ oldPen;
                {
                    // The pen lives in the state shared by the window managers, so it is fetched
                    // under the process lock; the drawing itself runs outside it.
                    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
                    oldPen = SelectObject(ps.hdc, state().dirtyPen);
                }
                HGDIOBJ oldBrush = SelectObject(ps.hdc, GetStockObject(HOLLOW_BRUSH));
                Rectangle(ps.hdc, dirty.left, dirty.top, dirty.right, dirty.bottom);
                SelectObject(ps.hdc, oldBrush);
                SelectObject(ps.hdc, oldPen);
            }
        } else {
            const int saved = SaveDC(ps.hdc);
            m_pRoot->Paint(ps.hdc, ps.rcPaint);
            RestoreDC(ps.hdc, saved);
        }
        EndPaint(m_hWndPaint, &ps);
        // Controls can ask for a new layout while they paint. Invalidating after EndPaint brings
        // another paint to serve that request.
        if (m_bUpdateNeeded)
            InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return;
    }

    // UpdateLayeredWindow fails on a window without this style, so it is added if missing.
    const LONG exStyle = GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    BeginPaint(m_hWndPaint, &ps);
    layOut(true);
    GetClientRect(m_hWndPaint, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (m_bOffscreenPaint && !m_hbmpLayered) {
        m_hDcLayered = CreateCompatibleDC(m_hDcPaint);
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes a bottom-up bitmap, with the lowest row first in memory; the
        // pixel helper below relies on that. At 32 bits a row needs no padding, so 100 by 50
        // pixels take exactly 20000 bytes.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiHeader.biSizeImage = DWORD(width * height * 4);
        void *bits = nullptr;
        m_hbmpLayered = CreateDIBSection(m_hDcPaint, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_pLayeredBits = static_cast<BYTE *>(bits);
    }
    if (m_hDcLayered && m_hbmpLayered && m_pLayeredBits) {
        // The dirty rectangle is clamped to the bitmap because the loops below write through a raw
        // pointer; a row or column outside it would touch foreign memory.
        RECT area {std::max(dirty.left, LONG(0)), std::max(dirty.top, LONG(0)), std::min(dirty.right, LONG(width)),
            std::min(dirty.bottom, LONG(height))};
        // Turns a top-down row into the bottom-up storage order. With width 100 and height 50,
        // pixel (2, 0) lies at (49 * 100 + 2) * 4 = 19608 bytes.
        auto pixel = [&](int x, int row) { return m_pLayeredBits + (std::size_t(height - 1 - row) * width + x) * 4; };
        for (int r = area.top; r < area.bottom; ++r)
            for (int x = area.left; x < area.right; ++x)
                std::fill_n(pixel(x, r), 4, BYTE(0));
        HGDIOBJ old = SelectObject(m_hDcLayered, m_hbmpLayered);
        m_pRoot->Paint(m_hDcLayered, dirty);
        for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
            static_cast<CControlUI *>(m_aPostPaintControls[i])->PaintAfterChildren(m_hDcLayered, dirty);
        // Plain GDI drawing leaves the alpha byte at zero, which would make its output vanish.
        // Pixels that have colour but no alpha are therefore made opaque, while those still
        // entirely zero stay transparent.
        for (int r = area.top; r < area.bottom; ++r) {
            for (int x = area.left; x < area.right; ++x) {
                BYTE *p = pixel(x, r);
                if (p[3] == 0 && (p[0] || p[1] || p[2]))
                    p[3] = 255;
            }
        }
        RECT window;
        GetWindowRect(m_hWndPaint, &window);
        // The window's present position is passed back, so the update changes the picture without
        // moving the window.
        POINT position {window.left, window.top};
        SIZE size {width, height};
        POINT source {0, 0};
        // A constant alpha of 255 leaves the per-pixel alpha as the sole source of transparency.
        BLENDFUNCTION blend {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(m_hWndPaint, nullptr, &position, &size, m_hDcLayered, &source, 0, &blend, ULW_ALPHA);
        SelectObject(m_hDcLayered, old);
    }
    EndPaint(m_hWndPaint, &ps);
}

} // namespace DuiLib
