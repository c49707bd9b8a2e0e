#include "proxy.h"

#include "Base64.h"
#include "CodePage.h"
#include "Http.h"
#include "TraceLog.h"
#include "Util.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include <strings.h>
#include <sys/socket.h>

const char *const kProxyPasswordKey = "QmtLobsterVax";

namespace {
constexpr int kReplyLimit = 1023;

std::wstring environmentValue(const char *lower, const char *upper)
{
    const char *value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value ? platform::utf8ToWide(value) : std::wstring();
}

// "scheme://user:pass@host:port/..." → "host:port".
std::wstring hostAndPort(std::wstring url)
{
    const std::size_t scheme = url.find(L"://");
    if (scheme != std::wstring::npos)
        url.erase(0, scheme + 3);
    url = url.substr(0, url.find_first_of(L"/?#"));
    const std::size_t at = url.rfind(L'@');
    if (at != std::wstring::npos)
        url.erase(0, at + 1);
    return url;
}

// "host" or "host:" → "host:1080": the port curl takes for a proxy named without one (the
// update check goes through curl with the same variables, so both reach the same proxy).
std::wstring withDefaultPort(std::wstring hostPort)
{
    if (hostPort.empty())
        return hostPort;
    const std::size_t bracket = hostPort.rfind(L']'); // an IPv6 address's colons are not a port's
    const std::size_t colon = hostPort.find(L':', bracket == std::wstring::npos ? 0 : bracket);
    if (colon == std::wstring::npos)
        hostPort += L':';
    if (hostPort.back() == L':')
        hostPort += L"1080";
    return hostPort;
}

bool startsWithIgnoringCase(const std::wstring &text, const std::wstring &prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (wchar_t(std::towlower(wint_t(text[i]))) != prefix[i])
            return false;
    }
    return true;
}

// Splits at the first ":"; false when either side is empty.
bool splitHostPort(const std::wstring &text, std::wstring *host, std::wstring *port)
{
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring::npos)
        return false;
    *host = text.substr(0, colon);
    *port = text.substr(colon + 1);
    return !host->empty() && !port->empty();
}

std::wstring entryOf(const std::wstring &list, const wchar_t *name)
{
    const std::size_t at = list.find(name);
    if (at == std::wstring::npos)
        return std::wstring();
    const std::size_t start = at + std::wcslen(name);
    const std::size_t end = list.find(L';', start);
    return list.substr(start, end - start);
}

