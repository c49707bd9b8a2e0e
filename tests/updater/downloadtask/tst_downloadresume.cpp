#include "DownloadFixture.h"

#include "DownloadTask.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QScopeGuard>
#include <QtEndian>

#include <cerrno>

namespace {
// A resume file of `count` equal segments of a package of `size` bytes, `done` bytes of each
// received.
QByteArray resumeFile(qint64 size, int count, qint64 done)
{
    QByteArray bytes(68, '\0');
    qToLittleEndian<qint32>(count, bytes.data());
    for (int i = 0; i < count; ++i) {
        QByteArray record(24, '\0');
        qToLittleEndian<qint64>(i * (size / count), record.data());
        qToLittleEndian<qint64>(size / count, record.data() + 8);
        qToLittleEndian<qint64>(done, record.data() + 16);
        bytes += record;
    }
    return bytes;
}

// The percent a resume file's records stand for, as the task computes it: what no record
// still asks for plus what the records say was received.
int percentOnDisk(const QByteArray &cfg, qint64 size)
{
    if (cfg.size() < 68)
        return -1;
    const qint32 count = qFromLittleEndian<qint32>(cfg.constData());
    if (count <= 0 || cfg.size() < 68 + 24 * qint64(count))
        return -1;
    qint64 left = 0, done = 0;
    for (int i = 0; i < count; ++i) {
        const char *record = cfg.constData() + 68 + 24 * i;
        left += qFromLittleEndian<qint64>(record + 8);
        done += qFromLittleEndian<qint64>(record + 16);
    }
    return int(double(size - left + done) * 100.0 / double(size));
}
} // namespace

class tst_DownloadResume : public DownloadFixture
{
    Q_OBJECT
private slots:
    void pauseAndResume();
    void cutSegmentContinues();
    void wholeFileCutShort();
    void withoutContentLength();
    void corruptResumeFailsItsCheck();
    void staleResumeStartsOver();
    void retriesEnd();
    void fullDiskEndsTask();
};

void tst_DownloadResume::pauseAndResume()
{
    const qint64 size = 12 * 1024 * 1024;
    PackageResource slow = generatedResource(size);
    slow.bytesPerSecond = 1024 * 1024;
    m_server->addResource("/big", slow);
    const DOWNLOAD_SOFTWARE_INFO first = GD_CreateTask(param("/big", true, 4));
    QCOMPARE(first.state, int(DOWNLOAD_CREATED));
    QTRY_VERIFY_WITH_TIMEOUT(!reportsOf(first.taskId).isEmpty() && reportsOf(first.taskId).last().percent >= 10, 15000);
    QVERIFY(GD_PauseTask(first.taskId));
    QVERIFY(!GD_IsDownloading(param("/big").url));
    QVERIFY(QFile::exists(m_dir->path() + "/setup.zip.tmp"));
    QVERIFY(QFile::exists(m_dir->path() + "/setup.zip.tmp.cfg"));
    const QStringList firstRanges = rangesRequested();
    QCOMPARE(firstRanges.size(), 4);
    // The pause kept at least what was reported.
    const int onDisk = percentOnDisk(readFile(m_dir->path() + "/setup.zip.tmp.cfg"), size);
    QVERIFY2(onDisk >= reportsOf(first.taskId).last().percent, qPrintable(QString::number(onDisk)));

    // The second run asks only for what is missing, and its percent starts at what is on disk.
    m_server.reset(new PackageDouble);
    QVERIFY(m_server->start());
    qputenv("YDK_CONNECTIVITY_PROBE", "127.0.0.1:" + QByteArray::number(m_server->port()));
    m_server->addResource("/big", generatedResource(size));
    const DOWNLOAD_SOFTWARE_INFO second = GD_CreateTask(param("/big", true, 4));
    QCOMPARE(second.state, int(DOWNLOAD_CREATED));
    QCOMPARE(statesUntilFinal(second.taskId).last(), int(DOWNLOAD_FINISHED));
    const QStringList ranges = rangesRequested();
    QCOMPARE(ranges.size(), 4);
    for (const QString &range : ranges) {
        const qint64 start = range.mid(6).section('-', 0, 0).toLongLong();
        QVERIFY2(start % (size / 4) != 0, qPrintable(range)); // never from a segment's beginning
    }
    // Once its resume file is read (a report before that tells no state yet), the second task
    // reports at least what is on disk, and never less afterwards.
    int previous = onDisk;
    int counted = 0;
    for (const Report &report : reportsOf(second.taskId)) {
        if (report.state == DOWNLOAD_NONE && counted == 0)
            continue;
        QVERIFY2(report.percent >= previous, qPrintable(QString("%1 after %2").arg(report.percent).arg(previous)));
        previous = report.percent;
        ++counted;
    }
    QVERIFY(counted > 0);
    QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, size));
    QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip.tmp.cfg"));
}

void tst_DownloadResume::cutSegmentContinues()
{
    PackageResource cut = generatedResource(3000);
    cut.cutAfter = 1000;
    m_server->addResource("/cut", cut);
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/cut"));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QCOMPARE(rangesRequested(), QStringList({"bytes=0-2999", "bytes=1000-2999", "bytes=2000-2999"}));
    QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, 3000));
}

