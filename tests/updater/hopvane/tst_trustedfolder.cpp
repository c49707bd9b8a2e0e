// The folders the updater writes into: every part of the path, from the root down, must be
// closed to other accounts and no link; a part swapped for a link while the path is opened is
// refused, never followed, and nothing is made or written where a link leads.
#include "TrustedFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;

// Runs act in a forked child that has become the account "nobody"; true when it succeeded.
bool asNobody(const std::function<bool()> &act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && act();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool makeFolder(const QString &path, mode_t mode)
{
    return ::mkdir(encoded(path).constData(), mode) == 0 && ::chmod(encoded(path).constData(), mode) == 0;
}

// The swap another account would make: the folder moved aside, a link to the victim's folder in
// its place.
QString swapPath;
QString swapVictim;
int swapsMade = 0;

void swapForLink(const std::string &reached, const std::string &part)
{
    const QString next = QString::fromStdString(reached + (reached == "/" ? "" : "/") + part);
    if (next != swapPath)
        return;
    if (::rename(encoded(swapPath).constData(), encoded(swapPath + ".aside").constData()) == 0
        && ::symlink(encoded(swapVictim).constData(), encoded(swapPath).constData()) == 0)
        ++swapsMade;
}
} // namespace

class tst_TrustedFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pathIsJudgedPartByPart_data();
    void pathIsJudgedPartByPart();
    void partSwappedForALinkIsRefused_data();
    void partSwappedForALinkIsRefused();
    void fileIsOpenedOnlyAsTheUsersOwn_data();
    void fileIsOpenedOnlyAsTheUsersOwn();
    void cleanup();

private:
    QString base() const { return m_dir->path(); }
    QString victim() const { return base() + "/victim"; }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_TrustedFolder::init()
{
    QCOMPARE(::geteuid(), uid_t(0)); // the other account is played by a child that becomes nobody
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The temporary folder's own parent may be anything; the tests' folders start at a closed one.
    QVERIFY(::chmod(encoded(base()).constData(), 0755) == 0);
    QVERIFY(makeFolder(victim(), 0700));
}

void tst_TrustedFolder::cleanup()
{
    hopvane::setTrustedFolderStepHook(nullptr);
    swapPath.clear();
    swapsMade = 0;
    m_dir.reset();
}

void tst_TrustedFolder::pathIsJudgedPartByPart_data()
{
    // layout: what is made below the test's folder before "dl/prod/9.9" is opened
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("refused"); // the part named in the refusal; empty when trusted
    QTest::addColumn<QString>("why"); // words the refusal holds (the user's language)

    QTest::newRow("own closed folders") << "closed" << false << ""
                                        << "";
    QTest::newRow("missing parts made") << "" << true << ""
                                        << "";
    QTest::newRow("missing parts not made") << "" << false << "dl"
                                            << "不存在";
    QTest::newRow("link at the version folder") << "link 9.9" << false << "dl/prod/9.9"
                                                << "是一个链接";
    QTest::newRow("link at a middle folder") << "link prod" << false << "dl/prod"
                                             << "是一个链接";
    QTest::newRow("link at the download folder") << "link dl" << false << "dl"
                                                 << "是一个链接";
    QTest::newRow("link at the version folder, made") << "link 9.9" << true << "dl/prod/9.9"
                                                      << "是一个链接";
    QTest::newRow("link at a middle folder, made") << "link prod" << true << "dl/prod"
                                                   << "是一个链接";
    QTest::newRow("file at a middle folder") << "file prod" << false << "dl/prod"
                                             << "不是文件夹";
    QTest::newRow("group-writable middle folder") << "0775 prod" << false << "dl/prod"
                                                  << "其所属组";
    QTest::newRow("group-writable version folder") << "0775 9.9" << false << "dl/prod/9.9"
                                                   << "其所属组";
    QTest::newRow("folder open to all") << "0777 prod" << false << "dl/prod"
                                        << "可被所有用户写入";
    QTest::newRow("folder of another account") << "theirs prod" << false << "dl/prod"
                                               << "另一个用户";
    QTest::newRow("own folder in a shared sticky one") << "sticky" << false << ""
                                                       << "";
    QTest::newRow("their folder in a shared sticky one") << "sticky theirs" << false << "dl/prod"
                                                         << "不属于当前用户";
    QTest::newRow("own open folder in a shared sticky one") << "sticky 0777" << false << "dl/prod"
                                                            << "其他用户也能写入它";
    QTest::newRow("shared sticky folder as the last part") << "sticky last" << false << "dl/prod/9.9"
                                                           << "放入文件";
    QTest::newRow("sticky folder of another account") << "sticky nobody" << false << "dl"
                                                      << "另一个用户";
}

