// The updater's box when its single-run lock cannot be made because something stands at the
// lock's name and stays there: whatever it is and whoever owns it, the box names it at that name
// and says to move it, never that the folder cannot be written. The user is "nobody" in a forked
// child, so that another account's file can be one the user may not read.
#include "../downloadtask/OtherAccount.h"
#include "ForkedChild.h"
#include "LockRefusal.h"
#include "NamedMutex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using otheraccount::encoded;

// An account that is neither the user nor root.
constexpr uid_t kAnother = 65533;

// The box's text of a create() of the updater's lock, made as "nobody"; empty when it got the lock.
QString boxAsNobody()
{
    int told[2];
    if (::pipe(told) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        std::string text = "locked";
        if (::setgroups(0, nullptr) == 0 && ::setgid(otheraccount::kNoGroup) == 0
            && ::setuid(otheraccount::kNobody) == 0) {
            platform::NamedMutex mutex;
            if (!mutex.create(L"Hopvane"))
                text = QString::fromStdWString(hopvane::noLockText(mutex.attempts())).toStdString();
        } else {
            text = "cannot become nobody";
        }
        const bool written = ::write(told[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(told[1]);
    char buffer[65536];
    const ssize_t n = forkedchild::readFrom(child, told[0], buffer, sizeof buffer);
    const QByteArray bytes = n >= 0 ? QByteArray(buffer, int(n)) : QByteArray("no answer from the child");
    ::close(told[0]);
    int status = 0;
    forkedchild::ended(child, &status);
    return QString::fromStdString(bytes.toStdString());
}
} // namespace

class tst_LockRefusal : public QObject
{
    Q_OBJECT
private slots:
    void somethingAtTheLocksNameNamed_data();
    void somethingAtTheLocksNameNamed();
};

void tst_LockRefusal::somethingAtTheLocksNameNamed_data()
{
    QTest::addColumn<QString>("thing");
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<bool>("readOnly"); // the lock folder's disk; else the thing cannot be read
    QTest::newRow("another account's file the user may not read") << "unreadable file" << kAnother << false;
    // On a read-only disk nothing at the name can be moved: whatever it is and whoever owns it.
    // (A file of the user's own with one name is the user's lock file, not something else.)
    for (const char *thing : {"file with a second name", "folder", "link", "FIFO"})
        QTest::addRow("read-only disk, the user's %s", thing) << thing << otheraccount::kNobody << true;
    for (const char *thing : {"readable file", "unreadable file", "file with a second name", "folder", "link", "FIFO"})
        QTest::addRow("read-only disk, another account's %s", thing) << thing << kAnother << true;
}

void tst_LockRefusal::somethingAtTheLocksNameNamed()
{
    QFETCH(QString, thing);
    QFETCH(uid_t, owner);
    QFETCH(bool, readOnly);
    if (::geteuid() != 0)
        QSKIP("another account's file needs root");
    QTemporaryDir place(otheraccount::reachableScratch("tst_lockrefusal", QCoreApplication::applicationDirPath()));
    QVERIFY(place.isValid());
    QVERIFY(::chmod(encoded(place.path()).constData(), 0755) == 0);
    const QString runtime = place.path() + "/runtime";
    QVERIFY(otheraccount::makeOthersFolder(runtime, 0700));
    const QString folder = runtime + "/ydk-mutexes";
    QVERIFY(otheraccount::makeOthersFolder(folder, 0700));
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute("umount", {folder});
    });
    if (readOnly) {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0700,uid=65534,gid=65534", "tmpfs", folder})
            != 0)
            QSKIP("a read-only disk needs mount rights");
        mounted = true;
    }
    // The lock files' names do not depend on their folder: one of root's own gives it.
    QTemporaryDir names;
    QVERIFY(names.isValid());
    qputenv("XDG_RUNTIME_DIR", encoded(names.path()));
    const QString at
        = folder + '/' + QFileInfo(QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane"))).fileName();
    const QByteArray name = encoded(at);
    if (thing.endsWith("file")) {
        QVERIFY(::close(::open(name.constData(), O_CREAT | O_WRONLY, thing == "unreadable file" ? 0600 : 0644)) == 0);
        if (thing == "file with a second name")
            QVERIFY(::link(name.constData(), encoded(folder + "/backup").constData()) == 0);
    } else if (thing == "folder") {
        QVERIFY(::mkdir(name.constData(), 0700) == 0);
    } else if (thing == "link") {
        QVERIFY(::symlink("/nowhere", name.constData()) == 0);
    } else {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    }
    QVERIFY(::lchown(name.constData(), owner, owner) == 0);
    if (readOnly)
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
    qputenv("XDG_RUNTIME_DIR", encoded(runtime));

    const QString text = boxAsNobody();
    QVERIFY2(text.contains(QStringLiteral("运行时文件夹“%1”：锁文件的位置“%2”上有别的东西").arg(folder, at)),
        qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("请删除或移走“%1”").arg(at)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("当前用户无法写入")), qPrintable(text));
    struct stat info;
    QVERIFY(::lstat(name.constData(), &info) == 0);
    QCOMPARE(info.st_uid, owner);
}

QTEST_GUILESS_MAIN(tst_LockRefusal)
#include "tst_lockrefusal.moc"
