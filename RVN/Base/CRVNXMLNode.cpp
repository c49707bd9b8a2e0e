/*
 * Implements the tree node: a name, a stored text, an attribute store and a child list created on
 * demand. The list references its children, while a child's m_parent is a plain pointer, which
 * avoids reference cycles. Text is kept in escaped form: setText() and setAttribute() escape on
 * the way in, text() and attribute() unescape on the way out, and the raw accessors bypass both.
 * Insertions check for cycles, take a reference for the caller, detach the node from its old place
 * and only then compute the new position. Returned nodes carry a reference for the caller to
 * release.
 */
#include "CRVNXMLNode.h"

#include "CRVNXMLDocument.h"
#include "CRVNXMLNodeAttribute.h"
#include "CRVNXMLNodeAttributes.h"
#include "CRVNXMLNodeList.h"
#include "RVNBaseUtils.h"
#include "RVNXMLReader.h"
#include "RVNXMLText.h"
#include "RVNXMLWriter.h"

#include <QIODevice>
#include <QVariant>

#include <vector>

namespace {

std::shared_ptr<RVNXMLDocumentLink> linkOf(IRVNXMLDocument *document)
{
    // The cast requires a document of this library's own class; without a document the node has no
    // link.
    return document ? static_cast<CRVNXMLDocument *>(document)->link() : nullptr;
}

CRVNXMLNode *referenced(CRVNXMLNode *node)
{
    if (node)
        node->AddRef();
    return node;
}

// Nodes whose last reference went while a subtree was being destroyed; see ~CRVNXMLNode.
thread_local std::vector<CRVNXMLNode *> *t_dyingNodes = nullptr;

} // namespace

CRVNXMLNode::CRVNXMLNode(IRVNXMLNode *parent, quint8 options, int type, IRVNXMLDocument *document)
    : CRVNXMLNode(static_cast<CRVNXMLNode *>(parent), options, type, linkOf(document))
{
}

CRVNXMLNode::CRVNXMLNode(CRVNXMLNode *parent, quint8 options, int type, std::shared_ptr<RVNXMLDocumentLink> document)
    : m_type(type)
    , m_options(options)
    , m_parent(parent)
    , m_document(std::move(document))
{
}

CRVNXMLNode::~CRVNXMLNode()
{
    // Releasing children from inside this destructor would recurse once per level, and a
    // deeply nested input would overflow the stack. The outermost dying node collects the
    // orphans and releases them one by one; nested destructors only hand theirs over.
    std::vector<CRVNXMLNode *> dying;
    // For a chain a, b, c, the destructor of a collects b and releases it in the loop below; b's
    // destructor only adds c to the same vector, which the loop releases next. The stack depth
    // stays constant.
    const bool outermost = t_dyingNodes == nullptr;
    if (outermost)
        t_dyingNodes = &dying;
    if (m_children) {
        // Only a list that nobody else holds is emptied; a caller still holding it keeps its
        // children.
        if (m_children->refCount() == 1)
            m_children->takeAllInto(*t_dyingNodes);
        // The list may survive this node, so it must stop referring to its owner.
        m_children->detachFromOwner();
        m_children->Release();
    }
    if (m_attributesView) {
        // The view points at m_attributeStore, a member about to vanish, so a view that lives on
        // needs the contents for itself.
        m_attributesView->takeOverStore();
        m_attributesView->Release();
    }
    if (outermost) {
        while (!dying.empty()) {
            CRVNXMLNode *node = dying.back();
            // Removed before the release, because Release() may run a destructor that appends to
            // this same vector.
            dying.pop_back();
            node->Release();
        }
        // The vector is local to this call, so the thread's pointer must not outlast it.
        t_dyingNodes = nullptr;
    }
}

const char *CRVNXMLNode::typeName(int type)
{
    static const char *const names[] = {"#element", "#text", "#cdata-section", "#comment"};
    // The type is the index, so 1 gives "#text"; a type outside 0 to 3 gives null.
    return type >= 0 && type <= 3 ? names[type] : nullptr;
}

