// Opens a file or a web address with the desktop's handler (the Windows shell's "open" verb
// in the design). Every caller goes through here, so tests capture what would open.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a local path or a URL; false when the desktop has no handler or refuses it.
bool shellOpen(const QString &target);

// Test seam: while set, shellOpen hands the target to the handler instead of the desktop and
// returns its answer. Null restores the desktop.
using ShellOpenHandler = std::function<bool(const QString &target)>;
void setShellOpenHandler(ShellOpenHandler handler);

} // namespace platform
