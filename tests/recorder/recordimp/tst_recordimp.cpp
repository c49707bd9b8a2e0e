// The record engine with stub upload routines: record texts, the queue bound, the store and
// the rhythm of live and batch uploads. The store held or locked by another program is in
// tst_recordimplocks.cpp.
#include "tst_recordimp.h"

#include "../../updater/downloadtask/OtherAccount.h"
#include "PrivateFolderSys.h"

using namespace recordimptest;

void tst_RecordImp::init()
{
    m_oldXdg = qgetenv("XDG_DATA_HOME");
    m_oldHome = qgetenv("HOME");
    m_oldTmp = qgetenv("TMPDIR");
    // Every insert commits on its own; on a memory file system that costs no disk flush.
    const QString shm = QStringLiteral("/dev/shm");
    m_data = QFileInfo(shm).isWritable()
        ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/tst_recordimp-XXXXXX"))
        : std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    platform::setAdapterAddressReader([](std::vector<platform::AdapterAddress> &list) {
        list.push_back({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        return true;
    });
}

void tst_RecordImp::cleanup()
{
    platform::setAdapterAddressReader({});
    for (auto [name, value] : {std::pair {"XDG_DATA_HOME", &m_oldXdg}, {"HOME", &m_oldHome}, {"TMPDIR", &m_oldTmp}}) {
        if (value->isEmpty())
            qunsetenv(name);
        else
            qputenv(name, *value);
    }
    m_data.reset();
}

void tst_RecordImp::recordText_data()
{
    QTest::addColumn<QByteArrayList>("fields"); // a null entry is a null field
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("expected");

    const QByteArrayList none {{}, {}, {}, {}, {}, {}, {}};
    QTest::newRow("all null, no adapter") << none << QByteArray()
                                          << QByteArray("{\n   \"data_security_level\" : 0,\n   \"do_data\" : "
                                                        "\"{\\n   \\\"mac_address\\\" : \\\"\\\"\\n}\\n\"\n}\n");
    QTest::newRow("empty versus null")
        << QByteArrayList {"", {}, {}, {}, {}, {}, ""} << QByteArray()
        << QByteArray("{\n   \"data_security_level\" : 0,\n   \"do_data\" : \"{\\n   "
                      "\\\"login_name\\\" : \\\"\\\",\\n   \\\"mac_address\\\" : \\\"\\\",\\n   "
                      "\\\"tags\\\" : \\\"\\\"\\n}\\n\"\n}\n");
    QTest::newRow("all seven in byte order of keys")
        << QByteArrayList {"l", "f", "d", "r", "p", "t", "g"} << QByteArray()
        << QByteArray("{\n   \"data_security_level\" : 0,\n   \"do_data\" : \"{\\n   "
                      "\\\"function_data\\\" : \\\"d\\\",\\n   \\\"function_name\\\" : \\\"f\\\","
                      "\\n   \\\"login_name\\\" : \\\"l\\\",\\n   \\\"mac_address\\\" : \\\"\\\","
                      "\\n   \\\"pc_further_info\\\" : \\\"p\\\",\\n   \\\"remarks\\\" : \\\"r\\\","
                      "\\n   \\\"tags\\\" : \\\"g\\\",\\n   \\\"target_product\\\" : \\\"t\\\"\\n}"
                      "\\n\"\n}\n");
    // Inner text: "q\"b\\l\nt\t\u0001"; each of its backslashes and quotes escaped again.
    QTest::newRow("escaped twice")
        << QByteArrayList {{}, {}, "q\"b\\l\nt\t\x01", {}, {}, {}, {}} << QByteArray()
        << QByteArray("{\n   \"data_security_level\" : 0,\n   \"do_data\" : \"{\\n   "
                      "\\\"function_data\\\" : \\\"q\\\\\\\"b\\\\\\\\l\\\\nt\\\\t\\\\u0001\\\",\\n   "
                      "\\\"mac_address\\\" : \\\"\\\"\\n}\\n\"\n}\n");
    QTest::newRow("login, Chinese function, product, one adapter")
        << QByteArrayList {"u1", "关于", {}, {}, {}, "YDK", {}} << QByteArray(oneAdapter) << QByteArray(R"({
   "data_security_level" : 0,
   "do_data" : "{\n   \"function_name\" : \"关于\",\n   \"login_name\" : \"u1\",\n   \"mac_address\" : \"00-1A-2B-3C-4D-5E\\r\\n\",\n   \"target_product\" : \"YDK\"\n}\n"
}
)");
}

void tst_RecordImp::recordText()
{
    QFETCH(QByteArrayList, fields);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, expected);
    const char *f[7];
    for (int i = 0; i < 7; ++i)
        f[i] = fields[i].isNull() ? nullptr : fields[i].constData();
    const std::string text = RecordImp::RecordText(f[0], f[1], f[2], f[3], f[4], f[5], f[6], mac.constData());
    QCOMPARE(QByteArray::fromStdString(text), expected);
}

