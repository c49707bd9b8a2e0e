/*
 * Wraps a C stream so that opening, reading and closing each hold the same mutex, and the
 * destructor closes what is still open.
 */
#include "FileIO.h"

#include "CodePage.h"

CFileIO::~CFileIO()
{
    Close();
}

bool CFileIO::Open(const std::wstring &path, const std::wstring &mode)
{
    // Must come before the lock below: Close takes m_lock itself, and a std::mutex cannot be
    // locked twice by one thread.
    Close();
    static const wchar_t *const modes[] = {L"r+b", L"rb", L"w+b", L"wb", L"a+b"};
    for (const wchar_t *known : modes) {
        if (mode == known) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_file = std::fopen(platform::wideToUtf8(path).c_str(), platform::wideToUtf8(mode).c_str());
            return m_file != nullptr;
        }
    }
    return false;
}

std::int64_t CFileIO::Read(void *buffer, std::int64_t count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file || !buffer || count <= 0)
        return 0;
    return std::int64_t(std::fread(buffer, 1, std::size_t(count), m_file));
}

void CFileIO::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}
