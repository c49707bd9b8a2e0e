// Named mutexes: the lock folder is the user's own and closed wherever it is found (never another
// account's runtime folder or a folder of theirs at the name in the shared temporary folder), it
// is found again when it goes while the program runs, and nothing at a lock's name stops a lock.
#include "../../updater/downloadtask/OtherAccount.h"
#include "ForkedChild.h"
#include "NamedMutex.h"
#include "PrivateFolderSys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using otheraccount::encoded;

constexpr const char *kVariables[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "HOME", "TMPDIR"};

QString lockFolder()
{
    return QFile::decodeName(platform::NamedMutex::lockFolder().c_str());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
} // namespace

class tst_NamedMutex : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lockFolderIsTheUsersOwn_data();
    void lockFolderIsTheUsersOwn();
    void lockFolderFoundAgainAfterRemoval_data();
    void lockFolderFoundAgainAfterRemoval();
    void strangeFileAtLockName_data();
    void strangeFileAtLockName();
    void folderAtLockNameHeldInItsPlace();
    void heldLockCountsWhateverStandsAtItsName_data();
    void heldLockCountsWhateverStandsAtItsName();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QByteArray m_saved[4];
    bool m_had[4] = {};
};

void tst_NamedMutex::init()
{
    for (int i = 0; i < 4; ++i) {
        m_had[i] = qEnvironmentVariableIsSet(kVariables[i]);
        m_saved[i] = qgetenv(kVariables[i]);
    }
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // A runtime folder of the user's own, as a session has.
    QVERIFY(QDir().mkpath(m_dir->path() + "/runtime"));
    QVERIFY(::chmod(encoded(m_dir->path() + "/runtime").constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", encoded(m_dir->path() + "/runtime"));
}

void tst_NamedMutex::cleanup()
{
    for (int i = 0; i < 4; ++i) {
        if (m_had[i])
            qputenv(kVariables[i], m_saved[i]);
        else
            qunsetenv(kVariables[i]);
    }
    m_dir.reset();
}

void tst_NamedMutex::lockFolderIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("theirs"); // what another account has where the locks would go
    QTest::newRow("their runtime folder still named (after su)") << "runtime";
    QTest::newRow("their closed folder at the name in the shared temporary folder") << "temporary";
}

// Another account's folder is closed to us only by its mode, which root passes: the owner alone
// tells it is not ours. The locks never go into it, and nothing is made there.
void tst_NamedMutex::lockFolderIsTheUsersOwn()
{
    QFETCH(QString, theirs);
    if (::geteuid() != 0)
        QSKIP("another account's folder needs root");
    const QString shared = otheraccount::makeSharedTemporary(m_dir->path());
    QVERIFY(!shared.isEmpty());
    const QString folder = theirs == "runtime"
        ? QString(m_dir->path() + "/their-runtime")
        : QString(shared + '/' + QString::fromStdString(platform::userFolderName("ydk-mutexes")));
    QVERIFY(otheraccount::makeOthersFolder(folder, 0700));
    if (theirs == "runtime") {
        qputenv("XDG_RUNTIME_DIR", encoded(folder));
    } else {
        // No session and no data folder: the temporary folder is what is left.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("HOME");
        qputenv("TMPDIR", encoded(shared));
    }

    platform::NamedMutex mutex;
    QVERIFY(mutex.create(L"Hopvane"));
    QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
    const QString found = lockFolder();
    QVERIFY2(found != folder && !found.startsWith(folder + '/'), qPrintable(found));
    QVERIFY2(platform::isPrivateFolder(encoded(found).toStdString()), qPrintable(found));
    QCOMPARE(entries(folder), QStringList());
    QVERIFY(QFileInfo::exists(QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane"))));
}

void tst_NamedMutex::lockFolderFoundAgainAfterRemoval_data()
{
    QTest::addColumn<bool>("runtime"); // in the runtime folder, else in the user's data folder
    QTest::newRow("runtime folder") << true;
    QTest::newRow("data folder") << false;
}

// A clean-up that removes the lock folder while the program runs: the next lock makes it anew
// where it was, and is seen.
void tst_NamedMutex::lockFolderFoundAgainAfterRemoval()
{
    QFETCH(bool, runtime);
    if (!runtime) {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_DATA_HOME", encoded(m_dir->path() + "/data"));
    }
    platform::NamedMutex first;
    QVERIFY(first.create(L"first"));
    const QString folder = lockFolder();
    QVERIFY(folder.startsWith(m_dir->path() + (runtime ? "/runtime/" : "/data/")));
    QVERIFY(QDir(folder).removeRecursively());

    platform::NamedMutex second;
    QVERIFY(second.create(L"second"));
    QVERIFY(platform::NamedMutex::exists(L"second"));
    QCOMPARE(lockFolder(), folder);
    QVERIFY(platform::isPrivateFolder(encoded(folder).toStdString()));
}

void tst_NamedMutex::strangeFileAtLockName_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("another account's file") << "theirs";
}

// Whatever is at a lock's name in the user's own lock folder goes, and the lock is made anew:
// never followed, never waited on, never stopping the program.
void tst_NamedMutex::strangeFileAtLockName()
{
    QFETCH(QString, planted);
    if (planted == "theirs" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    const QString path = QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane"));
    QVERIFY(path.startsWith(m_dir->path() + "/runtime/"));
    const QString usersFile = m_dir->path() + "/notes.txt";
    QFile notes(usersFile);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    const QFile::Permissions permissions = notes.permissions();
    const QByteArray at = encoded(path);
    if (planted == "link")
        QVERIFY(::symlink(encoded(usersFile).constData(), at.constData()) == 0);
    if (planted == "FIFO")
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    if (planted == "theirs") {
        QVERIFY(::close(::open(at.constData(), O_CREAT | O_WRONLY, 0600)) == 0);
        QVERIFY(::chown(at.constData(), otheraccount::kNobody, otheraccount::kNoGroup) == 0);
    }
    QVERIFY(!platform::NamedMutex::exists(L"Hopvane"));

    platform::NamedMutex mutex;
    QVERIFY(mutex.create(L"Hopvane"));
    QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
    struct stat info;
    QVERIFY(::lstat(at.constData(), &info) == 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("the user's notes"));
    QCOMPARE(notes.permissions(), permissions);
    mutex.release();
    QVERIFY(!platform::NamedMutex::exists(L"Hopvane"));
}

// A folder with the user's things in it at a lock's name is locked in the lock's place and left
// as it is: exists() says held while a start holds it, and free once it lets go.
void tst_NamedMutex::folderAtLockNameHeldInItsPlace()
{
    const QString path = QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane"));
    QVERIFY(path.startsWith(m_dir->path() + "/runtime/"));
    QVERIFY(QDir().mkpath(path));
    QFile notes(path + "/notes.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the user's notes") > 0);
    notes.close();
    QVERIFY(!platform::NamedMutex::exists(L"Hopvane"));
    {
        platform::NamedMutex mutex;
        QVERIFY(mutex.create(L"Hopvane"));
        QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
        // A second start finds it held and leaves it where it is.
        platform::NamedMutex second;
        second.create(L"Hopvane");
        second.release();
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
    }
    QVERIFY(!platform::NamedMutex::exists(L"Hopvane"));
    QCOMPARE(entries(path), QStringList {"notes.txt"});
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("the user's notes"));
}

void tst_NamedMutex::heldLockCountsWhateverStandsAtItsName_data()
{
    QTest::addColumn<QString>("change"); // made to the lock file while another process holds it
    QTest::newRow("none") << "none";
    QTest::newRow("a second name") << "second name";
    QTest::newRow("its write bit taken") << "lost write bit";
    QTest::newRow("another owner") << "another owner";
}

// Another process holds the name; whatever becomes of its file's names, mode or owner, exists()
// says so, a create() of this process never removes it, and once the holder has gone a create()
// takes the name again.
void tst_NamedMutex::heldLockCountsWhateverStandsAtItsName()
{
    QFETCH(QString, change);
    if (change == "another owner" && ::geteuid() != 0)
        QSKIP("another account's file needs root");
    const QByteArray at = encoded(QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane")));
    int ready[2], stop[2];
    QVERIFY(::pipe2(ready, O_CLOEXEC) == 0 && ::pipe2(stop, O_CLOEXEC) == 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(stop[1]);
        platform::NamedMutex mutex;
        const char made = mutex.create(L"Hopvane") ? 'y' : 'n';
        char byte;
        if (::write(ready[1], &made, 1) == 1)
            while (::read(stop[0], &byte, 1) > 0) { }
        ::_exit(0);
    }
    QVERIFY(holder > 0);
    ::close(ready[1]);
    ::close(stop[0]);
    char made = 0;
    QVERIFY(forkedchild::readFrom(holder, ready[0], &made, 1) == 1 && made == 'y');
    ::close(ready[0]);
    if (change == "second name")
        QVERIFY(::link(at.constData(), encoded(m_dir->path() + "/backup.lock").constData()) == 0);
    if (change == "lost write bit")
        QVERIFY(::chmod(at.constData(), 0444) == 0);
    if (change == "another owner")
        QVERIFY(::chown(at.constData(), otheraccount::kNobody, otheraccount::kNoGroup) == 0);
    struct stat held;
    QVERIFY(::lstat(at.constData(), &held) == 0);

    QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
    {
        platform::NamedMutex mutex;
        mutex.create(L"Hopvane"); // a lock file may be shared; a strange entry held is left alone
        struct stat now;
        QVERIFY(::lstat(at.constData(), &now) == 0);
        QCOMPARE(now.st_ino, held.st_ino);
        QCOMPARE(now.st_mode, held.st_mode);
        QCOMPARE(now.st_uid, held.st_uid);
    }
    ::close(stop[1]);
    int status = 0;
    QVERIFY(forkedchild::ended(holder, &status));
    QVERIFY(!platform::NamedMutex::exists(L"Hopvane"));
    platform::NamedMutex again;
    QVERIFY(again.create(L"Hopvane"));
    QVERIFY(platform::NamedMutex::exists(L"Hopvane"));
}

QTEST_GUILESS_MAIN(tst_NamedMutex)
#include "tst_namedmutex.moc"
