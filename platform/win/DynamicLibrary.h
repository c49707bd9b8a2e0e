// A shared library loaded at run time by its path (the recorder, the optional engine library),
// with its exports looked up by name. Free of Qt, so start-up code that runs before the
// application object can use it too.
#pragma once

#include <string>

namespace platform {

class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    // Unloads the library when it is still loaded.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // Loads the library with every symbol resolved at once and kept local to it. False, with
    // errorText() set, when it is missing or cannot be loaded; a library already held is
    // unloaded first.
    bool load(const std::string &path);
    // The address of the exported symbol; null when nothing is loaded or there is no such export.
    void *symbol(const char *name) const;
    template<typename Function> Function function(const char *name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }
    // Gives up this object's hold on the library; nothing of it may be called afterwards.
    void unload();

    bool isLoaded() const { return m_handle != nullptr; }
    const std::string &errorText() const { return m_error; }

    // Whether a library of that file name is already loaded in this process; loads nothing.
    static bool isLoadedInProcess(const std::string &fileName);

private:
    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace platform
