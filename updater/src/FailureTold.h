// Which offered version's failure the user was told of: a hidden run (the program's start) tells
// the user once per offered version why its update cannot be downloaded or installed, so an update
// that fails at every start does not interrupt every start. Kept as one line in the updater's
// folder of this user.
#pragma once

#include <string>

namespace hopvane {

// Whether the user was told why the update to version failed; false when nothing is kept (no
// folder of the user's own): then the user is told again rather than never.
bool failureToldOf(const std::wstring &version);
// Keeps version as the one whose failure the user was told of.
void rememberFailureTold(const std::wstring &version);

} // namespace hopvane
