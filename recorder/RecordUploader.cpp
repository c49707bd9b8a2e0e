#include "RecordUploader.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>

namespace {
// The reply body is not wanted; libcurl's default would write it to standard output.
size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}
} // namespace

std::string RecordUploader::defaultUrl()
{
    const char *env = std::getenv("YDK_RECORD_SERVICE_URL");
    if (env && *env)
        return env;
    return "http://127.0.0.1:18624/v1/do";
}

RecordUploader::RecordUploader()
{
    setUrl(defaultUrl().c_str());
}

RecordUploader::~RecordUploader()
{
    if (m_headers)
        curl_slist_free_all(m_headers);
    curl_easy_cleanup(m_curl);
}

int RecordUploader::setUrl(const char *url)
{
    if (!url || std::strlen(url) >= sizeof m_url)
        return 0;
    std::strcpy(m_url, url);
    if (m_headers) {
        curl_slist_free_all(m_headers);
        m_headers = nullptr;
    }
    curl_easy_cleanup(m_curl);
    m_curl = curl_easy_init();
    m_headers = curl_slist_append(nullptr, "Content-Type: text/plain;charset=utf-8");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, 1000L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_perform(m_curl); // the probe
    return 1;
}

int RecordUploader::upload(const char *text)
{
    if (!m_curl || !text)
        return 0;
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, text);
    if (curl_easy_perform(m_curl) != CURLE_OK)
        return 0;
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300 ? 1 : 0;
}
