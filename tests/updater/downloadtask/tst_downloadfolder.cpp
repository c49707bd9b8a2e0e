// Where a download may write: a folder whose path another account could lead elsewhere is
// refused before anything is made or fetched, links at the download's own files are replaced,
// never written through, work files others may write are never resumed, a folder moved at any
// step keeps receiving what was begun in it, and the package is only finished once it has its
// name.
#include "DownloadFixture.h"

#include "DownloadFolder.h"
#include "OtherAccount.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <functional>
#include <mutex>

#include <dlfcn.h>

using namespace otheraccount;

namespace {
std::function<void(DownloadStep)> stepAction;

void onStep(DownloadStep step)
{
    if (stepAction)
        stepAction(step);
}

QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A resume file whose one segment claims every byte of a file of size bytes.
QByteArray claimingWhole(qint64 size)
{
    QByteArray bytes(68, '\0');
    qToLittleEndian<qint32>(1, bytes.data());
    QByteArray record(24, '\0');
    qToLittleEndian<qint64>(size, record.data() + 8);
    qToLittleEndian<qint64>(size, record.data() + 16);
    return bytes + record;
}

std::mutex flushedLock;
QSet<ino_t> flushedFiles;
} // namespace

// Every flush of the process passes here first, so a test sees which files reached the disk.
extern "C" int fsync(int fd)
{
    static const auto realFsync = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    if (::fstat(fd, &info) == 0) {
        std::lock_guard<std::mutex> lock(flushedLock);
        flushedFiles.insert(info.st_ino);
    }
    return realFsync(fd);
}

class tst_DownloadFolder : public DownloadFixture
{
    Q_OBJECT
private slots:
    void unsafeFolderIsRefused_data();
    void unsafeFolderIsRefused();
    void linksAtWorkFilesAreReplaced_data();
    void linksAtWorkFilesAreReplaced();
    void folderMovedAtEachStep_data();
    void folderMovedAtEachStep();
    void workFilesOthersMayWriteAreNeverResumed_data();
    void workFilesOthersMayWriteAreNeverResumed();
    void packageThatCannotTakeItsNameIsNoFinishedDownload();
    void configIsFlushedBeforeItTakesItsName();

private:
    QString victim() const { return m_dir->path() + "/victim"; }
    QString shared() const { return m_dir->path() + "/shared"; }
    DOWNLOAD_PARAM packageParam(const QString &folder) const;
    const qint64 m_size = 300000;
};

DOWNLOAD_PARAM tst_DownloadFolder::packageParam(const QString &folder) const
{
    DOWNLOAD_PARAM p = param("/pkg", true);
    p.filePath = w(folder + "/setup.zip");
    p.md5 = w(md5Of(PackageDouble::generated(0, m_size)));
    return p;
}

void tst_DownloadFolder::unsafeFolderIsRefused_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("folder"); // relative to the test's folder
    QTest::newRow("link at the folder") << QStringLiteral("link") << "shared/dl";
    QTest::newRow("link at a folder above") << QStringLiteral("link above") << "shared/up/victim";
    QTest::newRow("0777 folder of another account") << QStringLiteral("planted") << "shared/v";
    QTest::newRow("0775 folder of a shared group") << QStringLiteral("group") << "group";
    QTest::newRow("own folder in another account's") << QStringLiteral("own below") << "shared/mine";
}

// Every row: the other account could turn the path to the victim's folder, or has put links to
// the victim's files at the download's names. Nothing is fetched and nothing changes there.
void tst_DownloadFolder::unsafeFolderIsRefused()
{
    QFETCH(QString, place);
    QFETCH(QString, folder);
    if (::geteuid() != 0)
        QSKIP("planting as another account needs root");
    m_server->addResource("/pkg", generatedResource(m_size));
    QVERIFY(openToOthers(m_dir->path()));
    QVERIFY(makeVictim(victim()));
    QVERIFY(makeOthersFolder(shared()));
    const QString base = m_dir->path();
    const QString v = victim();
    auto plantLinks = [v](const QString &in) {
        return link(v + "/report.txt", in + "/setup.zip.tmp") && link(v + "/settings.ini", in + "/setup.zip.tmp.cfg")
            && link(v + "/setup.sh", in + "/setup.zip");
    };
    if (place == "group") {
        const QByteArray group = encoded(base + "/group");
        QVERIFY(::mkdir(group.constData(), 0775) == 0 && ::chown(group.constData(), 0, kNoGroup) == 0
            && ::chmod(group.constData(), 0775) == 0);
    }
    if (place == "own below")
        QVERIFY(::mkdir(encoded(base + "/shared/mine").constData(), 0700) == 0);
    QVERIFY(asNobody([&] {
        if (place == "link")
            return link(v, base + "/shared/dl");
        if (place == "link above")
            return link(base, base + "/shared/up");
        if (place == "planted")
            return ::mkdir(encoded(base + "/shared/v").constData(), 0777) == 0
                && ::chmod(encoded(base + "/shared/v").constData(), 0777) == 0 && plantLinks(base + "/shared/v");
        if (place == "group")
            return plantLinks(base + "/group");
        return true;
    }));
    const Snapshot before = snapshot(v);

    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(packageParam(base + '/' + folder));
    QCOMPARE(info.state, int(DOWNLOAD_NO_DIRECTORY));
    QCOMPARE(info.taskId, 0);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(snapshot(v), before);
}

