// An update killed while it is put in place: a child process unpacks the package and kills
// itself at each step of the commit in turn (every rename, the record's own write), the next
// start ends it, and the folder, read through the file system, holds every old file or every new
// one, never a mix, and nothing else. Also: a damaged copy of the record is ended from the other
// and two damaged copies delete nothing, a package that fails after the moves began leaves the
// folder as it was, and nothing another account planted is acted on or followed.
#include "CommitFixture.h"
#include "GLog.h"
#include "GZip.h"
#include "TrustedFolder.h"
#include "UnpackCommit.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace committest;
using namespace packagetest;

namespace {
// A commit record as the updater writes it, with its checksum.
QByteArray recordText(const QByteArray &staging, const QList<QByteArray> &fileLines)
{
    QByteArray text = "hopvane-commit 1\nstaging " + staging + "\n";
    for (const QByteArray &line : fileLines)
        text += "file " + line + "\n";
    quint64 hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= uchar(c);
        hash *= 1099511628211ull;
    }
    return text + "end " + QByteArray::number(hash, 16).rightJustified(16, '0') + "\n";
}

bool writeFile(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written = fd >= 0 && ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return fd >= 0 && ::close(fd) == 0 && written;
}

QByteArray fileLine(const QByteArray &path, const QByteArray &target)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return {};
    return QByteArray::number(qulonglong(info.st_size)) + ' ' + QByteArray::number(qulonglong(info.st_ino)) + ' '
        + target;
}

// What an interrupted commit of another user could leave in folder: "replacing": a link "sub"
// to the victim's folder, a staging folder with one file, and a record that puts that file in the
// place of the victim's "precious.txt"; "deleting": the same, but the record names the victim's
// "config.ini" as a new file of a commit that lost another one, so that a roll-back removes it;
// "deleting here": only a record that names the folder's own "mine.txt" so; "outside": a record
// with a name outside the folder; "staging only": a staging folder without a record; "nothing":
// nothing.
bool plantCommit(const QByteArray &folder, const QByteArray &victim, const QByteArray &how)
{
    if (how == "nothing")
        return true;
    const QByteArray staging = ".hopvane-unpack-planted";
    QList<QByteArray> files;
    if (how == "deleting here") {
        files << fileLine(folder + "/mine.txt", "mine.txt") << "1 1 gone.txt";
    } else if (how == "staging only") {
        return ::mkdir(QByteArray(folder + "/" + staging).constData(), 0777) == 0
            && writeFile(folder + "/" + staging + "/0", "theirs");
    } else {
        if (::symlink(victim.constData(), QByteArray(folder + "/sub").constData()) != 0
            || ::mkdir(QByteArray(folder + "/" + staging).constData(), 0777) != 0
            || !writeFile(folder + "/" + staging + "/0", "planted over the victim's file"))
            return false;
        if (how == "replacing")
            files << fileLine(folder + "/" + staging + "/0", "sub/precious.txt");
        else if (how == "deleting")
            files << fileLine(victim + "/config.ini", "sub/config.ini") << "1 1 gone.txt";
        else if (how == "outside")
            files << fileLine(folder + "/" + staging + "/0", "../outside.txt");
    }
    return !files.isEmpty() && !files.contains(QByteArray())
        && writeFile(folder + "/.hopvane-commit", recordText(staging, files));
}

// Runs the helper on run ("unpack", zip, folder, or "recover") killed at the n-th step of a
// commit or of its ending it reaches (from 0); true with the step it died at in reached ("rename
// 3"), empty when it ran through and ended well; false with why otherwise. The helper is a
// program of its own: a forked copy of this threaded test could stop on a lock another thread
// held at the fork.
bool killedAtStep(const Helper &helper, int n, const QStringList &run, QByteArray *reached, QString *why)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("YDK_COMMON_DOCUMENTS_DIR", helper.documents);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(helper.program, QStringList(run) << "at" << QString::number(n));
    // A ceiling for a hang: a step takes milliseconds.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        *why = run.join(' ') + ", to die at step " + QString::number(n) + ": " + process.errorString();
        return false;
    }
    *reached = process.readAllStandardOutput().trimmed();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && reached->isEmpty())
        return true;
    if (process.exitStatus() == QProcess::CrashExit && !reached->isEmpty())
        return true;
    *why = run.join(' ') + ", to die at step " + QString::number(n) + ": "
        + (process.exitStatus() == QProcess::CrashExit ? QString("killed elsewhere")
                                                       : "exit code " + QString::number(process.exitCode()));
    return false;
}

