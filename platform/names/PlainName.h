// The rule a name from a service (a table, template, project, user or relation id, a template or
// file name, an update package's name) must pass before it becomes a file or folder name: a plain,
// non-empty name of at most 200 characters, without "/", "\", NUL or control characters, and not
// "." or "..". Callers treat a refused name as their operation's failure and touch no file under it.
#pragma once

#include <string_view>

namespace names {

constexpr int maxPlainNameLength = 200;

// UTF-8 text; an invalid byte sequence is refused.
bool isPlainName(std::string_view utf8);
// UTF-16 text (QString::utf16(), the updater's wide strings); an unpaired surrogate is refused.
bool isPlainName(std::u16string_view utf16);
// Wide text as the updater keeps it (UTF-32 on Linux).
bool isPlainName(std::wstring_view wide);

} // namespace names
