/*
 * Builds the control tree of the skin file named by "xmlfile" when the layout is initialised;
 * setting the attribute only stores the name.
 */
#include "UIChildLayout.h"

#include "UIBuilder.h"

namespace DuiLib {

const wchar_t *CChildLayoutUI::GetTypeName() const
{
    return L"ChildLayoutUI";
}

void *CChildLayoutUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ChildLayout")
        return this;
    return CControlUI::QueryKind(kind);
}

void CChildLayoutUI::Initialize()
{
    if (m_pstrXMLFile.IsEmpty())
        return;
    CSkinBuilder builder;
    // A successful build adds to the children already there; only a failed one clears them.
    if (CControlUI *root = builder.BuildFrom(m_pstrXMLFile, nullptr, nullptr, m_pManager, nullptr))
        AddChild(root);
    else
        RemoveAllChildren();
}

void CChildLayoutUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name && value && CUIString(name) == L"xmlfile")
        SetChildLayoutXml(value);
    else
        CContainerUI::SetAttribute(name, value);
}

} // namespace DuiLib
