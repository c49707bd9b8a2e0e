// Files of the user's own in folders other accounts may reach (the lock folders, the program
// folder's log, the updater's download folder), without Qt: never opened through a link, never
// waited on as a FIFO, judged on the descriptor. "The user" is the effective user throughout, as
// the system judges who may write.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// Opens name (a plain name, no "/") in folder (a descriptor) with flags (O_RDONLY, O_WRONLY or
// O_RDWR, optionally O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_NONBLOCK); a new file gets mode. Kept
// only when it is a regular file of the user's own that group and others may not write; O_TRUNC
// empties it only once it is known to be. Returns the descriptor (close-on-exec, blocking unless
// O_NONBLOCK was asked) or -1 with errno set: ELOOP for a link, EPERM for anything else that is
// not such a file (a FIFO is refused, never waited on), EINVAL for a name with a "/".
int openOwnFile(int folder, const std::string &name, int flags, mode_t mode = 0600);
// The same at a path.
int openOwnFile(const std::string &path, int flags, mode_t mode = 0600);

// Whom a lock file belongs to: the user alone (openOwnFile's rule, mode 0600), or every user of
// the machine (a lock in the program folder: another account's regular file is a lock too, opened
// read-only where the user may not write it; the user's own is made readable to all).
enum class LockFileOwner { User, Everyone };

// The lock file at path, made when missing; its descriptor (close-on-exec, O_NONBLOCK) is for
// flock. Anything else at its name (a link, a FIFO, for the user's lock another account's file or
// one others may write) is never opened: when the folder holding it is the user's own and no one
// else may write it, only the user could have put it there, so it is removed (the name, never a
// link's target) and the lock file made anew; elsewhere -1 with errno EPERM or ELOOP.
int openLockFile(const char *path, LockFileOwner owner = LockFileOwner::User);
inline int openLockFile(const std::string &path, LockFileOwner owner = LockFileOwner::User)
{
    return openLockFile(path.c_str(), owner);
}

} // namespace platform
