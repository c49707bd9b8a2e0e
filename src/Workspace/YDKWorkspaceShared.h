// Names and small helpers that several of the workspace's sources use: one definition each.
#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;
class QWidget;
class YDKProject;
namespace ribbon {
class RibbonBar;
class RibbonGroup;
} // namespace ribbon

namespace workspace {

// Ribbon pages by position.
constexpr int kStartPage = 0;
constexpr int kTablePage = 2;
// The tree type of a folder the user made.
constexpr int kUserFolder = 3;
// The table control's search call, and a bound on how often one search calls it.
constexpr const char *kFind = "Find(QString, int, int, int, int)";
constexpr int kMaxFindCalls = 100000;

// The search tag of the request form's table.
extern const QString kRequestFormTag;
extern const QString kFolderCreateFailed;

// The group at groupIndex of the ribbon page at pageIndex; null when either is missing.
ribbon::RibbonGroup *groupOf(ribbon::RibbonBar *bar, int pageIndex, int groupIndex);
// The node's stored name; empty for null.
QString nodeName(const QTreeWidgetItem *item);
// Parent first, top-level item last; empty for null.
QList<QTreeWidgetItem *> ancestorsOf(const QTreeWidgetItem *item);
// Today as yyyy-MM-dd, as table names carry it.
QString today();
// A table of the project's own (not an imported file), which a search looks into.
bool isTableCandidate(const QTreeWidgetItem *item);
// The project's id; empty without a project or its data.
QString projectIdOf(YDKProject *project);
// Keeps a dialog above its owner without a task-bar entry of its own.
void addToolFlag(QWidget *w);

} // namespace workspace
