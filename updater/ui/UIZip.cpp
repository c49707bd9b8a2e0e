/*
 * Opens a zip archive through minizip, from a file path or a caller's memory block, and serves its
 * entries by index or by name. Opening walks the central directory once and records each entry's
 * position, name and size, so later lookups use those lists and go back to the zip handle just to
 * inflate. Memory sources reach minizip through a small set of stream callbacks. The handle has
 * one current entry, which inflating moves, so calls that inflate from the same archive must not
 * overlap. Every opened archive ends in CloseArchive.
 */
#include "UIZip.h"

#include "CodePage.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

namespace DuiLib {

// A memory source read in place.
struct MemoryStream
{
    const unsigned char *data = nullptr;
    std::uint64_t size = 0;
    // Stays within 0..size; memoryRead relies on that, since size - position would otherwise wrap.
    std::uint64_t position = 0;
};

// The three vectors run in parallel: element i of each describes the same entry, and i is the
// index callers use. There is no destructor for the handle or the memory source, so a plain delete
// would leak both.
struct UISkinArchive
{
    unzFile file = nullptr;
    // Each entry's place in the central directory, in archive order.
    std::vector<unz64_file_pos> positions;
    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    // The memory source, when there is one; the file source keeps its own stream.
    MemoryStream *memory = nullptr;
};

namespace {
constexpr int kMaxNameLength = 256;
constexpr std::uint64_t kMaxEntrySize = 4u * 1024u * 1024u;
// An archive holds at most this many entries for us; skins have a few dozen.
constexpr int kMaxEntries = 65535;

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void *, int)
{
    static_cast<MemoryStream *>(opaque)->position = 0;
    return opaque;
}

// A read past the end is cut short instead of failing: with 10 bytes left, a request for 16 copies
// 10 and returns 10.
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *memory = static_cast<MemoryStream *>(stream);
    const std::uint64_t left = memory->size - memory->position;
    const std::uint64_t count = size < left ? size : left;
    std::memcpy(buffer, memory->data + memory->position, size_t(count));
    memory->position += count;
    return uLong(count);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream *>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *memory = static_cast<MemoryStream *>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = memory->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = memory->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Testing offset alone first keeps base + offset from wrapping for a huge offset. The end
    // itself is a valid target: with size 100 and position 40, moving 60 from the current position
    // succeeds and 61 fails, leaving the position as it was.
    if (offset > memory->size || base + offset > memory->size)
        return -1;
    memory->position = base + offset;
    return 0;
}

// Nothing is freed here because the stream belongs to the UISkinArchive, and CloseArchive deletes
// it.
int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

// Lower-cases ASCII letters and turns backslashes into slashes, leaving the second byte of a
// two-byte character alone (it may be an ASCII letter or a backslash).
std::string normalised(const std::string &name)
{
    std::string result(name);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const auto byte = static_cast<unsigned char>(result[i]);
        // Skips both bytes of a pair, so a second byte of 0x5C is not turned into a slash. A lead
        // byte at the very end has no partner and falls through unchanged.
        if (platform::isGbkLeadByte(byte) && i + 1 < result.size()) {
            ++i;
            continue;
        }
        if (byte == '\\')
            result[i] = '/';
        else if (byte >= 'A' && byte <= 'Z')
            result[i] = char(byte - 'A' + 'a');
    }
    return result;
}

