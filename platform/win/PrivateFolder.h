// Folders of the current user's own below the system's temporary folder, for files nobody else
// may read or replace (a table's plain document while it is being saved).
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// <temp>/<prefix>-<user id> by the Qt-free platform::privateTempFolder: created with mode 0700,
// or reused when it already is a folder (not a link) of the current user closed to everybody
// else. When that name is taken by anything else, an earlier <temp>/<prefix>-<user id>-XXXXXX of
// ours is reused or a fresh one made, so no file or folder of another user can stop the caller.
// Empty only when the temporary folder refuses both (platform::privateFolder).
QString privateTempFolder(const QString &prefix);

// Whether the path is a folder (not a link) that belongs to the current (effective) user and
// that group and others can neither read, write nor enter.
bool isPrivateFolder(const QString &path);

// The temporary folder those folders are made in ($TMPDIR, else "/tmp", as given: Qt's
// QDir::tempPath() resolves links and is empty for a missing folder), without a trailing "/".
QString privateTempParent();

// Every private folder of the prefix that belongs to the current user: the fixed one and the
// fresh ones made when it was taken.
QStringList privateTempFolders(const QString &prefix);

} // namespace platform
