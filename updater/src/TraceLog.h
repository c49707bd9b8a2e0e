// The download library's debug trace. Off unless the user's registry value
// "Software\Merrowind\HRZ\Debug\TraceLevel" (a DWORD) is 0 or more; each line then goes to standard
// error (the debugger output of the design) and, when a "log" folder exists in the program
// folder, to "log/YYYYMMDDhhmmss.log" named after the trace's start. A line is assembled and
// written under one lock, so lines from several threads never mix.
#pragma once

#include "Registry.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// A registry key of the current user or another root, open between Create and Close.
class GRegisterKey
{
public:
    GRegisterKey() = default;
    virtual ~GRegisterKey();
    GRegisterKey(const GRegisterKey &) = delete;
    GRegisterKey &operator=(const GRegisterKey &) = delete;

    // Creates the key when it is missing; 0 on success, else the registry's error code.
    long Create(platform::RegistryRoot root, const std::wstring &subKey, unsigned access = 0);
    // A value that is not a DWORD is an error and leaves the destination unchanged.
    long QueryDWORD(const std::wstring &name, std::uint32_t *value);
    // A value that is not a text, or longer than 255 characters, is an error.
    long QueryString(const std::wstring &name, std::wstring *value);
    void Close();

private:
    long query(const std::wstring &name, platform::RegistryType type, platform::RegistryValue *read);

    std::wstring m_subKey;
    bool m_open = false;
    platform::RegistryRoot m_root = platform::RegistryRoot::CurrentUser;
};

class CTraceLog
{
public:
    enum Flag { TRACE_TIME = 1, TRACE_LEVEL = 2, TRACE_SOURCE = 4, TRACE_FILE = 8, TRACE_CONSOLE = 16 };

    static CTraceLog &GetInstance();

    // Tests make their own trace objects; the library uses GetInstance().
    CTraceLog();
    CTraceLog(const CTraceLog &) = delete;
    CTraceLog &operator=(const CTraceLog &) = delete;

    // Reads the level and fixes the log file's name; true when there is a log file.
    bool Init();
    // Starts a line and takes the lock; Print finishes the line and releases it.
    CTraceLog *BeginLine(int level, const char *source, int line);
    static void Print(CTraceLog *log, const char *format, ...) __attribute__((format(printf, 2, 3)));
    void Flush();

    int Level() const { return m_level; }
    const std::string &FilePath() const { return m_filePath; }

    // Where lines for the debugger go; standard error unless a test replaces it.
    using DebugOutput = std::function<void(const std::string &line)>;
    static void SetDebugOutput(DebugOutput output);

private:
    std::recursive_mutex m_lock;
    std::string m_line;
    int m_level = -1;
    std::string m_filePath;
    unsigned m_flags = TRACE_TIME;
};

// One trace line with the level number 0 from the design's source name and line number, written
// only while tracing is on; the arguments are not evaluated otherwise.
#define HOPVANE_TRACE(source, line, ...)                                                                               \
    do {                                                                                                               \
        CTraceLog &hopvaneTrace_ = CTraceLog::GetInstance();                                                           \
        if (hopvaneTrace_.Level() >= 0)                                                                                \
            CTraceLog::Print(hopvaneTrace_.BeginLine(0, source, line), __VA_ARGS__);                                   \
    } while (false)
