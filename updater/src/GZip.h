// Unpacks a downloaded zip package beside itself. Entries that would land outside the target
// folder (absolute paths, drives, a leading separator, "..") or whose path parts are no plain
// names are skipped; a file gets 0644, or 0755 at most when its entry records Unix bits, so an
// installer stays runnable and nothing unpacked is writable by others or set-id.
#pragma once

#include <stdexcept>
#include <string>

namespace hopvane {

class GZip
{
public:
    // Throws std::runtime_error("file not found or unsupported file") when the file is no zip.
    explicit GZip(const std::wstring &zipPath);
    ~GZip();
    GZip(const GZip &) = delete;
    GZip &operator=(const GZip &) = delete;

    // Unpacks every entry into `targetFolder` (GBK; empty: the package's folder), replacing
    // files of the same name. A file that cannot be written is skipped with a warning. False
    // when the archive has no first entry or an entry cannot be read whole.
    bool unzipFile(const std::string &targetFolder = std::string());
    const std::wstring &folder() const { return m_folder; }

private:
    void *m_zip = nullptr;
    std::wstring m_folder;
};

// True for a stored entry name that stays inside the target folder.
bool isSafeEntryName(const std::string &name);
// True when every part of the decoded entry name (a folder entry may end in a separator) is a
// plain name.
bool isSafeEntryName(const std::wstring &name);
// The mode an unpacked file gets from its entry's recorded bits (the high half of the external
// attributes): 0644 without Unix bits, else the bits within 0755 and always owner read-write.
unsigned unpackedMode(bool unixHost, unsigned recorded);

} // namespace hopvane
