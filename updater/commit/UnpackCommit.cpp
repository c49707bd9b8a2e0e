#include "UnpackCommit.h"

#include "CommitRecordText.h"
#include "OwnFile.h"
#include "PlainName.h"
#include "PrivateFolderSys.h"
#include "SystemFolders.h"
#include "TrustedFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hopvane {
using platform::openTrustedFolder;
using platform::TrustedFolder;
namespace {
using namespace commitrecord;

constexpr char kRecordName[] = ".hopvane-commit";
constexpr char kRecordTemporary[] = ".hopvane-commit.tmp";
constexpr char kRegistrationSuffix[] = ".commit";

CommitStepHook stepHook = nullptr;

void reach(CommitStep step, int rename = 0)
{
    if (stepHook)
        stepHook(step, rename);
}

// A descriptor, closed when it goes.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd &&other) noexcept
        : m_fd(other.release())
    {
    }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

constexpr char kReplacedPrefix[] = "replaced-";

std::string replacedName(std::size_t index)
{
    return kReplacedPrefix + std::to_string(index);
}

std::vector<std::string> partsOf(const std::string &relative)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start)
            parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The folder below base named by the first count parts, opened part by part without following
// a link: a name never leads out of the target folder, whatever another account put there.
Fd openFolderAt(int base, const std::vector<std::string> &parts, std::size_t count)
{
    Fd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && current.valid(); ++i)
        current = Fd(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return current;
}

// A name below the target folder: its folder (opened as above) and its last part.
struct Place
{
    Fd folder;
    std::string name;
};

bool openPlace(int base, const std::string &relative, Place &place)
{
    const std::vector<std::string> parts = partsOf(relative);
    if (parts.empty())
        return false;
    place.folder = openFolderAt(base, parts, parts.size() - 1);
    place.name = parts.back();
    return place.folder.valid();
}

bool statAt(int folder, const std::string &name, struct stat &info)
{
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool existsAt(int folder, const std::string &name)
{
    struct stat info;
    return statAt(folder, name, info);
}

// Whether the name is the recorded new file: a rename keeps the inode, and the size tells it
// from a file that took a freed inode number.
bool isRecordedAt(int folder, const std::string &name, const RecordedFile &file)
{
    struct stat info;
    return folder >= 0 && statAt(folder, name, info) && S_ISREG(info.st_mode)
        && std::uint64_t(info.st_ino) == file.inode && std::uint64_t(info.st_size) == file.size;
}

bool isOwn(const struct stat &info)
{
    return info.st_uid == ::geteuid();
}

// A folder nobody but this user can put anything into.
bool isOwnClosedFolder(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && isOwn(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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

// The staged file number index, opened in the staging folder, when it is still the one the
// unpacking made (its inode); -1 otherwise.
int openStaged(int staging, std::size_t index, std::uint64_t inode, struct stat &info)
{
    Fd fd(::openat(staging, std::to_string(index).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_ino) != inode)
        return -1;
    return fd.release();
}

// Makes the staged files' contents durable, and nothing else on their disk (a flush of the whole
// disk would wait for every other program's unwritten data too), and takes their sizes for the
// record. The flushes go out from a few threads at once because each ends with a flush of the
// disk's cache, which flushes issued together share: one after the other, a package of many
// small files waited a multiple of its unpacking.
bool flushStaged(int staging, std::vector<RecordedFile> &files)
{
    // Written out and waited for here, so that each flush below has only its file's metadata and
    // the disk's cache left, which the flushes running together share.
    for (const unsigned int how : {SYNC_FILE_RANGE_WRITE, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WAIT_AFTER}) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            struct stat info;
            const Fd fd(openStaged(staging, i, files[i].inode, info));
            if (!fd.valid())
                return false;
            files[i].size = std::uint64_t(info.st_size);
            ::sync_file_range(fd.get(), 0, 0, how);
        }
    }
    std::atomic<std::size_t> next {0};
    std::atomic<bool> failed {false};
    const auto flushSome = [&] {
        for (std::size_t i = next++; i < files.size() && !failed; i = next++) {
            struct stat info;
            const Fd fd(openStaged(staging, i, files[i].inode, info));
            if (!fd.valid() || ::fdatasync(fd.get()) != 0)
                failed = true;
            else
                reach(CommitStep::FileFlushed, int(i));
        }
    };
    constexpr std::size_t kFlushThreads = 8;
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(kFlushThreads, files.size()))
            helpers.emplace_back(flushSome);
    } catch (const std::system_error &) {
        // Fewer helpers: the flushes only take longer.
    }
    flushSome();
    for (std::thread &helper : helpers)
        helper.join();
    return !failed;
}

