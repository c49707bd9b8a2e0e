// Files of the user's own where other accounts may reach: opened only as a regular file of the
// effective user's that no one else may write, never through a link and never waiting on a FIFO;
// anything else at a lock file's name goes only where the user alone could have put it.
#include "../../updater/downloadtask/OtherAccount.h"
#include "OwnFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
} // namespace

class tst_OwnFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileIsOpenedOnlyAsTheUsersOwn_data();
    void fileIsOpenedOnlyAsTheUsersOwn();
    void strangeFileAtLockName_data();
    void strangeFileAtLockName();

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
        ::close(fd);
        const QString mode = owner == platform::LockFileOwner::User ? "600" : "644";
        QCOMPARE(kindAt(path),
            after == "ours" ? QString("file %1 %2").arg(::geteuid()).arg(mode) : QString("file %1 644").arg(kNobody));
    } else {
        QCOMPARE(error, planted == "link" ? ELOOP : EPERM);
        QCOMPARE(kindAt(path), after);
    }
    // Only the name ever goes: the link's target stays as it was.
    QCOMPARE(kindAt(victim()), QStringLiteral("file %1 400").arg(::geteuid()));
    QFile victimFile(victim());
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("the victim's own"));
}

QTEST_GUILESS_MAIN(tst_OwnFile)
#include "tst_ownfile.moc"
