/*
 * Keeps the ordered child list of a tree node and sorts whole subtrees by orderIndex. Inserting or
 * appending does not sort, so callers wanting that order must call sortChildren afterwards.
 */
#include "YDKDirectoryTreeNode.h"

#include <algorithm>

YDKDirectoryTreeNode::YDKDirectoryTreeNode(QObject *parent)
    : QObject(parent)
{
}

YDKDirectoryTreeNode::~YDKDirectoryTreeNode() = default;

YDKDirectoryTreeNode *YDKDirectoryTreeNode::child(int index) const
{
    return index >= 0 && index < m_children.count() ? m_children.at(index) : nullptr;
}

int YDKDirectoryTreeNode::insertChild(int index, YDKDirectoryTreeNode *node)
{
    if (index < 0 || index >= m_children.count())
        m_children.append(node);
    else
        m_children.insert(index, node);
    // Looks the position up again because an out-of-range index was turned into an append.
    for (int i = 0; i < m_children.count(); ++i) {
        if (m_children.at(i) == node)
            return i;
    }
    return -1;
}

int YDKDirectoryTreeNode::appendChild(YDKDirectoryTreeNode *node)
{
    m_children.append(node);
    return m_children.count() - 1;
}

void YDKDirectoryTreeNode::sortChildren()
{
    const int n = m_children.count();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            // Equal indexes are not swapped directly, yet may still change order: 2a, 2b, 1
            // becomes 1, 2b, 2a.
            if (m_children.at(j)->m_info.orderIndex < m_children.at(i)->m_info.orderIndex)
                m_children.swap(i, j);
        }
    }
    for (int i = 0; i < n; ++i)
        m_children.at(i)->sortChildren();
}
