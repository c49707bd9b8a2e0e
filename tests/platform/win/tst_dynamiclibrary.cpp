/*
 * Checks the library loader against a small probe library and against names that must fail to
 * load. One test calls an export of the probe through a typed pointer, a data-driven one tries
 * names that are no library, and the last follows the process-wide loaded state through unload,
 * reload and destruction. No loader object is shared, but the last test needs the probe to be
 * unloaded when it starts, so the earlier ones must release it when they end.
 */
#include "DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_DynamicLibrary : public QObject
{
    Q_OBJECT
private slots:
    void loadsAndFindsExports();
    void refusesWhatIsNoLibrary_data();
    void refusesWhatIsNoLibrary();
    void unloadGivesTheLibraryUp();
};

void tst_DynamicLibrary::loadsAndFindsExports()
{
    platform::DynamicLibrary library;
    QVERIFY2(library.load(PROBE_LIBRARY), library.errorText().c_str());
    QVERIFY(library.isLoaded());
    const auto answer = library.function<int (*)()>("probeAnswer");
    QVERIFY(answer);
    QCOMPARE(answer(), 42);
    QVERIFY(!library.symbol("DllGetClassObject"));
}

void tst_DynamicLibrary::refusesWhatIsNoLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents"); // empty: no file is made
    QTest::newRow("missing file") << "libMissing.so" << QByteArray();
    QTest::newRow("text file") << "libText.so" << QByteArray("not a library\n");
    // A bare name means a file in the current folder, never one of the system's libraries.
    QTest::newRow("bare system name") << "libc.so.6" << QByteArray();
}

void tst_DynamicLibrary::refusesWhatIsNoLibrary()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    // The names are relative, so in this empty folder libc.so.6 could only load through the
    // system's search path.
    QDir::setCurrent(folder.path());
    if (!contents.isEmpty()) {
        // The end of the block closes the file, which flushes its text to disk before the load.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    platform::DynamicLibrary library;
    const bool loaded = library.load(name.toStdString());
    // Restored before the results are checked, because a failing QVERIFY returns at once and would
    // leave later tests in a deleted folder.
    QDir::setCurrent(previous);
    QVERIFY(!loaded);
    QVERIFY(!library.isLoaded());
    QVERIFY(!library.errorText().empty());
    QVERIFY(!library.symbol("probeAnswer"));
}

void tst_DynamicLibrary::unloadGivesTheLibraryUp()
{
    const std::string fileName = QFileInfo(PROBE_LIBRARY).fileName().toStdString();
    QVERIFY(!platform::DynamicLibrary::isLoadedInProcess(fileName));
    {
        platform::DynamicLibrary library;
        QVERIFY(library.load(PROBE_LIBRARY));
        QVERIFY(platform::DynamicLibrary::isLoadedInProcess(fileName));
        library.unload();
        QVERIFY(!library.isLoaded());
        QVERIFY(!library.symbol("probeAnswer"));
        QVERIFY(!platform::DynamicLibrary::isLoadedInProcess(fileName));
        // The same object must be usable again after unload.
        QVERIFY(library.load(PROBE_LIBRARY));
    }
    // The destructor unloads what is still held.
    QVERIFY(!platform::DynamicLibrary::isLoadedInProcess(fileName));
}

QTEST_GUILESS_MAIN(tst_DynamicLibrary)
#include "tst_dynamiclibrary.moc"