void tst_RecordImp::liveUploadCarriesRecordText()
{
    StubUpload stub;
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    QCOMPARE(engine.WriteRecord("u1", "关于", nullptr, nullptr, nullptr, "YDK", nullptr), 0);
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(1), 10000);
    QCOMPARE(QByteArray::fromStdString(stub.calls()[0].text),
        QByteArray::fromStdString(
            RecordImp::RecordText("u1", "关于", nullptr, nullptr, nullptr, "YDK", nullptr, oneAdapter)));
}

void tst_RecordImp::macAddresses_data()
{
    QTest::addColumn<int>("adapters");
    QTest::addColumn<bool>("enumerated");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("expected");

    QByteArray many;
    for (int i = 0; i < 53; ++i)
        many += QString::asprintf("00-00-00-00-00-%.2X\r\n", i + 1).toLatin1();
    QTest::newRow("no adapter") << 0 << true << 1 << QByteArray();
    QTest::newRow("two adapters") << 2 << true << 1 << QByteArray("00-00-00-00-00-01\r\n00-00-00-00-00-02\r\n");
    QTest::newRow("54 adapters, 53 fit") << 54 << true << 1 << many;
    QTest::newRow("failed enumeration") << 2 << false << 0 << QByteArray();
}

void tst_RecordImp::macAddresses()
{
    QFETCH(int, adapters);
    QFETCH(bool, enumerated);
    QFETCH(int, result);
    QFETCH(QByteArray, expected);
    platform::setAdapterAddressReader([&](std::vector<platform::AdapterAddress> &list) {
        for (int i = 0; i < adapters; ++i)
            list.push_back({0, 0, 0, 0, 0, std::uint8_t(i + 1)});
        return enumerated;
    });
    char buffer[1024];
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(RecordImp::ReadMacAddresses(buffer, sizeof buffer), result);
    QCOMPARE(QByteArray(buffer), expected);
    QCOMPARE(RecordImp::ReadMacAddresses(nullptr, 1024), 0);
}

void tst_RecordImp::queueBound()
{
    RecordImp engine; // never initialised: nothing takes the records, so nobody waits for room
    const int bound = RecordImp::MaxUnstoredRecords;
    for (int i = 1; i <= bound; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    QCOMPARE(writeRecord(engine, bound + 1), 1);
    QCOMPARE(writeRecord(engine, bound + 2), 1);
}

void tst_RecordImp::storeFolder_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::newRow("missing data folder is created") << "fresh";
    QTest::newRow("temporary folder without data folder") << "none";
    QTest::newRow("temporary folder where another account came first") << "theirs first";
    QTest::newRow("temporary folder where another account's closed folder has the name") << "theirs closed";
}