void tst_TrustedFolder::pathIsJudgedPartByPart()
{
    QFETCH(QString, layout);
    QFETCH(bool, create);
    QFETCH(QString, refused);
    QFETCH(QString, why);

    const QString dl = base() + "/dl";
    const QString prod = dl + "/prod";
    const QString version = prod + "/9.9";
    const QStringList words = layout.split(' ');
    if (layout == "closed") {
        QVERIFY(makeFolder(dl, 0700) && makeFolder(prod, 0755) && makeFolder(version, 0700));
    } else if (words[0] == "link") {
        const QString linked = words[1] == "dl" ? dl : words[1] == "prod" ? prod : version;
        if (linked != dl)
            QVERIFY(makeFolder(dl, 0700));
        if (linked == version)
            QVERIFY(makeFolder(prod, 0700));
        QVERIFY(::symlink(encoded(victim()).constData(), encoded(linked).constData()) == 0);
    } else if (words[0] == "file") {
        QVERIFY(makeFolder(dl, 0700));
        QFile file(prod);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (words[0] == "0775" || words[0] == "0777") {
        // A shared group: another account is a member, so group-writable is writable by others.
        const mode_t mode = words[0] == "0775" ? 0775 : 0777;
        QVERIFY(makeFolder(dl, 0700) && makeFolder(prod, words[1] == "prod" ? mode : 0700));
        QVERIFY(makeFolder(version, words[1] == "9.9" ? mode : 0700));
        QVERIFY(::chown(encoded(words[1] == "prod" ? prod : version).constData(), 0, 100) == 0);
    } else if (words[0] == "theirs") {
        QVERIFY(makeFolder(dl, 0700) && makeFolder(prod, 0755) && makeFolder(version, 0700));
        QVERIFY(::chown(encoded(prod).constData(), kNobody, kNobody) == 0);
    } else if (words[0] == "sticky") {
        QVERIFY(makeFolder(dl, 01777));
        if (words.size() > 1 && words[1] == "nobody")
            QVERIFY(::chown(encoded(dl).constData(), kNobody, kNobody) == 0
                && ::chmod(encoded(dl).constData(), 01777) == 0);
        if (words.size() > 1 && words[1] == "theirs")
            QVERIFY(asNobody([&] { return ::mkdir(encoded(prod).constData(), 0755) == 0; }));
        else
            QVERIFY(makeFolder(prod, words.size() > 1 && words[1] == "0777" ? 0777 : 0700));
        if (words.size() > 1 && words[1] == "theirs")
            QVERIFY(asNobody([&] { return ::mkdir(encoded(version).constData(), 0700) == 0; }));
        else
            QVERIFY(makeFolder(version, words.size() > 1 && words[1] == "last" ? 01777 : 0700));
    }

    const hopvane::TrustedFolder folder = hopvane::openTrustedFolder(encoded(version).toStdString(), create);
    const QString refusal = QString::fromStdString(folder.refusal);
    if (refused.isEmpty()) {
        QVERIFY2(folder.trusted(), qPrintable(refusal));
        QVERIFY(refusal.isEmpty());
        struct stat opened, named;
        QVERIFY(::fstat(folder.fd, &opened) == 0 && ::lstat(encoded(version).constData(), &named) == 0);
        QCOMPARE(opened.st_ino, named.st_ino);
        if (create)
            QCOMPARE(named.st_mode & 07777, mode_t(0700));
    } else {
        QVERIFY(!folder.trusted());
        QCOMPARE(folder.fd, -1);
        QCOMPARE(folder.error,
            why == "不存在"           ? ENOENT
                : why == "是一个链接" ? ELOOP
                : why == "不是文件夹" ? ENOTDIR
                                      : EPERM);
        QVERIFY2(refusal.startsWith("“" + base() + "/" + refused + "”"), qPrintable(refusal));
        QVERIFY2(refusal.contains(why), qPrintable(refusal));
    }
    // Nothing was made where a link leads.
    QCOMPARE(QDir(victim()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_TrustedFolder::partSwappedForALinkIsRefused_data()
{
    QTest::addColumn<QString>("swapped"); // below the test's folder, swapped just before it is opened
    QTest::addColumn<bool>("create");
    for (const bool create : {false, true}) {
        for (const char *part : {"dl", "dl/prod", "dl/prod/9.9"})
            QTest::addRow("%s swapped%s", part, create ? ", missing made" : "") << QString(part) << create;
    }
}

void tst_TrustedFolder::partSwappedForALinkIsRefused()
{
    QFETCH(QString, swapped);
    QFETCH(bool, create);
    const QString version = base() + "/dl/prod/9.9";
    QVERIFY(QDir().mkpath(version));
    swapPath = base() + "/" + swapped;
    swapVictim = victim();
    hopvane::setTrustedFolderStepHook(swapForLink);

    const hopvane::TrustedFolder folder = hopvane::openTrustedFolder(encoded(version).toStdString(), create);
    QCOMPARE(swapsMade, 1);
    QVERIFY(!folder.trusted());
    QVERIFY2(QString::fromStdString(folder.refusal).startsWith("“" + swapPath + "”是一个链接"), folder.refusal.c_str());
    QCOMPARE(QDir(victim()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_TrustedFolder::fileIsOpenedOnlyAsTheUsersOwn_data()
{
    QTest::addColumn<QString>("planted"); // what is at "pkg.zip.tmp" before it is opened
    QTest::addColumn<bool>("exclusive"); // O_EXCL
    QTest::addColumn<int>("error"); // 0: opened and written
    QTest::newRow("nothing, new file") << "nothing" << true << 0;
    QTest::newRow("nothing, resumed file") << "nothing" << false << 0;
    QTest::newRow("own file, resumed") << "own" << false << 0;
    QTest::newRow("own file, new file") << "own" << true << int(EEXIST);
    QTest::newRow("link to the victim's file, new file") << "link" << true << int(EEXIST);
    QTest::newRow("link to the victim's file, resumed") << "link" << false << int(ELOOP);
    QTest::newRow("another account's file, resumed") << "theirs" << false << int(EPERM);
    // Refused at once (no reader), never waited on.
    QTest::newRow("pipe, resumed") << "pipe" << false << int(ENXIO);
    QTest::newRow("name with a folder") << "sub/name" << false << int(EINVAL);
}

void tst_TrustedFolder::fileIsOpenedOnlyAsTheUsersOwn()
{
    QFETCH(QString, planted);
    QFETCH(bool, exclusive);
    QFETCH(int, error);
    const QString folderPath = base() + "/dl";
    QVERIFY(makeFolder(folderPath, 0700));
    const QString file = folderPath + "/pkg.zip.tmp";
    const QString precious = victim() + "/report.txt";
    QFile victimFile(precious);
    QVERIFY(victimFile.open(QIODevice::WriteOnly) && victimFile.write("the victim's own") > 0);
    victimFile.close();
    if (planted == "own" || planted == "theirs") {
        QFile own(file);
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("begun") > 0);
        own.close();
        if (planted == "theirs")
            QVERIFY(::chown(encoded(file).constData(), kNobody, kNobody) == 0);
    } else if (planted == "link") {
        QVERIFY(::symlink(encoded(precious).constData(), encoded(file).constData()) == 0);
    } else if (planted == "pipe") {
        QVERIFY(::mkfifo(encoded(file).constData(), 0600) == 0);
    }

    const hopvane::TrustedFolder folder = hopvane::openTrustedFolder(encoded(folderPath).toStdString(), false);
    QVERIFY2(folder.trusted(), folder.refusal.c_str());
    const std::string name = planted == "sub/name" ? "sub/name" : "pkg.zip.tmp";
    errno = 0;
    const int fd = hopvane::openFileIn(folder.fd, name, O_WRONLY | O_CREAT | O_APPEND | (exclusive ? O_EXCL : 0));
    const int opened = errno;
    if (fd >= 0) {
        QVERIFY(::write(fd, "package", 7) == 7);
        ::close(fd);
    }
    QCOMPARE(fd >= 0 ? 0 : opened, error);
    if (error == 0) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray(planted == "own" ? "begunpackage" : "package"));
        struct stat info;
        QVERIFY(::fstatat(folder.fd, "pkg.zip.tmp", &info, AT_SYMLINK_NOFOLLOW) == 0);
        if (planted == "nothing")
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }
    QVERIFY(victimFile.open(QIODevice::ReadOnly));
    QCOMPARE(victimFile.readAll(), QByteArray("the victim's own"));
}

QTEST_GUILESS_MAIN(tst_TrustedFolder)
#include "tst_trustedfolder.moc"
