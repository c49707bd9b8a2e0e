#include "GZip.h"

#include "CodePage.h"
#include "DownloadFolder.h"
#include "GLog.h"
#include "GUtil.h"
#include "PlainName.h"

#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace hopvane {
namespace {
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr int kUnixHost = 3;

std::string utf8Path(const std::wstring &path)
{
    return platform::wideToUtf8(path);
}

// The current entry's information with its real sizes, and its name as stored (at most 511
// bytes).
int currentEntry(unzFile zip, unz_file_info64 &info, char (&rawName)[512])
{
    const int result = unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName - 1, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK || (info.uncompressed_size != 0xFFFFFFFFu && info.compressed_size != 0xFFFFFFFFu))
        return result;
    // Only such a member's extra field is read: most packages never need it.
    std::vector<unsigned char> extra(info.size_file_extra);
    if (!extra.empty()
        && unzGetCurrentFileInfo64(zip, nullptr, nullptr, 0, extra.data(), uLong(extra.size()), nullptr, 0) == UNZ_OK) {
        std::uint64_t uncompressed = info.uncompressed_size;
        std::uint64_t compressed = info.compressed_size;
        readZip64Sizes(uncompressed, compressed, extra.data(), extra.size());
        info.uncompressed_size = uncompressed;
        info.compressed_size = compressed;
    }
    return result;
}

void logRecovery(const std::string &folder, CommitRecovery outcome)
{
    if (outcome == CommitRecovery::Nothing || outcome == CommitRecovery::Busy)
        return;
    if (outcome == CommitRecovery::Finished || outcome == CommitRecovery::RolledBack)
        GLOG(describe(outcome) << ": " << folder);
    else
        GLOG_ERROR(describe(outcome) << ": " << folder);
}
} // namespace

void recoverInterruptedUnpackings()
{
    for (const FolderRecovery &recovered : recoverInterruptedCommits())
        logRecovery(recovered.folder, recovered.outcome);
}

bool isSafeEntryName(const std::wstring &name)
{
    std::wstring_view rest(name);
    // A folder entry ends in its separator.
    if (!rest.empty() && (rest.back() == L'/' || rest.back() == L'\\'))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    while (true) {
        const std::size_t end = rest.find_first_of(L"/\\");
        if (!names::isPlainName(rest.substr(0, end)))
            return false;
        if (end == std::wstring_view::npos)
            return true;
        rest.remove_prefix(end + 1);
    }
}

// minizip 1.1 compares the central directory's 32-bit sizes with an unsigned long -1, so on
// 64-bit Linux it never reads a member's real sizes from its zip64 field: a member of 4 GiB or
// more comes out as 0xFFFFFFFF.
void readZip64Sizes(
    std::uint64_t &uncompressedSize, std::uint64_t &compressedSize, const unsigned char *extra, std::size_t length)
{
    constexpr std::uint64_t kMarker = 0xFFFFFFFFu;
    const bool uncompressed = uncompressedSize == kMarker;
    const bool compressed = compressedSize == kMarker;
    if (!uncompressed && !compressed)
        return;
    const auto number = [](const unsigned char *at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | at[i];
        return value;
    };
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::uint64_t id = number(extra + at, 2);
        const std::size_t size = std::size_t(number(extra + at + 2, 2));
        const unsigned char *data = extra + at + 4;
        at += 4 + size;
        // A field that claims more than the extra holds is read nowhere: past the extra lies
        // whatever follows it in memory.
        if (id != 1 || at > length)
            continue;
        std::size_t used = 0;
        if (uncompressed && used + 8 <= size) {
            uncompressedSize = number(data + used, 8);
            used += 8;
        }
        if (compressed && used + 8 <= size)
            compressedSize = number(data + used, 8);
        return;
    }
}

unsigned unpackedMode(bool unixHost, unsigned recorded)
{
    const unsigned bits = recorded & 07777u;
    if (!unixHost || bits == 0)
        return 0644u;
    // Never writable by group or others, never set-id or sticky: the package decides only
    // whether a file can run.
    return (bits & 0755u) | 0600u;
}

std::uint64_t maxUnpackedSize(std::uint64_t packageSize, std::uint64_t freeRoom)
{
    const std::uint64_t multiple = packageSize > UINT64_MAX / kUnpackFactor ? UINT64_MAX : packageSize * kUnpackFactor;
    return std::min(std::max(multiple, kUnpackFloor), freeRoom);
}

