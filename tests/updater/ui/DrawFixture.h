// Drawing checks without comparing pictures: a memory context over a 32-bit DIB to probe
// pixels in, and a spy that records the image descriptions and modifiers controls draw.
#pragma once

#include "UIControl.h"
#include "WinGdi.h"

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace skintest {

using namespace DuiLib;

// A memory context over a top-down 32-bit DIB, filled with one premultiplied colour.
struct Canvas
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE *bits = nullptr;
    int width, height;

    Canvas(int w, int h, QRgb fill = qRgba(0, 0, 0, 255))
        : width(w)
        , height(h)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE *>(p);
        for (int i = 0; i < w * h; ++i)
            std::memcpy(bits + i * 4, &fill, 4);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    QRgb at(int x, int y) const
    {
        QRgb p;
        std::memcpy(&p, bits + (y * width + x) * 4, 4);
        return p;
    }
    QImage image() const { return QImage(bits, width, height, QImage::Format_ARGB32_Premultiplied).copy(); }
};

// Records every image a control draws while it lives; installed for its lifetime.
struct DrawSpy : IUIDrawSpy
{
    struct Entry
    {
        CControlUI *control;
        std::wstring description;
        std::wstring modifier;
    };
    std::vector<Entry> drawn;

    DrawSpy() { CControlUI::SetDrawSpy(this); }
    ~DrawSpy() override { CControlUI::SetDrawSpy(nullptr); }
    DrawSpy(const DrawSpy &) = delete;
    DrawSpy &operator=(const DrawSpy &) = delete;
    void ImageDrawn(CControlUI *control, const CUIString &description, const CUIString &modifier) override
    {
        drawn.push_back(Entry {control, description.GetData(), modifier.GetData()});
    }
    std::vector<std::wstring> modifiers() const
    {
        std::vector<std::wstring> all;
        for (const Entry &e : drawn)
            all.push_back(e.modifier);
        return all;
    }
    std::vector<std::wstring> descriptions() const
    {
        std::vector<std::wstring> all;
        for (const Entry &e : drawn)
            all.push_back(e.description);
        return all;
    }
};

} // namespace skintest
