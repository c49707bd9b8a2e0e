// Recorder figures: (1) what WriteRecord costs the calling thread, and how many records it
// refuses, at 1,000 records a second while the endpoint is slow and then silent; (2) 10 000
// distinct records through an endpoint that fails every second POST all arrive in an answered
// POST, and the table ends empty.
#include "ExecutableFile.h"
#include "PondrelExports.h"
#include "PondrelInterfaces.h"
#include "RecordServiceDouble.h"
#include "RecorderTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Holds one record's seven texts as BSTRs, in the order WriteRecord takes them. The destructor
// frees them, so pass a Fields by reference, as writeRecord does: a copy would free the same
// strings again.
struct Fields
{
    BSTR texts[7];
    explicit Fields(int n)
    {
        const QString values[7] = {QStringLiteral("zhang.gong%1").arg(n), QStringLiteral("新建检验批表格"),
            QStringLiteral("{\"project\":\"滨江花园二期3#楼\",\"table\":\"钢筋安装检验批质量验收记录 %1\","
                           "\"node\":\"主体结构/混凝土结构/钢筋\",\"template\":\"GB50204-2015\"}")
                .arg(n),
            QStringLiteral("从模板库新建，自动编号"), QStringLiteral("Debian 12; 8 cores; 1920x1080; YDK 1.0.0.2"),
            QStringLiteral("YDK"), QStringLiteral("表格;新建;检验批")};
        for (int i = 0; i < 7; ++i)
            texts[i] = bstr(values[i]);
    }
    ~Fields()
    {
        for (BSTR t : texts)
            SysFreeString(t);
    }
};

// Returns what the recorder put in the result, 0 for a record it took. The result starts at -1, so
// a call that leaves it untouched counts as a refusal with both callers.
long writeRecord(IRecordUserOperating *recorder, const Fields &f)
{
    long result = -1;
    recorder->WriteRecord(f.texts[0], f.texts[1], f.texts[2], f.texts[3], f.texts[4], f.texts[5], f.texts[6], &result);
    return result;
}

struct Started
{
    IRecordUserOperating *recorder;
    IUploadInfo *upload;
};

// Creates both objects and brings the recorder up in a fixed order: the address goes into the
// uploader before the recorder is given it, and uploading starts only after InitResources. The
// caller owns both references and hands them back through stop().
Started start(const QString &url)
{
    Started s {
        createThrough<IRecordUserOperating>(&DllGetClassObject, CLSID_RecordUserOperating, IID_IRecordUserOperating),
        createThrough<IUploadInfo>(&DllGetClassObject, CLSID_UploadInfo, IID_IUploadInfo)};
    long r = 0;
    BSTR address = bstr(url);
    s.upload->setUrl(address, &r);
    SysFreeString(address);
    s.recorder->UploadCallBack(s.upload, &r);
    s.recorder->InitResources(&r);
    s.recorder->StartUpload();
    return s;
}

// Shuts the recorder down before dropping the two references start() took, so the pointers in the
// caller's copy of Started must not be used afterwards.
void stop(Started s)
{
    s.recorder->UninitResources();
    s.recorder->Release();
    s.upload->Release();
}

// (1) Every call timed on the caller's thread; one record a millisecond.
bool callerCost(const char *label, RecordServiceDouble::Answer answer, int delayMs)
{
    RecordServiceDouble service;
    service.setNormal(answer);
    service.setDelayMs(delayMs);
    const Started s = start(service.url());
    std::vector<double> micros;
    int refused = 0;
    auto next = Clock::now();
    for (int n = 0; n < 2000; ++n) {
        // Built before the clock is read, so that allocating the seven strings is not charged to
        // WriteRecord.
        const Fields f(n);
        const auto begin = Clock::now();
        refused += writeRecord(s.recorder, f) != 0;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        // The schedule moves on from the planned time, not from the present one. After a call of 5
        // ms the next calls follow without a pause until the plan is caught up, which keeps the
        // average at 1,000 a second.
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    // The percentile and the maximum below are read by position, so the times must be in ascending
    // order. With 2000 calls the p99 index is 2000 * 99 / 100 = 1980, which leaves 19 slower calls
    // above it.
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros)
        sum += m;
    const double mean = sum / micros.size();
    std::printf("(1) %-28s calls %zu  mean %.2f us  p99 %.2f us  max %.2f us  refused %d  posts %d\n", label,
        micros.size(), mean, micros[micros.size() * 99 / 100], micros.back(), refused, int(service.posts().size()));
    stop(s);
    // Only the mean and the refusals decide the result; p99, maximum and number of posts are
    // printed for information.
    return mean < 20.0 && refused == 0;
}

