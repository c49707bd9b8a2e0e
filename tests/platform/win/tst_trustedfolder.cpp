// The folders the updater writes into: every part of the path, from the root down, must be
// closed to other accounts; a link is followed only where root or the user alone could have made
// it, and walked by the same rule to where it leads (as the system resolves it); any other link,
// or one swapped in to lead elsewhere, makes nothing and writes nothing where it leads.
#include "../../updater/downloadtask/OtherAccount.h"
#include "AccountFolder.h"
#include "ForkedChild.h"
#include "TrustedFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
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
    return child > 0 && forkedchild::ended(child, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool makeFolder(const QString &path, mode_t mode)
{
    return ::mkdir(encoded(path).constData(), mode) == 0 && ::chmod(encoded(path).constData(), mode) == 0;
}

// Every name below folder, links as names.
QStringList entriesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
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

// How a path is judged for an account played by a forked child: "" when trusted (the folder
// opened is the one the path leads to), else the refusal. prepare runs in the child before it
// becomes the account (plain system calls only); a child that cannot prepare or become the
// account answers "not run".
QString judgedAs(uid_t uid, gid_t gid, const QString &path, bool create, bool ownLast,
    const std::function<bool()> &prepare = nullptr)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string said = "not run";
        if ((!prepare || prepare()) && ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0) {
            const platform::TrustedFolder folder
                = platform::openTrustedFolder(encoded(path).toStdString(), create, ownLast);
            struct stat opened, named;
            said = folder.refusal;
            if (folder.trusted()
                && !(::fstat(folder.fd, &opened) == 0 && ::stat(encoded(path).constData(), &named) == 0
                    && opened.st_ino == named.st_ino))
                said = "opened another folder than the path leads to";
        }
        const bool written = ::write(ends[1], said.data(), said.size()) == ssize_t(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    char buffer[4096];
    const ssize_t n = child > 0 ? forkedchild::readFrom(child, ends[0], buffer, sizeof buffer) : -1;
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || !forkedchild::ended(child, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n < 0)
        return QStringLiteral("the child failed");
    return QString::fromUtf8(buffer, int(n));
}

// Whether this process may bind folders in a mount namespace of its own (root in a container
// may lack the right): /etc bound over itself in a child.
bool canBindAccountFiles()
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool bound = ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("/etc", "/etc", nullptr, MS_BIND | MS_REC, nullptr) == 0;
        ::_exit(bound ? 0 : 1);
    }
    int status = 0;
    return child > 0 && forkedchild::ended(child, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The swap of a folder already reached: moved aside, a link to the victim's folder in its place,
// just before the next part below it is opened (and made, when missing).
QString heldSwapFolder;
QString heldSwapVictim;
std::string heldSwapPart;
int heldSwapsMade = 0;

void swapHeldFolder(const std::string &reached, const std::string &part)
{
    if (part != heldSwapPart || QString::fromStdString(reached) != heldSwapFolder)
        return;
    if (::rename(encoded(heldSwapFolder).constData(), encoded(heldSwapFolder + ".aside").constData()) == 0
        && ::symlink(encoded(heldSwapVictim).constData(), encoded(heldSwapFolder).constData()) == 0)
        ++heldSwapsMade;
}
} // namespace

class tst_TrustedFolder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pathIsJudgedPartByPart_data();
    void pathIsJudgedPartByPart();
    void partSwappedForALinkIsJudgedWhereItLeads_data();
    void partSwappedForALinkIsJudgedWhereItLeads();
    void linkIsFollowedOnlyWhereNoOtherAccountCouldMakeIt_data();
    void linkIsFollowedOnlyWhereNoOtherAccountCouldMakeIt();
    void linkTargetIsWalkedPartByPart_data();
    void linkTargetIsWalkedPartByPart();
    void folderWrittenIntoIsTheUsersOwn_data();
    void folderWrittenIntoIsTheUsersOwn();
    void rootsFolderInTheSharedTemporaryFolder_data();
    void rootsFolderInTheSharedTemporaryFolder();
    void groupWritablePartPassesForTheUsersPrivateGroup_data();
    void groupWritablePartPassesForTheUsersPrivateGroup();
    void accountFilesStayTheTestsWhenTheSystemReplacesItsOwn();
    void missingPartIsMadeInTheFolderHeld();
    void folderTheSystemRefusesIsToldInChinese();
    void cleanup();

