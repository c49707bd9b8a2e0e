#include "NetworkCheck.h"

#include "GLog.h"
#include "GUtil.h"

#include <curl/curl.h>

#include <mutex>

namespace hopvane {
namespace {
std::function<bool()> &offlineHook()
{
    static std::function<bool()> hook;
    return hook;
}

std::size_t discardBody(char *, std::size_t size, std::size_t count, void *)
{
    return size * count;
}
} // namespace

void setConnectionStateHook(std::function<bool()> isOffline)
{
    offlineHook() = std::move(isOffline);
}

bool checkNetworkState(const std::wstring &serverUrl)
{
    if (offlineHook() && offlineHook()()) {
        GLOG_ERROR("dwFlags & INTERNET_CONNECTION_OFFLINE");
        return false;
    }
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL *curl = curl_easy_init();
    if (!curl) {
        GLOG_ERROR("!hConnect");
        return false;
    }
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    // The address goes out as given, like the design's open of a URL text.
    const std::string url = toNarrow(serverUrl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Windows NT 5.0");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    // A service that accepts and never answers must not hold the run forever.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    const bool answered = result == CURLE_OK;
    const bool queried = answered && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (!answered) {
        GLOG_ERROR("!hConnect");
        return false;
    }
    if (!queried) {
        GLOG_ERROR(toNarrow(L"无法确认http请求是否正确"));
        return false;
    }
    if (status == 200) {
        GLOG(toNarrow(L"检查网络正常"));
        return true;
    }
    GLOG_ERROR(toNarrow(L"HTTP请求失败"));
    return false;
}

} // namespace hopvane