// (2) Refused records are written again after a pause; then the double succeeds and markers
// make a live upload whose batch run drains the table.
bool everyRecordArrives(const QString &db)
{
    RecordServiceDouble service;
    service.failEvery(2);
    const Started s = start(service.url());
    const auto begin = Clock::now();
    int refusals = 0;
    for (int n = 0; n < 10000; ++n) {
        const Fields f(n);
        // The same record is offered until it is taken, without a limit on the tries, so a missing
        // record at the end cannot be one that was refused here.
        while (writeRecord(s.recorder, f) != 0) {
            ++refusals;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    service.failEvery(0);
    int markers = 0;
    // Waits at most 1200 * 50 ms, about a minute, for the table to empty. A marker goes out on
    // every 20th round, about once a second.
    for (int wait = 0; storedRows(db) != 0 && wait < 1200; ++wait) {
        if (wait % 20 == 0) {
            // Numbers from 100000 up lie outside 0 to 9999, so a delivered marker is not counted
            // among the records that must arrive.
            const Fields marker(100000 + markers++);
            writeRecord(s.recorder, marker);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    QSet<QByteArray> delivered;
    for (const QByteArray &body : service.deliveredBodies())
        delivered << body;
    // Each record's login name is unique; find it in the answered bodies.
    QSet<QByteArray> logins;
    // The record's JSON sits inside another string in the body, so its quotes carry a backslash.
    // From \"login_name\" : \"zhang.gong7\" the cut starts after the prefix and stops at the next
    // backslash, giving zhang.gong7.
    const QByteArray prefix = "\\\"login_name\\\" : \\\"";
    for (const QByteArray &body : delivered) {
        const int at = body.indexOf(prefix);
        if (at >= 0)
            logins << body.mid(at + prefix.size(), body.indexOf('\\', at + prefix.size()) - at - prefix.size());
    }
    int arrived = 0;
    for (int n = 0; n < 10000; ++n)
        arrived += logins.contains("zhang.gong" + QByteArray::number(n));
    const int rows = storedRows(db);
    std::printf("(2) 10000 records: arrived in a 2xx POST %d, table rows at the end %d, posts %d, "
                "refused and written again %d, markers %d, %.1f s\n",
        arrived, rows, int(service.posts().size()), refusals, markers, seconds);
    stop(s);
    return arrived == 10000 && rows == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A proxy set in the caller's environment would otherwise be able to draw in the requests
    // meant for the doubles.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // /dev/shm is held in memory, which keeps the speed of the disk out of the figures where it
    // exists.
    QTemporaryDir data(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/bench_recorder-XXXXXX") : QString());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    RecordServiceDouble defaults; // the built-in uploaders probe here
    qputenv("YDK_RECORD_SERVICE_URL", defaults.url().toUtf8());
    // The store is named after the executable, so this path makes it Pondrel/YDK.db, the file
    // whose rows are counted below.
    platform::setExecutableFilePathOverride("/opt/ydk/YDK");
    const QString db = data.filePath("Pondrel/YDK.db");

    bool ok = callerCost("slow endpoint (300 ms)", {RecordServiceDouble::Reply::Status, 200}, 300);
    // The call stands before "&& ok" so that this case runs and prints its figures even when an
    // earlier one has failed.
    ok = callerCost("silent endpoint", {RecordServiceDouble::Reply::Silent, 0}, 0) && ok;
    ok = everyRecordArrives(db) && ok;
    return ok ? 0 : 1;
}
