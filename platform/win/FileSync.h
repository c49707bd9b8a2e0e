// Durability and writer detection for files written in one step (temporary file, then
// rename): flushing a file and its folder to disk, and an advisory lock a writer holds on its
// temporary file so that a clean-up never removes a file another process is still writing.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Flushes an open file's data to disk. false when the system refuses.
bool syncFileHandle(int handle);
// The size of an open file as the file system holds it; -1 when it cannot be asked.
qint64 fileSizeOf(int handle);
// Closes a second handle of an open file: a file system that writes on close (a network one)
// reports there what it could not write, while the file stays open under the first handle and
// keeps its mark. false when the system reported a failure (errno says which).
bool closeReported(int handle);
// Flushes the folder's entries (a rename done in it) to disk. false when it cannot be opened
// or the system refuses.
bool syncFolder(const QString &folder);
// Marks the open file as being written until its handle is closed or the process ends.
bool markBeingWritten(int handle);
// true while some process holds the mark on the file.
bool isBeingWritten(const QString &path);

// A folder held by a descriptor: a file made in it stays reachable wherever the folder is moved
// or whatever takes its place at its path. -1 when it cannot be opened.
int openFolderHandle(const QString &folder);
void closeFolderHandle(int folder);
// Which file an open handle is: its device and its number there.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
};
FileIdentity identityOf(int handle);
// What became of a removal through a folder's descriptor.
enum class Removal {
    Removed,
    Missing, // nothing at the name
    OtherFile, // another file stands at the name: it stays
    Failed, // the system refused (errno says why)
};
// Removes the entry name of the folder when it is still the file of that identity.
Removal removeFromFolder(int folder, const QString &name, const FileIdentity &identity);
// Flushes the entries of a folder held by a descriptor (O_PATH will do) to disk.
bool syncFolderHandle(int folder);
// true while some process holds the mark on the regular file at name in the folder; a link
// there is not followed.
bool isBeingWrittenIn(int folder, const QString &name, FileIdentity *identity = nullptr);
// The names in a folder held by a descriptor (not "." and ".."), read through a copy of it, so
// the listing is of the folder held whatever its path leads to now.
QStringList namesIn(int folder);

} // namespace platform
