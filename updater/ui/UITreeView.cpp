/*
 * Keeps a tree of nodes in step with a flat list of rows. Each node holds its children in an array
 * of its own, while the view holds one row per node, a parent in front of its branch. Adding a
 * child goes through AdoptNode, which sets indentation, parent and view, and then through the
 * view's insert methods, which hook the notifications in receive. Those notifications come back to
 * the view, which opens, closes or checks the branch through the child arrays. A branch built
 * outside a view gets its rows when its top node is added to one.
 */
#include "UITreeView.h"

#include "UIAttribute_p.h"
#include "UILayout.h"

namespace DuiLib {

namespace {
// Tree nodes are recognised by their type name, whatever class implements them.
CTreeNodeUI *asNode(CControlUI *control)
{
    if (!control || CUIString(control->GetTypeName()).CompareNoCase(L"TreeNodeUI") != 0)
        return nullptr;
    return static_cast<CTreeNodeUI *>(control->QueryKind(L"TreeNode"));
}

// Each level's strip is this much wider than its parent's: starting from 2, the next levels get 18
// and 34.
constexpr int indentStep = 16;
} // namespace

// ---- node ----

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI *parent)
    : m_pHoriz(new CHorizontalLayoutUI)
    , m_pFolderButton(new CCheckBoxUI)
    , m_pDottedLine(new CLabelUI)
    , m_pCheckBox(new CCheckBoxUI)
    , m_pItemButton(new COptionUI)
{
    SetFixedHeight(18);
    SetFixedWidth(250);
    m_pFolderButton->SetFixedWidth(GetFixedHeight());
    m_pCheckBox->SetFixedWidth(GetFixedHeight());
    m_pDottedLine->SetFixedWidth(2);
    m_pItemButton->SetAttribute(L"align", L"left");
    // Presses on the text reach the node, which selects itself.
    m_pItemButton->SetMouseEnabled(false);
    m_pDottedLine->SetVisible(false);
    m_pCheckBox->SetVisible(false);
    // Passing a parent sets only the indentation and the back link. The node enters the parent's
    // child array through AddChild or InsertChild.
    if (parent && parent->QueryKind(L"TreeNode")) {
        m_pDottedLine->SetVisible(parent->IsVisible());
        m_pDottedLine->SetFixedWidth(parent->GetDottedLine()->GetFixedWidth() + indentStep);
        m_pParentTreeNode = parent;
    }
    m_pHoriz->AddChild(m_pDottedLine);
    m_pHoriz->AddChild(m_pFolderButton);
    m_pHoriz->AddChild(m_pCheckBox);
    m_pHoriz->AddChild(m_pItemButton);
    // The base method is named because this class's InsertChild accepts tree nodes only and would
    // refuse the row.
    CContainerUI::InsertChild(m_pHoriz, 0);
}

const wchar_t *CTreeNodeUI::GetTypeName() const
{
    return L"TreeNodeUI";
}

void *CTreeNodeUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"TreeNode")
        return this;
    return CListContainerElementUI::QueryKind(kind);
}

void CTreeNodeUI::HandleEvent(UIEvent &event)
{
    // With the mouse disabled the node does nothing itself: the event goes to the owning list, or
    // to the plain container handling when there is no owner.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pOwner)
            m_pOwner->OnItemEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    CListContainerElementUI::HandleEvent(event);
    if (!IsEnabled())
        return;
    switch (event.Type) {
    case UIEVENT_DBLCLICK:
        // The view hooks this node's OnNotify in receive, and its OnNodeDoubleClick opens or
        // closes the branch on this name.
        if (m_pManager)
            m_pManager->SendNotification(this, L"itemdbclick");
        InvalidateInList();
        break;
    case UIEVENT_MOUSEENTER:
        m_pItemButton->SetTextColor(
            IsItemSelected() && m_dwSelItemHotTextColor != 0 ? m_dwSelItemHotTextColor : m_dwItemHotTextColor);
        break;
    case UIEVENT_MOUSELEAVE:
        if (IsItemSelected()) {
            if (m_dwSelItemTextColor != 0)
                m_pItemButton->SetTextColor(m_dwSelItemTextColor);
        } else {
            m_pItemButton->SetTextColor(m_dwItemTextColor);
        }
        break;
    default: break;
    }
}

void CTreeNodeUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"text")
        m_pItemButton->SetText(value);
    else if (n == L"horizattr")
        m_pHoriz->ApplyAttributeString(value);
    else if (n == L"dotlineattr")
        m_pDottedLine->ApplyAttributeString(value);
    else if (n == L"folderattr")
        m_pFolderButton->ApplyAttributeString(value);
    else if (n == L"checkboxattr")
        m_pCheckBox->ApplyAttributeString(value);
    else if (n == L"itemattr")
        m_pItemButton->ApplyAttributeString(value);
    else if (n == L"itemtextcolor")
        SetNodeTextColor(attr::colour(value));
    else if (n == L"itemhottextcolor")
        SetNodeHotTextColor(attr::colour(value));
    else if (n == L"selitemtextcolor")
        SetNodeSelectedTextColor(attr::colour(value));
    else if (n == L"selitemhottextcolor")
        SetNodeSelectedHotTextColor(attr::colour(value));
    else
        CListContainerElementUI::SetAttribute(name, value);
}

bool CTreeNodeUI::SetItemSelected(bool select)
{
    const bool result = CListContainerElementUI::SetItemSelected(select);
    // The state is read back instead of using select, so the colour matches what the base class
    // really did.
    m_pItemButton->SetTextColor(IsItemSelected() ? m_dwSelItemTextColor : m_dwItemTextColor);
    return result;
}

// A control that is not a node goes to the end of the node's own container, behind the row of
// buttons, and gets no place in the child array.
bool CTreeNodeUI::AddChild(CControlUI *control)
{
    if (CTreeNodeUI *node = asNode(control))
        return AppendChildNode(node);
    return CContainerUI::InsertChild(control, m_items.GetSize());
}

bool CTreeNodeUI::InsertChild(CControlUI *control, int index)
{
    auto *node = control ? static_cast<CTreeNodeUI *>(control->QueryKind(L"TreeNode")) : nullptr;
    if (!node)
        return false;
    CTreeNodeUI *anchor = nullptr;
    // An index outside the child array, such as -1 or the current count, means append.
    if (!ChildNodeAt(index)) {
        if (!m_aTreeNodes.Add(node))
            return false;
        if (m_pTreeView) {
            CControlUI *behind = m_pTreeView->GetChildAt(ListPosition() + 1);
            anchor = behind ? static_cast<CTreeNodeUI *>(behind->QueryKind(L"TreeNode")) : nullptr;
        }
    } else {
        // Taken before InsertAt, after which this index would give the new node itself. The view
        // then puts the new row directly in front of the anchor's.
        anchor = ChildNodeAt(index);
        if (!m_aTreeNodes.InsertAt(index, node))
            return false;
    }
    AdoptNode(node);
    if (!m_pTreeView)
        return true; // Placed with the whole branch when this node joins a tree view.
    if (anchor)
        return m_pTreeView->InsertNodeBefore(node, anchor);
    return m_pTreeView->AddNode(node);
}

bool CTreeNodeUI::RemoveChild(CControlUI *control)
{
    CTreeNodeUI *node = control ? static_cast<CTreeNodeUI *>(control->QueryKind(L"TreeNode")) : nullptr;
    return node && DetachChildNode(node);
}

CUIString CTreeNodeUI::GetNodeText() const
{
    return m_pItemButton->GetText();
}

CTreeNodeUI *CTreeNodeUI::ChildNodeAt(int index) const
{
    if (index < 0 || index >= m_aTreeNodes.GetSize())
        return nullptr;
    return static_cast<CTreeNodeUI *>(m_aTreeNodes[index]);
}

void CTreeNodeUI::ShowFolderButton(bool show)
{
    m_pFolderButton->SetVisible(show);
}

void CTreeNodeUI::ShowCheckButton(bool show)
{
    m_pCheckBox->SetVisible(show);
}

int CTreeNodeUI::ListPosition() const
{
    return m_pTreeView ? m_pTreeView->IndexOfChild(const_cast<CTreeNodeUI *>(this)) : -1;
}

