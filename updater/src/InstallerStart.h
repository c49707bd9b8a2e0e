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

// Gives the file's owner read, write and execute rights and takes write away from everyone
// else; false when it is no regular file or cannot be changed. runExe and runFile do it first.
bool makeOwnerExecutable(const std::wstring &path);

// path: the file to start, in the version folder the updater checked (the user's own, closed to
// everybody else), started by that path, so that the installer finds the files beside it through
// its own name. file: when not -1, an open descriptor of that file (the one that was checked);
// its mode is set through it. False when nothing started: the caller tells the user.
bool runExe(const std::wstring &path, int file = -1);
bool runMsi(const std::wstring &path, int file = -1);
bool runFile(const std::wstring &path, int file = -1);

// Test seam: while set, each start hands kind and path to the hook instead of starting anything
// and returns its answer. Null restores real starts.
void setInstallerStartHook(std::function<bool(InstallerKind kind, const std::wstring &path)> hook);

} // namespace hopvane
