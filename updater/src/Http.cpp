/*
 * Carries out an HTTP exchange over a blocking socket and keeps the reply's header as text for
 * later queries. SetUrl splits the URL into the host, port and path from which the request is
 * built, and Open connects directly or through a proxy. ReadResponseHeader gathers blocks until
 * the blank line; body bytes that came along with the header stay in m_accumulated for GetBody,
 * and later ones arrive through ReceiveBlock in a buffer that each receive overwrites. Chunked
 * bodies are reported but not decoded here. The atomic flags m_closed and m_aborted let Close on
 * another thread stop the exchange at different stages.
 */
#include "Http.h"

#include "Proxy/proxy.h"
#include "TraceLog.h"
#include "Util.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
const char kBlankLine[] = "\r\n\r\n";

// Points at the first CR of the blank line, so callers add 4 to reach the body. The search pattern
// leaves out the literal's terminating zero.
const char *findBlankLine(const char *begin, const char *end)
{
    const char *at = std::search(begin, end, kBlankLine, kBlankLine + 4);
    return at == end ? nullptr : at;
}

// Changes ASCII letters alone, whatever the locale, so other bytes of a header value pass through
// as they are.
std::string lowered(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool equalsIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = wchar_t(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = wchar_t(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}

// A number from a fixed slice: leading white space skipped, then every character taken as a
// digit, as the design reads dates.
int sliceNumber(const std::wstring &value, std::size_t at, std::size_t length)
{
    // substr throws for a start past the end; with this test, a date that was cut short gives 0
    // for the fields it lacks.
    if (at >= value.size())
        return 0;
    const std::wstring slice = value.substr(at, length);
    std::size_t i = 0;
    while (i < slice.size() && (slice[i] == L' ' || slice[i] == L'\t'))
        ++i;
    int number = 0;
    for (; i < slice.size(); ++i)
        number = number * 10 + int(slice[i] - L'0');
    return number;
}

// Gives 1 to 12, in either letter case, and 13 for a slice that is no month name or is cut short.
int sliceMonth(const std::wstring &value, std::size_t at)
{
    static const wchar_t *const names[]
        = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun", L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    const std::wstring slice = at < value.size() ? value.substr(at, 3) : std::wstring();
    for (int i = 0; i < 12; ++i) {
        if (equalsIgnoringCase(slice, names[i]))
            return i + 1;
    }
    return 13;
}

// Ends with the blank line that closes the header, so it has to be the last part of a request.
// "Connection: close" asks the server to end the connection after its reply.
const char kBrowserHeaders[] = "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:19.0) Gecko/20100101 Firefox/19.0\r\n"
                               "Accept: */*\r\nAccept-Language: */*\r\nAccept-Encoding: */*\r\n"
                               "Connection: close\r\n\r\n";
} // namespace

// The address is in network byte order, ready for sin_addr, and *address is left alone when the
// result is false.
bool resolveIpv4(const std::string &host, std::uint32_t *address)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
        ::freeaddrinfo(found);
        return true;
    }
    if (found)
        ::freeaddrinfo(found);
    in_addr parsed;
    if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return false;
    *address = parsed.s_addr;
    return true;
}

bool connectWithTimeout(int socket, std::uint32_t address, std::uint16_t port, int timeoutMs)
{
    sockaddr_in target;
    std::memset(&target, 0, sizeof target);
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    // A blocking connect would wait as long as the system likes, so the socket is made
    // non-blocking for the attempt and its old flags are kept for later.
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd wait = {socket, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // poll also reports a socket writable when the connection failed, so SO_ERROR has to
        // confirm success. A time-out (0) or an interrupted wait (-1) counts as failure.
        connected = ::poll(&wait, 1, timeoutMs) == 1 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error == 0;
    }
    // Restoring the flags stands first in the condition so that it also happens after a failed
    // connect.
    return ::fcntl(socket, F_SETFL, flags) == 0 && connected;
}