CTreeNodeUI *CTreeNodeUI::DeepestLastNode()
{
    // If the last child has children of its own, the search goes on there: with children B and C,
    // and D under C, the result is D. A new sibling's row belongs behind it.
    return HasChildNodes() ? ChildNodeAt(ChildNodeCount() - 1)->DeepestLastNode() : this;
}

void CTreeNodeUI::SetNodeTextColor(DWORD colour)
{
    // Shown at once, unlike the other three colours, which wait for a mouse or selection event to
    // reach the button.
    m_dwItemTextColor = colour;
    m_pItemButton->SetTextColor(colour);
}

void CTreeNodeUI::SetNodeHotTextColor(DWORD colour)
{
    m_dwItemHotTextColor = colour;
    InvalidateInList();
}

void CTreeNodeUI::SetNodeSelectedTextColor(DWORD colour)
{
    m_dwSelItemTextColor = colour;
    InvalidateInList();
}

void CTreeNodeUI::SetNodeSelectedHotTextColor(DWORD colour)
{
    m_dwSelItemHotTextColor = colour;
    InvalidateInList();
}

// Changes only the node; adding it to the child array and giving it a row is up to the caller.
void CTreeNodeUI::AdoptNode(CTreeNodeUI *node)
{
    node->GetDottedLine()->SetVisible(true);
    node->GetDottedLine()->SetFixedWidth(m_pDottedLine->GetFixedWidth() + indentStep);
    node->SetOwnerNode(this);
    node->GetItemButton()->SetGroup(m_pItemButton->GetGroup());
    node->AttachTreeView(m_pTreeView);
}

bool CTreeNodeUI::AppendChildNode(CTreeNodeUI *node)
{
    if (!asNode(node))
        return false;
    AdoptNode(node);
    if (m_pTreeView) {
        // Found before the node joins the array, since the search would otherwise end at the new
        // node, which has no row yet. If this node is row 3 and its branch fills rows 4 to 6, the
        // new row goes to 7.
        CTreeNodeUI *last = HasChildNodes() ? ChildNodeAt(ChildNodeCount() - 1)->DeepestLastNode() : this;
        if (m_pTreeView->InsertNodeAt(node, last->ListPosition() + 1) < 0)
            return false;
    }
    return m_aTreeNodes.Add(node);
}

bool CTreeNodeUI::DetachChildNode(CTreeNodeUI *node)
{
    const int index = m_aTreeNodes.Find(node);
    if (index < 0)
        return false;
    // Each call takes the first child out of the array, so the loop ends once the branch is empty,
    // and child rows go before their parent's.
    while (node->HasChildNodes())
        node->DetachChildNode(node->ChildNodeAt(0));
    // The node leaves the array before RemoveNode runs, whose own search in the parent then finds
    // nothing. After that call node is not used again.
    m_aTreeNodes.Remove(index);
    if (m_pTreeView)
        m_pTreeView->RemoveNode(node);
    return true;
}

// ---- tree view ----

CTreeViewUI::CTreeViewUI()
{
    m_pHeader->SetVisible(false);
}

const wchar_t *CTreeViewUI::GetTypeName() const
{
    return L"TreeViewUI";
}

void *CTreeViewUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"TreeView")
        return this;
    return CListUI::QueryKind(kind);
}

void CTreeViewUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"visiblefolderbtn")
        ShowFolderButtons(attr::isTrue(value));
    else if (n == L"visiblecheckbtn")
        ShowCheckButtons(attr::isTrue(value));
    else if (n == L"itemminwidth")
        SetNodeMinWidth(attr::number(value));
    else if (n == L"itemtextcolor")
        SetNodesTextColor(attr::colour(value));
    else if (n == L"itemhottextcolor")
        SetNodesHotTextColor(attr::colour(value));
    else if (n == L"selitemtextcolor")
        SetNodesSelectedTextColor(attr::colour(value));
    else if (n == L"selitemhottextcolor")
        SetNodesSelectedHotTextColor(attr::colour(value));
    else
        CListUI::SetAttribute(name, value);
}

CTreeNodeUI *CTreeViewUI::nodeAt(int index) const
{
    CControlUI *item = GetChildAt(index);
    return item ? static_cast<CTreeNodeUI *>(item->QueryKind(L"TreeNode")) : nullptr;
}

