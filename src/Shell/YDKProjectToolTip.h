// The tool tip of a row of the backstage project lists, where row i shows record i of the
// project manager's list: the project's name, and for the open project the name its details
// carry on the service (it may have been renamed there since the list was read).
#pragma once

#include <QString>

class QModelIndex;

// The tip for the row, empty for an index without a model, a negative row or column, or a
// row beyond the list. Asks the service for the open project's details.
QString projectToolTipText(const QModelIndex &index);
// Shows the row's tip at the mouse cursor; an empty tip shows nothing.
void showProjectToolTip(const QModelIndex &index);
