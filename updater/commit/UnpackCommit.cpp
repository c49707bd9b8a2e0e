#include "UnpackCommit.h"

#include "PrivateFolderSys.h"
#include "SystemFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hopvane {
namespace {
constexpr char kStagingPrefix[] = ".hopvane-unpack-";
constexpr char kRecordName[] = ".hopvane-commit";
constexpr char kRecordHeader[] = "hopvane-commit 1";
constexpr char kRegistrationSuffix[] = ".commit";

CommitStepHook stepHook = nullptr;

void reach(CommitStep step, int rename = 0)
{
    if (stepHook)
        stepHook(step, rename);
}

struct RecordedFile
{
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::string target; // relative to the target folder
};

struct Record
{
    std::string staging; // the staging folder's name inside the target folder
    std::vector<std::string> folders; // made by the unpacking, parents first
    std::vector<RecordedFile> files;
};

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::string stagedFile(const std::string &staging, std::size_t index)
{
    return staging + '/' + std::to_string(index);
}

std::string replacedFile(const std::string &staging, std::size_t index)
{
    return staging + "/replaced-" + std::to_string(index);
}

std::string parentOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool exists(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Whether path is the recorded new file: a rename keeps the inode, and the size tells it from a
// file that took a freed inode number.
bool isRecordedFile(const std::string &path, const RecordedFile &file)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && std::uint64_t(info.st_ino) == file.inode
        && std::uint64_t(info.st_size) == file.size;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Makes the files' contents durable, and nothing else on their disk (a flush of the whole disk
// would wait for every other program's unwritten data too). The flushes go out from a few threads
// at once because each ends with a flush of the disk's cache, which flushes issued together
// share: one after the other, a package of many small files waited a multiple of its unpacking.
bool flushFiles(const std::vector<std::string> &paths)
{
    // Written out and waited for here, so that each flush below has only its file's metadata and
    // the disk's cache left, which the flushes running together share.
    for (const unsigned int how : {SYNC_FILE_RANGE_WRITE, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WAIT_AFTER}) {
        for (const std::string &path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            ::sync_file_range(fd, 0, 0, how);
            ::close(fd);
        }
    }
    std::atomic<std::size_t> next {0};
    std::atomic<bool> failed {false};
    const auto flushSome = [&] {
        for (std::size_t i = next++; i < paths.size() && !failed; i = next++) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fdatasync(fd) != 0)
                failed = true;
            if (fd >= 0)
                ::close(fd);
        }
    };
    constexpr std::size_t kFlushThreads = 8;
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(kFlushThreads, paths.size()))
            helpers.emplace_back(flushSome);
    } catch (const std::system_error &) {
        // Fewer helpers: the flushes only take longer.
    }
    flushSome();
    for (std::thread &helper : helpers)
        helper.join();
    return !failed;
}

bool syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Writes the file whole or not at all: a temporary file beside it, flushed, renamed, the
// folder flushed. withSeam: the test seam sees the temporary file half written.
bool writeDurably(const std::string &path, const std::string &text, bool withSeam)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::size_t half = withSeam ? text.size() / 2 : text.size();
    bool written = writeAll(fd, text.data(), half);
    if (withSeam)
        reach(CommitStep::JournalHalfWritten);
    written = written && writeAll(fd, text.data() + half, text.size() - half) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    written = written && ::rename(temporary.c_str(), path.c_str()) == 0 && syncFolder(parentOf(path));
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

std::string serialise(const Record &record)
{
    std::string text = std::string(kRecordHeader) + "\nstaging " + record.staging + '\n';
    for (const std::string &folder : record.folders)
        text += "folder " + folder + '\n';
    for (const RecordedFile &file : record.files)
        text += "file " + std::to_string(file.size) + ' ' + std::to_string(file.inode) + ' ' + file.target + '\n';
    return text + "end " + hex(fnv1a(text)) + '\n';
}

bool isStagingName(const std::string &name)
{
    return name.compare(0, sizeof kStagingPrefix - 1, kStagingPrefix) == 0 && name.size() >= sizeof kStagingPrefix
        && name.find_first_of("/\\") == std::string::npos;
}

