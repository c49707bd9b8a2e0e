// Sends one record text to the operation-record service as the body of an HTTP POST, over one
// libcurl handle that is set up once per address and reused. One transfer at a time: callers
// serialise uploads and setUrl() themselves.
#pragma once

#include <string>

typedef void CURL;
struct curl_slist;

class RecordUploader
{
public:
    // Starts at defaultUrl() and performs its probe request on this thread.
    RecordUploader();
    ~RecordUploader();
    RecordUploader(const RecordUploader &) = delete;
    RecordUploader &operator=(const RecordUploader &) = delete;

    // New address, new handle, then one probe GET (its outcome ignored; at most about a
    // second). Returns 1; 0 for null or an address of 1024 characters or more, which keep the
    // previous address and handle.
    int setUrl(const char *url);
    // POSTs the zero-terminated text. Non-zero only when the service answered with a 2xx
    // status: any other reply keeps the record for a later attempt.
    int upload(const char *text);

    const char *url() const { return m_url; }

    // YDK_RECORD_SERVICE_URL when set, else "http://127.0.0.1:18624/v1/do".
    static std::string defaultUrl();

private:
    char m_url[1024] = {};
    CURL *m_curl = nullptr;
    curl_slist *m_headers = nullptr;
};
