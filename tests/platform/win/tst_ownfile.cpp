// Files of the user's own where other accounts may reach: opened only as a regular file of the
// effective user's that no one else may write, never through a link and never waiting on a FIFO;
// anything else at a lock file's name goes only where the user alone could have put it.
#include "../../updater/downloadtask/OtherAccount.h"
#include "ForkedChild.h"
#include "OwnFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(platform::LockFileOwner)

namespace {
using otheraccount::encoded;
using otheraccount::kNobody;

// What stands at path: "file <uid> <mode>", "link", "FIFO", "folder" or "nothing".
QString kindAt(const QString &path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("file %1 %2").arg(info.st_uid).arg(info.st_mode & 07777, 0, 8);
}

// Puts what a row names at path: a link to victim, a FIFO, a file of another account's or of the
// user's that others may write ("own 0666"). False when it cannot (another account needs root).
bool plant(const QString &what, const QString &path, const QString &victim)
{
    const QByteArray at = encoded(path);
    if (what == QLatin1String("link"))
        return ::symlink(encoded(victim).constData(), at.constData()) == 0;
    if (what == QLatin1String("FIFO"))
        return ::mkfifo(at.constData(), 0600) == 0;
    if (what == QLatin1String("nothing"))
        return true;
    // A second name of victim, with the mode given ("hard link 0666").
    if (what.startsWith(QLatin1String("hard link ")))
        return ::chmod(encoded(victim).constData(), what.mid(10).toUInt(nullptr, 8)) == 0
            && ::link(encoded(victim).constData(), at.constData()) == 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("begun") != 5)
        return false;
    file.close();
    if (what == QLatin1String("theirs"))
        return ::chown(at.constData(), kNobody, otheraccount::kNoGroup) == 0 && ::chmod(at.constData(), 0644) == 0;
    if (what.startsWith(QLatin1String("own ")))
        return ::chmod(at.constData(), what.mid(4).toUInt(nullptr, 8)) == 0;
    return true;
}
// What the step hook does at the steps of one lock taking, as another start or a user would.
struct LockStepActs
{
    platform::LockStep step = platform::LockStep::Judged;
    QString act; // at that step
    int times = 1; // the first so many times; -1: every time
    int met = 0; // how often the step came
    int holder = -1; // the descriptor of the other holder's lock, once it took one
    QByteArray path; // the lock's
    int otherStart = -1; // what another start met meanwhile: 0 held, else its errno
};
LockStepActs lockActs;

