// The item data roles that project-tree, template-tree and division-tree items carry.
#pragma once

#include <Qt>

enum ProjTreeRole {
    NodeIdRole = Qt::UserRole, // 256
    NodeNameRole = 257,
    TemplateIdRole = 258,
    TableIdRole = 259,
    TableNameRole = 260,
    IsTableRole = 261,
    ParentIdRole = 262,
    OrderIndexRole = 263,
    TreeTypeRole = 264, // 3 and 4 are folder kinds
    SearchTagRole = 265,
    TableCounterRole = 266,
    // The complete stored name of a construction-log table, whose text shows only the part
    // after "@@@".
    AtNameRole = 356,
    // Depth below the project tree's top-level item, counted at the first depth step.
    DepthRole = 1255,
    // Items of a project work's division tree.
    DivisionIdRole = 1001,
    DivisionParentIdRole = 1002,
    DivisionFloodTypeRole = 1012,
};