// The child that plants as the account "nobody": this test run again (a program of its own, as
// above) with these arguments first.
constexpr char kPlantAsNobody[] = "--plant-as-nobody";

// Plants how in folder (made first by nobody when theirs) as nobody; true when it succeeded.
// Runs before the test's application object is made.
bool plantAsNobody(const QByteArray &folder, const QByteArray &victim, const QByteArray &how, bool theirs)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
        && (!theirs || (::mkdir(folder.constData(), 0777) == 0 && ::chmod(folder.constData(), 0777) == 0))
        && plantCommit(folder, victim, how);
}

// Runs plantAsNobody in a child; true when it succeeded.
bool asNobody(const QString &folder, const QString &victim, const QString &how, bool theirs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(),
        {kPlantAsNobody, folder, victim, how, theirs ? QStringLiteral("theirs") : QStringLiteral("ours")});
    // A ceiling for a hang: planting takes milliseconds.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

class tst_UnpackCommit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void killedCommitEndsWhole_data();
    void killedCommitEndsWhole();
    void everyKillOfCommitAndEndingEndsWhole();
    void folderInUseIsLeftAlone();
    void damagedRecordDeletesNothing_data();
    void damagedRecordDeletesNothing();
    void failureAfterTheMovesBeganPutsBack();
    void killedRollBackEndsWhole_data();
    void killedRollBackEndsWhole();
    void killedThenLaterMoveFailsRollsBackWhole_data();
    void killedThenLaterMoveFailsRollsBackWhole();
    void killedClosingLeavesNothingBehind_data();
    void killedClosingLeavesNothingBehind();
    void finishedCommitIsNeverUndone_data();
    void finishedCommitIsNeverUndone();
    void originalIsNeverSetAsideTwice();
    void noRollBackWithoutTheOriginals_data();
    void noRollBackWithoutTheOriginals();
    void damagedRecordIsEndedFromItsCopy_data();
    void damagedRecordIsEndedFromItsCopy();
    void linkInANameIsNotFollowed_data();
    void linkInANameIsNotFollowed();
    void othersFolderIsRefused_data();
    void othersFolderIsRefused();
    void madeFoldersAreClosedToOthers();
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
    QString docs() const { return target() + "/docs"; }
    QString victim() const { return m_dir->path() + "/victim"; }
    Listing victimFiles() const { return {{"precious.txt", "the victim's own"}, {"config.ini", "settings"}}; }
    bool m_mounted = false;
    bool m_docsBound = false;

    QScopedPointer<QTemporaryDir> m_dir;
    Helper m_helper;
};