HRESULT CRVNXMLNode::QueryInterface(REFIID riid, void **object)
{
    return internalQueryInterface(riid, object);
}

ULONG CRVNXMLNode::AddRef()
{
    return internalAddRef();
}

ULONG CRVNXMLNode::Release()
{
    return internalRelease();
}

IUnknown *CRVNXMLNode::primaryUnknown()
{
    return static_cast<IRVNXMLNode *>(this);
}

CRVNXMLNodeList *CRVNXMLNode::ensureChildren()
{
    if (!m_children) {
        m_children = new CRVNXMLNodeList(this);
        // This reference belongs to the node and is released in its destructor; callers of
        // childNodes() get another one.
        m_children->AddRef();
    }
    return m_children;
}

CRVNXMLDocument *CRVNXMLNode::ownerDocumentRaw() const
{
    // Null both for a node made without a document and for one whose document has been destroyed.
    return m_document ? m_document->document : nullptr;
}

IRVNXMLNode *CRVNXMLNode::addChild(const QString &name)
{
    auto *child = new CRVNXMLNode(this, m_options, RVNXML_ELEMENT, m_document);
    child->m_name = name;
    appendNewChild(child);
    // The tree holds its own reference, so releasing this one does not remove the child.
    return referenced(child);
}

CRVNXMLNode *CRVNXMLNode::cloneShallow() const
{
    // The copy starts without parent, children or references; the caller has to reference or
    // insert it.
    auto *copy = new CRVNXMLNode(nullptr, m_options, m_type, m_document);
    copy->m_name = m_name;
    copy->m_text = m_text;
    // Copied as they are rather than re-read from their text, so that names and values the
    // attribute-list syntax cannot carry survive the copy.
    for (int i = 0; i < m_attributeStore.size(); ++i)
        copy->m_attributeStore.append(m_attributeStore.nameAt(i), m_attributeStore.valueAt(i));
    return copy;
}

IRVNXMLNode *CRVNXMLNode::cloneNode(bool deep)
{
    // The copied root stays without a parent, even when the source has one.
    CRVNXMLNode *copy = referenced(cloneShallow());
    if (deep) {
        // Iterative, so that depth costs no stack.
        std::vector<std::pair<const CRVNXMLNode *, CRVNXMLNode *>> work {{this, copy}};
        while (!work.empty()) {
            // Taken by value, since pop_back() and emplace_back() would invalidate a reference
            // into the vector.
            const auto [source, target] = work.back();
            work.pop_back();
            for (int i = 0; i < source->childCount(); ++i) {
                const CRVNXMLNode *child = source->childAt(i);
                CRVNXMLNode *childCopy = child->cloneShallow();
                // All children of one source are appended in a single pass, so sibling order is
                // kept although the work list is handled last in, first out. With children b and
                // c, both copies are attached in order before the descendants of c, then those of
                // b, are copied.
                target->appendNewChild(childCopy);
                work.emplace_back(child, childCopy);
            }
        }
    }
    return copy;
}

bool CRVNXMLNode::hasAttribute(const QString &name)
{
    return m_attributeStore.indexOf(name) != -1;
}

IRVNXMLNode *CRVNXMLNode::nextSibling()
{
    if (!m_parent)
        return nullptr;
    const int index = m_parent->childIndexOf(this);
    // The index is negative when the parent set by setParentNode() does not list this node. With 3
    // children, index 2 is the last, since 2 + 1 reaches the count.
    if (index < 0 || index + 1 >= m_parent->childCount())
        return nullptr;
    return referenced(m_parent->childAt(index + 1));
}

IRVNXMLNode *CRVNXMLNode::previousSibling()
{
    if (!m_parent)
        return nullptr;
    const int index = m_parent->childIndexOf(this);
    if (index <= 0)
        return nullptr;
    return referenced(m_parent->childAt(index - 1));
}

