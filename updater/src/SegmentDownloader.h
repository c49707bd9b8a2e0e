// The download library's HTTP exchanges on top of CHttp: the size query, the Last-Modified
// query, the probe for ranged downloads, one segment of a file received into the ".tmp" file
// at the segment's offset, and a small text into memory. Follows up to 10 redirects (302 only),
// decodes chunked bodies, reports progress to the task's update thread and can be stopped from
// another thread. Replies with a Content-Encoding other than identity fail, since nothing
// decodes them.
#pragma once

#include "ChunkedDecoder.h"
#include "FileHandle.h"
#include "Http.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// One segment, shared by the download task and its segment downloader.
struct DOWNLOAD_SEGMENT
{
    std::wstring url; // URL-encoded
    std::shared_ptr<CFileHandle> file; // the open ".tmp" file, shared by the task's segments
    std::int64_t fileSize = 0; // -1: the server gave no size
    std::int64_t start = 0;
    std::int64_t end = 0; // inclusive; start = end = 0: the whole resource without a Range line
    std::uint32_t updateThreadId = 0; // receives WM_SEGMENT_PROGRESS; 0 for none
    int taken = 0;
};

// Posted after every write: wParam the segment's start, lParam the bytes written by this
// ReceiveRange call so far (a running total), both whole 64-bit values.
constexpr std::uint32_t WM_SEGMENT_PROGRESS = 1280;

class CSegmentDownloader
{
public:
    static constexpr int kMaxRedirects = 10;

    CSegmentDownloader() = default;
    ~CSegmentDownloader();
    CSegmentDownloader(const CSegmentDownloader &) = delete;
    CSegmentDownloader &operator=(const CSegmentDownloader &) = delete;

    // The Content-Length of a plain GET's 200; -1 without one; 0 on failure.
    std::int64_t QueryFileSize(const std::wstring &url);
    // The Last-Modified date of a HEAD's 200; all zero on failure.
    SYSTEMTIME QueryLastModified(const std::wstring &url);
    // Sends the range GET; on true (200 or 206) the connection stays open with its header read.
    bool RequestRange(const std::wstring &url, std::int64_t start, std::int64_t end);
    // True when a request without Range is answered with "Content-Range:".
    bool ProbeRange(const std::wstring &url);
    // Writes the segment's body at its offset; the bytes written. A segment starting above byte
    // 0 takes only a 206, so a whole resource is never written at a segment's offset. When the
    // ".tmp" file is not open or could not be written, WriteError() tells why.
    std::int64_t ReceiveRange(const DOWNLOAD_SEGMENT &segment, bool *complete);
    // The errno of the last ReceiveRange's failed write of the ".tmp" file; 0 when none.
    int WriteError() const { return m_writeError; }
    // The whole body in `text` (converted from UTF-8 to the local code page when the reply
    // says charset=utf-8); false leaves a failure's partial text or, before the reply, `text`.
    // Receiving ends `deadlineMs` after the call, however slowly the server sends.
    static constexpr int kTextDeadlineMs = 60000;
    bool DownloadText(const std::wstring &url, std::string *text, int deadlineMs = kTextDeadlineMs);

    // From any thread: ends the exchange under way (a blocked receive returns at once); false
    // when there was no connection. A stopped downloader fails every further exchange.
    bool Stop();
    bool IsStopped() const { return m_stopped; }
    // Stops and drops the connection.
    void Close();

    // Each runs the query on a downloader of its own.
    static std::int64_t QueryFileSizeOnce(const std::wstring &url);
    static SYSTEMTIME QueryLastModifiedOnce(const std::wstring &url);
    static bool ProbeRangeOnce(const std::wstring &url);

private:
    enum class Request { Head, GetClose, Range };
    // The redirect loop; the final status, or -1 when the exchange failed.
    int exchange(const std::wstring &url, Request request, std::int64_t start, std::int64_t end);
    // Installs or drops the connection so that Stop never touches one being destroyed.
    void replaceConnection(std::unique_ptr<CHttp> http);
    void closeSocket();
    // Notes the failed open or write (errno, EIO when unset); returns 0 bytes for the caller.
    std::int64_t writeFailed();
    // Decodes a chunked body into `sink` until its end, a failure or a stop; true at its end.
    bool receiveChunked(CHttp &http, const ChunkedDecoder::Sink &sink);

    std::unique_ptr<CHttp> m_http;
    std::mutex m_httpLock;
    std::atomic<bool> m_stopped {false};
    int m_status = 0;
    // Set for a text download: the whole exchange, redirects included, ends by then.
    std::chrono::steady_clock::time_point m_deadline {};
    int m_writeError = 0;
};
