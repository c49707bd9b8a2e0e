// The basic types of the window system the skin framework is written against: handles, message
// parameters, rectangles, points and sizes, with the system's widths (32-bit LONG, pointer-wide
// message parameters). Header only, no Qt, so Qt-free code can name them too.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t UINT;
typedef std::int32_t INT;
typedef WORD ATOM;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef DWORD COLORREF;
typedef wchar_t WCHAR;
typedef const wchar_t *LPCWSTR;
typedef wchar_t *LPWSTR;
typedef void *HANDLE;
typedef void *LPVOID;

#define YDK_DECLARE_HANDLE(name)                                                                                       \
    struct name##__;                                                                                                   \
    typedef name##__ *name
YDK_DECLARE_HANDLE(HWND);
YDK_DECLARE_HANDLE(HINSTANCE);
YDK_DECLARE_HANDLE(HMENU);
YDK_DECLARE_HANDLE(HICON);
YDK_DECLARE_HANDLE(HMONITOR);
YDK_DECLARE_HANDLE(HDC);
#undef YDK_DECLARE_HANDLE
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

// A size in hundredths of a millimetre (HIMETRIC) or other logical units.
struct SIZEL
{
    LONG cx;
    LONG cy;
};

typedef RECT *LPRECT;
typedef const RECT *LPCRECT;
typedef POINT *LPPOINT;
typedef SIZE *LPSIZE;

inline WORD LOWORD(std::uintptr_t value)
{
    return WORD(value & 0xffff);
}
inline WORD HIWORD(std::uintptr_t value)
{
    return WORD((value >> 16) & 0xffff);
}
inline LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}
inline int GET_X_LPARAM(LPARAM value)
{
    return short(LOWORD(std::uintptr_t(value)));
}
inline int GET_Y_LPARAM(LPARAM value)
{
    return short(HIWORD(std::uintptr_t(value)));
}
inline COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
inline BYTE GetRValue(COLORREF c)
{
    return BYTE(c);
}
inline BYTE GetGValue(COLORREF c)
{
    return BYTE(c >> 8);
}
inline BYTE GetBValue(COLORREF c)
{
    return BYTE(c >> 16);
}

// A date and time as the system gives it; the all-zero value means "no date".
struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