void tst_UnpackCommit::init()
{
    m_dir.reset(new QTemporaryDir);
    // Every road here goes through the updater's folder rule; where the rule refuses the folder the
    // test runs in, each would go elsewhere and every wait for its files would run to its end.
    const platform::TrustedFolder place
        = platform::openTrustedFolder(QFile::encodeName(m_dir->path()).toStdString(), false);
    QVERIFY2(place.trusted(), ("the updater's folder rule refuses the test's folder: " + place.refusal).c_str());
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

// The commit killed at every step it reaches, in turn, then the next start's ending of it killed
// at every step that ending reaches, then a start that runs through: the folder holds every old
// file or every new one and nothing of the commit, and a commit that moved no file is never said
// to have ended (the program would tell the user its new files were changed since). The
// ending's kills include those while it removes the staged files of a commit killed before its
// record in the folder was whole, whose copy in the registration stood already.
void tst_UnpackCommit::everyKillOfCommitAndEndingEndsWhole()
{
    // Steps of the commit before its record in the folder is whole: all old afterwards.
    const QList<QByteArray> beforeRecord {"staging", "flushed", "staged", "journal-half"};
    // Hundreds of commits flush thousands of times: in memory, where root can mount it.
    bool inMemory = ::geteuid() == 0
        && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16m,mode=0700", "tmpfs", m_dir->path()}) == 0;
    auto unmount = qScopeGuard([&] {
        if (inMemory)
            QProcess::execute("umount", {m_dir->path()});
    });
    const QString package = m_dir->path() + "/new.zip";
    int cases = 0;
    int unbegunKilledWhileRemoving = 0;
    QSet<QByteArray> commitSteps;
    bool commitRanThrough = false;
    for (int commitCall = 0; !commitRanThrough; ++commitCall) {
        QVERIFY2(commitCall < 200, "the commit reaches no end of steps");
        bool endingRanThrough = false;
        for (int endingCall = 0; !endingRanThrough; ++endingCall) {
            QVERIFY2(endingCall < 200, "the ending reaches no end of steps");
            QVERIFY(QDir(target()).removeRecursively() && QDir(documents()).removeRecursively());
            QVERIFY(QDir().mkpath(documents()) && QDir().mkpath(target()) && writeListing(target(), oldVersion()));
            if (!QFile::exists(package))
                QVERIFY(writeZip(package, newPackage()));
            QByteArray commitStep;
            QString why;
            QVERIFY2(
                killedAtStep(m_helper, commitCall, {"unpack", package, target()}, &commitStep, &why), qPrintable(why));
            if (commitStep.isEmpty()) {
                QCOMPARE(listing(target()), newVersion());
                commitRanThrough = true;
                break;
            }
            const bool allNew = !beforeRecord.contains(commitStep.split(' ').first());
            commitSteps.insert(commitStep);

            QByteArray endingStep;
            QVERIFY2(killedAtStep(m_helper, endingCall, {"recover"}, &endingStep, &why), qPrintable(why));
            endingRanThrough = endingStep.isEmpty();
            if (endingRanThrough)
                endingStep = "none";
            // The next start, not killed.
            QByteArray restarted;
            QVERIFY2(killedAtStep(m_helper, -1, {"recover"}, &restarted, &why), qPrintable(why));
            QCOMPARE(restarted, QByteArray());
            ++cases;
            const QByteArray what = "commit killed at " + commitStep + ", its ending at " + endingStep;
            QVERIFY2(listing(target()) == (allNew ? newVersion() : oldVersion()), what.constData());
            QVERIFY2(
                QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden).isEmpty(), what.constData());
            QVERIFY2(!log().contains("update ended, but new files changed since"), what.constData());
            if (!allNew)
                QVERIFY2(!log().contains("interrupted update finished"), what.constData());
            if (!allNew && endingStep.startsWith("removing"))
                ++unbegunKilledWhileRemoving;
        }
    }
    qInfo("%d commit kills, %d cases with its ending killed or not", int(commitSteps.size()), cases);
    // Every step of the commit was reached: each of its moves, the record and the closing.
    for (int rename = 0; rename < kRenames; ++rename)
        QVERIFY(commitSteps.contains("rename " + QByteArray::number(rename)));
    for (const QByteArray step :
        {"journal-half 0", "journal 0", "renamed 0", "journal-removed 0", "journal-removed 1", "removing 0"})
        QVERIFY2(commitSteps.contains(step), step.constData());
    QVERIFY(unbegunKilledWhileRemoving > 0);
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

// Damages the record that starts at from in bytes: cut short, one byte of its first file line
// changed, or emptied.
static void damageRecord(QByteArray &bytes, const QString &damage, int from)
{
    const int file = bytes.indexOf("file ", from) + 5;
    if (damage == "cut")
        bytes.chop(10);
    else if (damage == "byte")
        bytes[file] = bytes.at(file) == '1' ? '2' : '1';
    else
        bytes.truncate(from);
}

static bool damageFile(const QString &path, const QString &damage, bool afterFirstLine)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int from = afterFirstLine ? bytes.indexOf('\n') + 1 : 0;
    if (!bytes.mid(from).startsWith("hopvane-commit 1\n"))
        return false;
    damageRecord(bytes, damage, from);
    return file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size();
}

