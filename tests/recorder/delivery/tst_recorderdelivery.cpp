// Records survive what the network and the host do to them: a silent endpoint refuses nothing
// and loses nothing, and a host killed while it records loses at most the records it accepted
// and had not stored yet, a fixed number whatever the machine's load.
#include "ExecutableFile.h"
#include "PondrelExports.h"
#include "PondrelInterfaces.h"
#include "RecordImp.h"
#include "RecordServiceDouble.h"
#include "RecorderTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// The login names of every record text in `texts` (each record carries a unique one).
QHash<QByteArray, int> loginCounts(const QList<QByteArray> &texts)
{
    QHash<QByteArray, int> counts;
    const QByteArray prefix = "\\\"login_name\\\" : \\\"";
    for (const QByteArray &text : texts) {
        const int at = text.indexOf(prefix);
        if (at < 0)
            continue;
        const int begin = at + prefix.size();
        ++counts[text.mid(begin, text.indexOf('\\', begin) - begin)];
    }
    return counts;
}

QList<QByteArray> storedTexts(const QString &databaseFile)
{
    QList<QByteArray> texts;
    sqlite3 *db = nullptr;
    // Read-write, as the next host opens it: a transaction cut by the kill is rolled back first.
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Record FROM RecordTable", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            texts << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return texts;
}

QList<QByteArray> postedBodies(const RecordServiceDouble &service)
{
    QList<QByteArray> bodies;
    for (const DoubleHttpRequest &post : service.posts())
        bodies << post.body;
    return bodies;
}

} // namespace

class tst_RecorderDelivery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentEndpointRefusesNothingAndLosesNothing();
    void killedHostLosesOnlyItsLastMoments();
    void twoHostsOnOneStoreSendEachRecordOnce();
    void secondHostRecordsWhileTheStoreIsHeld();

private:
    QTemporaryDir m_data {
        QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/tst_recorderdelivery-XXXXXX") : QString()};
};

void tst_RecorderDelivery::initTestCase()
{
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void tst_RecorderDelivery::silentEndpointRefusesNothingAndLosesNothing()
{
    RecordServiceDouble service;
    service.setNormal({RecordServiceDouble::Reply::Silent, 0});
    qputenv("YDK_RECORD_SERVICE_URL", service.url().toUtf8());
    platform::setExecutableFilePathOverride("/opt/ydk/YDK");
    const QString db = m_data.filePath("Pondrel/YDK.db");

    auto *recorder
        = createThrough<IRecordUserOperating>(&DllGetClassObject, CLSID_RecordUserOperating, IID_IRecordUserOperating);
    QVERIFY(recorder);
    long result = -1;
    QCOMPARE((recorder->InitResources(&result), result), 0L);
    recorder->StartUpload();

    // 1,000 records a second for two seconds, while every upload waits out its time-out.
    const int total = 2000;
    int refused = 0;
    BSTR function = bstr(QStringLiteral("新建检验批表格"));
    auto next = std::chrono::steady_clock::now();
    for (int n = 1; n <= total; ++n) {
        BSTR login = bstr(QStringLiteral("silent-%1").arg(n));
        long accepted = -1;
        recorder->WriteRecord(login, function, nullptr, nullptr, nullptr, nullptr, nullptr, &accepted);
        SysFreeString(login);
        refused += accepted != 0;
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    SysFreeString(function);
    QCOMPARE(refused, 0);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(db), total, 10000);

    // Once the endpoint answers, the live attempts still waiting succeed and their batch runs
    // drain the store.
    service.setNormal({RecordServiceDouble::Reply::Status, 200});
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(db), 0, 60000);
    const QHash<QByteArray, int> delivered = loginCounts(service.deliveredBodies());
    for (int n = 1; n <= total; ++n)
        QVERIFY2(delivered.contains("silent-" + QByteArray::number(n)), qPrintable(QString::number(n)));

    recorder->UninitResources();
    recorder->Release();
    platform::setExecutableFilePathOverride({});
}