SYSTEMTIME parseHttpDate(const std::wstring &value)
{
    // Where each field's slice starts, by form; the RFC 850 form counts from its ", ".
    struct Layout
    {
        std::size_t day, month, year, yearDigits, hour, minute, second;
    };
    static const Layout asctime = {8, 4, 20, 4, 11, 14, 17}; // Sun Nov  6 08:49:37 1994
    static const Layout rfc1123 = {5, 8, 12, 4, 17, 20, 23}; // Sun, 06 Nov 1994 08:49:37 GMT
    static const Layout rfc850 = {2, 5, 9, 2, 12, 15, 18}; // Sunday, 06-Nov-94 08:49:37 GMT
    SYSTEMTIME date;
    if (value.size() < 3)
        return date;
    // The fourth character tells the forms apart: a space in "Sun Nov", a comma in "Sun, 06", and
    // a letter in a full day name such as "Sunday".
    const wchar_t form = value.size() > 3 ? value[3] : L'\0';
    const Layout &layout = form == L' ' ? asctime : form == L',' ? rfc1123 : rfc850;
    std::size_t base = 0;
    if (&layout == &rfc850) {
        // Day names differ in length, so the offsets count from the comma: in "Sunday, 06-Nov-94"
        // it is at 6, and the day is read at 6 + 2 = 8.
        base = value.find(L", ");
        if (base == std::wstring::npos)
            return date;
    }
    int year = sliceNumber(value, base + layout.year, layout.yearDigits);
    // Two-digit years up to 50 belong to this century: 50 becomes 2050, 51 becomes 1951 and 94
    // becomes 1994.
    if (layout.yearDigits == 2)
        year += year <= 50 ? 2000 : 1900;
    date.wYear = std::uint16_t(year);
    date.wMonth = std::uint16_t(sliceMonth(value, base + layout.month));
    date.wDay = std::uint16_t(sliceNumber(value, base + layout.day, 2));
    date.wHour = std::uint16_t(sliceNumber(value, base + layout.hour, 2));
    date.wMinute = std::uint16_t(sliceNumber(value, base + layout.minute, 2));
    date.wSecond = std::uint16_t(sliceNumber(value, base + layout.second, 2));
    return date;
}

CHttp::CHttp()
{
    m_accumulated.reserve(4096);
}

CHttp::~CHttp()
{
    Close();
    if (m_socket >= 0)
        ::close(m_socket);
}

// Works on local copies and stores path, host and port after every test has passed, so a refused
// URL leaves the previous values in place.
bool CHttp::SetUrl(const std::wstring &url)
{
    const std::size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring::npos || !equalsIgnoringCase(url.substr(0, schemeEnd), L"http"))
        return false;
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of(L"/?#", authorityStart), url.size());
    std::wstring authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // Drops user information up to the last "@"; then "u@h:8080" gives host "h" and port 8080.
    const std::size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos)
        authority.erase(0, at + 1);
    std::wstring host = authority;
    unsigned long port = 80;
    const std::size_t colon = authority.rfind(L':');
    if (colon != std::wstring::npos) {
        host = authority.substr(0, colon);
        const std::wstring digits = authority.substr(colon + 1);
        // These tests keep stoul from throwing on text that is no number or is too large. A value
        // such as 99999 still gets through and is stopped by the range test.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
            return false;
        port = std::stoul(digits);
        if (port == 0 || port > 65535)
            return false;
    }
    if (host.empty())
        return false;
    // The path component runs to the query or fragment; a bare "/" (or none) asks for no file.
    const std::size_t pathEnd = std::min(url.find_first_of(L"?#", authorityEnd), url.size());
    // The length counts the slash: "/" and "/?a=1" both measure 1 and are refused, while "/a"
    // measures 2 and passes. The first test guards the index in the second.
    if (authorityEnd >= url.size() || url[authorityEnd] != L'/' || pathEnd - authorityEnd <= 1)
        return false;
    m_path = CUtil::TToANSI(url.substr(authorityEnd));
    m_host = CUtil::TToANSI(host);
    m_port = std::uint16_t(port);
    return true;
}

bool CHttp::Open()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0)
        return false;
    // m_closed must be cleared before m_aborted is read, because Close sets them in the opposite
    // order. Either this thread sees the abort, or the Close that comes later finds m_closed
    // false, sets it and shuts the socket down. Reading m_aborted first could lose a Close that
    // falls in between.
    m_closed = false;
    if (m_aborted) {
        m_closed = true;
        return false;
    }
    const int sendSize = 32768;
    const int receiveSize = 81920;
    timeval timeout;
    timeout.tv_sec = kReceiveTimeoutMs / 1000;
    timeout.tv_usec = (kReceiveTimeoutMs % 1000) * 1000;
    // The two time-outs are what bound a blocking send or receive. After a failure the socket
    // stays in m_socket until the next Open, AttachSocket or the destructor closes it.
    if (::setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize) != 0
        || ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize) != 0
        || ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0
        || ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
        return false;
    return Connect(m_host, m_port);
}

