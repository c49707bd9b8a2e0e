// The running program's file and folder. Every program-folder file (projects, templates,
// ini files, keys) lives below programFolder(); tests and the local run move it to a scratch
// folder with setProgramFolderOverride() or the environment variable YDK_PROGRAM_DIR.
#pragma once

#include <QString>

namespace platform {

// The separator every path this system builds uses.
constexpr QChar pathDelimiter()
{
    return QLatin1Char('/');
}
// The other separator that path parsing also accepts (paths of the Windows design).
constexpr QChar altPathDelimiter()
{
    return QLatin1Char('\\');
}

// Full path of the running program file, inside the (possibly overridden) program folder.
QString programFilePath();
// The program folder, without a trailing separator.
QString programFolder();
// An empty text removes the override; the environment variable then applies again.
void setProgramFolderOverride(const QString &folder);

} // namespace platform