// Reads the central directory; false when the archive cannot be walked.
bool index(UISkinArchive *archive)
{
    int status = unzGoToFirstFile(archive->file);
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (status == UNZ_OK) {
        // Reaching the limit still counts as success; the entries beyond it are simply not listed.
        if (int(archive->positions.size()) >= kMaxEntries)
            return true;
        unz_file_info64 info;
        // Room for 256 two-byte characters and a terminator.
        char name[kMaxNameLength * 2 + 1];
        if (unzGetCurrentFileInfo64(archive->file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        unz64_file_pos position;
        if (unzGetFilePos64(archive->file, &position) != UNZ_OK)
            return false;
        // minizip writes no terminator when the name fills the buffer, so a longer name is cut to
        // 512 bytes here.
        name[sizeof name - 1] = '\0';
        archive->positions.push_back(position);
        archive->names.emplace_back(name);
        archive->sizes.push_back(info.uncompressed_size);
        status = unzGoToNextFile(archive->file);
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

// Takes over a partly built archive and either returns it indexed or frees it. Failure goes
// through CloseArchive because the unique_ptr alone would release neither the zip handle nor the
// memory source.
UISkinArchive *finishOpen(std::unique_ptr<UISkinArchive> archive)
{
    if (!archive->file || !index(archive.get())) {
        CloseArchive(archive.release());
        return nullptr;
    }
    return archive.release();
}
} // namespace

UISkinArchive *OpenArchive(const void *data, std::size_t length)
{
    if (!data || length == 0)
        return nullptr;
    auto archive = std::make_unique<UISkinArchive>();
    auto *memory = new MemoryStream;
    memory->data = static_cast<const unsigned char *>(data);
    memory->size = length;
    archive->memory = memory;
    zlib_filefunc64_def functions;
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    // minizip hands this pointer to memoryOpen, which returns it as the stream for the other
    // callbacks; the "memory" name is ignored.
    functions.opaque = memory;
    archive->file = unzOpen2_64("memory", &functions);
    return finishOpen(std::move(archive));
}

UISkinArchive *OpenArchive(const wchar_t *path)
{
    if (!path || !*path)
        return nullptr;
    auto archive = std::make_unique<UISkinArchive>();
    archive->file = unzOpen64(platform::wideToUtf8(path).c_str());
    return finishOpen(std::move(archive));
}

void CloseArchive(UISkinArchive *archive)
{
    if (!archive)
        return;
    // Must come before the memory source is deleted, as unzClose still calls back with that
    // stream.
    if (archive->file)
        unzClose(archive->file);
    delete archive->memory;
    delete archive;
}

int GetArchiveEntryCount(const UISkinArchive *archive)
{
    return archive ? int(archive->positions.size()) : 0;
}

bool GetArchiveEntry(const UISkinArchive *archive, int index, UISkinArchiveEntry *entry)
{
    if (!archive || !entry || index < 0 || index >= int(archive->positions.size()))
        return false;
    entry->index = index;
    entry->name = archive->names[size_t(index)];
    entry->size = archive->sizes[size_t(index)];
    return true;
}

// Compares normalised forms one by one, so "Skin\Button.PNG" finds "skin/button.png". With
// duplicates, the first in archive order wins. A null entry makes this a plain existence test.
bool FindArchiveEntry(UISkinArchive *archive, const wchar_t *name, UISkinArchiveEntry *entry)
{
    if (!archive || !name || std::wcslen(name) >= size_t(kMaxNameLength))
        return false;
    const std::string wanted = normalised(platform::wideToGbk(name));
    for (std::size_t i = 0; i < archive->names.size(); ++i) {
        if (normalised(archive->names[i]) != wanted)
            continue;
        if (entry) {
            entry->index = int(i);
            entry->name = archive->names[i];
            entry->size = archive->sizes[i];
        }
        return true;
    }
    return false;
}

// The status depends on whether the buffer was filled. For a 10-byte entry, a buffer of 4 or 10
// gives UIARCHIVE_MORE_DATA, while one of 16 stops at 10 and gives UIARCHIVE_OK. A buffer shorter
// than the entry ends before the checksum can be checked.
UIArchiveStatus InflateArchiveEntry(UISkinArchive *archive, int index, void *buffer, std::size_t size)
{
    if (!archive || index < 0 || index >= int(archive->positions.size()) || (!buffer && size))
        return UIARCHIVE_FAILED;
    if (unzGoToFilePos64(archive->file, &archive->positions[size_t(index)]) != UNZ_OK)
        return UIARCHIVE_FAILED;
    if (unzOpenCurrentFile(archive->file) != UNZ_OK)
        return UIARCHIVE_FAILED;
    auto *out = static_cast<unsigned char *>(buffer);
    std::size_t done = 0;
    bool failed = false;
    while (done < size) {
        // minizip returns the byte count as an int, so each request is held to 1 GiB to keep it
        // representable.
        const std::size_t chunk = size - done < (1u << 30) ? size - done : (1u << 30);
        const int read = unzReadCurrentFile(archive->file, out + done, unsigned(chunk));
        if (read < 0) {
            failed = true;
            break;
        }
        if (read == 0)
            break;
        done += size_t(read);
    }
    // Closing checks the checksum once the whole entry has been read.
    const int closed = unzCloseCurrentFile(archive->file);
    if (failed || closed != UNZ_OK)
        return UIARCHIVE_FAILED;
    return done == size ? UIARCHIVE_MORE_DATA : UIARCHIVE_OK;
}

bool ReadArchiveEntry(UISkinArchive *archive, const wchar_t *name, std::vector<unsigned char> *data)
{
    UISkinArchiveEntry entry;
    // A null archive or name is turned away by FindArchiveEntry.
    if (!data || !FindArchiveEntry(archive, name, &entry))
        return false;
    // The size comes from the archive's own directory, so it is bounded before anything is
    // allocated; exactly 4194304 bytes still passes.
    if (entry.size == 0 || entry.size > kMaxEntrySize)
        return false;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(size_t(entry.size));
    } catch (const std::bad_alloc &) {
        return false;
    }
    const UIArchiveStatus status = InflateArchiveEntry(archive, entry.index, buffer.data(), buffer.size());
    // A fully read entry ends as UIARCHIVE_MORE_DATA, because the buffer has exactly its size, so
    // accepting UIARCHIVE_OK alone would reject it.
    if (status == UIARCHIVE_FAILED)
        return false;
    // Swapping last leaves the caller's vector untouched on every failure above.
    data->swap(buffer);
    return true;
}

} // namespace DuiLib
