/*
 * Exercises the engine loader and the model storage against real shared libraries: the proper
 * engine, fakes that fail at one step, and data files damaged on purpose. The loader tests create
 * their own CVKPEngineUtils and steer the search through the program folder override and the
 * VKPEngine variable, both undone by guards. The storage tests draw on one engine kept by
 * testEngine(). The logging filter rules are shared by the whole process: tests that expect
 * messages need debug output on, and those that provoke errors turn logging off and then on again.
 */
#include "ProgramFolder.h"
#include "VKPEngineUtils.h"

#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    // Whether the variable existed is recorded apart from its text, so one that was set but empty
    // comes back as set instead of being removed.
    explicit EnvGuard(const char *name)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Kept as a pointer, not copied: the name must outlive the guard, which the literals passed by
    // the tests do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Points the program folder elsewhere for one scope. The destructor sets an empty override, not
// the former one, so guards must not be nested: the inner one would take the outer one's folder
// away. Declare it after the QTemporaryDir it names, so that the override goes before the folder
// is deleted.
class ProgramFolderGuard
{
public:
    explicit ProgramFolderGuard(const QString &folder) { platform::setProgramFolderOverride(folder); }
    ~ProgramFolderGuard() { platform::setProgramFolderOverride(QString()); }
};

// Runs f and returns the message of the E it throws; E is named by the caller, F is deduced. An
// exception of an unrelated type is not caught and passes on to the caller. When nothing is
// thrown, code keeps its value and the marker text comes back, so the comparison fails with a
// readable reason.
template<typename E, typename F> QString thrownMessage(F f, int *code = nullptr)
{
    try {
        f();
    } catch (const E &e) {
        if (code)
            *code = e.code();
        return e.message();
    }
    return QStringLiteral("<nothing thrown>");
}

const QString engineLibrary = QStringLiteral(VKP_ENGINE_LIBRARY);
} // namespace

class tst_VKPEngine : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs these slots in the order declared. initTestCase() is called before the tests,
    // and a slot ending in _data is no test itself but supplies the rows for the slot of the same
    // name.
    void initTestCase();
    void foundBesideProgram();
    void foundThroughEnvironment();
    void missingEverywhere();
    void brokenLibraries_data();
    void brokenLibraries();
    void loadedOncePerPath();
    void unloadDefaultEngine();
    void saveAndLoadRoundTrip();
    void missingFileKeepsModelUsable();
    void recordErrors();
    void damagedFiles_data();
    void damagedFiles();
    void saveFailureKeepsPreviousFile();
    void interruptedSaveLeavesLoadableFile();
};

void tst_VKPEngine::initTestCase()
{
    // The lookup tests wait for the loader's debug lines, which must therefore be enabled before
    // they run.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    QVERIFY(QFileInfo::exists(engineLibrary));
    QCOMPARE(QFileInfo(engineLibrary).fileName(), QStringLiteral("libVKPEngine.so"));
}

void tst_VKPEngine::foundBesideProgram()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(engineLibrary, dir.filePath(QStringLiteral("libVKPEngine.so"))));
    ProgramFolderGuard folder(dir.path());
    EnvGuard env("VKPEngine");
    // The variable names a file that does not exist, so getting the copy's path back shows that
    // the program folder wins over the environment.
    qputenv("VKPEngine", "/nonexistent/elsewhere.so");

    vkp::CVKPEngineUtils utils;
    const QString expected = dir.filePath(QStringLiteral("libVKPEngine.so"));
    // An expected message has to be announced before the call that logs it, and the test fails if
    // it never comes. One announcement covers one message, hence the second one below for the
    // lookup that engine() makes again.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Use VKPEngine : ") + expected));
    QCOMPARE(utils.getEngineFileName(QString()), expected);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Use VKPEngine : ") + expected));
    // Declared after utils, so this handle is released before the loader object that produced it.
    const VKPEngine engine = utils.engine();
    QVERIFY(!engine.isNull());
}

void tst_VKPEngine::foundThroughEnvironment()
{
    QTemporaryDir emptyProgramFolder;
    ProgramFolderGuard folder(emptyProgramFolder.path());
    EnvGuard env("VKPEngine");
    qputenv("VKPEngine", engineLibrary.toLocal8Bit());

    vkp::CVKPEngineUtils utils;
    const QString beside = emptyProgramFolder.filePath(QStringLiteral("libVKPEngine.so"));
    // The three messages trace the fallback: the file beside the program is missing, the
    // environment is tried, and the file named there is used.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("VKPEngine dll not exist : ") + beside));
    QTest::ignoreMessage(QtWarningMsg, "Try VKPEngine in environment Config");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Use VKPEngine : ") + engineLibrary));
    QCOMPARE(utils.getEngineFileName(QString()), engineLibrary);
}

