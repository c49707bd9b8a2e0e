/*
 * Checks downloads end to end against a server on the loopback address, and tests by themselves
 * the splitting of a file into segments and the lock that marks a name as in use. A download test
 * registers a resource on m_server, starts a task with GD_CreateTask, waits in statesUntilFinal
 * for the last report, and then compares the reports, the requested ranges and the files in m_dir.
 * The lock tests also run the flock tool and put foreign files at the lock's path, so they rely on
 * the system's own file locks.
 */
#include "DownloadFixture.h"
#include "DownloadTask.h"
#include "NamedMutex.h"
#include "WorkerThread.h"

#include <QCryptographicHash>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs a slot whose name ends in _data first and then calls the slot without that ending
// once for each row, so the column names in such a pair must match.
class tst_DownloadTask : public DownloadFixture
{
    Q_OBJECT
private slots:
    void segmentCount_data();
    void segmentCount();
    void splitRanges();
    void segmentedDownload();
    void md5_data();
    void md5();
    void creationFailures();
    void namedMutex();
    void namedMutexOverStrangeFile_data();
    void namedMutexOverStrangeFile();
    void singleShots();
};

// The fallback to one segment applies below 10 MiB and with five tasks at once, this one included;
// four tasks still split. Otherwise a preset wins over the computed count, which depends on the
// processors: 83886080 bytes give cpus + 1, and one byte more gives cpus + 2.
void tst_DownloadTask::segmentCount_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("expected");
    const int cpus = int(platform::processorCount());
    QTest::newRow("one byte below 10 MiB") << qint64(10485759) << 1 << 0 << 1;
    QTest::newRow("exactly 10 MiB") << qint64(10485760) << 1 << 0 << cpus + 1;
    QTest::newRow("80 MiB") << qint64(83886080) << 1 << 0 << cpus + 1;
    QTest::newRow("80 MiB + 1") << qint64(83886081) << 1 << 0 << cpus + 2;
    // The limit on tasks is stronger than the preset of 4, just as the size limit is in the last
    // row.
    QTest::newRow("four other tasks") << qint64(83886081) << 5 << 4 << 1;
    QTest::newRow("three other tasks") << qint64(83886081) << 4 << 0 << cpus + 2;
    QTest::newRow("preset") << qint64(20971520) << 1 << 4 << 4;
    QTest::newRow("preset below 10 MiB") << qint64(10485759) << 1 << 4 << 1;
}

void tst_DownloadTask::segmentCount()
{
    QFETCH(qint64, fileSize);
    QFETCH(int, tasks);
    QFETCH(int, preset);
    QFETCH(int, expected);
    // SegmentCount reads and writes this value: a preset of 4 goes in and stays 4, while 0 means
    // none is set and is replaced once a count is computed.
    std::int32_t stored = preset;
    QCOMPARE(CDownloadTask::SegmentCount(fileSize, tasks, &stored), expected);
    // Only a computed count is remembered; the fallbacks to one store nothing.
    QCOMPARE(stored, expected == 1 ? preset : expected);
}

void tst_DownloadTask::splitRanges()
{
    // 26214403 is 4 * 6553600 + 3. Range ends are inclusive, so the first range is 0 to 6553599,
    // and the last one takes the three bytes left over: it runs from 19660800 to 26214402 and is
    // 6553603 bytes long.
    const auto ranges = CDownloadTask::SplitRanges(26214403, 4);
    QCOMPARE(int(ranges.size()), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ranges[i].first, qint64(i) * 6553600);
        QCOMPARE(ranges[i].second - ranges[i].first + 1, qint64(6553600));
    }
    QCOMPARE(ranges[3].first, qint64(3) * 6553600);
    QCOMPARE(ranges[3].second, qint64(26214402));
}

