// Starts the installer a package carries, by the kind of its file: a program directly (the
// shell's open when that fails), an installer database through "msiexec", anything else as a
// program too, else through the desktop's open. A program and a file of another kind are made
// executable by their owner first; an installer database is left as it is, since "msiexec" only
// reads it. Every start is detached: the updater ends while the installer runs.
#pragma once

#include <functional>
#include <string>

namespace hopvane {

enum class InstallerKind { Exe, Msi, File };

// Why a system refused to start an installer, as the user can act on it.
enum class StartRefusal {
    None, // started, or nothing known
    NoExecFileSystem, // its file system forbids running programs (mounted noexec)
    MissingInterpreter, // its "#!" line names a program this system lacks
    NotExecutable, // it has no execute right and cannot be given one
    OtherSystem, // a program for another system or processor, or no program format at all
    Other,
};

struct StartFailure
{
    StartRefusal cause = StartRefusal::None;
    int error = 0; // the system's reason (errno of the start)
    // The interpreter (MissingInterpreter); what the file is (OtherSystem), as the predicate of a
    // sentence in the user's words ("是 Windows 程序").
    std::wstring detail;
};

// What the failed start of the file at path (UTF-8) met, from the system's reason and the file.
StartFailure judgeStartFailure(const std::string &path, int error);
// The system's reason as the log gives it: its errno name and text ("EACCES Permission denied").
std::string systemReason(int error);

// Gives the file's owner read, write and execute rights and takes write away from everyone
// else; false when it is no regular file or cannot be changed. runExe and runFile do it first.
bool makeOwnerExecutable(const std::wstring &path);

// path: the file to start, in the version folder the updater checked (the user's own, closed to
// everybody else), started by that path, so that the installer finds the files beside it through
// its own name. file: when not -1, an open descriptor of that file (the one that was checked);
// its mode is set through it. False when nothing started: the caller tells the user, by
// failure when given (what the program's own start met; left empty under the test hook).
bool runExe(const std::wstring &path, int file = -1, StartFailure *failure = nullptr);
bool runMsi(const std::wstring &path, int file = -1);
bool runFile(const std::wstring &path, int file = -1, StartFailure *failure = nullptr);

// Test seam: while set, each start hands kind and path to the hook instead of starting anything
// and returns its answer. Null restores real starts.
void setInstallerStartHook(std::function<bool(InstallerKind kind, const std::wstring &path)> hook);

} // namespace hopvane
