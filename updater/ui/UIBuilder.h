// Turns skin XML into a window's control tree: registers the description's images, fonts and
// default attributes with the window manager, applies the Window settings, and creates one
// control per element from the tag table, handing unknown tags to the window's callback.
#pragma once

#include "UIMarkup.h"
#include "WinTypes.h"

namespace DuiLib {

class CControlUI;
class CWindowManagerUI;

class IDialogBuilderCallback
{
public:
    virtual ~IDialogBuilderCallback() = default;
    // A new control for a tag the builder does not know, or null to skip the element and its
    // children. The builder owns what it gets.
    virtual CControlUI *CreateCustomControl(const wchar_t *tag) = 0;
};

class CSkinBuilder
{
public:
    CSkinBuilder();
    CSkinBuilder(const CSkinBuilder &) = delete;
    CSkinBuilder &operator=(const CSkinBuilder &) = delete;

    // `source` is a resource number (MAKEINTRESOURCEW) of the resource type `type`, an XML text
    // starting with '<', or a skin file name (skin folder or skin zip). Returns the first control
    // created at the top level, owned by the caller (null when nothing could be loaded or built);
    // below `parent` (a container) the controls belong to it.
    CControlUI *BuildFrom(const wchar_t *source, const wchar_t *type = nullptr,
        IDialogBuilderCallback *callback = nullptr, CWindowManagerUI *manager = nullptr, CControlUI *parent = nullptr);
    // Builds from the markup already loaded.
    CControlUI *BuildLoaded(
        IDialogBuilderCallback *callback = nullptr, CWindowManagerUI *manager = nullptr, CControlUI *parent = nullptr);

    CSkinMarkup *GetMarkup() { return &m_xml; }
    const wchar_t *LastError() const { return m_xml.LastError(); }
    const wchar_t *LastErrorLocation() const { return m_xml.LastErrorLocation(); }

    // A control of the class the tag table gives for `tag`, or null for a tag not in it.
    static CControlUI *CreateControlForTag(const wchar_t *tag);

private:
    void applyResources(CSkinMarkupNode &root, CWindowManagerUI *manager);
    void applyWindowSettings(CSkinMarkupNode &root, CWindowManagerUI *manager);
    CControlUI *buildChildren(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager);
    void buildInclude(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager);
    // A "TreeNode" element: into its parent node, or as a top-level node of its tree view.
    // False when the parent is neither, which leaves the whole level without a result.
    bool buildTreeNode(CSkinMarkupNode &node, CControlUI *parent, CWindowManagerUI *manager);

    // Whether the description `source` is already being built by this builder or one of the
    // builders whose Include started it.
    bool isOnIncludeChain(const wchar_t *source) const;

    CSkinMarkup m_xml;
    IDialogBuilderCallback *m_pCallback = nullptr;
    const wchar_t *m_pstrType = nullptr;
    // What this builder loaded (a resource number, a text or a file name) and which builder's
    // Include started it: a description that includes itself, directly or round a loop, would
    // otherwise be built until the stack runs out.
    CUIString m_sSource;
    bool m_bResourceSource = false;
    const CSkinBuilder *m_pIncluder = nullptr;
};

} // namespace DuiLib