void tst_DownloadTask::segmentedDownload()
{
    const qint64 size = 20 * 1024 * 1024;
    m_server->addResource("/pkg.zip", generatedResource(size));
    // Asking for four segments keeps the ranges expected below independent of the machine's
    // processor count.
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param("/pkg.zip", true, 4));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QVERIFY(info.taskId > 0);
    QCOMPARE(info.fileSize, size);
    // The task starts out with the ".tmp" path; only the last report, checked below, must carry
    // the package's own name.
    QCOMPARE(QString::fromStdWString(info.filePath), m_dir->path() + "/setup.zip.tmp");
    QVERIFY(GD_IsDownloading(param("/pkg.zip").url));

    const QList<int> states = statesUntilFinal(info.taskId);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last(), int(DOWNLOAD_FINISHED));
    const QList<Report> of = reportsOf(info.taskId);
    // The last report is left out because it holds the final state. This test sets no digest, so a
    // checking state among the others is an error too.
    for (int i = 0; i + 1 < of.size(); ++i) {
        QVERIFY2(
            of[i].state == DOWNLOAD_NONE || of[i].state == DOWNLOAD_RUNNING, qPrintable(QString::number(of[i].state)));
        if (i > 0)
            QVERIFY(of[i].percent >= of[i - 1].percent);
    }
    QCOMPARE(of.last().percent, 100);
    QCOMPARE(of.last().filePath, m_dir->path() + "/setup.zip");
    // The expected ranges stand in text order, not by offset, which is why 10485760 comes before
    // 5242880. Each covers 20 MiB / 4 = 5242880 bytes.
    QCOMPARE(rangesRequested(),
        QStringList(
            {"bytes=0-5242879", "bytes=10485760-15728639", "bytes=15728640-20971519", "bytes=5242880-10485759"}));
    QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, size));
    QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip.tmp"));
    QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip.tmp.cfg"));
    QVERIFY(!GD_IsDownloading(param("/pkg.zip").url));
}

// Each ending lists the last states of a run in order. A passed check is followed by
// DOWNLOAD_FINISHED, while a failed one reports DOWNLOAD_MD5_FAILED twice, as the result of the
// check and again as the final state.
void tst_DownloadTask::md5_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QList<int>>("ending");
    const QString right = QCryptographicHash::hash(PackageDouble::generated(0, 5000), QCryptographicHash::Md5).toHex();
    QTest::newRow("none") << QString() << QList<int> {DOWNLOAD_FINISHED};
    QTest::newRow("right") << right << QList<int> {DOWNLOAD_MD5_CHECKING, DOWNLOAD_MD5_OK, DOWNLOAD_FINISHED};
    QTest::newRow("right, upper case") << right.toUpper()
                                       << QList<int> {DOWNLOAD_MD5_CHECKING, DOWNLOAD_MD5_OK, DOWNLOAD_FINISHED};
    QTest::newRow("wrong") << QString(32, '0')
                           << QList<int> {DOWNLOAD_MD5_CHECKING, DOWNLOAD_MD5_FAILED, DOWNLOAD_MD5_FAILED};
}

void tst_DownloadTask::md5()
{
    QFETCH(QString, md5);
    QFETCH(QList<int>, ending);
    m_server->addResource("/small", generatedResource(5000));
    DOWNLOAD_PARAM p = param("/small");
    p.md5 = w(md5);
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(p);
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    const QList<int> states = statesUntilFinal(info.taskId);
    // This has to come first: with fewer states than the ending has, the position given to mid()
    // below would be negative.
    QVERIFY(states.size() >= ending.size());
    QCOMPARE(states.mid(states.size() - ending.size()), ending);
    // How many reports come before the ending depends on timing, so only their kind is checked.
    for (int state : states.mid(0, states.size() - ending.size()))
        QVERIFY(state == DOWNLOAD_NONE || state == DOWNLOAD_RUNNING);
    const bool verified = ending.last() == DOWNLOAD_FINISHED;
    if (verified) {
        QCOMPARE(reportsOf(info.taskId).last().filePath, m_dir->path() + "/setup.zip");
        QVERIFY(readFile(m_dir->path() + "/setup.zip") == PackageDouble::generated(0, 5000));
    } else {
        // A failed check never gives the file the package's name, and keeps nothing behind.
        QCOMPARE(reportsOf(info.taskId).last().filePath, m_dir->path() + "/setup.zip.tmp");
        QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip"));
        QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip.tmp"));
        QVERIFY(!QFile::exists(m_dir->path() + "/setup.zip.tmp.cfg"));
    }
}

