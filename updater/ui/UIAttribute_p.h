// Reading skin attribute values: signed decimals that stop at the first non-digit, lists whose
// separators are one character of any kind, ARGB colours in hexadecimal, and booleans that are
// true only for "true".
#pragma once

#include "WinTypes.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {
namespace attr {

// Reads one number at *cursor and leaves the cursor after it (no digits read as 0).
inline int number(const wchar_t **cursor)
{
    wchar_t *end = nullptr;
    const long value = std::wcstol(*cursor, &end, 10);
    *cursor = end;
    return int(value);
}

inline int number(const wchar_t *text)
{
    return number(&text);
}

// Reads `count` numbers, skipping one character after each without looking at it.
inline void numbers(const wchar_t *text, int *values, int count)
{
    const wchar_t *cursor = text;
    for (int i = 0; i < count; ++i) {
        values[i] = number(&cursor);
        if (*cursor)
            ++cursor;
    }
}

inline bool isTrue(const wchar_t *text)
{
    return std::wcscmp(text, L"true") == 0;
}

// A colour after optional leading blanks (when `blanks`) and one optional "#".
inline DWORD colour(const wchar_t *text, bool blanks = false)
{
    if (blanks)
        while (*text == L' ')
            ++text;
    if (*text == L'#')
        ++text;
    return DWORD(std::wcstoul(text, nullptr, 16));
}

} // namespace attr
} // namespace DuiLib