void tst_RecorderDelivery::killedHostLosesOnlyItsLastMoments()
{
    RecordServiceDouble service;
    service.setDelayMs(300);
    const QString db = m_data.filePath("Pondrel/recorder_writer.db");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YDK_RECORD_SERVICE_URL"), service.url());

    const int kills = 25;
    int acceptedTotal = 0;
    int lostTotal = 0;
    int mostLost = 0;
    for (int trial = 1; trial <= kills; ++trial) {
        const QByteArray tag = "k" + QByteArray::number(trial);
        QProcess writer;
        writer.setProcessEnvironment(env);
        writer.start(QStringLiteral(RECORDER_WRITER), {service.url(), QString::fromLatin1(tag)});
        QVERIFY(writer.waitForStarted());
        // Killed after a chosen number of answered records, however fast the machine lets it
        // record; the lines it prints before the kill lands count too.
        const int killAfter = int(QRandomGenerator::global()->bounded(150, 450));
        QByteArray printed;
        QElapsedTimer waited;
        waited.start();
        while (printed.count('\n') < killAfter && waited.elapsed() < 60000) {
            if (writer.waitForReadyRead(1000))
                printed += writer.readAllStandardOutput();
            QVERIFY2(writer.state() == QProcess::Running, "the writer ended by itself");
        }
        QVERIFY2(printed.count('\n') >= killAfter,
            qPrintable(QStringLiteral("kill %1: the writer printed %2 of %3 lines in %4 ms")
                           .arg(trial)
                           .arg(printed.count('\n'))
                           .arg(killAfter)
                           .arg(waited.elapsed())));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(10000));
        printed += writer.readAllStandardOutput();

        QSet<QByteArray> accepted;
        int refused = 0;
        for (const QByteArray &line : printed.split('\n')) {
            if (line.toLong() > 0)
                accepted << tag + '-' + line;
            refused += line.toLong() < 0;
        }
        QCOMPARE(refused, 0);
        // Counted before the next host starts: its initialisation may trim old rows.
        const QHash<QByteArray, int> kept = loginCounts(storedTexts(db));
        const QHash<QByteArray, int> posted = loginCounts(postedBodies(service));
        int lost = 0;
        for (const QByteArray &login : accepted)
            lost += !kept.contains(login) && !posted.contains(login);
        // What a kill may take: the records accepted and not yet stored, never more.
        QVERIFY2(lost <= RecordImp::MaxUnstoredRecords,
            qPrintable(QStringLiteral("kill %1 lost %2 of %3").arg(trial).arg(lost).arg(accepted.size())));
        acceptedTotal += accepted.size();
        lostTotal += lost;
        mostLost = qMax(mostLost, lost);
    }
    int duplicates = 0;
    for (int count : loginCounts(postedBodies(service)))
        duplicates += count - 1;
    qInfo("%d kills: accepted %d, lost %d (%.2f %%, at most %d in one kill), sent twice %d (%.2f a kill)", kills,
        acceptedTotal, lostTotal, 100.0 * lostTotal / qMax(1, acceptedTotal), mostLost, duplicates,
        double(duplicates) / kills);
    QVERIFY(acceptedTotal >= kills * 150);
    QVERIFY(duplicates <= 10 * kills);
}

