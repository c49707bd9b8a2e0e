/*
 * Keeps registry keys as a sorted map of lower-case full paths, loaded from a text file at the
 * start of an operation and discarded at its end, so nothing is cached between calls. The public
 * functions turn root and path into one full path and pass a lambda down. Changes refuse the
 * machine root, ask the failure hook, then run in transact, which rewrites the file if the lambda
 * reports a change. Reads go through inspect, which uses transact for the user-side roots and a
 * plain parse for the machine root.
 */
#include "Registry.h"

#include "SystemFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

struct NamedValue
{
    // Spelling as first set, while the map key beside it is lower case; enumeration returns this
    // one.
    std::string name;
    RegistryValue value;
};

struct Key
{
    std::string name; // full path as first written, root included
    std::map<std::string, NamedValue> values; // by lower-case name
};

using Store = std::map<std::string, Key>; // by lower-case full path

std::mutex hookMutex;
// Guarded by hookMutex, for both the call and the replacement.
RegistryFailureHook failureHook;
// Serialises this process's threads; the file lock serialises processes.
std::mutex storeMutex;

// Folds ASCII letters only and leaves other bytes, such as UTF-8 sequences, as they are. The
// length stays the same, which registryEnumKeys needs when it cuts a name by the length of a
// lower-case path.
std::string lower(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// "HKEY_...\a\b" with empty parts dropped; empty when the path is only separators.
std::string fullPath(RegistryRoot root, const std::string &path)
{
    std::string out = root == RegistryRoot::ClassesRoot ? "HKEY_CLASSES_ROOT"
        : root == RegistryRoot::LocalMachine            ? "HKEY_LOCAL_MACHINE"
                                                        : "HKEY_CURRENT_USER";
    std::string part;
    // The added separator flushes the last part, so "Software//YDK" under CurrentUser gives
    // "HKEY_CURRENT_USER\Software\YDK". A path without parts gives the bare root name, which
    // registryDeleteKey recognises by its missing backslash.
    for (char c : path + '\\') {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                out += '\\' + part;
            part.clear();
        } else {
            part += c;
        }
    }
    return out;
}

// The hook runs with hookMutex held, so it must not replace the hook or change a user-side key
// itself: either would lock the same mutex again.
bool hookRefuses(const char *operation, const std::string &path)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    return failureHook && failureHook(operation, path);
}

// Line breaks become \n and \r in the text because parse reads line by line; a raw one would split
// a value in two.
std::string escape(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; pos ends after the closing quote.
bool unescape(const std::string &line, std::size_t &pos, std::string *out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // Cleared first, so a text without its closing quote returns false but may leave a part of it
    // in out.
    out->clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            *out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            *out += c;
        }
    }
    return false;
}

// Format: a header line, then per key a line [quoted path] and per value a line
// quoted-name=s:quoted-text or quoted-name=d:decimal. Unreadable lines are skipped.
Store parse(std::istream &in)
{
    Store store;
    std::string line;
    // Points into the map, whose elements keep their address while further keys are inserted.
    // Value lines before the first key line have no owner and are skipped, as is the header line.
    Key *current = nullptr;
    while (std::getline(in, line)) {
        std::size_t pos = 1;
        std::string text;
        if (line.size() > 2 && line[0] == '[' && unescape(line, pos, &text) && pos < line.size() && line[pos] == ']') {
            // A key listed twice is merged into one entry; the later spelling of its name wins.
            Key &key = store[lower(text)];
            key.name = text;
            current = &key;
            continue;
        }
        pos = 0;
        std::string name;
        // After unescape, pos stands at the "=". For "Width"=d:640 with its quotes that is 7, the
        // kind is the two characters from 8, and the number starts at 10.
        if (!current || !unescape(line, pos, &name) || line.compare(pos, 1, "=") != 0 || pos + 3 > line.size())
            continue;
        NamedValue v {name, {}};
        const std::string kind = line.substr(pos + 1, 2);
        pos += 3;
        if (kind == "s:" && unescape(line, pos, &text)) {
            v.value.type = RegistryType::String;
            v.value.string = text;
        } else if (kind == "d:") {
            v.value.type = RegistryType::Dword;
            v.value.dword = std::uint32_t(std::strtoul(line.c_str() + pos, nullptr, 10));
        } else {
            continue;
        }
        current->values[lower(name)] = v;
    }
    return store;
}

std::string serialise(const Store &store)
{
    std::ostringstream out;
    out << "YDK registry 1\n";
    // Keys without values get their line too, otherwise an empty key would vanish at the next
    // rewrite.
    for (const auto &entry : store) {
        out << "[\"" << escape(entry.second.name) << "\"]\n";
        for (const auto &v : entry.second.values) {
            out << '"' << escape(v.second.name) << "\"=";
            if (v.second.value.type == RegistryType::Dword)
                out << "d:" << v.second.value.dword << '\n';
            else
                out << "s:\"" << escape(v.second.value.string) << "\"\n";
        }
    }
    return out.str();
}

