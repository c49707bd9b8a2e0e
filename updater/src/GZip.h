// Unpacks a downloaded zip package beside itself. A package with an entry that would land
// outside the target folder (absolute paths, drives, a leading separator, "..") or whose path
// parts are no plain names (control characters included) is refused as damaged before anything
// is written, and so is one that would unpack to more than its bound (maxUnpackedSize); a file
// gets 0644, or 0755 at most when its entry records Unix bits, so an installer stays runnable
// and nothing unpacked is writable by others or set-id. The files go into place through one
// commit (UnpackCommit.h) that the next start finishes or rolls back when a kill interrupts it.
// A package of more entries than kMaxUnpackEntries is refused as damaged too.
#pragma once

#include "UnpackCommit.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace hopvane {

class GZip
{
public:
    // Throws std::runtime_error("file not found or unsupported file") when the file is no zip,
    // or no file of the user's own that no one else may write, in a folder the trusted-path rule
    // (TrustedFolder.h) passes, reached without a link at its name.
    explicit GZip(const std::wstring &zipPath);
    ~GZip();
    GZip(const GZip &) = delete;
    GZip &operator=(const GZip &) = delete;

    // Unpacks every entry into `targetFolder` (GBK; empty: the package's folder; the folders it
    // makes are closed to others, and one another account owns or may write is refused), replacing
    // files of the same name, whole or not at all: the files are written beside the targets
    // first and put in place only when every entry was written in full. False, with nothing of
    // the package left (files it replaced back in place, folders it made gone), when the
    // archive has no first entry, an entry cannot be read whole, a file cannot be written in
    // full or cannot take its place (its folder missing, a folder or a read-only file in the
    // way: a warning "解压时出错，无法写入文件" with its path), and, with the reason in
    // refusal() and the log, for a damaged package: an unsafe entry name, more to unpack than
    // the bound, or more entries than kMaxUnpackEntries. Before anything is written, a commit a
    // killed run left in the folder is ended (logged); false, with nothing deleted and the
    // reason in folderRefusal(), when it cannot be (both copies of its record damaged, a file
    // that cannot move) or when the folder, its record or its staging folder is not the user's
    // own.
    bool unzipFile(const std::string &targetFolder = std::string());
    const std::wstring &folder() const { return m_folder; }
    // Why the last unzipFile refused the package as damaged; empty when it did not.
    const std::wstring &refusal() const { return m_refusal; }
    // Why the last unzipFile did not unpack into its folder at all (a folder not the user's own
    // or writable by others, a left commit that cannot be ended), naming the folder and what to
    // do; empty when it did.
    const std::wstring &folderRefusal() const { return m_folderRefusal; }

private:
    bool refuse(const std::wstring &reason);

    void *m_zip = nullptr;
    int m_package = -1; // the package file, read by minizip through /proc/self/fd
    std::wstring m_folder;
    std::wstring m_path;
    std::wstring m_refusal;
    std::wstring m_folderRefusal;
};

// Packages of installers compress a few times at most; a bomb compresses a thousandfold.
constexpr std::uint64_t kUnpackFactor = 32;
// Small packages of text compress better than any installer: they may unpack this much.
constexpr std::uint64_t kUnpackFloor = 64ull * 1024 * 1024;
// Every entry is staged, flushed and moved as a file of its own: a package of many tiny entries
// would keep the disk busy for minutes though its bytes are few.
constexpr std::uint64_t kMaxUnpackEntries = 10000;
// What a package of packageSize bytes may unpack to on a disk with freeRoom bytes left:
// kUnpackFactor times its size (kUnpackFloor at least), never more than the free room.
std::uint64_t maxUnpackedSize(std::uint64_t packageSize, std::uint64_t freeRoom);

// True when every part of the decoded entry name (a folder entry may end in a separator) is a
// plain name.
bool isSafeEntryName(const std::wstring &name);
// Where the central directory gives a member's size as the marker 0xFFFFFFFF, takes the real
// one from the zip64 field (id 1) of its extra field (length bytes at extra): the uncompressed
// size, then the compressed one, each present only when its 32-bit value is the marker. A
// field that runs past the extra's end, or is too short for a size, leaves that size as it is.
void readZip64Sizes(
    std::uint64_t &uncompressedSize, std::uint64_t &compressedSize, const unsigned char *extra, std::size_t length);
// The mode an unpacked file gets from its entry's recorded bits (the high half of the external
// attributes): 0644 without Unix bits, else the bits within 0755 and always owner read-write.
unsigned unpackedMode(bool unixHost, unsigned recorded);

// Ends every commit of an unpacking that a killed run left in a folder registered for this user,
// each in the log; the updater's first step.
void recoverInterruptedUnpackings();

} // namespace hopvane
