/*
 * Writes and removes the registry keys of the library's classes and type library. classScript and
 * typeLibrary turn the module path and fixed ids into lists of keys, and runScript plays a list in
 * either direction. pondrelRegister sets the order and stops at the first failure, without undoing
 * the steps before it. The perUser flag is read again at each registry step, so it has to be set
 * before a run and left alone during it.
 */
#include "PondrelRegistration.h"

#include "Registry.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

std::atomic<bool> perUser {false};

const char libid[] = "{315AE758-96A2-415E-8CBC-624D3FA8D3EE}";

struct Value
{
    const char *name;
    std::string text; // "" names the default value
};

// One key of a script: path, default value, named values, and how removal treats it.
struct ScriptKey
{
    std::string path;
    std::string defaultValue;
    std::vector<Value> values;
    bool forceRemove; // deleted with its subkeys before being written
};

HRESULT fromRegistry(long error)
{
    // Wraps the error code as a Win32 HRESULT: 5 becomes 0x80070005. This holds for codes that fit
    // in the low 16 bits.
    return error == platform::REG_SUCCESS ? S_OK : static_cast<HRESULT>(0x80070000u | std::uint32_t(error));
}

platform::RegistryRoot root()
{
    return perUser ? platform::RegistryRoot::CurrentUser : platform::RegistryRoot::ClassesRoot;
}

std::string rooted(const std::string &path)
{
    // Must agree with root(): the per-user root is the whole user hive, so the path needs the
    // classes key in front, while the classes root takes it as it is.
    return perUser ? std::string(platform::userClassesKey) + '\\' + path : path;
}

std::vector<ScriptKey> classScript(const char *clsid, const char *name, const char *progId, const char *threading,
    bool programmable, const std::string &module)
{
    // "Pondrel.Record" gives "Pondrel.Record.1". The plain name's CurVer key points to the
    // versioned one, and both the class key and the plain name refer to it.
    const std::string versioned = std::string(progId) + ".1";
    const std::string classKey = std::string("CLSID\\") + clsid;
    std::vector<ScriptKey> keys;
    if (progId[0]) {
        keys.push_back({versioned, name, {}, false});
        keys.push_back({versioned + "\\CLSID", clsid, {}, false});
        keys.push_back({progId, name, {}, false});
        keys.push_back({std::string(progId) + "\\CurVer", versioned, {}, false});
    }
    // Has to precede the keys below it in the list: forceRemove deletes the whole subtree first,
    // and would take subkeys already written with it.
    keys.push_back({classKey, name, {}, true});
    if (progId[0]) {
        keys.push_back({classKey + "\\ProgID", versioned, {}, false});
        keys.push_back({classKey + "\\VersionIndependentProgID", progId, {}, false});
    }
    if (programmable)
        keys.push_back({classKey + "\\Programmable", "", {}, true});
    keys.push_back({classKey + "\\InprocServer32", module, {{"ThreadingModel", threading}}, false});
    keys.push_back({classKey + "\\TypeLib", libid, {}, false});
    keys.push_back({classKey + "\\Version", "1.0", {}, false});
    return keys;
}

HRESULT runScript(const std::vector<ScriptKey> &keys, bool registering)
{
    using namespace platform;
    if (!registering) {
        // Each script's top keys go with their subkeys; the CLSID folder itself stays.
        for (const ScriptKey &key : keys) {
            // Outside CLSID a backslash marks a subkey, which goes with its parent:
            // "Pondrel.Record.1" is deleted, "Pondrel.Record.1\CLSID" is skipped.
            if (key.path.find('\\') != std::string::npos && key.path.compare(0, 6, "CLSID\\") != 0)
                continue;
            // The search starts behind the six characters of "CLSID\", so the class key itself
            // passes and anything below it is skipped.
            if (key.path.compare(0, 6, "CLSID\\") == 0 && key.path.find('\\', 6) != std::string::npos)
                continue;
            const long error = registryDeleteKey(root(), rooted(key.path));
            // A key that is already gone counts as removed, so removal can be repeated or can
            // finish a partial registration.
            if (error != REG_SUCCESS && error != REG_FILE_NOT_FOUND)
                return fromRegistry(error);
        }
        return S_OK;
    }
    for (const ScriptKey &key : keys) {
        if (key.forceRemove) {
            const long error = registryDeleteKey(root(), rooted(key.path));
            if (error != REG_SUCCESS && error != REG_FILE_NOT_FOUND)
                return fromRegistry(error);
        }
        // With no default value the key is only created, and no empty string is stored in it.
        long error = key.defaultValue.empty()
            ? registryCreateKey(root(), rooted(key.path))
            : registrySetValue(root(), rooted(key.path), "", {RegistryType::String, key.defaultValue, 0});
        for (const Value &v : key.values) {
            // After a failure the remaining values are skipped, and the first error is the one
            // returned.
            if (error == REG_SUCCESS)
                error = registrySetValue(root(), rooted(key.path), v.name, {RegistryType::String, v.text, 0});
        }
        if (error != REG_SUCCESS)
            return fromRegistry(error);
    }
    return S_OK;
}