void tst_VKPEngine::missingEverywhere()
{
    QTemporaryDir emptyProgramFolder;
    ProgramFolderGuard folder(emptyProgramFolder.path());
    EnvGuard env("VKPEngine");
    qunsetenv("VKPEngine");
    // Logging is off here because the failing lookups would otherwise fill the test output with
    // warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    // The variable's own name is then taken as a file name relative to the working folder.
    const QString relative = QDir::current().absoluteFilePath(QStringLiteral("VKPEngine"));
    // Starts at a value other than -1, so the comparison below proves that the code came from the
    // exception.
    int code = 0;
    const QString message = thrownMessage<VKPException>([] { vkp::getEngine(); }, &code);
    QCOMPARE(message, QStringLiteral("Platform engine file %1 does not exist").arg(relative));
    QCOMPARE(code, -1);

    // A name given by the caller goes through the same mapping and the same fallback.
    const QString named = thrownMessage<VKPException>([] {
        vkp::CVKPEngineUtils utils;
        utils.engine(QStringLiteral("/nonexistent/Other.dll"));
    });
    // The message names the last place tried, the fallback path, and not the file the caller asked
    // for.
    QCOMPARE(named, QStringLiteral("Platform engine file %1 does not exist").arg(relative));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
}

void tst_VKPEngine::brokenLibraries_data()
{
    // An empty library tells the test to write a text file and use that. messageStart is only the
    // beginning of the message, with %1 standing for the library's path where it occurs.
    // vkpException chooses between VKPException and RVNException as the type expected.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<bool>("vkpException");
    QTest::newRow("not a library") << QString()
                                   << QStringLiteral(
                                          "Failed to initialize the platform engine file %1, error message: ")
                                   << true;
    QTest::newRow("no entry") << QStringLiteral(FAKE_NOENTRY_LIBRARY)
                              << QStringLiteral("Failed to Create Engine object %1. Reason: ") << true;
    // The fake stores this description and returns E_FAIL; the loader must pass the text on
    // unchanged, without the library's path.
    QTest::newRow("entry fails with a reason")
        << QStringLiteral(FAKE_FAILS_LIBRARY) << QStringLiteral("engine refused to start") << false;
    // This fake returns E_OUTOFMEMORY and sets no description, so the message has to be derived
    // from the code alone.
    QTest::newRow("entry fails without a reason")
        << QStringLiteral(FAKE_FAILS_SILENT_LIBRARY)
        << QStringLiteral("Not enough memory resources are available to complete this operation.") << false;
    // The entry returns S_OK but leaves the pointer null. A success code alone must not count as
    // an engine, and the failure reads like that of a missing entry.
    QTest::newRow("entry gives no engine")
        << QStringLiteral(FAKE_NULL_LIBRARY) << QStringLiteral("Failed to Create Engine object %1. Reason: ") << true;
}