void tst_UnpackCommit::damagedRecordDeletesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("one byte changed") << "byte";
    QTest::newRow("emptied") << "empty";
}

// Both copies of the record cannot be read, so they could name any state: nothing is moved or
// deleted, neither at the start nor by the next unpacking; the log says so, the user is told
// which folder and what to do, and once told, the start no longer reports it.
void tst_UnpackCommit::damagedRecordDeletesNothing()
{
    QFETCH(QString, damage);
    QVERIFY(prepare());
    QVERIFY(killAt("rename", 3));
    const QStringList registered = QDir(registrations(documents())).entryList(QDir::Files);
    QCOMPARE(registered.size(), 1);
    QVERIFY(damageFile(target() + "/.hopvane-commit", damage, false));
    QVERIFY(damageFile(registrations(documents()) + '/' + registered.first(), damage, true));
    const Listing before = listing(target());

    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), before);
    QVERIFY(log().contains("GLOG_ERROR"));
    QVERIFY(log().contains("record of an interrupted update damaged, nothing deleted"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files).size(), 1);

    QVERIFY(m_helper.unpack(m_dir->path() + "/other.zip", target()));
    QCOMPARE(m_helper.exitCode, 1);
    QCOMPARE(listing(target()), before);

    hopvane::GZip zip(QString(m_dir->path() + "/other.zip").toStdWString());
    QVERIFY(!zip.unzipFile(QFile::encodeName(target()).toStdString()));
    const QString refusal = QString::fromStdWString(zip.folderRefusal());
    QVERIFY2(refusal.contains(target()) && refusal.contains(QStringLiteral("删除")), qPrintable(refusal));

    const std::vector<hopvane::FolderRecovery> recovered = hopvane::recoverInterruptedCommits();
    QCOMPARE(recovered.size(), size_t(1));
    QCOMPARE(recovered.front().outcome, hopvane::CommitRecovery::Damaged);
    QVERIFY(QString::fromStdString(recovered.front().reason).contains(target()));
    hopvane::leaveInterruptedCommit(recovered.front().folder);
    QVERIFY(hopvane::recoverInterruptedCommits().empty());
    QCOMPARE(listing(target()), before);
}