// Without a data folder the store goes to a folder of the user's own in the temporary folder;
// another account's folder and link at the name it once had there are left alone, and so is a
// closed folder of theirs at the name it has now, which only its owner tells from ours (root
// passes its mode): the store goes to a fresh folder of the user's beside it.
void tst_RecordImp::storeFolder()
{
    QFETCH(QString, dataFolder);
    const QString temp = m_data->path();
    QString expected;
    if (dataFolder == "fresh") {
        qputenv("XDG_DATA_HOME", (temp + "/fresh/share").toUtf8());
        expected = temp + "/fresh/share/Pondrel/YDK.db";
    } else {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("HOME");
        qputenv("TMPDIR", temp.toUtf8());
        expected = temp + "/Pondrel-" + QString::number(::geteuid()) + "/YDK.db";
    }
    const QByteArray theirs = QFile::encodeName(temp + "/Pondrel");
    const QByteArray link = theirs + "/YDK.db", target = QFile::encodeName(temp + "/led-here.db");
    if (dataFolder == "theirs first") {
        if (::geteuid() != 0)
            QSKIP("acting as another account needs root");
        QVERIFY(::chmod(theirs.left(theirs.lastIndexOf('/')).constData(), 01777) == 0);
        QVERIFY(otheraccount::asNobody([&] {
            return ::mkdir(theirs.constData(), 0777) == 0 && ::chmod(theirs.constData(), 0777) == 0
                && ::symlink(target.constData(), link.constData()) == 0;
        }));
    }
    const QString theirsClosed = QFileInfo(expected).path();
    if (dataFolder == "theirs closed") {
        if (::geteuid() != 0)
            QSKIP("another account's folder needs root");
        QVERIFY(otheraccount::makeOthersFolder(theirsClosed, 0700));
    }
    {
        RecordImp engine;
        QCOMPARE(engine.Init(3000, "YDK"), 0);
        QCOMPARE(writeRecord(engine, 1), 0);
    }
    if (dataFolder == "theirs closed") {
        QCOMPARE(QDir(theirsClosed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
        const QStringList fresh
            = QDir(temp).entryList({QFileInfo(theirsClosed).fileName() + "-??????"}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(fresh.size(), 1);
        expected = temp + '/' + fresh.first() + "/YDK.db";
    }
    const std::vector<Row> rows = tableRows(expected);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].text, recordOf(1));
    if (dataFolder != "fresh")
        QVERIFY(platform::isPrivateFolder(QFileInfo(expected).path().toStdString()));
    if (dataFolder == "theirs first") {
        QVERIFY(!QFileInfo::exists(QFile::decodeName(target)));
        QCOMPARE(QDir(QFile::decodeName(theirs)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList {"YDK.db"});
    }
}

void tst_RecordImp::trimAtInit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("left");
    QTest::newRow("3000 rows stay") << 3000 << 3000;
    QTest::newRow("3001 rows keep the newest 1500") << 3001 << 1500;
    QTest::newRow("4000 rows keep the newest 1500") << 4000 << 1500;
}

void tst_RecordImp::trimAtInit()
{
    QFETCH(int, rows);
    QFETCH(int, left);
    QVERIFY(fillTable(databasePath(), rows));
    {
        RecordImp engine;
        QCOMPARE(engine.Init(3000, "YDK"), 0);
        QCOMPARE(engine.CountRecords(), left);
        QCOMPARE(writeRecord(engine, rows + 1), 0);
    }
    const std::vector<Row> table = tableRows(databasePath());
    QCOMPARE(int(table.size()), left + 1);
    QCOMPARE(ids(table), range(rows - left + 1, rows + 1)); // IDs rise past deleted ones
    QCOMPARE(table.back().text, recordOf(rows + 1));
}

void tst_RecordImp::initResults_data()
{
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<bool>("nullName");
    QTest::addColumn<bool>("adaptersFail");
    QTest::addColumn<int>("folderLength"); // of "<data folder>/Pondrel/"; 0: the test's own
    QTest::addColumn<int>("fileLength"); // of the database path; 0: named "YDK"
    QTest::addColumn<int>("result");

    QTest::newRow("no records") << 0 << false << false << 0 << 0 << 1;
    QTest::newRow("no name") << 3000 << true << false << 0 << 0 << 1;
    QTest::newRow("failed adapter enumeration") << 3000 << false << true << 0 << 0 << 2;
    QTest::newRow("folder of 260 bytes") << 3000 << false << false << 260 << 0 << 2;
    QTest::newRow("file of 260 bytes") << 3000 << false << false << 0 << 260 << 2;
    QTest::newRow("file of 259 bytes") << 3000 << false << false << 0 << 259 << 0;
}

void tst_RecordImp::initResults()
{
    QFETCH(int, maxRecords);
    QFETCH(bool, nullName);
    QFETCH(bool, adaptersFail);
    QFETCH(int, folderLength);
    QFETCH(int, fileLength);
    QFETCH(int, result);

    if (adaptersFail)
        platform::setAdapterAddressReader([](std::vector<platform::AdapterAddress> &) { return false; });
    QByteArray dataFolder = m_data->path().toUtf8();
    if (folderLength) {
        dataFolder += '/';
        dataFolder += QByteArray(folderLength - dataFolder.size() - int(strlen("/Pondrel/")), 'd');
        qputenv("XDG_DATA_HOME", dataFolder);
    }
    const QByteArray folder = dataFolder + "/Pondrel/";
    QByteArray exeName = "YDK";
    if (fileLength)
        exeName = QByteArray(fileLength - folder.size() - int(strlen(".db")), 'e');
    const QByteArray fileName = folder + exeName + ".db";
    QCOMPARE(fileName.size(), fileLength ? fileLength : fileName.size());

    StubUpload stub;
    RecordImp engine;
    engine.SetCallback(&stub, &StubUpload::upload);
    engine.StartUpload();
    QCOMPARE(engine.Init(maxRecords, nullName ? nullptr : exeName.constData()), result);
    // A record is taken only when it will be stored.
    QCOMPARE(writeRecord(engine, 1), result == 0 ? 0 : 2);
    if (result == 0) {
        QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(1), 10000);
        return;
    }
    // Cleared: no writer takes the record, nothing is stored.
    QTest::qWait(50);
    QVERIFY(stub.calls().empty());
    QCOMPARE(engine.CountRecords(), 0);
    QVERIFY(!QFile::exists(QString::fromUtf8(fileName)));
}