void tst_VKPEngine::brokenLibraries()
{
    QFETCH(QString, library);
    QFETCH(QString, messageStart);
    QFETCH(bool, vkpException);
    QTemporaryDir dir;
    // The file exists under the usual library name, so the lookup accepts it and the failure comes
    // from loading it. The QFile closes at the end of this block, which puts the text on disk
    // before the loader opens it.
    if (library.isEmpty()) {
        library = dir.filePath(QStringLiteral("libVKPEngine.so"));
        QFile text(library);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a shared library\n");
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    vkp::CVKPEngineUtils utils;
    QString message;
    // The exception type is a template argument, fixed at compile time, so the row's flag has to
    // choose between two calls.
    if (vkpException)
        message = thrownMessage<VKPException>([&] { utils.engine(library); });
    else
        message = thrownMessage<RVNException>([&] { utils.engine(library); });
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // Only texts with a placeholder go through arg(): "Failed to Create Engine object %1. Reason:
    // " receives the path, while "engine refused to start" is compared as it stands.
    const QString start = messageStart.contains(QLatin1String("%1")) ? messageStart.arg(library) : messageStart;
    QVERIFY2(message.startsWith(start), qPrintable(message));
    // Nothing half-loaded is kept: unloading the path reports it as never registered.
    QCOMPARE(thrownMessage<VKPException>([&] { utils.unloadEngine(library); }),
        QStringLiteral("Platform engine file %1 is not registered").arg(library));
}

void tst_VKPEngine::loadedOncePerPath()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    EnvGuard env("VKPEngine");
    qputenv("VKPEngine", engineLibrary.toLocal8Bit());
    QTemporaryDir emptyProgramFolder;
    // With nothing beside the program, the default lookup falls through to the variable, so
    // engine() and engine(engineLibrary) lead to the same file and can be compared.
    ProgramFolderGuard folder(emptyProgramFolder.path());

    vkp::CVKPEngineUtils utils;
    // Equal pointers show that the later calls hand out the engine already loaded and do not
    // create another.
    const VKPEngine first = utils.engine();
    const VKPEngine second = utils.engine();
    const VKPEngine byPath = utils.engine(engineLibrary);
    QVERIFY(first.get());
    QCOMPARE(second.get(), first.get());
    QCOMPARE(byPath.get(), first.get());
    // A relative spelling of the same file resolves to the same full path.
    const QString relative = QDir::current().relativeFilePath(engineLibrary);
    QCOMPARE(utils.engine(relative).get(), first.get());

    QCOMPARE(thrownMessage<VKPException>([&] { utils.unloadEngine(QStringLiteral("/never/loaded.so")); }),
        QStringLiteral("Platform engine file /never/loaded.so is not registered"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
}

void tst_VKPEngine::unloadDefaultEngine()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    EnvGuard env("VKPEngine");
    qputenv("VKPEngine", engineLibrary.toLocal8Bit());
    QTemporaryDir emptyProgramFolder;
    ProgramFolderGuard folder(emptyProgramFolder.path());

    vkp::CVKPEngineUtils utils;
    VKPModel model = utils.engine().createModel(0, nullptr);
    // The model's code lives in the library, so its handle must be dropped before unloadEngine();
    // releasing it afterwards would call into code that is no longer mapped. The same holds for
    // again and unloadAll() below.
    model = VKPModel();
    utils.unloadEngine(engineLibrary);
    // The default engine went with its library; asking again loads it afresh and works.
    VKPModel again = utils.engine().createModel(0, nullptr);
    QCOMPARE(again.table(QStringLiteral("DB"), QStringLiteral("T")).recordCount(), 0);
    again = VKPModel();
    utils.unloadAll();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
}

// The engine for the storage tests. The static loader is made on the first call and lives until
// the process ends, so the library stays loaded between tests. Each call leaves debug output
// switched on, so a test that wants silence must set its own rule after calling this, as
// saveFailureKeepsPreviousFile() does.
static VKPEngine testEngine()
{
    static vkp::CVKPEngineUtils utils;
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    VKPEngine engine = utils.engine(engineLibrary);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    return engine;
}

void tst_VKPEngine::saveAndLoadRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserInfo.VKP"));
    {
        // The block ends the writing model's life before the file is read, so the values checked
        // later can only come from the file.
        VKPModel model = testEngine().createModel(0, nullptr);
        VKPTable settings = model.table(QStringLiteral("DB"), QStringLiteral("UserLoginSetting"));
        QCOMPARE(settings.recordCount(), 0);
        VKPRecord record = settings.newRecord();
        QCOMPARE(settings.recordCount(), 0); // not in the table until appended
        settings.append(record);
        QCOMPARE(settings.recordCount(), 1);
        // The values are set after the append, through the handle that record(0) returns. They are
        // found again in the saved file, so that handle refers to the stored record and is no
        // detached copy.
        VKPRecord first = settings.record(0);
        first.setStringValue(QStringLiteral("UserName"), QStringLiteral("张工程师"));
        first.setStringValue(QStringLiteral("PassWord"), QString());
        first.setBoolValue(QStringLiteral("SavePassWord"), true);
        first.setBoolValue(QStringLiteral("AutoLogin"), false);
        first.setIntValue(QStringLiteral("standard"), -7);
        VKPTable other = model.table(QStringLiteral("DB"), QStringLiteral("Other"));
        for (int i = 0; i < 3; ++i) {
            VKPRecord r = other.newRecord();
            r.setIntValue(QStringLiteral("n"), i);
            // Non-ASCII text with a carriage return and a line feed must survive unchanged, which
            // a storage that converts line ends would not manage.
            r.setStringValue(QStringLiteral("text"), QStringLiteral("第%1行\r\n带换行").arg(i));
            other.append(r);
        }
        QCOMPARE(model.saveToFile(path, 1, 1), S_OK);
    }
    VKPModel loaded = testEngine().createModel(0, nullptr);
    QCOMPARE(loaded.loadFromFile(path, nullptr, 0), S_OK);
    VKPTable settings = loaded.table(QStringLiteral("DB"), QStringLiteral("UserLoginSetting"));
    QCOMPARE(settings.recordCount(), 1);
    const VKPRecord first = settings.record(0);
    QCOMPARE(first.stringValue(QStringLiteral("UserName")), QStringLiteral("张工程师"));
    // QString comparison treats null and empty text as equal, so this does not tell which of the
    // two was loaded.
    QCOMPARE(first.stringValue(QStringLiteral("PassWord")), QString());
    QCOMPARE(first.boolValue(QStringLiteral("SavePassWord")), true);
    QCOMPARE(first.boolValue(QStringLiteral("AutoLogin")), false);
    QCOMPARE(first.intValue(QStringLiteral("standard")), -7);
    // Fields never set, and reading across types.
    QCOMPARE(first.stringValue(QStringLiteral("UserID")), QString());
    // A field that was never set reads as empty text, 0 or false depending on the getter, without
    // an exception.
    QCOMPARE(first.intValue(QStringLiteral("UserID")), 0);
    QCOMPARE(first.boolValue(QStringLiteral("UserID")), false);
    QCOMPARE(first.stringValue(QStringLiteral("standard")), QStringLiteral("-7"));
    VKPTable other = loaded.table(QStringLiteral("DB"), QStringLiteral("Other"));
    QCOMPARE(other.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(other.record(i).intValue(QStringLiteral("n")), i);
        QCOMPARE(other.record(i).stringValue(QStringLiteral("text")), QStringLiteral("第%1行\r\n带换行").arg(i));
    }
    // Table names are exact.
    QCOMPARE(loaded.table(QStringLiteral("db"), QStringLiteral("UserLoginSetting")).recordCount(), 0);
}

