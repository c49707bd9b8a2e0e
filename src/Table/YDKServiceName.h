// Names that come from a service (table, template, project, user and relation ids, template and
// file names) before they become part of a path: the one plain-name rule, for Qt texts.
#pragma once

#include <QString>

namespace YDKServiceName {

// Whether the name passes the plain-name rule (names::isPlainName).
bool isPlain(const QString &name);

// isPlain, with one log line naming the operation when the name is refused. The caller then
// returns its failure value and touches no file under the name.
bool accept(const QString &name, const char *operation);

} // namespace YDKServiceName
