/*
 * Reads a command line in two passes. The first drops the double quotes and writes each blank
 * between them as "%20", so the second can cut at every blank that remains; values then get their
 * blanks back. joinArguments() goes the other way, adding the quotes that the constructor takes
 * off. A key without "=" is stored with an empty value, so only has() tells it from an absent one.
 */
#include "CommandLine.h"

#include "CodePage.h"
#include "GLog.h"
#include "GUtil.h"

#include <vector>

namespace hopvane {

CommandLine::CommandLine(const std::wstring &commandLine)
{
    if (commandLine.empty())
        return;
    std::wstring text;
    text.reserve(commandLine.size());
    bool quoted = false;
    // The text -dir="a b" -x becomes -dir=a%20b -x. A quote left open holds to the end of the
    // line.
    for (wchar_t c : commandLine) {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L' ' && quoted)
            text += L"%20";
        else
            text += c;
    }

    std::vector<std::wstring> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(L' ', start);
        if (blank == std::wstring::npos) {
            tokens.push_back(text.substr(start));
            break;
        }
        tokens.push_back(text.substr(start, blank - start));
        // A run of blanks separates once and trailing blanks add no token, but a leading blank
        // yields an empty first token.
        start = text.find_first_not_of(L' ', blank);
        if (start == std::wstring::npos)
            break;
    }
    m_count = int(tokens.size());

    for (const std::wstring &token : tokens) {
        GLOG(toNarrow(token));
        GLOG_NOTE(toNarrow(token));
        const std::size_t equals = token.find(L'=');
        std::wstring key = token.substr(0, equals);
        std::wstring value;
        // A token that starts with "=" gets an empty key and no value.
        if (equals != std::wstring::npos && equals >= 1) {
            value = token.substr(equals + 1);
            replaceAll(value, L"%20", L" ");
        }
        m_options.emplace(std::move(key), std::move(value));
    }
}

bool CommandLine::has(const std::wstring &key) const
{
    return m_options.count(key) != 0;
}

std::wstring CommandLine::get(const std::wstring &key) const
{
    const auto found = m_options.find(key);
    return found == m_options.end() ? std::wstring() : found->second;
}

std::wstring joinArguments(int argc, const char *const *argv)
{
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = platform::utf8ToWide(argv[i]);
        if (i > 1)
            line += L' ';
        if (argument.find(L' ') != std::wstring::npos)
            line += L'"' + argument + L'"';
        else
            line += argument;
    }
    return line;
}

} // namespace hopvane
