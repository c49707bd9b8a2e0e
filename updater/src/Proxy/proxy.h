// Proxy connections of the download library: the settings (the library's own registry options
// or the system's Internet settings, which here are the proxy variables of the environment),
// the stored password's descrambling, and the HTTP CONNECT and SOCKS5 tunnels on a CHttp's
// socket. Settings are read anew for every connection; nothing is cached.
#pragma once

#include <cstdint>
#include <string>

class CHttp;

struct ProxyInfo
{
    int type = 0; // 0 none, 1 HTTP proxy (CONNECT), 2 SOCKS5 proxy
    std::wstring user; // empty: no authentication
    std::wstring password; // descrambled
    std::wstring server;
    std::wstring port; // decimal text
};

// The fixed key of the stored password.
extern const char *const kProxyPasswordKey;

// "SOFTWARE\Merrowind\HRZ\Options" of the current user; "UseProxy" 1 takes the system settings.
ProxyInfo readProxySettings();
// The system settings: http_proxy / HTTP_PROXY as "http=host:port", all_proxy / ALL_PROXY with a
// socks5:// or socks5h:// scheme as "socks=host:port", port 1080 where none is named (as curl
// takes it); enabled when either is set.
ProxyInfo readSystemProxySettings();
// The system settings' text form, as the environment gives it; empty when no proxy is set.
std::wstring systemProxyServerText();
// Reads a "ProxyServer" text: "host:port", or entries "protocol=host:port" separated by ";".
ProxyInfo proxyFromServerText(bool enabled, const std::wstring &text);
// The password from its stored form (local code page bytes); empty when that is not valid.
std::string decodeProxyPassword(const std::string &stored, const std::string &key);

// Connects the CHttp's fresh socket to the proxy and opens the tunnel to host:port. A SOCKS5
// user, password or host over 255 bytes fails before anything is sent.
bool ConnectProxyServer(const ProxyInfo &proxy, CHttp &http, const std::string &host, std::uint16_t port);
bool connectProxy(const ProxyInfo &proxy, CHttp &http, const std::string &host, std::uint16_t port);