void tst_VKPEngine::missingFileKeepsModelUsable()
{
    QTemporaryDir dir;
    VKPModel model = testEngine().createModel(0, nullptr);
    // A missing file is reported by the return code, whereas a damaged one throws, as
    // damagedFiles() checks. Callers have to handle both.
    QCOMPARE(model.loadFromFile(dir.filePath(QStringLiteral("none.VKP")), nullptr, 0), VKP_E_FILENOTFOUND);
    VKPTable table = model.table(QStringLiteral("DB"), QStringLiteral("UserLoginSetting"));
    QCOMPARE(table.recordCount(), 0);
    // The model still takes records after the failed load and can create the very file that was
    // missing.
    table.append(table.newRecord());
    table.record(0).setBoolValue(QStringLiteral("AutoLogin"), true);
    QCOMPARE(model.saveToFile(dir.filePath(QStringLiteral("none.VKP"))), S_OK);
}

void tst_VKPEngine::recordErrors()
{
    VKPModel model = testEngine().createModel(0, nullptr);
    VKPTable table = model.table(QStringLiteral("DB"), QStringLiteral("T"));
    int code = 0;
    // With no records even index 0 is out of range; the message carries the index, the table's
    // name and its count.
    QCOMPARE(thrownMessage<RVNException>([&] { table.record(0); }, &code),
        QStringLiteral("Record index 0 is out of range (the table T holds 0 records)."));
    QCOMPARE(code, -1);
    VKPRecord r = table.newRecord();
    table.append(r);
    // The first append tied r to the table, so a second one is refused. The count of 1 at the end
    // shows that it added nothing.
    QCOMPARE(thrownMessage<RVNException>([&] { table.append(r); }),
        QStringLiteral("The record already belongs to a table."));
    QCOMPARE(thrownMessage<RVNException>([&] { table.record(-1); }),
        QStringLiteral("Record index -1 is out of range (the table T holds 1 records)."));
    QCOMPARE(table.recordCount(), 1);
}

void tst_VKPEngine::damagedFiles_data()
{
    QTest::addColumn<int>("truncateTo"); // -1: keep the length
    QTest::addColumn<int>("flipAt"); // -1: no flip; negative below -1 counts from the end
    QTest::newRow("empty file") << 0 << -1;
    QTest::newRow("half the magic") << 4 << -1;
    QTest::newRow("header only") << 20 << -1;
    // Here -2 is a marker, not a length: it removes the last byte, whatever the size of the file.
    QTest::newRow("one byte short") << -2 << -1;
    QTest::newRow("wrong magic") << -1 << 0;
    QTest::newRow("wrong version") << -1 << 8;
    QTest::newRow("wrong length") << -1 << 12;
    // Offset 40 must lie inside the saved file, so the small model written by damagedFiles() has
    // to stay larger than 40 bytes.
    QTest::newRow("payload byte flipped") << -1 << 40;
    QTest::newRow("last byte flipped") << -1 << -2;
}

