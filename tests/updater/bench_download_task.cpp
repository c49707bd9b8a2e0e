// Download task figures: a package of 300 KB and one of 20 MiB from the package double on
// loopback, each fetched by GD_CreateTask (segments allowed, MD5 checked) into a fresh folder,
// RUNS times. Prints per size the median time from the task's creation to the moment its
// package has its name (the notify pass runs once a second, so this is mostly the pass) and the
// process's processor time over all runs (user + system), which is what the file handling costs.
// Usage: bench_download_task [RUNS [small|large]] (the second argument fetches one size only)
#include "DownloadLibrary.h"
#include "PackageDouble.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {
using Clock = std::chrono::steady_clock;
std::atomic<int> finalState {DOWNLOAD_NONE};

void onEvent(DOWNLOAD_SOFTWARE_INFO *info)
{
    if (info->state == DOWNLOAD_FINISHED || info->state == DOWNLOAD_INTERRUPTED || info->state == DOWNLOAD_MD5_FAILED)
        finalState = info->state;
}

double processorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    qputenv("YDK_REGISTRY_FILE", (dir.path() + "/registry").toUtf8()); // no proxy
    PackageDouble server;
    QList<QPair<QByteArray, qint64>> sizes {{"/small.zip", 300000}, {"/large.zip", 20 * 1024 * 1024}};
    if (argc > 2)
        sizes.removeAt(std::strcmp(argv[2], "small") == 0 ? 1 : 0);
    for (const auto &size : sizes) {
        PackageResource resource;
        resource.length = size.second;
        resource.contentRangeOnPlain = true;
        server.addResource(size.first, resource);
    }
    if (!server.start())
        return 1;
    qputenv("YDK_CONNECTIVITY_PROBE", "127.0.0.1:" + QByteArray::number(server.port()));
    for (const auto &size : sizes) {
        const QByteArray md5
            = QCryptographicHash::hash(PackageDouble::generated(0, size.second), QCryptographicHash::Md5).toHex();
        std::vector<double> times;
        const double processorBefore = processorSeconds();
        for (int run = 0; run < runs; ++run) {
            const QString folder = dir.path() + "/run" + QString::number(run) + QString::fromLatin1(size.first);
            QDir().mkpath(folder);
            DOWNLOAD_PARAM param;
            param.url = QString::fromLatin1(server.url(size.first)).toStdWString();
            param.filePath = QString(folder + "/setup.zip").toStdWString();
            param.allowSegments = true;
            param.md5 = QString::fromLatin1(md5).toStdWString();
            param.callback = onEvent;
            finalState = DOWNLOAD_NONE;
            const auto started = Clock::now();
            if (GD_CreateTask(param).state != DOWNLOAD_CREATED)
                return 2;
            while (finalState == DOWNLOAD_NONE)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            if (finalState != DOWNLOAD_FINISHED || QFile(folder + "/setup.zip").size() != size.second)
                return 3;
        }
        const double processor = processorSeconds() - processorBefore;
        std::sort(times.begin(), times.end());
        std::printf("%lld bytes: median %.1f ms to the named package, processor %.1f ms per download\n",
            static_cast<long long>(size.second), times[times.size() / 2], processor * 1000.0 / runs);
    }
    return 0;
}