void tst_DownloadFolder::linksAtWorkFilesAreReplaced_data()
{
    QTest::addColumn<QStringList>("linked"); // names in the download folder that lead to the victim
    QTest::addColumn<bool>("hard"); // a second name of the victim's file instead of a link
    QTest::addColumn<bool>("claimed"); // a resume file claims every byte received
    QTest::newRow("temporary file") << QStringList {"setup.zip.tmp"} << false << false;
    QTest::newRow("resume file") << QStringList {"setup.zip.tmp.cfg"} << false << false;
    QTest::newRow("final file") << QStringList {"setup.zip"} << false << false;
    QTest::newRow("all three") << QStringList {"setup.zip.tmp", "setup.zip.tmp.cfg", "setup.zip"} << false << false;
    QTest::newRow("second name at the temporary file") << QStringList {"setup.zip.tmp"} << true << false;
    QTest::newRow("second name at the resume file") << QStringList {"setup.zip.tmp.cfg"} << true << false;
    QTest::newRow("temporary file, resume file claiming it whole") << QStringList {"setup.zip.tmp"} << false << true;
}

// In the user's own folder, names of the download that lead to other files (left links, second
// names) are replaced by the download's own files: the package arrives whole and nothing they
// lead to changes.
void tst_DownloadFolder::linksAtWorkFilesAreReplaced()
{
    QFETCH(QStringList, linked);
    QFETCH(bool, hard);
    QFETCH(bool, claimed);
    m_server->addResource("/pkg", generatedResource(m_size));
    QVERIFY(makeVictim(victim()));
    const QString own = m_dir->path() + "/own";
    QVERIFY(QDir().mkpath(own));
    const QMap<QString, QString> targets {
        {"setup.zip.tmp", "report.txt"}, {"setup.zip.tmp.cfg", "settings.ini"}, {"setup.zip", "setup.sh"}};
    for (const QString &name : linked) {
        const QByteArray target = encoded(victim() + '/' + targets.value(name));
        const QByteArray at = encoded(own + '/' + name);
        QVERIFY(hard ? ::link(target.constData(), at.constData()) == 0
                     : ::symlink(target.constData(), at.constData()) == 0);
    }
    if (claimed) {
        // Records of another file: the download that replaced the link starts over.
        QByteArray bytes(68, '\0');
        qToLittleEndian<qint32>(1, bytes.data());
        QByteArray record(24, '\0');
        qToLittleEndian<qint64>(m_size, record.data() + 8);
        qToLittleEndian<qint64>(m_size, record.data() + 16);
        QFile cfg(own + "/setup.zip.tmp.cfg");
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write(bytes + record);
    }
    const Snapshot before = snapshot(victim());

    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(packageParam(own));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QVERIFY(QFileInfo(own + "/setup.zip").isFile() && !QFileInfo(own + "/setup.zip").isSymLink());
    QVERIFY(readFile(own + "/setup.zip") == PackageDouble::generated(0, m_size));
    QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList {"setup.zip"});
    QCOMPARE(snapshot(victim()), before);
}

void tst_DownloadFolder::folderMovedAtEachStep_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("folder opened") << int(DownloadStep::FolderOpened);
    QTest::newRow("temporary file opened") << int(DownloadStep::TempOpened);
    QTest::newRow("resume file opened") << int(DownloadStep::ResumeOpened);
    QTest::newRow("resume file saved") << int(DownloadStep::ResumeSaved);
    QTest::newRow("checked, before its name") << int(DownloadStep::Checked);
}

// The folder is moved aside and a link to the victim's folder put in its place at one step: the
// download goes on in the folder it began in, through its descriptor, and finishes there.
void tst_DownloadFolder::folderMovedAtEachStep()
{
    QFETCH(int, step);
    m_server->addResource("/pkg", generatedResource(m_size));
    QVERIFY(makeVictim(victim()));
    const QString own = m_dir->path() + "/own";
    const QString aside = m_dir->path() + "/aside";
    QVERIFY(QDir().mkpath(own));
    const Snapshot before = snapshot(victim());
    std::atomic<bool> moved {false};
    stepAction = [&](DownloadStep at) {
        if (int(at) != step || moved.exchange(true))
            return;
        if (::rename(encoded(own).constData(), encoded(aside).constData()) != 0 || !link(victim(), own))
            qWarning("the folder could not be moved");
    };
    setDownloadStepHook(onStep);
    auto unhook = qScopeGuard([] {
        setDownloadStepHook(nullptr);
        stepAction = nullptr;
    });

    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(packageParam(own));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QVERIFY(moved);
    QVERIFY(readFile(aside + "/setup.zip") == PackageDouble::generated(0, m_size));
    QCOMPARE(snapshot(victim()), before);
}