// Another start's lock at name in folder, held by it.
int holdAnotherLock(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void actAtLockStep(platform::LockStep step, int folder, const char *name)
{
    if (step != lockActs.step || (lockActs.times >= 0 && lockActs.met >= lockActs.times)) {
        lockActs.met += step == lockActs.step;
        return;
    }
    ++lockActs.met;
    const QString &act = lockActs.act;
    if (act == QLatin1String("another start's lock")) {
        // Another start that met the same entry removed it and holds its new lock.
        if (::unlinkat(folder, name, 0) == 0)
            lockActs.holder = holdAnotherLock(folder, name);
    } else if (act == QLatin1String("another start repairs meanwhile")) {
        // It meets the same entry while this one replaces it: it does not replace it again.
        const int fd
            = platform::takeLockFile(lockActs.path.constData(), platform::LockFileOwner::User, LOCK_EX | LOCK_NB);
        lockActs.otherStart = fd >= 0 ? 0 : errno;
        if (fd >= 0)
            lockActs.holder = fd;
    } else if (act == QLatin1String("another FIFO")) {
        ::unlinkat(folder, name, 0);
        ::mkfifoat(folder, name, 0600);
    } else if (act == QLatin1String("name removed")) {
        ::unlinkat(folder, name, 0);
    } else if (act == QLatin1String("name made a link to the file locked")) {
        if (::renameat(folder, name, folder, "moved.lock") == 0)
            ::symlinkat("moved.lock", folder, name);
    } else if (act == QLatin1String("name moved, another holds the new one")) {
        if (::renameat(folder, name, folder, "moved.lock") == 0)
            lockActs.holder = holdAnotherLock(folder, name);
    }
}

struct LockStepHookScope
{
    LockStepHookScope() { platform::setLockStepHook(actAtLockStep); }
    ~LockStepHookScope()
    {
        platform::setLockStepHook(nullptr);
        if (lockActs.holder >= 0)
            ::close(lockActs.holder);
        lockActs = LockStepActs();
    }
};

// What the name leads to and what fd holds are one file.
bool namesHeldFile(const QString &path, int fd)
{
    struct stat byName, held;
    return ::lstat(encoded(path).constData(), &byName) == 0 && ::fstat(fd, &held) == 0 && byName.st_dev == held.st_dev
        && byName.st_ino == held.st_ino && held.st_nlink == 1;
}

// The sweep's accounts when run as root: the user, another account whose start shares a lock of
// every account's, and the owner of another account's file.
constexpr uid_t kUser = otheraccount::kNobody;
constexpr uid_t kOtherStart = otheraccount::kNobody - 1;
constexpr uid_t kOtherOwner = 0;

// One start in a process of its own, as the account given: takes the lock at path without
// waiting and tells what it met; a start that took it holds it until stop() or the object goes.
class Start
{
public:
    Start(const QByteArray &path, platform::LockFileOwner owner, uid_t account)
    {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            ::close(m_stop[1]);
            Outcome outcome;
            if (::setgroups(0, nullptr) != 0 || ::setresgid(account, account, account) != 0
                || ::setresuid(account, account, account) != 0)
                ::_exit(1);
            const int fd = platform::takeLockFile(path.constData(), owner, LOCK_EX | LOCK_NB);
            outcome.error = fd >= 0 ? 0 : errno;
            struct stat held;
            if (fd >= 0 && ::fstat(fd, &held) == 0)
                outcome.inode = held.st_ino;
            if (::write(report[1], &outcome, sizeof outcome) != ssize_t(sizeof outcome))
                ::_exit(1);
            char byte;
            while (::read(m_stop[0], &byte, 1) > 0) { }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(m_stop[0]);
        m_stop[0] = -1;
        m_told = m_pid > 0
            && forkedchild::readFrom(m_pid, report[0], reinterpret_cast<char *>(&m_outcome), sizeof m_outcome)
                == ssize_t(sizeof m_outcome);
        ::close(report[0]);
    }
    ~Start() { stop(); }
    bool told() const { return m_told; }
    bool holds() const { return m_told && m_outcome.error == 0; }
    int error() const { return m_outcome.error; }
    ino_t inode() const { return m_outcome.inode; }
    // Lets go of the lock; true when the start ended well.
    bool stop()
    {
        if (m_stop[1] >= 0)
            ::close(m_stop[1]);
        m_stop[1] = -1;
        int status = 0;
        const bool ended = m_pid > 0 && forkedchild::ended(m_pid, &status);
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    struct Outcome
    {
        int error = -1;
        ino_t inode = 0;
    };
    pid_t m_pid = -1;
    int m_stop[2] = {-1, -1};
    bool m_told = false;
    Outcome m_outcome;
};

// What stands at path, as the sweep compares it: kind, owner, mode, number and count of names.
QString stateAt(const QString &path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 %2 %3 #%4 x%5")
        .arg(info.st_mode & S_IFMT, 0, 8)
        .arg(info.st_uid)
        .arg(info.st_mode & 07777, 0, 8)
        .arg(info.st_ino)
        .arg(info.st_nlink);
}

bool makeAs(const QString &path, uid_t owner, mode_t mode, bool folder = false)
{
    const QByteArray at = encoded(path);
    const bool made = folder ? ::mkdir(at.constData(), 0700) == 0
                             : ::close(::open(at.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600)) == 0;
    return made && ::chown(at.constData(), owner, owner) == 0 && ::chmod(at.constData(), mode) == 0;
}
} // namespace

Q_DECLARE_METATYPE(platform::LockStep)

class tst_OwnFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileIsOpenedOnlyAsTheUsersOwn_data();
    void fileIsOpenedOnlyAsTheUsersOwn();
    void strangeFileAtLockName_data();
    void strangeFileAtLockName();
    void lockNameChangedMeanwhile_data();
    void lockNameChangedMeanwhile();
    void otherAccountSwappingFoldersLeavesOneHolder_data();
    void otherAccountSwappingFoldersLeavesOneHolder();
    void oneHolderWhateverStandsAtTheName_data();
    void oneHolderWhateverStandsAtTheName();

private:
    QString base() const { return m_dir->path(); }
    QString victim() const { return base() + "/victim.txt"; }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_OwnFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QFile file(victim());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the victim's own") > 0);
    file.close();
    QVERIFY(::chmod(encoded(victim()).constData(), 0400) == 0);
}