// The search starts at 1 to pass the leading slash. Results of mkdir are ignored because most
// folders usually exist already; a folder that could not be made shows when the lock file fails to
// open.
void makeParentFolders(const std::string &file)
{
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
        ::mkdir(file.substr(0, slash).c_str(), 0700);
}

// Runs one read (and, when edit returns true, rewrite) of the file under its lock.
long transact(const std::function<long(Store &, bool *changed)> &edit)
{
    std::lock_guard<std::mutex> threadLock(storeMutex);
    const std::string file = registryFilePath();
    makeParentFolders(file);
    // The lock sits on a file of its own because the rename below replaces the registry file: a
    // lock on that would stay with the old file while another process locked the new one.
    const int lockFd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return REG_ACCESS_DENIED;
    ::flock(lockFd, LOCK_EX);
    // A registry file that does not exist yet leaves this empty, and the edit runs on it as usual.
    Store store;
    {
        std::ifstream in(file, std::ios::binary);
        if (in)
            store = parse(in);
    }
    // An edit must set this to have its work saved, and must not call transact again, since
    // storeMutex is already held.
    bool changed = false;
    long result = edit(store, &changed);
    if (result == REG_SUCCESS && changed) {
        // In the same folder as the target, so that the rename stays within one file system and
        // replaces the file in one step. The process id keeps the names of two processes apart.
        const std::string temporary = file + ".tmp" + std::to_string(::getpid());
        const std::string text = serialise(store);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        if (fd >= 0)
            written = ::close(fd) == 0 && written;
        // Until the rename succeeds the previous file is untouched, so a failed write loses the
        // new change but not the old content.
        if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
            std::remove(temporary.c_str());
            result = REG_WRITE_FAULT;
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return result;
}

// The length test excludes the parent itself, and the separator test keeps "a\bc" from counting as
// below "a\b". Both arguments must be lower case already.
bool isBelow(const std::string &lowerKey, const std::string &lowerParent)
{
    return lowerKey.size() > lowerParent.size() + 1 && lowerKey.compare(0, lowerParent.size(), lowerParent) == 0
        && lowerKey[lowerParent.size()] == '\\';
}

void createWithParents(Store &store, const std::string &path)
{
    // Walks the prefixes from the root down: "HKEY_CURRENT_USER\Software\YDK" touches three keys,
    // the whole path last. A key that exists keeps its values and its first spelling.
    for (std::size_t slash = path.find('\\');; slash = path.find('\\', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        Key &key = store[lower(part)];
        if (key.name.empty())
            key.name = part;
        if (slash == std::string::npos)
            break;
    }
}

// Runs a read-only look at the root's store: the machine defaults are read without a lock, as
// nothing here writes them; the user file goes through transact.
long inspect(RegistryRoot root, const std::function<long(Store &)> &look)
{
    // Even a read here creates the parent folders and the lock file, and returns REG_ACCESS_DENIED
    // when that lock file cannot be opened.
    if (root != RegistryRoot::LocalMachine)
        return transact([&](Store &store, bool *) { return look(store); });
    Store store;
    std::ifstream in(machineRegistryFilePath(), std::ios::binary);
    if (in)
        store = parse(in);
    // A hand-written defaults file may list only the keys that hold values.
    std::vector<std::string> names;
    // Names are copied out first, as createWithParents adds to the map being walked.
    for (const auto &entry : store)
        names.push_back(entry.second.name);
    for (const std::string &name : names)
        createWithParents(store, name);
    return look(store);
}

} // namespace

std::string registryFilePath()
{
    // A variable that is set but empty counts as unset. XDG_CONFIG_HOME must be an absolute path,
    // else HOME decides: /home/u gives /home/u/.config/YDK/registry.
    if (const char *file = std::getenv("YDK_REGISTRY_FILE"); file && *file)
        return file;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config == '/')
        folder = config;
    else if (const char *home = std::getenv("HOME"))
        folder = std::string(home) + "/.config";
    return folder + "/YDK/registry";
}

std::string machineRegistryFilePath()
{
    return programDirectory() + "/machine.registry";
}

void setRegistryFailureHook(RegistryFailureHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    failureHook = std::move(hook);
}

long registryCreateKey(RegistryRoot root, const std::string &path)
{
    const std::string full = fullPath(root, path);
    // Comes before the hook, so the hook is not asked about the machine root.
    if (root == RegistryRoot::LocalMachine)
        return REG_ACCESS_DENIED;
    if (hookRefuses("create", full))
        return REG_WRITE_FAULT;
    return transact([&](Store &store, bool *changed) {
        *changed = !store.count(lower(full));
        createWithParents(store, full);
        return REG_SUCCESS;
    });
}

