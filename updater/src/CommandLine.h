// The updater's command line: blank-separated "-key" or "-key=value" tokens, double quotes
// keeping blanks inside a value, "%20" read as a blank. Keys keep their "-" and are matched
// exactly; a key given twice keeps its first value.
#pragma once

#include <map>
#include <string>

namespace hopvane {

class CommandLine
{
public:
    // Each token is logged as an informational entry and printed after "GLOG_NOTE".
    explicit CommandLine(const std::wstring &commandLine);

    // Tokens found; 0 for an empty command line, 1 for blanks only (one empty token).
    int count() const { return m_count; }
    bool has(const std::wstring &key) const;
    // Empty when absent.
    std::wstring get(const std::wstring &key) const;
    const std::map<std::wstring, std::wstring> &options() const { return m_options; }

private:
    int m_count = 0;
    std::map<std::wstring, std::wstring> m_options;
};

// One command line from a process's arguments, as the platform's process start passes them on:
// an argument holding a blank is wrapped in double quotes, arguments are joined by one blank.
std::wstring joinArguments(int argc, const char *const *argv);

} // namespace hopvane