void tst_RecordImp::clearThenInitProcessesAgain()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    QCOMPARE(writeRecord(engine, 1), 0);
    engine.Clear();
    QCOMPARE(engine.CountRecords(), 0); // store closed
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    QCOMPARE(writeRecord(engine, 2), 0);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 2, 10000);
    engine.Clear();
    const std::vector<Row> rows = tableRows(databasePath());
    QCOMPARE(rows[1].text, recordOf(2));
}

void tst_RecordImp::clearStoresQueuedRecords()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    for (int i = 1; i <= 300; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    engine.Clear();
    const std::vector<Row> rows = tableRows(databasePath());
    QCOMPARE(rows.size(), std::size_t(300));
    for (int i = 0; i < 300; ++i)
        QCOMPARE(rows[i].text, recordOf(i + 1)); // in order, Chinese text as UTF-8
}

void tst_RecordImp::alwaysSucceeding()
{
    StubUpload stub;
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));

    // Record 1 goes live and starts a run on the empty table, which must end at once: the run
    // that record 12 starts can only come when it has.
    auto phase = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            QCOMPARE(writeRecord(engine, i), 0);
        // Generous: a loaded sanitizer run can take seconds over a dozen deliveries.
        QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(to), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 0, 30000);
    };
    phase(1, 12);
    phase(13, 23);

    const std::vector<Call> calls = stub.calls();
    QCOMPARE(calls[0].text, recordOf(1));
    const std::thread::id liveThread = calls[0].thread;
    QList<int> live;
    QList<int> batch;
    for (const Call &call : calls) {
        for (int i = 1; i <= 23; ++i) {
            if (call.text == recordOf(i))
                (call.thread == liveThread ? live : batch) << i;
        }
    }
    QCOMPARE(live, (QList<int> {1, 12, 23}));
    std::sort(batch.begin(), batch.end());
    QList<int> stored;
    for (int i = 2; i <= 22; ++i) {
        if (i != 12)
            stored << i;
    }
    QCOMPARE(batch, stored);
}

