// One download of one resource into one local file. So far it keeps the resume file beside the
// ".tmp" file: a 68-byte header (record count and 64 reserved bytes, written back as read) and
// one 24-byte record per segment, all little-endian, so an interrupted segmented download
// continues from its offsets.
#pragma once

#include "FileHandle.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CfgHeader
{
    std::int32_t count = 0; // 0 or less: no records
    unsigned char reserved[64] = {};
};

struct SegmentRecord
{
    std::int64_t start = 0; // first byte this run fetches
    std::int64_t length = 0; // bytes from start to the segment's end; 0 when finished earlier
    std::int64_t done = 0; // bytes of that part received in this run
};

class CDownloadTask
{
public:
    static constexpr int kHeaderSize = 68;
    static constexpr int kRecordSize = 24;

    // `tempPath` is the task's ".tmp" file; the resume file is that path plus ".cfg".
    explicit CDownloadTask(const std::wstring &tempPath);
    CDownloadTask(const CDownloadTask &) = delete;
    CDownloadTask &operator=(const CDownloadTask &) = delete;

    // Opens (or creates) the resume file, keeping it open, and reads header and records; true
    // when at least one record was loaded. A short record drops every record.
    bool LoadCfg();
    // Rewrites header and records from offset 0 without truncating; nothing when not open.
    bool SaveCfg();
    // The first step of finishing: closes the resume file and deletes it.
    void DeleteCfg();

    // Guarded by Lock().
    CfgHeader &Header() { return m_cfgHeader; }
    std::vector<SegmentRecord> &Records() { return m_records; }
    std::recursive_mutex &Lock() { return m_taskLock; }
    std::wstring CfgPath() const;

private:
    std::wstring m_tempPath;
    CfgHeader m_cfgHeader;
    CFileHandle m_cfgFile;
    std::vector<SegmentRecord> m_records;
    std::recursive_mutex m_taskLock;
};
