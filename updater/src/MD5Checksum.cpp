#include "MD5Checksum.h"

#include "FileHandle.h"
#include "FileIO.h"

std::string CMD5Checksum::DigestStream(CFileIO &file)
{
    m_md5.reset();
    char block[8192];
    std::int64_t count;
    while ((count = file.Read(block, sizeof block)) > 0)
        m_md5.update(block, std::size_t(count));
    return m_md5.hexDigest();
}

std::string CMD5Checksum::DigestFile(const std::wstring &path)
{
    CFileIO file;
    file.Open(path, L"rb");
    return DigestStream(file);
}

std::string CMD5Checksum::DigestHandle(CFileHandle &file)
{
    m_md5.reset();
    char block[8192];
    std::int64_t offset = 0;
    std::int64_t count;
    while ((count = file.ReadAt(offset, block, sizeof block)) > 0) {
        m_md5.update(block, std::size_t(count));
        offset += count;
    }
    return m_md5.hexDigest();
}