// The object owns the socket from here on and closes it later. A negative value leaves the object
// closed.
void CHttp::AttachSocket(int socket)
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = socket;
    m_closed = socket < 0;
}

bool CHttp::Connect(const std::string &host, std::uint16_t port)
{
    if (host.empty() || m_socket < 0)
        return false;
    const ProxyInfo proxy = readProxySettings();
    // Type 0 means no proxy. Otherwise the host goes to connectProxy as a name, without a lookup
    // here.
    if (proxy.type != 0)
        return connectProxy(proxy, *this, host, port);
    std::uint32_t address;
    if (!resolveIpv4(host, &address))
        return false;
    return connectWithTimeout(m_socket, address, port, kReceiveTimeoutMs);
}

bool CHttp::sendRequest(const std::string &request)
{
    // The design formats requests into a buffer of this size; longer ones are refused whole.
    if (request.size() >= std::size_t(kRequestLimit))
        return false;
    return Send(request.data(), int(request.size()));
}

// Leaves the header open: the caller has to add its further fields and the closing blank line.
std::string CHttp::requestLine(const char *method) const
{
    return std::string(method) + ' ' + m_path + " HTTP/1.1\r\nHost: " + m_host + ':' + std::to_string(m_port) + "\r\n";
}

bool CHttp::Head()
{
    return sendRequest(requestLine("HEAD") + kBrowserHeaders);
}

bool CHttp::GetClose()
{
    return sendRequest(requestLine("GET") + kBrowserHeaders);
}

// The end is inclusive, as in HTTP: (0, 1023) asks for 1024 bytes with "bytes=0-1023", and (500,
// -1) asks for "bytes=500-". An end from 0 up to start sends no Range line, so the whole file is
// requested.
bool CHttp::Get(std::int64_t start, std::int64_t end)
{
    std::string request = requestLine("GET")
        + "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
          "Accept-Language: zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3\r\n"
          "User-Agent: Mozilla/5.0 (Windows NT 5.1; rv:17.0) Gecko/20100101 Firefox/17.0\r\n"
          "Accept-Encoding: deflate\r\n";
    // Full 64-bit offsets: files of 2 GiB and more download in ranges too.
    if (start >= 0 && end > start)
        request += "Range: bytes=" + std::to_string(start) + '-' + std::to_string(end) + "\r\n";
    else if (start >= 0 && end < 0)
        request += "Range: bytes=" + std::to_string(start) + "-\r\n";
    request += "Connection: keep-alive\r\n\r\n";
    if (sendRequest(request))
        return true;
    HOPVANE_TRACE("Http", 165, "%s发送数据失败，数据=%s\r\n", "CHttp::Get", request.c_str());
    return false;
}

