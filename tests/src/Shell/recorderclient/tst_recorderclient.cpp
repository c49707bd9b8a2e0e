// The recorder client against a scratch program folder: without a library, with a library that
// has no entry point, with the logging fake in the recorder's place, and with the real recorder.
#include "ProgramFolder.h"
#include "RecordServiceDouble.h"
#include "YDKPublicUserDataLogUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every library is copied under this one name, whatever its source is called, so the client meets
// the fake, the probe and the real recorder in the same place.
const QString kLibraryName = QStringLiteral("libPondrel.so");

// A log that does not exist reads as an empty list, which is how the tests express that the fake
// was never called. Empty parts are skipped, so a final line break adds no entry.
QStringList readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The order matters: both objects are fetched, resources are set up and the callback is handed
// over before uploading starts. The tests also use the length, 5, as the index of the first record
// in the log.
const QStringList kStart {"DllGetClassObject RecordUserOperating", "DllGetClassObject UploadInfo", "InitResources",
    "UploadCallBack upload object", "StartUpload"};
// The reverse path: uploading stops before anything is freed, both objects are released next, and
// unloading the library comes last.
const QStringList kRelease {"StopUpload", "UninitResources", "FreeUploadCallBack", "Release RecordUserOperating 0",
    "Release UploadInfo 0", "unload live=0"};

} // namespace

// The client is reached through static calls and keeps its binding between them. The first
// writeRecord binds it, and releaseInstance in cleanup drops that binding so that the next test or
// data row starts unbound.
class tst_RecorderClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutAUsableLibraryNothingIsRecorded_data();
    void withoutAUsableLibraryNothingIsRecorded();
    void firstRecordLoadsLaterOnesReuse();
    void recordsCarrySevenValues_data();
    void recordsCarrySevenValues();
    void missingObjects_data();
    void missingObjects();
    void hookTakesRecordsWithoutLoading();
    void realRecorderUploadsRecords();

private:
    // Puts a copy of the library into the program folder as the recorder.
    bool installLibrary(const QString &source);
    QStringList log() const { return readLog(m_logPath); }

    // Replaced for each test, so no library or log from an earlier one is found.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_logPath;
};

// The folder override and the log path have to be set before the first record, since that is what
// loads the library.
void tst_RecorderClient::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    platform::setProgramFolderOverride(m_folder->path());
    m_logPath = m_folder->filePath(QStringLiteral("calls.log"));
    qputenv("FAKE_PONDREL_LOG", m_logPath.toUtf8());
    // missingObjects sets this variable and leaves it set, so it is cleared here for whichever
    // test comes next.
    qunsetenv("FAKE_PONDREL_REFUSE");
}

// The client lets go of the library before the folder holding it is deleted. Some tests have
// already released the client, so this may be a second release.
void tst_RecorderClient::cleanup()
{
    YDKPublicUserDataLogUtils::releaseInstance();
    platform::setProgramFolderOverride(QString());
    m_folder.reset();
}

// QFile::copy does not overwrite: with a library already in place this returns false.
bool tst_RecorderClient::installLibrary(const QString &source)
{
    return QFile::copy(source, m_folder->filePath(kLibraryName));
}

void tst_RecorderClient::withoutAUsableLibraryNothingIsRecorded_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("no library") << QString();
    QTest::newRow("no entry point") << QStringLiteral(PROBE_LIBRARY);
}

void tst_RecorderClient::withoutAUsableLibraryNothingIsRecorded()
{
    QFETCH(QString, library);
    // The first row has no path and leaves the program folder without a library.
    if (!library.isEmpty())
        QVERIFY(installLibrary(library));
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("关于产品"));
    QVERIFY(!YDKPublicUserDataLogUtils::getOperating());
    // Binding is tried once: a recorder that turns up later is not picked up by this client.
    QFile::remove(m_folder->filePath(kLibraryName));
    QVERIFY(installLibrary(QStringLiteral(FAKE_PONDREL)));
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("关于产品"));
    QVERIFY(!YDKPublicUserDataLogUtils::getOperating());
    // The working fake is in place by now, and binding to it would have logged at least its object
    // requests; an empty log shows it was never tried.
    QCOMPARE(log(), QStringList());
}

void tst_RecorderClient::firstRecordLoadsLaterOnesReuse()
{
    QVERIFY(installLibrary(QStringLiteral(FAKE_PONDREL)));
    // Installing the library alone triggers nothing; it is loaded by the first record.
    QCOMPARE(log(), QStringList());
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("新建工程"));
    IRecordUserOperating *first = YDKPublicUserDataLogUtils::getOperating();
    QVERIFY(first);
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("打开工程"));
    QCOMPARE(YDKPublicUserDataLogUtils::getOperating(), first);
    const QStringList records {"WriteRecord zhang|新建工程|<null>|<null>|<null>|YDK|<null>",
        "WriteRecord zhang|打开工程|<null>|<null>|<null>|YDK|<null>"};
    // Five start lines followed by two records: the start sequence appears once, so the second
    // record used the existing binding.
    QCOMPARE(log(), kStart + records);

    YDKPublicUserDataLogUtils::releaseInstance();
    // Skips the 5 start lines and 2 records, leaving just what the release logged.
    QCOMPARE(log().mid(kStart.size() + 2), kRelease);
}

