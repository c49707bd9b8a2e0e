// Segment download figures: a 200 MiB package from the package double on loopback, fetched
// (1) as one whole-file ReceiveRange, (2) as four ranged ReceiveRange calls on four threads,
// each timed from the request to the last byte written, against (3) curl fetching the same
// URL in the same run. Prints bytes per second and the ratios to curl (target: at least 0.8).
#include "PackageDouble.h"
#include "SegmentDownloader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
// The product is computed in int before it is widened; 209,715,200 fits, but a size of 2 GiB or
// more needs a qint64 factor. Keep it a multiple of 1 MiB, the step in which main() writes the
// package.
constexpr qint64 kSize = 200 * 1024 * 1024;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// WriteOnly truncates, so old content goes before the file is stretched to full length. It has to
// exist before the downloads, which open it with OPEN_EXISTING.
bool makeTemp(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(kSize);
}

// A file that can't be opened or read gives an empty array, which never equals a real digest of 32
// hex digits.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
}
} // namespace

int main()
{
    QTemporaryDir dir;
    qputenv("YDK_REGISTRY_FILE", (dir.path() + "/registry").toUtf8()); // no proxy
    const QString package = dir.path() + "/package.zip";
    {
        // The inner block closes the file, which flushes QFile's buffer; md5Of() below would
        // otherwise read an incomplete package.
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 at = 0; at < kSize; at += 1024 * 1024)
            file.write(PackageDouble::generated(at, 1024 * 1024));
    }
    const QByteArray expected = md5Of(package);

    PackageDouble server;
    PackageResource resource;
    resource.diskPath = package.toLocal8Bit();
    server.addResource("/package.zip", resource);
    if (!server.start())
        return 1;
    const std::wstring url = QString::fromLatin1(server.url("/package.zip")).toStdWString();
    const QString temp = dir.path() + "/setup.zip.tmp";

    // (1) one connection
    if (!makeTemp(temp))
        return 1;
    DOWNLOAD_SEGMENT whole;
    whole.url = url;
    whole.file = std::make_shared<CFileHandle>();
    if (!whole.file->Open(temp.toStdWString(), CFileHandle::GENERIC_WRITE, 0, CFileHandle::OPEN_EXISTING))
        return 1;
    whole.fileSize = kSize;
    // Started after the file is made and opened, and read before the digest is computed, so the
    // figure covers the transfer alone.
    auto started = Clock::now();
    bool complete = false;
    CSegmentDownloader single;
    const qint64 got = single.ReceiveRange(whole, &complete);
    const double singleSeconds = seconds(started);
    if (got != kSize || !complete || md5Of(temp) != expected) {
        std::fprintf(stderr, "single download wrong: %lld bytes\n", static_cast<long long>(got));
        return 1;
    }

    // (2) four ranges on four threads
    QFile::remove(temp);
    // A fresh file keeps bytes of the first download from hiding a range that was never written.
    if (!makeTemp(temp))
        return 1;
    // A handle opened on the removed file would not write to the new one of the same name.
    whole.file = std::make_shared<CFileHandle>();
    if (!whole.file->Open(temp.toStdWString(), CFileHandle::GENERIC_WRITE, 0, CFileHandle::OPEN_EXISTING))
        return 1;
    std::vector<std::thread> threads;
    std::vector<qint64> counts(4);
    // char, not bool: std::vector<bool> packs its elements into shared words, so four threads
    // setting neighbouring flags would race.
    std::vector<char> done(4);
    started = Clock::now();
    for (int i = 0; i < 4; ++i) {
        // i is captured by value because the loop goes on changing it; what is captured by
        // reference outlives the joins.
        threads.emplace_back([&, i] {
            // The copy shares the one CFileHandle through its shared pointer; only the range
            // differs per thread.
            DOWNLOAD_SEGMENT part = whole;
            part.start = kSize / 4 * i;
            // end is inclusive: part 0 covers 0 to 52,428,799, part 1 starts at 52,428,800, and
            // part 3 ends at 209,715,199.
            part.end = i == 3 ? kSize - 1 : kSize / 4 * (i + 1) - 1;
            CSegmentDownloader downloader;
            bool ok = false;
            counts[i] = downloader.ReceiveRange(part, &ok);
            done[i] = ok;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double rangedSeconds = seconds(started);
    if (counts[0] + counts[1] + counts[2] + counts[3] != kSize || !done[0] || !done[1] || !done[2] || !done[3]
        || md5Of(temp) != expected) {
        std::fprintf(stderr, "ranged download wrong\n");
        return 1;
    }

    // (3) curl
    const QString curlOut = dir.path() + "/curl.out";
    started = Clock::now();
    // execute() blocks until curl exits and returns a negative code if it can't be started, so a
    // missing curl also ends in the failure branch. The time includes starting the process.
    const int curlExit
        = QProcess::execute("curl", {"-s", "-o", curlOut, QString::fromLatin1(server.url("/package.zip"))});
    const double curlSeconds = seconds(started);
    if (curlExit != 0 || md5Of(curlOut) != expected) {
        std::fprintf(stderr, "curl failed (%d)\n", curlExit);
        return 1;
    }

    // Time ratios are inverted to give speed ratios: 0.5 s against curl's 0.4 s is 400 MiB/s and
    // 0.80 x curl.
    const double mib = double(kSize) / (1024 * 1024);
    std::printf("200 MiB from the package double on 127.0.0.1\n");
    std::printf("  one ReceiveRange:          %7.3f s  %8.1f MiB/s  %.2f x curl\n", singleSeconds, mib / singleSeconds,
        curlSeconds / singleSeconds);
    std::printf("  four ranges, four threads: %7.3f s  %8.1f MiB/s  %.2f x curl\n", rangedSeconds, mib / rangedSeconds,
        curlSeconds / rangedSeconds);
    std::printf("  curl:                      %7.3f s  %8.1f MiB/s\n", curlSeconds, mib / curlSeconds);
    return 0;
}
