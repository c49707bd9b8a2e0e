/*
 * Runs the upload thread for queued table files against a local test double of the document
 * service. A test puts files into the project's cache folder, lets runPass() start the thread and
 * wait for its end, then compares what remains in the cache, the read and edit copies, the file
 * the store holds and the requests recorded. init() gives a test its own folder, store and
 * project, while the double lives on for the whole class. Failures are staged by replacing the
 * reply on the save path or by changing the service address, and installing the store again brings
 * back ordinary service.
 */
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKProject.h"
#include "YDKSynchronousExcelThread.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// Path on which tests hang a reply or handler of their own; init() installs the store's handling
// again before the next test.
const QString kSaveTablePath = QStringLiteral("/api/v2/interface/table/saveTable");

// The text a table file carries as its first part; the raw bytes when it does not decode.
QByteArray text(const QByteArray &bytes)
{
    // The second part is decoded but dropped, so comparisons made through this helper say nothing
    // about it.
    QByteArray part1, part2;
    return decodeTableFileBytes(bytes, part1, part2) ? part1 : bytes;
}

// A file that cannot be opened yields a visible marker, so a failed comparison tells a missing
// file from an empty one.
QByteArray raw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray contents(const QString &path)
{
    return text(raw(path));
}

// Writes a table file carrying the text, as the table writer does (atomically).
void save(const QString &path, const QByteArray &text)
{
    // A failed check marks the test as failed but returns from this helper alone; the calling test
    // runs on.
    QVERIFY(writeTableFile(text, QByteArray(), path));
}

// Puts bytes on disk without the table encoding, which is how damaged queue files are made.
// Truncating drops whatever an earlier file of that name held.
void saveRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Saves as the save routine does: cache copy, then edit copy, both under the copies lock.
void saveTable(const QString &cacheFile, const QString &editFile, const QByteArray &bytes)
{
    // Held across both writes, so code that takes the same mutex finds either both old copies or
    // both new ones, not a mixture.
    QMutexLocker copies(&tableCopiesMutex());
    save(cacheFile, bytes);
    save(editFile, bytes);
}

// Sorting by name makes the result comparable with a literal list, whatever order the file system
// reports. A folder that does not exist gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The state goes out as a JSON string, because a number there is not taken as confirmation (see
// the row "state as a number").
DoubleHttpResponse stateReply(const char *state)
{
    return DoubleHttpResponse::withBody(QJsonDocument(QJsonObject {{"state", QLatin1String(state)}}).toJson());
}

} // namespace

class tst_ExcelThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void passEmptiesCache();
    void requestFrame();
    void failuresKeepCache_data();
    void failuresKeepCache();
    void onlyConfirmedRepliesEmptyQueue_data();
    void onlyConfirmedRepliesEmptyQueue();
    void onlyTableFilesGoUp();
    void damagedCopySetAside_data();
    void damagedCopySetAside();
    void rewrittenDuringUpload();
    void saveAgainstReplacement();
    void leftInFlight_data();
    void leftInFlight();
    void shutdownIsBounded();
    void reliabilityUnderFailures();

private:
    // One pass, with the double served meanwhile.
    void runPass(YDKSynchronousExcelThread &thread);
    void addTable(const QString &id);
    // The id is joined straight onto the folder, so the project's paths must end with a separator;
    // the extension brings its own dot, giving "t1.ydk".
    QString cached(const QString &id) const { return m_project->cachePath() + id + kTableFileExtension; }
    QString edited(const QString &id) const { return m_project->editPath() + id + kTableFileExtension; }
    QString readCopy(const QString &id) const { return m_project->readPath() + id + kTableFileExtension; }
    // An id unknown to the store gives empty bytes rather than a null dereference, so a mistyped
    // id shows up as a failed comparison.
    QByteArray stored(const QString &id) { return m_store->table(id) ? text(m_store->table(id)->file) : QByteArray(); }

    // Started once and shared by the test functions, so its recorded calls and replies outlive a
    // test until init() resets them. The three pointers below are renewed for each test.
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
};

void tst_ExcelThread::initTestCase()
{
    QVERIFY(m_double.start());
}

void tst_ExcelThread::init()
{
    // Set again for each test, because failuresKeepCache() points the variable at a closed port
    // and may stop at a failed check before restoring it.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    m_folder.reset(new QTemporaryDir);
    // Comes before the project is made, so that paths derived from the program folder fall into
    // this test's temporary directory.
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    project.name = QStringLiteral("P");
    m_store->addProject(project);
    for (const char *id : {"t1", "t2", "a.b"})
        addTable(QLatin1String(id));
    m_store->install(m_double.document());
    // Tests compare absolute numbers of calls, so the count has to start from zero.
    m_double.document().clearCalls();
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project.reset(new YDKProject(info));
}

