// Reading skin attribute values: signed decimals that stop at the first non-digit, lists whose
// separators are one character of any kind, ARGB colours in hexadecimal, and booleans that are
// true only for "true".
#pragma once

#include "WinGdi.h"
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

// Four numbers as a rectangle: left, top, right, bottom.
inline RECT rect(const wchar_t *text)
{
    int v[4] = {0, 0, 0, 0};
    numbers(text, v, 4);
    return RECT {v[0], v[1], v[2], v[3]};
}

// A text style after an "align" value of list texts: each of the words "left", "center" and
// "right" found in it is applied, in this order.
inline UINT alignedStyle(UINT style, const wchar_t *text)
{
    if (std::wcsstr(text, L"left"))
        style &= ~(DT_CENTER | DT_RIGHT);
    if (std::wcsstr(text, L"center")) {
        style |= DT_CENTER;
        style &= ~DT_RIGHT;
    }
    if (std::wcsstr(text, L"right")) {
        style |= DT_RIGHT;
        style &= ~DT_CENTER;
    }
    return style;
}

} // namespace attr
} // namespace DuiLib