// Six texts go in and seven values come out: the client inserts YDK as the sixth, which moves the
// sixth text to seventh place. Empty texts reach the recorder as null.
void tst_RecorderClient::recordsCarrySevenValues_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all six texts") << QStringList {"zhang", "帮助", "data", "remarks", "pc", "tags"}
                                   << "WriteRecord zhang|帮助|data|remarks|pc|YDK|tags";
    QTest::newRow("empty third to sixth")
        << QStringList {"zhang", "关于", "", "", "", ""} << "WriteRecord zhang|关于|<null>|<null>|<null>|YDK|<null>";
    QTest::newRow("empty login, sub-action only") << QStringList {"", "关于", "2026-12-12 10:00:00", "", "",
        ""} << "WriteRecord <null>|关于|2026-12-12 10:00:00|<null>|<null>|YDK|<null>";
}

void tst_RecorderClient::recordsCarrySevenValues()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    QVERIFY(installLibrary(QStringLiteral(FAKE_PONDREL)));
    YDKPublicUserDataLogUtils::writeRecord(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    // value() gives an empty string when the log is too short, so a missing record shows up as a
    // failed comparison, not an out-of-range access.
    QCOMPARE(log().value(kStart.size()), expected);
}

void tst_RecorderClient::missingObjects_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("expected");
    // The recorder still stores records locally when it gets no upload object.
    QTest::newRow("no upload object") << QByteArray("upload") << true
                                      << QStringList {"DllGetClassObject RecordUserOperating", "InitResources",
                                             "StartUpload",
                                             "WriteRecord zhang|关于产品|<null>|<null>|<null>|YDK|<null>", "StopUpload",
                                             "UninitResources", "FreeUploadCallBack", "Release RecordUserOperating 0",
                                             "unload live=0"};
    // Without the recorder object nothing is initialised or started; the library is merely
    // unloaded again.
    QTest::newRow("no recorder object") << QByteArray("recorder") << false << QStringList {"unload live=0"};
}

void tst_RecorderClient::missingObjects()
{
    QFETCH(QByteArray, refused);
    QFETCH(bool, recording);
    QFETCH(QStringList, expected);
    // Has to be set before writeRecord, which loads the fake and makes it hand out its objects.
    qputenv("FAKE_PONDREL_REFUSE", refused);
    QVERIFY(installLibrary(QStringLiteral(FAKE_PONDREL)));
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("关于产品"));
    QCOMPARE(YDKPublicUserDataLogUtils::getOperating() != nullptr, recording);
    // Released before the log is read, because the expected lists include the shutdown lines.
    YDKPublicUserDataLogUtils::releaseInstance();
    QCOMPARE(log(), expected);
}

// The hook gets the same seven values as the recorder, but with empty strings where the recorder
// is given null.
void tst_RecorderClient::hookTakesRecordsWithoutLoading()
{
    QVERIFY(installLibrary(QStringLiteral(FAKE_PONDREL)));
    QList<QStringList> records;
    YDKPublicUserDataLogUtils::setRecordHook([&records](const QStringList &values) { records.append(values); });
    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("关于产品"));
    // The hook refers to the local list, so it is removed before that list goes out of scope.
    YDKPublicUserDataLogUtils::setRecordHook(nullptr);
    QCOMPARE(records, QList<QStringList>({{"zhang", "关于产品", "", "", "", "YDK", ""}}));
    // A usable library was installed, so the empty log shows that the hook took the record before
    // any loading.
    QCOMPARE(log(), QStringList());
}

// The double is a local object, so the recorder is released inside the test, while the service it
// posts to still exists; cleanup would come too late for that.
void tst_RecorderClient::realRecorderUploadsRecords()
{
    RecordServiceDouble service;
    QVERIFY(service.isListening());
    qputenv("YDK_RECORD_SERVICE_URL", service.url().toUtf8());
    // Keeps the recorder's locally stored data in the scratch folder, apart from the user's own
    // data folder.
    qputenv("XDG_DATA_HOME", m_folder->filePath(QStringLiteral("data")).toUtf8());
    QVERIFY(installLibrary(QStringLiteral(REAL_PONDREL)));

    YDKPublicUserDataLogUtils::writeRecord(QStringLiteral("zhang"), QStringLiteral("关于产品"));
    QVERIFY(YDKPublicUserDataLogUtils::getOperating());
    // The upload runs on the recorder's own threads, so the post arrives some time after
    // writeRecord returns.
    QVERIFY(service.waitForPosts(1, 10000));
    const QByteArray body = service.posts().first().body;
    QVERIFY2(body.contains("关于产品") && body.contains("YDK"), body.constData());
    // Stopping joins the recorder's threads; the library is unloaded only afterwards.
    YDKPublicUserDataLogUtils::releaseInstance();
    qunsetenv("YDK_RECORD_SERVICE_URL");
}

// The client needs no widgets, so a QCoreApplication is enough. The class is defined in this
// source, hence the moc include that follows.
QTEST_GUILESS_MAIN(tst_RecorderClient)
#include "tst_recorderclient.moc"
