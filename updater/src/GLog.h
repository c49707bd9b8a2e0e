// The updater's log: one file per user in a private folder of theirs in the machine's common
// documents folder (logFilePath), one entry per step: time stamp, tab, message, line break, all line breaks
// stored as CR LF, texts in GBK. Use the macros: they build the message form of the level and
// write it as one entry, so entries from several threads never mix.
#pragma once

#include <ctime>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>

namespace hopvane {

class UpdaterLog
{
public:
    using Clock = std::function<std::time_t()>;
    // `path` is the log file; an empty path writes nothing.
    explicit UpdaterLog(std::string path, Clock clock = Clock());

    // A log above 1 MiB moves to its name plus ".old", replacing an earlier one.
    void rotate();
    // Appends one entry to a regular file of the user's own (platform::openOwnFile); a file that
    // cannot be opened so drops it silently, never waiting on a FIFO at the name.
    void write(const std::string &message);
    const std::string &path() const { return m_path; }
    // Tests fix the time stamps with this.
    void setClock(Clock clock);

private:
    std::string m_path;
    Clock m_clock;
    std::mutex m_mutex;
};

// "Hopvane.log" in a folder of the running user's own inside the common documents folder
// ("Hopvane-<user id>", closed to everybody else; platform::privateFolder): another user can
// neither read, plant nor replace it. Empty when no such folder can be had: no log then.
std::string logFilePath();
// The process-wide log; its first use rotates the file.
UpdaterLog &logInstance();
void rotateLog();
void writeLog(const std::string &message);

// The place a warning or error comes from: the source path from the updater's folder on.
std::string sourcePlace(const char *file);
// Lines that go to standard output only ("GLOG_NOTE", "GLOG_DOWNLOAD"); GBK text, printed as UTF-8.
void printConsoleLine(const char *level, const std::string &text);

} // namespace hopvane

#define HOPVANE_LOG_ENTRY_(form)                                                                                       \
    do {                                                                                                               \
        std::ostringstream hopvaneLogStream_;                                                                          \
        hopvaneLogStream_ << form << '\n';                                                                             \
        ::hopvane::writeLog(hopvaneLogStream_.str());                                                                  \
    } while (false)

// Each takes a streamed expression of narrow (GBK) texts and numbers: GLOG("检查网络" << code).
#define GLOG(text) HOPVANE_LOG_ENTRY_("GLOG\n" << text)
#define GLOG_WARNING(text)                                                                                             \
    HOPVANE_LOG_ENTRY_("GLOG_WARNING\n"                                                                                \
        << ::hopvane::sourcePlace(__FILE__) << '\n'                                                                    \
        << __LINE__ << '\t' << __PRETTY_FUNCTION__ << '\n'                                                             \
        << text)
#define GLOG_ERROR(text)                                                                                               \
    HOPVANE_LOG_ENTRY_("GLOG_ERROR\n"                                                                                  \
        << ::hopvane::sourcePlace(__FILE__) << '\n'                                                                    \
        << __LINE__ << '\t' << __PRETTY_FUNCTION__ << '\n'                                                             \
        << text)
#define GLOG_NOTE(text)                                                                                                \
    do {                                                                                                               \
        std::ostringstream hopvaneLogStream_;                                                                          \
        hopvaneLogStream_ << text;                                                                                     \
        ::hopvane::printConsoleLine("GLOG_NOTE", hopvaneLogStream_.str());                                             \
    } while (false)
#define GLOG_DOWNLOAD(text)                                                                                            \
    do {                                                                                                               \
        std::ostringstream hopvaneLogStream_;                                                                          \
        hopvaneLogStream_ << text;                                                                                     \
        ::hopvane::printConsoleLine("GLOG_DOWNLOAD", hopvaneLogStream_.str());                                         \
    } while (false)
