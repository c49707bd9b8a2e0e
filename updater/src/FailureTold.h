// Which offered version's failure the user was told of: a hidden run (the program's start) tells
// the user once per offered version why its update cannot be downloaded or installed, so an update
// that fails at every start does not interrupt every start. Kept as one line in the updater's
// folder of this user. Beside it, the version whose download the network cut: a cut is retried at
// the next start without a word and told only when it comes again.
#pragma once

#include <string>

namespace hopvane {

// Whether the user was told why the update to version failed; false when nothing is kept (no
// folder of the user's own): then the user is told again rather than never.
bool failureToldOf(const std::wstring &version);
// Keeps version as the one whose failure the user was told of.
void rememberFailureTold(const std::wstring &version);

// Whether an earlier run's download of version was cut; false when nothing is kept.
bool downloadCutBefore(const std::wstring &version);
// Keeps version as the one whose download was cut.
void rememberDownloadCut(const std::wstring &version);
// A download that completed: the next cut is a first one again.
void forgetDownloadCut();

} // namespace hopvane
