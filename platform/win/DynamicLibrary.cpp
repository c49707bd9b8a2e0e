#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string lastError()
{
    const char *text = dlerror();
    return text ? std::string(text) : std::string();
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    unload();
}

bool DynamicLibrary::load(const std::string &path)
{
    unload();
    m_error.clear();
    // A bare name would make the loader search the system's folders; callers always mean a file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = lastError();
    return m_handle != nullptr;
}

void *DynamicLibrary::symbol(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void DynamicLibrary::unload()
{
    if (!m_handle)
        return;
    dlclose(m_handle);
    m_handle = nullptr;
}

bool DynamicLibrary::isLoadedInProcess(const std::string &fileName)
{
    void *handle = dlopen(fileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle); // RTLD_NOLOAD still counted a reference
    return true;
}

} // namespace platform