bool hasAsciiLetter(const std::string &text)
{
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

// Exactly `length` bytes, so no byte of the tunnelled reply is taken for the handshake.
bool receiveExactly(int socket, std::size_t length, std::string *bytes)
{
    bytes->clear();
    char buffer[kReplyLimit];
    while (bytes->size() < length) {
        const ssize_t n = ::recv(socket, buffer, std::min(length - bytes->size(), sizeof buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes->append(buffer, std::size_t(n));
    }
    return true;
}

bool connectToProxy(const ProxyInfo &proxy, CHttp &http)
{
    const std::string server = CUtil::TToANSI(proxy.server);
    std::uint32_t address;
    if (!resolveIpv4(server, &address))
        return false;
    const std::string portText = CUtil::TToANSI(proxy.port);
    char *end = nullptr;
    const unsigned long port = std::strtoul(portText.c_str(), &end, 10);
    if (portText.empty() || *end || port == 0 || port > 65535)
        return false;
    return connectWithTimeout(http.SocketHandle(), address, std::uint16_t(port), CHttp::kReceiveTimeoutMs);
}

bool httpTunnel(const ProxyInfo &proxy, CHttp &http, const std::string &host, std::uint16_t port)
{
    if (!connectToProxy(proxy, http))
        return false;
    std::string request = "CONNECT " + host + ':' + std::to_string(port) + " HTTP/1.1\r\n";
    if (!proxy.user.empty())
        request += "Proxy-authorization: Basic "
            + base64Encode(CUtil::TToANSI(proxy.user) + ':' + CUtil::TToANSI(proxy.password)) + "\r\n";
    request += "\r\n";
    const int socket = http.SocketHandle();
    if (!http.Send(request.data(), int(request.size())))
        return false;
    // The proxy's reply ends with a blank line; the tunnel starts after it.
    std::string reply;
    char byte;
    while (reply.size() < std::size_t(kReplyLimit)
        && (reply.size() < 4 || reply.compare(reply.size() - 4, 4, "\r\n\r\n") != 0)) {
        const ssize_t n = ::recv(socket, &byte, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply += byte;
    }
    if (reply.size() < 12)
        return false;
    const std::string status = reply.substr(0, 12);
    return ::strncasecmp(status.c_str(), "HTTP/1.1 200", 12) == 0
        || ::strncasecmp(status.c_str(), "HTTP/1.0 200", 12) == 0;
}

bool socksGreeting(const ProxyInfo &proxy, CHttp &http, const std::string &user, const std::string &password)
{
    if (!connectToProxy(proxy, http))
        return false;
    const int socket = http.SocketHandle();
    const std::string methods = user.empty() ? std::string("\x05\x01\x00", 3) : std::string("\x05\x02\x00\x02", 4);
    if (!http.Send(methods.data(), int(methods.size())))
        return false;
    std::string reply;
    if (!receiveExactly(socket, 2, &reply) || reply[0] != '\x05')
        return false;
    if (reply[1] == '\x00')
        return true;
    if (reply[1] != '\x02' || user.empty())
        return false;
    std::string login("\x01", 1);
    login += char(user.size());
    login += user;
    login += char(password.size());
    login += password;
    if (!http.Send(login.data(), int(login.size())) || !receiveExactly(socket, 2, &reply))
        return false;
    return !(reply[0] == '\x01' && reply[1] != '\x00');
}

bool socksConnect(CHttp &http, const std::string &host, std::uint16_t port)
{
    std::string request("\x05\x01\x00", 3);
    if (hasAsciiLetter(host)) {
        request += '\x03';
        request += char(host.size());
        request += host;
    } else {
        std::uint32_t address;
        if (!resolveIpv4(host, &address))
            return false;
        request += '\x01';
        request.append(reinterpret_cast<const char *>(&address), 4); // already in network order
    }
    request += char(port >> 8);
    request += char(port & 0xFF);
    const int socket = http.SocketHandle();
    std::string reply;
    if (!http.Send(request.data(), int(request.size())) || !receiveExactly(socket, 4, &reply))
        return false;
    if (reply[0] != '\x05' || reply[1] != '\x00')
        return false;
    // The bound address that ends the reply.
    std::size_t rest = 0;
    std::string more;
    switch (reply[3]) {
    case '\x01': rest = 4 + 2; break;
    case '\x04': rest = 16 + 2; break;
    case '\x03':
        if (!receiveExactly(socket, 1, &more))
            return false;
        rest = std::size_t(static_cast<unsigned char>(more[0])) + 2;
        break;
    default: return false;
    }
    return receiveExactly(socket, rest, &more);
}
} // namespace

std::wstring systemProxyServerText()
{
    std::wstring text;
    const std::wstring http = environmentValue("http_proxy", "HTTP_PROXY");
    if (!http.empty())
        text += L"http=" + withDefaultPort(hostAndPort(http)) + L';';
    const std::wstring all = environmentValue("all_proxy", "ALL_PROXY");
    if (startsWithIgnoringCase(all, L"socks5://") || startsWithIgnoringCase(all, L"socks5h://"))
        text += L"socks=" + withDefaultPort(hostAndPort(all)) + L';';
    return text;
}

ProxyInfo proxyFromServerText(bool enabled, const std::wstring &text)
{
    ProxyInfo info;
    if (!enabled || text.empty())
        return info;
    std::wstring host, port;
    if (text.find(L'=') == std::wstring::npos && splitHostPort(text, &host, &port)) {
        info.type = 1;
        info.server = host;
        info.port = port;
        return info;
    }
    std::wstring list = text;
    if (list.back() != L';')
        list += L';';
    if (splitHostPort(entryOf(list, L"http="), &host, &port)) {
        info.type = 1;
    } else if (splitHostPort(entryOf(list, L"socks="), &host, &port)) {
        info.type = 2;
    } else {
        return info;
    }
    info.server = host;
    info.port = port;
    return info;
}

ProxyInfo readSystemProxySettings()
{
    const std::wstring text = systemProxyServerText();
    return proxyFromServerText(!text.empty(), text.substr(0, 1023));
}

std::string decodeProxyPassword(const std::string &stored, const std::string &key)
{
    if (stored.size() != 100 || key.empty())
        return std::string();
    const int length = static_cast<unsigned char>(stored[60]) - 'A';
    // Only the 60 bytes before the length byte carry the payload.
    if (length < 0 || length > 60)
        return std::string();
    if (static_cast<unsigned char>(stored[61]) != 'A' + key.size())
        return std::string();
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (62 + i >= stored.size())
            return std::string();
        if (static_cast<unsigned char>(stored[62 + i]) != static_cast<unsigned char>(key[i] + 1))
            return std::string();
        if (platform::isGbkLeadByte(static_cast<unsigned char>(key[i])) && i + 1 < key.size()) {
            ++i;
            if (62 + i >= stored.size() || stored[62 + i] != key[i])
                return std::string();
        }
    }
    std::string encoded;
    for (int i = 0; i < length; ++i) {
        const unsigned char keyByte = static_cast<unsigned char>(key[std::size_t(i) % key.size()]);
        int byte = static_cast<unsigned char>(stored[std::size_t(i)]) - 1;
        if (keyByte & (1u << (i % 8)))
            --byte;
        encoded += static_cast<char>(byte);
        if (platform::isGbkLeadByte(static_cast<unsigned char>(byte)) && i + 1 < length)
            encoded += stored[std::size_t(++i)];
    }
    std::string password = base64Decode(encoded);
    if (password.size() > 1024)
        password.resize(1024);
    return password.substr(0, password.find('\0'));
}

ProxyInfo readProxySettings()
{
    ProxyInfo info;
    GRegisterKey key;
    if (key.Create(platform::RegistryRoot::CurrentUser, L"SOFTWARE\\Merrowind\\HRZ\\Options") != 0)
        return info;
    std::uint32_t useProxy = 0;
    key.QueryDWORD(L"UseProxy", &useProxy);
    if (useProxy == 0)
        return info;
    if (useProxy == 1)
        return readSystemProxySettings();
    std::uint32_t proxyType = 0xFFFFFFFFu;
    key.QueryDWORD(L"ProxyType", &proxyType);
    info.type = proxyType == 0xFFFFFFFFu ? 0 : proxyType == 0 ? 1 : 2;
    std::wstring stored;
    key.QueryString(L"ProxyUser", &info.user);
    key.QueryString(L"ProxyPass", &stored);
    key.QueryString(L"ProxyServer", &info.server);
    key.QueryString(L"ProxyPort", &info.port);
    info.password = CUtil::ANSIToT(decodeProxyPassword(CUtil::TToANSI(stored), kProxyPasswordKey));
    return info;
}

bool ConnectProxyServer(const ProxyInfo &proxy, CHttp &http, const std::string &host, std::uint16_t port)
{
    const std::string user = CUtil::TToANSI(proxy.user);
    const std::string password = CUtil::TToANSI(proxy.password);
    // The password never reaches the trace.
    HOPVANE_TRACE("Proxy\\proxy", 273, "ConnectProxyServer,ProxyData:type=%d,username=%s,password=%s,ip=%s,port=%s\r\n",
        proxy.type, user.c_str(), "***", CUtil::TToANSI(proxy.server).c_str(), CUtil::TToANSI(proxy.port).c_str());
    if (proxy.type == 1)
        return httpTunnel(proxy, http, host, port);
    if (proxy.type != 2)
        return false;
    // SOCKS5 carries these lengths in one byte each.
    if (user.size() > 255 || password.size() > 255 || host.size() > 255)
        return false;
    return socksGreeting(proxy, http, user, password) && socksConnect(http, host, port);
}

bool connectProxy(const ProxyInfo &proxy, CHttp &http, const std::string &host, std::uint16_t port)
{
    return ConnectProxyServer(proxy, http, host, port);
}
