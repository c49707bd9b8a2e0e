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

// Whom a lock file belongs to: the user alone (openOwnFile's rule, but readable to all), or every
// user of the machine (a lock in the program folder: another account's regular file is a lock
// too, opened read-only where the user may not write it).
enum class LockFileOwner { User, Everyone };

// The lock file at path, made when missing; its descriptor (close-on-exec, O_NONBLOCK) is for
// flock. Only a regular file with one name is a lock (for the user's lock, one of the user's own
// that no one else may write; it may have lost its write bit). A lock a start holds always counts
// as held, whatever stands at its name: a file given a second name, another owner or a lost write
// bit is looked at (opened read-only, locked without waiting) and, held, gives errno EWOULDBLOCK.
// Anything else at the name (a link, a FIFO, a folder, a file with a second name, for the user's
// lock another account's file) is never followed, waited on nor changed. The folder of path is
// opened once and everything after is done through it: when that folder is the user's own and no
// one else may write it, only the user could have put the entry there, so when no start holds it
// it is removed (the name, never a link's target; a folder only when empty, else the folder is
// locked in the lock's place) and the lock file made anew, one start at a time and only while the
// name still leads to what was judged; elsewhere -1 with errno EPERM, ELOOP or EISDIR. errno
// EWOULDBLOCK also while another start is replacing such an entry. A lock of the user's own is
// made readable to all (mode 0644), whatever the umask, so every account can tell it is held.
int openLockFile(const char *path, LockFileOwner owner = LockFileOwner::User);
inline int openLockFile(const std::string &path, LockFileOwner owner = LockFileOwner::User)
{
    return openLockFile(path.c_str(), owner);
}

// openLockFile, then flock(operation) (LOCK_SH or LOCK_EX, with LOCK_NB not waiting for a holder
// nor for another start's repair); the lock is kept only while its name still leads to the file
// locked, else it is taken anew, a few times at most. Returns the locked descriptor, or -1 with
// errno: EWOULDBLOCK while another holds it, EBUSY when the name kept changing, else
// openLockFile's or flock's.
int takeLockFile(const char *path, LockFileOwner owner, int operation);

// Whether a start holds what stands at path, by the rule above (a file or folder there locked by
// another, whatever its names, owner or mode); looked at without waiting, never following a link
// nor opening a FIFO. False when it cannot be told (no reading allowed).
bool isLockHeld(const char *path);

// Test seam: the steps at which another start or another account could change a lock's name. A
// test acts there (on folder, the descriptor of the lock's folder), so no timing decides what a
// start meets.
enum class LockStep {
    Judged, // a strange entry at the name was judged, before it is removed
    Locked, // the lock file was locked, before its name is looked at
};
using LockStepHook = void (*)(LockStep step, int folder, const char *name);
void setLockStepHook(LockStepHook hook);

} // namespace platform