void tst_DownloadFolder::workFilesOthersMayWriteAreNeverResumed_data()
{
    QTest::addColumn<QString>("name"); // the work file left open to others
    QTest::addColumn<int>("mode");
    QTest::newRow("temporary file every account may write") << "setup.zip.tmp" << 0666;
    QTest::newRow("temporary file its group may write") << "setup.zip.tmp" << 0660;
    QTest::newRow("resume file every account may write") << "setup.zip.tmp.cfg" << 0666;
}

// An earlier run left the download's work files, one of them open to writing by others, with a
// resume file claiming every byte: another account could have changed (or still change, through a
// descriptor it holds) what would be resumed, so the download starts over in new files and
// arrives whole.
void tst_DownloadFolder::workFilesOthersMayWriteAreNeverResumed()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    m_server->addResource("/pkg", generatedResource(m_size));
    const QString own = m_dir->path() + "/own";
    QVERIFY(QDir().mkpath(own));
    QFile tmp(own + "/setup.zip.tmp");
    QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write(QByteArray(int(m_size), 'x')) == m_size);
    tmp.close();
    QFile cfg(own + "/setup.zip.tmp.cfg");
    QVERIFY(cfg.open(QIODevice::WriteOnly) && cfg.write(claimingWhole(m_size)) > 0);
    cfg.close();
    QVERIFY(::chmod(encoded(own + '/' + name).constData(), mode_t(mode)) == 0);
    // Held open as another account could hold it: its inode is not given to a new file.
    QFile planted(own + '/' + name);
    QVERIFY(planted.open(QIODevice::ReadOnly));
    struct stat before;
    QVERIFY(::fstat(planted.handle(), &before) == 0);

    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(packageParam(own));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    QCOMPARE(statesUntilFinal(info.taskId).last(), int(DOWNLOAD_FINISHED));
    QVERIFY(readFile(own + "/setup.zip") == PackageDouble::generated(0, m_size));
    struct stat package;
    QVERIFY(::stat(encoded(own + "/setup.zip").constData(), &package) == 0);
    QCOMPARE(package.st_mode & 0022, mode_t(0));
    if (name == "setup.zip.tmp")
        QVERIFY(package.st_ino != before.st_ino);
}

// The checked download cannot take the package's name (a folder holds it): the download ends as
// interrupted, with why, never as finished, and leaves no file of its own behind.
void tst_DownloadFolder::packageThatCannotTakeItsNameIsNoFinishedDownload()
{
    m_server->addResource("/pkg", generatedResource(m_size));
    const QString own = m_dir->path() + "/own";
    QVERIFY(QDir().mkpath(own + "/setup.zip/inside"));

    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(packageParam(own));
    QCOMPARE(info.state, int(DOWNLOAD_CREATED));
    const QList<int> states = statesUntilFinal(info.taskId);
    QVERIFY(!states.isEmpty());
    QVERIFY(!states.contains(DOWNLOAD_FINISHED));
    QCOMPARE(states.last(), int(DOWNLOAD_INTERRUPTED));
    QVERIFY(reportsOf(info.taskId).last().writeError != 0);
    QVERIFY(QFileInfo(own + "/setup.zip/inside").isDir());
    QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList {"setup.zip"});
}

// The description the worker keeps reaches the disk before it takes its name: a crash leaves the
// old file or the whole new one there, never an empty one.
void tst_DownloadFolder::configIsFlushedBeforeItTakesItsName()
{
    const QString own = m_dir->path() + "/own";
    QVERIFY(QDir().mkpath(own));
    std::string refusal;
    const std::shared_ptr<CDownloadFolder> folder = CDownloadFolder::Open(encoded(own).toStdString(), false, &refusal);
    QVERIFY2(folder, refusal.c_str());
    {
        std::lock_guard<std::mutex> lock(flushedLock);
        flushedFiles.clear();
    }
    QVERIFY(folder->WriteWhole("config.xml", "<AutoUpdate/>"));
    QCOMPARE(readFile(own + "/config.xml"), QByteArray("<AutoUpdate/>"));
    struct stat saved;
    QVERIFY(::stat(encoded(own + "/config.xml").constData(), &saved) == 0);
    std::lock_guard<std::mutex> lock(flushedLock);
    QVERIFY(flushedFiles.contains(saved.st_ino));
}

QTEST_GUILESS_MAIN(tst_DownloadFolder)
#include "tst_downloadfolder.moc"
