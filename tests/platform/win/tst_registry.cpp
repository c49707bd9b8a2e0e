// The registry stand-in: typed values, key names without regard to case, deleting with
// subkeys, enumeration, the file it keeps, failure injection and two writing processes.
#include "ForkedChild.h"
#include "Registry.h"
#include "SystemFolders.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

// Qt Test calls init() and cleanup() around each test function, and around each data row of
// valuesRoundTrip(), so every case starts from its own empty folder. The checks return from the
// function on the first failure, which is why shared settings are undone in cleanup() and not at a
// function's end.
class tst_Registry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void keysIgnoreCase();
    void deleteKeyTakesSubkeys();
    void rootsAreSeparate();
    void machineRootReadsTheProgramFolderDefaults();
    void machineRootIsReadOnly();
    void fileLocation();
    void failureHookRefusesChanges();
    void twoProcessesLoseNoValue();

private:
    // Assigning the next folder in init() destroys the previous QTemporaryDir, which removes its
    // files from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Registry::init()
{
    // The registry file is only named here, not created; machineRootIsReadOnly() relies on that
    // when it checks at its end that the file does not exist.
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("YDK_REGISTRY_FILE", m_dir->filePath("registry").toUtf8());
}

void tst_Registry::cleanup()
{
    // A hook may capture locals of the test by reference, as failureHookRefusesChanges() does, so
    // it must not stay installed for the next test.
    setRegistryFailureHook({});
    qunsetenv("YDK_REGISTRY_FILE");
    setProgramDirectoryOverride({});
}

void tst_Registry::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("number");
    QTest::newRow("default value") << "" << false << "RecordUserOperating Class" << 0u;
    // Once the C++ escapes are resolved the text holds a backslash, quotes, a line feed and a
    // final carriage return, all of which could break a file that is read line by line.
    QTest::newRow("quotes, backslashes, lines") << "Path" << false << "C:\\a \"b\"\nc\r" << 0u;
    // Name and text imitate the file's own syntax, a bracketed key and a quoted name with "=", so
    // a reader that does not honour the quoting would take the value for structure.
    QTest::newRow("brackets in a value") << "[x]" << false << "[\"y\"]=s:" << 0u;
    QTest::newRow("chinese") << "名称" << false << "工程资料" << 0u;
    QTest::newRow("dword zero") << "Flag" << true << "" << 0u;
    // 0xFFFFFFFF is 4294967295, above the signed 32-bit range, so reading the number back as a
    // signed int would fail here.
    QTest::newRow("dword max") << "Flag" << true << "" << 0xFFFFFFFFu;
}

void tst_Registry::valuesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(bool, isDword);
    QFETCH(QString, text);
    QFETCH(uint, number);
    const RegistryValue written {isDword ? RegistryType::Dword : RegistryType::String, text.toStdString(), number};
    // The key name carries brackets and quotes too, the characters that delimit a key line in the
    // file.
    QCOMPARE(registrySetValue(RegistryRoot::CurrentUser, "Software\\YDK\\[Key] \"1\"", name.toStdString(), written),
        REG_SUCCESS);
    RegistryValue read;
    QCOMPARE(registryQueryValue(RegistryRoot::CurrentUser, "Software\\YDK\\[Key] \"1\"", name.toStdString(), &read),
        REG_SUCCESS);
    QCOMPARE(read.type, written.type);
    QCOMPARE(QString::fromStdString(read.string), text);
    // A string must come back with the number at 0, not with something left over from another
    // value.
    QCOMPARE(read.dword, isDword ? number : 0u);
    std::vector<std::string> names;
    QCOMPARE(registryEnumValues(RegistryRoot::CurrentUser, "Software\\YDK\\[Key] \"1\"", &names), REG_SUCCESS);
    QCOMPARE(names, std::vector<std::string>({name.toStdString()}));
}

void tst_Registry::keysIgnoreCase()
{
    QCOMPARE(registrySetValue(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "ThreadingModel",
                 {RegistryType::String, "Both", 0}),
        REG_SUCCESS);
    RegistryValue v;
    QCOMPARE(registryQueryValue(RegistryRoot::ClassesRoot, "clsid\\{abc}\\inprocserver32", "threadingmodel", &v),
        REG_SUCCESS);
    QCOMPARE(v.string, std::string("Both"));
    // The name first written is the one enumeration gives.
    std::vector<std::string> names;
    // The lookup is lower case, yet the list must give the spelling of the first write.
    QCOMPARE(registryEnumKeys(RegistryRoot::ClassesRoot, "clsid", &names), REG_SUCCESS);
    QCOMPARE(names, std::vector<std::string>({"{ABC}"}));
    // The different case must lead into the existing {ABC}, not make a second key beside it;
    // otherwise the next list would lack one of the two subkeys.
    QCOMPARE(registryCreateKey(RegistryRoot::ClassesRoot, "CLSID\\{abc}\\Other"), REG_SUCCESS);
    // names still holds "{ABC}" from the call before, so the exact match also requires enumeration
    // to replace the vector's contents.
    QCOMPARE(registryEnumKeys(RegistryRoot::ClassesRoot, "CLSID\\{ABC}", &names), REG_SUCCESS);
    QCOMPARE(names, std::vector<std::string>({"InprocServer32", "Other"}));
    QCOMPARE(
        registryDeleteValue(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "THREADINGMODEL"), REG_SUCCESS);
    QCOMPARE(registryQueryValue(RegistryRoot::ClassesRoot, "CLSID\\{ABC}\\InprocServer32", "ThreadingModel", &v),
        REG_FILE_NOT_FOUND);
}

