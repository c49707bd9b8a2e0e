/*
 * Loads a skin description and turns its elements into a tree of controls. BuildFrom picks the
 * loader by the kind of source and passes on to BuildLoaded, which registers images, fonts and
 * default attributes first, then applies the window settings, and walks the elements last, because
 * the walk looks up those defaults for the controls it creates. buildChildren calls itself for
 * nested elements, while an Include starts a second builder that adds to the same parent. Builders
 * started this way are linked back to their includer, which is how loops are found. Without a
 * manager, resources, window settings and defaults are skipped and only the controls are built.
 */
#include "UIBuilder.h"

#include "UIActiveX.h"
#include "UIAttribute_p.h"
#include "UIButton.h"
#include "UIChildLayout.h"
#include "UICombo.h"
#include "UIComboBox.h"
#include "UIContainer.h"
#include "UIControl.h"
#include "UIDateTime.h"
#include "UIEdit.h"
#include "UILabel.h"
#include "UILayout.h"
#include "UIList.h"
#include "UIListItem.h"
#include "UIManager.h"
#include "UIProgress.h"
#include "UIRichEdit.h"
#include "UIScrollBar.h"
#include "UISlider.h"
#include "UIText.h"
#include "UITileLayout.h"
#include "UITreeView.h"
#include "WinResource.h"

#include <cstdint>
#include <cwchar>