bool CRVNXMLNode::boolValue()
{
    // Anything but the word true, in whatever case, reads as false, including "1" and an empty
    // text.
    return m_text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

double CRVNXMLNode::floatValue()
{
    return strToFloat(m_text);
}

int CRVNXMLNode::intValue()
{
    return strToInt(m_text);
}

QString CRVNXMLNode::text()
{
    // The option bit decides whether line break references are decoded too.
    return xmlUnescape(m_text, m_options & RVNXML_READ_LINEBREAK_REFS);
}

QVariant CRVNXMLNode::variantValue()
{
    return QVariant();
}

IRVNXMLNodeAttributes *CRVNXMLNode::attributes()
{
    if (!m_attributesView) {
        m_attributesView = new CRVNXMLNodeAttributes(&m_attributeStore, m_options);
        m_attributesView->AddRef();
    }
    // The first reference keeps the cached view for this node, this one is the caller's. The view
    // works on the node's own store, so changes are seen on both sides.
    m_attributesView->AddRef();
    return m_attributesView;
}

IRVNXMLNodeList *CRVNXMLNode::childNodes()
{
    CRVNXMLNodeList *children = ensureChildren();
    children->AddRef();
    return children;
}

bool CRVNXMLNode::hasChildNodes()
{
    return childCount() > 0;
}

int CRVNXMLNode::level()
{
    // Counts the parents, so a node without one is at level 0 and its children at level 1.
    int level = 0;
    for (const CRVNXMLNode *p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

QString CRVNXMLNode::nodeName()
{
    return m_name;
}

int CRVNXMLNode::nodeType()
{
    return m_type;
}

IRVNXMLNode *CRVNXMLNode::parentNode()
{
    return referenced(m_parent);
}

QString CRVNXMLNode::rawText()
{
    return m_text;
}

QString CRVNXMLNode::tagXml()
{
    // Gives the opening tag only, without children or a closing tag. Text is written as stored,
    // thus already escaped.
    switch (m_type) {
    case RVNXML_TEXT: return m_text;
    case RVNXML_CDATA: return QLatin1String("<![CDATA[") + m_text + QLatin1String("]]>");
    case RVNXML_COMMENT: return QLatin1String("<!--") + m_text + QLatin1String("-->");
    default:
        if (m_attributeStore.size() == 0)
            return QLatin1Char('<') + m_name + QLatin1Char('>');
        return QLatin1Char('<') + m_name + QLatin1Char(' ') + m_attributeStore.xml() + QLatin1Char('>');
    }
}

void CRVNXMLNode::setBoolValue(bool value)
{
    m_text = value ? QStringLiteral("true") : QStringLiteral("false");
}

void CRVNXMLNode::setFloatValue(double value)
{
    m_text = floatToStr(value);
}

void CRVNXMLNode::setIntValue(int value)
{
    m_text = QString::number(value);
}

void CRVNXMLNode::setText(const QString &text)
{
    m_text = xmlEscape(text, m_options & RVNXML_WRITE_LINEBREAK_REFS);
}

void CRVNXMLNode::setVariantValue(const QVariant &value)
{
    m_text = value.toString();
}

void CRVNXMLNode::setNodeName(const QString &name)
{
    m_name = name;
}

void CRVNXMLNode::setNodeType(int type)
{
    // Setting the current type again must not overwrite the name. A change to text, CDATA or
    // comment takes the fixed name; a change to element keeps the old name, so set it separately.
    if (type == m_type)
        return;
    m_type = type;
    if (type >= RVNXML_TEXT && type <= RVNXML_COMMENT)
        m_name = QLatin1String(typeName(type));
}

void CRVNXMLNode::setParentNode(IRVNXMLNode *parent)
{
    // Changes the back pointer only; neither parent's child list is touched. Use appendChild() or
    // the insert methods to move a node.
    m_parent = static_cast<CRVNXMLNode *>(parent);
}

void CRVNXMLNode::setRawText(const QString &text)
{
    // Stored unescaped, so the caller must supply text that is already valid in XML.
    m_text = text;
}

void CRVNXMLNode::setTagXml(const QString &tag)
{
    setTagXmlRange(tag, 0, tag.size());
}

void CRVNXMLNode::setTagXmlRange(const QString &tag, int begin, int end)
{
    const QLatin1Char space(' ');
    // Strips outer spaces, at most one bracket on each side and one closing slash, then the spaces
    // inside them. For the ten-character self-closing tag of a with x="1", begin becomes 1 and end
    // 8; the blank is at 2, so the name is 1 character from index 1 and the attributes span 3 to
    // 8.
    while (begin < end && tag.at(begin) == space)
        ++begin;
    if (begin < end && tag.at(begin) == QLatin1Char('<'))
        ++begin;
    while (end > begin && tag.at(end - 1) == space)
        --end;
    if (end > begin && tag.at(end - 1) == QLatin1Char('>'))
        --end;
    if (end > begin && tag.at(end - 1) == QLatin1Char('/'))
        --end;
    while (begin < end && tag.at(begin) == space)
        ++begin;
    while (end > begin && tag.at(end - 1) == space)
        --end;

    // Only U+0020 separates the name; the content has no space at either end here.
    int blank = begin;
    while (blank < end && tag.at(blank) != space)
        ++blank;
    if (blank < end) {
        m_name = RVNXMLSharedTexts::names().take(tag, begin, blank - begin);
        m_attributeStore.setXmlRange(tag, blank + 1, end);
    } else {
        m_name = RVNXMLSharedTexts::names().take(tag, begin, end - begin);
        // A tag without attributes also removes those the node had before.
        m_attributeStore.clear();
    }
}

void CRVNXMLNode::loadFromStream(QIODevice *device)
{
    // Old children and attributes go first, so that they do not mix with those read. The bytes are
    // taken as UTF-8 whatever a declaration says.
    if (m_children)
        m_children->clear();
    m_attributeStore.clear();
    const QString text = QString::fromUtf8(device->readAll());
    RVNXMLReader::readInto(text, this);
}

void CRVNXMLNode::saveToStream(QIODevice *device)
{
    RVNXMLWriter::writeNode(this, device);
}

qint64 CRVNXMLNode::int64Value()
{
    return strToInt64(m_text);
}

void CRVNXMLNode::setInt64Value(qint64 value)
{
    m_text = QString::number(value);
}

static bool isSelfOrAncestor(const CRVNXMLNode *candidate, const CRVNXMLNode *node)
{
    // Guards the insertions: putting a node below itself or its own descendant would create a
    // cycle, and loops over parents, such as this one and level(), would not end.
    for (const CRVNXMLNode *p = node; p; p = p->parentRaw()) {
        if (p == candidate)
            return true;
    }
    return false;
}

void CRVNXMLNode::detach(CRVNXMLNode *node)
{
    // Both lists are covered, since setParentNode() can make m_parent differ from the list that
    // holds the node. The caller must hold a reference, because removal may drop the last one.
    if (CRVNXMLNode *oldParent = node->m_parent; oldParent && oldParent != this && oldParent->m_children)
        oldParent->m_children->remove(node);
    if (m_children)
        m_children->remove(node);
}

IRVNXMLNode *CRVNXMLNode::replaceChild(IRVNXMLNode *newChild, IRVNXMLNode *oldChild)
{
    auto *node = static_cast<CRVNXMLNode *>(newChild);
    auto *old = static_cast<CRVNXMLNode *>(oldChild);
    // Null arguments or an old node that is not a child give null and change nothing.
    if (!node || !old || childIndexOf(old) < 0)
        return nullptr;
    if (node == old)
        return referenced(node);
    if (isSelfOrAncestor(node, this))
        return nullptr;
    referenced(node); // kept across the removals, then handed to the caller
    detach(node);
    // The index is taken after the new child left the list, so the old child is still there.
    m_children->insert(m_children->rawIndexOf(old), node);
    // Removed after the insertion, so that its index could mark the place. This drops the list's
    // reference to the old child.
    m_children->remove(old);
    return node;
}

IRVNXMLNode *CRVNXMLNode::insertAfter(IRVNXMLNode *newChild, IRVNXMLNode *refChild)
{
    auto *node = static_cast<CRVNXMLNode *>(newChild);
    auto *ref = static_cast<CRVNXMLNode *>(refChild);
    if (!node || isSelfOrAncestor(node, this))
        return nullptr;
    referenced(node);
    // A node placed after itself stays where it is; detaching it would lose the reference position
    // and send it to the front.
    if (node == ref && childIndexOf(node) >= 0)
        return node;
    detach(node);
    // Looked up after detaching, which can shift positions. Moving a after b in a, b, c leaves b,
    // c; b is at 0, so a goes in at 1, giving b, a, c. An unknown refChild puts the node first.
    const int index = childIndexOf(ref);
    ensureChildren()->insert(index >= 0 ? index + 1 : 0, node);
    return node;
}

IRVNXMLNode *CRVNXMLNode::childNode(const QString &name)
{
    const int index = m_children ? m_children->indexOfName(name) : -1;
    return index < 0 ? nullptr : referenced(m_children->rawAt(index));
}

IRVNXMLNode *CRVNXMLNode::insertBefore(IRVNXMLNode *newChild, IRVNXMLNode *refChild)
{
    auto *node = static_cast<CRVNXMLNode *>(newChild);
    auto *ref = static_cast<CRVNXMLNode *>(refChild);
    if (!node || isSelfOrAncestor(node, this))
        return nullptr;
    referenced(node);
    // As in insertAfter(), a node used as its own reference stays in place.
    if (node == ref && childIndexOf(node) >= 0)
        return node;
    detach(node);
    // Moving c before b in a, b, c leaves a, b after detaching; b is at 1, so the result is a, c,
    // b. An unknown refChild means the front.
    const int index = childIndexOf(ref);
    ensureChildren()->insert(index >= 0 ? index : 0, node);
    return node;
}

IRVNXMLNodeAttribute *CRVNXMLNode::attributeNode(const QString &name)
{
    const int index = m_attributeStore.indexOf(name);
    if (index < 0)
        return nullptr;
    CRVNXMLNodeAttribute *attribute = m_attributeStore.objectAt(index, m_options);
    attribute->AddRef();
    return attribute;
}

QString CRVNXMLNode::tagName()
{
    return m_name;
}

IRVNXMLNode *CRVNXMLNode::nextSiblingNamed(const QString &name)
{
    if (!m_parent)
        return nullptr;
    const int index = m_parent->childIndexOf(this);
    if (index < 0)
        return nullptr;
    for (int i = index + 1; i < m_parent->childCount(); ++i) {
        CRVNXMLNode *sibling = m_parent->childAt(i);
        // Text, CDATA and comment siblings are skipped; an empty name accepts the next element,
        // otherwise case matters.
        if (sibling->m_type == RVNXML_ELEMENT && (name.isEmpty() || sibling->m_name == name))
            return referenced(sibling);
    }
    return nullptr;
}

IRVNXMLNode *CRVNXMLNode::appendChild(IRVNXMLNode *node)
{
    auto *child = static_cast<CRVNXMLNode *>(node);
    if (!child || isSelfOrAncestor(child, this))
        return nullptr;
    referenced(child);
    // Detaching first means that a node already in this list moves to the end instead of appearing
    // twice.
    detach(child);
    ensureChildren()->appendNode(child);
    return child;
}

IRVNXMLNode *CRVNXMLNode::removeChild(IRVNXMLNode *node)
{
    // The reference is added first: the list may hold the last one.
    CRVNXMLNode *child = referenced(static_cast<CRVNXMLNode *>(node));
    if (child && m_children)
        m_children->remove(child);
    // The node comes back referenced even if it was not a child here, so the result does not tell
    // whether something was removed.
    return child;
}

void CRVNXMLNode::setTagName(const QString &name)
{
    m_name = name;
}

QString CRVNXMLNode::localName()
{
    return m_name;
}

void CRVNXMLNode::collectNamed(const QString &name, CRVNXMLNodeList *result) const
{
    // Depth first in document order: a match, then the matches below it.
    std::vector<std::pair<const CRVNXMLNode *, int>> stack {{this, 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        if (next >= node->childCount()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before emplace_back(), which may move the vector and invalidate
        // node and next; neither is used after it.
        CRVNXMLNode *child = node->childAt(next++);
        if (child->m_name == name) {
            result->appendNode(child);
            stack.emplace_back(child, 0);
        }
    }
}

IRVNXMLNodeList *CRVNXMLNode::elementsByName(const QString &name)
{
    auto *result = new CRVNXMLNodeList(nullptr);
    result->AddRef();
    collectNamed(name, result);
    return result;
}

IRVNXMLNode *CRVNXMLNode::self()
{
    return referenced(this);
}

QString CRVNXMLNode::textContent()
{
    return text();
}

void CRVNXMLNode::setAttributeInt(const QString &name, int value)
{
    // A missing attribute is created, an existing one overwritten; digits and a sign need no
    // escaping.
    m_attributeStore.setValueAt(m_attributeStore.findOrAppend(name), QString::number(value));
}

void CRVNXMLNode::setAttribute(const QString &name, const QString &value)
{
    m_attributeStore.setValueAt(
        m_attributeStore.findOrAppend(name), xmlEscape(value, m_options & RVNXML_WRITE_LINEBREAK_REFS));
}

QString CRVNXMLNode::attribute(const QString &name, const QString &defaultValue)
{
    const int index = m_attributeStore.indexOf(name);
    // The default is returned as given and only when the attribute is missing; one with an empty
    // value gives the empty text.
    return index < 0 ? defaultValue
                     : xmlUnescape(m_attributeStore.valueAt(index), m_options & RVNXML_READ_LINEBREAK_REFS);
}

void CRVNXMLNode::reserved53() { }

QString CRVNXMLNode::nodeText()
{
    return text();
}

IRVNXMLDocument *CRVNXMLNode::ownerDocument()
{
    CRVNXMLDocument *document = ownerDocumentRaw();
    if (!document)
        return nullptr;
    // Referenced for the caller, who thereby keeps the document alive; the node itself does not.
    document->AddRef();
    return document;
}

IRVNXMLNode *CRVNXMLNode::asElement()
{
    return m_type == RVNXML_ELEMENT ? referenced(this) : nullptr;
}

bool CRVNXMLNode::isElement()
{
    return m_type == RVNXML_ELEMENT;
}

bool CRVNXMLNode::reserved58()
{
    return false;
}

IRVNXMLNode *CRVNXMLNode::parent()
{
    return parentNode();
}

void CRVNXMLNode::setNodeText(const QString &text)
{
    setText(text);
}

IRVNXMLNode *CRVNXMLNode::firstChild()
{
    return childCount() ? referenced(childAt(0)) : nullptr;
}

IRVNXMLNode *CRVNXMLNode::lastChild()
{
    const int n = childCount();
    return n ? referenced(childAt(n - 1)) : nullptr;
}

void CRVNXMLNode::removeAttribute(const QString &name)
{
    m_attributeStore.removeAt(m_attributeStore.indexOf(name));
}

IRVNXMLNodeAttribute *CRVNXMLNode::setAttributeNode(IRVNXMLNodeAttribute *attribute)
{
    if (!attribute)
        return nullptr;
    // The passed attribute is not adopted: its name and text are copied into this node's own
    // entry, which is returned. Later changes to the argument have no effect here.
    CRVNXMLNodeAttribute *own = m_attributeStore.objectAt(m_attributeStore.findOrAppend(attribute->name()), m_options);
    own->setText(attribute->text());
    own->AddRef();
    return own;
}

IRVNXMLNode *CRVNXMLNode::childNamed(const QString &name)
{
    for (int i = 0; i < childCount(); ++i) {
        CRVNXMLNode *child = childAt(i);
        // Compared exactly and without regard to node type, so "#text" finds the first text child
        // bearing that name.
        if (child->m_name == name)
            return referenced(child);
    }
    return nullptr;
}

QString CRVNXMLNode::toJson()
{
    return QString();
}

void CRVNXMLNode::fromJson(const QString &) { }
