// The running program's own file, without Qt (the operation recorder names its store after it).
#pragma once

#include <string>

namespace platform {

// Full path of the running executable, read from /proc/self/exe; empty when unreadable.
// The override, when set, is returned instead.
std::string executableFilePath();
// Tests name the host program with this; an empty text removes the override.
void setExecutableFilePathOverride(const std::string &path);

} // namespace platform