void tst_OwnFile::fileIsOpenedOnlyAsTheUsersOwn_data()
{
    QTest::addColumn<QString>("planted"); // what is at "pkg.zip.tmp" before it is opened
    QTest::addColumn<bool>("exclusive"); // O_EXCL
    QTest::addColumn<bool>("truncate"); // O_TRUNC
    QTest::addColumn<int>("error"); // 0: opened and written
    QTest::newRow("nothing, new file") << "nothing" << true << false << 0;
    QTest::newRow("nothing, resumed file") << "nothing" << false << false << 0;
    QTest::newRow("own file, resumed") << "own" << false << false << 0;
    QTest::newRow("own file, emptied") << "own" << false << true << 0;
    QTest::newRow("own file, new file") << "own" << true << false << int(EEXIST);
    QTest::newRow("link to the victim's file, new file") << "link" << true << false << int(EEXIST);
    QTest::newRow("link to the victim's file, resumed") << "link" << false << false << int(ELOOP);
    QTest::newRow("another account's file, resumed") << "theirs" << false << false << int(EPERM);
    // Judged before anything empties it.
    QTest::newRow("another account's file, emptied") << "theirs" << false << true << int(EPERM);
    // Left so by an earlier run: others could change what is resumed, read or run.
    QTest::newRow("own file others may write, resumed") << "own 0666" << false << false << int(EPERM);
    QTest::newRow("own file its group may write, emptied") << "own 0660" << false << true << int(EPERM);
    // Refused at once (no reader), never waited on.
    QTest::newRow("FIFO, resumed") << "FIFO" << false << false << int(ENXIO);
    // Opened by the system, since someone reads it, and refused on its descriptor unwritten.
    QTest::newRow("FIFO someone reads, resumed") << "FIFO read" << false << false << int(EPERM);
    QTest::newRow("name with a folder") << "sub/name" << false << false << int(EINVAL);
}

