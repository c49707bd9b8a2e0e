// The download library's string functions, shared with the updater: conversions between wide
// text, UTF-8 and the local code page ("ANSI", GBK here), URL escaping in four flavours and the
// names of a download's work files. Wide text holds one character per unit. Nothing throws: a
// conversion or decoding that fails gives the empty text. Free of shared state.
#pragma once

#include <string>

// Suffixes of a download's work files: "setup.zip.tmp" and "setup.zip.tmp.cfg".
extern const wchar_t *const kTempSuffix;
extern const wchar_t *const kCfgSuffix;

class CUtil
{
public:
    static std::wstring ANSIToUnicode(const std::string &text);
    static std::string UnicodeToANSI(const std::wstring &text);
    static std::wstring UTF8ToUnicode(const std::string &text);
    static std::string UnicodeToUTF8(const std::wstring &text);
    static std::string UTF8ToANSI(const std::string &text);
    static std::string ANSIToUTF8(const std::string &text);
    static std::string TToANSI(const std::wstring &text);
    static std::wstring ANSIToT(const std::string &text);
    static std::string TToUTF8(const std::wstring &text);
    static std::wstring UTF8ToT(const std::string &text);
    static std::wstring TToUnicode(const std::wstring &text);
    static std::wstring UnicodeToT(const std::wstring &text);

    // Escapes a whole URL as UTF-8 bytes (lower-case hex), keeping letters, digits,
    // "!'()*-./:_~" and "%", so escapes already present pass through.
    static std::wstring URLEncode(const std::wstring &text);
    // "%xx" to bytes, read as the local code page; a "%" without two hex digits gives "".
    static std::wstring URLDecode(const std::wstring &text);
    // Escapes local code-page bytes (upper-case hex), keeping letters, digits and "().!~*'-_".
    static std::wstring URLEscape(const std::wstring &text);
    // Undoes URLEscape; a "%" without two hex digits after it is copied unchanged.
    static std::wstring URLNoEscape(const std::wstring &text);

    // The text after the last "/" (query included); "" without one.
    static std::wstring GetFileNameFromUrl(const std::wstring &url);
    // The path without its last component; a root keeps its separator. Paths over 259
    // characters give "".
    static std::wstring GetDirectory(const std::wstring &path);
    // folder + "/" + file name of the URL + ".tmp"; "" when that exceeds 259 characters.
    static std::wstring GetTempPathFromUrl(const std::wstring &url, const std::wstring &folder);
    static std::wstring GetTempPathW(const std::wstring &path);
    // Drops a ".tmp" ending; any other path comes back unchanged.
    static std::wstring GetRealPathFromTempPath(const std::wstring &path);
    static std::wstring GetCfgPath(const std::wstring &path);
};
