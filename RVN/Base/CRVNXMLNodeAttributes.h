// The attributes of one XML element, in insertion order, names matched exactly.
#pragma once

#include "CRVNXMLNodeAttribute.h"
#include "GInterfaceObject.h"
#include "IRVNXML.h"

#include <vector>

// The attributes themselves: name and stored value pairs. The counted attribute object of a
// pair is only made when someone asks for an interface pointer to it; from then on the object
// holds the name and value, so what is done through it shows in the collection and back.
class RVNXMLAttributeStore
{
public:
    RVNXMLAttributeStore() = default;
    ~RVNXMLAttributeStore();
    RVNXMLAttributeStore(RVNXMLAttributeStore &&other) noexcept;
    RVNXMLAttributeStore &operator=(RVNXMLAttributeStore &&other) noexcept;
    RVNXMLAttributeStore(const RVNXMLAttributeStore &) = delete;
    RVNXMLAttributeStore &operator=(const RVNXMLAttributeStore &) = delete;

    int size() const { return int(m_entries.size()); }
    // index must be inside the collection.
    const QString &nameAt(int index) const
    {
        const Entry &entry = m_entries[size_t(index)];
        return entry.object ? entry.object->storedName() : entry.name;
    }
    const QString &valueAt(int index) const
    {
        const Entry &entry = m_entries[size_t(index)];
        return entry.object ? entry.object->storedValue() : entry.value;
    }
    int indexOf(const QString &name) const;
    // Index of the attribute of that name, appended with an empty value when absent.
    int findOrAppend(const QString &name);
    void setValueAt(int index, const QString &value);
    // Appends without looking for the name, with a stored value.
    void append(const QString &name, const QString &value);
    void removeAt(int index); // nothing for an index outside the collection
    void clear();
    // The counted object of the attribute at index, made when first asked for (with the
    // owner's options); no reference is added for the caller.
    CRVNXMLNodeAttribute *objectAt(int index, quint8 options);
    // Replaces all attributes by those of attribute-list text[begin, end); first wins.
    void setXmlRange(const QString &text, int begin, int end);
    QString xml() const;

private:
    struct Entry
    {
        QString name;
        QString value;
        CRVNXMLNodeAttribute *object = nullptr; // holds name and value once made
    };
    static void releaseAll(std::vector<Entry> &entries);

    std::vector<Entry> m_entries;
};

class CRVNXMLNodeAttributes : public GInterfaceObject, public IRVNXMLNodeAttributes
{
public:
    // A collection of its own.
    explicit CRVNXMLNodeAttributes(quint8 options);
    // The collection of a node, working on the node's store until takeOverStore.
    CRVNXMLNodeAttributes(RVNXMLAttributeStore *nodeStore, quint8 options);
    ~CRVNXMLNodeAttributes() override;

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    IRVNXMLNodeAttribute *attribute(const QString &name) override;
    int indexOf(const QString &name) override;
    void clear() override;
    void removeAt(int index) override;
    int count() override;
    IRVNXMLNodeAttribute *item(int index) override;
    IRVNXMLNodeAttribute *namedItem(const QString &name) override;
    void setXml(const QString &text) override;
    QString xml() override;
    bool contains(const QString &name) override;
    IRVNXMLNodeAttribute *attributeNode(const QString &name) override;

    // Called by the node as it dies: a collection still referenced keeps the attributes.
    void takeOverStore();

protected:
    IUnknown *primaryUnknown() override;

private:
    RVNXMLAttributeStore m_own;
    RVNXMLAttributeStore *m_store;
    quint8 m_options;
};
