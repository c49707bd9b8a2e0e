// An update killed while it is put in place: a child process unpacks the package and kills
// itself at each step of the commit in turn (every rename, the record's own write), the next
// start ends it, and the folder, read through the file system, holds every old file or every new
// one, never a mix, and nothing else. Also: a damaged record deletes nothing, and a package that
// fails after the moves began leaves the folder as it was.
#include "CommitFixture.h"
#include "GLog.h"
#include "GZip.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace committest;
using namespace packagetest;

namespace QTest {
template<> char *toString(const Listing &files)
{
    QByteArray text;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        text += file.key().toUtf8() + "=" + file.value().left(24) + "; ";
    return qstrdup(text.constData());
}
} // namespace QTest

class tst_UnpackCommit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void killedCommitEndsWhole_data();
    void killedCommitEndsWhole();
    void folderInUseIsLeftAlone();
    void damagedRecordDeletesNothing_data();
    void damagedRecordDeletesNothing();
    void failureAfterTheMovesBeganPutsBack();
    void killedRollBackEndsWhole_data();
    void killedRollBackEndsWhole();
    void cleanup();

private:
    QString target() const { return m_dir->path() + "/updates/2.0"; }
    QString documents() const { return m_dir->path() + "/documents"; }
    QByteArray log() const;
    // The old version in the folder, the packages beside it.
    bool prepare();
    // The child killed at step (rename: which move); true when it died there.
    bool killAt(const QString &step, int rename);
    // A package that fails after its first moves, at "other/setup.exe": on another disk for root,
    // in a folder closed to writing otherwise. Empty when that cannot be made.
    QString prepareFailing();
    QString other() const { return target() + "/other"; }
    bool m_mounted = false;

    QScopedPointer<QTemporaryDir> m_dir;
    Helper m_helper;
};

void tst_UnpackCommit::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(QDir().mkpath(documents()));
    qputenv("YDK_COMMON_DOCUMENTS_DIR", QFile::encodeName(documents()));
    m_helper = Helper {UNPACK_HELPER, documents()};
}

QByteArray tst_UnpackCommit::log() const
{
    QFile file(QString::fromStdString(hopvane::logFilePath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool tst_UnpackCommit::prepare()
{
    return QDir().mkpath(target()) && writeListing(target(), oldVersion())
        && writeZip(m_dir->path() + "/new.zip", newPackage())
        && writeZip(m_dir->path() + "/other.zip", {{"other.txt", "other", 0644}});
}

bool tst_UnpackCommit::killAt(const QString &step, int rename)
{
    return m_helper.unpack(m_dir->path() + "/new.zip", target(), step, rename) && m_helper.killed;
}

void tst_UnpackCommit::killedCommitEndsWhole_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("rename");
    QTest::addColumn<QString>("restart"); // "updater start" or "next unpack" (of another package)
    QTest::addColumn<bool>("allNew");
    for (const QString restart : {"updater start", "next unpack"}) {
        const auto row = [&restart](const QString &name) -> QTestData & {
            return QTest::newRow(qPrintable(name + ", then " + restart));
        };
        // Before the record is whole nothing has moved: the staging folder and the torn record go.
        row("all staged, no record") << "staged" << 0 << restart << false;
        row("record half written") << "journal-half" << 0 << restart << false;
        row("record written, nothing moved") << "journal" << 0 << restart << true;
        for (int rename = 0; rename < kRenames; ++rename)
            row(QStringLiteral("before rename %1").arg(rename)) << "rename" << rename << restart << true;
        row("every file moved, record kept") << "renamed" << 0 << restart << true;
        row("record removed, staging kept") << "journal-removed" << 0 << restart << true;
    }
}

void tst_UnpackCommit::killedCommitEndsWhole()
{
    QFETCH(QString, step);
    QFETCH(int, rename);
    QFETCH(QString, restart);
    QFETCH(bool, allNew);
    QVERIFY(prepare());
    QVERIFY2(killAt(step, rename), "the child did not die at its step");
    Listing expected = allNew ? newVersion() : oldVersion();
    QVERIFY(listing(target()) != expected);
    if (restart == "updater start") {
        QVERIFY(m_helper.recover());
        QCOMPARE(m_helper.exitCode, 0);
    } else {
        QVERIFY(m_helper.unpack(m_dir->path() + "/other.zip", target()));
        QCOMPARE(m_helper.exitCode, 0);
        expected.insert("other.txt", "other");
    }
    QCOMPARE(listing(target()), expected);
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (step == "rename" || step == "renamed" || step == "journal")
        QVERIFY(log().contains("interrupted update finished"));
}

// The program's start while an updater unpacks into the folder (which holds the folder's lock
// as long as it works there): the start leaves the folder and its registration alone, and ends
// the commit only once the folder is free.
void tst_UnpackCommit::folderInUseIsLeftAlone()
{
    QVERIFY(prepare());
    QVERIFY(killAt("rename", 3));
    const Listing killed = listing(target());
    const int held = ::open(QFile::encodeName(target()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(held >= 0);
    auto release = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), killed);
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files).size(), 1);
    release.dismiss();
    ::close(held);
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), newVersion());
}

