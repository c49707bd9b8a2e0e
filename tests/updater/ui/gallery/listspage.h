// The gallery's page of lists, combos, sliders, tiles, child layouts and trees.
#pragma once

#include "UIContainer.h"
#include "UIManager.h"

#include <QString>

namespace DuiLib {
class CComboUI;
class CListUI;
class CTreeViewUI;
} // namespace DuiLib

struct ListsPage
{
    DuiLib::CListUI *list = nullptr;
    DuiLib::CComboUI *combo = nullptr;
    DuiLib::CTreeViewUI *tree = nullptr;
};

// Writes the page's images into the skin folder and fills the root.
ListsPage fillListsPage(const QString &skinFolder, DuiLib::CWindowManagerUI &m, DuiLib::CContainerUI *root);
// Once the window is shown: a hot row, a checked branch, a selected node and the open drop-down.
void showListsPageStates(ListsPage &page);
