/*
 * Builds one trace line at a time and sends it to the debugger output and, as the flags say, to
 * the console and a log file. BeginLine takes the trace's lock and writes the prefix into the
 * shared line buffer, Print appends the caller's text, and Flush writes the line out and gives the
 * lock back. Each BeginLine therefore needs one Print (or Flush) after it on the same thread. Init
 * reads the level through the registry key class and fixes the log file's path; the level is
 * tested by the tracing macro, not here.
 */
#include "TraceLog.h"

#include "CodePage.h"
#include "OwnFile.h"
#include "SystemFolders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
// The output is shared by all trace objects, each of which has a lock of its own, so it needs a
// separate one.
std::mutex outputMutex;
CTraceLog::DebugOutput debugOutput;

// The output function runs with the mutex held, and that mutex is not recursive: the function must
// neither trace nor replace the output itself.
void toDebugger(const std::string &line)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    if (debugOutput) {
        debugOutput(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Appends at most limit - 1 formatted characters; a longer text is cut.
void appendLimited(std::string *out, std::size_t limit, const char *format, va_list args)
{
    std::string buffer(limit, '\0');
    // The return value is the length the whole text would have had, not what was stored: 300
    // characters with a limit of 256 give n = 300, and the minimum below appends 255. A negative n
    // is a formatting error and appends nothing.
    const int n = std::vsnprintf(&buffer[0], limit, format, args);
    if (n > 0)
        out->append(buffer.data(), std::min(std::size_t(n), limit - 1));
}

void appendFormatted(std::string *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatted(std::string *out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    appendLimited(out, 256, format, args);
    va_end(args);
}
} // namespace

GRegisterKey::~GRegisterKey()
{
    Close();
}

long GRegisterKey::Create(platform::RegistryRoot root, const std::wstring &subKey, unsigned)
{
    Close();
    m_subKey = subKey;
    m_root = root;
    const long result = platform::registryCreateKey(root, platform::wideToUtf8(subKey));
    m_open = result == platform::REG_SUCCESS;
    return result;
}

// The object keeps no handle, only the root and the key's name, and passes both with each read.
// After a failed Create or a Close the read is refused without asking the registry.
long GRegisterKey::query(const std::wstring &name, platform::RegistryType type, platform::RegistryValue *read)
{
    if (!m_open)
        return platform::REG_INVALID_PARAMETER;
    const long result
        = platform::registryQueryValue(m_root, platform::wideToUtf8(m_subKey), platform::wideToUtf8(name), read);
    if (result != platform::REG_SUCCESS)
        return result;
    // A text does not fit the four bytes the design reads a DWORD into.
    return read->type == type ? platform::REG_SUCCESS : platform::REG_INVALID_PARAMETER;
}

long GRegisterKey::QueryDWORD(const std::wstring &name, std::uint32_t *value)
{
    platform::RegistryValue read;
    const long result = query(name, platform::RegistryType::Dword, &read);
    if (result != platform::REG_SUCCESS)
        return result;
    *value = read.dword;
    return platform::REG_SUCCESS;
}

long GRegisterKey::QueryString(const std::wstring &name, std::wstring *value)
{
    platform::RegistryValue read;
    const long result = query(name, platform::RegistryType::String, &read);
    if (result != platform::REG_SUCCESS)
        return result;
    // The limit counts wide characters after the conversion, not UTF-8 bytes. The destination is
    // written only once all the checks have passed.
    std::wstring text = platform::utf8ToWide(read.string);
    if (text.size() > 255)
        return platform::REG_INVALID_PARAMETER;
    *value = text;
    return platform::REG_SUCCESS;
}

void GRegisterKey::Close()
{
    m_open = false;
}

CTraceLog &CTraceLog::GetInstance()
{
    // Lives until the process ends: threads may trace during shut-down.
    static CTraceLog *instance = new CTraceLog;
    return *instance;
}

CTraceLog::CTraceLog()
{
    Init();
}

bool CTraceLog::Init()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Reset first, so that a key that can't be opened leaves tracing off and the early returns
    // below leave no old file path behind.
    m_level = -1;
    m_filePath.clear();
    {
        GRegisterKey key;
        if (key.Create(platform::RegistryRoot::CurrentUser, L"Software\\Merrowind\\HRZ\\Debug") == 0) {
            // A missing or non-DWORD value leaves this start value, which becomes -1 as an int and
            // keeps tracing off. Stored values of 0x80000000 and above turn negative too.
            std::uint32_t level = std::uint32_t(-1);
            key.QueryDWORD(L"TraceLevel", &level);
            m_level = int(level);
        }
    }
    // The file flag is set even if no file is found below; Flush also checks the path, which then
    // stays empty.
    m_flags = TRACE_TIME | TRACE_LEVEL | TRACE_SOURCE | TRACE_FILE;

    const std::string program = platform::programDirectory();
    if (program.empty())
        return false;
    const std::string folder = program + (program.back() == '/' ? "log/" : "/log/");
    // The folder is not created here: its presence is what switches the log file on.
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0. The name is made once per Init, so later lines
    // go to the same file however long the process runs.
    std::snprintf(name, sizeof name, "%4d%02d%02d%02d%02d%02d.log", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_filePath = folder + name;
    return true;
}

CTraceLog *CTraceLog::BeginLine(int level, const char *source, int line)
{
    // Stays locked after the return, because the line buffer is in use until Flush has written it.
    m_lock.lock();
    m_line.clear();
    if (m_flags & TRACE_TIME) {
        struct timeval now;
        ::gettimeofday(&now, nullptr);
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        // Microseconds are cut to milliseconds: 45678 prints as 045.
        appendFormatted(
            &m_line, "%02d:%02d:%02d:%03d ", local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_usec / 1000));
    }
    if (m_flags & TRACE_LEVEL)
        appendFormatted(&m_line, "%d ", level);
    if (m_flags & TRACE_SOURCE)
        appendFormatted(&m_line, "%s( %d ) ", source ? source : "NULL", line);
    return this;
}

// Nothing here adds a line break, so the format must bring its own; text beyond 1023 bytes is cut,
// its line break included.
void CTraceLog::Print(CTraceLog *log, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    appendLimited(&log->m_line, 1024, format, args);
    va_end(args);
    log->Flush();
}

void CTraceLog::Flush()
{
    toDebugger(m_line);
    if (m_flags & TRACE_CONSOLE) {
        std::fwrite(m_line.data(), 1, m_line.size(), stdout);
        std::fflush(stdout);
    }
    if ((m_flags & TRACE_FILE) && m_filePath.size() > 1) {
        // The program folder's log folder is every user's: only a file of the user's own that no
        // one else may write takes the line, never a link's target or a FIFO (whether or not
        // someone reads it). A regular file never waits, so it stays non-blocking.
        const int fd = platform::openOwnFile(m_filePath, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0644);
        if (fd >= 0) {
            // One attempt without a retry: a failed or short write loses text in the file but
            // doesn't disturb the caller.
            const ssize_t written = ::write(fd, m_line.data(), m_line.size());
            (void)written;
            ::close(fd);
        }
    }
    // Pairs with the lock taken in BeginLine; calling Flush without it would release a lock that
    // isn't held.
    m_lock.unlock();
}

void CTraceLog::SetDebugOutput(DebugOutput output)
{
    // An empty function sends the lines back to standard error.
    std::lock_guard<std::mutex> lock(outputMutex);
    debugOutput = std::move(output);
}
