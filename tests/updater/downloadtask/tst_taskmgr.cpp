#include "DownloadFixture.h"
#include "DownloadTask.h"
#include "TaskMgr.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

class tst_TaskMgr : public DownloadFixture
{
    Q_OBJECT
private slots:
    void pauseKeepsOrder();
    void createAndPauseCycles();
    void otherProcesses();
    void pauseCompleted();
    void killedRunsKeepWhatArrived();
};

namespace {
// Bytes the resume file records as received: the file size less what its segments still lack;
// 0 without a resume file.
qint64 keptBytes(const QString &cfgPath, qint64 fileSize)
{
    QFile cfg(cfgPath);
    if (!cfg.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = cfg.readAll();
    if (bytes.size() < CDownloadTask::kHeaderSize)
        return 0;
    const int count = qFromLittleEndian<qint32>(bytes.constData());
    if (count <= 0 || bytes.size() < CDownloadTask::kHeaderSize + count * CDownloadTask::kRecordSize)
        return 0;
    qint64 missing = 0;
    for (int i = 0; i < count; ++i) {
        const char *record = bytes.constData() + CDownloadTask::kHeaderSize + i * CDownloadTask::kRecordSize;
        missing += qFromLittleEndian<qint64>(record + 8) - qFromLittleEndian<qint64>(record + 16);
    }
    return fileSize - missing;
}
} // namespace

void tst_TaskMgr::pauseKeepsOrder()
{
    PackageResource slow = generatedResource(400000);
    slow.bytesPerSecond = 40000;
    m_server->addResource("/slow", slow);
    int ids[3];
    for (int i = 0; i < 3; ++i) {
        DOWNLOAD_PARAM p = param("/slow", false);
        p.filePath = w(m_dir->path() + QStringLiteral("/file%1").arg(i));
        ids[i] = GD_CreateTask(p).taskId;
        QVERIFY(ids[i] > 0);
    }
    QVERIFY(GD_PauseTask(ids[1]));
    {
        std::lock_guard<std::mutex> lock(reportLock);
        reports.clear();
    }
    // Reports come once a second: two of them take about 2 s, more on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(reportsOf(ids[2]).size() >= 2, 10000);
    std::lock_guard<std::mutex> lock(reportLock);
    QList<int> order;
    for (const Report &report : reports)
        order.append(report.taskId);
    QCOMPARE(order.mid(0, 4), QList<int>({ids[0], ids[2], ids[0], ids[2]}));
}

void tst_TaskMgr::createAndPauseCycles()
{
    PackageResource slow = generatedResource(20 * 1024 * 1024);
    slow.bytesPerSecond = 200000;
    m_server->addResource("/slow", slow);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 50; ++i) {
        const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/slow", true, 4));
        QCOMPARE(info.state, int(DOWNLOAD_CREATED));
        if (i % 10 == 1)
            QThread::msleep(1100); // the segments are running
        else if (i % 2 == 0)
            QThread::msleep(5); // inside the set-up
        QVERIFY(GD_PauseTask(info.taskId));
    }
    QVERIFY2(timer.elapsed() < 40000, qPrintable(QString::number(timer.elapsed())));
}

void tst_TaskMgr::otherProcesses()
{
    PackageResource slow = generatedResource(12 * 1024 * 1024);
    slow.bytesPerSecond = 1024 * 1024;
    m_server->addResource("/slow", slow);
    const QString url = QString::fromLatin1(m_server->url("/slow"));
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/slow", true, 4));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QCOMPARE(QProcess::execute(DOWNLOAD_HELPER, {"is-downloading", url}), 0);
    QCOMPARE(QProcess::execute(DOWNLOAD_HELPER, {"is-downloading", url.toUpper()}), 1);
    QVERIFY(GD_PauseTask(info.taskId));
    QCOMPARE(QProcess::execute(DOWNLOAD_HELPER, {"is-downloading", url}), 1);

    // A process that ends with a running task leaves its progress in the resume file.
    const QString file = m_dir->path() + "/exit.zip";
    QCOMPARE(QProcess::execute(DOWNLOAD_HELPER, {"run", url, file, "2500"}), 0);
    QFile cfg(file + ".tmp.cfg");
    QVERIFY(cfg.open(QIODevice::ReadOnly));
    const QByteArray bytes = cfg.readAll();
    QVERIFY(bytes.size() >= CDownloadTask::kHeaderSize);
    const int count = qFromLittleEndian<qint32>(bytes.constData());
    QCOMPARE(count, int(platform::processorCount()) + 1);
    QCOMPARE(bytes.size(), CDownloadTask::kHeaderSize + count * CDownloadTask::kRecordSize);
    qint64 done = 0;
    for (int i = 0; i < count; ++i)
        done += qFromLittleEndian<qint64>(bytes.constData() + CDownloadTask::kHeaderSize + i * 24 + 16);
    QVERIFY(done > 0);
}