// Runs for each node as it is placed, so settings made earlier on the view reach nodes that come
// later. A minimum width of 0 leaves the node's own alone.
void CTreeViewUI::receive(CTreeNodeUI *node)
{
    node->OnNotify += MakeDelegate(this, &CTreeViewUI::OnNodeDoubleClick);
    node->GetFolderButton()->OnNotify += MakeDelegate(this, &CTreeViewUI::OnFolderNotify);
    node->GetCheckBox()->OnNotify += MakeDelegate(this, &CTreeViewUI::OnCheckBoxNotify);
    node->ShowFolderButton(m_bVisibleFolderBtn);
    node->ShowCheckButton(m_bVisibleCheckBtn);
    if (m_uItemMinWidth > 0)
        node->SetMinWidth(m_uItemMinWidth);
}

bool CTreeViewUI::AddNode(CTreeNodeUI *node)
{
    if (!asNode(node))
        return false;
    receive(node);
    // The node's row is appended before its children's, and each child brings its own branch,
    // which gives depth-first order: A with B and D, and C under B, becomes A, B, C, D.
    CListUI::AddChild(node);
    for (int i = 0; i < node->ChildNodeCount(); ++i)
        AddNode(node->ChildNodeAt(i));
    node->AttachTreeView(this);
    return true;
}

// The list must already have a row at index. That row moves down with each insertion, so the check
// also holds for the children. A node with two leaf children put at 4 fills rows 4 to 6, and the
// result is 7.
int CTreeViewUI::InsertNodeAt(CTreeNodeUI *node, int index)
{
    if (!asNode(node) || !GetChildAt(index))
        return -1;
    receive(node);
    if (!CListUI::InsertChild(node, index))
        return -1;
    // Its rows must find their way back here (ListPosition, detaching).
    node->AttachTreeView(this);
    int next = index + 1;
    for (int i = 0; i < node->ChildNodeCount(); ++i) {
        next = InsertNodeAt(node->ChildNodeAt(i), next);
        if (next < 0)
            return -1;
    }
    return next;
}

bool CTreeViewUI::InsertNodeBefore(CTreeNodeUI *node, CTreeNodeUI *item)
{
    if (!node || !item || GetChildCount() == 0)
        return false;
    const int index = IndexOfChild(item);
    return index >= 0 && InsertNodeAt(node, index) >= 0;
}

bool CTreeViewUI::RemoveNode(CTreeNodeUI *node)
{
    if (!node)
        return false;
    // For a node attached to this view, DetachChildNode comes back here for each child, so the
    // branch loses its rows before the node does.
    while (node->HasChildNodes())
        node->DetachChildNode(node->ChildNodeAt(0));
    // The list deletes the row; a parent node must not keep it among its children.
    if (CTreeNodeUI *parent = node->GetParentNode()) {
        const int index = parent->m_aTreeNodes.Find(node);
        if (index >= 0)
            parent->m_aTreeNodes.Remove(index);
    }
    CListUI::RemoveChild(node);
    return true;
}

bool CTreeViewUI::RemoveChildAt(int index)
{
    CControlUI *item = GetChildAt(index);
    if (!item)
        return false;
    // Removing a node by index must take its branch along, otherwise child rows would stay in the
    // list without their parent.
    if (CTreeNodeUI *node = static_cast<CTreeNodeUI *>(item->QueryKind(L"TreeNode")))
        return RemoveNode(node);
    return CListUI::RemoveChildAt(index);
}

bool CTreeViewUI::OnFolderNotify(void *notification)
{
    auto *msg = static_cast<UINotify *>(notification);
    if (msg->sType == L"selectchanged") {
        auto *folder = static_cast<CCheckBoxUI *>(msg->pSender);
        CControlUI *row = folder->GetParent();
        // The button sits in the horizontal row and the row in the node, hence two steps up.
        CTreeNodeUI *node
            = row && row->GetParent() ? static_cast<CTreeNodeUI *>(row->GetParent()->QueryKind(L"TreeNode")) : nullptr;
        if (node) {
            // A selected folder button means a closed branch.
            node->SetOpenMark(!folder->IsSelected());
            ExpandNodes(!folder->IsSelected(), node);
        }
    }
    return true;
}

