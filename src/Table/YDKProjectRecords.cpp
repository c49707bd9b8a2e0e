/*
 * Copies directory node records field by field, with the copy constructor going through the
 * assignment so both follow one rule. A new field must be added to the list by hand, or copies
 * keep its default or old value.
 */
#include "YDKProjectRecords.h"

YDKDirectoryTreeNodeInfo::YDKDirectoryTreeNodeInfo(const YDKDirectoryTreeNodeInfo &other)
{
    *this = other;
}

YDKDirectoryTreeNodeInfo &YDKDirectoryTreeNodeInfo::operator=(const YDKDirectoryTreeNodeInfo &other)
{
    treeId = other.treeId;
    nodeName = other.nodeName;
    parentId = other.parentId;
    iconPath = other.iconPath;
    modelId = other.modelId;
    tableId = other.tableId;
    tableName = other.tableName;
    searchTag = other.searchTag;
    displayName = other.nodeName;
    orderIndex = other.orderIndex;
    treeType = other.treeType;
    tableCounter = other.tableCounter;
    visible = other.visible;
    marked = other.marked;
    notImported = other.notImported;
    return *this;
}
