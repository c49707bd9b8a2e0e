// The text of a commit record: which staging folder, which folders the unpacking made and which
// files it placed, closed by a checksum of everything before it, so a torn or altered record is
// told from a whole one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hopvane {
namespace commitrecord {

inline constexpr char kStagingPrefix[] = ".hopvane-unpack-";
inline constexpr char kRecordHeader[] = "hopvane-commit 1";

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

// A short checksum of a text, as records and registration names use it.
std::uint64_t fnv1a(const std::string &text);
std::string hex(std::uint64_t value); // 16 hex digits

std::string serialise(const Record &record);
// The record must end with its own checksum line, and every name in it must pass the entry
// name rule; anything else is damage.
bool parseRecord(const std::string &text, Record &record);
bool isStagingName(const std::string &name);

} // namespace commitrecord
} // namespace hopvane
