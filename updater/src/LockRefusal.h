// What the updater tells the user when it cannot make its single-run lock: the folders the
// named locks are tried in, in their order, why each could not take it, and what to do.
#pragma once

#include <string>

namespace hopvane {

// In the user's words; names the runtime, data and temporary folders as the environment gives them.
std::wstring noLockText();

} // namespace hopvane