void tst_ExcelThread::cleanup()
{
    // The time-outs are global and some tests cut them to 200 or 300 ms. Without this reset
    // shutdownIsBounded() could end through a short time-out instead of through shutdown().
    networkTimeouts() = YDKNetworkTimeouts();
    m_project.reset();
    platform::setProgramFolderOverride(QString());
}

void tst_ExcelThread::cleanupTestCase()
{
    m_store.reset();
}

void tst_ExcelThread::addTable(const QString &id)
{
    DocumentStore::Table table;
    table.id = id;
    table.projectId = QStringLiteral("p1");
    table.name = id;
    // Plain text, not an encoded table file. text() hands back bytes it cannot decode, so
    // stored("t1") reads "old t1" until an upload replaces it.
    table.file = "old " + id.toUtf8();
    m_store->addTable(table);
}

void tst_ExcelThread::runPass(YDKSynchronousExcelThread &thread)
{
    thread.start();
    // Polls with events being processed instead of blocking in wait(), since the double has to
    // answer while the thread is uploading. A finished QThread can be started again, which is why
    // tests call this repeatedly with one object.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 20000);
}

void tst_ExcelThread::passEmptiesCache()
{
    save(cached("t1"), "t1 v2");
    save(cached("t2"), "t2 v2");
    // Differs from the queued version on purpose: the pass lays the cache copy over it, and the
    // loop below expects "t1 v2" here too.
    save(edited("t1"), "t1 being edited");
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    for (const char *id : {"t1", "t2"}) {
        const QByteArray sent = QByteArray(id) + " v2";
        QCOMPARE(stored(id), sent);
        QCOMPARE(contents(readCopy(id)), sent);
        QCOMPARE(contents(edited(id)), sent);
    }
    // Two queued files make exactly two requests, so a file is not sent twice in a pass.
    QCOMPARE(m_double.document().calls().size(), 2);
    // An empty queue sends nothing.
    m_double.document().clearCalls();
    runPass(thread);
    QCOMPARE(m_double.document().calls().size(), 0);
}

void tst_ExcelThread::requestFrame()
{
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. Two raw bytes and the 12 characters of " table bytes" make 14.
    save(cached("t1"), QByteArray("\x00\xff table bytes", 14));
    // Read before the pass, which removes the file from the cache. The request body must equal
    // these encoded bytes exactly, not the text inside them.
    const QByteArray sent = raw(cached("t1"));
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    QCOMPARE(m_double.document().calls().size(), 1);
    const DocumentCall &call = m_double.document().calls().first();
    QCOMPARE(call.request.method, QByteArray("POST"));
    QCOMPARE(call.request.target, QByteArray("/api/v2/interface/table/saveTable?table_id=t1"));
    QCOMPARE(call.request.header("Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY2(call.tokenValid, qPrintable(call.token));
    QCOMPARE(call.request.body, sent);
    QCOMPARE(text(call.request.body), QByteArray("\x00\xff table bytes", 14));
}

// The strings select a branch in failuresKeepCache(); "dropped" has no test of its own there and
// falls to the last else.
void tst_ExcelThread::failuresKeepCache_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("time-out") << "silent";
    QTest::newRow("HTTP 500") << "500";
    QTest::newRow("state 300") << "300";
    QTest::newRow("connection dropped") << "dropped";
}

void tst_ExcelThread::failuresKeepCache()
{
    QFETCH(QString, failure);
    DocumentServiceDouble &service = m_double.document();
    if (failure == "refused") {
        // Listening briefly obtains a free port from the system. Once the server is closed nobody
        // accepts there, so the connection is refused at once instead of timing out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
        closed.close();
        qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), url);
    } else if (failure == "silent") {
        // Two files wait for an answer one after the other, so about 600 ms pass in total, well
        // inside the 20 seconds runPass() allows.
        networkTimeouts().fileTransferMs = 300;
        service.setSilent(kSaveTablePath);
    } else if (failure == "500") {
        // The body claims success while the HTTP status reports an error; the file must stay
        // queued, so the body alone is no confirmation.
        service.setRawReply(kSaveTablePath, R"({"state":"200"})", 500);
    } else if (failure == "300") {
        service.setHandler(kSaveTablePath, [](const DocumentCall &) { return stateReply("300"); });
    } else {
        // The reply would confirm the upload, but the connection is dropped before the client gets
        // it. This handler replaces the store's, so nothing is stored either.
        service.setHandler(kSaveTablePath, [](const DocumentCall &) {
            DoubleHttpResponse r = stateReply("200");
            r.dropAfter = 0;
            return r;
        });
    }

    save(cached("t1"), "t1 v2");
    save(cached("t2"), "t2 v2");
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    // Still queued, under their own names; the read and edit copies follow the cache anyway.
    QCOMPARE(entries(m_project->cachePath()), (QStringList {"t1.ydk", "t2.ydk"}));
    for (const char *id : {"t1", "t2"}) {
        const QByteArray version = QByteArray(id) + " v2";
        QCOMPARE(contents(cached(id)), version);
        QCOMPARE(contents(readCopy(id)), version);
        QCOMPARE(contents(edited(id)), version);
        QCOMPARE(stored(id), QByteArray("old ") + id);
    }

    // The service is back: the next pass delivers both.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.baseUrl().toLatin1());
    // Replaces the silent, raw or handler reply set above, while restoring the address undoes the
    // refused case. One sequence thus serves all five rows.
    m_store->install(service);
    runPass(thread);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    QCOMPARE(stored("t1"), QByteArray("t1 v2"));
    QCOMPARE(stored("t2"), QByteArray("t2 v2"));
}