bool parseNumber(std::istream &in, std::uint64_t &value)
{
    std::string word;
    if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return errno == 0;
}

enum class ReadResult { Missing, Damaged, Read };

// The record must end with its own checksum line; anything else is damage.
ReadResult readRecord(const std::string &path, Record &record)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return exists(path) ? ReadResult::Damaged : ReadResult::Missing;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || text.size() < 2 || text.back() != '\n')
        return ReadResult::Damaged;
    const std::size_t last = text.rfind('\n', text.size() - 2);
    if (last == std::string::npos)
        return ReadResult::Damaged;
    const std::string body = text.substr(0, last + 1);
    if (text.compare(last + 1, std::string::npos, "end " + hex(fnv1a(body)) + '\n') != 0)
        return ReadResult::Damaged;
    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kRecordHeader)
        return ReadResult::Damaged;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (kind == "staging" && record.staging.empty() && isStagingName(rest)) {
            record.staging = rest;
        } else if (kind == "folder" && isSafeEntryName(rest)) {
            record.folders.push_back(rest);
        } else if (kind == "file") {
            std::istringstream fields(rest);
            RecordedFile file;
            if (!parseNumber(fields, file.size) || !parseNumber(fields, file.inode) || fields.get() != ' ')
                return ReadResult::Damaged;
            std::getline(fields, file.target);
            if (!isSafeEntryName(file.target))
                return ReadResult::Damaged;
            record.files.push_back(file);
        } else {
            return ReadResult::Damaged;
        }
    }
    return record.staging.empty() ? ReadResult::Damaged : ReadResult::Read;
}

int removeTreeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