// Moves the name in from to the name in to, never over something there (a link planted at
// "replaced-<n>" included): what is in the way would be lost.
bool moveNew(int from, const std::string &fromName, int to, const std::string &toName)
{
    if (::renameat2(from, fromName.c_str(), to, toName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: only this user can write the folders, so a look first holds.
    struct stat info;
    if (::fstatat(to, toName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(from, fromName.c_str(), to, toName.c_str()) == 0;
}

// Writes the file name in folder whole or not at all: a temporary file beside it, flushed,
// renamed, the folder flushed. withSeam: the test seam sees the temporary file half written.
bool writeDurablyAt(int folder, const std::string &name, const std::string &text, bool withSeam)
{
    const std::string temporary = name + ".tmp";
    ::unlinkat(folder, temporary.c_str(), 0);
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::size_t half = withSeam ? text.size() / 2 : text.size();
    bool written = writeAll(fd, text.data(), half);
    if (withSeam)
        reach(CommitStep::JournalHalfWritten);
    written = written && writeAll(fd, text.data() + half, text.size() - half) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    written = written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 && ::fsync(folder) == 0;
    if (!written)
        ::unlinkat(folder, temporary.c_str(), 0);
    return written;
}

bool writeDurably(const std::string &path, const std::string &text)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const Fd folder(::open(path.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && writeDurablyAt(folder.get(), path.substr(slash + 1), text, false);
}

// Reads a whole file; false when it cannot be read.
bool readAll(int fd, std::string &text)
{
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, std::size_t(got));
    }
}

enum class ReadResult { Missing, Damaged, Read, NotOwn };

// The record in the folder; one that is no file of this user's own is never read.
ReadResult readRecordAt(int folder, Record &record)
{
    const Fd fd(::openat(folder, kRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? ReadResult::Missing : errno == ELOOP ? ReadResult::NotOwn : ReadResult::Damaged;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        return ReadResult::Damaged;
    if (!isOwn(info))
        return ReadResult::NotOwn;
    std::string text;
    if (!S_ISREG(info.st_mode) || !readAll(fd.get(), text))
        return ReadResult::Damaged;
    return parseRecord(text, record) ? ReadResult::Read : ReadResult::Damaged;
}

// Removes name in parent and, when it is a folder, everything in it, following no link.
void removeTreeAt(int parent, const std::string &name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name.c_str(), 0);
        return;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> entries;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            entries.push_back(entryName);
    }
    int removed = 0;
    for (const std::string &entry : entries) {
        reach(CommitStep::Removing, removed++);
        struct stat info;
        if (statAt(::dirfd(dir), entry, info) && S_ISDIR(info.st_mode))
            removeTreeAt(::dirfd(dir), entry);
        else
            ::unlinkat(::dirfd(dir), entry.c_str(), 0);
    }
    ::closedir(dir);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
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

// The registration names the folder on its first line; during a commit the record's second
// copy follows. Only the program's start-up and a damaged record need it (the updater finds the
// folder itself): a failure costs nothing but that, so the commit goes on without it.
void registerFolder(const std::string &folder, const std::string &record = std::string())
{
    const std::string registration = registrationOf(folder);
    if (registration.empty())
        return;
    ::mkdir(registrationFolder().c_str(), 0700);
    writeDurably(registration, folder + '\n' + record);
}

void unregisterFolder(const std::string &folder)
{
    const std::string registration = registrationOf(folder);
    if (!registration.empty())
        ::unlink(registration.c_str());
}

// The registration's folder and the record copy after it (empty in one an older updater wrote).
bool readRegistration(const std::string &path, std::string &folder, std::string &copy)
{
    const Fd fd(platform::openOwnFile(path, O_RDONLY));
    std::string text;
    if (!fd.valid() || !readAll(fd.get(), text))
        return false;
    const std::size_t line = text.find('\n');
    folder = text.substr(0, line);
    copy = line == std::string::npos ? std::string() : text.substr(line + 1);
    return true;
}

std::string copyOfRecord(const std::string &folder)
{
    std::string registered;
    std::string copy;
    const std::string registration = registrationOf(folder);
    if (registration.empty() || !readRegistration(registration, registered, copy) || registered != folder)
        return {};
    return copy;
}

// What killed unpackings left: staging folders without a record (they hold no original) and a
// record never completed. Whatever is not this user's own stays untouched.
void removeLeftovers(int folder)
{
    struct stat info;
    if (statAt(folder, kRecordTemporary, info) && isOwn(info))
        ::unlinkat(folder, kRecordTemporary, 0);
    // A descriptor of its own: the listing must start at the beginning.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent *entry = ::readdir(dir)) {
        if (isStagingName(entry->d_name))
            leftovers.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string &leftover : leftovers) {
        if (statAt(folder, leftover, info) && S_ISDIR(info.st_mode) && isOwn(info))
            removeTreeAt(folder, leftover);
    }
}

bool makeFolders(int base, const Record &record)
{
    for (const std::string &made : record.folders) {
        Place place;
        if (!openPlace(base, made, place))
            return false;
        if (::mkdirat(place.folder.get(), place.name.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Puts every new file in place, each original first set aside as "replaced-<n>" in the staging
// folder, so that a roll-back, whenever it comes, has every original to put back. steps: the
// commit's own moves, which the test seam sees.
bool moveIn(int base, int staging, const Record &record, bool steps)
{
    int renames = 0;
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const RecordedFile &file = record.files[i];
        const std::string staged = std::to_string(i);
        Place place;
        if (!openPlace(base, file.target, place))
            return false;
        if (!isRecordedAt(staging, staged, file)) {
            if (isRecordedAt(place.folder.get(), place.name, file))
                continue;
            return false;
        }
        struct stat info;
        if (statAt(place.folder.get(), place.name, info)) {
            // A folder in the way is no file to replace. An original set aside already while
            // something else took its place would be lost under it: moveNew never moves over.
            if (S_ISDIR(info.st_mode))
                return false;
            if (steps)
                reach(CommitStep::Rename, renames++);
            if (!moveNew(place.folder.get(), place.name, staging, replacedName(i)))
                return false;
        }
        if (steps)
            reach(CommitStep::Rename, renames++);
        if (!moveNew(staging, staged, place.folder.get(), place.name))
            return false;
    }
    return true;
}

bool undoMoves(int base, int staging, const Record &record)
{
    int undone = 0;
    for (std::size_t i = record.files.size(); i-- > 0;) {
        Place place;
        const bool placed = openPlace(base, record.files[i].target, place);
        if (staging >= 0 && existsAt(staging, replacedName(i))) {
            if (!placed)
                return false;
            reach(CommitStep::Restore, undone++);
            if (::renameat(staging, replacedName(i).c_str(), place.folder.get(), place.name.c_str()) != 0)
                return false;
        } else if (placed && isRecordedAt(place.folder.get(), place.name, record.files[i])) {
            reach(CommitStep::Restore, undone++);
            if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0)
                return false;
        }
    }
    for (auto made = record.folders.rbegin(); made != record.folders.rend(); ++made) {
        Place place;
        if (openPlace(base, *made, place))
            ::unlinkat(place.folder.get(), place.name.c_str(), AT_REMOVEDIR);
    }
    return true;
}

// The files are in order: flushes their folders, then drops the record, the staging folder with
// the originals, and last the registration, which names the folder: a kill anywhere leaves the
// next start something that leads it here.
bool closeRecord(int base, const std::string &folder, const Record &record)
{
    // Each changed folder once: a package of many files has few folders.
    std::set<std::string> changed {std::string()};
    const auto parentOf = [](const std::string &name) {
        const std::size_t slash = name.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : name.substr(0, slash);
    };
    for (const RecordedFile &file : record.files)
        changed.insert(parentOf(file.target));
    for (const std::string &made : record.folders)
        changed.insert(parentOf(made));
    for (const std::string &name : changed) {
        const std::vector<std::string> parts = partsOf(name);
        const Fd folder = openFolderAt(base, parts, parts.size());
        if (folder.valid())
            ::fsync(folder.get());
    }
    if (::unlinkat(base, kRecordName, 0) != 0 && errno != ENOENT)
        return false;
    ::fsync(base);
    reach(CommitStep::JournalRemoved, 0);
    removeLeftovers(base);
    reach(CommitStep::JournalRemoved, 1);
    unregisterFolder(folder);
    return true;
}

// Whether a move of the commit the record copy names took place, judged by what stands in the
// folder: a new file in its place, or an original set aside in the staging folder. Whether the
// staging folder is whole says nothing: a killed ending may have removed some of its files.
bool anyMoved(int base, const Record &record)
{
    // An original set aside: one listing of the staging folder.
    const int listed = ::openat(base, record.staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir && listed >= 0)
        ::close(listed);
    bool setAside = false;
    while (dir && !setAside) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        setAside = std::string_view(entry->d_name).substr(0, sizeof kReplacedPrefix - 1) == kReplacedPrefix;
    }
    if (dir)
        ::closedir(dir);
    if (setAside)
        return true;
    // A new file in its place; the files of one folder share its descriptor.
    std::string parent;
    Fd folder;
    bool opened = false;
    for (const RecordedFile &file : record.files) {
        const std::size_t slash = file.target.find_last_of("/\\");
        const std::string_view itsParent(file.target.data(), slash == std::string::npos ? 0 : slash);
        if (!opened || itsParent != parent) {
            parent = itsParent;
            const std::vector<std::string> parts = partsOf(parent);
            folder = openFolderAt(base, parts, parts.size());
            opened = true;
        }
        if (folder.valid() && isRecordedAt(folder.get(), file.target.substr(slash + 1), file))
            return true;
    }
    return false;
}

// Whether every new file the record names is in its place as the commit wrote it.
bool allInPlace(int base, const Record &record)
{
    for (const RecordedFile &file : record.files) {
        Place place;
        if (!openPlace(base, file.target, place) || !isRecordedAt(place.folder.get(), place.name, file))
            return false;
    }
    return true;
}

// The folder's lock is held, and the folder is this user's own and closed to others. copy: the
// record's second copy from the registration (may be empty).
CommitRecovery recoverLocked(int base, const std::string &folder, const std::string &copy)
{
    Record record;
    const ReadResult read = readRecordAt(base, record);
    if (read == ReadResult::NotOwn)
        return CommitRecovery::NotOwn;
    if (read != ReadResult::Read) {
        // The folder's copy is the one that says a commit began; the other one stands in for it
        // when it is damaged.
        Record second;
        const bool copied = !copy.empty() && parseRecord(copy, second);
        // A copy whose staging folder is gone is of a commit that ended: not the damaged one.
        if (read == ReadResult::Damaged && (!copied || !existsAt(base, second.staging)))
            return CommitRecovery::Damaged;
        if (read == ReadResult::Missing) {
            // The record goes only after the last move (of the commit or of its roll-back), and a
            // commit killed before its record was whole moved nothing: either way the commit the
            // copy names is over, and nothing is moved. One that moved no file never began (its
            // leftovers go, nothing is said). Otherwise a new file that is not as written may be
            // the user's own change since: it is reported, never undone, and nothing is deleted.
            const bool moved = copied && anyMoved(base, second);
            if (moved && !allInPlace(base, second))
                return CommitRecovery::Unconfirmed;
            removeLeftovers(base);
            unregisterFolder(folder);
            return moved ? CommitRecovery::Finished : CommitRecovery::Nothing;
        }
        record = second;
    }
    Fd staging(::openat(base, record.staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (staging.valid() ? !isOwnClosedFolder(staging.get()) : errno != ENOENT)
        return CommitRecovery::NotOwn;
    bool allNew = true;
    for (std::size_t i = 0; i < record.files.size() && allNew; ++i) {
        Place place;
        allNew = isRecordedAt(staging.get(), std::to_string(i), record.files[i])
            || (openPlace(base, record.files[i].target, place)
                && isRecordedAt(place.folder.get(), place.name, record.files[i]));
    }
    CommitRecovery outcome = CommitRecovery::Finished;
    if (!allNew || !makeFolders(base, record) || !moveIn(base, staging.get(), record, false)) {
        // Only the staging folder holds the originals: without it a roll-back would remove new
        // files and put nothing back.
        if (!staging.valid() || !undoMoves(base, staging.get(), record))
            return CommitRecovery::Failed;
        outcome = CommitRecovery::RolledBack;
    }
    return closeRecord(base, folder, record) ? outcome : CommitRecovery::Failed;
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The folder as an absolute path ending in "/", as registrations name it. Only the text is
// mended (no link is looked up: the folder is opened part by part later).
std::string absoluteFolder(const std::string &folder)
{
    std::string path = folder;
    if (path.empty() || path[0] != '/') {
        char *working = ::getcwd(nullptr, 0);
        path = std::string(working ? working : "") + '/' + path;
        std::free(working);
    }
    std::string mended;
    for (const std::string &part : partsOf(path)) {
        if (part != ".")
            mended += '/' + part;
    }
    return withSlash(mended);
}

// The folder opened from the root down, trusted (TrustedFolder); folder ends with "/".
TrustedFolder openFolder(const std::string &folder)
{
    return openTrustedFolder(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder, false);
}

std::string reasonFor(CommitRecovery outcome, const std::string &folder)
{
    const std::string named = "文件夹“" + folder + "”";
    const std::string unfinished = "中上次的更新没有完成，";
    // The program has no command to check for updates: its next start checks, and downloads an
    // update not yet installed into the folder made afresh.
    const std::string again = "更新还没有安装时，程序下次启动会重新下载它。";
    const std::string advice = "请删除这个文件夹（不能删除时请联系管理员）；" + again;
    switch (outcome) {
    case CommitRecovery::Damaged:
        return named + unfinished + "它的记录已损坏，无法自动恢复，其中的文件不完整。" + advice;
    case CommitRecovery::Failed: return named + unfinished + "有文件无法放回原处，其中的文件不完整。" + advice;
    case CommitRecovery::Unconfirmed:
        return named
            + "中上次的更新已经结束，但其中有更新的文件在那之后被改动过或已不在。更新程序没有改动这些文件；"
              "需要时请删除这个文件夹，"
            + again;
    case CommitRecovery::NotOwn:
        return named + "或其中的更新记录不属于当前用户，或者其他用户可以写入这个文件夹，更新不会改动其中的文件。"
            + advice;
    default: return {};
    }
}
} // namespace

std::string updaterUserFolder()
{
    return platform::privateFolder(platform::commonDocumentsFolder(), platform::userFolderName("Hopvane"));
}

std::string makePrivateFolders(const std::string &folder)
{
    return openTrustedFolder(absoluteFolder(folder), true).refusal;
}

bool isSafeEntryName(const std::string &name)
{
    std::string_view rest(name);
    // A folder entry ends in its separator.
    if (!rest.empty() && (rest.back() == '/' || rest.back() == '\\'))
        rest.remove_suffix(1);
    // A drive ("C:") names another disk where the package is meant for.
    if (rest.empty() || (rest.size() >= 2 && rest[1] == ':'))
        return false;
    while (true) {
        const std::size_t end = rest.find_first_of("/\\");
        if (!names::isPlainName(rest.substr(0, end)))
            return false;
        if (end == std::string_view::npos)
            return true;
        rest.remove_prefix(end + 1);
    }
}

const char *describe(CommitRecovery outcome)
{
    switch (outcome) {
    case CommitRecovery::Nothing: return "nothing to end";
    case CommitRecovery::Finished: return "interrupted update finished";
    case CommitRecovery::Unconfirmed: return "update ended, but new files changed since: left as they are";
    case CommitRecovery::RolledBack: return "interrupted update rolled back";
    case CommitRecovery::Busy: return "another process unpacks there";
    case CommitRecovery::Damaged: return "record of an interrupted update damaged, nothing deleted";
    case CommitRecovery::Failed: return "interrupted update could not be ended, nothing deleted";
    case CommitRecovery::NotOwn: return "folder or record not the user's own, left alone";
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
        std::string folder;
        std::string copy;
        if (!readRegistration(registration, folder, copy))
            continue;
        if (folder.empty() || folder[0] != '/') {
            ::unlink(registration.c_str());
            continue;
        }
        const TrustedFolder lock = openFolder(folder);
        if (lock.error == ENOENT) {
            // The folder is gone, and with it whatever the commit left.
            ::unlink(registration.c_str());
            continue;
        }
        FolderRecovery result {folder, CommitRecovery::Busy, {}};
        if (!lock.trusted() || !isOwnClosedFolder(lock.fd))
            result.outcome = CommitRecovery::NotOwn;
        else if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
            result.outcome = recoverLocked(lock.fd, folder, copy);
        if (result.outcome == CommitRecovery::Nothing || result.outcome == CommitRecovery::Finished
            || result.outcome == CommitRecovery::RolledBack)
            ::unlink(registration.c_str());
        result.reason = reasonFor(result.outcome, folder);
        if (!lock.refusal.empty())
            result.reason += "原因：" + lock.refusal + "。";
        recovered.push_back(result);
    }
    return recovered;
}

void leaveInterruptedCommit(const std::string &folder)
{
    unregisterFolder(folder);
}

void setCommitStepHook(CommitStepHook hook)
{
    stepHook = hook;
}

UnpackTransaction::UnpackTransaction(std::string folder)
    : m_folder(absoluteFolder(folder))
{
}

UnpackTransaction::~UnpackTransaction()
{
    if (!m_committed)
        rollBack();
    if (m_stagingFd >= 0)
        ::close(m_stagingFd);
    if (m_lock >= 0)
        ::close(m_lock);
}

bool UnpackTransaction::begin()
{
    TrustedFolder opened = openFolder(m_folder);
    m_lock = opened.release();
    // Another account could have made the folder first (it is named after a shared place and a
    // version), could write into it, or could change a folder above it: nothing in it can be
    // trusted then. A folder that is simply not there is no one's.
    if (opened.error == ENOENT) {
        m_refusal = "无法打开文件夹“" + m_folder + "”：" + opened.refusal;
        return false;
    }
    if (m_lock < 0 || !isOwnClosedFolder(m_lock)) {
        m_recovery = CommitRecovery::NotOwn;
        m_refusal = reasonFor(m_recovery, m_folder) + (opened.refusal.empty() ? "" : "原因：" + opened.refusal + "。");
        return false;
    }
    if (::flock(m_lock, LOCK_EX) != 0) {
        m_refusal = "无法锁定文件夹“" + m_folder + "”：" + std::strerror(errno);
        return false;
    }
    m_recovery = recoverLocked(m_lock, m_folder, copyOfRecord(m_folder));
    if (m_recovery == CommitRecovery::Damaged || m_recovery == CommitRecovery::Failed
        || m_recovery == CommitRecovery::NotOwn) {
        m_refusal = reasonFor(m_recovery, m_folder);
        return false;
    }
    // Registered before anything is written, so that the program's start finds what a kill
    // leaves from here on.
    registerFolder(m_folder);
    // Made and opened in the folder through its descriptor, under a name nobody can guess.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100 && m_stagingFd < 0; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            break;
        std::string name = kStagingPrefix;
        for (const unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        if (::mkdirat(m_lock, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_staging = name;
        m_stagingFd = ::openat(m_lock, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (m_stagingFd < 0) {
        m_refusal = "无法在文件夹“" + m_folder + "”中写入文件：" + std::strerror(errno);
        if (!m_staging.empty())
            removeTreeAt(m_lock, m_staging);
        m_staging.clear();
        unregisterFolder(m_folder);
        return false;
    }
    return true;
}

bool UnpackTransaction::canPlace(const std::string &relative) const
{
    std::vector<std::string> parts = partsOf(relative);
    if (parts.empty())
        return false;
    Place place;
    if (openPlace(m_lock, relative, place)) {
        struct stat info;
        if (statAt(place.folder.get(), place.name, info)) {
            if (S_ISDIR(info.st_mode))
                return false;
            // Only a file we may write is ours to replace.
            const Fd fd(::openat(
                place.folder.get(), place.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
            return fd.valid();
        }
        return errno == ENOENT && ::faccessat(place.folder.get(), ".", W_OK | X_OK, 0) == 0;
    }
    // The file's folder does not exist yet: the unpacking makes it, under one that exists.
    std::string made;
    std::size_t existing = parts.size() - 1;
    while (existing > 0) {
        made.clear();
        for (std::size_t i = 0; i < existing; ++i)
            made += (i ? "/" : "") + parts[i];
        if (!makesFolder(made))
            break;
        --existing;
    }
    if (existing == parts.size() - 1)
        return false;
    const Fd parent = openFolderAt(m_lock, parts, existing);
    return parent.valid() && ::faccessat(parent.get(), ".", W_OK | X_OK, 0) == 0;
}

void UnpackTransaction::makeFolder(const std::string &relative)
{
    std::string path;
    for (const std::string &part : partsOf(relative)) {
        path += part;
        // Whatever stands at that name (a link too) is no folder the unpacking makes.
        Place place;
        if (!makesFolder(path) && !(openPlace(m_lock, path, place) && existsAt(place.folder.get(), place.name))) {
            m_folders.push_back(path);
            m_madeFolders.insert(path);
        }
        path += '/';
    }
}

bool UnpackTransaction::makesFolder(const std::string &relative) const
{
    return m_madeFolders.count(relative) != 0;
}

int UnpackTransaction::addFile(const std::string &target)
{
    if (m_stagingFd < 0)
        return -1;
    reach(CommitStep::Staging, int(m_files.size()));
    // A new name only: nothing in the way is written through.
    Fd fd(::openat(m_stagingFd, std::to_string(m_files.size()).c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat info;
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0)
        return -1;
    m_files.push_back({std::uint64_t(info.st_ino), target});
    return fd.release();
}

bool UnpackTransaction::commit()
{
    if (m_stagingFd < 0)
        return false;
    Record record;
    record.staging = m_staging;
    record.folders = m_folders;
    for (const Placed &file : m_files)
        record.files.push_back({0, file.inode, file.target});
    // Flushed before the record, so that after a crash a finished commit never leaves files that
    // did not reach the disk; the sizes come with it.
    if (!flushStaged(m_stagingFd, record.files) || ::fsync(m_stagingFd) != 0)
        return false;
    reach(CommitStep::Staged);
    const std::string text = serialise(record);
    // The second copy first: a record in the folder always has its copy.
    registerFolder(m_folder, text);
    if (!writeDurablyAt(m_lock, kRecordName, text, true)) {
        m_refusal = "无法在文件夹“" + m_folder + "”中写入文件：" + std::strerror(errno);
        unregisterFolder(m_folder);
        return false;
    }
    m_recorded = true;
    reach(CommitStep::JournalWritten);
    if (!makeFolders(m_lock, record) || !moveIn(m_lock, m_stagingFd, record, true)) {
        m_refusal = "有文件无法放入文件夹“" + m_folder + "”：" + std::strerror(errno);
        return false;
    }
    reach(CommitStep::Renamed);
    if (!closeRecord(m_lock, m_folder, record))
        return false;
    m_committed = true;
    return true;
}

void UnpackTransaction::rollBack()
{
    if (m_staging.empty())
        return;
    if (m_recorded) {
        // The record says what was moved; a roll-back that fails leaves it for the next start.
        Record record;
        if (readRecordAt(m_lock, record) == ReadResult::Read && undoMoves(m_lock, m_stagingFd, record))
            closeRecord(m_lock, m_folder, record);
        return;
    }
    removeTreeAt(m_lock, m_staging);
    unregisterFolder(m_folder);
}

} // namespace hopvane
