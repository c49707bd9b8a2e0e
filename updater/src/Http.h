// The download library's HTTP/1.1 client on plain TCP sockets: one object serves one request
// to one "http" URL over one connection (through the configured proxy, if any). Order of use:
// SetUrl, Open, one of Head / GetClose / Get, ReadResponseHeader, the header queries, GetBody,
// ReceiveBlock until the body is complete, then Close or destruction. Every wait (connect,
// send, receive) ends after the 20-second time-out. Only Close may be called from another
// thread: it ends a blocked receive there.
#pragma once

#include "WinTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Received bytes; a null pointer or a zero length means that no data came.
struct HttpBlock
{
    const char *data = nullptr;
    int length = 0;
};

class CHttp
{
public:
    static constexpr int kReceiveTimeoutMs = 20000;
    static constexpr int kReceiveBufferSize = 40960;
    static constexpr int kRequestLimit = 8192;
    // A header without its blank line within this many bytes is refused.
    static constexpr std::size_t kHeaderLimit = 64 * 1024;
    // What ReadResponseHeader gives for a missing or unusable header (and a real 406).
    static constexpr int kBadHeader = 406;

    CHttp();
    ~CHttp();
    CHttp(const CHttp &) = delete;
    CHttp &operator=(const CHttp &) = delete;

    // Fails for a scheme other than http, an unusable host or port, and a path of "/" or none.
    bool SetUrl(const std::wstring &url);
    bool Open();
    // Takes over a socket that is already connected (fuzzing and tests); a previous one closes.
    void AttachSocket(int socket);
    // Directly, or through the proxy the settings name.
    bool Connect(const std::string &host, std::uint16_t port);

    bool Head();
    bool GetClose();
    // start < 0 or end == start (0, 0 asks for everything): no Range line; end < 0: open range.
    bool Get(std::int64_t start, std::int64_t end);
    bool Send(const char *data, int length);

    // After this moment every receive (header and body) gives no data; each receive before it
    // waits at most until then. The default time point sets no deadline.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }

    HttpBlock Receive();
    HttpBlock ReceiveBlock();
    // The status code, or 406 for a connection that closed, failed or timed out before the
    // blank line, a reply under 16 bytes, and a header over 64 KiB.
    int ReadResponseHeader();
    HttpBlock GetBody() const;

    std::wstring GetLocation() const;
    bool IsChunked() const;
    bool HasContentLength() const;
    // 0 without the field; -1 when its value is longer than 31 characters or out of range.
    std::int64_t GetContentLength() const;
    bool HasContentRange() const;
    SYSTEMTIME GetLastModified() const;
    // A "Content-Encoding: " other than identity: the body is not the resource's bytes.
    bool IsEncoded() const;
    bool IsUtf8Response() const;

    bool Close();
    bool IsClosed() const;

    // For the proxy negotiation, which runs on this object's socket.
    int SocketHandle() const { return m_socket; }
    const std::string &Host() const { return m_host; }
    const std::string &Path() const { return m_path; }
    std::uint16_t Port() const { return m_port; }
    const std::string &SavedHeader() const { return m_savedHeader; }

private:
    std::chrono::steady_clock::time_point m_deadline {};
    // "METHOD path HTTP/1.1" and the Host line, which always names the port.
    std::string requestLine(const char *method) const;
    bool sendRequest(const std::string &request);
    // The value of a header field (text after `field` up to CR LF); false when absent.
    bool fieldValue(const char *field, std::string *value) const;

    int m_socket = -1;
    std::atomic<bool> m_closed {true};
    // Set by every Close, also one that comes before Open: such an object never connects.
    std::atomic<bool> m_aborted {false};
    char m_receiveBuffer[kReceiveBufferSize];
    std::string m_path;
    std::string m_host;
    std::uint16_t m_port = 0;
    bool m_hasHeader = false;
    std::size_t m_headerLength = 0;
    HttpBlock m_current;
    std::vector<char> m_accumulated;
    std::string m_savedHeader;
};

// Blocking connect with a time-out in milliseconds; the socket stays blocking afterwards.
bool connectWithTimeout(int socket, std::uint32_t address, std::uint16_t port, int timeoutMs);
// The first IPv4 address of a lookup, else the text as a dotted address; false when neither.
bool resolveIpv4(const std::string &host, std::uint32_t *address);
// Date parsing of a Last-Modified value (the three forms of HTTP/1.1).
SYSTEMTIME parseHttpDate(const std::wstring &value);
