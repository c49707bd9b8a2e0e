// The participating units a contact can belong to: their type names, the keys of their unit-name
// tags, the roles each offers, and their unit-name lists in the project's details.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct YDKProjectDetails;

namespace YDKContactUnits {

// The eight unit types in the order the editor offers them.
QStringList unitTypes();
// "construction-company" for "施工单位" ...; empty for any other text.
QString typeKey(const QString &unitType);
// The roles a unit type offers; one empty role for any other text.
QStringList roles(const QString &unitType);
// The prefix of a new contact's tag for a role ("project-manager" for 项目经理), empty for a
// role the table filling has no tag key for.
QString roleTagKey(const QString &role);

// The three parallel lists of a unit type in the details; all null for any other text.
struct UnitLists
{
    QStringList *names = nullptr;
    QStringList *tags = nullptr;
    QList<bool> *changed = nullptr;
};
UnitLists unitLists(YDKProjectDetails &details, const QString &unitType);
QStringList unitNames(const YDKProjectDetails &details, const QString &unitType);

} // namespace YDKContactUnits
