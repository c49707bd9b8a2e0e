// Counted pointer to an XML node, with the shortcuts the configuration code uses. The
// members marked "null-safe" answer an empty result for a null pointer; the others need a
// node.
#pragma once

#include "GInterfacePtr.h"
#include "IRVNXML.h"
#include "IRVNXMLNodeListPtr.h"

class IRVNXMLNodePtr : public GInterfacePtr<IRVNXMLNode>
{
public:
    using GInterfacePtr::GInterfacePtr;

    // Null-safe.
    QString name() const;
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    IRVNXMLNodeListPtr childNodes() const;
    IRVNXMLNodePtr childNode(const QString &name) const;
    IRVNXMLNodePtr nextSiblingNamed(const QString &name) const;
    IRVNXMLNodePtr appendChild(const IRVNXMLNodePtr &node) const;
    IRVNXMLNodePtr removeChild(const IRVNXMLNodePtr &node) const;
    IRVNXMLNodePtr parent() const;
    bool hasChildNodes() const;

    // Need a node.
    bool hasAttribute(const QString &name) const;
    QString nodeName() const;
    void setNodeName(const QString &name) const;
    void setAttribute(const QString &name, const QString &value) const;
    void setAttributeInt(const QString &name, int value) const;
    IRVNXMLNodePtr cloneNode(bool deep) const;
};

// The first child element of node whose name equals name ignoring case; null when node is
// null or nothing matches.
IRVNXMLNodePtr findChildNode(const IRVNXMLNodePtr &node, const QString &name);

// Whether two names are equal ignoring case, exactly as QString::compare with
// Qt::CaseInsensitive tells; names of other lengths or plain ASCII ones are told apart without
// a call into the library. Inline: the configuration compares names at every element it reads.
inline bool equalNamesIgnoringCase(const QString &a, const QString &b)
{
    // Case folding maps each UTF-16 unit to one unit, so names of other lengths never match.
    const int n = a.size();
    if (n != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (int i = 0; i < n; ++i) {
        const ushort c = x[i].unicode();
        const ushort d = y[i].unicode();
        if (c == d)
            continue;
        if (c >= 0x80 || d >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const ushort lower = c | 0x20;
        if (lower != (d | 0x20) || lower < 'a' || lower > 'z')
            return false;
    }
    return true;
}
