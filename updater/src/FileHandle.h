// One open file of the download library with the path it was opened by: the ".tmp" file that
// segments write into at their offsets (several handles at once), and the ".cfg" resume file.
// Every failure is a result (false, 0); nothing throws. Paths are wide text, stored as UTF-8.
#pragma once

#include <cstdint>
#include <string>

class CFileHandle
{
public:
    // Access bits and creation dispositions as the design names them.
    enum Access : unsigned { GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u };
    enum Share : unsigned { FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2 };
    enum Disposition { CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4, TRUNCATE_EXISTING = 5 };
    enum MoveMethod { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };

    CFileHandle() = default;
    ~CFileHandle();
    CFileHandle(const CFileHandle &) = delete;
    CFileHandle &operator=(const CFileHandle &) = delete;

    // Fails for an empty path or while a file is open (the open file stays).
    bool Open(const std::wstring &path, unsigned access, unsigned shareMode, Disposition disposition);
    // True only when every byte was written.
    bool Write(const void *data, std::int64_t count);
    std::int64_t Read(void *buffer, std::int64_t count);
    // The new position; 0 when closed or when the move fails.
    std::int64_t Seek(MoveMethod method, std::int64_t offset);
    void Rewind();
    // Moves to `size` and makes it the end of the file.
    bool SetSize(std::int64_t size);
    bool Close();
    // True when a file at the stored path was deleted.
    bool CloseAndDelete();

    bool IsOpen() const { return m_fd >= 0; }
    const std::wstring &Path() const { return m_path; }

private:
    int m_fd = -1;
    std::wstring m_path;
};