void tst_TaskMgr::pauseCompleted()
{
    m_server->addResource("/small", generatedResource(100));
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/small"));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QVERIFY(!GD_PauseTask(info.taskId));
    QVERIFY(!GD_DeleteTask(7000));
}

void tst_TaskMgr::killedRunsKeepWhatArrived()
{
    // A throttled 64 MiB package; each run is killed at a moment chosen by what has arrived, and
    // the next one resumes. Each run's saves catch up with what arrived, a kill never takes back
    // what the resume file held before it, and the package's name appears only for a file whose
    // MD5 was accepted.
    const qint64 size = 64 * 1024 * 1024;
    PackageResource package = generatedResource(size);
    const int segments = int(platform::processorCount()) + 1;
    package.bytesPerSecond = 4 * 1024 * 1024 / segments;
    m_server->addResource("/big.zip", package);
    const QString url = QString::fromLatin1(m_server->url("/big.zip"));
    const QString file = m_dir->path() + "/big.zip";
    const QString cfgPath = file + ".tmp.cfg";
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (qint64 at = 0; at < size; at += 4 * 1024 * 1024)
        md5.addData(PackageDouble::generated(at, 4 * 1024 * 1024));
    const QString digest = QString::fromLatin1(md5.result().toHex());

    qint64 kept = 0;
    QStringList figures;
    for (int trial = 1; trial <= 12; ++trial) {
        QProcess run;
        run.start(DOWNLOAD_HELPER, {"fetch", url, file, digest});
        QVERIFY(run.waitForStarted());
        const qint64 startSent = m_server->rangedBodyBytesSent();
        // Some bytes arrive; then the run's resume file holds them (a little slack for bytes
        // still in socket buffers when the server counted them).
        const qint64 target = QRandomGenerator::global()->bounded(1, 3) * 1024 * 1024;
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->rangedBodyBytesSent() - startSent >= target || run.state() != QProcess::Running, 30000);
        const qint64 arrived = m_server->rangedBodyBytesSent() - startSent;
        QTRY_VERIFY_WITH_TIMEOUT(
            keptBytes(cfgPath, size) - kept >= arrived - 512 * 1024 || run.state() != QProcess::Running, 30000);
        // Killed at once, or once up to another 2 MiB arrived.
        const qint64 more = QRandomGenerator::global()->bounded(0, 3) * 1024 * 1024;
        const qint64 sentNow = m_server->rangedBodyBytesSent();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->rangedBodyBytesSent() - sentNow >= more || run.state() != QProcess::Running, 30000);
        QVERIFY2(!QFile::exists(file), "the package's name before its check");
        if (run.state() != QProcess::Running) {
            QVERIFY(run.waitForFinished(10000));
            QCOMPARE(run.exitCode(), 0); // done before its kill
            break;
        }
        const qint64 heldBefore = keptBytes(cfgPath, size);
        run.kill();
        QVERIFY(run.waitForFinished(10000));
        QVERIFY2(!QFile::exists(file), "the package's name before its check");
        const qint64 now = keptBytes(cfgPath, size);
        figures << QStringLiteral("kill %1 after %2 more bytes: kept %3 of %4 arrived, %5 held before the kill")
                       .arg(trial)
                       .arg(more)
                       .arg(now - kept)
                       .arg(arrived)
                       .arg(heldBefore - kept);
        QVERIFY2(now >= heldBefore, qPrintable(figures.last()));
        QVERIFY2(now - kept >= arrived - 512 * 1024, qPrintable(figures.last()));
        kept = now;
    }
    // The last run at full speed: what it fetches is not what the trials measure.
    package.bytesPerSecond = 0;
    m_server->addResource("/big.zip", package);
    QProcess last;
    last.start(DOWNLOAD_HELPER, {"fetch", url, file, digest});
    QVERIFY(last.waitForFinished(60000));
    QCOMPARE(last.exitCode(), 0);
    QVERIFY(!QFile::exists(file + ".tmp"));
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(readFile(file), QCryptographicHash::Md5).toHex()), digest);
    const qint64 again = m_server->rangedBodyBytesSent() - size;
    for (const QString &line : figures)
        qInfo("%s", qPrintable(line));
    qInfo("fetched again over all runs: %lld bytes", again);
}

QTEST_GUILESS_MAIN(tst_TaskMgr)
#include "tst_taskmgr.moc"