void tst_RecordImp::alwaysFailing()
{
    StubUpload stub;
    stub.setAnswer([](const std::string &, int) { return 1; });
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    for (int i = 1; i <= 23; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 23, 10000);
    // The live attempts of 1, 12 and 23; a batch run would add more afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(3), 10000);
    QTest::qWait(100); // a batch run would have begun by now
    const std::vector<Call> calls = stub.calls();
    QCOMPARE(calls.size(), std::size_t(3));
    QCOMPARE(calls[0].text, recordOf(1));
    QCOMPARE(calls[1].text, recordOf(12));
    QCOMPARE(calls[2].text, recordOf(23));
    engine.Clear();
    const std::vector<Row> rows = tableRows(databasePath());
    for (int i = 0; i < 23; ++i)
        QCOMPARE(rows[i].text, recordOf(i + 1));
}

void tst_RecordImp::stopUploadKeepsCounter()
{
    StubUpload stub;
    stub.setAnswer([](const std::string &, int) { return 1; }); // every record is kept
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    for (int i = 1; i <= 5; ++i)
        writeRecord(engine, i);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 5, 10000);
    engine.StopUpload();
    for (int i = 6; i <= 10; ++i)
        writeRecord(engine, i);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 10, 10000);
    engine.StartUpload();
    for (int i = 11; i <= 20; ++i)
        writeRecord(engine, i);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 20, 10000);
    // Records 2 to 5 and 11 to 16 make the ten stored after the attempt of record 1. The
    // attempt of record 17 follows its insert.
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(2), 10000);
    QTest::qWait(50);
    const std::vector<Call> calls = stub.calls();
    QCOMPARE(calls.size(), std::size_t(2));
    QCOMPARE(calls[0].text, recordOf(1));
    QCOMPARE(calls[1].text, recordOf(17));
}

void tst_RecordImp::batchFailure_data()
{
    QTest::addColumn<int>("failingId");
    QTest::addColumn<QList<qint64>>("left");
    QTest::newRow("row 8 of 5 to 14 fails") << 8 << range(8, 14);
    QTest::newRow("first row fails") << 5 << range(5, 14);
}

void tst_RecordImp::batchFailure()
{
    QFETCH(int, failingId);
    QFETCH(QList<qint64>, left);
    QVERIFY(fillTable(databasePath(), 14));
    QVERIFY(execSql(databasePath(), "DELETE FROM RecordTable WHERE ID <= 4"));

    StubUpload stub;
    const std::string failing = recordOf(failingId);
    stub.setAnswer([failing](const std::string &text, int) { return text == failing ? 1 : 0; });
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    QCOMPARE(writeRecord(engine, 100), 0); // live success starts the run
    const std::size_t expectedCalls = 1 + std::size_t(failingId - 5 + 1);
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), expectedCalls, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ids(tableRows(databasePath())), left, 10000);
    QTest::qWait(50);
    QCOMPARE(stub.calls().size(), expectedCalls); // the run ended at the failure
    QCOMPARE(stub.calls().back().text, failing);
}

void tst_RecordImp::everyRecordDeliveredOnce()
{
    StubUpload stub;
    stub.setAnswer([](const std::string &, int call) { return call % 2; });
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    const int total = 2000;
    for (int i = 1; i <= total; ++i) {
        while (writeRecord(engine, i) != 0)
            QThread::usleep(500); // the queue bound: wait for the writer
    }
    stub.setAnswer([](const std::string &, int) { return 0; });
    const auto firstUndelivered = [&stub] {
        std::set<std::string> delivered;
        for (const Call &call : stub.calls()) {
            if (call.result == 0)
                delivered.insert(call.text);
        }
        for (int i = 1; i <= total; ++i) {
            if (!delivered.count(recordOf(i)))
                return i;
        }
        return 0;
    };
    // Batch runs start only after a live success, so further records keep them coming. An
    // empty table alone is not the end: under load the writer may still hold queued records.
    // The ceiling only catches a record that is never sent: under the sanitizers beside a loaded
    // machine's neighbours the deliveries took up to 20 s.
    QElapsedTimer timer;
    timer.start();
    for (int extra = total + 1; (engine.CountRecords() > 0 || firstUndelivered() != 0) && timer.elapsed() < 120000;
         ++extra) {
        writeRecord(engine, extra);
        QThread::msleep(5);
    }
    if (const int missing = firstUndelivered())
        QFAIL(qPrintable(QStringLiteral("record %1 never delivered (%2 records still stored)")
                             .arg(missing)
                             .arg(engine.CountRecords())));
}