void tst_OwnFile::fileIsOpenedOnlyAsTheUsersOwn()
{
    QFETCH(QString, planted);
    QFETCH(bool, exclusive);
    QFETCH(bool, truncate);
    QFETCH(int, error);
    if (planted == "theirs" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    const QString file = base() + "/pkg.zip.tmp";
    QVERIFY(plant(planted.section(' ', 0, 0) == "FIFO" ? QStringLiteral("FIFO") : planted, file, victim()));
    const int reader = planted == "FIFO read" ? ::open(encoded(file).constData(), O_RDONLY | O_NONBLOCK) : -1;
    QCOMPARE(reader >= 0, planted == "FIFO read");

    const int folder = ::open(encoded(base()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const std::string name = planted == "sub/name" ? "sub/name" : "pkg.zip.tmp";
    errno = 0;
    const int fd = platform::openOwnFile(
        folder, name, O_WRONLY | O_CREAT | O_APPEND | (exclusive ? O_EXCL : 0) | (truncate ? O_TRUNC : 0));
    const int opened = errno;
    if (fd >= 0) {
        QVERIFY((::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0);
        QVERIFY(::write(fd, "package", 7) == 7);
        ::close(fd);
    }
    QCOMPARE(fd >= 0 ? 0 : opened, error);
    if (error == 0) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray(planted == "own" && !truncate ? "begunpackage" : "package"));
        if (planted == "nothing")
            QCOMPARE(kindAt(file), QStringLiteral("file %1 600").arg(::geteuid()));
    }
    if (error != 0 && (planted.startsWith("own") || planted == "theirs")) {
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("begun"));
    }
    if (reader >= 0) {
        char buffer[16];
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0)); // no writer left, nothing written
        ::close(reader);
    }
    ::close(folder);
    QFile victimFile(victim());
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("the victim's own"));
}

void tst_OwnFile::strangeFileAtLockName_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<platform::LockFileOwner>("owner");
    QTest::addColumn<bool>("shared"); // the folder: sticky and writable by all (as /tmp), else the user's alone
    QTest::addColumn<QString>("after"); // what the name leads to afterwards; "ours": the lock, made anew
    const auto user = platform::LockFileOwner::User;
    const auto everyone = platform::LockFileOwner::Everyone;
    const QString ours = QStringLiteral("ours");
    QTest::newRow("nothing, the user's lock") << "nothing" << user << false << ours;
    QTest::newRow("link, the user's lock, own folder") << "link" << user << false << ours;
    QTest::newRow("FIFO, the user's lock, own folder") << "FIFO" << user << false << ours;
    QTest::newRow("another account's file, the user's lock, own folder") << "theirs" << user << false << ours;
    QTest::newRow("own file others may write, the user's lock, own folder") << "own 0666" << user << false << ours;
    QTest::newRow("link, the user's lock, shared folder") << "link" << user << true << "link";
    QTest::newRow("FIFO, the user's lock, shared folder") << "FIFO" << user << true << "FIFO";
    QTest::newRow("another account's file, the user's lock, shared folder")
        << "theirs" << user << true << QString("file %1 644").arg(kNobody);
    QTest::newRow("nothing, everyone's lock") << "nothing" << everyone << true << ours;
    QTest::newRow("link, everyone's lock, own folder") << "link" << everyone << false << ours;
    QTest::newRow("FIFO, everyone's lock, shared folder") << "FIFO" << everyone << true << "FIFO";
    // Every user's lock file is the first user's: it is the lock, not something strange.
    QTest::newRow("another account's file, everyone's lock, shared folder")
        << "theirs" << everyone << true << QString("theirs");
    // Another account's second name for a file of the user's that all may write: not a lock, so
    // neither locked nor made readable only.
    const QString uid = QString::number(::geteuid());
    QTest::newRow("hard link to a 0666 file, everyone's lock, shared folder")
        << "hard link 0666" << everyone << true << QString("file %1 666").arg(uid);
    QTest::newRow("hard link to a 0666 file, everyone's lock, own folder")
        << "hard link 0666" << everyone << false << ours;
    QTest::newRow("hard link to a closed file, the user's lock, shared folder")
        << "hard link 0600" << user << true << QString("file %1 600").arg(uid);
    QTest::newRow("hard link to a closed file, the user's lock, own folder")
        << "hard link 0600" << user << false << ours;
}

