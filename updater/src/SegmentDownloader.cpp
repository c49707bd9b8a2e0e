/*
 * Runs HTTP exchanges over one CHttp at a time and hands the bodies to a file or a string.
 * Requests go through exchange, which installs a fresh connection for each redirect hop and
 * returns the final status; the callers then read header fields and body blocks from m_http.
 * Bodies are taken by length or through receiveChunked. m_stopped and m_httpLock are shared with
 * the thread that calls Stop: the flag ends the loops, the lock keeps a connection from being
 * closed while it is swapped. A stop is final, since nothing clears the flag.
 */
#include "SegmentDownloader.h"

#include "ChunkedDecoder.h"
#include "FileHandle.h"
#include "ThreadMessages.h"
#include "Util.h"

#include <cerrno>
#include <chrono>
#include <thread>

CSegmentDownloader::~CSegmentDownloader()
{
    Close();
}

void CSegmentDownloader::replaceConnection(std::unique_ptr<CHttp> http)
{
    // Declared before the locked block so that its destructor runs after the unlock.
    std::unique_ptr<CHttp> old;
    {
        std::lock_guard<std::mutex> lock(m_httpLock);
        old = std::move(m_http);
        m_http = std::move(http);
    }
    // Destroyed outside the lock: Stop has either closed it already or no longer sees it.
}

void CSegmentDownloader::closeSocket()
{
    // Closes but keeps the CHttp, so its header fields can still be read afterwards, as
    // DownloadText does for the charset.
    std::lock_guard<std::mutex> lock(m_httpLock);
    if (m_http)
        m_http->Close();
}

int CSegmentDownloader::exchange(const std::wstring &url, Request request, std::int64_t start, std::int64_t end)
{
    std::wstring target = url;
    // Ten redirects are followed, so at most eleven requests go out; an eleventh 302 fails.
    for (int redirects = 0;; ++redirects) {
        if (m_stopped)
            return -1;
        replaceConnection(std::unique_ptr<CHttp>(new CHttp));
        // Used without the lock: Stop closes this object but does not destroy it. Only
        // replaceConnection does that, so it must not run on another thread meanwhile.
        CHttp *http = m_http.get();
        // An absolute time, so every hop of a redirect chain draws on the same allowance.
        http->SetDeadline(m_deadline);
        // A Stop that came while the connection was being replaced finds nothing to close.
        if (m_stopped || !http->SetUrl(target) || !http->Open())
            return -1;
        const bool sent = request == Request::Head ? http->Head()
            : request == Request::GetClose         ? http->GetClose()
                                                   : http->Get(start, end);
        if (!sent)
            return -1;
        const int status = http->ReadResponseHeader();
        if (status != 302)
            return http->IsEncoded() ? -1 : status;
        if (redirects == kMaxRedirects)
            return -1;
        target = http->GetLocation();
    }
}

std::int64_t CSegmentDownloader::QueryFileSize(const std::wstring &url)
{
    // Stays 0 for any final status but 200, which keeps a failure apart from the -1 of a reply
    // without a length.
    std::int64_t size = 0;
    if (exchange(url, Request::GetClose, 0, 0) == 200)
        size = m_http->HasContentLength() ? m_http->GetContentLength() : -1;
    replaceConnection(nullptr);
    return size;
}

SYSTEMTIME CSegmentDownloader::QueryLastModified(const std::wstring &url)
{
    SYSTEMTIME date;
    if (exchange(url, Request::Head, 0, 0) == 200)
        date = m_http->GetLastModified();
    replaceConnection(nullptr);
    return date;
}

bool CSegmentDownloader::RequestRange(const std::wstring &url, std::int64_t start, std::int64_t end)
{
    // 0 to 0 asks for the whole resource and passes; 5 to 5 or 9 to 3 is refused before anything
    // is sent.
    if (start >= end && !(start == 0 && end == 0))
        return false;
    m_status = exchange(url, Request::Range, start, end);
    return m_status == 200 || m_status == 206;
}

bool CSegmentDownloader::ProbeRange(const std::wstring &url)
{
    return RequestRange(url, 0, 0) && m_http->HasContentRange();
}

std::int64_t CSegmentDownloader::writeFailed()
{
    // The first error is kept. A failed chunk write calls this twice, and the second call must not
    // pick up an errno changed in between.
    if (m_writeError == 0)
        m_writeError = errno != 0 ? errno : EIO;
    return 0;
}

