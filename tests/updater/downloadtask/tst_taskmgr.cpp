#include "DownloadFixture.h"
#include "DownloadTask.h"
#include "TaskMgr.h"

#include <QtEndian>

class tst_TaskMgr : public DownloadFixture
{
    Q_OBJECT
private slots:
    void pauseKeepsOrder();
    void createAndPauseCycles();
    void otherProcesses();
    void pauseCompleted();
};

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
    QTRY_VERIFY_WITH_TIMEOUT(reportsOf(ids[2]).size() >= 2, 5000);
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

QTEST_GUILESS_MAIN(tst_TaskMgr)
#include "tst_taskmgr.moc"