long registryOpenKey(RegistryRoot root, const std::string &path)
{
    const std::string full = lower(fullPath(root, path));
    return inspect(root, [&](Store &store) { return store.count(full) ? REG_SUCCESS : REG_FILE_NOT_FOUND; });
}

// The output is written only on REG_SUCCESS; with any other result it keeps what the caller had in
// it.
long registryQueryValue(RegistryRoot root, const std::string &path, const std::string &name, RegistryValue *value)
{
    if (!value)
        return REG_INVALID_PARAMETER;
    const std::string full = lower(fullPath(root, path));
    return inspect(root, [&](Store &store) {
        const auto key = store.find(full);
        if (key == store.end())
            return REG_FILE_NOT_FOUND;
        const auto v = key->second.values.find(lower(name));
        if (v == key->second.values.end())
            return REG_FILE_NOT_FOUND;
        *value = v->second.value;
        return REG_SUCCESS;
    });
}

long registrySetValue(RegistryRoot root, const std::string &path, const std::string &name, const RegistryValue &value)
{
    const std::string full = fullPath(root, path);
    if (root == RegistryRoot::LocalMachine)
        return REG_ACCESS_DENIED;
    if (hookRefuses("set", full))
        return REG_WRITE_FAULT;
    return transact([&](Store &store, bool *changed) {
        createWithParents(store, full);
        // Setting an existing value replaces its type and data together but keeps the spelling of
        // its name. The default value has an empty name, so it stays empty here.
        NamedValue &v = store[lower(full)].values[lower(name)];
        if (v.name.empty())
            v.name = name;
        v.value = value;
        *changed = true;
        return REG_SUCCESS;
    });
}

long registryDeleteValue(RegistryRoot root, const std::string &path, const std::string &name)
{
    const std::string full = fullPath(root, path);
    if (root == RegistryRoot::LocalMachine)
        return REG_ACCESS_DENIED;
    if (hookRefuses("delete value", full))
        return REG_WRITE_FAULT;
    return transact([&](Store &store, bool *changed) {
        const auto key = store.find(lower(full));
        // A missing key and a missing value give the same result, and the file is not rewritten
        // for either.
        if (key == store.end() || !key->second.values.erase(lower(name)))
            return REG_FILE_NOT_FOUND;
        *changed = true;
        return REG_SUCCESS;
    });
}

long registryDeleteKey(RegistryRoot root, const std::string &path)
{
    const std::string full = fullPath(root, path);
    if (full.find('\\') == std::string::npos)
        return REG_ACCESS_DENIED; // a root stays
    if (root == RegistryRoot::LocalMachine)
        return REG_ACCESS_DENIED;
    if (hookRefuses("delete key", full))
        return REG_WRITE_FAULT;
    return transact([&](Store &store, bool *changed) {
        const std::string key = lower(full);
        if (!store.erase(key))
            return REG_FILE_NOT_FOUND;
        // Keys sharing the prefix are adjacent in the map, but not all are subkeys. When "ydk" is
        // deleted, "ydk 2" sorts before "ydk\x" because a space is lower than a backslash, so the
        // loop steps over it instead of stopping.
        for (auto it = store.lower_bound(key); it != store.end() && it->first.compare(0, key.size(), key) == 0;)
            it = isBelow(it->first, key) ? store.erase(it) : std::next(it);
        *changed = true;
        return REG_SUCCESS;
    });
}

long registryEnumKeys(RegistryRoot root, const std::string &path, std::vector<std::string> *names)
{
    if (!names)
        return REG_INVALID_PARAMETER;
    const std::string full = lower(fullPath(root, path));
    return inspect(root, [&](Store &store) {
        names->clear();
        // A bare root without stored keys counts as existing and gives an empty list, whereas
        // registryOpenKey reports it as not found.
        if (!store.count(full) && full.find('\\') != std::string::npos)
            return REG_FILE_NOT_FOUND;
        for (const auto &entry : store) {
            // No further separator after the parent's own means a direct child: below
            // "hkey_current_user" (17 characters), "hkey_current_user\software" matches, and its
            // name is cut from position 18.
            if (isBelow(entry.first, full) && entry.first.find('\\', full.size() + 1) == std::string::npos)
                names->push_back(entry.second.name.substr(full.size() + 1));
        }
        return REG_SUCCESS;
    });
}

long registryEnumValues(RegistryRoot root, const std::string &path, std::vector<std::string> *names)
{
    if (!names)
        return REG_INVALID_PARAMETER;
    const std::string full = lower(fullPath(root, path));
    return inspect(root, [&](Store &store) {
        // Reached once the store is loaded, so a missing key leaves an empty list, but a lock file
        // that cannot be opened leaves the caller's list as it was.
        names->clear();
        const auto key = store.find(full);
        if (key == store.end())
            return REG_FILE_NOT_FOUND;
        for (const auto &v : key->second.values)
            names->push_back(v.second.name);
        return REG_SUCCESS;
    });
}

} // namespace platform