void tst_VKPEngine::damagedFiles()
{
    QFETCH(int, truncateTo);
    QFETCH(int, flipAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserInfo.VKP"));
    {
        VKPModel model = testEngine().createModel(0, nullptr);
        VKPTable t = model.table(QStringLiteral("DB"), QStringLiteral("UserLoginSetting"));
        VKPRecord r = t.newRecord();
        r.setStringValue(QStringLiteral("UserName"), QStringLiteral("李四"));
        t.append(r);
        QCOMPARE(model.saveToFile(path), S_OK);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Zero or more is the new length, so 0 leaves an empty file that still exists; -1 matches
    // neither branch and keeps all the bytes.
    if (truncateTo >= 0)
        bytes.truncate(truncateTo);
    else if (truncateTo == -2)
        bytes.chop(1);
    if (flipAt != -1) {
        // Negative positions count from the end: with 100 bytes, -2 gives 100 - 2 + 1 = 99, the
        // last byte. -1 cannot be used for that, since it means no flip.
        const int at = flipAt >= 0 ? flipAt : bytes.size() + flipAt + 1;
        // XOR with a nonzero value changes the byte whatever it held, so the damage is certain.
        bytes[at] = char(bytes[at] ^ 0x5A);
    }
    // The old content is removed first; otherwise the tail of the longer file would remain behind
    // a truncated version.
    file.resize(0);
    file.seek(0);
    file.write(bytes);
    file.close();

    // The model keeps what it held before the failed load.
    VKPModel model = testEngine().createModel(0, nullptr);
    VKPTable before = model.table(QStringLiteral("DB"), QStringLiteral("Kept"));
    before.append(before.newRecord());
    int code = 0;
    const QString message = thrownMessage<VKPException>([&] { model.loadFromFile(path, nullptr, 0); }, &code);
    QCOMPARE(message, QStringLiteral("The data file %1 is damaged or is not a data file.").arg(path));
    QCOMPARE(code, -1);
    // The table is looked up again after the failure, and its one record shows that the load
    // neither cleared nor replaced the model's content.
    QCOMPARE(model.table(QStringLiteral("DB"), QStringLiteral("Kept")).recordCount(), 1);
}

void tst_VKPEngine::saveFailureKeepsPreviousFile()
{
    QTemporaryDir dir;
    VKPModel model = testEngine().createModel(0, nullptr);
    // Set after testEngine(), which turns debug output on again.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // A folder where the file should go cannot be replaced: the code reports the failure.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QVERIFY(FAILED(model.saveToFile(dir.filePath(QStringLiteral("taken")))));
    // Missing parent folders are not created; the save returns a failure code, as it does for the
    // occupied name.
    QVERIFY(FAILED(model.saveToFile(dir.filePath(QStringLiteral("no/such/folder/x.VKP")))));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
}

void tst_VKPEngine::interruptedSaveLeavesLoadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("UserInfo.VKP"));
    // All attempts use the same path, so from the second one on the saver starts over a complete
    // file left by the one before. The varying delay spreads the kills over different moments of a
    // save.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess saver;
        saver.start(QStringLiteral(VKP_SAVER), {engineLibrary, path});
        QVERIFY(saver.waitForStarted());
        QVERIFY(saver.waitForReadyRead(30000));
        // This line is awaited so that one complete save exists before the kill; without it the
        // file could still be missing and the load below would fail for that reason.
        QCOMPARE(saver.readLine().trimmed(), QByteArray("saved"));
        // The upper bound is exclusive, so the wait is 5 to 59 milliseconds.
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
        saver.kill(); // SIGKILL, most likely in the middle of a save
        QVERIFY(saver.waitForFinished());
        // CrashExit confirms that the saver was still running when the signal reached it and had
        // not ended by itself.
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        VKPModel model = testEngine().createModel(0, nullptr);
        QCOMPARE(model.loadFromFile(path, nullptr, 0), S_OK);
        VKPTable table = model.table(QStringLiteral("DB"), QStringLiteral("Big"));
        // The full count and the last record, index 19999 of 20000, show that the file is a whole
        // save and not the beginning of one.
        QCOMPARE(table.recordCount(), 20000);
        QCOMPARE(table.record(19999).stringValue(QStringLiteral("name")), QStringLiteral("记录 19999"));
    }
}

int main(int argc, char **argv)
{
    // The loader's debug lines are part of what is tested; the suite's rules would hide them.
    qunsetenv("QT_LOGGING_RULES");
    // Made only after the variable is removed, because Qt reads it while starting up and ranks its
    // rules above those given to setFilterRules().
    QCoreApplication app(argc, argv);
    tst_VKPEngine test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vkpengine.moc"