void removeTree(const std::string &path)
{
    ::nftw(path.c_str(), removeTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string registrationFolder()
{
    const std::string folder = updaterUserFolder();
    return folder.empty() ? folder : folder + "/commits";
}

std::string registrationOf(const std::string &folder)
{
    const std::string registrations = registrationFolder();
    return registrations.empty() ? registrations : registrations + '/' + hex(fnv1a(folder)) + kRegistrationSuffix;
}

// Only the program's start-up needs it (the updater finds the folder itself): a failure costs
// nothing but that, so the commit goes on without it.
void registerFolder(const std::string &folder)
{
    const std::string registration = registrationOf(folder);
    if (registration.empty())
        return;
    ::mkdir(registrationFolder().c_str(), 0700);
    writeDurably(registration, folder + '\n', false);
}

void unregisterFolder(const std::string &folder)
{
    const std::string registration = registrationOf(folder);
    if (!registration.empty())
        ::unlink(registration.c_str());
}

// What killed unpackings left: staging folders without a record (they hold no original) and a
// record never completed.
void removeLeftovers(const std::string &folder)
{
    ::unlink((folder + kRecordName + ".tmp").c_str());
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> leftovers;
    while (const dirent *entry = ::readdir(dir)) {
        if (isStagingName(entry->d_name))
            leftovers.push_back(folder + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string &leftover : leftovers)
        removeTree(leftover);
}

bool makeFolders(const std::string &folder, const Record &record)
{
    for (const std::string &made : record.folders) {
        if (::mkdir((folder + made).c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool finishMoves(const std::string &folder, const Record &record)
{
    if (!makeFolders(folder, record))
        return false;
    const std::string staging = folder + record.staging;
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const std::string staged = stagedFile(staging, i);
        if (isRecordedFile(staged, record.files[i])) {
            if (::rename(staged.c_str(), (folder + record.files[i].target).c_str()) != 0)
                return false;
        } else if (!isRecordedFile(folder + record.files[i].target, record.files[i])) {
            return false;
        }
    }
    return true;
}

bool undoMoves(const std::string &folder, const Record &record)
{
    const std::string staging = folder + record.staging;
    int undone = 0;
    for (std::size_t i = record.files.size(); i-- > 0;) {
        const std::string target = folder + record.files[i].target;
        const std::string replaced = replacedFile(staging, i);
        if (exists(replaced)) {
            reach(CommitStep::Restore, undone++);
            if (::rename(replaced.c_str(), target.c_str()) != 0)
                return false;
        } else if (isRecordedFile(target, record.files[i])) {
            reach(CommitStep::Restore, undone++);
            if (::unlink(target.c_str()) != 0)
                return false;
        }
    }
    for (auto made = record.folders.rbegin(); made != record.folders.rend(); ++made)
        ::rmdir((folder + *made).c_str());
    return true;
}

// The files are in order: flushes their folders, then drops the record, the registration and
// the staging folder, in that order.
bool closeRecord(const std::string &folder, const Record &record)
{
    std::set<std::string> folders {folder};
    for (const RecordedFile &file : record.files)
        folders.insert(parentOf(folder + file.target));
    for (const std::string &changed : folders)
        syncFolder(changed);
    if (::unlink((folder + kRecordName).c_str()) != 0 && errno != ENOENT)
        return false;
    syncFolder(folder);
    reach(CommitStep::JournalRemoved);
    unregisterFolder(folder);
    removeLeftovers(folder);
    return true;
}

// The folder's lock is held.
CommitRecovery recoverLocked(const std::string &folder)
{
    Record record;
    switch (readRecord(folder + kRecordName, record)) {
    case ReadResult::Missing:
        removeLeftovers(folder);
        unregisterFolder(folder);
        return CommitRecovery::Nothing;
    case ReadResult::Damaged: return CommitRecovery::Damaged;
    case ReadResult::Read: break;
    }
    bool allNew = true;
    for (std::size_t i = 0; i < record.files.size() && allNew; ++i) {
        allNew = isRecordedFile(stagedFile(folder + record.staging, i), record.files[i])
            || isRecordedFile(folder + record.files[i].target, record.files[i]);
    }
    CommitRecovery outcome = CommitRecovery::Finished;
    if (!allNew || !finishMoves(folder, record)) {
        if (!undoMoves(folder, record))
            return CommitRecovery::Failed;
        outcome = CommitRecovery::RolledBack;
    }
    return closeRecord(folder, record) ? outcome : CommitRecovery::Failed;
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder as an absolute path ending in "/", as registrations name it.
std::string resolved(const std::string &folder)
{
    char *real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return withSlash(folder);
    std::string path = withSlash(real);
    std::free(real);
    return path;
}

int openFolder(const std::string &folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

std::string updaterUserFolder()
{
    return platform::privateFolder(platform::commonDocumentsFolder(), "Hopvane-" + std::to_string(::getuid()));
}

bool isSafeEntryName(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

const char *describe(CommitRecovery outcome)
{
    switch (outcome) {
    case CommitRecovery::Nothing: return "nothing to end";
    case CommitRecovery::Finished: return "interrupted update finished";
    case CommitRecovery::RolledBack: return "interrupted update rolled back";
    case CommitRecovery::Busy: return "another process unpacks there";
    case CommitRecovery::Damaged: return "record of an interrupted update damaged, nothing deleted";
    case CommitRecovery::Failed: return "interrupted update could not be ended, nothing deleted";
    }
    return "";
}

std::vector<FolderRecovery> recoverInterruptedCommits()
{
    std::vector<FolderRecovery> recovered;
    const std::string registrations = registrationFolder();
    DIR *dir = registrations.empty() ? nullptr : ::opendir(registrations.c_str());
    if (!dir)
        return recovered;
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t suffix = sizeof kRegistrationSuffix - 1;
        if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kRegistrationSuffix) == 0)
            names.push_back(registrations + '/' + name);
    }
    ::closedir(dir);
    for (const std::string &registration : names) {
        std::ifstream in(registration, std::ios::binary);
        std::string folder;
        std::getline(in, folder);
        in.close();
        const int lock = folder.empty() || folder[0] != '/' ? -1 : openFolder(folder);
        if (lock < 0) {
            // The folder is gone, and with it whatever the commit left.
            ::unlink(registration.c_str());
            continue;
        }
        FolderRecovery result {folder, CommitRecovery::Busy};
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            result.outcome = recoverLocked(folder);
        ::close(lock);
        if (result.outcome == CommitRecovery::Nothing || result.outcome == CommitRecovery::Finished
            || result.outcome == CommitRecovery::RolledBack)
            ::unlink(registration.c_str());
        recovered.push_back(result);
    }
    return recovered;
}

void setCommitStepHook(CommitStepHook hook)
{
    stepHook = hook;
}

UnpackTransaction::UnpackTransaction(std::string folder)
    : m_folder(resolved(folder))
{
}

UnpackTransaction::~UnpackTransaction()
{
    if (!m_committed)
        rollBack();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool UnpackTransaction::begin()
{
    m_lock = openFolder(m_folder);
    if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0)
        return false;
    m_recovery = recoverLocked(m_folder);
    if (m_recovery == CommitRecovery::Damaged || m_recovery == CommitRecovery::Failed)
        return false;
    // Registered before anything is written, so that the program's start finds what a kill
    // leaves from here on.
    registerFolder(m_folder);
    std::string pattern = m_folder + kStagingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        unregisterFolder(m_folder);
        return false;
    }
    m_staging = pattern;
    return true;
}

std::string UnpackTransaction::stagedPath() const
{
    return stagedFile(m_staging, m_files.size());
}

void UnpackTransaction::makeFolder(const std::string &relative)
{
    std::string path;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start) {
            path += relative.substr(start, end - start);
            if (!makesFolder(path) && !exists(m_folder + path))
                m_folders.push_back(path);
            path += '/';
        }
        start = end + 1;
    }
}

bool UnpackTransaction::makesFolder(const std::string &relative) const
{
    for (const std::string &made : m_folders) {
        if (made == relative)
            return true;
    }
    return false;
}

void UnpackTransaction::addFile(const std::string &staged, const std::string &target)
{
    m_files.push_back({staged, target});
}

bool UnpackTransaction::commit()
{
    Record record;
    record.staging = m_staging.substr(m_folder.size());
    record.folders = m_folders;
    for (const Placed &file : m_files) {
        struct stat info;
        if (::lstat(file.staged.c_str(), &info) != 0)
            return false;
        record.files.push_back({std::uint64_t(info.st_size), std::uint64_t(info.st_ino), file.target});
    }
    // Flushed before the record, so that after a crash a finished commit never leaves files that
    // did not reach the disk.
    std::vector<std::string> staged;
    for (const Placed &file : m_files)
        staged.push_back(file.staged);
    if (!flushFiles(staged) || !syncFolder(m_staging))
        return false;
    reach(CommitStep::Staged);
    registerFolder(m_folder);
    if (!writeDurably(m_folder + kRecordName, serialise(record), true)) {
        unregisterFolder(m_folder);
        return false;
    }
    m_recorded = true;
    reach(CommitStep::JournalWritten);
    if (!makeFolders(m_folder, record))
        return false;
    int renames = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const std::string target = m_folder + m_files[i].target;
        if (exists(target)) {
            reach(CommitStep::Rename, renames++);
            if (::rename(target.c_str(), replacedFile(m_staging, i).c_str()) != 0)
                return false;
        }
        reach(CommitStep::Rename, renames++);
        if (::rename(m_files[i].staged.c_str(), target.c_str()) != 0)
            return false;
    }
    reach(CommitStep::Renamed);
    if (!closeRecord(m_folder, record))
        return false;
    m_committed = true;
    return true;
}

void UnpackTransaction::rollBack()
{
    if (m_staging.empty())
        return;
    Record record;
    if (m_recorded) {
        // The record says what was moved; a roll-back that fails leaves it for the next start.
        if (readRecord(m_folder + kRecordName, record) == ReadResult::Read && undoMoves(m_folder, record))
            closeRecord(m_folder, record);
        return;
    }
    removeTree(m_staging);
    unregisterFolder(m_folder);
}

} // namespace hopvane