void tst_OwnFile::strangeFileAtLockName()
{
    QFETCH(QString, planted);
    QFETCH(platform::LockFileOwner, owner);
    QFETCH(bool, shared);
    QFETCH(QString, after);
    if (planted == "theirs" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    const QString folder = base() + "/locks";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(encoded(folder).constData(), shared ? 01777 : 0700) == 0);
    const QString path = folder + "/name.lock";
    QVERIFY(plant(planted, path, victim()));

    errno = 0;
    const int fd = platform::openLockFile(encoded(path).toStdString(), owner);
    const int error = errno;
    const bool opened = after == "ours" || after == "theirs";
    QCOMPARE(fd >= 0, opened);
    if (opened) {
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // The descriptor is what the name leads to now.
        struct stat byName, held;
        QVERIFY(::lstat(encoded(path).constData(), &byName) == 0 && ::fstat(fd, &held) == 0);
        QCOMPARE(byName.st_ino, held.st_ino);
        QCOMPARE(held.st_nlink, nlink_t(1));
        ::close(fd);
        const QString mode = QStringLiteral("644"); // any account can tell it is held
        QCOMPARE(kindAt(path),
            after == "ours" ? QString("file %1 %2").arg(::geteuid()).arg(mode) : QString("file %1 644").arg(kNobody));
    } else {
        QCOMPARE(error, planted == "link" ? ELOOP : EPERM);
        QCOMPARE(kindAt(path), after);
    }
    // Only the name ever goes: the link's target stays as it was.
    const QString victimMode = planted.startsWith("hard link ") ? planted.mid(11) : QStringLiteral("400");
    QCOMPARE(kindAt(victim()), QStringLiteral("file %1 %2").arg(::geteuid()).arg(victimMode));
    QFile victimFile(victim());
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("the victim's own"));
}

void tst_OwnFile::lockNameChangedMeanwhile_data()
{
    QTest::addColumn<QString>("planted"); // at the lock's name before it is taken
    QTest::addColumn<platform::LockFileOwner>("owner");
    QTest::addColumn<platform::LockStep>("step");
    QTest::addColumn<QString>("act"); // done there, as another start or the user would
    QTest::addColumn<int>("times"); // -1: every time
    QTest::addColumn<int>("error"); // 0: the lock is held, under its name
    const auto user = platform::LockFileOwner::User;
    const auto everyone = platform::LockFileOwner::Everyone;
    const auto judged = platform::LockStep::Judged;
    const auto locked = platform::LockStep::Locked;
    // Two starts meet the same strange entry: the one that comes second must not remove the lock
    // the first made meanwhile.
    QTest::newRow("FIFO judged, then another start's lock, the user's lock")
        << "FIFO" << user << judged << "another start's lock" << 1 << int(EWOULDBLOCK);
    QTest::newRow("link judged, then another start's lock, everyone's lock")
        << "link" << everyone << judged << "another start's lock" << 1 << int(EWOULDBLOCK);
    QTest::newRow("FIFO judged, another start meanwhile")
        << "FIFO" << user << judged << "another start repairs meanwhile" << 1 << 0;
    QTest::newRow("FIFO judged, then another FIFO") << "FIFO" << user << judged << "another FIFO" << 1 << 0;
    // A lock whose name went after it was locked guards nothing: it is taken anew.
    QTest::newRow("name removed after locking") << "nothing" << user << locked << "name removed" << 1 << 0;
    QTest::newRow("name removed after locking, everyone's lock")
        << "nothing" << everyone << locked << "name removed" << 1 << 0;
    QTest::newRow("name moved after locking, another holds the new one")
        << "nothing" << user << locked << "name moved, another holds the new one" << 1 << int(EWOULDBLOCK);
    // The link's target is the file locked: kept, the next start would replace the link beside it.
    QTest::newRow("name made a link to the file locked")
        << "nothing" << user << locked << "name made a link to the file locked" << 1 << 0;
    QTest::newRow("name made a link to the file locked, everyone's lock")
        << "nothing" << everyone << locked << "name made a link to the file locked" << 1 << 0;
    QTest::newRow("name removed after every locking")
        << "nothing" << user << locked << "name removed" << -1 << int(EBUSY);
}

