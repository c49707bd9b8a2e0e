// Reading the configuration's elements, shared by the sources of YDKCllConfig: the parsers, the
// measured values and the row and column edits all read cells the same way.
#pragma once

#include "IRVNXMLNodePtr.h"
#include "YDKCllConfig.h"

#include <QString>

namespace YDKCllConfigXml {

template<typename Text> int toInt(const Text &text)
{
    // Cell positions are short runs of digits: read those directly, the rest as QString does.
    const int n = text.size();
    const QChar *c = text.constData();
    const bool negative = n > 1 && c[0] == QLatin1Char('-');
    if (n > 0 && n - int(negative) <= 9) {
        int value = 0;
        int k = negative ? 1 : 0;
        for (; k < n; ++k) {
            const ushort u = c[k].unicode();
            if (u < '0' || u > '9')
                break;
            value = value * 10 + (u - '0');
        }
        if (k == n)
            return negative ? -value : value;
    }
    return text.toInt(nullptr, 10); // 0 when it is no integer
}

inline int intAttribute(const IRVNXMLNodePtr &node, const QString &name)
{
    return toInt(node.attribute(name));
}

// The sheet of a cell element; 0 for a missing element or attribute (an empty text reads 0).
inline int sheetOf(const IRVNXMLNodePtr &node)
{
    return intAttribute(node, QStringLiteral("sheet"));
}

inline bool isNamed(const IRVNXMLNodePtr &node, const QString &name)
{
    return equalNamesIgnoringCase(node.name(), name);
}

// A leaf is not asked for its list: that would make one.
inline int childCount(const IRVNXMLNodePtr &node)
{
    return node.hasChildNodes() ? node.childNodes().count() : 0;
}

// Calls f for every child element in document order. Text and comment nodes are skipped: they
// carry no cell, and a record built from one would point the key index at a non-element.
// Walks the child list by index: a sibling step looks its own place up first.
template<typename F> void forEachChild(const IRVNXMLNodePtr &node, F f)
{
    if (!node.hasChildNodes())
        return;
    const IRVNXMLNodeListPtr children = node.childNodes();
    const int count = children.count();
    for (int i = 0; i < count; ++i) {
        const IRVNXMLNodePtr child(children->item(i), false);
        if (child->isElement())
            f(child);
    }
}

inline YDKCllConfig::CellInfo cellInfo(const IRVNXMLNodePtr &node)
{
    return {
        node.name(), intAttribute(node, QStringLiteral("y")), intAttribute(node, QStringLiteral("x")), sheetOf(node)};
}

} // namespace YDKCllConfigXml
