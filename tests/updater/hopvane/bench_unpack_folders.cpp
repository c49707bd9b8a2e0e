// Unpacking figures for a package of many folders: "make <zip> [FOLDERS]" writes a zip of FOLDERS
// folders (default 4000, in 40 groups, no folder entries) with one small file each; "unpack <zip>
// [RUNS]" unpacks it RUNS times (default 3) into fresh folders as the updater does and prints the
// median time. Run the unpacking under callgrind for its instruction count, which is what the
// folder bookkeeping costs; the files' writes and flushes are the same in every version.
#include "GZip.h"
#include "PackageZip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "make") != 0 && std::strcmp(argv[1], "unpack") != 0)) {
        std::fprintf(stderr, "usage: %s make <zip> [FOLDERS] | unpack <zip> [RUNS]\n", argv[0]);
        return 2;
    }
    const QString zip = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "make") == 0) {
        const int folders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4000;
        std::vector<packagetest::Entry> entries {{"setup.exe", packagetest::installerScript("/dev/null"), 0755}};
        for (int i = 0; i < folders; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "group%02d/folder%05d/data.txt", i % 40, i);
            entries.push_back({name, "x", 0644});
        }
        return packagetest::writeZip(QDir(zip).absolutePath(), entries) ? 0 : 1;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QTemporaryDir dir;
    // The commits register in the updater's folder of the user, made in the scratch folder.
    qputenv("YDK_COMMON_DOCUMENTS_DIR", dir.path().toUtf8());
    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        const QString target = dir.path() + "/run" + QString::number(run);
        if (!QDir().mkpath(target) || !QFile::copy(zip, target + "/setup.zip"))
            return 1;
        QElapsedTimer timer;
        timer.start();
        hopvane::GZip package(QString(target + "/setup.zip").toStdWString());
        if (!package.unzipFile())
            return 1;
        times.push_back(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    std::printf("median unpack of %d runs: %lld ms\n", runs, static_cast<long long>(times[times.size() / 2]));
    return 0;
}
