// Where the editing commands' operation records go. The recorder client lives in a higher
// library, so the application registers its writer here; without one nothing is recorded.
#pragma once

#include <QString>

#include <functional>

namespace YDKEditRecords {

// The first three of the record's texts: the logged-in user, the function caption and the
// command's own text; the rest stay empty.
using Writer = std::function<void(const QString &userName, const QString &function, const QString &subAction)>;
void setWriter(const Writer &writer);

// Writes one record for the logged-in user under the function "编辑表格".
void write(const QString &subAction);
// Writes one record for the logged-in user under another function caption (the workspace's
// table commands), without a sub-action.
void writeFunction(const QString &function);

} // namespace YDKEditRecords
