// The library's XML interfaces. Every operation that returns an interface pointer adds one
// reference for the caller (who must Release it) unless its comment says otherwise. Callers
// normally hold them through IRVNXMLDocumentPtr, IRVNXMLNodePtr and IRVNXMLNodeListPtr.
// Strings are the stored (escaped) form where the name says "raw"; text() unescapes.
#pragma once

#include "ComBase.h"

#include <QString>
#include <QtGlobal>

class QIODevice;
class QVariant;
class QByteArray;

class IRVNXMLNode;
class IRVNXMLDocument;

// Node kinds.
enum RVNXMLNodeType : int {
    RVNXML_ELEMENT = 0,
    RVNXML_TEXT = 1,
    RVNXML_CDATA = 2,
    RVNXML_COMMENT = 3,
};

// Option bits, held by a document and copied into whatever is created for it.
enum RVNXMLOption : quint8 {
    RVNXML_READ_LINEBREAK_REFS = 1, // text() also turns &#xA; / &#xD; back into line breaks
    RVNXML_WRITE_LINEBREAK_REFS = 2, // setText() also escapes line feed and carriage return
    RVNXML_DROP_CDATA = 4, // the reader skips CDATA sections
    RVNXML_DROP_COMMENTS = 8, // the reader skips comments
    RVNXML_DEFAULT_OPTIONS = 13,
};

class IRVNXMLJSONPersistent : public IUnknown
{
public:
    virtual QString toJson() = 0; // always empty
    virtual void fromJson(const QString &json) = 0; // no effect

protected:
    ~IRVNXMLJSONPersistent() = default;
};

class IRVNXMLJSONPersistentFile : public IUnknown
{
public:
    virtual void reserved3(const QString &) = 0;
    virtual void reserved4(const QString &) = 0;
    virtual void reserved5(const QString &) = 0;
    virtual void reserved6(const QString &) = 0;

protected:
    ~IRVNXMLJSONPersistentFile() = default;
};

class IRVNXMLNodeAttribute : public IUnknown
{
public:
    virtual bool boolValue() = 0; // first character of the stored value is 't' or 'T'
    virtual double floatValue() = 0; // throws RVNException when the value is no number
    virtual int intValue() = 0; // throws RVNException when the value is no integer
    virtual QString text() = 0;
    virtual QVariant variantValue() = 0; // the Base64-decoded bytes of the stored value
    virtual int nameHash() = 0;
    virtual QString name() = 0;
    virtual QString rawValue() = 0;
    virtual QString xml() = 0; // name="stored value"
    virtual void setBoolValue(bool value) = 0; // "True" / "False"
    virtual void setFloatValue(double value) = 0;
    virtual void setIntValue(int value) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setVariantValue(const QVariant &value) = 0;
    virtual void setName(const QString &name) = 0; // trimmed
    virtual void setRawValue(const QString &value) = 0;
    virtual void setXml(const QString &text) = 0; // reads name = "value"
    virtual qint64 int64Value() = 0;
    virtual void setInt64Value(qint64 value) = 0;
    virtual QString value() = 0;
    virtual IRVNXMLNodeAttribute *self() = 0;
    virtual QString nodeName() = 0;
    virtual QString nodeValue() = 0;
    virtual void setValue(const QString &text) = 0;
    virtual IUnknown *asUnknown() = 0;

protected:
    ~IRVNXMLNodeAttribute() = default;
};

class IRVNXMLNodeAttributes : public IUnknown
{
public:
    // The attribute of that name (exact match); appended with an empty value when absent.
    virtual IRVNXMLNodeAttribute *attribute(const QString &name) = 0;
    virtual int indexOf(const QString &name) = 0;
    virtual void clear() = 0;
    virtual void removeAt(int index) = 0; // nothing for an index outside the collection
    virtual int count() = 0;
    virtual IRVNXMLNodeAttribute *item(int index) = 0; // null for an index outside
    virtual IRVNXMLNodeAttribute *namedItem(const QString &name) = 0;
    // Replaces all attributes by those of attribute-list text (a="1" b='2'); first wins.
    virtual void setXml(const QString &text) = 0;
    virtual QString xml() = 0;
    virtual bool contains(const QString &name) = 0;
    virtual IRVNXMLNodeAttribute *attributeNode(const QString &name) = 0;

protected:
    ~IRVNXMLNodeAttributes() = default;
};

