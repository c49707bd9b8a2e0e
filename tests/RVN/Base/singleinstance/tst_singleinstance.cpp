#include <QCryptographicHash>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One start of the probe program; holding instances keep their guard until released.
class Instance
{
public:
    Instance(const QString &key, bool hold, const QProcessEnvironment &env = probeEnvironment(),
        const QStringList &runAs = QStringList())
    {
        QStringList args {key};
        if (hold)
            args << QStringLiteral("hold");
        process.setProcessEnvironment(env);
        if (runAs.isEmpty()) {
            process.start(QStringLiteral(INSTANCE_PROBE), args);
        } else {
            args.prepend(QStringLiteral(INSTANCE_PROBE));
            process.start(runAs.first(), runAs.mid(1) + args);
        }
    }
    // The user's data folder and the program folder of every probe: scratch folders, so the
    // test leaves no lock files.
    static QProcessEnvironment probeEnvironment()
    {
        static QTemporaryDir data;
        static QTemporaryDir program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("YDK_PROGRAM_DIR"), program.path());
        return env;
    }
    QByteArray answer()
    {
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            return "no answer";
        return process.readLine().trimmed();
    }
    // Ends normally: the guard's destructor runs.
    bool release()
    {
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
    }
    // Ends without any clean-up.
    bool kill()
    {
        process.kill();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
    }
    QProcess process;
};

QString freshKey()
{
    return QStringLiteral("YDK-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartRefusedWhileFirstRuns();
    void newStartRunsAfterFirstEnds_data();
    void newStartRunsAfterFirstEnds();
    void keysAreIndependent();
    void scope_data();
    void scope();
    void untakenLockIsWarnedAbout_data();
    void untakenLockIsWarnedAbout();
    void strangeFileAtLockNameReplaced_data();
    void strangeFileAtLockNameReplaced();
    void heldLockRefusesWhateverStandsAtItsName_data();
    void heldLockRefusesWhateverStandsAtItsName();
};

void tst_SingleInstance::secondStartRefusedWhileFirstRuns()
{
    const QString key = freshKey();
    Instance first(key, true);
    QCOMPARE(first.answer(), QByteArray("alone"));
    Instance second(key, false);
    QCOMPARE(second.answer(), QByteArray("running"));
    QVERIFY(second.process.waitForFinished());
    // The refused start takes nothing away from the first: a third is refused too.
    Instance third(key, false);
    QCOMPARE(third.answer(), QByteArray("running"));
    QVERIFY(first.release());
}

void tst_SingleInstance::newStartRunsAfterFirstEnds_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("first ends normally") << false;
    QTest::newRow("first killed with SIGKILL") << true;
}

void tst_SingleInstance::newStartRunsAfterFirstEnds()
{
    QFETCH(bool, killed);
    const QString key = freshKey();
    {
        Instance first(key, true);
        QCOMPARE(first.answer(), QByteArray("alone"));
        QVERIFY(killed ? first.kill() : first.release());
    }
    Instance next(key, true);
    QCOMPARE(next.answer(), QByteArray("alone"));
    // And the new one guards again.
    Instance refused(key, false);
    QCOMPARE(refused.answer(), QByteArray("running"));
    QVERIFY(next.kill());
    Instance afterSecondKill(key, false);
    QCOMPARE(afterSecondKill.answer(), QByteArray("alone"));
}

void tst_SingleInstance::keysAreIndependent()
{
    Instance a(freshKey(), true);
    Instance b(freshKey(), true);
    QCOMPARE(a.answer(), QByteArray("alone"));
    QCOMPARE(b.answer(), QByteArray("alone"));
    QVERIFY(a.release());
    QVERIFY(b.release());
}

// One instance per user data folder (where the user's recorder store lives) and per program
// folder (where every user's projects, upload queue and saved login live): a start that shares
// either with a running one is refused, whatever else differs.
void tst_SingleInstance::scope_data()
{
    QTest::addColumn<QStringList>("differences");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("another TMPDIR") << QStringList {"tmpdir"} << QByteArray("running");
    QTest::newRow("another runtime folder") << QStringList {"runtime"} << QByteArray("running");
    QTest::newRow("another program folder") << QStringList {"program"} << QByteArray("running");
    QTest::newRow("another data folder") << QStringList {"data"} << QByteArray("running");
    QTest::newRow("another user") << QStringList {"user"} << QByteArray("running");
    QTest::newRow("another data and program folder") << QStringList {"data", "program"} << QByteArray("alone");
    QTest::newRow("another user and program folder") << QStringList {"user", "program"} << QByteArray("alone");
}