void tst_Registry::deleteKeyTakesSubkeys()
{
    // A\BB and AB are there to catch a delete that compares bare text prefixes: "A\BB" begins with
    // "A\B" but is no subkey of it.
    for (const char *key : {"A\\B\\C", "A\\B\\D", "A\\BB", "AB"})
        QCOMPARE(registryCreateKey(RegistryRoot::CurrentUser, key), REG_SUCCESS);
    QCOMPARE(registryDeleteKey(RegistryRoot::CurrentUser, "a\\b"), REG_SUCCESS);
    QCOMPARE(registryOpenKey(RegistryRoot::CurrentUser, "A\\B\\C"), REG_FILE_NOT_FOUND);
    // A sibling whose name starts the same stays.
    QCOMPARE(registryOpenKey(RegistryRoot::CurrentUser, "A\\BB"), REG_SUCCESS);
    QCOMPARE(registryOpenKey(RegistryRoot::CurrentUser, "AB"), REG_SUCCESS);
    QCOMPARE(registryDeleteKey(RegistryRoot::CurrentUser, "A\\B"), REG_FILE_NOT_FOUND);
    // An empty path means the root itself, which is refused with a different code than a missing
    // key.
    QCOMPARE(registryDeleteKey(RegistryRoot::CurrentUser, ""), REG_ACCESS_DENIED);
}

void tst_Registry::rootsAreSeparate()
{
    QCOMPARE(
        registryCreateKey(RegistryRoot::CurrentUser, std::string(userClassesKey) + "\\Pondrel.Record"), REG_SUCCESS);
    QCOMPARE(registryOpenKey(RegistryRoot::ClassesRoot, "Pondrel.Record"), REG_FILE_NOT_FOUND);
    // Spelling the path out pins down what userClassesKey stands for, apart from case.
    QCOMPARE(registryOpenKey(RegistryRoot::CurrentUser, "software\\classes\\pondrel.record"), REG_SUCCESS);
}

