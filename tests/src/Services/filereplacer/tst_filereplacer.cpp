/*
 * Checks what YDKFileReplacer::replace() returns and leaves on disk when it succeeds, when the old
 * file cannot be replaced and when the new bytes cannot be written. init() gives every row an
 * empty scratch folder, and cleanup() clears the rename function a row may have swapped in. Each
 * row describes its start state in words, and the test then compares the result, the target's
 * bytes and the rest of the folder.
 */
#include "YDKFileReplacer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A folder cannot be opened for reading either, so "<missing>" is also what the "target is a
// folder" row gets.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the name. The array is indexed by the enum value, so both need the
// same order; QtTest frees the text with delete[], hence qstrdup().
template<> char *toString(const YDKFileReplacer::Result &result)
{
    static const char *names[] = {"Replaced", "OldFileKept", "WriteFailed"};
    return qstrdup(names[result]);
}
} // namespace QTest

class tst_FileReplacer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void replace_data();
    void replace();
    void failedWriteKeepsOldFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileReplacer::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_FileReplacer::cleanup()
{
    YDKFileReplacer::setRenameFunction({});
}

// The setup words are searched as substrings, so none may contain another. "old read-only" writes
// the old file first and then takes its write permission away.
void tst_FileReplacer::replace_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("target"); // below the scratch folder
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("after");
    const QByteArray fresh = "fresh bytes";
    const QByteArray old = "old bytes";
    QTest::newRow("new file") << ""
                              << "t.ydk" << int(YDKFileReplacer::Replaced) << fresh;
    QTest::newRow("over a writable file") << "old"
                                          << "t.ydk" << int(YDKFileReplacer::Replaced) << fresh;
    QTest::newRow("over a read-only file") << "old read-only"
                                           << "t.ydk" << int(YDKFileReplacer::OldFileKept) << old;
    QTest::newRow("old file cannot be removed") << "old refuse-rename"
                                                << "t.ydk" << int(YDKFileReplacer::OldFileKept) << old;
    // With the same refused rename, an old file gives OldFileKept, and no old file gives
    // WriteFailed.
    QTest::newRow("rename refused, no old file")
        << "refuse-rename"
        << "t.ydk" << int(YDKFileReplacer::WriteFailed) << QByteArray("<missing>");
    QTest::newRow("missing folder") << ""
                                    << "nope/t.ydk" << int(YDKFileReplacer::WriteFailed) << QByteArray("<missing>");
    // Even root cannot create a file below a regular file.
    QTest::newRow("parent is a file") << "plain-file"
                                      << "plain/t.ydk" << int(YDKFileReplacer::WriteFailed) << QByteArray("<missing>");
    QTest::newRow("target is a folder") << "directory"
                                        << "t.ydk" << int(YDKFileReplacer::WriteFailed) << QByteArray("<missing>");
}

void tst_FileReplacer::replace()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(int, result);
    QFETCH(QByteArray, after);
    const QString path = m_dir->filePath(target);
    if (setup.contains("old"))
        writeFile(path, "old bytes");
    if (setup.contains("read-only"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (setup.contains("refuse-rename"))
        YDKFileReplacer::setRenameFunction([](const QString &, const QString &) { return false; });
    if (setup.contains("plain-file"))
        writeFile(m_dir->filePath("plain"), "x");
    if (setup.contains("directory"))
        QVERIFY(QDir(m_dir->path()).mkdir(target));

    QCOMPARE(YDKFileReplacer::replace(path, "fresh bytes"), YDKFileReplacer::Result(result));
    QCOMPARE(contents(path), after);
    // No temporary file is left behind, whatever happened.
    QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeAll("t.ydk");
    entries.removeAll("plain");
    QCOMPARE(entries, QStringList());
    // A file that arrives by way of a temporary one could keep owner-only access, so others must
    // be able to read it.
    if (result == YDKFileReplacer::Replaced)
        QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

void tst_FileReplacer::failedWriteKeepsOldFile()
{
    // A file-size limit makes the write fail even for root, as a full disk would.
    const QString path = m_dir->filePath("t.ydk");
    writeFile(path, "old bytes");
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // The 65536 bytes written below exceed this limit 16 times. Only the soft limit drops, so it
    // can be raised again without privileges.
    limit.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const YDKFileReplacer::Result result = YDKFileReplacer::replace(path, QByteArray(64 * 1024, 'x'));
    // Limit and handler are restored before the comparisons, because a failing QCOMPARE returns at
    // once and would leave them set for the rest of the process.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    QCOMPARE(result, YDKFileReplacer::WriteFailed);
    QCOMPARE(contents(path), QByteArray("old bytes"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"t.ydk"});
}

QTEST_GUILESS_MAIN(tst_FileReplacer)
#include "tst_filereplacer.moc"