void tst_UnpackCommit::cleanup()
{
    if (m_mounted)
        QProcess::execute("umount", {other()});
    m_mounted = false;
    if (m_docsBound)
        QProcess::execute("umount", {docs()});
    m_docsBound = false;
    QFile::setPermissions(other(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(docs(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

void tst_UnpackCommit::killedThenLaterMoveFailsRollsBackWhole_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("rename");
    QTest::addColumn<QString>("failure");
    // Moves: old.txt 0 and 1, sub/a.txt 2, setup.exe 3 and 4, new.txt 5, docs/readme.txt 6 and 7.
    // Each failure is made before the next start, at a file whose moves had not begun.
    const QString closed = ::geteuid() == 0 ? "docs read-only mount" : "docs closed to writing";
    QTest::newRow("record written, folder in the way of new.txt") << "journal" << 0 << "folder in the way";
    QTest::newRow(qPrintable("record written, " + closed)) << "journal" << 0 << closed;
    for (int rename = 0; rename <= 6; ++rename) {
        if (rename <= 5) {
            QTest::addRow("before rename %d, folder in the way of new.txt", rename)
                << "rename" << rename << "folder in the way";
        }
        QTest::addRow("before rename %d, %s", rename, qPrintable(closed)) << "rename" << rename << closed;
    }
}

// The next start finds every new file and rolls forward, which fails at a later file: it rolls
// back, and every original the roll forward had moved aside goes back. All old, and the log says
// so.
void tst_UnpackCommit::killedThenLaterMoveFailsRollsBackWhole()
{
    QFETCH(QString, step);
    QFETCH(int, rename);
    QFETCH(QString, failure);
    Listing old = oldVersion();
    old.insert("docs", "<folder>");
    old.insert("docs/readme.txt", "old readme");
    std::vector<Entry> package = newPackage();
    package.push_back({"docs/readme.txt", "new readme", 0644});
    QVERIFY(QDir().mkpath(target()) && writeListing(target(), old));
    QVERIFY(writeZip(m_dir->path() + "/docs.zip", package));
    QVERIFY(m_helper.unpack(m_dir->path() + "/docs.zip", target(), step, rename));
    QVERIFY2(m_helper.killed, "the child did not die at its step");

    if (failure == "folder in the way") {
        QVERIFY(QDir().mkpath(target() + "/new.txt") && writeListing(target(), {{"new.txt/mine", "mine"}}));
        old.insert("new.txt", "<folder>");
        old.insert("new.txt/mine", "mine");
    } else if (failure == "docs read-only mount") {
        QCOMPARE(QProcess::execute("mount", {"--bind", docs(), docs()}), 0);
        m_docsBound = true;
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro,bind", docs()}), 0);
    } else {
        QVERIFY(QFile::setPermissions(docs(), QFile::ReadOwner | QFile::ExeOwner));
    }
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), old);
    QVERIFY(log().contains("interrupted update rolled back"));
    QVERIFY(!log().contains("interrupted update finished"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackCommit::killedClosingLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("killedIn"); // "commit" or "ending" (of a commit killed mid-way)
    QTest::addColumn<int>("removed"); // 0: after the record went, 1: after the staging folder went
    QTest::newRow("commit killed after its record went") << "commit" << 0;
    QTest::newRow("commit killed after its staging folder went") << "commit" << 1;
    QTest::newRow("ending killed after the record went") << "ending" << 0;
    QTest::newRow("ending killed after the staging folder went") << "ending" << 1;
}

// The staging folder holds every replaced original until the end: whatever point of the closing
// a kill hits, the next start finds the folder and nothing of the commit stays behind.
void tst_UnpackCommit::killedClosingLeavesNothingBehind()
{
    QFETCH(QString, killedIn);
    QFETCH(int, removed);
    QVERIFY(prepare());
    if (killedIn == "commit") {
        QVERIFY(killAt("journal-removed", removed));
    } else {
        QVERIFY(killAt("rename", 3));
        QVERIFY(m_helper.recover("journal-removed", removed));
        QVERIFY2(m_helper.killed, "the ending did not die at its step");
    }
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), newVersion());
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackCommit::finishedCommitIsNeverUndone_data()
{
    QTest::addColumn<int>("removed"); // killed at the closing: 0 after the record went, 1 after the staging folder
    QTest::addColumn<QString>("change"); // made to a new file before the next start
    QTest::addColumn<QString>("restart"); // "updater start" or "next unpack" (of another package)
    for (const QString restart : {"updater start", "next unpack"}) {
        for (const int removed : {0, 1}) {
            const QString closing = removed ? "after its staging folder went" : "after its record went";
            for (const QString change : {"rewritten", "removed"}) {
                QTest::addRow(
                    "killed %s, a new file %s, %s", qPrintable(closing), qPrintable(change), qPrintable(restart))
                    << removed << change << restart;
            }
        }
        // No new file stands as written; the originals set aside still tell the moves took place.
        QTest::addRow("killed after its record went, every new file changed, %s", qPrintable(restart))
            << 0 << "every file" << restart;
    }
}

// A commit killed after its last move, before its registration went, is over: a new file changed
// since (the installer run by hand, the program's own settings) is the user's, and the next start
// keeps every file as it is, says so once, and deletes nothing.
void tst_UnpackCommit::finishedCommitIsNeverUndone()
{
    QFETCH(int, removed);
    QFETCH(QString, change);
    QFETCH(QString, restart);
    QVERIFY(prepare());
    QVERIFY(killAt("journal-removed", removed));
    Listing expected = newVersion();
    if (change == "rewritten") {
        QVERIFY(writeListing(target(), {{"old.txt", "the user's edit"}}));
        expected.insert("old.txt", "the user's edit");
    } else if (change == "every file") {
        const Listing edited {{"old.txt", "the user's edit"}, {"setup.exe", "the user's installer"}};
        QVERIFY(writeListing(target(), edited));
        QVERIFY(QFile::remove(target() + "/sub/a.txt") && QFile::remove(target() + "/new.txt"));
        expected.insert("old.txt", "the user's edit");
        expected.insert("setup.exe", "the user's installer");
        expected.remove("sub/a.txt");
        expected.remove("new.txt");
    } else {
        QVERIFY(QFile::remove(target() + "/sub/a.txt"));
        expected.remove("sub/a.txt");
    }
    const auto withoutStaging = [](Listing files) {
        for (auto file = files.begin(); file != files.end();)
            file = file.key().startsWith(".hopvane-unpack-") ? files.erase(file) : std::next(file);
        return files;
    };
    if (restart == "updater start") {
        QVERIFY(m_helper.recover());
        QCOMPARE(m_helper.exitCode, 0);
        QCOMPARE(withoutStaging(listing(target())), expected);
        // The program's start says it once, and the folder is left as it is.
        const std::vector<hopvane::FolderRecovery> recovered = hopvane::recoverInterruptedCommits();
        QCOMPARE(recovered.size(), size_t(1));
        QCOMPARE(recovered.front().outcome, hopvane::CommitRecovery::Unconfirmed);
        QVERIFY(QString::fromStdString(recovered.front().reason).contains(target()));
        hopvane::leaveInterruptedCommit(recovered.front().folder);
        QVERIFY(hopvane::recoverInterruptedCommits().empty());
    } else {
        QVERIFY(m_helper.unpack(m_dir->path() + "/other.zip", target()));
        QCOMPARE(m_helper.exitCode, 0);
        expected.insert("other.txt", "other");
        // The next commit in the folder clears what the last one left.
        QCOMPARE(listing(target()), expected);
    }
    QCOMPARE(withoutStaging(listing(target())), expected);
    QVERIFY(log().contains("update ended, but new files changed since"));
    QVERIFY(!log().contains("rolled back"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Killed after it set an original aside, the commit is ended by a roll forward; something put in
// the original's place meanwhile is not set aside over the original (which would be lost): the
// roll forward fails and rolls back, and the original is back.
void tst_UnpackCommit::originalIsNeverSetAsideTwice()
{
    QVERIFY(prepare());
    QVERIFY(killAt("rename", 1)); // old.txt set aside, its new file not yet moved in
    QVERIFY(writeListing(target(), {{"old.txt", "written meanwhile"}}));
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), oldVersion());
    QVERIFY(log().contains("interrupted update rolled back"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackCommit::noRollBackWithoutTheOriginals_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("rename");
    QTest::newRow("killed with every file moved, a new file rewritten") << "renamed" << 0;
    QTest::newRow("killed halfway through the moves") << "rename" << 3;
}

// The staging folder holds the originals; with it gone (removed from outside) a roll-back would
// remove the new files and put nothing back: the commit is reported and nothing is deleted.
void tst_UnpackCommit::noRollBackWithoutTheOriginals()
{
    QFETCH(QString, step);
    QFETCH(int, rename);
    QVERIFY(prepare());
    QVERIFY(killAt(step, rename));
    const QStringList staging = QDir(target()).entryList({".hopvane-unpack-*"}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(staging.size(), 1);
    QVERIFY(QDir(target() + '/' + staging.first()).removeRecursively());
    if (step == "renamed")
        QVERIFY(writeListing(target(), {{"old.txt", "the user's edit"}}));
    const Listing before = listing(target());

    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), before);
    QVERIFY(log().contains("interrupted update could not be ended, nothing deleted"));
    QVERIFY(!log().contains("rolled back"));
}

void tst_UnpackCommit::damagedRecordIsEndedFromItsCopy_data()
{
    QTest::addColumn<QString>("damaged"); // "folder" or "registration"
    QTest::addColumn<QString>("damage");
    for (const QString damaged : {"folder", "registration"}) {
        QTest::addRow("%s copy cut short", qPrintable(damaged)) << damaged << "cut";
        QTest::addRow("%s copy with one byte changed", qPrintable(damaged)) << damaged << "byte";
        QTest::addRow("%s copy emptied", qPrintable(damaged)) << damaged << "empty";
    }
}

// One copy of the record damaged: the commit is ended from the other, as if nothing was damaged.
void tst_UnpackCommit::damagedRecordIsEndedFromItsCopy()
{
    QFETCH(QString, damaged);
    QFETCH(QString, damage);
    QVERIFY(prepare());
    QVERIFY(killAt("rename", 3));
    const QStringList registered = QDir(registrations(documents())).entryList(QDir::Files);
    QCOMPARE(registered.size(), 1);
    if (damaged == "folder")
        QVERIFY(damageFile(target() + "/.hopvane-commit", damage, false));
    else
        QVERIFY(damageFile(registrations(documents()) + '/' + registered.first(), damage, true));
    QVERIFY(m_helper.recover());
    QCOMPARE(listing(target()), newVersion());
    QVERIFY(log().contains("interrupted update finished"));
    QCOMPARE(QDir(registrations(documents())).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_UnpackCommit::linkInANameIsNotFollowed_data()
{
    QTest::addColumn<QString>("how"); // what is planted: a record ("replacing", "deleting", "outside") or
                                      // a package ("package")
    QTest::newRow("record moving a file through a link") << "replacing";
    QTest::newRow("record deleting a file through a link") << "deleting";
    QTest::newRow("record naming a file outside the folder") << "outside";
    QTest::newRow("package entry through a link") << "package";
}

// A link in the user's own folder, made by whatever means, leads no name of a record or a
// package out of the folder: the files it leads to stay as they are, whatever the outcome.
void tst_UnpackCommit::linkInANameIsNotFollowed()
{
    QFETCH(QString, how);
    QVERIFY(QDir().mkpath(target()) && QDir().mkpath(victim()) && writeListing(victim(), victimFiles()));
    QVERIFY(writeFile(QFile::encodeName(m_dir->path()) + "/outside.txt", "outside"));
    if (how == "package") {
        QVERIFY(
            ::symlink(QFile::encodeName(victim()).constData(), QFile::encodeName(target() + "/sub").constData()) == 0);
        QVERIFY(writeZip(m_dir->path() + "/through.zip", {{"sub/precious.txt", "from the package", 0644}}));
        QVERIFY(m_helper.unpack(m_dir->path() + "/through.zip", target()));
        QCOMPARE(m_helper.exitCode, 1);
    } else {
        QVERIFY(plantCommit(QFile::encodeName(target()), QFile::encodeName(victim()), how.toLatin1()));
        QVERIFY(writeZip(m_dir->path() + "/other.zip", {{"other.txt", "other", 0644}}));
        QVERIFY(m_helper.unpack(m_dir->path() + "/other.zip", target()));
        QCOMPARE(m_helper.exitCode, how == "outside" ? 1 : 0);
        QVERIFY(log().contains(how == "outside" ? "damaged" : "interrupted update rolled back"));
    }
    QCOMPARE(listing(victim()), victimFiles());
    QFile outside(m_dir->path() + "/outside.txt");
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("outside"));
}

void tst_UnpackCommit::othersFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder"); // who made the target folder and who may write it
    QTest::addColumn<QString>("how"); // what the other account planted there
    for (const QString how : {"nothing", "replacing", "deleting"}) {
        QTest::addRow("folder of another account, %s planted", qPrintable(how)) << "theirs" << how;
        QTest::addRow("own folder open to all, %s planted", qPrintable(how)) << "open" << how;
    }
    // Planted while the folder was open, then closed.
    for (const QString how : {"replacing", "deleting", "deleting here"})
        QTest::addRow("own closed folder, their record %s", qPrintable(how)) << "closed" << how;
    // Not refused: the folder is in order, and their staging folder is left as it is.
    QTest::newRow("own closed folder, their staging folder only") << "closed"
                                                                  << "staging only";
}

// Another local account makes the download folder first, or plants an interrupted commit in a
// folder it could write into: the user's unpacking acts on none of it, refuses the folder with a
// reason that names it, and the user's files the planted names lead to stay as they are.
void tst_UnpackCommit::othersFolderIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, how);
    if (::geteuid() != 0)
        QSKIP("planting as another account needs root");
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(m_dir->path() + "/updates") && QDir().mkpath(victim()));
    QVERIFY(::chmod(QFile::encodeName(m_dir->path() + "/updates").constData(), 01777) == 0);
    QVERIFY(writeListing(victim(), victimFiles()));
    const QByteArray path = QFile::encodeName(target());
    if (folder != "theirs") {
        QVERIFY(QDir().mkpath(target()) && ::chmod(path.constData(), 0777) == 0);
        QVERIFY(writeListing(target(), {{"mine.txt", "the user's own"}}));
    }
    QVERIFY(asNobody(target(), victim(), how, folder == "theirs"));
    if (folder == "closed")
        QVERIFY(::chmod(path.constData(), 0755) == 0);
    const Listing planted = listing(target());
    QVERIFY(writeZip(m_dir->path() + "/other.zip", {{"other.txt", "other", 0644}}));

    hopvane::GZip zip(QString(m_dir->path() + "/other.zip").toStdWString());
    if (how == "staging only") {
        QVERIFY(zip.unzipFile(path.toStdString()));
        QCOMPARE(listing(target()), Listing(planted).unite({{"other.txt", "other"}}));
        return;
    }
    QVERIFY(!zip.unzipFile(path.toStdString()));
    const QString refusal = QString::fromStdWString(zip.folderRefusal());
    QVERIFY2(refusal.contains(target()), qPrintable(refusal));
    QCOMPARE(listing(victim()), victimFiles());
    QCOMPARE(listing(target()), planted);
}

// The folders an unpacking makes for its target are closed to other accounts; one that existed
// keeps its mode.
void tst_UnpackCommit::madeFoldersAreClosedToOthers()
{
    QVERIFY(QDir().mkpath(m_dir->path() + "/updates"));
    QVERIFY(::chmod(QFile::encodeName(m_dir->path() + "/updates").constData(), 0755) == 0);
    QVERIFY(writeZip(m_dir->path() + "/other.zip", {{"other.txt", "other", 0644}}));
    const QString made = m_dir->path() + "/updates/product/2.1";
    hopvane::GZip zip(QString(m_dir->path() + "/other.zip").toStdWString());
    QVERIFY(zip.unzipFile(QFile::encodeName(made).toStdString()));
    QCOMPARE(listing(made), Listing({{"other.txt", "other"}}));
    const auto mode = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : mode_t(01000);
    };
    QCOMPARE(mode(m_dir->path() + "/updates"), mode_t(0755));
    QCOMPARE(mode(m_dir->path() + "/updates/product"), mode_t(0700));
    QCOMPARE(mode(made), mode_t(0700));
}

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], kPlantAsNobody) == 0)
        return plantAsNobody(argv[2], argv[3], argv[4], std::strcmp(argv[5], "theirs") == 0) ? 0 : 1;
    // What QTEST_GUILESS_MAIN does.
    QTest::Internal::callInitMain<tst_UnpackCommit>();
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_UnpackCommit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unpackcommit.moc"