private:
    QString base() const { return m_dir->path(); }
    QString victim() const { return base() + "/victim"; }
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_TrustedFolder::init()
{
    // The other account is played by a child that becomes nobody.
    if (::geteuid() != 0)
        QSKIP("another account's folders need root");
    // Beside the test program, not in the shared temporary folder: the other account must be
    // able to reach the test's folders through folders that pass the rule.
    m_dir.reset(
        new QTemporaryDir(otheraccount::reachableScratch("tst_trustedfolder", QCoreApplication::applicationDirPath())));
    QVERIFY(m_dir->isValid());
    // The temporary folder's own parent may be anything; the tests' folders start at a closed one.
    QVERIFY(::chmod(encoded(base()).constData(), 0755) == 0);
    QVERIFY(makeFolder(victim(), 0700));
}

void tst_TrustedFolder::cleanup()
{
    platform::setTrustedFolderStepHook(nullptr);
    swapPath.clear();
    swapsMade = 0;
    heldSwapFolder.clear();
    heldSwapsMade = 0;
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
                                                           << "所有用户都能放入文件";
    // Root's and sticky, so it passes on the way; written into, its group could put files there.
    QTest::newRow("group-writable sticky folder as the last part") << "01775 9.9" << false << "dl/prod/9.9"
                                                                   << "其所属组的用户都能放入文件";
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
        // Another account's link, in a sticky folder every account can write to.
        const QString linked = words[1] == "dl" ? dl : words[1] == "prod" ? prod : version;
        if (linked != dl)
            QVERIFY(makeFolder(dl, linked == prod ? 01777 : 0755));
        if (linked == version)
            QVERIFY(makeFolder(prod, 01777));
        if (linked == dl)
            QVERIFY(::chmod(encoded(base()).constData(), 01777) == 0);
        QVERIFY(asNobody([&] { return ::symlink(encoded(victim()).constData(), encoded(linked).constData()) == 0; }));
    } else if (words[0] == "file") {
        QVERIFY(makeFolder(dl, 0700));
        QFile file(prod);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (words[0] == "0775" || words[0] == "0777" || words[0] == "01775") {
        // A shared group: another account is a member, so group-writable is writable by others.
        const mode_t mode = mode_t(words[0].toUInt(nullptr, 8));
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

    const platform::TrustedFolder folder = platform::openTrustedFolder(encoded(version).toStdString(), create);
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

void tst_TrustedFolder::partSwappedForALinkIsJudgedWhereItLeads_data()
{
    QTest::addColumn<QString>("swapped"); // below the test's folder, swapped just before it is opened
    QTest::addColumn<bool>("create");
    for (const bool create : {false, true}) {
        for (const char *part : {"dl", "dl/prod", "dl/prod/9.9"})
            QTest::addRow("%s swapped%s", part, create ? ", missing made" : "") << QString(part) << create;
    }
}

// A part turned into a link while the path is walked is read where it stands and its target
// judged by the same rule: here it leads to another account's folder, which is refused, and
// nothing is made there.
void tst_TrustedFolder::partSwappedForALinkIsJudgedWhereItLeads()
{
    QFETCH(QString, swapped);
    QFETCH(bool, create);
    const QString version = base() + "/dl/prod/9.9";
    QVERIFY(QDir().mkpath(version));
    const QString theirs = base() + "/theirs";
    QVERIFY(makeFolder(theirs, 0755) && ::chown(encoded(theirs).constData(), kNobody, kNobody) == 0);
    swapPath = base() + "/" + swapped;
    swapVictim = theirs;
    platform::setTrustedFolderStepHook(swapForLink);

    const platform::TrustedFolder folder = platform::openTrustedFolder(encoded(version).toStdString(), create);
    QCOMPARE(swapsMade, 1);
    QVERIFY(!folder.trusted());
    QCOMPARE(folder.error, EPERM);
    QVERIFY2(
        QString::fromStdString(folder.refusal).startsWith("“" + theirs + "”属于另一个用户"), folder.refusal.c_str());
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_TrustedFolder::linkIsFollowedOnlyWhereNoOtherAccountCouldMakeIt_data()
{
    // Below the test's folder: "data/home/user" is a closed folder of root's; links are made as
    // "at=target" (a target without a leading "/" is relative), by root unless the row says.
    QTest::addColumn<QStringList>("links");
    // "root", or "nobody" (the link's folder then 01777), or "group" (the link's folder root's,
    // 01775 and of nobody's group; nobody made the link)
    QTest::addColumn<QString>("madeBy");
    QTest::addColumn<QString>("opened"); // the path opened, below the test's folder
    QTest::addColumn<QString>("reached"); // where the system's resolution lands; empty: refused
    QTest::addColumn<QString>("why"); // words of the refusal
    const QString home = "home/user/.cache/Hopvane/9.9";
    QTest::newRow("home through an absolute link of root's")
        << QStringList {"home=@/data/home"} << "root" << home << "data/" + home << "";
    QTest::newRow("home through a relative link of root's")
        << QStringList {"home=data/home"} << "root" << home << "data/" + home << "";
    QTest::newRow("relative link climbing with ..") << QStringList {"up/home=../data/home"} << "root"
                                                    << "up/" + home << "data/" + home << "";
    // ".." after a link leaves the folder the link led to, not the one that held the link.
    QTest::newRow(".. after a link inside a link's target")
        << QStringList {"inner=data/home/user", "home=inner/../../home"} << "root" << home << "data/" + home << "";
    QTest::newRow(".. at the root stays there")
        << QStringList {"home=../../../../../../../../../../../../..@/data/home"} << "root" << home << "data/" + home
        << "";
    // A path from a description or the environment is not taken apart by its text.
    QTest::newRow("given path climbing with ..") << QStringList {} << "root"
                                                 << "data/home/user/../../../escaped"
                                                 << ""
                                                 << "含有“..”";
    QTest::newRow("link of another account in a folder open to all")
        << QStringList {"shared/home=@/data/home"} << "nobody"
        << "shared/" + home << ""
        << "是一个链接，位于其他用户能写入的文件夹中";
    // Sticky and root's, as the shared temporary folder is, but its group can write: only root's
    // or the user's folder that no one else can write holds a link that is followed.
    QTest::newRow("link of a group member in a group-writable sticky folder of root's")
        << QStringList {"shared/home=@/data/home"} << "group"
        << "shared/" + home << ""
        << "是一个链接，位于其他用户能写入的文件夹中";
    QTest::newRow("root's link to another account's folder") << QStringList {"home=theirs"} << "root" << home << ""
                                                             << "属于另一个用户";
    QStringList chain40;
    QStringList chain41;
    for (int i = 1; i <= 41; ++i) {
        const QString link = QStringLiteral("l%1=%2").arg(i).arg(
            i == 41 ? QStringLiteral("data/home") : QStringLiteral("l%1").arg(i + 1));
        chain41 << link;
        if (i > 1)
            chain40 << link;
    }
    QTest::newRow("40 links in a row") << chain40 << "root"
                                       << "l2/user"
                                       << "data/home/user"
                                       << "";
    QTest::newRow("41 links in a row") << chain41 << "root"
                                       << "l1/user"
                                       << ""
                                       << "所经过的链接超过 40 个";
    QTest::newRow("links in a loop") << QStringList {"a=b", "b=a"} << "root"
                                     << "a/user"
                                     << ""
                                     << "所经过的链接超过 40 个";
}

// The secure-shell tools' rule without their race: a link in a folder only root or the user can
// write is followed to where the system would resolve it (and the folder there made), a link
// another account could have made is refused, and more than 40 links are refused as the system
// refuses them.
void tst_TrustedFolder::linkIsFollowedOnlyWhereNoOtherAccountCouldMakeIt()
{
    QFETCH(QStringList, links);
    QFETCH(QString, madeBy);
    QFETCH(QString, opened);
    QFETCH(QString, reached);
    QFETCH(QString, why);
    QVERIFY(QDir().mkpath(base() + "/data/home/user"));
    QVERIFY(::chmod(encoded(base() + "/data/home/user").constData(), 0700) == 0);
    QVERIFY(makeFolder(base() + "/theirs", 0755)
        && ::chown(encoded(base() + "/theirs").constData(), kNobody, kNobody) == 0);
    for (const QString &link : links) {
        const QString at = base() + '/' + link.section('=', 0, 0);
        QString target = link.section('=', 1);
        target.replace('@', base());
        QVERIFY(QDir().mkpath(QFileInfo(at).path()));
        if (madeBy == "nobody" || madeBy == "group") {
            const QByteArray folder = encoded(QFileInfo(at).path());
            if (madeBy == "group")
                QVERIFY(::chown(folder.constData(), 0, kNobody) == 0);
            QVERIFY(::chmod(folder.constData(), madeBy == "group" ? 01775 : 01777) == 0);
            QVERIFY(asNobody([&] { return ::symlink(encoded(target).constData(), encoded(at).constData()) == 0; }));
        } else {
            QVERIFY(::symlink(encoded(target).constData(), encoded(at).constData()) == 0);
        }
    }
    const QStringList before = entriesBelow(base() + "/data");
    const QString path = base() + '/' + opened;

    const platform::TrustedFolder folder = platform::openTrustedFolder(encoded(path).toStdString(), true);
    const QString refusal = QString::fromStdString(folder.refusal);
    if (reached.isEmpty()) {
        QVERIFY(!folder.trusted());
        QCOMPARE(folder.error, why.contains("链接") ? ELOOP : why.contains("..") ? EINVAL : EPERM);
        QVERIFY(!QFile::exists(base() + "/escaped"));
        QVERIFY2(refusal.contains(why), qPrintable(refusal));
        QCOMPARE(entriesBelow(base() + "/data"), before);
        QCOMPARE(QDir(base() + "/theirs").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    QVERIFY2(folder.trusted(), qPrintable(refusal));
    // The same folder the system's own resolution of the path finds.
    struct stat opened_, resolved, expected;
    QVERIFY(::fstat(folder.fd, &opened_) == 0 && ::stat(encoded(path).constData(), &resolved) == 0);
    QVERIFY(::stat(encoded(base() + '/' + reached).constData(), &expected) == 0);
    QCOMPARE(opened_.st_ino, resolved.st_ino);
    QCOMPARE(opened_.st_ino, expected.st_ino);
}

void tst_TrustedFolder::linkTargetIsWalkedPartByPart_data()
{
    // Links made by root in the test's folder, "at=target" ("@": the test's folder).
    QTest::addColumn<QStringList>("links");
    QTest::newRow("absolute target") << QStringList {"home=@/theirs/mine"};
    QTest::newRow("relative target") << QStringList {"home=theirs/mine"};
    QTest::newRow("target through a second link") << QStringList {"home=hop/mine", "hop=theirs"};
}

// A trusted link whose target passes through another account's folder on its way to one of the
// user's own: the folder it ends at passes every rule, but the account whose folder it passes
// could turn it elsewhere, so the walk refuses at that folder and makes nothing where it leads.
void tst_TrustedFolder::linkTargetIsWalkedPartByPart()
{
    QFETCH(QStringList, links);
    const QString theirs = base() + "/theirs";
    const QString mine = theirs + "/mine";
    QVERIFY(makeFolder(theirs, 0755) && makeFolder(mine, 0700));
    QVERIFY(::chown(encoded(theirs).constData(), kNobody, kNobody) == 0);
    for (const QString &link : links) {
        const QString target = link.section('=', 1).replace('@', base());
        QVERIFY(
            ::symlink(encoded(target).constData(), encoded(base() + '/' + link.section('=', 0, 0)).constData()) == 0);
    }
    // The system's resolution ends at the user's own closed folder.
    const QString path = base() + "/home/user/9.9";
    struct stat end;
    QVERIFY(::stat(encoded(base() + "/home").constData(), &end) == 0);
    QCOMPARE(end.st_uid, ::geteuid());
    QCOMPARE(end.st_mode & 07777, mode_t(0700));

    const platform::TrustedFolder folder = platform::openTrustedFolder(encoded(path).toStdString(), true);
    QVERIFY2(!folder.trusted(), "a folder reached through another account's folder was trusted");
    QCOMPARE(folder.error, EPERM);
    // Nothing made at the link's end, nor anywhere else.
    QCOMPARE(entriesBelow(theirs), QStringList {"mine"});
    QCOMPARE(entriesBelow(victim()), QStringList());
    QVERIFY2(
        QString::fromStdString(folder.refusal).startsWith("“" + theirs + "”属于另一个用户"), folder.refusal.c_str());
}

void tst_TrustedFolder::folderWrittenIntoIsTheUsersOwn_data()
{
    QTest::addColumn<uid_t>("owner"); // of the last folder; the folders above are root's, closed
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("trustedForAFileNamedThere"); // ownLast false, as an export's folder
    QTest::newRow("the user's own") << kNobody << 0755 << true << true;
    QTest::newRow("root's, left by a run as root") << uid_t(0) << 0755 << false << true;
    QTest::newRow("root's sticky one every account shares") << uid_t(0) << 01777 << false << true;
    QTest::newRow("root's, every account writes, not sticky") << uid_t(0) << 0777 << false << false;
    QTest::newRow("another account's") << uid_t(kNobody + 1) << 0755 << false << false;
}

// Run as the account "nobody": root's folders lead to the folder, but one root owns is not this
// user's to write into, so the updater takes its private folder instead. A file the user names
// there (an export) may go into root's folders, its sticky shared one too, but never into one
// another account owns or can change.
void tst_TrustedFolder::folderWrittenIntoIsTheUsersOwn()
{
    QFETCH(uid_t, owner);
    QFETCH(int, mode);
    QFETCH(bool, trusted);
    QFETCH(bool, trustedForAFileNamedThere);
    const QString version = base() + "/dl/9.9";
    QVERIFY(makeFolder(base() + "/dl", 0755) && makeFolder(version, 0755));
    QVERIFY(::chown(encoded(version).constData(), owner, owner) == 0);
    QVERIFY(::chmod(encoded(version).constData(), mode_t(mode)) == 0);
    const std::string path = encoded(version).toStdString();
    QCOMPARE(asNobody([&] { return platform::openTrustedFolder(path, false).trusted(); }), trusted);
    QCOMPARE(
        asNobody([&] { return platform::openTrustedFolder(path, false, false).trusted(); }), trustedForAFileNamedThere);
    QVERIFY(asNobody([&] {
        const platform::TrustedFolder folder = platform::openTrustedFolder(path, false);
        return folder.trusted() || owner != 0 || mode != 0755
            || folder.refusal.find("属于系统管理员（root），不属于当前用户") != std::string::npos;
    }));
}

void tst_TrustedFolder::rootsFolderInTheSharedTemporaryFolder_data()
{
    // Below the test's folder: "tmp" is root's, sticky and open to all, as /tmp is; "tmp/made" a
    // folder root made there, "tmp/made/run" the user's (nobody's) own, closed. The row changes
    // that layout and names the path nobody opens, with create and ownLast.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("ownLast");
    QTest::addColumn<QString>("why"); // words of the refusal; empty when trusted
    QTest::newRow("the user's folder below root's") << ""
                                                    << "tmp/made/run/pdf" << true << "";
    QTest::newRow("root's folder, for a file named there") << ""
                                                           << "tmp/made" << false << "";
    QTest::newRow("root's link in root's folder") << "link made/pdf=run"
                                                  << "tmp/made/pdf" << true << "";
    QTest::newRow("root's folder its group can write") << "group made"
                                                       << "tmp/made/run/pdf" << true << "其他用户也能写入它";
    QTest::newRow("another account's folder there") << "daemon made"
                                                    << "tmp/made/run/pdf" << true << "却不属于当前用户";
    // Nobody can tell who put a link into a folder every account writes.
    QTest::newRow("a link in the shared folder") << "link mine=made/run"
                                                 << "tmp/mine/pdf" << true << "位于其他用户能写入的文件夹中";
    QTest::newRow("root's folder as the folder written into") << ""
                                                              << "tmp/made" << true << "属于系统管理员";
}

// A folder root made in the shared temporary folder (a checkout or a run folder an administrator
// laid out there) is root's and closed: no other account can rename or change it, so the user's
// own folder below it passes as it would anywhere else, and a link root put there is followed.
void tst_TrustedFolder::rootsFolderInTheSharedTemporaryFolder()
{
    QFETCH(QString, change);
    QFETCH(QString, opened);
    QFETCH(bool, ownLast);
    QFETCH(QString, why);
    const QString made = base() + "/tmp/made";
    QVERIFY(makeFolder(base() + "/tmp", 01777) && makeFolder(made, 0755) && makeFolder(made + "/run", 0700));
    QVERIFY(::chown(encoded(made + "/run").constData(), kNobody, otheraccount::kNoGroup) == 0);
    const QStringList words = change.split(' ');
    if (words[0] == "link") {
        const QString at = base() + "/tmp/" + words[1].section('=', 0, 0);
        QVERIFY(::symlink(encoded(words[1].section('=', 1)).constData(), encoded(at).constData()) == 0);
    } else if (words[0] == "group") {
        QVERIFY(::chown(encoded(made).constData(), 0, 100) == 0 && ::chmod(encoded(made).constData(), 0775) == 0);
    } else if (words[0] == "daemon") {
        QVERIFY(::chown(encoded(made).constData(), 1, 1) == 0);
    }

    const QString said = judgedAs(kNobody, otheraccount::kNoGroup, base() + '/' + opened, true, ownLast);
    if (why.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.contains(why), qPrintable(said));
    // Nothing was made but below the user's own folder.
    QStringList expected {"made", "made/run"};
    if (words[0] == "link")
        expected << words[1].section('=', 0, 0);
    if (why.isEmpty() && opened.startsWith("tmp/made/run/"))
        expected << "made/run/pdf";
    expected.sort();
    QCOMPARE(entriesBelow(base() + "/tmp"), expected);
}

void tst_TrustedFolder::groupWritablePartPassesForTheUsersPrivateGroup_data()
{
    // The account database the user (uid 4242, "builder") sees: its account file's lines and its
    // group file's lines. The user's folders are open to their group (0775, as mkdir makes them
    // under umask 002), their group 4242.
    QTest::addColumn<QByteArray>("passwd");
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<bool>("trusted");
    const QByteArray root = "root:x:0:0:root:/root:/bin/sh\n";
    const QByteArray builder = "builder:x:4242:4242::/home/builder:/bin/sh\n";
    QTest::newRow("the user's private group") << root + builder << QByteArray("root:x:0:\nbuilder:x:4242:\n") << true;
    QTest::newRow("private group naming the user as member")
        << root + builder << QByteArray("root:x:0:\nbuilder:x:4242:builder\n") << true;
    QTest::newRow("group with another member")
        << root + builder + "other:x:4243:4243::/:/bin/sh\n"
        << QByteArray("root:x:0:\nbuilder:x:4242:other\nother:x:4243:\n") << false;
    QTest::newRow("another account's primary group too") << root + builder + "other:x:4243:4242::/:/bin/sh\n"
                                                         << QByteArray("root:x:0:\nbuilder:x:4242:\n") << false;
    QTest::newRow("the user's primary group, named otherwise")
        << root + builder << QByteArray("root:x:0:\nstaff:x:4242:\n") << false;
    QTest::newRow("a group that is not the user's primary one")
        << root + "builder:x:4242:4244::/home/builder:/bin/sh\n"
        << QByteArray("root:x:0:\nbuilder:x:4242:\nmain:x:4244:\n") << false;
    QTest::newRow("a group the account files do not name") << root + builder << QByteArray("root:x:0:\n") << false;
}

// A folder of the user's own that its group may write stays closed to other accounts when that
// group is the user's private one and no other account is in it, as user-private-group systems
// make them; any account that shares the group could change it, so it is refused then. Judged
// for a folder on the way and for the folder written into.
void tst_TrustedFolder::groupWritablePartPassesForTheUsersPrivateGroup()
{
    QFETCH(QByteArray, passwd);
    QFETCH(QByteArray, groups);
    QFETCH(bool, trusted);
    if (!canBindAccountFiles())
        QSKIP("an account database of the test's own needs mount rights");
    const uid_t user = 4242;
    const gid_t primary = passwd.contains("builder:x:4242:4244") ? 4244 : 4242;
    const QString mine = base() + "/mine";
    const QString pdf = mine + "/pdf";
    QVERIFY(makeFolder(mine, 0775) && makeFolder(pdf, 0775));
    for (const QString &folder : {mine, pdf})
        QVERIFY(::chown(encoded(folder).constData(), user, 4242) == 0);
    const accountfolder::AccountFolder accounts(base() + "/etc");
    QVERIFY(accounts.make(passwd, groups));
    const auto prepare = [&] { return accounts.bind(); };

    for (const bool ownLast : {true, false}) {
        const QString said = judgedAs(user, primary, pdf, false, ownLast, prepare);
        if (trusted) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
        } else {
            QVERIFY2(said.startsWith("“" + mine + "”可被其所属组的用户写入"), qPrintable(said));
        }
    }
    // The folder written into alone, open to the group.
    QVERIFY(::chmod(encoded(mine).constData(), 0755) == 0);
    const QString said = judgedAs(user, primary, pdf, false, true, prepare);
    if (trusted)
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.startsWith("“" + pdf + "”可被其所属组的用户写入"), qPrintable(said));
}

// The account folder the rows above judge with stays the child's while the system's group file
// is replaced by a rename, as an account made meanwhile (by the test run as an ordinary user
// beside this one) replaces it. A stand-in for /etc is played here, so the system's is not
// touched; its other entries are reached through the account folder's links.
void tst_TrustedFolder::accountFilesStayTheTestsWhenTheSystemReplacesItsOwn()
{
    if (!canBindAccountFiles())
        QSKIP("an account database of the test's own needs mount rights");
    const QString system = base() + "/system";
    QVERIFY(makeFolder(system, 0755));
    for (const QString &name : {QStringLiteral("group"), QStringLiteral("hosts")}) {
        QFile file(system + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8() + " of the system\n") > 0);
    }
    const accountfolder::AccountFolder accounts(base() + "/etc", system);
    QVERIFY(accounts.make("root:x:0:0:root:/root:/bin/sh\n", "builder:x:4242:\n"));
    const QByteArray group = encoded(system + "/group");
    const QByteArray hosts = encoded(system + "/hosts");

    int bound[2], replaced[2], seen[2];
    QVERIFY(::pipe(bound) == 0 && ::pipe(replaced) == 0 && ::pipe(seen) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char step = accounts.bind() ? 'b' : 'x';
        bool done = ::write(bound[1], &step, 1) == 1 && ::read(replaced[0], &step, 1) == 1;
        char text[256];
        size_t got = 0;
        for (const QByteArray &path : {group, hosts}) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            const ssize_t n = fd >= 0 ? ::read(fd, text + got, sizeof text - got) : -1;
            done = done && n > 0;
            got += n > 0 ? size_t(n) : 0;
            if (fd >= 0)
                ::close(fd);
        }
        done = done && ::write(seen[1], text, got) == ssize_t(got);
        ::_exit(done ? 0 : 1);
    }
    ::close(bound[1]);
    ::close(replaced[0]);
    ::close(seen[1]);
    char step = 0;
    QCOMPARE(forkedchild::readFrom(child, bound[0], &step, 1), ssize_t(1));
    QCOMPARE(step, 'b');
    // The system's group file replaced as useradd replaces it.
    {
        QFile next(system + "/group.new");
        QVERIFY(next.open(QIODevice::WriteOnly) && next.write("group of the system, with a new account\n") > 0);
    }
    QVERIFY(::rename(encoded(system + "/group.new").constData(), group.constData()) == 0);
    QCOMPARE(::write(replaced[1], "r", 1), ssize_t(1));
    char text[256];
    const ssize_t n = forkedchild::readFrom(child, seen[0], text, sizeof text);
    for (const int fd : {bound[0], replaced[1], seen[0]})
        ::close(fd);
    int status = 0;
    QVERIFY(forkedchild::ended(child, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(QByteArray(text, int(n)), QByteArray("builder:x:4242:\nhosts of the system\n"));
}

// A part that is missing is made in the folder the walk holds: a folder above it swapped for a
// link to the victim's folder meanwhile leads nothing there.
void tst_TrustedFolder::missingPartIsMadeInTheFolderHeld()
{
    const QString dl = base() + "/dl";
    QVERIFY(makeFolder(dl, 0755));
    heldSwapFolder = dl;
    heldSwapVictim = victim();
    heldSwapPart = "prod";
    platform::setTrustedFolderStepHook(swapHeldFolder);

    const platform::TrustedFolder folder = platform::openTrustedFolder(encoded(dl + "/prod/9.9").toStdString(), true);
    QCOMPARE(heldSwapsMade, 1);
    QVERIFY2(folder.trusted(), folder.refusal.c_str());
    QCOMPARE(entriesBelow(victim()), QStringList());
    QCOMPARE(entriesBelow(dl + ".aside"), QStringList({"prod", "prod/9.9"}));
    struct stat opened, made;
    QVERIFY(::fstat(folder.fd, &opened) == 0 && ::stat(encoded(dl + ".aside/prod/9.9").constData(), &made) == 0);
    QCOMPARE(opened.st_ino, made.st_ino);
}

// A folder the system does not let the user make (its parent is root's, closed) is no refusal of
// the rule: it is told by the system's cause, in the user's words, never the system's English.
void tst_TrustedFolder::folderTheSystemRefusesIsToldInChinese()
{
    const QString closed = base() + "/closed";
    QVERIFY(makeFolder(closed, 0755));
    const QString said = judgedAs(kNobody, otheraccount::kNoGroup, closed + "/pdf", true, true);
    QVERIFY2(said.startsWith("无法创建文件夹“" + closed + "/pdf”：没有访问权限"), qPrintable(said));
    for (int e = 1; e < 134; ++e)
        QVERIFY2(!said.contains(QString::fromLocal8Bit(std::strerror(e))), qPrintable(said));
    const platform::TrustedFolder missing = platform::openTrustedFolder(encoded(closed + "/pdf").toStdString(), false);
    QVERIFY(!missing.ruled && missing.step.empty());
    QCOMPARE(missing.error, ENOENT);
}

QTEST_GUILESS_MAIN(tst_TrustedFolder)
#include "tst_trustedfolder.moc"