void tst_Registry::machineRootReadsTheProgramFolderDefaults()
{
    // The file the build lays into the program folder.
    setProgramDirectoryOverride(YDK_PROGRAM_FILES);
    // YDK_PROGRAM_FILES has to be a string literal from the build, since it is joined to the file
    // name at compile time.
    QCOMPARE(QString::fromStdString(machineRegistryFilePath()), QStringLiteral(YDK_PROGRAM_FILES "/machine.registry"));
    RegistryValue v;
    QCOMPARE(registryQueryValue(RegistryRoot::LocalMachine, "software\\microsoft\\internet explorer", "version", &v),
        REG_SUCCESS);
    QCOMPARE(v.type, RegistryType::String);
    QCOMPARE(v.string, std::string("9"));
    // Parents of a listed key exist even where the file names only the key.
    std::vector<std::string> names;
    QCOMPARE(registryEnumKeys(RegistryRoot::LocalMachine, "SOFTWARE", &names), REG_SUCCESS);
    QCOMPARE(names, std::vector<std::string>({"Microsoft"}));
    // The user file holds none of it.
    QCOMPARE(registryOpenKey(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft"), REG_FILE_NOT_FOUND);

    // Another program folder, without the file: an empty machine root.
    setProgramDirectoryOverride(m_dir->path().toStdString());
    // The same query succeeded before the override changed, so values read from the earlier folder
    // must not be served again.
    QCOMPARE(registryQueryValue(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", "Version", &v),
        REG_FILE_NOT_FOUND);
    // A missing file is no error for the root: enumeration succeeds and clears the "Microsoft"
    // left in names.
    QCOMPARE(registryEnumKeys(RegistryRoot::LocalMachine, "", &names), REG_SUCCESS);
    QVERIFY(names.empty());
}

void tst_Registry::machineRootIsReadOnly()
{
    setProgramDirectoryOverride(m_dir->path().toStdString());
    QFile defaults(m_dir->filePath("machine.registry"));
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    // Backslashes are escaped twice: four in this source are two in the file, which stand for one
    // in the key path.
    defaults.write("YDK registry 1\n[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\YDK\"]\n\"Level\"=d:3\n");
    defaults.close();
    const QByteArray before = [&] {
        QFile f(defaults.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // 4 differs from the 3 in the file, so a write that got through would show in the query below.
    const RegistryValue dword {RegistryType::Dword, {}, 4};
    QCOMPARE(registryCreateKey(RegistryRoot::LocalMachine, "SOFTWARE\\Other"), REG_ACCESS_DENIED);
    QCOMPARE(registrySetValue(RegistryRoot::LocalMachine, "SOFTWARE\\YDK", "Level", dword), REG_ACCESS_DENIED);
    QCOMPARE(registryDeleteValue(RegistryRoot::LocalMachine, "SOFTWARE\\YDK", "Level"), REG_ACCESS_DENIED);
    QCOMPARE(registryDeleteKey(RegistryRoot::LocalMachine, "SOFTWARE\\YDK"), REG_ACCESS_DENIED);
    RegistryValue v;
    QCOMPARE(registryQueryValue(RegistryRoot::LocalMachine, "SOFTWARE\\YDK", "Level", &v), REG_SUCCESS);
    QCOMPARE(v.type, RegistryType::Dword);
    QCOMPARE(v.dword, 3u);
    QFile after(defaults.fileName());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    // A refused change must not be diverted to the user's file either.
    QVERIFY(!QFile::exists(m_dir->filePath("registry")));
}

void tst_Registry::fileLocation()
{
    // With this variable set the default location would not be used; init() sets it again before
    // the next test.
    qunsetenv("YDK_REGISTRY_FILE");
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
    QCOMPARE(QString::fromStdString(registryFilePath()), m_dir->filePath("config/YDK/registry"));
    QCOMPARE(registryCreateKey(RegistryRoot::CurrentUser, "Software\\YDK"), REG_SUCCESS);
    // Nothing made config/YDK beforehand, so the first write has to create the folders as well.
    QVERIFY(QFile::exists(m_dir->filePath("config/YDK/registry")));
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_Registry::failureHookRefusesChanges()
{
    QCOMPARE(registrySetValue(RegistryRoot::CurrentUser, "Software\\YDK", "Kept", {RegistryType::Dword, {}, 7}),
        REG_SUCCESS);
    QStringList asked;
    // Returning true makes the operation fail. The hook is told the kind of operation and the
    // key's full path with its root, but not the value's name.
    setRegistryFailureHook([&](const std::string &operation, const std::string &path) {
        asked << QString::fromStdString(operation + " " + path);
        return true;
    });
    QCOMPARE(registrySetValue(RegistryRoot::CurrentUser, "Software\\YDK", "Kept", {RegistryType::Dword, {}, 8}),
        REG_WRITE_FAULT);
    QCOMPARE(registryDeleteKey(RegistryRoot::CurrentUser, "Software\\YDK"), REG_WRITE_FAULT);
    QCOMPARE(
        asked, QStringList({"set HKEY_CURRENT_USER\\Software\\YDK", "delete key HKEY_CURRENT_USER\\Software\\YDK"}));
    setRegistryFailureHook({});
    RegistryValue v;
    QCOMPARE(registryQueryValue(RegistryRoot::CurrentUser, "Software\\YDK", "Kept", &v), REG_SUCCESS);
    // Still 7, not 8 and not missing: neither the refused write nor the refused delete left a
    // trace.
    QCOMPARE(v.dword, 7u);
}

// Both children write 40 differently named values into one key of the same file. If one saved over
// the other's work from an outdated copy, names would vanish and the count would fall below 80.
void tst_Registry::twoProcessesLoseNoValue()
{
    QList<pid_t> children;
    // A child that did not end when a check failed goes with the test's function.
    auto killLeft = qScopeGuard([&children] {
        // The kill alone would leave a zombie; waitpid() collects it.
        for (pid_t pid : qAsConst(children)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    });
    for (int child = 0; child < 2; ++child) {
        // The child inherits the environment, and with it the path of the registry file.
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            for (int i = 0; i < 40; ++i) {
                const std::string name = "v" + std::to_string(child) + "_" + std::to_string(i);
                // A failed check in a child would not reach the parent's test result, so failure
                // travels in the exit status.
                if (registrySetValue(RegistryRoot::CurrentUser, "Software\\YDK\\Race", name,
                        {RegistryType::Dword, {}, std::uint32_t(i)})
                    != REG_SUCCESS)
                    _exit(1);
            }
            // _exit() leaves without unwinding, so killLeft does not run in the child. The second
            // child's copy of the list holds the first child's pid and would kill it.
            _exit(0);
        }
        children << pid;
    }
    while (!children.isEmpty()) {
        int status = 0;
        const pid_t pid = children.first();
        const bool ended = forkedchild::ended(pid, &status); // a child at the ceiling is gone too
        // Taken off the list before the checks, so that killLeft does not signal a pid that has
        // already been collected and may belong to another process.
        children.removeFirst();
        QVERIFY(ended);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> names;
    QCOMPARE(registryEnumValues(RegistryRoot::CurrentUser, "software\\ydk\\race", &names), REG_SUCCESS);
    QCOMPARE(int(names.size()), 80);
}

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