// Rows pair a reply body with whether it may empty the queue. Of these, just a JSON object whose
// state is the string "200" does; the same object inside an array does not.
void tst_ExcelThread::onlyConfirmedRepliesEmptyQueue_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("HTML error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false;
    // The explicit length keeps the leading zero byte: four raw bytes and the 8 characters of "
    // garbage" make 12.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x37 garbage", 12) << false;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("JSON without state") << QByteArray(R"({"msg":"ok"})") << false;
    QTest::newRow("JSON array") << QByteArray(R"([{"state":"200"}])") << false;
    QTest::newRow("state 500") << QByteArray(R"({"state":"500"})") << false;
    QTest::newRow("state as a number") << QByteArray(R"({"state":200})") << false;
    QTest::newRow("state 200") << QByteArray(R"({"state":"200"})") << true;
}

void tst_ExcelThread::onlyConfirmedRepliesEmptyQueue()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, emptied);
    m_double.document().setRawReply(kSaveTablePath, body);
    save(cached("t1"), "t1 v2");
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    // A reply that confirms nothing is not followed by a second attempt in the same pass; the file
    // waits for the next one.
    QCOMPARE(m_double.document().calls().size(), 1);
    QCOMPARE(entries(m_project->cachePath()), emptied ? QStringList() : QStringList {"t1.ydk"});
    if (!emptied)
        QCOMPARE(contents(cached("t1")), QByteArray("t1 v2"));
}

void tst_ExcelThread::onlyTableFilesGoUp()
{
    // Only the last extension may be cut off. Cutting at the first dot would send the id "a"
    // instead of "a.b".
    save(cached("a.b"), "two dots");
    save(cached("notes"), "no dot");
    // This name and the next begin with ids the service knows, so a loose match on the start of
    // the name, or on ".ydk" anywhere in it, would change the stored t1 or t2 checked below.
    save(m_project->cachePath() + "t1.txt", "other file");
    save(m_project->cachePath() + "t2.ydk.tmp", "writer's temporary file");
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    // The two foreign files were not touched, whereas "notes.ydk" was sent and stays queued
    // because the service refused it.
    QCOMPARE(entries(m_project->cachePath()), (QStringList {"notes.ydk", "t1.txt", "t2.ydk.tmp"}));
    QStringList targets;
    for (const DocumentCall &call : m_double.document().calls())
        targets << QString::fromLatin1(call.request.target);
    // "a.b.ydk" is the table "a.b"; "notes" is unknown to the service, which refuses it.
    QCOMPARE(targets.size(), 2);
    QVERIFY(targets.contains("/api/v2/interface/table/saveTable?table_id=a.b"));
    QCOMPARE(stored("a.b"), QByteArray("two dots"));
    QCOMPARE(stored("t1"), QByteArray("old t1"));
    QCOMPARE(stored("t2"), QByteArray("old t2"));
}