bool CTreeViewUI::OnCheckBoxNotify(void *notification)
{
    auto *msg = static_cast<UINotify *>(notification);
    if (msg->sType == L"selectchanged") {
        auto *box = static_cast<CCheckBoxUI *>(msg->pSender);
        CControlUI *row = box->GetParent();
        CTreeNodeUI *node
            = row && row->GetParent() ? static_cast<CTreeNodeUI *>(row->GetParent()->QueryKind(L"TreeNode")) : nullptr;
        if (node)
            CheckNodes(box->IsSelected(), node);
    }
    return true;
}

bool CTreeViewUI::OnNodeDoubleClick(void *notification)
{
    auto *msg = static_cast<UINotify *>(notification);
    if (msg->sType != L"itemdbclick")
        return false;
    auto *node = msg->pSender ? static_cast<CTreeNodeUI *>(msg->pSender->QueryKind(L"TreeNode")) : nullptr;
    if (node) {
        CCheckBoxUI *folder = node->GetFolderButton();
        // The mark and the branch are set below in any case; should SetSelected also raise
        // selectchanged, OnFolderNotify does the same work and the end state does not change.
        folder->SetSelected(!folder->IsSelected());
        node->SetOpenMark(!folder->IsSelected());
        ExpandNodes(!folder->IsSelected(), node);
    }
    return true;
}

void CTreeViewUI::ExpandNodes(bool expand, CTreeNodeUI *node)
{
    // With A over B over C and B closed, opening A shows B and leaves C hidden. Closing A skips C
    // as well, since it was hidden when B was closed.
    const auto apply = [this, expand](CTreeNodeUI *n) {
        n->SetVisible(expand);
        // A closed sub-branch stays hidden when its parent opens.
        if (n->HasChildNodes() && !n->GetFolderButton()->IsSelected())
            ExpandNodes(expand, n);
    };
    if (node) {
        for (int i = 0; i < node->ChildNodeCount(); ++i)
            apply(node->ChildNodeAt(i));
        return;
    }
    eachNode(apply);
}

void CTreeViewUI::CheckNodes(bool check, CTreeNodeUI *node)
{
    // Unlike ExpandNodes this goes into closed branches too, so hidden nodes are changed as well.
    const auto apply = [this, check](CTreeNodeUI *n) {
        n->GetCheckBox()->SetSelected(check);
        if (n->HasChildNodes())
            CheckNodes(check, n);
    };
    if (node) {
        for (int i = 0; i < node->ChildNodeCount(); ++i)
            apply(node->ChildNodeAt(i));
        return;
    }
    eachNode(apply);
}

void CTreeViewUI::ShowFolderButtons(bool show)
{
    m_bVisibleFolderBtn = show;
    eachNode([show](CTreeNodeUI *n) { n->ShowFolderButton(show); });
}

void CTreeViewUI::ShowCheckButtons(bool show)
{
    m_bVisibleCheckBtn = show;
    eachNode([show](CTreeNodeUI *n) { n->ShowCheckButton(show); });
}

void CTreeViewUI::SetNodeMinWidth(int width)
{
    // Goes to every item, even one that is not a tree node, and is kept for receive to use on
    // later nodes.
    m_uItemMinWidth = width;
    for (int i = 0; i < GetChildCount(); ++i)
        if (CControlUI *item = GetChildAt(i))
            item->SetMinWidth(width);
    Invalidate();
}

void CTreeViewUI::SetNodesTextColor(DWORD colour)
{
    // The view keeps no copy of the colours, so these four methods reach only the nodes in the
    // list at the time of the call.
    eachNode([colour](CTreeNodeUI *n) { n->SetNodeTextColor(colour); });
}

void CTreeViewUI::SetNodesHotTextColor(DWORD colour)
{
    eachNode([colour](CTreeNodeUI *n) { n->SetNodeHotTextColor(colour); });
}

void CTreeViewUI::SetNodesSelectedTextColor(DWORD colour)
{
    eachNode([colour](CTreeNodeUI *n) { n->SetNodeSelectedTextColor(colour); });
}

void CTreeViewUI::SetNodesSelectedHotTextColor(DWORD colour)
{
    eachNode([colour](CTreeNodeUI *n) { n->SetNodeSelectedHotTextColor(colour); });
}

} // namespace DuiLib