std::int64_t CSegmentDownloader::ReceiveRange(const DOWNLOAD_SEGMENT &segment, bool *complete)
{
    *complete = false;
    m_writeError = 0;
    if (!RequestRange(segment.url, segment.start, segment.end))
        return 0;
    CHttp &http = *m_http;
    // Only a 206 carries the segment's own bytes; anything else starts at the resource's first byte.
    if (segment.start > 0 && (m_status != 206 || http.IsChunked()))
        return 0;
    // Both ends count: 0 to 99 expects 100 bytes. For 0 to 0 the task's file size is taken, where
    // -1 means unknown.
    const std::int64_t expected
        = segment.start != 0 || segment.end != 0 ? segment.end - segment.start + 1 : segment.fileSize;
    if (expected == 0) {
        closeSocket();
        return 0;
    }
    if (!segment.file || !segment.file->IsOpen()) {
        errno = EBADF;
        return writeFailed();
    }
    CFileHandle &file = *segment.file;

    // Both the running total for the progress messages and the offset of the next write within the
    // segment.
    std::int64_t count = 0;
    bool failed = false;
    auto report = [&segment, &count] {
        if (segment.updateThreadId != 0)
            platform::postThreadMessage(
                segment.updateThreadId, WM_SEGMENT_PROGRESS, std::uint64_t(segment.start), count);
    };

    // Only a segment starting at 0 gets here, so count is also the file offset. The file grows
    // with each piece, and the end is told by the decoder, not by the expected size.
    if (http.IsChunked()) {
        const bool finished = receiveChunked(http, [&](const char *data, std::int64_t length) {
            // Cleared first so that writeFailed does not note a stale errno from an earlier call.
            errno = 0;
            if (!file.SetSize(count + length) || !file.WriteAt(count, data, length)) {
                writeFailed();
                failed = true;
                return false;
            }
            count += length;
            report();
            return true;
        });
        if (failed)
            return writeFailed();
        *complete = finished;
    } else {
        auto store = [&](const HttpBlock &block) {
            std::int64_t length = block.length;
            // Bytes past the segment are cut off: with 100 expected and 90 written, a block of 30
            // stores 10. This matters when a 200 brings the whole resource to a first segment. An
            // unknown size cuts nothing.
            if (expected >= 0)
                length = std::min(length, expected - count);
            if (length <= 0)
                return true;
            errno = 0;
            if (!file.WriteAt(segment.start + count, block.data, length))
                return false;
            count += length;
            report();
            return true;
        };
        // Body bytes that arrived together with the header come first; skipping them would shift
        // everything after.
        const HttpBlock body = http.GetBody();
        if (body.data && body.length > 0 && !store(body))
            return writeFailed();
        while (count != expected && !m_stopped) {
            const HttpBlock block = http.ReceiveBlock();
            if (!block.data || block.length <= 0)
                break;
            if (!store(block))
                return writeFailed();
        }
        *complete = count == expected;
    }
    if (*complete)
        closeSocket();
    return count;
}

// Needs an exchange whose header has been read. The wrapped sink refuses data once m_stopped is
// set, and finished() is tested before each further receive, so a connection kept open after the
// last chunk is not waited on.
bool CSegmentDownloader::receiveChunked(CHttp &http, const ChunkedDecoder::Sink &sink)
{
    ChunkedDecoder decoder(
        [this, &sink](const char *data, std::int64_t length) { return !m_stopped && sink(data, length); });
    // The body starts with the bytes that came with the header, or else with the next block.
    HttpBlock block = http.GetBody();
    if (!block.data || block.length <= 0)
        block = http.ReceiveBlock();
    while (block.data && block.length > 0 && decoder.feed(block.data, block.length) && !decoder.finished())
        block = http.ReceiveBlock();
    return decoder.finished();
}

bool CSegmentDownloader::DownloadText(const std::wstring &url, std::string *text, int deadlineMs)
{
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    if (!RequestRange(url, 0, 0))
        return false;
    CHttp &http = *m_http;
    text->clear();
    // A reply without a Content-Length is read as a chunked body.
    if (http.HasContentLength()) {
        const std::int64_t length = http.GetContentLength();
        if (length <= 0)
            return false;
        const HttpBlock body = http.GetBody();
        if (body.data && body.length > 0)
            text->append(body.data, std::size_t(body.length));
        while (!m_stopped && std::int64_t(text->size()) < length) {
            const HttpBlock block = http.ReceiveBlock();
            if (!block.data || block.length <= 0)
                break;
            text->append(block.data, std::size_t(block.length));
        }
        closeSocket();
        // The blocks are appended uncut, so a body that is too long fails here just like one that
        // is too short.
        if (std::int64_t(text->size()) != length)
            return false;
    } else {
        const bool finished = receiveChunked(http, [text](const char *data, std::int64_t length) {
            text->append(data, std::size_t(length));
            return true;
        });
        closeSocket();
        if (!finished)
            return false;
    }
    // Converted only when the body is whole, since a UTF-8 character may be split between two
    // blocks.
    if (http.IsUtf8Response())
        *text = CUtil::UTF8ToANSI(*text);
    return true;
}

bool CSegmentDownloader::Stop()
{
    // Set before taking the lock: a connection installed after this locked block is then met by
    // exchange's own test of the flag.
    m_stopped = true;
    bool hadConnection;
    {
        std::lock_guard<std::mutex> lock(m_httpLock);
        hadConnection = m_http != nullptr;
        if (m_http)
            m_http->Close();
    }
    if (hadConnection)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return hadConnection;
}

// Unlike Stop this destroys the CHttp, to which a running exchange or receive holds plain
// references, so call it only when no other method is at work.
void CSegmentDownloader::Close()
{
    Stop();
    replaceConnection(nullptr);
}

std::int64_t CSegmentDownloader::QueryFileSizeOnce(const std::wstring &url)
{
    CSegmentDownloader downloader;
    return downloader.QueryFileSize(url);
}

SYSTEMTIME CSegmentDownloader::QueryLastModifiedOnce(const std::wstring &url)
{
    CSegmentDownloader downloader;
    return downloader.QueryLastModified(url);
}

bool CSegmentDownloader::ProbeRangeOnce(const std::wstring &url)
{
    CSegmentDownloader downloader;
    return downloader.ProbeRange(url);
}