void tst_RecordImp::storedBeforeLiveUpload()
{
    // The live upload sees its record already in the table: a host killed during the upload
    // keeps it. It leaves the table only after the upload succeeded.
    const QString path = databasePath();
    StubUpload stub;
    std::vector<std::size_t> rowsDuringUpload;
    stub.setAnswer([&](const std::string &text, int) {
        for (const Row &row : tableRows(path)) {
            if (row.text == text)
                rowsDuringUpload.push_back(std::size_t(row.id));
        }
        return 0;
    });
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    QCOMPARE(writeRecord(engine, 1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(1), 10000);
    QCOMPARE(rowsDuringUpload.size(), std::size_t(1));
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 0, 10000);
}

void tst_RecordImp::batchStartDuringRunIsKept()
{
    // Rows 1 to 3 wait in the table. The batch run that the live success of record 100 starts
    // holds its first upload until record 111 has gone live and asked for a run of its own;
    // then that upload fails and the run ends. The second request must still be served.
    QVERIFY(fillTable(databasePath(), 3));
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool blocked = false;
        bool open = false;
        bool firstRowTried = false;
        std::vector<std::string> sent;
    } gate;
    const std::string firstRow = recordOf(1);
    const std::string live111 = recordOf(111);
    auto upload = [](void *user, const char *record) {
        auto *g = static_cast<Gate *>(user);
        std::unique_lock<std::mutex> lock(g->mutex);
        if (record == recordOf(1) && !g->firstRowTried) {
            g->firstRowTried = true;
            g->blocked = true;
            g->changed.notify_all();
            g->changed.wait(lock, [g] { return g->open; });
            return 1;
        }
        g->sent.push_back(record);
        g->changed.notify_all();
        return 0;
    };
    RecordImp engine;
    engine.SetCallback(&gate, upload);
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    engine.StartUpload();
    const auto waitFor = [&gate](auto condition) {
        std::unique_lock<std::mutex> lock(gate.mutex);
        return gate.changed.wait_for(lock, std::chrono::seconds(10), [&] { return condition(); });
    };
    QCOMPARE(writeRecord(engine, 100), 0);
    QVERIFY(waitFor([&] { return gate.blocked; }));
    for (int i = 101; i <= 111; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    const bool wentLive = waitFor([&] { return std::count(gate.sent.begin(), gate.sent.end(), live111) == 1; });
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
        gate.changed.notify_all();
    }
    QVERIFY(wentLive);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 0, 10000);
    engine.Clear();
    std::lock_guard<std::mutex> lock(gate.mutex);
    QCOMPARE(std::count(gate.sent.begin(), gate.sent.end(), firstRow), 1);
    QCOMPARE(gate.sent.size(), std::size_t(3 + 11 + 1)); // rows 1-3, 101-111, live 100
}

