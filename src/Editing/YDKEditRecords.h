// Where the editing commands' operation records go. The recorder client and the logged-in
// user live in higher libraries, so the application registers the writer here; without one a
// command records nothing.
#pragma once

#include <QString>

#include <functional>

namespace YDKEditRecords {

// function: the record's function caption; subAction: the command's own text.
using Writer = std::function<void(const QString &function, const QString &subAction)>;
void setWriter(const Writer &writer);

// Writes one record under the function "编辑表格".
void write(const QString &subAction);

} // namespace YDKEditRecords
