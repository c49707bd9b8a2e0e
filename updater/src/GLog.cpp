#include "GLog.h"

#include "CodePage.h"
#include "OwnFile.h"
#include "UnpackCommit.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hopvane {
namespace {
constexpr long long kLogLimit = 1048576;

std::string withCrLf(const std::string &text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}
} // namespace

UpdaterLog::UpdaterLog(std::string path, Clock clock)
    : m_path(std::move(path))
    , m_clock(std::move(clock))
{
}

void UpdaterLog::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

void UpdaterLog::rotate()
{
    if (m_path.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    struct stat info;
    if (::stat(m_path.c_str(), &info) != 0 || info.st_size <= kLogLimit)
        return;
    // rename() replaces an earlier ".old" in one step.
    std::rename(m_path.c_str(), (m_path + ".old").c_str());
}

void UpdaterLog::write(const std::string &message)
{
    if (m_path.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    struct tm local;
    char stamp[64] = {};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string entry = withCrLf(std::string(stamp) + '\t' + message + '\n');
    // One append-mode write per entry keeps entries whole, also against other processes. Only a
    // file of the user's own takes it: a FIFO at the name would hold the updater, whether or not
    // anyone reads it. A regular file never waits, so it stays non-blocking.
    const int fd = platform::openOwnFile(m_path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0644);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
}

std::string logFilePath()
{
    const std::string folder = updaterUserFolder();
    return folder.empty() ? std::string() : folder + "/Hopvane.log";
}

UpdaterLog &logInstance()
{
    static UpdaterLog *log = [] {
        auto *created = new UpdaterLog(logFilePath());
        created->rotate();
        return created;
    }();
    return *log;
}

void rotateLog()
{
    logInstance().rotate();
}

void writeLog(const std::string &message)
{
    logInstance().write(message);
}

std::string sourcePlace(const char *file)
{
    const std::string path(file);
    const std::size_t at = path.rfind("updater/");
    return at == std::string::npos ? path : path.substr(at + 8);
}

void printConsoleLine(const char *level, const std::string &text)
{
    // The terminal reads UTF-8; only the log file keeps GBK.
    std::printf("%s\t%s\n", level, platform::wideToUtf8(platform::gbkToWide(text)).c_str());
    std::fflush(stdout);
}

} // namespace hopvane