namespace DuiLib {

namespace {

// Pairs a tag with a plain function that creates its control, so a new tag needs just one more row
// in kTagTable.
struct TagRow
{
    const wchar_t *tag;
    CControlUI *(*create)();
};

// Each instance has the same signature whatever C is, which lets its address go into
// TagRow::create; the conversion to the base pointer happens in the return.
template<typename C> CControlUI *make()
{
    return new C;
}

// The controls every skin window needs; tags are compared case-sensitively.
const TagRow kTagTable[] = {
    {L"Control", make<CControlUI>},
    {L"Label", make<CLabelUI>},
    {L"Progress", make<CProgressUI>},
    {L"Text", make<CTextUI>},
    {L"Button", make<CButtonUI>},
    {L"Option", make<COptionUI>},
    {L"CheckBox", make<CCheckBoxUI>},
    {L"Container", make<CContainerUI>},
    {L"ScrollBar", make<CScrollBarUI>},
    {L"VerticalLayout", make<CVerticalLayoutUI>},
    {L"HorizontalLayout", make<CHorizontalLayoutUI>},
    {L"TabLayout", make<CTabLayoutUI>},
    // The further controls.
    {L"Edit", make<CEditUI>},
    {L"RichEdit", make<CRichEditUI>},
    {L"Combo", make<CComboUI>},
    {L"Slider", make<CSliderUI>},
    {L"ChildLayout", make<CChildLayoutUI>},
    {L"TileLayout", make<CTileLayoutUI>},
    {L"List", make<CListUI>},
    {L"ListHeader", make<CListHeaderUI>},
    {L"ListHeaderItem", make<CListHeaderItemUI>},
    {L"ListLabelElement", make<CListLabelElementUI>},
    {L"ListTextElement", make<CListTextElementUI>},
    {L"ListContainerElement", make<CListContainerElementUI>},
    {L"ActiveX", make<CActiveXUI>},
    {L"WebBrowser", make<CWebBrowserUI>},
    {L"Flash", make<CFlashUI>},
    {L"TreeView", make<CTreeViewUI>},
    {L"TreeNode", make<CTreeNodeUI>},
    {L"DateTime", make<CDateTimeUI>},
    {L"ComboBox", make<CComboBoxUI>},
};

// These elements are registered by applyResources, which looks only at the direct children of the
// root. buildChildren passes over them at every depth, so they reach neither the tag table nor the
// callback.
bool isResourceTag(const wchar_t *tag)
{
    return std::wcscmp(tag, L"Image") == 0 || std::wcscmp(tag, L"Font") == 0 || std::wcscmp(tag, L"Default") == 0;
}

// A control nothing can own any more. Attached again first so that what it registered with the
// manager while its attributes were set (an option's group) goes with it.
void discard(CControlUI *control, CWindowManagerUI *manager)
{
    if (manager)
        control->AttachToManager(manager, nullptr, false);
    delete control;
}

} // namespace

CSkinBuilder::CSkinBuilder() = default;

CControlUI *CSkinBuilder::CreateControlForTag(const wchar_t *tag)
{
    if (!tag)
        return nullptr;
    // The scan stops at the first match, so a tag listed twice would get the class of its earlier
    // row.
    for (const TagRow &row : kTagTable)
        if (std::wcscmp(row.tag, tag) == 0)
            return row.create();
    return nullptr;
}

CControlUI *CSkinBuilder::BuildFrom(const wchar_t *source, const wchar_t *type, IDialogBuilderCallback *callback,
    CWindowManagerUI *manager, CControlUI *parent)
{
    if (!source)
        return nullptr;
    // The source is noted before anything is loaded, as isOnIncludeChain compares it while the
    // elements are built. Resource 101 is kept as "101" with the flag set; a file called "101"
    // gives the same text with the flag clear, so the two are not mistaken for each other.
    m_bResourceSource = IS_INTRESOURCE(source);
    if (m_bResourceSource)
        m_sSource.Format(L"%u", unsigned(reinterpret_cast<std::uintptr_t>(source)));
    else
        m_sSource = source;
    if (IS_INTRESOURCE(source)) {
        const HINSTANCE module = CWindowManagerUI::GetResourceModule();
        const HRSRC resource = FindResourceW(module, source, type);
        if (!resource)
            return nullptr;
        // Nothing is released afterwards: a locked resource is memory of the loaded module. It
        // carries no terminator, hence the explicit size.
        const HGLOBAL data = LoadResource(module, resource);
        if (!data)
            return nullptr;
        const auto *bytes = static_cast<const unsigned char *>(LockResource(data));
        if (!bytes || !m_xml.LoadFromBytes(bytes, SizeofResource(module, resource), CSkinMarkup::Utf8))
            return nullptr;
        // Set only for a resource, and tells buildInclude to read the "source" of an Include as a
        // resource number. The pointer is kept, not the text, so `type` has to stay valid while
        // the controls are built.
        m_pstrType = type;
    } else if (source[0] == L'<') {
        if (!m_xml.LoadFromText(source))
            return nullptr;
    } else if (!m_xml.LoadFromSkinFile(source, CSkinMarkup::Utf8)) {
        return nullptr;
    }
    return BuildLoaded(callback, manager, parent);
}

CControlUI *CSkinBuilder::BuildLoaded(IDialogBuilderCallback *callback, CWindowManagerUI *manager, CControlUI *parent)
{
    // Kept in the builder because both buildChildren and the builders started for includes need
    // it.
    m_pCallback = callback;
    CSkinMarkupNode root = m_xml.RootNode();
    if (!root.IsNodeValid())
        return nullptr;
    // Included descriptions come through here too, so their own resources are registered with the
    // same manager, and a Window root in one of them applies its settings again.
    if (manager) {
        applyResources(root, manager);
        if (std::wcscmp(root.TagName(), L"Window") == 0 && manager->PaintWindow())
            applyWindowSettings(root, manager);
    }
    // The root element itself never becomes a control; only what lies below it does.
    return buildChildren(root, parent, manager);
}

// The attributes of an element are collected first and used after the loop, so their order in the
// markup does not matter, and a repeated one takes its last value. An element without a name is
// ignored.
void CSkinBuilder::applyResources(CSkinMarkupNode &root, CWindowManagerUI *manager)
{
    for (CSkinMarkupNode node = root.FirstChild(); node.IsNodeValid(); node = node.NextSibling()) {
        const wchar_t *tag = node.TagName();
        const int total = node.AttributeTotal();
        if (std::wcscmp(tag, L"Image") == 0) {
            const wchar_t *name = nullptr;
            const wchar_t *restype = nullptr;
            DWORD mask = 0;
            for (int i = 0; i < total; ++i) {
                const wchar_t *key = node.AttributeNameAt(i);
                const wchar_t *value = node.AttributeValueAt(i);
                if (std::wcscmp(key, L"name") == 0)
                    name = value;
                else if (std::wcscmp(key, L"restype") == 0)
                    restype = value;
                else if (std::wcscmp(key, L"mask") == 0)
                    mask = attr::colour(value);
            }
            if (name)
                manager->CacheImage(name, restype, mask);
        } else if (std::wcscmp(tag, L"Font") == 0) {
            const wchar_t *face = nullptr;
            // The size used when the attribute is absent. One that is present but has no leading
            // digits gives 0, while "14px" gives 14.
            int size = 12;
            bool bold = false, underline = false, italic = false, isDefault = false;
            for (int i = 0; i < total; ++i) {
                const wchar_t *key = node.AttributeNameAt(i);
                const wchar_t *value = node.AttributeValueAt(i);
                if (std::wcscmp(key, L"name") == 0)
                    face = value;
                else if (std::wcscmp(key, L"size") == 0)
                    size = attr::number(value);
                else if (std::wcscmp(key, L"bold") == 0)
                    bold = attr::isTrue(value);
                else if (std::wcscmp(key, L"underline") == 0)
                    underline = attr::isTrue(value);
                else if (std::wcscmp(key, L"italic") == 0)
                    italic = attr::isTrue(value);
                else if (std::wcscmp(key, L"default") == 0)
                    isDefault = attr::isTrue(value);
            }
            if (face) {
                manager->RegisterFont(face, size, bold, underline, italic);
                // The default font is registered like the others and then also made the base font
                // with the same properties.
                if (isDefault)
                    manager->SetBaseFont(face, size, bold, underline, italic);
            }
        } else if (std::wcscmp(tag, L"Default") == 0) {
            const wchar_t *name = nullptr;
            const wchar_t *value = nullptr;
            for (int i = 0; i < total; ++i) {
                const wchar_t *key = node.AttributeNameAt(i);
                if (std::wcscmp(key, L"name") == 0)
                    name = node.AttributeValueAt(i);
                else if (std::wcscmp(key, L"value") == 0)
                    value = node.AttributeValueAt(i);
            }
            // A missing value is registered as an empty text, which buildChildren and
            // buildTreeNode later treat as no defaults.
            if (name)
                manager->AddDefaultAttributes(name, value ? value : L"");
        }
    }
}

void CSkinBuilder::applyWindowSettings(CSkinMarkupNode &root, CWindowManagerUI *manager)
{
    const int total = root.AttributeTotal();
    for (int i = 0; i < total; ++i) {
        const wchar_t *key = root.AttributeNameAt(i);
        const wchar_t *value = root.AttributeValueAt(i);
        // Cleared for each attribute. A short list leaves zeros at the end: "800,600" gives 800
        // and 600, whereas "800" gives 800 and 0, because reading at the end of the text yields 0.
        int v[4] = {0, 0, 0, 0};
        if (std::wcscmp(key, L"size") == 0) {
            attr::numbers(value, v, 2);
            manager->ApplyInitSize(v[0], v[1]);
        } else if (std::wcscmp(key, L"sizebox") == 0) {
            attr::numbers(value, v, 4);
            manager->SetResizeBorder(RECT {v[0], v[1], v[2], v[3]});
        } else if (std::wcscmp(key, L"caption") == 0) {
            attr::numbers(value, v, 4);
            manager->SetCaptionArea(RECT {v[0], v[1], v[2], v[3]});
        } else if (std::wcscmp(key, L"roundcorner") == 0) {
            attr::numbers(value, v, 2);
            manager->SetCornerSize(v[0], v[1]);
        } else if (std::wcscmp(key, L"mininfo") == 0) {
            attr::numbers(value, v, 2);
            manager->SetMinimumSize(v[0], v[1]);
        } else if (std::wcscmp(key, L"maxinfo") == 0) {
            attr::numbers(value, v, 2);
            manager->SetMaximumSize(v[0], v[1]);
        } else if (std::wcscmp(key, L"showdirty") == 0) {
            manager->SetShowDirty(attr::isTrue(value));
        } else if (std::wcscmp(key, L"alpha") == 0) {
            manager->SetWindowOpacity(attr::number(value));
        } else if (std::wcscmp(key, L"bktrans") == 0) {
            manager->SetLayeredPainting(attr::isTrue(value));
        } else if (std::wcscmp(key, L"disabledfontcolor") == 0) {
            manager->SetDisabledTextColor(attr::colour(value));
        } else if (std::wcscmp(key, L"defaultfontcolor") == 0) {
            manager->SetDefaultTextColor(attr::colour(value));
        } else if (std::wcscmp(key, L"linkfontcolor") == 0) {
            manager->SetLinkTextColor(attr::colour(value));
        } else if (std::wcscmp(key, L"linkhoverfontcolor") == 0) {
            manager->SetLinkHoverTextColor(attr::colour(value));
        } else if (std::wcscmp(key, L"selectedcolor") == 0) {
            manager->SetSelectedBackColor(attr::colour(value));
        }
    }
}

void CSkinBuilder::buildInclude(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager)
{
    if (!node.HasAnyAttribute())
        return;
    // One character more than the limit given to CopyAttribute, and zeroed, which leaves room for
    // the terminator.
    wchar_t source[500] = {};
    wchar_t count[500] = {};
    if (!node.CopyAttribute(L"source", source, 499))
        return;
    // No count means one copy. "3" builds the description three times, and "0" or a text without
    // leading digits builds nothing.
    const int times = node.CopyAttribute(L"count", count, 499) ? attr::number(count) : 1;
    // With a resource type, "102" becomes resource number 102, cut to 16 bits as resource numbers
    // are. Otherwise this points into the local buffer, which outlives the loop below.
    const wchar_t *included = m_pstrType ? MAKEINTRESOURCEW(WORD(attr::number(source))) : source;
    // A description that is already being built is left out silently, and the elements after the
    // Include are still built.
    if (isOnIncludeChain(included))
        return;
    for (int i = 0; i < times; ++i) {
        // A new builder for each copy, since loading into this one would replace the markup whose
        // nodes the caller is still walking.
        CSkinBuilder builder;
        // Must be set before BuildFrom, because includes inside the new description are checked
        // against this chain during that call.
        builder.m_pIncluder = this;
        CControlUI *built = builder.BuildFrom(included, m_pstrType, m_pCallback, manager, parent);
        // Nothing encloses an include at the top level, so nothing would ever free what it built.
        if (built && !parent)
            discard(built, manager);
    }
}

// Walks from this builder outwards through its includers. If A includes B and B includes A again,
// B's builder compares A with B, then with A, and finds it.
bool CSkinBuilder::isOnIncludeChain(const wchar_t *source) const
{
    const bool resource = IS_INTRESOURCE(source);
    CUIString key;
    if (resource)
        key.Format(L"%u", unsigned(reinterpret_cast<std::uintptr_t>(source)));
    else
        key = source;
    // Every builder of one chain reads resources of the one type passed along it.
    for (const CSkinBuilder *b = this; b; b = b->m_pIncluder)
        if (b->m_bResourceSource == resource && b->m_sSource == key)
            return true;
    return false;
}

// Builds one level and returns its first control, or null. A control's children are built before
// it joins its parent, and its own attributes come last. The early null returns happen only with a
// parent, which by then owns the controls already added, so nothing is lost with them.
CControlUI *CSkinBuilder::buildChildren(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager)
{
    CControlUI *first = nullptr;
    for (CSkinMarkupNode child = node.FirstChild(); child.IsNodeValid(); child = child.NextSibling()) {
        const wchar_t *tag = child.TagName();
        if (isResourceTag(tag))
            continue;
        if (std::wcscmp(tag, L"Include") == 0) {
            buildInclude(child, parent, manager);
            continue;
        }
        if (std::wcscmp(tag, L"TreeNode") == 0) {
            // Tree nodes go into their parent node or tree view and are never a level's result.
            if (!buildTreeNode(child, parent, manager))
                return nullptr;
            continue;
        }
        // The table is asked first, so the callback cannot replace a tag that is listed there. If
        // neither knows the tag, the element is skipped with all its children.
        CControlUI *control = CreateControlForTag(tag);
        if (!control && m_pCallback)
            control = m_pCallback->CreateCustomControl(tag);
        if (!control)
            continue;

        // The result is not needed: the children already belong to this control, and a level that
        // broke off does not stop this one.
        if (child.HasChildNodes())
            buildChildren(child, control, manager);

        if (parent) {
            auto *container = static_cast<IContainerUI *>(parent->QueryKind(L"IContainer"));
            // A parent that is no container ends the whole level, as its other ordinary children
            // could not be added either. A container refusing one control loses only that one.
            if (!container) {
                discard(control, manager);
                return nullptr;
            }
            if (!container->AddChild(control)) {
                discard(control, manager);
                continue;
            }
        }

        if (manager) {
            // Attached just while the attributes are set, so that setters can reach the manager;
            // an option, for example, joins its group this way. Init is false, as this is not yet
            // the final attachment.
            control->AttachToManager(manager, nullptr, false);
            // Defaults go in before the element's own attributes, so that the latter win where
            // both set the same thing.
            const wchar_t *defaults = manager->DefaultAttributesFor(tag);
            if (defaults && *defaults)
                control->ApplyAttributeString(defaults);
        }
        const int total = child.AttributeTotal();
        for (int i = 0; i < total; ++i)
            control->SetAttribute(child.AttributeNameAt(i), child.AttributeValueAt(i));
        if (manager)
            control->AttachToManager(nullptr, nullptr, false);

        if (!first)
            first = control;
        else if (!parent)
            // Without a parent only the first control of a level is handed back; the others
            // would be lost.
            discard(control, manager);
    }
    return first;
}

// Unlike buildChildren, this sets the node's own attributes before building its children. The time
// of joining differs too: a nested node is added to its parent node at once, a top-level one goes
// to the tree view only when its subtree is complete.
bool CSkinBuilder::buildTreeNode(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager)
{
    // Without a parent there is nothing to hold the node, so it is skipped and the level goes on.
    if (!parent)
        return true;
    auto *treeNode = new CTreeNodeUI(nullptr);
    auto *parentNode = static_cast<CTreeNodeUI *>(parent->QueryKind(L"TreeNode"));
    if (parentNode) {
        auto *container = static_cast<IContainerUI *>(parentNode->QueryKind(L"IContainer"));
        // A refused node is dropped together with its children, but true is returned so that its
        // siblings are still built.
        if (!container || !container->AddChild(treeNode)) {
            discard(treeNode, manager);
            return true;
        }
    }
    if (manager) {
        treeNode->AttachToManager(manager, nullptr, false);
        const wchar_t *defaults = manager->DefaultAttributesFor(L"TreeNode");
        if (defaults && *defaults)
            treeNode->ApplyAttributeString(defaults);
    }
    const int total = node.AttributeTotal();
    for (int i = 0; i < total; ++i)
        treeNode->SetAttribute(node.AttributeNameAt(i), node.AttributeValueAt(i));
    if (node.HasChildNodes())
        buildChildren(node, treeNode, manager);
    if (parentNode)
        return true;
    // Reached only when the parent is not a tree node; if it is no tree view either, false makes
    // buildChildren give up the level.
    auto *tree = static_cast<CTreeViewUI *>(parent->QueryKind(L"TreeView"));
    if (!tree) {
        discard(treeNode, manager);
        return false;
    }
    if (!tree->AddNode(treeNode))
        discard(treeNode, manager);
    return true;
}

} // namespace DuiLib
