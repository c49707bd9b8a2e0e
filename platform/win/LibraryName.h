// Shared libraries named as Windows DLLs in the design ("VKPEngine.dll", "Pondrel.dll") are
// built as Linux shared objects; this is the one rule that maps the names.
#pragma once

#include <QString>

namespace platform {

// "Pondrel.dll" -> "libPondrel.so", "dir/VKPEngine.dll" -> "dir/libVKPEngine.so".
// A name without the ".dll" extension (any case) is returned unchanged.
QString libraryFileName(const QString &windowsName);

} // namespace platform