GZip::GZip(const std::wstring &zipPath)
    : m_path(zipPath)
{
    // Opened once, through its folder by the trusted-path rule and as a file of the user's own
    // that no one else may write; minizip reads that descriptor's file, never the name again.
    std::string folderPath;
    std::string name;
    std::string whole = utf8Path(zipPath);
    if (!whole.empty() && whole[0] != '/') {
        char *working = ::getcwd(nullptr, 0);
        whole = std::string(working ? working : "") + '/' + whole;
        std::free(working);
    }
    if (CDownloadFolder::SplitPath(whole, &folderPath, &name)) {
        if (const std::shared_ptr<CDownloadFolder> opened = CDownloadFolder::Open(folderPath, false, nullptr))
            m_package = opened->OpenForReading(name);
    }
    if (m_package >= 0)
        m_zip = unzOpen64(("/proc/self/fd/" + std::to_string(m_package)).c_str());
    if (!m_zip) {
        if (m_package >= 0)
            ::close(m_package);
        throw std::runtime_error("file not found or unsupported file");
    }
    std::wstring path = zipPath;
    replaceAll(path, L"\\", L"/");
    const std::size_t slash = path.rfind(L'/');
    m_folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

GZip::~GZip()
{
    if (m_zip)
        unzClose(m_zip);
    if (m_package >= 0)
        ::close(m_package);
}

bool GZip::refuse(const std::wstring &reason)
{
    m_refusal = reason;
    GLOG_ERROR(toNarrow(L"更新包已损坏：") << toNarrow(reason));
    return false;
}

bool GZip::unzipFile(const std::string &targetFolder)
{
    m_refusal.clear();
    m_folderRefusal.clear();
    std::wstring folder = targetFolder.empty() ? m_folder : toWide(targetFolder);
    replaceAll(folder, L"\\", L"/");
    if (!endsWith(folder, L"/", false))
        folder += L'/';
    // Made only where no link leads and nobody else can change the path; the unpacking's own
    // opening below says why not otherwise.
    makePrivateFolders(utf8Path(folder));

    const int first = unzGoToFirstFile(m_zip);
    if (first != UNZ_OK) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", toNarrow(L"GZIP定位第一个文件失败").c_str(), first);
        GLOG_ERROR(text);
        return false;
    }

    // Every name and the sizes the package claims are judged before anything is written: a
    // package refused halfway must not leave an installer missing files.
    std::uint64_t claimed = 0;
    std::uint64_t entries = 0;
    for (int result = first; result == UNZ_OK; result = unzGoToNextFile(m_zip)) {
        if (++entries > kMaxUnpackEntries)
            return refuse(L"包中的条目超过 " + std::to_wstring(kMaxUnpackEntries) + L" 个，超出上限");
        unz_file_info64 info;
        char rawName[512] = {};
        if (currentEntry(m_zip, info, rawName) != UNZ_OK)
            return false;
        const std::string stored(rawName);
        const std::wstring name = (info.flag & kUtf8NameFlag) ? platform::utf8ToWide(stored) : toWide(stored);
        if (!isSafeEntryName(name) || !hopvane::isSafeEntryName(utf8Path(name)))
            return refuse(L"包中的路径不安全：" + name);
        claimed += info.uncompressed_size;
        if (claimed < info.uncompressed_size)
            claimed = UINT64_MAX;
    }
    struct stat package;
    const std::uint64_t packageSize = ::fstat(m_package, &package) == 0 ? std::uint64_t(package.st_size) : 0;
    struct statvfs disk;
    const std::uint64_t freeRoom = ::statvfs(utf8Path(folder).c_str(), &disk) == 0
        ? std::uint64_t(disk.f_bavail) * std::uint64_t(disk.f_frsize)
        : UINT64_MAX;
    const std::uint64_t bound = maxUnpackedSize(packageSize, freeRoom);
    if (claimed > bound) {
        return refuse(
            L"解压后共 " + std::to_wstring(claimed) + L" 字节，超出上限 " + std::to_wstring(bound) + L" 字节");
    }

    const std::string target = utf8Path(folder);
    UnpackTransaction unpacking(target);
    const bool begun = unpacking.begin();
    logRecovery(target, unpacking.recovery());
    if (!begun) {
        m_folderRefusal = platform::utf8ToWide(unpacking.refusal());
        GLOG_WARNING(toNarrow(L"解压时出错，无法写入文件") << toNarrow(folder));
        GLOG_ERROR(toNarrow(m_folderRefusal));
        return false;
    }
    std::uint64_t total = 0;
    std::vector<char> buffer(4096);
    std::unordered_set<std::string> parents;
    for (int result = unzGoToFirstFile(m_zip); result == UNZ_OK; result = unzGoToNextFile(m_zip)) {
        unz_file_info64 info;
        char rawName[512] = {};
        if (currentEntry(m_zip, info, rawName) != UNZ_OK)
            return false;
        const std::string stored(rawName);
        const std::wstring name = (info.flag & kUtf8NameFlag) ? platform::utf8ToWide(stored) : toWide(stored);
        const std::wstring output = folder + name;
        // Converted once: each conversion opens a converter of its own.
        const std::string relative = utf8Path(name);
        if (stored.back() == '/') {
            unpacking.makeFolder(relative);
            continue;
        }
        // Many zip tools write no folder entries, or write them after their files: the file's
        // folders are made as a folder entry's would be (once per folder: a package holds many
        // files per folder).
        if (const std::size_t slash = relative.find_last_of("/\\"); slash != std::string::npos) {
            std::string parent = relative.substr(0, slash);
            if (parents.insert(parent).second)
                unpacking.makeFolder(parent);
        }
        // A file that cannot take its place (a folder or a read-only file in the way, a file
        // where its folder goes) leaves the installer without it: the package is not installed.
        if (!unpacking.canPlace(relative)) {
            GLOG_WARNING(toNarrow(L"解压时出错，无法写入文件") << toNarrow(output));
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        // Made, written and its mode set through its descriptor only.
        const int staged = unpacking.addFile(relative);
        std::FILE *file = staged < 0 ? nullptr : ::fdopen(staged, "wb");
        if (!file) {
            if (staged >= 0)
                ::close(staged);
            GLOG_WARNING(toNarrow(L"解压时出错，无法写入文件") << toNarrow(output));
            unzCloseCurrentFile(m_zip);
            return false;
        }
        std::uint64_t entryBytes = 0;
        bool pastBound = false;
        bool writtenInFull = true;
        int read = 0;
        while ((read = unzReadCurrentFile(m_zip, buffer.data(), unsigned(buffer.size()))) > 0) {
            entryBytes += std::uint64_t(read);
            total += std::uint64_t(read);
            // An entry larger than it claims is damage whatever the bound.
            if (entryBytes > info.uncompressed_size || total > bound) {
                pastBound = true;
                break;
            }
            if (std::fwrite(buffer.data(), 1, std::size_t(read), file) != std::size_t(read)) {
                writtenInFull = false;
                break;
            }
        }
        writtenInFull = std::fflush(file) == 0 && writtenInFull;
        const unsigned mode = unpackedMode(int(info.version >> 8) == kUnixHost, unsigned(info.external_fa >> 16));
        writtenInFull = ::fchmod(::fileno(file), mode) == 0 && writtenInFull;
        writtenInFull = std::fclose(file) == 0 && writtenInFull;
        if (pastBound) {
            unzCloseCurrentFile(m_zip);
            return refuse(L"解压后的大小超出上限 " + std::to_wstring(bound) + L" 字节：" + name);
        }
        if (!writtenInFull) {
            // A short write (a full disk): the file would be cut.
            GLOG_WARNING(toNarrow(L"解压时出错，无法写入文件") << toNarrow(output));
            unzCloseCurrentFile(m_zip);
            return false;
        }
        // A damaged entry fails the whole unpacking: an installer half written must not run.
        if (read < 0 || unzCloseCurrentFile(m_zip) != UNZ_OK) {
            GLOG_ERROR(toNarrow(L"解压时读取失败") << toNarrow(output));
            return false;
        }
    }
    if (!unpacking.commit()) {
        GLOG_WARNING(toNarrow(L"解压时出错，无法写入文件")
            << toNarrow(folder) << " " << toNarrow(platform::utf8ToWide(unpacking.refusal())));
        return false;
    }
    return true;
}

} // namespace hopvane