void tst_ExcelThread::damagedCopySetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray whole;
    {
        // The damaged rows are cut from a genuine table file, so they start like a valid one. The
        // bytes are read inside this block because the directory disappears with it.
        QTemporaryDir scratch;
        const QString path = scratch.filePath("t.ydk");
        QVERIFY(writeTableFile(QByteArray(4000, 'x') + "t1 v2", "config", path));
        whole = raw(path);
    }
    QTest::newRow("half-written") << whole.left(whole.size() / 2);
    // The smallest possible truncation: a copy lacking one byte must already count as damaged.
    QTest::newRow("last byte missing") << whole.left(whole.size() - 1);
    QTest::newRow("random bytes") << QByteArray("\x78\x9c\x13\x37 not a table");
    QTest::newRow("empty") << QByteArray();
}

// A queued copy that does not decode is neither posted nor copied over the read and edit
// copies; it is kept under its own name and reported, and the rest of the queue goes up.
void tst_ExcelThread::damagedCopySetAside()
{
    QFETCH(QByteArray, bytes);
    // Edit and read copies hold an older but sound version, so the checks at the end reveal
    // whether damaged bytes were laid over them.
    save(edited("t1"), "t1 v1");
    save(readCopy("t1"), "t1 v1");
    saveRaw(cached("t1"), bytes);
    save(cached("t2"), "t2 v2");
    YDKSynchronousExcelThread thread(m_project.get());
    QList<QStringList> reported;
    // Queued delivery runs the lambda in this object's thread, whichever thread emits, so the list
    // is not changed from two threads at once.
    connect(
        &thread, &YDKSynchronousExcelThread::queuedCopyDamaged, this,
        [&](const QString &tableId, const QString &kept) {
            reported.append({tableId, kept});
        },
        Qt::QueuedConnection);
    runPass(thread);
    // The pass can be finished before its queued signal has been delivered, hence a wait instead
    // of a plain comparison.
    QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 10000);

    // The suffix goes after the extension, so "t1.ydk.damaged" no longer ends like a table file
    // and later passes leave it alone.
    const QString kept = cached("t1") + ".damaged";
    QCOMPARE(reported.first(), (QStringList {"t1", kept}));
    QCOMPARE(raw(kept), bytes);
    QCOMPARE(entries(m_project->cachePath()), QStringList {"t1.ydk.damaged"});
    QCOMPARE(m_double.document().calls().size(), 1);
    QCOMPARE(m_double.document().calls().first().request.queryValue("table_id"), QString("t2"));
    QCOMPARE(stored("t1"), QByteArray("old t1"));
    QCOMPARE(stored("t2"), QByteArray("t2 v2"));
    QCOMPARE(contents(edited("t1")), QByteArray("t1 v1"));
    QCOMPARE(contents(readCopy("t1")), QByteArray("t1 v1"));

    // A second damaged copy of the same table keeps the first one; neither is ever sent.
    saveRaw(cached("t1"), "again damaged");
    m_double.document().clearCalls();
    runPass(thread);
    QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 2, 10000);
    // The name is taken already, so the second copy gets a number: "t1.ydk.damaged2". The list
    // still holds the first report, which makes two in total.
    QCOMPARE(reported.last(), (QStringList {"t1", kept + "2"}));
    QCOMPARE(raw(kept), bytes);
    QCOMPARE(m_double.document().calls().size(), 0);

    // Nor does a direct upload send it.
    QCOMPARE(thread.uploadExcel("p1", kept), -1);
    // The calls were cleared before the second pass, so zero covers both that pass and the direct
    // call.
    QCOMPARE(m_double.document().calls().size(), 0);
}

void tst_ExcelThread::rewrittenDuringUpload()
{
    save(cached("t1"), "t1 v2");
    // The user saves again while the service holds the reply to the upload of v2.
    int calls = 0;
    m_double.document().setHandler(kSaveTablePath, [&](const DocumentCall &call) {
        // Only the first request triggers the newer save. The thread is still waiting for its
        // reply then, so v3 reaches the cache in the middle of the upload of v2.
        if (++calls == 1) {
            save(cached("t1"), "t1 v3");
            save(edited("t1"), "t1 v3");
        }
        // This handler takes the place of the store's, so it has to store the body itself.
        m_store->table(call.request.queryValue("table_id"))->file = call.request.body;
        return stateReply("200");
    });
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    QCOMPARE(stored("t1"), QByteArray("t1 v2"));
    // The confirmation belongs to v2, but the file now queued under this name is v3; removing it
    // would lose the newer save.
    QCOMPARE(entries(m_project->cachePath()), QStringList {"t1.ydk"});
    QCOMPARE(contents(cached("t1")), QByteArray("t1 v3"));
    QCOMPARE(contents(edited("t1")), QByteArray("t1 v3"));

    runPass(thread);
    QCOMPARE(calls, 2);
    QCOMPARE(stored("t1"), QByteArray("t1 v3"));
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    QCOMPARE(contents(readCopy("t1")), QByteArray("t1 v3"));
    QCOMPARE(contents(edited("t1")), QByteArray("t1 v3"));
}

