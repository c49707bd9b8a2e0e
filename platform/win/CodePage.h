// Text conversions between wide text (one character per unit), UTF-8 and the local code page
// of the design ("ANSI", code page 936), which is GBK here. Thread-safe: every call uses its own
// converter and never touches the process locale. No Qt: the updater links this.
#pragma once

#include <string>

namespace platform {

// Characters GBK lacks become "?"; the text ends at its first NUL character.
std::string wideToGbk(const std::wstring &text);
// Bytes that are not GBK become U+FFFD.
std::wstring gbkToWide(const std::string &bytes);
std::string wideToUtf8(const std::wstring &text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring utf8ToWide(const std::string &bytes);

// True when the byte starts a two-byte GBK character.
inline bool isGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

} // namespace platform