void tst_UnpackCommit::damagedRecordDeletesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("one byte changed") << "byte";
    QTest::newRow("emptied") << "empty";
}

// A record that cannot be read could name any state: nothing is moved or deleted, neither at
// the start nor by the next unpacking, and the log says so.
void tst_UnpackCommit::damagedRecordDeletesNothing()
{
    QFETCH(QString, damage);
    QVERIFY(prepare());
    QVERIFY(killAt("rename", 3));
    QFile record(target() + "/.hopvane-commit");
    QVERIFY(record.open(QIODevice::ReadWrite));
    QByteArray bytes = record.readAll();
    QVERIFY(bytes.startsWith("hopvane-commit 1\n"));
    if (damage == "cut")
        bytes.chop(10);
    else if (damage == "byte")
        bytes[bytes.indexOf("file ") + 5] = bytes.at(bytes.indexOf("file ") + 5) == '1' ? '2' : '1';
    else
        bytes.clear();
    QVERIFY(record.resize(0) && record.seek(0));
    QCOMPARE(record.write(bytes), qint64(bytes.size()));
    record.close();
    const Listing before = listing(target());

    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), before);
    QVERIFY(log().contains("GLOG_ERROR"));
    QVERIFY(log().contains("record of an interrupted update damaged, nothing deleted"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files).size(), 1);

    QVERIFY(m_helper.unpack(m_dir->path() + "/other.zip", target()));
    QCOMPARE(m_helper.exitCode, 1);
    QCOMPARE(listing(target()), before);
}

void tst_UnpackCommit::cleanup()
{
    if (m_mounted)
        QProcess::execute("umount", {other()});
    m_mounted = false;
    QFile::setPermissions(other(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString tst_UnpackCommit::prepareFailing()
{
    if (!prepare() || !QDir().mkpath(other()))
        return {};
    if (::geteuid() == 0) {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", other()}) != 0)
            return {};
        m_mounted = true;
    }
    if (!writeListing(other(), {{"setup.exe", "old installer there"}}))
        return {};
    if (!m_mounted && !QFile::setPermissions(other(), QFile::ReadOwner | QFile::ExeOwner))
        return {};
    std::vector<Entry> entries = newPackage();
    entries.push_back({"other/setup.exe", "new installer there", 0755});
    const QString zip = m_dir->path() + "/failing.zip";
    return writeZip(zip, entries) ? zip : QString();
}

// A file that cannot take its place although it passed the checks fails the package after
// earlier files moved: the files they replaced go back and the folder is exactly as before.
void tst_UnpackCommit::failureAfterTheMovesBeganPutsBack()
{
    const QString failing = prepareFailing();
    if (failing.isEmpty())
        QSKIP("no disk or folder to fail on (mount rights)");
    const Listing before = listing(target());
    hopvane::GZip zip(failing.toStdWString());
    QVERIFY(!zip.unzipFile(QFile::encodeName(target()).toStdString()));
    QVERIFY(zip.refusal().empty());
    QCOMPARE(listing(target()), before);
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackCommit::killedRollBackEndsWhole_data()
{
    QTest::addColumn<int>("restore"); // the step of the roll-back the child dies at
    // Back in reverse: new.txt removed, setup.exe and its original, sub/a.txt, old.txt.
    for (int restore = 0; restore < 4; ++restore)
        QTest::addRow("before roll-back step %d", restore) << restore;
}

// Killed while it puts the old files back, the failed package is rolled back by the next
// start, however far the roll-back got (a roll forward would fail at the same file again).
void tst_UnpackCommit::killedRollBackEndsWhole()
{
    QFETCH(int, restore);
    const QString failing = prepareFailing();
    if (failing.isEmpty())
        QSKIP("no disk or folder to fail on (mount rights)");
    const Listing before = listing(target());
    QVERIFY(m_helper.unpack(failing, target(), "restore", restore));
    QVERIFY2(m_helper.killed, "the child did not die at its step");
    QVERIFY(listing(target()) != before);
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), before);
    QVERIFY(log().contains("interrupted update rolled back"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_UnpackCommit)
#include "tst_unpackcommit.moc"