// Saves land while the pass is between its look at the queue and its replacement of the read
// and edit copies, at varying moments; no copy may end up older than the last save.
void tst_ExcelThread::saveAgainstReplacement()
{
    YDKSynchronousExcelThread thread(m_project.get());
    // A fixed seed gives the same series of delays on each run, though thread scheduling still
    // varies.
    QRandomGenerator random(7);
    for (int round = 0; round < 12; ++round) {
        // Versions rise through the rounds: round 0 uses v0 and v1, round 11 uses v22 and v23. A
        // leftover from an earlier round therefore cannot pass for the current one.
        const QByteArray queued = "t1 v" + QByteArray::number(2 * round);
        const QByteArray newer = "t1 v" + QByteArray::number(2 * round + 1);
        saveTable(cached("t1"), edited("t1"), queued);
        // The save starts after 0 to 2 ms and the pass is held for 2 to 9 ms, so the save falls
        // due before the replacement or at about the same moment.
        const int saveAfterMs = random.bounded(3);
        const int pauseMs = 2 + random.bounded(8);
        std::thread saver;
        YDKSynchronousExcelThread::setBeforeReplaceHook([&](const QString &) {
            saver = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(saveAfterMs));
                saveTable(cached("t1"), edited("t1"), newer);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        });
        runPass(thread);
        // Must be cleared before the second pass. Called again there, the hook would start another
        // saver that nobody joins, and destroying a joinable std::thread terminates the program.
        // It also refers to locals of this round.
        YDKSynchronousExcelThread::setBeforeReplaceHook({});
        // Shows that the hook ran at all; join() on a thread that was not started would throw.
        QVERIFY(saver.joinable());
        saver.join();
        QCOMPARE(contents(edited("t1")), newer);
        // The next pass brings the read copy up to the last save.
        runPass(thread);
        QCOMPARE(contents(edited("t1")), newer);
        QCOMPARE(contents(readCopy("t1")), newer);
        QCOMPARE(stored("t1"), newer);
    }
}

// A pass that never finished (the program ended during an upload) left a file in flight.
void tst_ExcelThread::leftInFlight_data()
{
    QTest::addColumn<bool>("newerQueued");
    QTest::addColumn<QByteArray>("uploaded");
    QTest::newRow("alone: it goes up") << false << QByteArray("t1 v2");
    QTest::newRow("a newer save queued: that one goes up") << true << QByteArray("t1 v3");
}

void tst_ExcelThread::leftInFlight()
{
    QFETCH(bool, newerQueued);
    QFETCH(QByteArray, uploaded);
    // Writes v2 under the name a file bears while it is being uploaded, which recreates the state
    // an interrupted pass leaves behind.
    save(m_project->cachePath() + YDKSynchronousExcelThread::inFlightName("t1.ydk"), "t1 v2");
    if (newerQueued)
        save(cached("t1"), "t1 v3");
    YDKSynchronousExcelThread thread(m_project.get());
    runPass(thread);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    // With a newer save queued, the v2 left in flight is discarded without being sent, so there is
    // a single request in both rows.
    QCOMPARE(m_double.document().calls().size(), 1);
    QCOMPARE(stored("t1"), uploaded);
    QCOMPARE(contents(edited("t1")), uploaded);
}

void tst_ExcelThread::shutdownIsBounded()
{
    // The service never answers and the time-out is minutes away.
    m_double.document().setSilent(kSaveTablePath);
    save(cached("t1"), "t1 v2");
    save(cached("t2"), "t2 v2");
    auto *thread = new YDKSynchronousExcelThread(m_project.get());
    thread->start();
    // Waits until the first upload has reached the service, so that shutdown() has to break off a
    // running request and not an idle thread.
    QTRY_COMPARE_WITH_TIMEOUT(m_double.document().calls().size(), 1, 10000);
    // Within the deadline the shutdown is given, not the service's minutes.
    QVERIFY(thread->shutdown(5000));
    delete thread;
    // Nothing was lost and nothing else was sent.
    QCOMPARE(entries(m_project->cachePath()), (QStringList {"t1.ydk", "t2.ydk"}));
    QCOMPARE(m_double.document().calls().size(), 1);
}

