// The ordered child list of an XML node (or a free-standing result list without owner).
// It holds one reference per node; names are matched ignoring case.
#pragma once

#include "GInterfaceObject.h"
#include "GInterfaceObjectList.h"
#include "IRVNXML.h"

#include <vector>

class CRVNXMLNode;

class CRVNXMLNodeList : public GInterfaceObject, public IRVNXMLNodeList
{
public:
    explicit CRVNXMLNodeList(CRVNXMLNode *owner = nullptr);
    ~CRVNXMLNodeList() override;

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    int add(IRVNXMLNode *node) override;
    void removeAt(int index) override;
    int removeByName(const QString &name) override;
    IRVNXMLNode *itemByName(const QString &name) override;
    int indexOfName(const QString &name) override;
    int indexOf(IRVNXMLNode *node) override;
    int remove(IRVNXMLNode *node) override;
    void clear() override;
    void insert(int index, IRVNXMLNode *node) override;
    void move(int from, int to) override;
    void exchange(int a, int b) override;
    int count() override;
    IRVNXMLNode *item(int index) override;
    IRVNXMLNode *nodeByName(const QString &name) override;
    IRVNXMLNode *at(int index) override;
    IRVNXMLNode *nodeAt(int index) override;

    // The library's own cheap access, without added references.
    int size() const { return m_items.count(); }
    CRVNXMLNode *rawAt(int index) const { return m_items.at(index); }
    int rawIndexOf(const CRVNXMLNode *node) const { return m_items.indexOf(node); }
    void appendNode(CRVNXMLNode *node); // no cycle check: for nodes just created
    // Appends nodes just created, taking over one reference of each.
    void appendTakenNodes(CRVNXMLNode *const *nodes, size_t count);
    CRVNXMLNode *owner() const { return m_owner; }
    // Called by the owner as it dies: the nodes still listed and later additions must not
    // point at it.
    void detachFromOwner();
    // Moves every node into the given vector, keeping their references, and clears their
    // back pointers to the owner. Lets a dying tree be released without deep recursion.
    void takeAllInto(std::vector<CRVNXMLNode *> &out);

protected:
    IUnknown *primaryUnknown() override;

private:
    bool accepts(CRVNXMLNode *node) const;
    void adopt(CRVNXMLNode *node);
    void forget(CRVNXMLNode *node);
    IRVNXMLNode *referenced(int index);

    GInterfaceObjectList<CRVNXMLNode> m_items;
    CRVNXMLNode *m_owner;
};