// The lock's folder (the user's own) is judged once; at the step named the name is changed under
// the start, which ends holding the file that bears the name or nothing: never a file beside
// another start's lock.
void tst_OwnFile::lockNameChangedMeanwhile()
{
    QFETCH(QString, planted);
    QFETCH(platform::LockFileOwner, owner);
    QFETCH(platform::LockStep, step);
    QFETCH(QString, act);
    QFETCH(int, times);
    QFETCH(int, error);
    const QString folder = base() + "/locks";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(encoded(folder).constData(), 0700) == 0);
    const QString path = folder + "/name.lock";
    QVERIFY(plant(planted, path, victim()));
    LockStepHookScope scope;
    lockActs.step = step;
    lockActs.act = act;
    lockActs.times = times;
    lockActs.path = encoded(path);

    errno = 0;
    const int fd = platform::takeLockFile(encoded(path).constData(), owner, LOCK_EX | LOCK_NB);
    const int taken = errno;
    QCOMPARE(fd >= 0 ? 0 : taken, error);
    QVERIFY(lockActs.met >= 1);
    if (fd >= 0) {
        QVERIFY(namesHeldFile(path, fd));
        QCOMPARE(kindAt(path).section(' ', 0, 0), QStringLiteral("file"));
        // And the next start sees it held.
        errno = 0;
        const int next = platform::takeLockFile(encoded(path).constData(), owner, LOCK_EX | LOCK_NB);
        const int nextError = errno;
        if (next >= 0)
            ::close(next);
        QCOMPARE(next >= 0 ? 0 : nextError, int(EWOULDBLOCK));
        ::close(fd);
    }
    if (lockActs.holder >= 0) // the other start still holds the file that bears the name
        QVERIFY(namesHeldFile(path, lockActs.holder));
    else
        QVERIFY(act != "another start's lock" && act != "name moved, another holds the new one");
    if (act == "another start repairs meanwhile") // it counted the lock as taken
        QCOMPARE(lockActs.otherStart, int(EWOULDBLOCK));
    if (times < 0) // given up after a few tries, not looping for good
        QVERIFY2(lockActs.met < 100, qPrintable(QString::number(lockActs.met)));
    QCOMPARE(kindAt(victim()), QStringLiteral("file %1 400").arg(::geteuid()));
}

void tst_OwnFile::otherAccountSwappingFoldersLeavesOneHolder_data()
{
    QTest::addColumn<platform::LockFileOwner>("owner");
    QTest::newRow("everyone's lock") << platform::LockFileOwner::Everyone;
    QTest::newRow("the user's lock") << platform::LockFileOwner::User;
}

