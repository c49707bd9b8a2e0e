/*
 * Keeps two in-memory tables, one of resource blocks and one of strings, both guarded by one
 * mutex. A lookup turns type and name into keys and hands out the address of the matching table
 * entry as the handle, which the load and size calls cast back. Block bytes are not copied, so a
 * reader gets the registered pointer itself, while strings are copied both in and out.
 */
#include "WinResource.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace {
struct Entry
{
    std::wstring type;
    std::wstring name;
    const void *data;
    std::size_t size;
};

// A number is kept as "#<number>", the text form the wide API also accepts for it.
std::wstring resourceKey(LPCWSTR id)
{
    // Number 101 becomes "#101" and so matches a block registered under that text. Null would
    // count as number 0, so callers reject it first.
    if (IS_INTRESOURCE(id))
        return L"#" + std::to_wstring(std::uintptr_t(id));
    std::wstring key(id);
    for (wchar_t &c : key)
        c = wchar_t(std::towlower(wint_t(c)));
    return key;
}

// Not recursive: code holding it must not call another function here that locks it.
std::mutex &tableLock()
{
    static std::mutex lock;
    return lock;
}

// A list keeps entries at fixed addresses: the handles are pointers to them.
std::list<Entry> &table()
{
    static std::list<Entry> entries;
    return entries;
}

std::map<UINT, std::wstring> &strings()
{
    static std::map<UINT, std::wstring> table;
    return table;
}
} // namespace

namespace platform {
namespace windows {
void registerResource(LPCWSTR type, LPCWSTR name, const void *data, std::size_t size)
{
    if (!type || !name)
        return;
    std::lock_guard<std::mutex> lock(tableLock());
    const std::wstring t = resourceKey(type), n = resourceKey(name);
    for (Entry &e : table()) {
        if (e.type == t && e.name == n) {
            // Handles given out stay valid: the entry is emptied, not erased.
            e.data = data;
            e.size = data ? size : 0;
            return;
        }
    }
    if (data)
        table().push_back(Entry {t, n, data, size});
}

void registerString(UINT id, LPCWSTR text)
{
    std::lock_guard<std::mutex> lock(tableLock());
    strings()[id] = text ? text : L"";
}
} // namespace windows
} // namespace platform

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type)
        return nullptr;
    std::lock_guard<std::mutex> lock(tableLock());
    const std::wstring t = resourceKey(type), n = resourceKey(name);
    // An entry emptied by a null registration is still in the list; the data check makes it count
    // as absent.
    for (Entry &e : table())
        if (e.type == t && e.name == n && e.data)
            return reinterpret_cast<HRSRC>(&e);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource)
        return nullptr;
    std::lock_guard<std::mutex> lock(tableLock());
    return const_cast<void *>(reinterpret_cast<Entry *>(resource)->data);
}

LPVOID LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource)
        return 0;
    std::lock_guard<std::mutex> lock(tableLock());
    return DWORD(reinterpret_cast<Entry *>(resource)->size);
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(tableLock());
    const auto found = strings().find(id);
    if (found == strings().end()) {
        buffer[0] = 0;
        return 0;
    }
    // One place is kept for the terminator: with size 5, a text of 7 characters is cut to 4 and 4
    // is returned.
    const int length = std::min(int(found->second.size()), size - 1);
    std::wmemcpy(buffer, found->second.data(), std::size_t(length));
    buffer[length] = 0;
    return length;
}
