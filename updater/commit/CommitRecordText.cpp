/*
 * Turns a commit record into lines of text and back. Writing puts a header first, then the
 * staging, folder and file lines, and closes with a checksum over all of them. Reading checks that
 * last line before it looks at any other, then accepts only line kinds and names it knows. Both
 * directions share the checksum and hex functions, so changing either makes records already
 * written unreadable.
 */
#include "CommitRecordText.h"

#include "PlainName.h"
#include "UnpackCommit.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace hopvane {
namespace commitrecord {

std::uint64_t fnv1a(const std::string &text)
{
    // The xor comes before the multiplication, which wraps modulo 2^64. Bytes are taken as
    // unsigned, so those above 127 hash alike on every platform.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex(std::uint64_t value)
{
    // Sixteen digits and the terminator; 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

namespace {

bool parseNumber(std::istream &in, std::uint64_t &value)
{
    std::string word;
    // strtoull would accept a sign and turn "-1" into a huge number, so only digits may pass.
    if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return errno == 0;
}

} // namespace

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
    // The sizeof counts the terminator, so the second test demands at least one character after
    // the prefix.
    return name.compare(0, sizeof kStagingPrefix - 1, kStagingPrefix) == 0 && name.size() >= sizeof kStagingPrefix
        && names::isPlainName(name);
}

bool parseRecord(const std::string &text, Record &record)
{
    record = Record();
    if (text.size() < 2 || text.back() != '\n')
        return false;
    // The search starts before the final newline and so finds the one that ends the body. The body
    // keeps that newline because serialise hashed it too.
    const std::size_t last = text.rfind('\n', text.size() - 2);
    if (last == std::string::npos)
        return false;
    const std::string body = text.substr(0, last + 1);
    if (text.compare(last + 1, std::string::npos, "end " + hex(fnv1a(body)) + '\n') != 0)
        return false;
    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kRecordHeader)
        return false;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        // A second staging line fails this condition and ends in the refusal below.
        if (kind == "staging" && record.staging.empty() && isStagingName(rest)) {
            record.staging = rest;
        } else if (kind == "folder" && isSafeEntryName(rest)) {
            record.folders.push_back(rest);
        } else if (kind == "file") {
            std::istringstream fields(rest);
            RecordedFile file;
            // Exactly one space is taken after the inode, so the rest is the name, spaces
            // included: "12 34 a b.txt" gives "a b.txt".
            if (!parseNumber(fields, file.size) || !parseNumber(fields, file.inode) || fields.get() != ' ')
                return false;
            std::getline(fields, file.target);
            if (!isSafeEntryName(file.target))
                return false;
            record.files.push_back(file);
        } else {
            return false;
        }
    }
    return !record.staging.empty();
}

} // namespace commitrecord
} // namespace hopvane