// Two programs of one name share one store (two users' sessions on one data folder, or a second
// start): each sends only what it has claimed, so every record arrives once.
void tst_RecorderDelivery::twoHostsOnOneStoreSendEachRecordOnce()
{
    RecordServiceDouble service;
    const QString db = m_data.filePath("Pondrel/recorder_writer.db");
    QFile::remove(db);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YDK_RECORD_SERVICE_URL"), service.url());
    const int perHost = 1000;
    QProcess hosts[2];
    const QByteArray tags[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        hosts[i].setProcessEnvironment(env);
        hosts[i].start(
            QStringLiteral(RECORDER_WRITER), {service.url(), QString::fromLatin1(tags[i]), QString::number(perHost)});
        QVERIFY(hosts[i].waitForStarted());
    }
    QByteArray printed[2];
    const auto finishedWriting = [&] {
        bool both = true;
        for (int i = 0; i < 2; ++i) {
            printed[i] += hosts[i].readAllStandardOutput();
            both = both && printed[i].endsWith("done\n");
        }
        return both;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finishedWriting(), 30000);
    QSet<QByteArray> accepted;
    int refused[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        for (const QByteArray &line : printed[i].split('\n')) {
            if (line.toLong() > 0)
                accepted << tags[i] + '-' + line;
            refused[i] += line.toLong() < 0;
        }
    }
    // They wait for each other's hold on the store, never refuse.
    QCOMPARE(refused[0], 0);
    QCOMPARE(refused[1], 0);
    QCOMPARE(accepted.size(), 2 * perHost);
    const auto deliveredAll = [&] {
        const QHash<QByteArray, int> delivered = loginCounts(service.deliveredBodies());
        for (const QByteArray &login : accepted) {
            if (!delivered.contains(login))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(deliveredAll(), 60000);
    for (QProcess &host : hosts) {
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(10000));
        QCOMPARE(host.exitCode(), 0);
    }
    // Only the records written after "done" may wait in the store for a later run.
    const QHash<QByteArray, int> left = loginCounts(storedTexts(db));
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        QVERIFY2(it.key().contains("-tail-"), it.key().constData());
    int duplicates = 0;
    QStringList twice;
    const QHash<QByteArray, int> posted = loginCounts(postedBodies(service));
    for (auto it = posted.cbegin(); it != posted.cend(); ++it) {
        if (it.value() > 1) {
            duplicates += it.value() - 1;
            twice << QString::fromLatin1(it.key());
        }
    }
    QVERIFY2(
        duplicates == 0, qPrintable(QStringLiteral("%1 sent twice: ").arg(duplicates) + twice.mid(0, 20).join(' ')));
    int numbered = 0;
    for (auto it = posted.cbegin(); it != posted.cend(); ++it)
        numbered += !it.key().contains("-tail-");
    QCOMPARE(numbered, 2 * perHost);
}

// A second program starts while the first holds the store in a long write of its own: both go on
// recording, neither waits for the lock without a limit, and every record either of them took
// meanwhile is stored once the lock goes, while both still run.
void tst_RecorderDelivery::secondHostRecordsWhileTheStoreIsHeld()
{
    RecordServiceDouble service;
    service.setNormal({RecordServiceDouble::Reply::Drop, 0}); // every upload fails: records stay stored
    const QString db = m_data.filePath("Pondrel/recorder_writer.db");
    QFile::remove(db);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YDK_RECORD_SERVICE_URL"), service.url());
    // Fewer than the queue takes without a caller waiting for room.
    const int perHost = RecordImp::MaxUnstoredRecords / 2;
    const QByteArray tags[2] = {"first", "second"};
    QProcess hosts[2];
    QByteArray printed[2];
    const auto untilPrinted = [&](int i, const QByteArray &line) {
        QElapsedTimer waited;
        waited.start();
        // Each host waits for the lock a limited time at most (its start, once): far more than
        // that is a wait without a limit.
        while (!printed[i].contains('\n' + line + '\n') && waited.elapsed() < 90000
            && hosts[i].state() == QProcess::Running) {
            hosts[i].waitForReadyRead(1000);
            printed[i] += hosts[i].readAllStandardOutput();
        }
        return printed[i].contains('\n' + line + '\n');
    };
    auto stop = qScopeGuard([&] {
        for (QProcess &host : hosts) {
            host.kill();
            host.waitForFinished(10000);
        }
    });
    for (int i = 0; i < 2; ++i) {
        QStringList arguments = {service.url(), QString::fromLatin1(tags[i]), QString::number(perHost)};
        if (i == 0)
            arguments << db; // holds the store from before the second host starts
        hosts[i].setProcessEnvironment(env);
        hosts[i].start(QStringLiteral(RECORDER_WRITER), arguments);
        QVERIFY(hosts[i].waitForStarted());
        printed[i] = "\n";
        QVERIFY2(untilPrinted(i, "done"),
            qPrintable(QStringLiteral("host %1 %2, printed: %3")
                           .arg(i + 1)
                           .arg(hosts[i].state() == QProcess::Running
                                   ? QStringLiteral("still running")
                                   : QStringLiteral("ended with %1").arg(hosts[i].exitCode()))
                           .arg(QString::fromLatin1(printed[i].right(200)))));
    }
    QVERIFY(printed[0].startsWith("\nlocked\n"));
    QVERIFY(!printed[0].contains("released"));
    QSet<QByteArray> accepted;
    for (int i = 0; i < 2; ++i) {
        for (const QByteArray &line : printed[i].split('\n')) {
            QVERIFY2(line.toLong() >= 0, line.constData()); // nothing refused or dropped
            if (line.toLong() > 0)
                accepted << tags[i] + '-' + line;
        }
    }
    QCOMPARE(accepted.size(), 2 * perHost);

    hosts[0].write("release\n");
    QVERIFY(untilPrinted(0, "released"));
    const auto storedAll = [&] {
        const QHash<QByteArray, int> kept = loginCounts(storedTexts(db));
        for (const QByteArray &login : accepted) {
            if (kept.value(login) != 1)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(storedAll(), 60000);
    for (QProcess &host : hosts) {
        QCOMPARE(host.state(), QProcess::Running);
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(tst_RecorderDelivery)
#include "tst_recorderdelivery.moc"