// Row 2 is being sent by another program on the store (its claim stands): this engine sends
// rows 1 and 3 around it and deletes just those, by their IDs; row 2 and its claim stay.
void tst_RecordImp::anotherProgramsClaimedRowStays()
{
    QVERIFY(fillTable(databasePath(), 3));
    const std::string claim = "Create Table If Not Exists RecordClaim( ID integer primary key, Owner integer, Until "
                              "integer); Insert Into RecordClaim(ID, Owner, Until) VALUES(2, 1, "
        + std::to_string(std::time(nullptr) + 3600) + ");";
    QVERIFY(execSql(databasePath(), claim.c_str()));
    StubUpload stub;
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    QCOMPARE(writeRecord(engine, 100), 0); // live success starts the run
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 1, 10000);
    engine.Clear();
    QCOMPARE(ids(tableRows(databasePath())), QList<qint64> {2});
    QList<std::string> sent;
    for (const Call &call : stub.calls())
        sent << call.text;
    QCOMPARE(sent, (QList<std::string> {recordOf(100), recordOf(1), recordOf(3)}));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Owner FROM RecordClaim", -1, &st, nullptr);
    QList<qint64> claims;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        claims << sqlite3_column_int64(st, 0) << sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QCOMPARE(claims, (QList<qint64> {2, 1}));
}

// A store of random bytes is kept aside and made anew, once; later sessions use the new one.
void tst_RecordImp::damagedStoreSetAside()
{
    QVERIFY(QDir().mkpath(QFileInfo(databasePath()).path()));
    QByteArray junk(64 * 1024, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(QRandomGenerator::global()->bounded(256));
    {
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(junk);
    }
    for (int session = 1; session <= 2; ++session) {
        RecordImp engine;
        QCOMPARE(engine.Init(3000, "YDK"), 0);
        QCOMPARE(writeRecord(engine, session), 0);
    }
    QFile kept(databasePath() + ".damaged");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), junk);
    QVERIFY(!QFile::exists(databasePath() + ".damaged2"));
    const std::vector<Row> rows = tableRows(databasePath());
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].text, recordOf(1));
    QCOMPARE(rows[1].text, recordOf(2));
}

// On a full file system every record answered 0 ends up stored, in order, once there is room
// again; while there is none, records are refused.
void tst_RecordImp::fullDisk()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray point = QFile::encodeName(mountPoint.path());
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=512k", "tmpfs", mountPoint.path()}) != 0)
        QSKIP("a small file system needs mount rights");
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
    qputenv("XDG_DATA_HOME", point);
    const QString store = mountPoint.path() + "/Pondrel/YDK.db";
    QList<int> accepted;
    int refused = 0;
    {
        RecordImp engine;
        QCOMPARE(engine.Init(3000, "YDK"), 0);
        int n = 0;
        for (; n < 10; ++n)
            QCOMPARE(writeRecord(engine, n), 0);
        accepted = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 10, 10000);
        // Fill what is left.
        QFile filler(mountPoint.path() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        QElapsedTimer clock;
        clock.start();
        while (refused < 50 && clock.elapsed() < 20000) {
            if (writeRecord(engine, n) == 0)
                accepted.append(n);
            else
                ++refused;
            ++n;
            QTest::qSleep(5);
        }
        QCOMPARE(refused, 50);
        // Room again: the refused-by-the-store records go in, and new ones are taken again.
        QVERIFY(QFile::remove(mountPoint.path() + "/filler"));
        QElapsedTimer freed;
        freed.start();
        while (writeRecord(engine, n) != 0 && freed.elapsed() < 10000)
            QTest::qWait(20);
        QVERIFY(freed.elapsed() < 10000);
        accepted.append(n);
        QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), accepted.size(), 10000);
    }
    const std::vector<Row> rows = tableRows(store);
    QCOMPARE(int(rows.size()), accepted.size());
    for (int i = 0; i < accepted.size(); ++i)
        QCOMPARE(rows[std::size_t(i)].text, recordOf(accepted.at(i)));
}

namespace {

// The other process of lockedAtInit: takes the store's lock, says "locked", holds it until a line
// (or the end) comes on its input, lets it go and says "released".
int holdStoreLock(const char *store)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(store, &db) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN EXCLUSIVE; Create Table Other(x);", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 1;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        line[0] = '\0'; // the test gone: let go as well
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        return 1;
    std::fputs("released\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hold-store-lock") == 0)
        return holdStoreLock(argv[2]);
    QCoreApplication app(argc, argv);
    tst_RecordImp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