void tst_DownloadResume::wholeFileCutShort()
{
    PackageResource cut = generatedResource(3000);
    cut.cutAfter = 1000;
    m_server->addResource("/cut", cut);
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/cut", false));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_INTERRUPTED));
    QVERIFY(QFile::exists(m_dir->path() + "/setup.zip.tmp"));
    QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip"));
}

void tst_DownloadResume::withoutContentLength()
{
    PackageResource chunked = generatedResource(200000);
    chunked.chunked = true;
    chunked.bytesPerSecond = 80000;
    m_server->addResource("/chunked", chunked);
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/chunked"));
    QCOMPARE(info.fileSize, qint64(-1));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    const QList<Report> of = reportsOf(info.taskId);
    for (int i = 0; i + 1 < of.size(); ++i) {
        QVERIFY(of[i].percent <= 98);
        if (i > 0)
            QVERIFY(of[i].percent >= of[i - 1].percent);
    }
    QCOMPARE(of.last().percent, 100);
    QVERIFY(rangesRequested().isEmpty());
    QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, 200000));
}

void tst_DownloadResume::corruptResumeFailsItsCheck()
{
    // A resume file that claims every segment complete over a ".tmp" file of other bytes: the
    // check fails, the ".tmp" file goes and the package's name never appears.
    const qint64 size = 12 * 1024 * 1024;
    m_server->addResource("/big", generatedResource(size));
    const QString tmp = m_dir->path() + "/setup.zip.tmp";
    {
        QFile file(tmp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // zeros, not the package
        QFile cfg(tmp + ".cfg");
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        QByteArray bytes(68, '\0');
        qToLittleEndian<qint32>(4, bytes.data());
        for (int i = 0; i < 4; ++i) {
            QByteArray record(24, '\0');
            qToLittleEndian<qint64>(i * (size / 4), record.data());
            qToLittleEndian<qint64>(size / 4, record.data() + 8);
            qToLittleEndian<qint64>(size / 4, record.data() + 16);
            bytes += record;
        }
        cfg.write(bytes);
    }
    DOWNLOAD_PARAM p = param("/big", true, 4);
    p.md5 = w(QString::fromLatin1(
        QCryptographicHash::hash(PackageDouble::generated(0, size), QCryptographicHash::Md5).toHex()));
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(p);
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    const QList<int> states = statesUntilFinal(info.taskId);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last(), int(DOWNLOAD_MD5_FAILED));
    QVERIFY(!states.contains(DOWNLOAD_FINISHED));
    QVERIFY(!QFile::exists(tmp));
    QVERIFY(!QFile::exists(tmp + ".cfg"));
    QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip"));
}

// The package was published again, smaller, under its name: the old segments do not fit, so
// the download starts over instead of asking for ranges that no longer exist.
void tst_DownloadResume::staleResumeStartsOver()
{
    const qint64 oldSize = 16 * 1024 * 1024;
    const qint64 size = 12 * 1024 * 1024;
    m_server->addResource("/big", generatedResource(size));
    const QString tmp = m_dir->path() + "/setup.zip.tmp";
    {
        QFile file(tmp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(oldSize));
        QFile cfg(tmp + ".cfg");
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write(resumeFile(oldSize, 4, 1024));
    }
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/big", true, 4));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QVERIFY(rangesRequested().size() <= 8);
    QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, size));
}

// Segments that receive nothing are tried again less and less often, and then the task ends.
void tst_DownloadResume::retriesEnd()
{
    CDownloadTask::SetRetryDelays(10, 80);
    auto restore = qScopeGuard([] { CDownloadTask::SetRetryDelays(1000, 30000); });
    PackageResource silent = generatedResource(3000);
    silent.cutAfter = 0;
    m_server->addResource("/silent", silent);
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/silent"));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    const QList<int> states = statesUntilFinal(info.taskId, 30000);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last(), int(DOWNLOAD_INTERRUPTED));
    const int ranged = rangesRequested().size();
    QVERIFY2(ranged >= 2 && ranged <= 8, qPrintable(QString::number(ranged)));
    QCOMPARE(reportsOf(info.taskId).last().writeError, 0);
}

// A file that cannot be written ends the task with its error, after one request.
void tst_DownloadResume::fullDiskEndsTask()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", mountPoint.path()}) != 0)
        QSKIP("a small file system needs mount rights");
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
    m_server->addResource("/large", generatedResource(4 * 1024 * 1024));
    DOWNLOAD_PARAM p = param("/large");
    p.filePath = w(mountPoint.path() + "/setup.zip");
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(p);
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    const QList<int> states = statesUntilFinal(info.taskId);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last(), int(DOWNLOAD_INTERRUPTED));
    QCOMPARE(reportsOf(info.taskId).last().writeError, ENOSPC);
    QCOMPARE(rangesRequested().size(), 1);
    GD_DeleteAllTask();
}

QTEST_GUILESS_MAIN(tst_DownloadResume)
#include "tst_downloadresume.moc"
