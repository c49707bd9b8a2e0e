// Compiled-in resources found by type and name as the wide API finds them in a module: a
// program registers its blocks at start (skin XML, images, zipped skins) and FindResourceW,
// LoadResource, LockResource and SizeofResource read them back. Types and names are texts
// (compared without regard to case) or numbers made with MAKEINTRESOURCEW.
#pragma once

#include "WinUser.h"

#include <cstddef>

struct HRSRC__;
typedef HRSRC__ *HRSRC;
typedef void *HGLOBAL;

inline bool IS_INTRESOURCE(LPCWSTR name)
{
    return (std::uintptr_t(name) >> 16) == 0;
}

// The module is not looked at: every program has one set of resources.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Copies the string `id` of the string table into the buffer (cut to size - 1 characters and
// terminated) and returns its length; 0 for an unknown id or a buffer without room.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

namespace platform {
namespace windows {
// The block stays the caller's and must live as long as the program. A second block under the
// same type and name replaces the first; a null block removes the entry.
void registerResource(LPCWSTR type, LPCWSTR name, const void *data, std::size_t size);
// Adds `text` to the string table under `id`, replacing an earlier one.
void registerString(UINT id, LPCWSTR text);
} // namespace windows
} // namespace platform
