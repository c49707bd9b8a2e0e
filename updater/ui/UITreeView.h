// A tree shown as a flat list: each node is a list row of an indentation strip, a folder button
// that opens and closes its branch, an optional check box and an option with its text; the rows
// lie in the list in depth-first order, and the nodes keep their own parent and child links.
#pragma once

#include "UIButton.h"
#include "UIListItem.h"
#include "UIManager.h"

namespace DuiLib {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI
{
    friend class CTreeViewUI;

public:
    explicit CTreeNodeUI(CTreeNodeUI *parent = nullptr);

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // After the element's handling: "itemdbclick" on a double click, and the hot text colours.
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    // The item button takes the selected or the plain text colour.
    bool SetItemSelected(bool select) override;

    // A tree node becomes a child node; any other control joins the row's container.
    bool AddChild(CControlUI *control) override;
    bool InsertChild(CControlUI *control, int index) override;
    // Detaches a child node with its whole branch.
    bool RemoveChild(CControlUI *control) override;

    CUIString GetNodeText() const;
    bool HasChildNodes() const { return !m_aTreeNodes.IsEmpty(); }
    int ChildNodeCount() const { return m_aTreeNodes.GetSize(); }
    CTreeNodeUI *ChildNodeAt(int index) const;
    CUIPtrArray CopyChildNodes() const { return m_aTreeNodes; }
    CTreeNodeUI *GetParentNode() const { return m_pParentTreeNode; }
    void SetOwnerNode(CTreeNodeUI *node) { m_pParentTreeNode = node; }
    CTreeViewUI *GetTreeView() const { return m_pTreeView; }
    void AttachTreeView(CTreeViewUI *view) { m_pTreeView = view; }
    bool GetOpenMark() const { return m_bIsVisable; }
    void SetOpenMark(bool open) { m_bIsVisable = open; }
    void ShowFolderButton(bool show);
    void ShowCheckButton(bool show);
    // The node's index among its tree view's items; -1 outside one.
    int ListPosition() const;
    // The last node of this node's branch in depth-first order.
    CTreeNodeUI *DeepestLastNode();
    void SetNodeTextColor(DWORD colour);
    void SetNodeHotTextColor(DWORD colour);
    void SetNodeSelectedTextColor(DWORD colour);
    void SetNodeSelectedHotTextColor(DWORD colour);
    // Makes a node ready to be this node's child: indented one level deeper, in its option group
    // and in its tree view.
    void AdoptNode(CTreeNodeUI *node);
    // Refused when the tree view has no row behind this node's branch to insert before.
    bool AppendChildNode(CTreeNodeUI *node);
    bool DetachChildNode(CTreeNodeUI *node);

    CHorizontalLayoutUI *GetRow() const { return m_pHoriz; }
    CCheckBoxUI *GetFolderButton() const { return m_pFolderButton; }
    CLabelUI *GetDottedLine() const { return m_pDottedLine; }
    CCheckBoxUI *GetCheckBox() const { return m_pCheckBox; }
    COptionUI *GetItemButton() const { return m_pItemButton; }

private:
    bool m_bIsVisable = true;
    DWORD m_dwItemTextColor = 0;
    DWORD m_dwItemHotTextColor = 0;
    DWORD m_dwSelItemTextColor = 0;
    DWORD m_dwSelItemHotTextColor = 0;
    CTreeViewUI *m_pTreeView = nullptr;
    CHorizontalLayoutUI *m_pHoriz;
    CCheckBoxUI *m_pFolderButton;
    CLabelUI *m_pDottedLine;
    CCheckBoxUI *m_pCheckBox;
    COptionUI *m_pItemButton;
    CTreeNodeUI *m_pParentTreeNode = nullptr;
    CUIPtrArray m_aTreeNodes;
};

class CTreeViewUI : public CListUI, public INotifyUI
{
public:
    CTreeViewUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    bool RemoveChildAt(int index) override;
    void Notify(UINotify &) override { }

    // Places a node and then its whole branch behind it.
    virtual bool AddNode(CTreeNodeUI *node);
    virtual bool InsertNodeBefore(CTreeNodeUI *node, CTreeNodeUI *item);
    // The index behind the last row placed; -1 when the list has no item at index.
    virtual int InsertNodeAt(CTreeNodeUI *node, int index);
    // Takes the node's whole branch out of the list, and the node out of its parent node.
    virtual bool RemoveNode(CTreeNodeUI *node);
    virtual bool OnCheckBoxNotify(void *notification);
    virtual bool OnFolderNotify(void *notification);
    virtual bool OnNodeDoubleClick(void *notification);
    // With no node, over every item of the list.
    virtual void CheckNodes(bool check, CTreeNodeUI *node = nullptr);
    virtual void ExpandNodes(bool expand, CTreeNodeUI *node = nullptr);
    virtual void ShowFolderButtons(bool show);
    virtual bool AreFolderButtonsShown() const { return m_bVisibleFolderBtn; }
    virtual void ShowCheckButtons(bool show);
    virtual bool AreCheckButtonsShown() const { return m_bVisibleCheckBtn; }
    virtual void SetNodeMinWidth(int width);
    virtual int GetNodeMinWidth() const { return m_uItemMinWidth; }
    virtual void SetNodesTextColor(DWORD colour);
    virtual void SetNodesHotTextColor(DWORD colour);
    virtual void SetNodesSelectedTextColor(DWORD colour);
    virtual void SetNodesSelectedHotTextColor(DWORD colour);

private:
    // Hooks the node's delegates and applies the view's buttons and minimum width.
    void receive(CTreeNodeUI *node);
    CTreeNodeUI *nodeAt(int index) const;
    template<typename F> void eachNode(F apply) const
    {
        for (int i = 0; i < GetChildCount(); ++i)
            if (CTreeNodeUI *node = nodeAt(i))
                apply(node);
    }

    int m_uItemMinWidth = 0;
    bool m_bVisibleFolderBtn = true;
    bool m_bVisibleCheckBtn = false;
};

} // namespace DuiLib
