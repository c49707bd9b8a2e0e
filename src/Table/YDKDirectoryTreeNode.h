// One node of a project's directory tree: a folder or a table. A node owns its children, kept
// in display order; the tree is held together by the children lists alone.
#pragma once

#include "GObjectList.h"
#include "YDKProjectRecords.h"

#include <QObject>

class YDKDirectoryTreeNode : public QObject
{
    Q_OBJECT
public:
    explicit YDKDirectoryTreeNode(QObject *parent = nullptr);
    ~YDKDirectoryTreeNode() override;

    // Copies with the node-info rule: displayName becomes the source's nodeName.
    void setInfo(const YDKDirectoryTreeNodeInfo &info) { m_info = info; }
    YDKDirectoryTreeNodeInfo &info() { return m_info; }
    const YDKDirectoryTreeNodeInfo &info() const { return m_info; }

    int childCount() const { return m_children.count(); }
    // Null for an index outside 0..childCount()-1.
    YDKDirectoryTreeNode *child(int index) const;
    // A negative index appends; returns the node's position, -1 when it is not in the list.
    int insertChild(int index, YDKDirectoryTreeNode *node);
    int appendChild(YDKDirectoryTreeNode *node);
    // Exchange sort by orderIndex here and in every descendant.
    void sortChildren();

private:
    GObjectList<YDKDirectoryTreeNode> m_children;
    YDKDirectoryTreeNodeInfo m_info;
};
