// The updater's own text, path and checksum functions. Wide text holds one character per unit;
// narrow text is GBK (the design's code page 936). Paths handed to the file system are UTF-8.
#pragma once

#include <string>

namespace hopvane {

// GBK; characters GBK lacks become "?". Thread-safe, the process locale is never switched.
std::string toNarrow(const std::wstring &text);
// From GBK.
std::wstring toWide(const std::string &text);

// An empty suffix or prefix always matches; a shorter text never does.
bool endsWith(const std::wstring &text, const std::wstring &suffix, bool ignoreCase);
bool startsWith(const std::wstring &text, const std::wstring &prefix, bool ignoreCase);
// Letters A to Z only.
void toLowerInPlace(std::wstring &text);
// From the last "." of the file-name part to the end ("D:\a.b\setup" has none); empty without one.
std::wstring extensionOf(const std::wstring &path);
// An empty `from` leaves the text unchanged.
void replaceAll(std::wstring &text, const std::wstring &from, const std::wstring &to);
// Creates the folders above the file (either separator); a folder path ending in a separator
// creates that folder too. A bare name has no folder to create. Failures are ignored.
void makeDirsForFile(const std::wstring &path);
void makeDirsForFileNarrow(const std::string &path);
// Replaces %NAME% by the variable's value; unknown names stay as written.
std::wstring expandEnvironment(const std::wstring &text);
// 32 lower-case hexadecimal digits of the file's MD5; a file that cannot be read gives the
// digest of no data.
std::wstring fileMd5(const std::wstring &path);
// The expected digest is compared without regard to case.
bool md5Matches(const std::wstring &path, const std::wstring &expected);

} // namespace hopvane
