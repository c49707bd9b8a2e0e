// Starts the installer a package carries, by the kind of its file: a program directly (the
// shell's open when that fails), an installer database through "msiexec", anything else through
// the desktop's open. Every start is detached: the updater ends while the installer runs.
#pragma once

#include <functional>
#include <string>

namespace hopvane {

enum class InstallerKind { Exe, Msi, File };

bool runExe(const std::wstring &path);
bool runMsi(const std::wstring &path);
bool runFile(const std::wstring &path);

// Test seam: while set, each start hands kind and path to the hook instead of starting anything
// and returns its answer. Null restores real starts.
void setInstallerStartHook(std::function<bool(InstallerKind kind, const std::wstring &path)> hook);

} // namespace hopvane