// Saves and passes against a service that fails a third of the uploads in every way it can;
// at the end the service holds the last saved version of every table.
void tst_ExcelThread::reliabilityUnderFailures()
{
    // The length of the run can be set from outside; a variable that is set but not a number
    // counts as 0 cycles.
    const int cycles = qEnvironmentVariableIsSet("YDK_RELIABILITY_CYCLES")
        ? qEnvironmentVariableIntValue("YDK_RELIABILITY_CYCLES")
        : 200;
    // The closing message prints the seed, so the same series of random choices can be asked for
    // again.
    const quint32 seed = qEnvironmentVariableIsSet("YDK_RELIABILITY_SEED")
        ? quint32(qEnvironmentVariableIntValue("YDK_RELIABILITY_SEED"))
        : 20261212u;
    QRandomGenerator random(seed);
    networkTimeouts().fileTransferMs = 200;
    const QStringList tables {"t1", "t2", "a.b"};
    // What the service must hold in the end. A table that was not picked for a save has no entry
    // and is skipped in the final check.
    QHash<QString, QByteArray> last;
    int version = 0;
    // One version counter serves the three tables, so no two saves carry the same text, for
    // example "t1 v1" followed by "a.b v2".
    auto saveNew = [&](const QString &id) {
        const QByteArray bytes = id.toUtf8() + " v" + QByteArray::number(++version);
        save(edited(id), bytes);
        save(cached(id), bytes);
        last[id] = bytes;
    };

    bool failing = true;
    int requests = 0, failed = 0, savesDuringUpload = 0;
    m_double.document().setHandler(kSaveTablePath, [&](const DocumentCall &call) {
        ++requests;
        const QString id = call.request.queryValue("table_id");
        // About one request in four is met by a new save, possibly of the very table being
        // uploaded.
        if (random.bounded(4) == 0) {
            saveNew(tables.at(random.bounded(tables.size())));
            ++savesDuringUpload;
        }
        if (failing && random.bounded(3) == 0) {
            ++failed;
            switch (random.bounded(5)) {
            case 0: return DoubleHttpResponse::withBody("{}", 500);
            case 1: return stateReply("300");
            case 2: return DoubleHttpResponse::silent();
            case 3: { // stored, but the answer is lost
                m_store->table(id)->file = call.request.body;
                DoubleHttpResponse r = stateReply("200");
                r.dropAfter = 0;
                return r;
            }
            // Looks the same to the client as case 3, but nothing was stored. Since the two cannot
            // be told apart, the file must be sent again in both; a repeat merely stores the same
            // bytes.
            default: {
                DoubleHttpResponse r = stateReply("200");
                r.dropAfter = 0;
                return r;
            }
            }
        }
        m_store->table(id)->file = call.request.body;
        return stateReply("200");
    });

    YDKSynchronousExcelThread thread(m_project.get());
    for (int cycle = 0; cycle < cycles; ++cycle) {
        saveNew(tables.at(random.bounded(tables.size())));
        runPass(thread);
    }
    failing = false;
    // Uploads succeed from here on, yet the handler may still queue new saves, so one pass need
    // not empty the cache. The limit of five keeps the loop finite.
    for (int pass = 0; pass < 5 && !entries(m_project->cachePath()).isEmpty(); ++pass)
        runPass(thread);
    // The last passes may have taken new saves from the handler; one more pass without them.
    m_double.document().setHandler(kSaveTablePath, [&](const DocumentCall &call) {
        m_store->table(call.request.queryValue("table_id"))->file = call.request.body;
        return stateReply("200");
    });
    runPass(thread);

    int lost = 0;
    for (const QString &id : tables) {
        if (!last.contains(id))
            continue;
        // Counted rather than compared on the spot, so the summary can report the number before
        // the last check fails on it.
        if (stored(id) != last.value(id))
            ++lost;
        QCOMPARE(contents(edited(id)), last.value(id));
        QCOMPARE(contents(readCopy(id)), last.value(id));
    }
    qInfo("reliability: seed %u, %d cycles, %d saves (%d during an upload), %d uploads, %d failed, %d tables "
          "behind their last save",
        seed, cycles, version, savesDuringUpload, requests, failed, lost);
    QCOMPARE(entries(m_project->cachePath()), QStringList());
    QCOMPARE(lost, 0);
}

// Creates a core application, which has the event loop the tests need but requires no display.
QTEST_GUILESS_MAIN(tst_ExcelThread)
#include "tst_excelthread.moc"
