// The registry of the design as a typed, file-backed store: keys named with "\" below a root,
// compared without regard to case, holding DWORD and string values ("" is the default value).
// User-side roots live in one file per user ($XDG_CONFIG_HOME/YDK/registry, overridden by
// YDK_REGISTRY_FILE); every change reads, edits and atomically rewrites that file under a file
// lock, so processes writing at once lose nothing. The machine root is read-only: its keys come
// from the defaults file that ships in the program folder (machineRegistryFilePath()), and every
// change to it is refused with REG_ACCESS_DENIED. No Qt: the recorder and the updater use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot {
    ClassesRoot, // HKEY_CLASSES_ROOT
    CurrentUser, // HKEY_CURRENT_USER
    LocalMachine, // HKEY_LOCAL_MACHINE, read-only
};

// The per-user class root lies below HKEY_CURRENT_USER.
constexpr const char *userClassesKey = "Software\\Classes";

enum class RegistryType { String, Dword };

struct RegistryValue
{
    RegistryType type = RegistryType::String;
    std::string string;
    std::uint32_t dword = 0;
};

// Results as the system registry gives them.
constexpr long REG_SUCCESS = 0;
constexpr long REG_FILE_NOT_FOUND = 2;
constexpr long REG_ACCESS_DENIED = 5;
constexpr long REG_WRITE_FAULT = 29;
constexpr long REG_INVALID_PARAMETER = 87;

// Creates the key and any missing parent; an existing key is kept.
long registryCreateKey(RegistryRoot root, const std::string &path);
// REG_SUCCESS when the key exists, else REG_FILE_NOT_FOUND.
long registryOpenKey(RegistryRoot root, const std::string &path);
long registryQueryValue(RegistryRoot root, const std::string &path, const std::string &name, RegistryValue *value);
// Creates the key when missing.
long registrySetValue(RegistryRoot root, const std::string &path, const std::string &name, const RegistryValue &value);
long registryDeleteValue(RegistryRoot root, const std::string &path, const std::string &name);
// Removes the key with every subkey.
long registryDeleteKey(RegistryRoot root, const std::string &path);
// Names of the direct subkeys or of the values, in sorted order.
long registryEnumKeys(RegistryRoot root, const std::string &path, std::vector<std::string> *names);
long registryEnumValues(RegistryRoot root, const std::string &path, std::vector<std::string> *names);

// The file in use for the user-side roots.
std::string registryFilePath();
// The machine root's defaults, in the same format: "machine.registry" in the program folder.
// A missing file is an empty machine root.
std::string machineRegistryFilePath();

// Test seam: while set, every change asks it first (operation "create", "set", "delete value",
// "delete key", and the key path); true makes that change fail with REG_WRITE_FAULT.
using RegistryFailureHook = std::function<bool(const std::string &operation, const std::string &path)>;
void setRegistryFailureHook(RegistryFailureHook hook);

} // namespace platform
