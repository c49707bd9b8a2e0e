/*
 * Wraps node calls so that lookups can be chained without null tests: most calls on a null pointer
 * yield a null or empty result, which the next call accepts in turn. The interface returns nodes
 * and lists with a reference already added for the caller, so they are wrapped with false to take
 * that reference over instead of adding another.
 */
#include "IRVNXMLNodePtr.h"

QString IRVNXMLNodePtr::name() const
{
    return isNull() ? QString() : get()->nodeName();
}

QString IRVNXMLNodePtr::attribute(const QString &name, const QString &defaultValue) const
{
    // A null node gives an empty string here, not defaultValue.
    return isNull() ? QString() : get()->attribute(name, defaultValue);
}

IRVNXMLNodeListPtr IRVNXMLNodePtr::childNodes() const
{
    return isNull() ? IRVNXMLNodeListPtr() : IRVNXMLNodeListPtr(get()->childNodes(), false);
}

IRVNXMLNodePtr IRVNXMLNodePtr::childNode(const QString &name) const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->childNode(name), false);
}

IRVNXMLNodePtr IRVNXMLNodePtr::nextSiblingNamed(const QString &name) const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->nextSiblingNamed(name), false);
}

IRVNXMLNodePtr IRVNXMLNodePtr::appendChild(const IRVNXMLNodePtr &node) const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->appendChild(node.get()), false);
}

IRVNXMLNodePtr IRVNXMLNodePtr::removeChild(const IRVNXMLNodePtr &node) const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->removeChild(node.get()), false);
}

IRVNXMLNodePtr IRVNXMLNodePtr::parent() const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->parent(), false);
}

bool IRVNXMLNodePtr::hasChildNodes() const
{
    return !isNull() && get()->hasChildNodes();
}

bool IRVNXMLNodePtr::hasAttribute(const QString &name) const
{
    return get()->hasAttribute(name);
}

QString IRVNXMLNodePtr::nodeName() const
{
    return get()->nodeName();
}

void IRVNXMLNodePtr::setNodeName(const QString &name) const
{
    get()->setNodeName(name);
}

void IRVNXMLNodePtr::setAttribute(const QString &name, const QString &value) const
{
    get()->setAttribute(name, value);
}

void IRVNXMLNodePtr::setAttributeInt(const QString &name, int value) const
{
    get()->setAttributeInt(name, value);
}

IRVNXMLNodePtr IRVNXMLNodePtr::cloneNode(bool deep) const
{
    return IRVNXMLNodePtr(get()->cloneNode(deep), false);
}

IRVNXMLNodePtr findChildNode(const IRVNXMLNodePtr &node, const QString &name)
{
    if (node.isNull())
        return IRVNXMLNodePtr();
    // The empty name asks for the first child of whatever kind, then for each following element.
    for (IRVNXMLNodePtr child = node.childNode(QString()); !child.isNull(); child = child.nextSiblingNamed(QString())) {
        // That first child may be text or a comment, so its kind is checked before its name;
        // "Item" matches "item".
        if (child->isElement() && equalNamesIgnoringCase(child.name(), name))
            return child;
    }
    return IRVNXMLNodePtr();
}
