/*
 * Converts text between GBK, UTF-8 and wide characters, writes and reads percent escapes, and
 * derives the names of a download's temporary and resume files. The functions keep no state. "T"
 * and "Unicode" text are both std::wstring here, so the T functions merely forward or return their
 * input, and conversions between the two byte encodings go through wide text. URLEncode escapes
 * UTF-8 bytes while URLEscape escapes GBK bytes, so the two give different results beyond ASCII.
 */
#include "Util.h"

#include "CodePage.h"

#include <cstring>

const wchar_t *const kTempSuffix = L".tmp";
const wchar_t *const kCfgSuffix = L".cfg";

namespace {
// Counted in characters and tested before ".tmp" is added, so a temporary path can reach 263.
constexpr std::size_t kMaxPath = 259;

bool isAsciiAlphanumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

std::string escaped(const std::string &bytes, const char *kept, const char *digits)
{
    std::string result;
    for (char c : bytes) {
        // Unsigned, because a plain char may be negative from 0x80 on and would then give a
        // negative index into the digits.
        const unsigned char byte = static_cast<unsigned char>(c);
        // strchr also finds the terminating zero of the kept set, so without the test a zero byte
        // would pass unescaped.
        if (isAsciiAlphanumeric(byte) || (byte != 0 && std::strchr(kept, byte))) {
            result += c;
        } else {
            result += '%';
            // The high half comes first: 0xE4 becomes "%" and the digits for 14 and 4, "%e4" or
            // "%E4" depending on the digit set.
            result += digits[byte >> 4];
            result += digits[byte & 15];
        }
    }
    return result;
}

std::wstring asciiToWide(const std::string &text)
{
    // Widens byte by byte, which is right only for ASCII; the output of escaped is ASCII as long
    // as the kept set is.
    return std::wstring(text.begin(), text.end());
}

bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}
} // namespace

std::wstring CUtil::ANSIToUnicode(const std::string &text)
{
    return platform::gbkToWide(text);
}

std::string CUtil::UnicodeToANSI(const std::wstring &text)
{
    return platform::wideToGbk(text);
}

std::wstring CUtil::UTF8ToUnicode(const std::string &text)
{
    return platform::utf8ToWide(text);
}

std::string CUtil::UnicodeToUTF8(const std::wstring &text)
{
    return platform::wideToUtf8(text);
}

std::string CUtil::UTF8ToANSI(const std::string &text)
{
    return UnicodeToANSI(UTF8ToUnicode(text));
}

std::string CUtil::ANSIToUTF8(const std::string &text)
{
    return UnicodeToUTF8(ANSIToUnicode(text));
}

std::string CUtil::TToANSI(const std::wstring &text)
{
    return UnicodeToANSI(text);
}

std::wstring CUtil::ANSIToT(const std::string &text)
{
    return ANSIToUnicode(text);
}

std::string CUtil::TToUTF8(const std::wstring &text)
{
    return UnicodeToUTF8(text);
}

std::wstring CUtil::UTF8ToT(const std::string &text)
{
    return UTF8ToUnicode(text);
}

std::wstring CUtil::TToUnicode(const std::wstring &text)
{
    return text;
}

std::wstring CUtil::UnicodeToT(const std::wstring &text)
{
    return text;
}

std::wstring CUtil::URLEncode(const std::wstring &text)
{
    // The percent sign is kept, so "%20" in the input stays "%20" and isn't encoded twice; a space
    // becomes "%20".
    return asciiToWide(escaped(UnicodeToUTF8(text), "!'()*-./:_~%", "0123456789abcdef"));
}

std::wstring CUtil::URLDecode(const std::wstring &text)
{
    const std::string bytes = UnicodeToUTF8(text);
    std::string decoded;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded += bytes[i];
            continue;
        }
        const int high = i + 1 < bytes.size() ? hexValue(bytes[i + 1]) : -1;
        const int low = i + 2 < bytes.size() ? hexValue(bytes[i + 2]) : -1;
        // One malformed escape discards the whole text: "ab%4" gives an empty result, which a
        // caller can't tell from empty input.
        if (high < 0 || low < 0)
            return std::wstring();
        // "%41" gives 4 * 16 + 1 = 65, "A". The loop's own step and the two added below pass all
        // three characters.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return ANSIToUnicode(decoded);
}

std::wstring CUtil::URLEscape(const std::wstring &text)
{
    // Slash, colon and percent sign are escaped as well, so this suits one piece of an address
    // rather than a whole one.
    return ANSIToUnicode(escaped(UnicodeToANSI(text), "().!~*'-_", "0123456789ABCDEF"));
}

std::wstring CUtil::URLNoEscape(const std::wstring &text)
{
    const std::string bytes = UnicodeToANSI(text);
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = bytes[i] == '%' && i + 1 < bytes.size() ? hexValue(bytes[i + 1]) : -1;
        const int low = high >= 0 && i + 2 < bytes.size() ? hexValue(bytes[i + 2]) : -1;
        // low is set only when high was valid, so this one test covers ordinary characters and
        // broken escapes alike; unlike in URLDecode, a broken "%zz" stays as it is.
        if (low < 0) {
            result += bytes[i];
            continue;
        }
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return ANSIToUnicode(result);
}

std::wstring CUtil::GetFileNameFromUrl(const std::wstring &url)
{
    // Only "/" separates here. A query stays part of the name, "a/b.zip?x=1" giving "b.zip?x=1",
    // and an address ending in "/" gives an empty name.
    const std::size_t slash = url.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : url.substr(slash + 1);
}

std::wstring CUtil::GetDirectory(const std::wstring &path)
{
    if (path.size() > kMaxPath)
        return std::wstring();
    std::size_t end = path.size();
    // Stops just behind the last separator: "/a/b" ends at 3 and gives "/a", while "/a" ends at 1
    // and gives "/". Without a separator the result is empty.
    while (end > 0 && !isSeparator(path[end - 1]))
        --end;
    if (end == 0)
        return std::wstring();
    // The root keeps its separator; any other folder loses it.
    return end == 1 ? path.substr(0, 1) : path.substr(0, end - 1);
}

std::wstring CUtil::GetTempPathFromUrl(const std::wstring &url, const std::wstring &folder)
{
    std::wstring path = folder;
    const std::wstring name = GetFileNameFromUrl(url);
    // No separator is added to an empty folder, which would turn a relative name into one at the
    // root, nor before an empty name.
    if (!path.empty() && !isSeparator(path.back()) && !name.empty())
        path += L'/';
    path += name;
    if (path.size() > kMaxPath)
        return std::wstring();
    return path + kTempSuffix;
}

std::wstring CUtil::GetTempPathW(const std::wstring &path)
{
    return path + kTempSuffix;
}

std::wstring CUtil::GetRealPathFromTempPath(const std::wstring &path)
{
    const std::wstring suffix = kTempSuffix;
    // The size test must come first, or the unsigned subtraction would wrap for short paths. One
    // suffix is removed, in exactly this case: "a.zip.tmp" gives "a.zip", and "a.TMP" stays.
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path.substr(0, path.size() - suffix.size());
    return path;
}

std::wstring CUtil::GetCfgPath(const std::wstring &path)
{
    return path + kCfgSuffix;
}
