// A commit record with a valid checksum whose file line names a place outside the target folder
// (planted, or written by a faulty updater): the start of the next unpacking refuses it as
// damaged and moves nothing, so no file outside the folder is replaced. A record whose names stay
// inside is ended as usual, which shows the planted records are otherwise sound.
#include "UnpackCommit.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include <sys/stat.h>

namespace {

// The record's checksum, computed here on its own: 64-bit FNV-1a of every line before "end".
std::string checksum(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return digits;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char kStaging[] = ".hopvane-unpack-Ab12Cd";

} // namespace

class tst_CommitRecord : public QObject
{
    Q_OBJECT
private slots:
    void fileLineNames_data();
    void fileLineNames();
};

void tst_CommitRecord::fileLineNames_data()
{
    QTest::addColumn<QString>("name"); // %1: the test's folder (absolute)
    QTest::addColumn<bool>("inside");
    QTest::newRow("a name inside") << "inside.txt" << true;
    QTest::newRow("climbing out") << "../victim.txt" << false;
    QTest::newRow("climbing out below a folder") << "sub/../../victim.txt" << false;
    QTest::newRow("climbing out with backslashes") << "sub\\..\\..\\victim.txt" << false;
    QTest::newRow("absolute") << "%1/victim.txt" << false;
}

void tst_CommitRecord::fileLineNames()
{
    QFETCH(QString, name);
    QFETCH(bool, inside);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString documents = base.filePath("documents");
    const QString folder = base.filePath("target");
    QVERIFY(QDir().mkpath(documents) && QDir().mkpath(folder + "/sub"));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    qputenv("YDK_COMMON_DOCUMENTS_DIR", QFile::encodeName(documents));
    auto unset = qScopeGuard([] { qunsetenv("YDK_COMMON_DOCUMENTS_DIR"); });
    const QString victim = base.filePath("victim.txt");
    QVERIFY(writeFile(victim, "the user's own file"));

    // A commit killed before its first move: the staged file and the record naming its place.
    const QString staging = folder + '/' + kStaging;
    QVERIFY(QDir().mkdir(staging));
    QVERIFY(::chmod(QFile::encodeName(staging).constData(), 0700) == 0);
    QVERIFY(writeFile(staging + "/0", "planted"));
    struct stat staged;
    QVERIFY(::stat(QFile::encodeName(staging + "/0").constData(), &staged) == 0);
    const std::string target = QString(name).replace("%1", base.path()).toStdString();
    const std::string body = std::string("hopvane-commit 1\nstaging ") + kStaging + "\nfile "
        + std::to_string(staged.st_size) + ' ' + std::to_string(staged.st_ino) + ' ' + target + '\n';
    QVERIFY(writeFile(folder + "/.hopvane-commit", QByteArray::fromStdString(body + "end " + checksum(body) + '\n')));

    hopvane::UnpackTransaction unpacking(folder.toStdString());
    const bool begun = unpacking.begin();
    QCOMPARE(fileBytes(victim), QByteArray("the user's own file"));
    if (inside) {
        QVERIFY(begun);
        QCOMPARE(unpacking.recovery(), hopvane::CommitRecovery::Finished);
        QCOMPARE(fileBytes(folder + "/inside.txt"), QByteArray("planted"));
        return;
    }
    QVERIFY(!begun);
    QCOMPARE(unpacking.recovery(), hopvane::CommitRecovery::Damaged);
    // Nothing moved: the staged file and the record stay for the user to see.
    QCOMPARE(fileBytes(staging + "/0"), QByteArray("planted"));
    QVERIFY(QFile::exists(folder + "/.hopvane-commit"));
}

QTEST_GUILESS_MAIN(tst_CommitRecord)
#include "tst_commitrecord.moc"
