// Zipped skins: one archive over a file or a block of memory, entries found by name without
// regard to case and with backslashes matching the archive's forward slashes, and read whole
// into memory. Names in the archive are in the ANSI code page. Failures are results only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DuiLib {

struct UISkinArchive;

struct UISkinArchiveEntry
{
    int index = -1;
    // The name as the archive stores it (ANSI code page).
    std::string name;
    std::uint64_t size = 0;
};

enum UIArchiveStatus {
    UIARCHIVE_OK = 0,
    // The buffer was filled; for a buffer of the entry's size this is success too.
    UIARCHIVE_MORE_DATA = 1,
    UIARCHIVE_FAILED = 2,
};

// The block stays the caller's and must outlive the archive. Null when it is not a zip archive.
UISkinArchive *OpenArchive(const void *data, std::size_t length);
// Null when the file cannot be read or is not a zip archive.
UISkinArchive *OpenArchive(const wchar_t *path);
void CloseArchive(UISkinArchive *archive);

int GetArchiveEntryCount(const UISkinArchive *archive);
// The entry at `index` in archive order; false out of range.
bool GetArchiveEntry(const UISkinArchive *archive, int index, UISkinArchiveEntry *entry);
// False for a name of 256 characters or more and for a name the archive does not hold.
bool FindArchiveEntry(UISkinArchive *archive, const wchar_t *name, UISkinArchiveEntry *entry);
// Stored and deflated entries; a damaged entry (bad data or checksum) fails.
UIArchiveStatus InflateArchiveEntry(UISkinArchive *archive, int index, void *buffer, std::size_t size);

// How the framework reads one skin entry: found by name, of 1 byte to 4 MiB, inflated into a
// buffer of exactly its size.
bool ReadArchiveEntry(UISkinArchive *archive, const wchar_t *name, std::vector<unsigned char> *data);

} // namespace DuiLib