// Meant for registering only: these paths hold a backslash outside CLSID, so runScript would skip
// every one of them on removal. pondrelRegister deletes the type library's keys itself.
std::vector<ScriptKey> typeLibrary(const std::string &module)
{
    const std::string key = std::string("TypeLib\\") + libid;
    return {{key, "", {}, false}, {key + "\\1.0", "PondrelLib", {}, false},
        {key + "\\1.0\\0\\win32", module, {}, false}, {key + "\\1.0\\FLAGS", "0", {}, false}};
}

} // namespace

std::string pondrelModulePath()
{
    Dl_info info {};
    // Looks up the address of a function in this library, which finds the library's own file
    // rather than the host program's.
    if (!dladdr(reinterpret_cast<void *>(&pondrelModulePath), &info) || !info.dli_fname)
        return {};
    // The loader keeps the name it was given, which may be relative.
    char *full = realpath(info.dli_fname, nullptr);
    // If the path cannot be resolved, the loader's name is used as it stands. realpath allocated
    // the buffer, hence the free, which accepts null.
    const std::string path = full ? full : info.dli_fname;
    std::free(full);
    return path;
}

void pondrelSetPerUserRegistration(bool on)
{
    perUser = on;
}

HRESULT pondrelRegister(bool registering)
{
    const std::string module = pondrelModulePath();
    const auto compReg
        = classScript("{76A47AE7-4C4C-41DD-B3A7-0B6B5AAEA6B2}", "CompReg Class", "", "Apartment", false, module);
    const auto record = classScript(
        "{C24CE824-CFA1-41CA-8505-0C3D4CB3D0F2}", "RecordUserOperating Class", "Pondrel.Record", "Both", true, module);
    const auto upload = classScript(
        "{1342FDF4-E3F6-4875-808D-46DF46F1312D}", "UploadInfo Class", "Pondrel.Upload", "Both", true, module);
    HRESULT hr = S_OK;
    if (registering) {
        const auto library = typeLibrary(module);
        // Stops at the first failing script and leaves the earlier ones in place. DllInstall
        // answers a failure with a full removal.
        for (const std::vector<ScriptKey> *script : {&compReg, &record, &upload, &library}) {
            hr = runScript(*script, true);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    for (const std::vector<ScriptKey> *script : {&record, &upload}) {
        hr = runScript(*script, false);
        if (FAILED(hr))
            return hr;
    }
    // The type library's version key, and its identifier key once no version is left.
    const std::string key = std::string("TypeLib\\") + libid;
    long error = platform::registryDeleteKey(root(), rooted(key + "\\1.0"));
    if (error != platform::REG_SUCCESS && error != platform::REG_FILE_NOT_FOUND)
        return fromRegistry(error);
    std::vector<std::string> left;
    // Another registered version keeps the identifier key alive. If the subkeys cannot be listed,
    // for instance because the key is missing, it is left alone and removal goes on.
    if (platform::registryEnumKeys(root(), rooted(key), &left) == platform::REG_SUCCESS && left.empty()) {
        error = platform::registryDeleteKey(root(), rooted(key));
        if (error != platform::REG_SUCCESS && error != platform::REG_FILE_NOT_FOUND)
            return fromRegistry(error);
    }
    return runScript(compReg, false);
}