class IRVNXMLNodeList : public IUnknown
{
public:
    // Appends (the list's owner becomes the node's parent); -1 for a null node or for a node
    // that would make the tree contain itself.
    virtual int add(IRVNXMLNode *node) = 0;
    virtual void removeAt(int index) = 0; // nothing for an index outside the list
    virtual int removeByName(const QString &name) = 0;
    virtual IRVNXMLNode *itemByName(const QString &name) = 0;
    // Names compare ignoring case; an empty name matches the first node.
    virtual int indexOfName(const QString &name) = 0;
    virtual int indexOf(IRVNXMLNode *node) = 0;
    virtual int remove(IRVNXMLNode *node) = 0;
    virtual void clear() = 0;
    virtual void insert(int index, IRVNXMLNode *node) = 0; // index 0..count, else nothing
    virtual void move(int from, int to) = 0;
    virtual void exchange(int a, int b) = 0;
    virtual int count() = 0;
    virtual IRVNXMLNode *item(int index) = 0; // null for an index outside the list
    virtual IRVNXMLNode *nodeByName(const QString &name) = 0;
    virtual IRVNXMLNode *at(int index) = 0;
    virtual IRVNXMLNode *nodeAt(int index) = 0;

protected:
    ~IRVNXMLNodeList() = default;
};

class IRVNXMLNode : public IUnknown
{
public:
    virtual IRVNXMLNode *addChild(const QString &name) = 0;
    virtual IRVNXMLNode *cloneNode(bool deep) = 0;
    virtual bool hasAttribute(const QString &name) = 0;
    virtual IRVNXMLNode *nextSibling() = 0;
    virtual IRVNXMLNode *previousSibling() = 0;
    virtual bool boolValue() = 0; // stored text is "true", ignoring case
    virtual double floatValue() = 0;
    virtual int intValue() = 0;
    virtual QString text() = 0;
    virtual QVariant variantValue() = 0; // always an invalid variant
    virtual IRVNXMLNodeAttributes *attributes() = 0;
    virtual IRVNXMLNodeList *childNodes() = 0;
    virtual bool hasChildNodes() = 0;
    virtual int level() = 0;
    virtual QString nodeName() = 0;
    virtual int nodeType() = 0;
    virtual IRVNXMLNode *parentNode() = 0;
    virtual QString rawText() = 0;
    virtual QString tagXml() = 0;
    virtual void setBoolValue(bool value) = 0; // "true" / "false"
    virtual void setFloatValue(double value) = 0;
    virtual void setIntValue(int value) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void setVariantValue(const QVariant &value) = 0;
    virtual void setNodeName(const QString &name) = 0;
    virtual void setNodeType(int type) = 0;
    virtual void setParentNode(IRVNXMLNode *parent) = 0; // back pointer only; no list changes
    virtual void setRawText(const QString &text) = 0;
    virtual void setTagXml(const QString &tag) = 0;
    virtual void loadFromStream(QIODevice *device) = 0; // throws RVNException on bad text
    virtual void saveToStream(QIODevice *device) = 0;
    virtual qint64 int64Value() = 0;
    virtual void setInt64Value(qint64 value) = 0;
    // The structural operations below detach the new child from wherever it was, refuse
    // (null) a node that would end up inside itself, and return the new child referenced.
    virtual IRVNXMLNode *replaceChild(IRVNXMLNode *newChild, IRVNXMLNode *oldChild) = 0;
    virtual IRVNXMLNode *insertAfter(IRVNXMLNode *newChild, IRVNXMLNode *refChild) = 0;
    virtual IRVNXMLNode *childNode(const QString &name) = 0; // ignoring case; "" = first
    virtual IRVNXMLNode *insertBefore(IRVNXMLNode *newChild, IRVNXMLNode *refChild) = 0;
    virtual IRVNXMLNodeAttribute *attributeNode(const QString &name) = 0; // null when absent
    virtual QString tagName() = 0;
    virtual IRVNXMLNode *nextSiblingNamed(const QString &name) = 0; // exact; "" = any element
    virtual IRVNXMLNode *appendChild(IRVNXMLNode *node) = 0;
    // Returns the node passed in, with a reference added, whether or not it was a child.
    virtual IRVNXMLNode *removeChild(IRVNXMLNode *node) = 0;
    virtual void setTagName(const QString &name) = 0;
    virtual QString localName() = 0;
    virtual IRVNXMLNodeList *elementsByName(const QString &name) = 0;
    virtual IRVNXMLNode *self() = 0;
    virtual QString textContent() = 0;
    virtual void setAttributeInt(const QString &name, int value) = 0;
    virtual void setAttribute(const QString &name, const QString &value) = 0;
    virtual QString attribute(const QString &name, const QString &defaultValue) = 0;
    virtual void reserved53() = 0;
    virtual QString nodeText() = 0;
    virtual IRVNXMLDocument *ownerDocument() = 0; // null once the document is gone
    virtual IRVNXMLNode *asElement() = 0;
    virtual bool isElement() = 0;
    virtual bool reserved58() = 0;
    virtual IRVNXMLNode *parent() = 0;
    virtual void setNodeText(const QString &text) = 0;
    virtual IRVNXMLNode *firstChild() = 0;
    virtual IRVNXMLNode *lastChild() = 0;
    virtual void removeAttribute(const QString &name) = 0;
    virtual IRVNXMLNodeAttribute *setAttributeNode(IRVNXMLNodeAttribute *attribute) = 0;
    virtual IRVNXMLNode *childNamed(const QString &name) = 0; // exact match

protected:
    ~IRVNXMLNode() = default;
};

