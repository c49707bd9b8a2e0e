// What the updater tells the user when it cannot make its single-run lock: each folder it tried,
// in order, what it met there and what to do about that.
#pragma once

#include "NamedMutex.h"

#include <string>
#include <vector>

namespace hopvane {

// In the user's words, from the attempts of the create() that failed.
std::wstring noLockText(const std::vector<platform::LockFolderAttempt> &attempts);

} // namespace hopvane