// Another account that may rename in a folder on the lock's path swaps the user's lock folder
// with a folder of its own, holding a FIFO at the lock's name, again and again while the user's
// later starts try the lock the first start holds. No start may take it beside the first, nor
// remove the first one's file.
void tst_OwnFile::otherAccountSwappingFoldersLeavesOneHolder()
{
    QFETCH(platform::LockFileOwner, owner);
    if (::geteuid() != 0)
        QSKIP("another account renaming in a folder on the lock's path needs root");
    using otheraccount::kNoGroup;
    const QString shared = base() + "/shared"; // the other account's, on the path
    QVERIFY(::chmod(encoded(base()).constData(), 0755) == 0);
    QVERIFY(otheraccount::makeOthersFolder(shared));
    const QString program = shared + "/program", decoy = shared + "/decoy";
    QVERIFY(::mkdir(encoded(program).constData(), 0755) == 0);
    QVERIFY(otheraccount::asNobody([&] {
        return ::mkdir(encoded(decoy).constData(), 0755) == 0
            && ::mkfifo(encoded(decoy + "/name.lock").constData(), 0644) == 0;
    }));
    const QByteArray path = encoded(program + "/name.lock");
    const int first = platform::takeLockFile(path.constData(), owner, LOCK_EX | LOCK_NB);
    QVERIFY(first >= 0);

    int stop[2], started[2];
    QVERIFY(::pipe2(stop, O_CLOEXEC) == 0 && ::pipe2(started, O_CLOEXEC) == 0);
    const QByteArray one = encoded(program), other = encoded(decoy);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        ::close(stop[1]);
        ::close(started[0]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0
            || ::setresuid(otheraccount::kNobody, otheraccount::kNobody, otheraccount::kNobody) != 0
            || ::renameat2(AT_FDCWD, one.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) != 0
            || ::write(started[1], "s", 1) != 1)
            ::_exit(1);
        char byte;
        while (::read(stop[0], &byte, 1) < 0) // until the test closes its end
            ::renameat2(AT_FDCWD, one.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
        ::_exit(0);
    }
    QVERIFY(swapper > 0);
    ::close(stop[0]);
    ::close(started[1]);
    char byte = 0;
    const bool swapping = forkedchild::readFrom(swapper, started[0], &byte, 1) == 1;
    ::close(started[0]);

    int holders = 0, refusals = 0;
    for (int start = 0; swapping && start < 3000; ++start) {
        const int fd = platform::takeLockFile(path.constData(), owner, LOCK_EX | LOCK_NB);
        if (fd >= 0) {
            ++holders;
            ::close(fd);
        } else {
            refusals += errno == EWOULDBLOCK || errno == EPERM;
        }
    }
    ::close(stop[1]);
    int status = 0;
    QVERIFY(forkedchild::ended(swapper, &status));
    QVERIFY2(swapping && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other account could not swap");
    QCOMPARE(holders, 0);
    QCOMPARE(refusals, 3000);
    // The first start's file keeps its name, in whichever place the user's folder ended.
    struct stat held;
    QVERIFY(::fstat(first, &held) == 0);
    QCOMPARE(held.st_nlink, nlink_t(1));
    const QString mine = QFileInfo(program).ownerId() == 0 ? program : decoy;
    QVERIFY(namesHeldFile(mine + "/name.lock", first));
    ::close(first);
}

void tst_OwnFile::oneHolderWhateverStandsAtTheName_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the lock's name
    QTest::addColumn<bool>("held"); // given to the lock a living start holds, else met by the first start
    QTest::addColumn<bool>("shared"); // the folder: sticky and writable by all (as /tmp), else the user's alone
    QTest::addColumn<platform::LockFileOwner>("owner");
    QTest::addColumn<int>("umask");
    // A link, a FIFO or a folder cannot stand at a held lock's name without the file losing it.
    const QStringList met {"own lock", "second name", "lost write bit", "another account's file",
        "another account's closed file", "link", "FIFO", "empty folder", "folder with things"};
    const QStringList given {"own lock", "second name", "lost write bit", "another account's file"};
    for (const bool held : {false, true}) {
        for (const QString &kind : held ? given : met) {
            for (const bool shared : {false, true}) {
                for (const auto owner : {platform::LockFileOwner::User, platform::LockFileOwner::Everyone}) {
                    for (const int mask : {022, 077}) {
                        QTest::addRow("%s %s, %s folder, %s lock, umask %03o", held ? "held, given" : "met",
                            qPrintable(kind), shared ? "shared" : "own",
                            owner == platform::LockFileOwner::User ? "the user's" : "everyone's", mask)
                            << kind << held << shared << owner << mask;
                    }
                }
            }
        }
    }
}