class IRVNXMLDocument : public IUnknown
{
public:
    virtual IRVNXMLNode *createElement(const QString &name) = 0;
    virtual IRVNXMLNode *createNode(const QString &name, int type) = 0;
    virtual bool formatted() = 0;
    virtual QString xml() = 0; // written with unescaped texts
    virtual IRVNXMLNode *documentElement() = 0;
    virtual QString encoding() = 0;
    virtual QString fileName() = 0;
    virtual bool writesDeclaration() = 0;
    virtual quint8 options() = 0;
    virtual QString version() = 0;
    virtual QString rawXml() = 0; // written with stored texts
    virtual bool isEmpty() = 0;
    virtual void loadFromFile(const QString &path) = 0; // nothing when unreadable
    virtual void loadFromStream(QIODevice *device) = 0; // throws RVNException
    virtual void saveToFile(const QString &path) = 0; // nothing when unwritable
    virtual void saveToStream(QIODevice *device) = 0;
    virtual void setFormatted(bool formatted) = 0;
    virtual void setEncoding(const QString &encoding) = 0;
    virtual void setFileName(const QString &fileName) = 0;
    virtual void setWritesDeclaration(bool writes) = 0;
    virtual void setOptions(quint8 options) = 0;
    virtual void setVersion(const QString &version) = 0;
    virtual void setXml(const QString &xml) = 0; // throws RVNException
    // Throws RVNException when the document already has an element.
    virtual IRVNXMLNode *setDocumentElement(IRVNXMLNode *node) = 0;
    virtual IRVNXMLNode *rootElement() = 0;
    virtual void saveToStreamEx(QIODevice *device, int ignored) = 0;
    virtual bool loadFromBytes(const QByteArray &bytes) = 0; // false on any parse error
    virtual bool loadFromString(const QString &text) = 0;
    virtual bool loadFromText(const QString &text) = 0;
    virtual bool loadFromDevice(QIODevice *device) = 0; // exceptions pass
    virtual IRVNXMLNodeAttribute *createAttribute(const QString &name) = 0;
    virtual IRVNXMLNode *createTextNode(const QString &text) = 0;
    virtual IRVNXMLNodeList *childNodes() = 0; // of the document element; null without one
    virtual void reserved36() = 0;
    virtual IRVNXMLNode *documentNode() = 0;
    virtual void replaceDocumentElement(IRVNXMLNode *node) = 0;
    virtual QString xmlText(int ignored) = 0; // the UTF-8 text a table file stores
    virtual int reserved40() = 0;
    virtual int reserved41(int) = 0;
    virtual IRVNXMLNode *documentElementNamed(const QString &name) = 0;
    virtual bool hasNoDocumentElement() = 0;

protected:
    ~IRVNXMLDocument() = default;
};