// True means that all bytes were handed to the system, not that the server has them. After a
// failure part of the data may already have gone out.
bool CHttp::Send(const char *data, int length)
{
    if (IsClosed() || !data || length <= 0)
        return false;
    int sent = 0;
    while (sent < length) {
        // send may take less than it was offered, hence the loop. MSG_NOSIGNAL turns a connection
        // the server has dropped into an error here instead of a SIGPIPE, which would by default
        // end the process.
        const ssize_t n = ::send(m_socket, data + sent, std::size_t(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += int(n);
    }
    return true;
}

HttpBlock CHttp::Receive()
{
    // Clearing the buffer, and receiving one byte less than it holds, keeps a zero after the data,
    // so it can also be read as a C string.
    std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
    if (IsClosed())
        return HttpBlock();
    if (m_deadline != std::chrono::steady_clock::time_point()) {
        // A server that trickles bytes must not stretch the whole exchange past its deadline.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now())
                  .count();
        // This also keeps a zero away from SO_RCVTIMEO, where it would mean waiting without limit;
        // less than a millisecond left rounds down to 0 and ends here.
        if (left <= 0)
            return HttpBlock();
        // The shorter limit wins: 3500 ms left sets 3 s and 500000 µs, while 60000 ms left is cut
        // to the usual 20000.
        const long wait = long(std::min<long long>(left, kReceiveTimeoutMs));
        timeval timeout;
        timeout.tv_sec = wait / 1000;
        timeout.tv_usec = (wait % 1000) * 1000;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ssize_t n;
    do {
        // A signal restarts the receive unless Close has come meanwhile; in that case data already
        // received is dropped as well.
        n = ::recv(m_socket, m_receiveBuffer, sizeof m_receiveBuffer - 1, 0);
    } while (n < 0 && errno == EINTR && !IsClosed());
    if (n < 0 || IsClosed())
        return HttpBlock();
    // When the server ends the connection, n is 0 and the block has a pointer but no length;
    // errors, time-outs and Close give a null pointer.
    HttpBlock block;
    block.data = m_receiveBuffer;
    block.length = int(n);
    return block;
}

HttpBlock CHttp::ReceiveBlock()
{
    // Replaces the block that GetBody searches, so GetBody has to be called before the first
    // ReceiveBlock.
    m_current = Receive();
    return m_current;
}

int CHttp::ReadResponseHeader()
{
    m_accumulated.clear();
    m_hasHeader = false;
    m_savedHeader.clear();
    const char *blank = nullptr;
    while (!blank) {
        if (IsClosed())
            return kBadHeader;
        const HttpBlock block = Receive();
        if (!block.data || block.length <= 0)
            return kBadHeader;
        // Look again only where the new bytes can complete a blank line.
        const std::size_t from = m_accumulated.size() < 3 ? 0 : m_accumulated.size() - 3;
        // `from` is an index and not a pointer because the insert may move the storage. It steps
        // back 3 bytes: if "\r\n\r" was held and "\n" arrives, the search still finds all four.
        m_accumulated.insert(m_accumulated.end(), block.data, block.data + block.length);
        blank = findBlankLine(m_accumulated.data() + from, m_accumulated.data() + m_accumulated.size());
        // Checked while the blank line is still missing, so body bytes that arrive in the same
        // block as the end of the header do not cause a refusal.
        if (!blank && m_accumulated.size() > kHeaderLimit)
            return kBadHeader;
    }
    // Points into m_accumulated, so the block GetBody returns stays valid until the next
    // ReadResponseHeader.
    m_current.data = m_accumulated.data();
    m_current.length = int(m_accumulated.size());
    if (m_accumulated.size() < 16)
        return kBadHeader;
    // The 4 takes in the blank line, which gives the last field a CR LF for fieldValue to stop at.
    m_headerLength = std::size_t(blank - m_accumulated.data()) + 4;
    m_savedHeader.assign(m_accumulated.data(), m_headerLength);
    m_hasHeader = true;
    const std::size_t space = m_savedHeader.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11, so the header must hold at
    // least 8 + 4 characters for the loop to stay inside it.
    if (space == std::string::npos || space + 4 > m_headerLength)
        return kBadHeader;
    int status = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        const char c = m_savedHeader[i];
        // Stops at the first character that is no digit: "20x" gives 20, and no digits at all give
        // 0.
        if (c < '0' || c > '9')
            break;
        status = status * 10 + (c - '0');
    }
    return status;
}

// Gives the part of the body that arrived with the header. If the header ended exactly at the
// block's end, the pointer is set and the length is 0.
HttpBlock CHttp::GetBody() const
{
    if (!m_current.data || m_current.length <= 0)
        return HttpBlock();
    const char *blank = findBlankLine(m_current.data, m_current.data + m_current.length);
    if (!blank)
        return HttpBlock();
    HttpBlock body;
    body.data = blank + 4;
    body.length = int(m_current.data + m_current.length - body.data);
    return body;
}

// The value starts right after `field`, so the caller's spelling decides about the space:
// "Content-Type:" leaves it in the value, "Location: " does not. *value is unchanged when the
// result is false.
bool CHttp::fieldValue(const char *field, std::string *value) const
{
    if (!m_hasHeader)
        return false;
    const std::size_t at = m_savedHeader.find(field);
    if (at == std::string::npos)
        return false;
    const std::size_t start = at + std::strlen(field);
    const std::size_t end = m_savedHeader.find("\r\n", start);
    if (end == std::string::npos)
        return false;
    *value = m_savedHeader.substr(start, end - start);
    return true;
}

// Empty text means that no header was read; "invalid_location" means that there is one without
// this field.
std::wstring CHttp::GetLocation() const
{
    if (!m_hasHeader)
        return std::wstring();
    std::string value;
    if (!fieldValue("Location: ", &value))
        return L"invalid_location";
    return CUtil::ANSIToT(value);
}

bool CHttp::IsChunked() const
{
    std::string value;
    // Searching the lowered value also finds "Chunked" and a list such as "gzip, chunked".
    return fieldValue("Transfer-Encoding: ", &value) && lowered(value).find("chunked") != std::string::npos;
}

// Needed beside GetContentLength, whose 0 can mean an empty body or a missing field.
bool CHttp::HasContentLength() const
{
    return m_hasHeader && m_savedHeader.find("Content-Length: ") != std::string::npos;
}

std::int64_t CHttp::GetContentLength() const
{
    std::string value;
    if (!fieldValue("Content-Length: ", &value))
        return 0;
    if (value.size() > 31)
        return -1;
    std::size_t i = value.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    // Steps over the sign while noting it, so "+5" gives 5 and "-5" gives -5.
    if (value[i] == '-' || value[i] == '+')
        negative = value[i++] == '-';
    std::int64_t length = 0;
    // Reading ends at the first character that is no digit, so "120 x" gives 120.
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        // Tested before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a final 7 gives exactly INT64_MAX and passes, while an 8 lowers the bound
        // to ...579 and returns -1.
        if (length > (INT64_MAX - (value[i] - '0')) / 10)
            return -1;
        length = length * 10 + (value[i] - '0');
    }
    return negative ? -length : length;
}

bool CHttp::HasContentRange() const
{
    return m_hasHeader && m_savedHeader.find("Content-Range:") != std::string::npos;
}

bool CHttp::IsEncoded() const
{
    std::string value;
    if (!fieldValue("Content-Encoding: ", &value))
        return false;
    value = lowered(value);
    const std::size_t start = value.find_first_not_of(" \t");
    const std::size_t end = value.find_last_not_of(" \t");
    // Blanks around the value and letter case do not count: " Identity " is not encoded, "gzip"
    // is. A blank value has no start, counts as not encoded and never reaches substr.
    return start != std::string::npos && value.substr(start, end - start + 1) != "identity";
}

SYSTEMTIME CHttp::GetLastModified() const
{
    std::string value;
    if (!fieldValue("Last-Modified: ", &value))
        return SYSTEMTIME();
    return parseHttpDate(CUtil::ANSIToT(value));
}

bool CHttp::IsUtf8Response() const
{
    // The level decides about the trace lines alone; the result is the same with and without them.
    const bool detailed = CTraceLog::GetInstance().Level() > 2;
    const char *path = m_path.c_str();
    if (detailed)
        CTraceLog::Print(CTraceLog::GetInstance().BeginLine(3, "Http", 359), "isUtf8Response:%s\r\n", path);
    if (!m_hasHeader)
        return false;
    if (detailed)
        CTraceLog::Print(CTraceLog::GetInstance().BeginLine(3, "Http", 367), "Content-Type:%s\r\n", path);
    std::string value;
    // Asked for without a space after the colon, so a value that follows directly is found too.
    // Lowering it afterwards lets "charset=UTF-8" match.
    if (!fieldValue("Content-Type:", &value)) {
        if (detailed)
            CTraceLog::Print(
                CTraceLog::GetInstance().BeginLine(3, "Http", 398), "IsUtf8ResponseContent:%s false\r\n", path);
        return false;
    }
    if (detailed)
        CTraceLog::Print(CTraceLog::GetInstance().BeginLine(3, "Http", 372), "Has-Content-Type:%s\r\n", path);
    value = lowered(value);
    if (detailed)
        CTraceLog::Print(
            CTraceLog::GetInstance().BeginLine(3, "Http", 382), "Content-Type:%s value:%s\r\n", path, value.c_str());
    const bool utf8 = value.find("charset=utf-8") != std::string::npos;
    if (detailed)
        CTraceLog::Print(CTraceLog::GetInstance().BeginLine(3, "Http", utf8 ? 387 : 392),
            "IsUtf8ResponseContent:%s %s %s\r\n", path, value.c_str(), utf8 ? "true" : "false");
    return utf8;
}

bool CHttp::Close()
{
    // The descriptor stays allocated until destruction, so a receive blocked on another
    // thread can never land on a reused descriptor; shutdown() wakes it.
    m_aborted = true;
    // The exchange lets one caller through to the shutdown; later calls return false. Before Open
    // m_closed is still true, so such a call also returns false, yet m_aborted stays set and stops
    // that Open.
    if (m_closed.exchange(true))
        return false;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    return true;
}

bool CHttp::IsClosed() const
{
    return m_closed;
}