// Two starts, each a process of its own, after one another: whenever the first holds the lock
// the second counts it as held, and the file the first holds keeps its name and stays as it was;
// without a holder, what the first could not take the second cannot either, and stays. The user
// is an account other than root, so the system judges access as for any user; the second start
// of everyone's lock is another account's.
void tst_OwnFile::oneHolderWhateverStandsAtTheName()
{
    QFETCH(QString, kind);
    QFETCH(bool, held);
    QFETCH(bool, shared);
    QFETCH(platform::LockFileOwner, owner);
    QFETCH(int, umask);
    if (::geteuid() != 0)
        QSKIP("starts of other accounts need root");
    const mode_t savedMask = ::umask(mode_t(umask));
    auto restoreMask = qScopeGuard([savedMask] { ::umask(savedMask); });
    const bool everyone = owner == platform::LockFileOwner::Everyone;
    QVERIFY(::chmod(encoded(base()).constData(), 0755) == 0);
    const QString folder = base() + "/locks", keep = base() + "/keep";
    if (shared)
        QVERIFY(::mkdir(encoded(folder).constData(), 0700) == 0 && ::chmod(encoded(folder).constData(), 01777) == 0);
    else
        QVERIFY(makeAs(folder, kUser, 0755, true));
    QVERIFY(makeAs(keep, kUser, 0755, true) && makeAs(keep + "/other", kUser, 0600));
    const QString path = folder + "/name.lock";
    const QByteArray at = encoded(path);
    const QString other = stateAt(keep + "/other");

    if (!held) {
        bool planted = true;
        if (kind == "own lock")
            planted = makeAs(path, kUser, 0644);
        else if (kind == "second name")
            planted = ::link(encoded(keep + "/other").constData(), at.constData()) == 0;
        else if (kind == "lost write bit")
            planted = makeAs(path, kUser, 0400);
        else if (kind == "another account's file")
            planted = makeAs(path, kOtherOwner, 0644);
        else if (kind == "another account's closed file")
            planted = makeAs(path, kOtherOwner, 0600);
        else if (kind == "link")
            planted = ::symlink(encoded(keep + "/other").constData(), at.constData()) == 0;
        else if (kind == "FIFO")
            planted = ::mkfifo(at.constData(), 0600) == 0 && ::lchown(at.constData(), kUser, kUser) == 0;
        else
            planted
                = makeAs(path, kUser, 0755, true) && (kind == "empty folder" || makeAs(path + "/things", kUser, 0600));
        QVERIFY(planted);
    }
    const QString met = stateAt(path);

    Start first(at, owner, kUser);
    QVERIFY(first.told());
    if (held) {
        QVERIFY(first.holds());
        bool given = true;
        if (kind == "second name")
            given = ::link(at.constData(), encoded(keep + "/second").constData()) == 0;
        else if (kind == "lost write bit")
            given = ::chmod(at.constData(), 0444) == 0;
        else if (kind == "another account's file")
            given = ::chown(at.constData(), kOtherOwner, kOtherOwner) == 0;
        QVERIFY(given);
    }
    const QString before = stateAt(path);
    Start second(at, owner, everyone ? kOtherStart : kUser);
    QVERIFY(second.told());

    const bool takes = held || !shared || kind == "own lock" || kind == "lost write bit"
        || (everyone && kind == "another account's file");
    const bool closed = kind == "another account's closed file";
    QCOMPARE(first.holds(), takes && !closed);
    if (first.holds()) {
        QCOMPARE(second.error(), int(EWOULDBLOCK));
        QCOMPARE(stateAt(path), before);
        QVERIFY2(before.contains(QStringLiteral(" #%1 ").arg(first.inode())), qPrintable(before));
        if (!kind.contains("folder"))
            QCOMPARE(before.section(' ', 2, 2).toUInt(nullptr, 8) & 0044, 0044u); // any account can tell it is held
    } else {
        QVERIFY2(first.error() != EWOULDBLOCK, qPrintable(QString::number(first.error())));
        QVERIFY(!second.holds());
        QCOMPARE(stateAt(path), met);
    }
    // The second start has the first's end of its pipe too: it goes first.
    QVERIFY(second.stop() && first.stop());
    QCOMPARE(stateAt(keep + "/other").section(' ', 0, 3), other.section(' ', 0, 3));
}

QTEST_GUILESS_MAIN(tst_OwnFile)
#include "tst_ownfile.moc"
