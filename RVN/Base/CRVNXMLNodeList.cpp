/*
 * Keeps child nodes in order, holding one counted reference to each, and maintains their uncounted
 * parent pointers when the list has an owner. Additions from callers pass accepts, then store the
 * node and adopt it; removals take the node out first, clear its parent through forget and release
 * it last. Lookups that return an interface go through referenced, so the caller receives a
 * reference of its own to release.
 */
#include "CRVNXMLNodeList.h"

#include "CRVNXMLNode.h"
#include "IRVNXMLNodePtr.h"

CRVNXMLNodeList::CRVNXMLNodeList(CRVNXMLNode *owner)
    : m_owner(owner)
{
}

CRVNXMLNodeList::~CRVNXMLNodeList()
{
    // Left to m_items, the nodes would be released with their parent pointers still set, which
    // matters for nodes referenced elsewhere.
    clear();
}

HRESULT CRVNXMLNodeList::QueryInterface(REFIID riid, void **object)
{
    return internalQueryInterface(riid, object);
}

ULONG CRVNXMLNodeList::AddRef()
{
    return internalAddRef();
}

ULONG CRVNXMLNodeList::Release()
{
    return internalRelease();
}

IUnknown *CRVNXMLNodeList::primaryUnknown()
{
    return static_cast<IRVNXMLNodeList *>(this);
}

// A node may not become a child of itself or of its own descendant: the tree would hold a
// counted cycle, never be freed, and writing it would not end.
bool CRVNXMLNodeList::accepts(CRVNXMLNode *node) const
{
    if (!node)
        return false;
    // The walk starts at the owner itself: with b under a under root, adding root to b's list
    // passes b and a, meets root and refuses. Without an owner any non-null node is accepted.
    for (CRVNXMLNode *n = m_owner; n; n = n->parentRaw()) {
        if (n == node)
            return false;
    }
    return true;
}

void CRVNXMLNodeList::adopt(CRVNXMLNode *node)
{
    if (m_owner)
        node->setParentRaw(m_owner);
}

// Parent pointers are not counted; a node leaving its parent's list must not keep one.
void CRVNXMLNodeList::forget(CRVNXMLNode *node)
{
    // The node may have been adopted by another list since, and that newer parent must stay.
    if (m_owner && node->parentRaw() == m_owner)
        node->setParentRaw(nullptr);
}

IRVNXMLNode *CRVNXMLNodeList::referenced(int index)
{
    // A failed lookup's -1 lands here too and becomes null.
    if (index < 0 || index >= m_items.count())
        return nullptr;
    CRVNXMLNode *node = m_items.at(index);
    node->AddRef();
    return node;
}

void CRVNXMLNodeList::appendNode(CRVNXMLNode *node)
{
    m_items.append(node);
    adopt(node);
}

void CRVNXMLNodeList::appendTakenNodes(CRVNXMLNode *const *nodes, size_t count)
{
    m_items.appendTaken(nodes, count);
    for (size_t i = 0; i < count; ++i)
        adopt(nodes[i]);
}

void CRVNXMLNodeList::takeAllInto(std::vector<CRVNXMLNode *> &out)
{
    for (CRVNXMLNode *node : m_items.takeAll()) {
        forget(node);
        out.push_back(node);
    }
}

void CRVNXMLNodeList::detachFromOwner()
{
    for (int i = 0; i < m_items.count(); ++i)
        forget(m_items.at(i));
    // Cleared only after the loop, as forget compares each parent with m_owner.
    m_owner = nullptr;
}

int CRVNXMLNodeList::add(IRVNXMLNode *node)
{
    auto *n = static_cast<CRVNXMLNode *>(node);
    if (!accepts(n))
        return -1;
    appendNode(n);
    return m_items.count() - 1;
}

void CRVNXMLNodeList::removeAt(int index)
{
    if (index < 0 || index >= m_items.count())
        return;
    // takeAt passes the list's reference on, so the node is still alive for forget; the Release
    // may destroy it.
    CRVNXMLNode *node = m_items.takeAt(index);
    forget(node);
    node->Release();
}

int CRVNXMLNodeList::removeByName(const QString &name)
{
    const int index = indexOfName(name);
    if (index != -1)
        removeAt(index);
    return index;
}

IRVNXMLNode *CRVNXMLNodeList::itemByName(const QString &name)
{
    return referenced(indexOfName(name));
}

int CRVNXMLNodeList::indexOfName(const QString &name)
{
    // An empty name stands for the first node, so removeByName with an empty name removes item 0.
    if (name.isEmpty())
        return m_items.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_items.count(); ++i) {
        if (equalNamesIgnoringCase(m_items.at(i)->nameRef(), name))
            return i;
    }
    return -1;
}

int CRVNXMLNodeList::indexOf(IRVNXMLNode *node)
{
    return m_items.indexOf(static_cast<CRVNXMLNode *>(node));
}

int CRVNXMLNodeList::remove(IRVNXMLNode *node)
{
    const int index = indexOf(node);
    if (index >= 0)
        removeAt(index);
    return index;
}

void CRVNXMLNodeList::clear()
{
    std::vector<CRVNXMLNode *> nodes = m_items.takeAll();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        forget(*it);
        (*it)->Release();
    }
}

void CRVNXMLNodeList::insert(int index, IRVNXMLNode *node)
{
    auto *n = static_cast<CRVNXMLNode *>(node);
    if (!accepts(n) || index < 0 || index > m_items.count())
        return;
    m_items.insert(index, n);
    adopt(n);
}

void CRVNXMLNodeList::move(int from, int to)
{
    const int n = m_items.count();
    // The target is the index after removal: moving 0 to 2 in a, b, c gives b, c, a.
    if (from >= 0 && from < n && to >= 0 && to < n)
        m_items.move(from, to);
}

void CRVNXMLNodeList::exchange(int a, int b)
{
    const int n = m_items.count();
    if (a >= 0 && a < n && b >= 0 && b < n)
        m_items.swap(a, b);
}

int CRVNXMLNodeList::count()
{
    return m_items.count();
}

IRVNXMLNode *CRVNXMLNodeList::item(int index)
{
    return referenced(index);
}

IRVNXMLNode *CRVNXMLNodeList::nodeByName(const QString &name)
{
    return itemByName(name);
}

IRVNXMLNode *CRVNXMLNodeList::at(int index)
{
    return referenced(index);
}

IRVNXMLNode *CRVNXMLNodeList::nodeAt(int index)
{
    return referenced(index);
}
