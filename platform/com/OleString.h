// OLE strings: UTF-16 text preceded by its byte length, passed around as a pointer to the
// first character. Strings cross the operation recorder's interfaces in this form.
#pragma once

#include <cstddef>
#include <cstdint>

using OLECHAR = char16_t;
using BSTR = OLECHAR *;

// Allocates a string of `length` characters copied from `text` (which may be null: the
// characters are then zero), plus a terminating zero. Returns null when out of memory.
BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length);
// Allocates a copy of a zero-terminated string; null for a null text.
BSTR SysAllocString(const OLECHAR *text);
// Frees a string made by the functions above; null is ignored.
void SysFreeString(BSTR text);
// Number of characters, from the length prefix (0 for null).
std::uint32_t SysStringLen(const BSTR text);
