// One open file of the download library with the folder and name it was opened by: the ".tmp"
// file that segments write into at their offsets (one handle shared by the segments), and the
// ".cfg" resume file. The folder is opened by the trusted-path rule (DownloadFolder.h) and the
// file relative to it, never through a link. Every failure is a result (false, 0); nothing
// throws. Paths are wide text, stored as UTF-8.
#pragma once

#include "DownloadFolder.h"

#include <cstdint>
#include <memory>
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

    // Fails for an empty path, a folder the trusted-path rule refuses, a link or a file that is
    // not a regular one of this user's own, or while a file is open (the open file stays).
    bool Open(const std::wstring &path, unsigned access, unsigned shareMode, Disposition disposition);
    // The same, for the file name in an open folder.
    bool OpenIn(const std::shared_ptr<CDownloadFolder> &folder, const std::string &name, unsigned access,
        Disposition disposition);
    // A download's work file in folder, read-write (CDownloadFolder::OpenWorkFile); *resumed
    // tells whether an existing file was kept.
    bool OpenWorkFile(const std::shared_ptr<CDownloadFolder> &folder, const std::string &name, bool *resumed);
    // True only when every byte was written.
    bool Write(const void *data, std::int64_t count);
    // At offset, without moving the position: segments share one handle.
    bool WriteAt(std::int64_t offset, const void *data, std::int64_t count);
    std::int64_t Read(void *buffer, std::int64_t count);
    // At offset, without moving the position; 0 at the end, when closed or on failure.
    std::int64_t ReadAt(std::int64_t offset, void *buffer, std::int64_t count);
    // The new position; 0 when closed or when the move fails.
    std::int64_t Seek(MoveMethod method, std::int64_t offset);
    void Rewind();
    // Moves to `size` and makes it the end of the file.
    bool SetSize(std::int64_t size);
    bool Close();
    // True when the file's name was removed from its folder.
    bool CloseAndDelete();

    bool IsOpen() const { return m_fd >= 0; }
    // The open descriptor (-1 when closed); it stays the handle's.
    int Fd() const { return m_fd; }
    const std::wstring &Path() const { return m_path; }

private:
    bool adopt(int fd, const std::shared_ptr<CDownloadFolder> &folder, const std::string &name);

    int m_fd = -1;
    std::wstring m_path;
    std::shared_ptr<CDownloadFolder> m_folder;
    std::string m_name;
};
