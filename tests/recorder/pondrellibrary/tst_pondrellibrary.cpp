// libPondrel.so as the main program uses it: loaded from the program folder, both objects
// made through DllGetClassObject, records written through IRecordUserOperating reach the
// record service double.
#include "LibraryName.h"
#include "PondrelInterfaces.h"
#include "RecordImp.h"
#include "RecordServiceDouble.h"
#include "RecorderTestSupport.h"

#include <dlfcn.h>
#include <elf.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Names of the defined, global dynamic symbols of a 64-bit ELF file.
QStringList exportedSymbols(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The header, section and string pointers below point into this array, so it has to stay alive
    // and unchanged until the names are copied out.
    const QByteArray elf = file.readAll();
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(elf.constData());
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(elf.constData() + header->e_shoff);
    QStringList names;
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // A symbol table's sh_link is the index of the section that holds its names; st_name is an
        // offset into that section.
        const char *strings = elf.constData() + sections[sections[i].sh_link].sh_offset;
        const auto *symbols = reinterpret_cast<const Elf64_Sym *>(elf.constData() + sections[i].sh_offset);
        for (std::size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s) {
            const int binding = ELF64_ST_BIND(symbols[s].st_info);
            // Undefined symbols are imports, not exports. Weak definitions count as well as global
            // ones, because the loader can bind to both.
            if (symbols[s].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names << QString::fromLatin1(strings + symbols[s].st_name);
        }
    }
    // The order in the file is the linker's choice; sorting lets the test compare with an
    // alphabetical list.
    names.sort();
    return names;
}

// The UTF-8 login name of record n, distinct for each n. The non-ASCII part also puts the text
// conversion on the way to the service to the test.
QByteArray loginOf(int n)
{
    return "张工" + QByteArray::number(n);
}

} // namespace

// The test slots share one loaded library and one data folder, and so one store. Each of them
// therefore drains the table and releases its objects before the next begins: leftover rows would
// upset the row counts, and a live object would upset the unload check in cleanupTestCase.
class tst_PondrelLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportsExactlyTheFiveEntries();
    void recordsReachTheService();
    void failingEndpointKeepsRecordsUntilATwoHundred_data();
    void failingEndpointKeepsRecordsUntilATwoHundred();

private:
    // The main program's start: both objects, uploader at the double, registered, started.
    bool start(const QString &url, IRecordUserOperating **recorder, IUploadInfo **upload);
    // Writes records first to last, both included.
    void writeRecords(IRecordUserOperating *recorder, int first, int last);
    QByteArray expectedText(int n) const;
    int storedRows() const;

    QTemporaryDir m_data;
    void *m_library = nullptr;
    // Points into m_library, so it is valid only until cleanupTestCase closes the library.
    DllGetClassObjectFunction m_getClassObject = nullptr;
    // Read once by the test itself and used by expectedText, since the addresses are part of the
    // record text the library sends.
    char m_macAddresses[1024] = {};
};

void tst_PondrelLibrary::initTestCase()
{
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(m_data.isValid());
    // Set before the library is loaded, so that its store is created in the temporary folder and
    // not in the user's own data.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    const QString path = QCoreApplication::applicationDirPath() + '/' + platform::libraryFileName("Pondrel.dll");
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call. RTLD_LOCAL
    // keeps the library's symbols out of the global scope, so the entries have to be fetched with
    // dlsym.
    m_library = dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
    m_getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(m_library, "DllGetClassObject"));
    QVERIFY(m_getClassObject);
    QVERIFY(RecordImp::ReadMacAddresses(m_macAddresses, sizeof m_macAddresses));
}

void tst_PondrelLibrary::cleanupTestCase()
{
    using CanUnload = HRESULT (*)();
    // The handle is null when initTestCase failed before or at loading; then there is nothing to
    // unload.
    if (m_library) {
        QCOMPARE(reinterpret_cast<CanUnload>(dlsym(m_library, "DllCanUnloadNow"))(), S_OK);
        dlclose(m_library);
    }
}

void tst_PondrelLibrary::exportsExactlyTheFiveEntries()
{
    const QString path = QCoreApplication::applicationDirPath() + "/libPondrel.so";
    // An exact comparison: a symbol that leaks out of the library fails the test just as a missing
    // entry does. A file that cannot be read gives an empty list and fails too.
    QCOMPARE(exportedSymbols(path),
        QStringList(
            {"DllCanUnloadNow", "DllGetClassObject", "DllInstall", "DllRegisterServer", "DllUnregisterServer"}));
}

// Each step's result is checked before the next is taken, and the first failure returns false. On
// success the caller owns both objects and must release them.
bool tst_PondrelLibrary::start(const QString &url, IRecordUserOperating **recorder, IUploadInfo **upload)
{
    *recorder
        = createThrough<IRecordUserOperating>(m_getClassObject, CLSID_RecordUserOperating, IID_IRecordUserOperating);
    *upload = createThrough<IUploadInfo>(m_getClassObject, CLSID_UploadInfo, IID_IUploadInfo);
    if (!*recorder || !*upload)
        return false;
    long result = -1;
    BSTR address = bstr(url);
    (*upload)->setUrl(address, &result);
    SysFreeString(address);
    if (result != 0)
        return false;
    (*recorder)->UploadCallBack(*upload, &result);
    if (result != 0)
        return false;
    (*recorder)->InitResources(&result);
    if (result != 0)
        return false;
    (*recorder)->StartUpload();
    return true;
}