void tst_DownloadTask::creationFailures()
{
    m_server->addResource("/a", generatedResource(100));
    const int first = GD_CreateTask(param("/a", false)).taskId;
    QVERIFY(first > 0);

    DOWNLOAD_PARAM local = param("/a");
    local.url = w(m_dir->path() + "/local.zip");
    DOWNLOAD_SOFTWARE_INFO failed = GD_CreateTask(local);
    QCOMPARE(failed.state, int(DOWNLOAD_BAD_URL));
    QCOMPARE(failed.taskId, 0);
    QVERIFY(failed.url.empty() && failed.filePath.empty());

    DOWNLOAD_PARAM noFolder = param("/a");
    noFolder.filePath = w(m_dir->path() + "/missing/setup.zip");
    QCOMPARE(GD_CreateTask(noFolder).state, int(DOWNLOAD_NO_DIRECTORY));
    // A missing folder is an error for the caller to solve; creating the task must not make the
    // folder.
    QVERIFY(!QFileInfo::exists(m_dir->path() + "/missing"));

    QCOMPARE(GD_CreateTask(param("/absent")).state, int(DOWNLOAD_NOT_FOUND));

    {
        // Starting a server and deleting it again yields a port on which nothing listens. With the
        // probe pointed there the task counts as offline, even though m_server still answers for
        // the package itself.
        LoopbackSocketServer *closed = new PackageDouble;
        QVERIFY(closed->start());
        const QByteArray probe = "127.0.0.1:" + QByteArray::number(closed->port());
        delete closed;
        qputenv("YDK_CONNECTIVITY_PROBE", probe);
        QCOMPARE(GD_CreateTask(param("/a")).state, int(DOWNLOAD_OFFLINE));
        // The variable belongs to the whole process, so it must point at the live server again
        // before the next task that is meant to succeed.
        qputenv("YDK_CONNECTIVITY_PROBE", "127.0.0.1:" + QByteArray::number(m_server->port()));
    }
    const int requestsBefore = m_server->requests().size();
    GD_CreateTask(local);
    QCOMPARE(m_server->requests().size(), requestsBefore); // a local path costs no traffic

    // The five failed creations since the first task used up no id, so this one gets the next
    // number.
    QCOMPARE(GD_CreateTask(param("/a", false)).taskId, first + 1);
    QVERIFY(GD_DeleteTask(first + 1));
    // The first deletion removed the id, so a second one finds no task.
    QVERIFY(!GD_DeleteTask(first + 1));
}

void tst_DownloadTask::namedMutex()
{
    const std::wstring name = L"http://127.0.0.1/Setup%20One.zip";
    {
        platform::NamedMutex mutex;
        // The name has to be free beforehand, or the later check could not tell that create() took
        // it.
        QVERIFY(!platform::NamedMutex::exists(name));
        QVERIFY(mutex.create(name));
        QVERIFY(platform::NamedMutex::exists(name));
        // Names are compared as they stand: letter case counts, and %20 is not the same as a
        // space.
        QVERIFY(!platform::NamedMutex::exists(L"http://127.0.0.1/setup%20One.zip"));
        QVERIFY(!platform::NamedMutex::exists(L"http://127.0.0.1/Setup One.zip"));
        // Another process sees it.
        const QString file = QString::fromStdString(platform::NamedMutex::lockFilePath(name));
        // With -n, flock does not wait and exits with 1 if the lock is held, so 1 shows that the
        // lock works across processes.
        QCOMPARE(QProcess::execute("flock", {"-n", "-x", file, "true"}), 1);
    }
    QVERIFY(!platform::NamedMutex::exists(name));
    // The longest accepted name has 260 characters; 261 is refused, and so is a backslash. Each
    // mutex here is a temporary that ends with its statement, so none stays held.
    QVERIFY(!platform::NamedMutex().create(std::wstring(261, L'a')));
    QVERIFY(!platform::NamedMutex().create(L"a\\b"));
    QVERIFY(platform::NamedMutex().create(std::wstring(260, L'a')));

    // A holder that is killed lets go.
    const QString file = QString::fromStdString(platform::NamedMutex::lockFilePath(name));
    QProcess holder;
    // The -o option closes the lock's descriptor before sleep starts. Without it sleep would
    // inherit the lock and keep it after flock is killed. The shared lock taken by -s must count
    // as held too.
    holder.start("flock", {"-s", "-o", file, "sleep", "5"});
    QVERIFY(holder.waitForStarted());
    // A started process may not have taken its lock yet, so the test polls for it.
    QTRY_VERIFY_WITH_TIMEOUT(platform::NamedMutex::exists(name), 10000);
    holder.kill();
    holder.waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!platform::NamedMutex::exists(name), 10000);
}

