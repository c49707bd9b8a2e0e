/*
 * Converts, compares and rewrites text, creates folders and checks MD5 digests for the rest of the
 * updater. Case is folded through toLowerInPlace, for names and digests alike. Text handed to the
 * system is converted to UTF-8 first, while toNarrow and toWide use GBK.
 */
#include "GUtil.h"

#include "CodePage.h"
#include "MD5Checksum.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace hopvane {
namespace {
std::wstring lowered(std::wstring text)
{
    toLowerInPlace(text);
    return text;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

std::string toNarrow(const std::wstring &text)
{
    return platform::wideToGbk(text);
}

std::wstring toWide(const std::string &text)
{
    return platform::gbkToWide(text);
}

bool endsWith(const std::wstring &text, const std::wstring &suffix, bool ignoreCase)
{
    if (ignoreCase)
        return endsWith(lowered(text), lowered(suffix), false);
    // Checked first because the unsigned subtraction below would wrap for a shorter text.
    if (text.size() < suffix.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool startsWith(const std::wstring &text, const std::wstring &prefix, bool ignoreCase)
{
    if (ignoreCase)
        return startsWith(lowered(text), lowered(prefix), false);
    // No length check is needed: compare stops at the end of a shorter text, which then differs
    // from the prefix.
    return text.compare(0, prefix.size(), prefix) == 0;
}

void toLowerInPlace(std::wstring &text)
{
    for (wchar_t &c : text) {
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
}

std::wstring extensionOf(const std::wstring &path)
{
    // Only the file name counts: a "." in a folder name would send the caller's alternative
    // file name into another folder.
    const std::size_t nameStart = path.find_last_of(L"/\\");
    const std::size_t dot = path.rfind(L'.');
    // In "a.b/setup" the dot (1) lies before the separator (3), so there is no extension;
    // "a.tar.gz" gives ".gz".
    if (dot == std::wstring::npos || (nameStart != std::wstring::npos && dot < nameStart))
        return std::wstring();
    return path.substr(dot);
}

void replaceAll(std::wstring &text, const std::wstring &from, const std::wstring &to)
{
    if (from.empty())
        return;
    std::size_t at = text.find(from);
    while (at != std::wstring::npos) {
        text.replace(at, from.size(), to);
        // Resumes after the inserted text; otherwise replacing "a" by "aa" would never end.
        at = text.find(from, at + to.size());
    }
}

// Separators are sought byte by byte, which suits UTF-8: no byte of a multi-byte character equals
// "/" or "\". In GBK a second byte can be "\".
void makeDirsForFileNarrow(const std::string &path)
{
    std::size_t end = std::string::npos;
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            end = i - 1;
            break;
        }
    }
    if (end == std::string::npos)
        return;
    std::string folder = path.substr(0, end);
    for (char &c : folder) {
        if (c == '\\')
            c = '/';
    }
    // Creates parents before children: "/a/b/c.txt" makes "/a", then "/a/b". Starting at 1 skips
    // the empty path before a leading slash, and a folder that exists does not stop the loop.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/')
            ::mkdir(folder.substr(0, i).c_str(), 0777);
    }
}

void makeDirsForFile(const std::wstring &path)
{
    makeDirsForFileNarrow(platform::wideToUtf8(path));
}

std::wstring expandEnvironment(const std::wstring &text)
{
    std::wstring result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(L'%', at);
        const std::size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
        // Without a closing "%" the rest is copied unchanged.
        if (close == std::wstring::npos) {
            result.append(text, at, std::wstring::npos);
            break;
        }
        result.append(text, at, open - at);
        const std::wstring name = text.substr(open + 1, close - open - 1);
        const char *value = name.empty() ? nullptr : std::getenv(platform::wideToUtf8(name).c_str());
        if (value)
            result += platform::utf8ToWide(value);
        else
            result.append(text, open, close - open + 1);
        // Continues after the closing "%", so a value that itself contains "%NAME%" is not
        // expanded again.
        at = close + 1;
    }
    return result;
}

std::wstring fileMd5(const std::wstring &path)
{
    const std::string hex = CMD5Checksum().DigestFile(path);
    return std::wstring(hex.begin(), hex.end());
}

bool md5Matches(const std::wstring &path, const std::wstring &expected)
{
    // Lowering the expected side is enough, as fileMd5 gives lower-case digits.
    return fileMd5(path) == lowered(expected);
}

} // namespace hopvane
