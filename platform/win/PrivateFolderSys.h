// Folders of the current user's own inside a folder that others can write too (the temporary
// folder, the shared documents folder), without Qt: files in them can be neither read nor
// planted nor replaced by another user.
#pragma once

#include <string>

namespace platform {

// <parent>/<name>: made with mode 0700, or reused when it already is a folder (not a link) of
// the current user closed to everybody else. When that name is taken by anything else, an
// earlier <parent>/<name>-XXXXXX of ours is reused, or a fresh one made, so no file or folder of
// another user can stop the caller. Empty only when the parent refuses both.
std::string privateFolder(const std::string &parent, const std::string &name);

// <temporary folder>/<prefix>-<user id> by privateFolder: the temporary folder is shared with
// other accounts when $TMPDIR is unset. Empty when it refuses. The one road to a private
// temporary folder; platform::privateTempFolder(QString) delegates here.
std::string privateTempFolder(const std::string &prefix);
// <prefix>-<effective user id>: the name of a folder of the user's own in a folder other accounts
// share (the one privateTempFolder tries first, the updater's in the shared documents folder).
std::string userFolderName(const std::string &prefix);

// Whether the path is a folder (not a link) that belongs to the current (effective) user and that
// group and others can neither read, write nor enter.
bool isPrivateFolder(const std::string &path);

} // namespace platform
