// Folders the operating system gives a program, without Qt (the operation recorder links this).
// Paths use "/" and are UTF-8.
#pragma once

#include <string>

namespace platform {

// The user's application-data folder: $XDG_DATA_HOME when it is an absolute path, else
// "$HOME/.local/share"; empty when neither can be found. No trailing "/".
std::string userDataFolder();
// The temporary folder: $TMPDIR, else "/tmp"; always ends in "/".
std::string temporaryFolder();

} // namespace platform
