// A lock-guarded file reader opened with a C mode text ("rb", "r+b", "w+b", "wb", "a+b"); the
// MD5 of a finished download reads through it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class CFileIO
{
public:
    CFileIO() = default;
    virtual ~CFileIO();
    CFileIO(const CFileIO &) = delete;
    CFileIO &operator=(const CFileIO &) = delete;

    // Closes the open file first; any other mode opens nothing.
    bool Open(const std::wstring &path, const std::wstring &mode);
    // 0 when closed.
    std::int64_t Read(void *buffer, std::int64_t count);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();

private:
    std::FILE *m_file = nullptr;
    std::mutex m_lock;
};
