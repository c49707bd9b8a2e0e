// A host program for the recorder's delivery trials: it records one operation a millisecond
// through the recording object, uploading to the address given, and prints the number of every
// record the object accepted, until it is killed. With a count it stops after that many
// records, prints "done" and keeps recording now and then until its standard input closes, then
// ends as the main program does. With a store file after the count, it first holds that store
// in a long write of its own (another part of the program, or another program on the store),
// says "locked", and lets it go at the first line on its standard input, saying "released".
// Usage: recorder_writer <url> <tag> [count [store]]
#include "PondrelExports.h"
#include "PondrelInterfaces.h"
#include "RecorderTestSupport.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 5)
        return 2;
    const qlonglong count = argc >= 4 ? QByteArray(argv[3]).toLongLong() : 0;
    auto *recorder
        = createThrough<IRecordUserOperating>(&DllGetClassObject, CLSID_RecordUserOperating, IID_IRecordUserOperating);
    auto *upload = createThrough<IUploadInfo>(&DllGetClassObject, CLSID_UploadInfo, IID_IUploadInfo);
    if (!recorder || !upload)
        return 3;
    long result = 0;
    BSTR url = bstr(QString::fromLocal8Bit(argv[1]));
    upload->setUrl(url, &result);
    SysFreeString(url);
    recorder->UploadCallBack(upload, &result);
    recorder->InitResources(&result);
    if (result != 0)
        return 4;
    recorder->StartUpload();
    sqlite3 *holder = nullptr;
    if (argc == 5) {
        if (sqlite3_open_v2(argv[4], &holder, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 6;
        // The recorder's own commits may be under way: waited out, as a program's write would.
        sqlite3_busy_timeout(holder, 60000);
        if (sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK
            || ::write(1, "locked\n", 7) < 0)
            return 6;
    }
    const QString tag = QString::fromLocal8Bit(argv[2]);
    BSTR function = bstr(QStringLiteral("新建检验批表格"));
    BSTR product = bstr(QStringLiteral("YDK"));
    auto next = std::chrono::steady_clock::now();
    for (qlonglong n = 1; count == 0 || n <= count; ++n) {
        BSTR login = bstr(tag + QLatin1Char('-') + QString::number(n));
        long accepted = -1;
        recorder->WriteRecord(login, function, nullptr, nullptr, nullptr, product, nullptr, &accepted);
        SysFreeString(login);
        // Straight to the descriptor: a record counts as accepted once its number is out.
        const QByteArray line = QByteArray::number(accepted == 0 ? n : -n) + '\n';
        if (::write(1, line.constData(), std::size_t(line.size())) < 0)
            return 5;
        // One a millisecond from the last record on: after a wait for the recorder it goes on at
        // that pace, as a user would, rather than making up for the wait in a burst.
        next = std::max(next + std::chrono::milliseconds(1), std::chrono::steady_clock::now());
        std::this_thread::sleep_until(next);
    }
    if (::write(1, "done\n", 5) < 0)
        return 5;
    // Stored records go out in batch runs, which start after a live upload: a record every
    // 20 ms ("<tag>-tail-<n>") keeps them coming, as a user's further work would.
    char buffer[64];
    for (qlonglong n = 1;; ++n) {
        pollfd input = {0, POLLIN, 0};
        const int ready = ::poll(&input, 1, 20);
        if (ready > 0 && ::read(0, buffer, sizeof buffer) <= 0)
            break;
        if (ready > 0 && holder) {
            const bool committed = sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(holder);
            holder = nullptr;
            if (!committed || ::write(1, "released\n", 9) < 0)
                return 6;
        }
        if (ready != 0)
            continue;
        BSTR login = bstr(tag + QStringLiteral("-tail-") + QString::number(n));
        long accepted = -1;
        recorder->WriteRecord(login, function, nullptr, nullptr, nullptr, product, nullptr, &accepted);
        SysFreeString(login);
    }
    SysFreeString(function);
    SysFreeString(product);
    recorder->UninitResources();
    recorder->Release();
    upload->Release();
    return 0;
}
