// The attribute collection of one XML element, in insertion order, names matched exactly.
#pragma once

#include "GInterfaceObject.h"
#include "GInterfaceObjectList.h"
#include "IRVNXML.h"

class CRVNXMLNodeAttribute;

class CRVNXMLNodeAttributes : public GInterfaceObject, public IRVNXMLNodeAttributes
{
public:
    explicit CRVNXMLNodeAttributes(quint8 options);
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

    // Without an added reference: the attribute of that name, created when absent.
    CRVNXMLNodeAttribute *findOrAdd(const QString &name);
    // Without an added reference; index must be inside the collection.
    CRVNXMLNodeAttribute *rawAt(int index) const { return m_items.at(index); }
    int size() const { return m_items.count(); }
    // setXml of text[begin, end) without copying it out first.
    void setXmlRange(const QString &text, int begin, int end);
    // Appends a new attribute with a stored value, for copying between collections.
    void appendRaw(const QString &name, const QString &value);

protected:
    IUnknown *primaryUnknown() override;

private:
    quint8 m_options;
    GInterfaceObjectList<CRVNXMLNodeAttribute> m_items;
};
