// One node of the library's XML model: an element, a text, a CDATA section or a comment.
// The node owns its attribute collection and child list; parent and owner document are
// back pointers that are cleared when what they point at goes away. Most nodes of a read
// document are leaves with a few attributes, so the attributes are kept in the node, and the
// collection and child list objects are only made when asked for (or for the first child).
#pragma once

#include "CRVNXMLNodeAttributes.h"
#include "CRVNXMLNodeList.h"
#include "GInterfaceObject.h"
#include "IRVNXML.h"

#include <memory>

class CRVNXMLDocument;

// Shared between a document and the nodes created for it; the document clears it as it dies,
// so a node that outlives its document answers a null owner instead of a dangling one.
struct RVNXMLDocumentLink
{
    CRVNXMLDocument *document = nullptr;
};

class CRVNXMLNode : public GInterfaceObject, public IRVNXMLNode, public IRVNXMLJSONPersistent
{
public:
    CRVNXMLNode(IRVNXMLNode *parent, quint8 options, int type, IRVNXMLDocument *document);
    ~CRVNXMLNode() override;

    // The node-kind names used as names of the non-element kinds; null outside 0..3.
    static const char *typeName(int type);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    IRVNXMLNode *addChild(const QString &name) override;
    IRVNXMLNode *cloneNode(bool deep) override;
    bool hasAttribute(const QString &name) override;
    IRVNXMLNode *nextSibling() override;
    IRVNXMLNode *previousSibling() override;
    bool boolValue() override;
    double floatValue() override;
    int intValue() override;
    QString text() override;
    QVariant variantValue() override;
    IRVNXMLNodeAttributes *attributes() override;
    IRVNXMLNodeList *childNodes() override;
    bool hasChildNodes() override;
    int level() override;
    QString nodeName() override;
    int nodeType() override;
    IRVNXMLNode *parentNode() override;
    QString rawText() override;
    QString tagXml() override;
    void setBoolValue(bool value) override;
    void setFloatValue(double value) override;
    void setIntValue(int value) override;
    void setText(const QString &text) override;
    void setVariantValue(const QVariant &value) override;
    void setNodeName(const QString &name) override;
    void setNodeType(int type) override;
    void setParentNode(IRVNXMLNode *parent) override;
    void setRawText(const QString &text) override;
    void setTagXml(const QString &tag) override;
    void loadFromStream(QIODevice *device) override;
    void saveToStream(QIODevice *device) override;
    qint64 int64Value() override;
    void setInt64Value(qint64 value) override;
    IRVNXMLNode *replaceChild(IRVNXMLNode *newChild, IRVNXMLNode *oldChild) override;
    IRVNXMLNode *insertAfter(IRVNXMLNode *newChild, IRVNXMLNode *refChild) override;
    IRVNXMLNode *childNode(const QString &name) override;
    IRVNXMLNode *insertBefore(IRVNXMLNode *newChild, IRVNXMLNode *refChild) override;
    IRVNXMLNodeAttribute *attributeNode(const QString &name) override;
    QString tagName() override;
    IRVNXMLNode *nextSiblingNamed(const QString &name) override;
    IRVNXMLNode *appendChild(IRVNXMLNode *node) override;
    IRVNXMLNode *removeChild(IRVNXMLNode *node) override;
    void setTagName(const QString &name) override;
    QString localName() override;
    IRVNXMLNodeList *elementsByName(const QString &name) override;
    IRVNXMLNode *self() override;
    QString textContent() override;
    void setAttributeInt(const QString &name, int value) override;
    void setAttribute(const QString &name, const QString &value) override;
    QString attribute(const QString &name, const QString &defaultValue) override;
    void reserved53() override;
    QString nodeText() override;
    IRVNXMLDocument *ownerDocument() override;
    IRVNXMLNode *asElement() override;
    bool isElement() override;
    bool reserved58() override;
    IRVNXMLNode *parent() override;
    void setNodeText(const QString &text) override;
    IRVNXMLNode *firstChild() override;
    IRVNXMLNode *lastChild() override;
    void removeAttribute(const QString &name) override;
    IRVNXMLNodeAttribute *setAttributeNode(IRVNXMLNodeAttribute *attribute) override;
    IRVNXMLNode *childNamed(const QString &name) override;

    QString toJson() override;
    void fromJson(const QString &json) override;

    // setTagXml of tag[begin, end) without copying it out first.
    void setTagXmlRange(const QString &tag, int begin, int end);

    // The library's own cheap access, without added references.
    const QString &nameRef() const { return m_name; }
    const QString &rawTextRef() const { return m_text; }
    int type() const { return m_type; }
    quint8 nodeOptions() const { return m_options; }
    CRVNXMLNode *parentRaw() const { return m_parent; }
    void setParentRaw(CRVNXMLNode *parent) { m_parent = parent; }
    int childCount() const { return m_children ? m_children->size() : 0; }
    CRVNXMLNode *childAt(int index) const { return m_children->rawAt(index); }
    int childIndexOf(const CRVNXMLNode *node) const { return m_children ? m_children->rawIndexOf(node) : -1; }
    // Appends a node just created for this one (no cycle check).
    void appendNewChild(CRVNXMLNode *node) { ensureChildren()->appendNode(node); }
    // Appends nodes just read for this one, taking over one reference of each.
    void appendReadChildren(CRVNXMLNode *const *nodes, size_t count)
    {
        ensureChildren()->appendTakenNodes(nodes, count);
    }
    const RVNXMLAttributeStore &attributeStore() const { return m_attributeStore; }
    CRVNXMLDocument *ownerDocumentRaw() const;

protected:
    IUnknown *primaryUnknown() override;

private:
    CRVNXMLNode(CRVNXMLNode *parent, quint8 options, int type, std::shared_ptr<RVNXMLDocumentLink> document);
    // Takes the node out of wherever it hangs (this list or another parent's); the caller
    // holds a reference so it survives.
    void detach(CRVNXMLNode *node);
    CRVNXMLNodeList *ensureChildren();
    CRVNXMLNode *cloneShallow() const;
    void collectNamed(const QString &name, CRVNXMLNodeList *result) const;

    // Packed to 120 bytes, within the sizes the allocator frees cheaply: a read document
    // frees hundreds of nodes.
    int m_type;
    quint8 m_options;
    QString m_name;
    QString m_text;
    CRVNXMLNode *m_parent;
    RVNXMLAttributeStore m_attributeStore;
    CRVNXMLNodeAttributes *m_attributesView = nullptr; // made when asked for
    CRVNXMLNodeList *m_children = nullptr;
    std::shared_ptr<RVNXMLDocumentLink> m_document;
};
