// The window manager's resources: fonts, images and default attributes, each looked up here
// first and then along the resource parents.
#include "UIManager.h"

#include "CodePage.h"
#include "ExecutableFile.h"
#include "UIRender.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>

namespace DuiLib {

// Fonts -------------------------------------------------------------------------------------

HFONT CWindowManagerUI::makeFont(const wchar_t *face, int size, bool bold, bool underline, bool italic) const
{
    LOGFONTW lf {};
    // The stock GUI font supplies the fields that are not set below.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), L'\0');
    // Stops one short of the array's end, so the zero fill leaves a terminator after a long name.
    // A null face leaves the name empty, and GDI then chooses by the other fields.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for a character height, without internal leading; 12 becomes -12.
    lf.lfHeight = -size;
    if (bold)
        lf.lfWeight += FW_BOLD;
    if (underline)
        lf.lfUnderline = 1;
    if (italic)
        lf.lfItalic = 1;
    return CreateFontIndirectW(&lf);
}

// A tmHeight of zero marks metrics not yet measured. Without a paint DC they stay that way, and a
// later call tries again, which is why the lookups below call this before handing out a record.
void CWindowManagerUI::fillMetrics(UIFontInfo *font)
{
    if (!font || font->tm.tmHeight != 0 || !m_hDcPaint)
        return;
    HGDIOBJ old = SelectObject(m_hDcPaint, font->hFont);
    GetTextMetricsW(m_hDcPaint, &font->tm);
    SelectObject(m_hDcPaint, old);
}

UIFontInfo *CWindowManagerUI::DefaultFontInfo()
{
    auto *top = const_cast<CWindowManagerUI *>(topResourceManager());
    UIFontInfo *info = &top->m_DefaultFontInfo;
    // The record belongs to the topmost resource manager, but that one may have no DC yet; this
    // manager's DC is preferred for measuring when it exists.
    if (info->tm.tmHeight == 0)
        (m_hDcPaint ? this : top)->fillMetrics(info);
    return info;
}

void CWindowManagerUI::SetBaseFont(const wchar_t *face, int size, bool bold, bool underline, bool italic)
{
    HFONT font = makeFont(face, size, bold, underline, italic);
    // The new font is made before the old one is deleted, so a failure leaves the previous default
    // intact. On success, handles to the old default that were handed out earlier become invalid.
    if (!font)
        return;
    DeleteObject(m_DefaultFontInfo.hFont);
    m_DefaultFontInfo.hFont = font;
    m_DefaultFontInfo.sFontName = face;
    m_DefaultFontInfo.iSize = size;
    m_DefaultFontInfo.bBold = bold;
    m_DefaultFontInfo.bUnderline = underline;
    m_DefaultFontInfo.bItalic = italic;
    // Zeroed so that fillMetrics measures the new font; with the old height still there it would
    // return at once and keep stale metrics.
    m_DefaultFontInfo.tm = TEXTMETRICW {};
    fillMetrics(&m_DefaultFontInfo);
}

// The list owns both the record and the GDI font until ClearFonts, so callers must not delete the
// handle. Equal fonts are not merged: registering the same one twice adds two entries, and
// FindFontHandle returns the earlier one.
HFONT CWindowManagerUI::RegisterFont(const wchar_t *face, int size, bool bold, bool underline, bool italic)
{
    HFONT font = makeFont(face, size, bold, underline, italic);
    if (!font)
        return nullptr;
    auto *info = new UIFontInfo;
    info->hFont = font;
    info->sFontName = face;
    info->iSize = size;
    info->bBold = bold;
    info->bUnderline = underline;
    info->bItalic = italic;
    fillMetrics(info);
    if (!m_aCustomFonts.Add(info)) {
        DeleteObject(font);
        delete info;
        return nullptr;
    }
    return font;
}

// An index outside the list, such as -1, selects the default font instead of failing. The index
// counts this manager's own fonts, not those of its parents.
HFONT CWindowManagerUI::FontHandleAt(int index)
{
    if (index < 0 || index >= m_aCustomFonts.GetSize())
        return DefaultFontInfo()->hFont;
    return static_cast<UIFontInfo *>(m_aCustomFonts[index])->hFont;
}

UIFontInfo *CWindowManagerUI::FontInfoAt(int index)
{
    if (index < 0 || index >= m_aCustomFonts.GetSize())
        return DefaultFontInfo();
    auto *info = static_cast<UIFontInfo *>(m_aCustomFonts[index]);
    fillMetrics(info);
    return info;
}

// The nearest manager wins, and within one manager the earliest entry. The five properties must
// match together; there is no closest match and no fall back to the default, so null tells the
// caller to register the font.
HFONT CWindowManagerUI::FindFontHandle(const wchar_t *face, int size, bool bold, bool underline, bool italic) const
{
    for (const CWindowManagerUI *m = this; m; m = m->m_pParentResourceManager) {
        for (int i = 0; i < m->m_aCustomFonts.GetSize(); ++i) {
            auto *f = static_cast<UIFontInfo *>(m->m_aCustomFonts[i]);
            if (f->sFontName == face && f->iSize == size && f->bBold == bold && f->bUnderline == underline
                && f->bItalic == italic)
                return f->hFont;
        }
    }
    return nullptr;
}

UIFontInfo *CWindowManagerUI::FontInfoOf(HFONT font)
{
    for (CWindowManagerUI *m = this; m; m = m->m_pParentResourceManager) {
        for (int i = 0; i < m->m_aCustomFonts.GetSize(); ++i) {
            auto *f = static_cast<UIFontInfo *>(m->m_aCustomFonts[i]);
            if (f->hFont == font) {
                // Measured with the DC of the manager that was asked, even if the font belongs to
                // a parent.
                fillMetrics(f);
                return f;
            }
        }
    }
    return DefaultFontInfo();
}

// Handles from RegisterFont are invalid after this, so controls must not go on using them. The
// default font is a separate record and stays.
void CWindowManagerUI::ClearFonts()
{
    for (int i = 0; i < m_aCustomFonts.GetSize(); ++i) {
        auto *f = static_cast<UIFontInfo *>(m_aCustomFonts[i]);
        DeleteObject(f->hFont);
        delete f;
    }
    m_aCustomFonts.Empty();
}

// Images and default attributes -------------------------------------------------------------

UIImageInfo *CWindowManagerUI::CachedImage(const wchar_t *name) const
{
    // Unlike fonts and default attributes, the search stops at this manager and does not go on to
    // the parents.
    return static_cast<UIImageInfo *>(m_mImageHash.Find(name));
}

UIImageInfo *CWindowManagerUI::CacheImage(const wchar_t *name, const wchar_t *type, DWORD mask)
{
    if (!name)
        return nullptr;
    UIImageInfo *image = nullptr;
    if (type && *type) {
        // With a resource type the name is a numeric resource id written as text, so "101" loads
        // resource 101. Without a type the name goes to the loader as it is.
        if (!std::iswdigit(wint_t(name[0])))
            return nullptr;
        const WORD id = WORD(std::wcstol(name, nullptr, 10));
        image = CUIPainter::LoadSkinImage(MAKEINTRESOURCEW(id), type, mask);
    } else {
        image = CUIPainter::LoadSkinImage(name, nullptr, mask);
    }
    if (!image)
        return nullptr;
    if (type && *type)
        image->sResType = type;
    image->dwMask = mask;
    // The map takes ownership only if the insert succeeds; otherwise the image is freed here and
    // the caller gets null.
    if (!m_mImageHash.Insert(name, image)) {
        CUIPainter::FreeSkinImage(image);
        return nullptr;
    }
    return image;
}

UIImageInfo *CWindowManagerUI::GetOrCacheImage(const wchar_t *name, const wchar_t *type, DWORD mask)
{
    // The name alone is the key: on a hit the cached image is returned whatever type and mask were
    // passed.
    if (UIImageInfo *image = CachedImage(name))
        return image;
    CacheImage(name, type, mask);
    return CachedImage(name);
}

void CWindowManagerUI::ClearImages()
{
    // The map holds untyped pointers, so the images must be freed before Resize drops the entries
    // that lead to them. Image pointers handed out earlier are invalid afterwards.
    for (int i = 0; const wchar_t *key = m_mImageHash.GetAt(i); ++i)
        CUIPainter::FreeSkinImage(static_cast<UIImageInfo *>(m_mImageHash.Find(key, false)));
    m_mImageHash.Resize();
}

void CWindowManagerUI::AddDefaultAttributes(const wchar_t *className, const wchar_t *attributes)
{
    // The first registration for a class stays; later ones are ignored, not merged.
    if (m_DefaultAttrHash.Find(className))
        return;
    auto *copy = new CUIString(attributes);
    if (!m_DefaultAttrHash.Insert(className, copy))
        delete copy;
}

// The nearest manager with an entry hides those of its parents completely. The returned text
// belongs to the stored string and lasts until that manager clears its default attributes; null
// means no manager in the chain has an entry.
const wchar_t *CWindowManagerUI::DefaultAttributesFor(const wchar_t *className) const
{
    for (const CWindowManagerUI *m = this; m; m = m->m_pParentResourceManager)
        if (auto *text = static_cast<CUIString *>(m->m_DefaultAttrHash.Find(className)))
            return text->GetData();
    return nullptr;
}

void CWindowManagerUI::ClearDefaultAttributes()
{
    // The strings were allocated in AddDefaultAttributes and are owned by the map, so they are
    // deleted before the entries go.
    for (int i = 0; const wchar_t *key = m_DefaultAttrHash.GetAt(i); ++i)
        delete static_cast<CUIString *>(m_DefaultAttrHash.Find(key, false));
    m_DefaultAttrHash.Resize();
}

} // namespace DuiLib