void tst_SingleInstance::scope()
{
    QFETCH(QStringList, differences);
    QFETCH(QByteArray, second);
    QTemporaryDir scratch;
    const QString key = freshKey();
    QProcessEnvironment env = Instance::probeEnvironment();
    env.insert("YDK_PROGRAM_DIR", scratch.filePath("program"));
    QVERIFY(QDir().mkpath(env.value("YDK_PROGRAM_DIR")));
    QStringList runAs;
    QProcessEnvironment other = env;
    const bool otherUser = differences.contains("user");
    if (otherUser && ::geteuid() != 0)
        QSKIP("starting a process as another user needs root");
    if (differences.contains("tmpdir")) {
        other.insert("TMPDIR", scratch.filePath("tmp"));
        QVERIFY(QDir().mkpath(other.value("TMPDIR")));
    }
    if (differences.contains("runtime"))
        other.insert("XDG_RUNTIME_DIR", scratch.path());
    if (differences.contains("program")) {
        other.insert("YDK_PROGRAM_DIR", scratch.filePath("other"));
        QVERIFY(QDir().mkpath(other.value("YDK_PROGRAM_DIR")));
        if (otherUser)
            QVERIFY(::chown(QFile::encodeName(other.value("YDK_PROGRAM_DIR")).constData(), 65534, 65534) == 0);
    }
    if (differences.contains("data"))
        other.insert("XDG_DATA_HOME", scratch.filePath("data"));
    if (otherUser) {
        // The other user (nobody) with a home of its own; the shared program folder stays ours,
        // as an installed program's folder belongs to whoever installed it.
        const QString home = scratch.filePath("nobody");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QFile::setPermissions(scratch.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
        other.insert("XDG_DATA_HOME", home);
        other.insert("HOME", home);
        runAs = QStringList {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    Instance first(key, true, env);
    QCOMPARE(first.answer(), QByteArray("alone"));
    Instance next(key, true, other, runAs);
    QCOMPARE(next.answer(), second);
    QVERIFY(next.release());
    QVERIFY(first.release());
    // With the first gone, a start like the second one runs.
    Instance after(key, false, other, runAs);
    QCOMPARE(after.answer(), QByteArray("alone"));
}

void tst_SingleInstance::untakenLockIsWarnedAbout_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("program folder missing") << "missing";
    // In a program folder others may write too, whoever put them there: never removed.
    QTest::newRow("a folder where the lock file goes") << "folder";
    QTest::newRow("a link to a closed file of the user's") << "link";
    QTest::newRow("a FIFO where the lock file goes") << "FIFO";
    // Another account's second name for a file of the user's that all may write: not a lock, and
    // its mode stays.
    QTest::newRow("a hard link to a file all may write") << "hard link";
}

// A program-folder lock that cannot be taken counts as free, as before, and the log says so as a
// warning naming the folder; the user's own lock still guards.
void tst_SingleInstance::untakenLockIsWarnedAbout()
{
    QFETCH(QString, obstacle);
    QTemporaryDir scratch;
    const QString key = freshKey();
    const QString program = scratch.filePath("program");
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString lockFile = program + "/.ydk-instance-" + QString::fromLatin1(hash) + ".lock";
    const QString closed = scratch.filePath("closed");
    if (obstacle == "folder")
        QVERIFY(QDir().mkpath(lockFile));
    if (obstacle == "link") {
        QFile file(closed);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's own") > 0);
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QDir().mkpath(program) && QFile::link(closed, lockFile));
    }
    if (obstacle == "FIFO")
        QVERIFY(QDir().mkpath(program) && ::mkfifo(QFile::encodeName(lockFile).constData(), 0644) == 0);
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (obstacle == "hard link") {
        QFile file(closed);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's own") > 0);
        QVERIFY(file.setPermissions(all));
        QVERIFY(QDir().mkpath(program)
            && ::link(QFile::encodeName(closed).constData(), QFile::encodeName(lockFile).constData()) == 0);
    }
    if (obstacle == "folder" || obstacle == "link" || obstacle == "FIFO" || obstacle == "hard link")
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 01777) == 0);
    QProcessEnvironment env = Instance::probeEnvironment();
    env.insert("YDK_PROGRAM_DIR", program);
    env.insert("QT_MESSAGE_PATTERN", "%{type}|%{category}|%{message}");
    Instance first(key, true, env);
    QCOMPARE(first.answer(), QByteArray("alone"));
    const QString expected
        = "warning|rvn.base|Unable to create single instance: the lock in the folder " + program + " ";
    QString said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += QString::fromLocal8Bit(first.process.readAllStandardError())).contains(expected),
        qPrintable(said), 10000);
    Instance second(key, false, env);
    QCOMPARE(second.answer(), QByteArray("running"));
    QVERIFY(first.release());
    if (obstacle == "link")
        QCOMPARE(QFile::permissions(closed), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    if (obstacle == "hard link")
        QCOMPARE(QFile::permissions(closed), all);
}