void tst_PondrelLibrary::writeRecords(IRecordUserOperating *recorder, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        BSTR login = bstr(QString::fromUtf8(loginOf(n)));
        BSTR function = bstr(QStringLiteral("新建工程"));
        BSTR product = bstr(QStringLiteral("YDK"));
        long result = -1;
        recorder->WriteRecord(login, function, nullptr, nullptr, nullptr, product, nullptr, &result);
        // A failure here leaves only this helper; the calling slot runs on, with the failure
        // recorded.
        QCOMPARE(result, 0L);
        SysFreeString(login);
        SysFreeString(function);
        SysFreeString(product);
    }
}

// Builds the text the service should receive. The fields, nulls included, must match those
// writeRecords passes, or the comparisons of bodies fail.
QByteArray tst_PondrelLibrary::expectedText(int n) const
{
    return QByteArray::fromStdString(RecordImp::RecordText(
        loginOf(n).constData(), "新建工程", nullptr, nullptr, nullptr, "YDK", nullptr, m_macAddresses));
}

int tst_PondrelLibrary::storedRows() const
{
    // The leading :: picks the support function, not this method. The last part of the
    // executable's path names the store: a program tst_x gives Pondrel/tst_x.db.
    return ::storedRows(m_data.path() + "/Pondrel/" + QCoreApplication::applicationFilePath().section('/', -1) + ".db");
}

void tst_PondrelLibrary::recordsReachTheService()
{
    RecordServiceDouble service;
    QVERIFY(service.isListening());
    // Must be set before start(), because the built-in uploaders probe this address when the
    // objects come up.
    qputenv("YDK_RECORD_SERVICE_URL", service.url().toUtf8());
    IRecordUserOperating *recorder = nullptr;
    IUploadInfo *upload = nullptr;
    QVERIFY(start(service.url(), &recorder, &upload));
    // The built-in uploaders of both objects and setUrl each probe once.
    QCOMPARE(service.getCount(), 3);

    writeRecords(recorder, 1, 12);
    QVERIFY(service.waitForPosts(12, 10000));
    // Polled separately from the posts: a post can have reached the service while its row is still
    // waiting to be deleted.
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(), 0, 10000);

    QList<QByteArray> bodies;
    for (const DoubleHttpRequest &post : service.posts()) {
        QCOMPARE(post.header("Content-Type"), QByteArray("text/plain;charset=utf-8"));
        bodies << post.body;
    }
    QCOMPARE(bodies.size(), 12);
    QCOMPARE(bodies.first(), expectedText(1));
    // The ten after the live upload went through the table, oldest first.
    QList<QByteArray> batch;
    for (int n = 2; n <= 11; ++n)
        batch << expectedText(n);
    // Record 12 is a live upload of its own and can land among the batch posts, so it is taken out
    // before the order is checked. What follows record 1 is then exactly records 2 to 11.
    bodies.removeOne(expectedText(12));
    QCOMPARE(bodies.mid(1), batch);

    upload->Release();
    // No UninitResources comes first here, unlike in the next test, so this run covers a recorder
    // ended by its release alone.
    recorder->Release();
    qunsetenv("YDK_RECORD_SERVICE_URL");
}

void tst_PondrelLibrary::failingEndpointKeepsRecordsUntilATwoHundred_data()
{
    QTest::addColumn<int>("status");
    // A server error and a client error must be treated alike: neither counts as delivery.
    QTest::newRow("500") << 500;
    QTest::newRow("404") << 404;
}

void tst_PondrelLibrary::failingEndpointKeepsRecordsUntilATwoHundred()
{
    QFETCH(int, status);
    RecordServiceDouble service;
    qputenv("YDK_RECORD_SERVICE_URL", service.url().toUtf8());
    service.setNormal({RecordServiceDouble::Reply::Status, status});
    IRecordUserOperating *recorder = nullptr;
    IUploadInfo *upload = nullptr;
    QVERIFY(start(service.url(), &recorder, &upload));

    // Two live attempts (records 1 and 12) fail; all twelve stay in the table.
    writeRecords(recorder, 1, 12);
    QVERIFY(service.waitForPosts(2, 10000));
    // A failed live upload starts no batch run, so the count settles at twelve with only two posts
    // made.
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(), 12, 10000);
    QCOMPARE(service.deliveredBodies().size(), 0);

    // Record 23 is the next live attempt; its success drains the table.
    service.setNormal({RecordServiceDouble::Reply::Status, 200});
    // Live attempts come eleven records apart, 1, 12 and 23, with ten stored in between. Stopping
    // at 22 would leave the table waiting for a trigger.
    writeRecords(recorder, 13, 23);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(), 0, 10000);
    // Only arrival matters here, so a set is enough: order and repeats are left out of the check.
    QSet<QByteArray> delivered;
    for (const QByteArray &body : service.deliveredBodies())
        delivered << body;
    for (int n = 1; n <= 23; ++n)
        QVERIFY2(delivered.contains(expectedText(n)), QByteArray::number(n));

    recorder->UninitResources();
    upload->Release();
    recorder->Release();
    qunsetenv("YDK_RECORD_SERVICE_URL");
}

// Supplies a QCoreApplication without a GUI, which applicationDirPath and applicationFilePath rely
// on, so the test needs no display.
QTEST_GUILESS_MAIN(tst_PondrelLibrary)
#include "tst_pondrellibrary.moc"
