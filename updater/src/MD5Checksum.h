// The MD5 of a whole file, read in 8 KiB blocks, as 32 lower-case hexadecimal digits. A file
// that cannot be opened reads as empty (the digest of no input): test for the file first
// where a missing file matters.
#pragma once

#include "Md5.h"

#include <string>

class CFileHandle;
class CFileIO;

class CMD5Checksum
{
public:
    virtual ~CMD5Checksum() = default;

    std::string DigestStream(CFileIO &file);
    std::string DigestFile(const std::wstring &path);
    // The whole file behind the open handle, from its first byte; its position stays.
    std::string DigestHandle(CFileHandle &file);

private:
    Md5 m_md5;
};
