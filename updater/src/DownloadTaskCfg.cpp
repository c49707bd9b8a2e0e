// The download task's resume file.
#include "DownloadTask.h"

#include "Util.h"

#include <cstring>

namespace {
// Lowest byte first whatever the machine's own order, so the file's layout is fixed: 0x0102 in 4
// bytes is stored as 02 01 00 00.
void putLittleEndian(unsigned char *at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Starts at the highest byte and shifts it up as lower ones join: 02 01 00 00 passes through 0, 0
// and 1 to 1 << 8 | 2, which is 0x0102 again.
std::uint64_t getLittleEndian(const unsigned char *at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}
} // namespace

CDownloadTask::CDownloadTask(const std::wstring &tempPath)
    : m_tempPath(tempPath)
{
}

std::wstring CDownloadTask::CfgPath() const
{
    return CUtil::GetCfgPath(m_tempPath);
}

// True only when at least one whole record was read, so a newly created, empty file gives false.
bool CDownloadTask::LoadCfg()
{
    std::lock_guard<std::recursive_mutex> lock(m_taskLock);
    bool kept = false;
    // A file that is already open is reused, so a repeated load reads the same file again.
    if (!m_cfgFile.IsOpen() && !m_cfgFile.OpenWorkFile(Folder(), TempName() + ".cfg", &kept))
        return false;
    runDownloadStepHook(DownloadStep::ResumeOpened);
    // Read continues from the file position, which an earlier load may have left further on.
    m_cfgFile.Rewind();
    // A short header keeps the bytes it did not reach as they were.
    unsigned char header[kHeaderSize];
    putLittleEndian(header, std::uint32_t(m_cfgHeader.count), 4);
    std::memcpy(header + 4, m_cfgHeader.reserved, sizeof m_cfgHeader.reserved);
    std::int64_t got = 0;
    while (got < kHeaderSize) {
        const std::int64_t n = m_cfgFile.Read(header + got, kHeaderSize - got);
        if (n <= 0)
            break;
        got += n;
    }
    m_cfgHeader.count = std::int32_t(getLittleEndian(header, 4));
    std::memcpy(m_cfgHeader.reserved, header + 4, sizeof m_cfgHeader.reserved);

    m_records.clear();
    for (std::int32_t i = 0; i < m_cfgHeader.count; ++i) {
        unsigned char bytes[kRecordSize];
        std::int64_t read = 0;
        while (read < kRecordSize) {
            const std::int64_t n = m_cfgFile.Read(bytes + read, kRecordSize - read);
            if (n <= 0)
                break;
            read += n;
        }
        // One incomplete record discards those before it too: with a count of 3 and two whole
        // records in the file, the load ends with none.
        if (read < kRecordSize) {
            m_records.clear();
            break;
        }
        SegmentRecord record;
        record.start = std::int64_t(getLittleEndian(bytes, 8));
        record.length = std::int64_t(getLittleEndian(bytes + 8, 8));
        record.done = std::int64_t(getLittleEndian(bytes + 16, 8));
        m_records.push_back(record);
    }
    return !m_records.empty();
}

bool CDownloadTask::SaveCfg()
{
    std::lock_guard<std::recursive_mutex> lock(m_taskLock);
    if (!m_cfgFile.IsOpen())
        return true;
    std::vector<unsigned char> bytes(std::size_t(kHeaderSize) + m_records.size() * kRecordSize);
    // The count comes from the header, not from m_records, so the two must agree before this call;
    // LoadCfg reads as many records as the count says.
    putLittleEndian(bytes.data(), std::uint32_t(m_cfgHeader.count), 4);
    std::memcpy(bytes.data() + 4, m_cfgHeader.reserved, sizeof m_cfgHeader.reserved);
    unsigned char *at = bytes.data() + kHeaderSize;
    for (const SegmentRecord &record : m_records) {
        // Start, length and done sit at offsets 0, 8 and 16 of a record, where LoadCfg expects
        // them.
        putLittleEndian(at, std::uint64_t(record.start), 8);
        putLittleEndian(at + 8, std::uint64_t(record.length), 8);
        putLittleEndian(at + 16, std::uint64_t(record.done), 8);
        at += kRecordSize;
    }
    // Written in one piece; bytes beyond the last record stay, count bounds the reading.
    m_cfgFile.WriteAt(0, bytes.data(), std::int64_t(bytes.size()));
    runDownloadStepHook(DownloadStep::ResumeSaved);
    return true;
}

void CDownloadTask::DeleteCfg()
{
    std::lock_guard<std::recursive_mutex> lock(m_taskLock);
    // From here SaveCfg writes nothing and returns true until the file is opened again.
    m_cfgFile.Close();
    // Also removes a resume file this task never opened; a link there goes, not what it names.
    if (Folder())
        m_folder->Remove(TempName() + ".cfg");
}
