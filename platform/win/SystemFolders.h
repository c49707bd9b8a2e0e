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
// The documents folder shared by all users of the machine: $YDK_COMMON_DOCUMENTS_DIR, else
// "/var/tmp" (Linux has no such folder; that one is shared and survives a restart). No trailing "/".
std::string commonDocumentsFolder();
// The program folder: the override, else $YDK_PROGRAM_DIR (made absolute), else the running
// executable's folder; empty when none is known. No trailing "/". The Qt lookup delegates here.
std::string programDirectory();
// An empty text removes the override.
void setProgramDirectoryOverride(const std::string &folder);

} // namespace platform
