// Opens a file or a web address with the desktop's handler (the Windows shell's "open" verb
// in the design). Every caller goes through here, so tests capture what would open.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a local path or a URL; false when the desktop has no handler or refuses it. A local
// file whose type no installed application opens is refused here, before anything starts: the
// desktop's opener would otherwise start, find nothing and say nothing. The opener (xdg-open)
// starts as startDetached starts a program: a session of its own, standard streams only, every
// signal at its default. A target that begins with "-" is a file's name, never an option of the
// opener.
bool shellOpen(const QString &target);

// Whether an installed application declares that it opens files of the type of the file at
// path (its MIME type or one it derives from): the desktop entries in the "applications"
// folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, and the added associations of the
// "mimeapps.list" files there and in $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS.
bool desktopHasApplicationFor(const QString &path);

// Test seam: while set, shellOpen hands the target to the handler instead of the desktop and
// returns its answer. Null restores the desktop.
using ShellOpenHandler = std::function<bool(const QString &target)>;
void setShellOpenHandler(ShellOpenHandler handler);

} // namespace platform