void tst_SingleInstance::strangeFileAtLockNameReplaced_data()
{
    QTest::addColumn<bool>("usersLock"); // the lock in the user's data folder, else the program folder's
    QTest::addColumn<QString>("planted");
    QTest::newRow("a FIFO at the user's lock") << true << "FIFO";
    QTest::newRow("a link at the user's lock") << true << "link";
    QTest::newRow("another account's file at the user's lock") << true << "theirs";
    QTest::newRow("a FIFO at the lock of a program folder of the user's own") << false << "FIFO";
}

// In a folder only the user can write, whatever is at a lock's name was put there by the user
// (or root): it goes and the lock is made anew, as a named lock's is, so it guards; the target of
// a link stays as it was. A second start that shares only that lock is refused.
void tst_SingleInstance::strangeFileAtLockNameReplaced()
{
    QFETCH(bool, usersLock);
    QFETCH(QString, planted);
    if (planted == "theirs" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    QTemporaryDir scratch;
    const QString key = freshKey();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    QProcessEnvironment env = Instance::probeEnvironment();
    env.insert("XDG_DATA_HOME", scratch.filePath("data"));
    env.insert("YDK_PROGRAM_DIR", scratch.filePath("program"));
    env.insert("QT_MESSAGE_PATTERN", "%{type}|%{category}|%{message}");
    QVERIFY(QDir().mkpath(env.value("XDG_DATA_HOME")) && QDir().mkpath(env.value("YDK_PROGRAM_DIR")));
    const QString lockFile = usersLock ? QString(env.value("XDG_DATA_HOME") + "/ydk-instance-" + hash + ".lock")
                                       : QString(env.value("YDK_PROGRAM_DIR") + "/.ydk-instance-" + hash + ".lock");
    const QByteArray at = QFile::encodeName(lockFile);
    const QString usersFile = scratch.filePath("notes.txt");
    QFile notes(usersFile);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    QVERIFY(notes.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    if (planted == "FIFO")
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    if (planted == "link")
        QVERIFY(QFile::link(usersFile, lockFile));
    if (planted == "theirs") {
        QVERIFY(QFile::copy(usersFile, lockFile));
        QVERIFY(::chown(at.constData(), 65534, 65534) == 0 && ::chmod(at.constData(), 0600) == 0);
    }
    // The second start shares only the lock with the planted file.
    QProcessEnvironment other = env;
    const QString otherFolder = scratch.filePath("other");
    QVERIFY(QDir().mkpath(otherFolder));
    other.insert(usersLock ? "YDK_PROGRAM_DIR" : "XDG_DATA_HOME", otherFolder);

    Instance first(key, true, env);
    QCOMPARE(first.answer(), QByteArray("alone"));
    Instance second(key, false, other);
    QCOMPARE(second.answer(), QByteArray("running"));
    QVERIFY(second.process.waitForFinished(10000));
    QVERIFY(first.release());
    QVERIFY(!first.process.readAllStandardError().contains("Unable to create single instance"));
    struct stat info;
    QVERIFY(::lstat(at.constData(), &info) == 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("the user's notes"));
    QCOMPARE(notes.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void tst_SingleInstance::heldLockRefusesWhateverStandsAtItsName_data()
{
    QTest::addColumn<QString>("lock"); // "user": the data folder's; "program": the program folder's
    QTest::addColumn<QString>("change"); // made while the first start runs, or met by it ("met ...")
    QTest::addColumn<int>("umask");
    for (const char *lock : {"user", "program"}) {
        for (const char *change : {"none", "second name", "lost write bit", "another owner"}) {
            for (const int mask : {022, 077})
                QTest::addRow("%s lock, %s, umask %03o", lock, change, mask) << lock << change << mask;
        }
    }
    // The program folder's lock cannot be taken there (a FIFO in a folder all may write): the
    // user's lock alone must guard.
    QTest::newRow("user lock, met an empty folder") << "user"
                                                    << "met empty folder" << 022;
    QTest::newRow("user lock, met a folder with things") << "user"
                                                         << "met folder with things" << 022;
}

// The real guard, started as an account other than root: a start that shares the lock of a
// running one is refused whatever became of the lock file meanwhile (a backup gave it a second
// name, its write bit or owner changed) and whatever umask made it, and the lock file stays.
// The program folder's lock is shared with another account's start.
void tst_SingleInstance::heldLockRefusesWhateverStandsAtItsName()
{
    QFETCH(QString, lock);
    QFETCH(QString, change);
    QFETCH(int, umask);
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("starts as other accounts need root and setpriv");
    const uid_t user = 65534, other = 65533;
    const auto as = [](uid_t account) {
        const QString id = QString::number(account);
        return QStringList {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    };
    QTemporaryDir scratch;
    QVERIFY(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0);
    const auto folderOf = [&scratch](const QString &name, uid_t owner, mode_t mode) {
        const QByteArray path = QFile::encodeName(scratch.filePath(name));
        return ::mkdir(path.constData(), 0700) == 0 && ::chown(path.constData(), owner, owner) == 0
            && ::chmod(path.constData(), mode) == 0;
    };
    const bool met = change.startsWith("met ");
    // An installed program's folder is its installer's; with a FIFO planted, one all may write.
    QVERIFY(folderOf("data", user, 0700) && folderOf("otherdata", other, 0700) && folderOf("own", user, 0755));
    QVERIFY(met ? folderOf("program", 0, 01777) : folderOf("program", user, 0755));
    const QString key = freshKey();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    QProcessEnvironment env = Instance::probeEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("XDG_DATA_HOME", scratch.filePath("data"));
    env.insert("HOME", scratch.filePath("data"));
    env.insert("YDK_PROGRAM_DIR", scratch.filePath("program"));
    QProcessEnvironment second = env;
    if (lock == "user") {
        second.insert("YDK_PROGRAM_DIR", scratch.filePath("own"));
    } else {
        second.insert("XDG_DATA_HOME", scratch.filePath("otherdata"));
        second.insert("HOME", scratch.filePath("otherdata"));
    }
    const QString lockFile = lock == "user" ? scratch.filePath("data/ydk-instance-" + hash + ".lock")
                                            : scratch.filePath("program/.ydk-instance-" + hash + ".lock");
    const QByteArray at = QFile::encodeName(lockFile);
    if (met) {
        QVERIFY(
            ::mkfifo(QFile::encodeName(scratch.filePath("program/.ydk-instance-" + hash + ".lock")).constData(), 0644)
            == 0);
        QVERIFY(::mkdir(at.constData(), 0755) == 0 && ::chown(at.constData(), user, user) == 0);
        if (change.endsWith("things"))
            QVERIFY(QFile(lockFile + "/things").open(QIODevice::WriteOnly));
    }

    const mode_t savedMask = ::umask(mode_t(umask));
    auto restoreMask = qScopeGuard([savedMask] { ::umask(savedMask); });
    Instance first(key, true, env, as(user));
    QCOMPARE(first.answer(), QByteArray("alone"));
    if (change == "second name")
        QVERIFY(::link(at.constData(), QFile::encodeName(scratch.filePath("backup.lock")).constData()) == 0);
    if (change == "lost write bit")
        QVERIFY(::chmod(at.constData(), 0444) == 0);
    if (change == "another owner")
        QVERIFY(::chown(at.constData(), 0, 0) == 0);
    struct stat before;
    QVERIFY(::lstat(at.constData(), &before) == 0);
    Instance next(key, false, second, as(lock == "user" ? user : other));
    QCOMPARE(next.answer(), QByteArray("running"));
    QVERIFY(next.process.waitForFinished(10000));
    struct stat after;
    QVERIFY(::lstat(at.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QVERIFY(first.release());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
