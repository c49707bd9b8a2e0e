// The system's control classes that skin controls place over themselves: the single-line
// "Edit" and the date picker "SysDateTimePick32", with the styles, messages and notifications
// the skin framework uses. Both tell their parent of changes through WM_COMMAND and ask it for
// colours with WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC before painting.
#pragma once

#include "WinUser.h"

#define WC_EDITW L"Edit"
#define DATETIMEPICK_CLASSW L"SysDateTimePick32"

constexpr UINT WM_SETFONT = 0x0030, WM_GETFONT = 0x0031;

constexpr DWORD ES_LEFT = 0x0000, ES_PASSWORD = 0x0020, ES_AUTOHSCROLL = 0x0080, ES_READONLY = 0x0800,
                ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9,
               EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5, EM_SETLIMITTEXT = 0x00C5, EM_UNDO = 0x00C7,
               EM_SETPASSWORDCHAR = 0x00CC, EM_SETREADONLY = 0x00CF, EM_GETPASSWORDCHAR = 0x00D2,
               EM_SETMARGINS = 0x00D3, EM_GETMARGINS = 0x00D4, EM_GETLIMITTEXT = 0x00D5;
constexpr WPARAM EC_LEFTMARGIN = 0x0001, EC_RIGHTMARGIN = 0x0002;
constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;

constexpr UINT DTM_FIRST = 0x1000, DTM_GETSYSTEMTIME = DTM_FIRST + 1, DTM_SETSYSTEMTIME = DTM_FIRST + 2;
constexpr WPARAM GDT_ERROR = WPARAM(-1), GDT_VALID = 0, GDT_NONE = 1;

inline WPARAM MAKEWPARAM(int low, int high)
{
    return WPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}

// The local date and time of the machine.
void GetLocalTime(SYSTEMTIME *time);