void tst_DownloadTask::namedMutexOverStrangeFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link") << "link";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("another account's file") << "other";
}

// Whatever lies at a lock's name that is not a regular file of the user's is no lock: it is
// neither followed nor waited on, and the user's own lock takes its place.
void tst_DownloadTask::namedMutexOverStrangeFile()
{
    QFETCH(QString, kind);
    if (kind == "other" && ::geteuid() != 0)
        QSKIP("a file of another account needs root");
    const std::wstring name = L"http://127.0.0.1/strange.zip";
    const QString file = QString::fromStdString(platform::NamedMutex::lockFilePath(name));
    // This file is never created, so the link dangles. A create() that followed the link would
    // bring the file into being, which is checked below.
    const QString target = m_dir->path() + "/pointed-at";
    const QByteArray at = QFile::encodeName(file);
    ::unlink(at.constData()); // an earlier row's
    // Opening a FIFO in the ordinary way waits for its other end, and nothing here opens that. For
    // the last kind any owner other than the user will do.
    if (kind == "link")
        QVERIFY(QFile::link(target, file));
    else if (kind == "FIFO")
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    else
        QVERIFY(::close(::open(at.constData(), O_CREAT | O_WRONLY, 0600)) == 0
            && ::chown(at.constData(), 65534, 65534) == 0);

    // On a thread of its own, so a wait on the FIFO shows as a failure rather than a hang.
    auto seen = std::make_shared<std::atomic<int>>(-1);
    // The thread is detached and may outlive a failed test, so it shares ownership of the result
    // and copies the name. The result stays -1 until exists() returns.
    std::thread([seen, name] { *seen = platform::NamedMutex::exists(name) ? 1 : 0; }).detach();
    QTRY_COMPARE_WITH_TIMEOUT(seen->load(), 0, 10000);
    {
        platform::NamedMutex mutex;
        QVERIFY(mutex.create(name));
        QVERIFY(!QFileInfo::exists(target));
        struct stat info;
        // lstat() looks at the entry itself; stat() would follow a link that was left in place and
        // describe its target.
        QVERIFY(::lstat(at.constData(), &info) == 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_uid, ::getuid());
        QVERIFY(platform::NamedMutex::exists(name));
    }
    QVERIFY(!platform::NamedMutex::exists(name));
    QFile::remove(file);
}

void tst_DownloadTask::singleShots()
{
    m_server->addResource("/empty", generatedResource(0));
    m_server->addResource("/tiny", generatedResource(300));
    const QString target = m_dir->path() + "/target";
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    // An empty body counts as a failure, and the target must keep its old content. The same target
    // is replaced by the successful call after it.
    QVERIFY(!GD_DownloadTinyFile(w(QString::fromLatin1(m_server->url("/empty"))), w(target)));
    QCOMPARE(readFile(target), QByteArray("kept"));
    QVERIFY(GD_DownloadTinyFile(w(QString::fromLatin1(m_server->url("/tiny"))), w(target)));
    QVERIFY(readFile(target) == PackageDouble::generated(0, 300));
    // Neither the failed nor the successful call may leave a file matching this pattern in the
    // temporary folder.
    QCOMPARE(QDir(m_tempFolder.path()).entryList({"G+*"}, QDir::Files), QStringList());

    std::string text;
    QVERIFY(GD_DownloadTextFile(w(QString::fromLatin1(m_server->url("/tiny"))), text));
    QVERIFY(QByteArray::fromStdString(text) == PackageDouble::generated(0, 300));
    const SYSTEMTIME time = GD_GetFileLastModifyTime(w(QString::fromLatin1(m_server->url("/tiny"))));
    QCOMPARE(time.wYear, quint16(1994));
    QCOMPARE(time.wDay, quint16(6));
    // A failed request shows as a year of 0, so callers can tell it from a real time.
    QCOMPARE(GD_GetFileLastModifyTime(w(QString::fromLatin1(m_server->url("/absent")))).wYear, quint16(0));
}

QTEST_GUILESS_MAIN(tst_DownloadTask)
#include "tst_downloadtask.moc"
