// Any reply bytes given to the HTTP client's header reading are read or refused, never crash
// it, and every header query answers within the bytes it was given; the same bytes as a chunked
// body, fed in two pieces, decode to no more data than they hold.
#include "ChunkedDecoder.h"
#include "Http.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace {
std::string registryFile;

void removeRegistryFile()
{
    std::remove(registryFile.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The trace reads its level from the registry stand-in: keep that away from the user's file,
    // in the run's own temporary folder, and gone when the run ends.
    const char *tmp = std::getenv("TMPDIR");
    registryFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_httpheader-registry-" + std::to_string(::getpid());
    ::setenv("YDK_REGISTRY_FILE", registryFile.c_str(), 1);
    std::atexit(removeRegistryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return 0;
    const int bufferSize = 1 << 20;
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(ends[1], data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    ::close(ends[1]);

    CHttp http;
    http.AttachSocket(ends[0]);
    const int status = http.ReadResponseHeader();
    if (status < 0 || status > 999)
        std::abort();
    http.HasContentLength();
    http.GetContentLength();
    http.IsChunked();
    http.HasContentRange();
    http.GetLocation();
    http.GetLastModified();
    http.IsUtf8Response();
    const HttpBlock body = http.GetBody();
    if (body.length < 0 || (body.data && body.length > int(size)))
        std::abort();
    for (HttpBlock block = http.ReceiveBlock(); block.data && block.length > 0; block = http.ReceiveBlock()) { }
    parseHttpDate(std::wstring(data, data + size));

    std::int64_t decoded = 0;
    ChunkedDecoder decoder([&decoded](const char *, std::int64_t length) {
        decoded += length;
        return length > 0;
    });
    const std::size_t half = size / 2;
    if (decoder.feed(reinterpret_cast<const char *>(data), std::int64_t(half)))
        decoder.feed(reinterpret_cast<const char *>(data) + half, std::int64_t(size - half));
    if (decoded > std::int64_t(size))
        std::abort();
    return 0;
}
