// Durability and writer detection for files written in one step (temporary file, then
// rename): flushing a file and its folder to disk, and an advisory lock a writer holds on its
// temporary file so that a clean-up never removes a file another process is still writing.
#pragma once

#include <QString>

namespace platform {

// Flushes an open file's data to disk. false when the system refuses.
bool syncFileHandle(int handle);
// Flushes the folder's entries (a rename done in it) to disk. false when it cannot be opened
// or the system refuses.
bool syncFolder(const QString &folder);
// Marks the open file as being written until its handle is closed or the process ends.
bool markBeingWritten(int handle);
// true while some process holds the mark on the file.
bool isBeingWritten(const QString &path);

} // namespace platform
