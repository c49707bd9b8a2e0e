// The update worker's download folders: one another account could lead elsewhere (its own, a
// shared group's, a link it made, a home reached through a link) is never written or run from;
// the update falls back to the user's private folder, and links root made are followed.
#include "tst_gworkthread.h"

using namespace hopvane;
using namespace packagetest;
using namespace workertest;

void tst_GWorkThread::unsafeFolderFallsBack_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("downloadPath"); // relative to the test's folder
    QTest::addColumn<int>("step"); // when the other account swaps the version folder; -1: never
    QTest::newRow("link at the DownloadPath") << QStringLiteral("link path") << "shared/dl/prod" << -1;
    QTest::newRow("link at a middle folder") << QStringLiteral("link middle") << "shared/dl/prod" << -1;
    QTest::newRow("link at the version folder") << QStringLiteral("link version") << "shared/dl/prod" << -1;
    QTest::newRow("0777 version folder of another account") << QStringLiteral("planted") << "shared/dl/prod" << -1;
    QTest::newRow("0775 folder under a shared group") << QStringLiteral("group") << "group" << -1;
    QTest::newRow("own version folder every account can write") << QStringLiteral("own open") << "own" << -1;
    const QList<QPair<const char *, DownloadStep>> steps {{"folder opened", DownloadStep::FolderOpened},
        {"config.xml written", DownloadStep::ConfigWritten}, {"temporary file opened", DownloadStep::TempOpened},
        {"resume file opened", DownloadStep::ResumeOpened}, {"resume file saved", DownloadStep::ResumeSaved},
        {"checked", DownloadStep::Checked}, {"package named", DownloadStep::Renamed},
        {"installer checked", DownloadStep::InstallerChecked}};
    for (const auto &step : steps)
        QTest::newRow(qPrintable(QString("swapped when ") + step.first))
            << QStringLiteral("swap") << "shared/dl/prod" << int(step.second);
}

// Another account can lead the description's download folder elsewhere (a link at any part, a
// folder it owns or its group can write, a swap at any step): the update goes into the user's
// private folder, the log names both, the update installs from there and none of the victim's
// files changes.
void tst_GWorkThread::unsafeFolderFallsBack()
{
    using namespace otheraccount;
    QFETCH(QString, place);
    QFETCH(QString, downloadPath);
    QFETCH(int, step);
    if (::geteuid() != 0)
        QSKIP("planting as another account needs root");
    QFile::remove(QString::fromStdString(logFilePath()));
    const QString base = m_dir->path();
    const QString victim = base + "/victim";
    QVERIFY(openToOthers(base));
    QVERIFY(makeVictim(victim));
    QVERIFY(makeOthersFolder(base + "/shared"));
    if (place == "group") {
        const QByteArray group = encoded(base + "/group");
        QVERIFY(::mkdir(group.constData(), 0775) == 0 && ::chown(group.constData(), 0, kNoGroup) == 0
            && ::chmod(group.constData(), 0775) == 0);
    }
    if (place == "own open") {
        QVERIFY(QDir().mkpath(base + "/own/1.0.4.66"));
        QVERIFY(::chmod(encoded(base + "/own/1.0.4.66").constData(), 0777) == 0);
    }
    auto mkdirs = [](const QString &path, mode_t mode) {
        return ::mkdir(encoded(path).constData(), mode) == 0 && ::chmod(encoded(path).constData(), mode) == 0;
    };
    auto plantLinks = [victim](const QString &in) {
        return link(victim + "/report.txt", in + "/setup.zip.tmp")
            && link(victim + "/settings.ini", in + "/setup.zip.tmp.cfg")
            && link(victim + "/config.ini", in + "/config.xml") && link(victim + "/setup.sh", in + "/setup.zip")
            && link(victim + "/area/setup.exe", in + "/setup.exe");
    };
    const QString dl = base + "/shared/dl";
    QVERIFY(asNobody([&] {
        if (place == "link path")
            return mkdirs(dl, 0755) && link(victim, dl + "/prod");
        if (place == "link middle")
            return link(victim, dl);
        if (place == "link version")
            return mkdirs(dl, 0755) && mkdirs(dl + "/prod", 0755) && link(victim + "/area", dl + "/prod/1.0.4.66");
        if (place == "planted")
            return mkdirs(dl, 0755) && mkdirs(dl + "/prod", 0755) && mkdirs(dl + "/prod/1.0.4.66", 0777)
                && plantLinks(dl + "/prod/1.0.4.66");
        if (place == "group")
            return mkdirs(base + "/group/1.0.4.66", 0777) && plantLinks(base + "/group/1.0.4.66");
        if (place == "own open")
            return plantLinks(base + "/own/1.0.4.66");
        return mkdirs(dl, 0755) && mkdirs(dl + "/prod", 0755) && mkdirs(dl + "/prod/1.0.4.66", 0755);
    }));
    std::atomic<bool> swapped {false};
    stepAction = [&](DownloadStep at) {
        if (int(at) != step || swapped.exchange(true))
            return;
        const QString version = dl + "/prod/1.0.4.66";
        if (!asNobody([&] {
                return ::rename(encoded(version).constData(), encoded(dl + "/prod/aside").constData()) == 0
                    && link(victim + "/area", version);
            }))
            qWarning("the other account could not swap the folder");
    };
    setDownloadStepHook(onStep);
    auto unhook = qScopeGuard([] {
        setDownloadStepHook(nullptr);
        stepAction = nullptr;
    });
    const Snapshot before = snapshot(victim);
    servePackage(base + '/' + downloadPath);

    const QStringList messages = run();
    QVERIFY2(!messages.isEmpty() && messages.last() == "no update", qPrintable(messages.join(", ")));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().path, fallback() + "/setup.exe");
    QVERIFY(QFile::exists(fallback() + "/setup.zip"));
    if (step >= 0)
        QVERIFY(swapped);
    QFile log(QString::fromStdString(logFilePath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    QVERIFY2(logged.contains(encoded("the download folder " + base + '/' + downloadPath + "/1.0.4.66 is not safe")),
        logged.constData());
    QVERIFY(logged.contains(encoded("the update goes into " + fallback())));
    QCOMPARE(snapshot(victim), before);
}

void tst_GWorkThread::linkInOwnFolderIsReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // in the victim's folder
    QTest::newRow("config.xml") << "config.xml"
                                << "config.ini";
    QTest::newRow("temporary file") << "setup.zip.tmp"
                                    << "report.txt";
    QTest::newRow("resume file") << "setup.zip.tmp.cfg"
                                 << "settings.ini";
    QTest::newRow("final file") << "setup.zip"
                                << "setup.sh";
}

// A link left in the user's own download folder at a name the update writes is replaced, never
// written through: the update installs from that folder and the file it led to stays.
void tst_GWorkThread::linkInOwnFolderIsReplaced()
{
    using namespace otheraccount;
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFile::remove(QString::fromStdString(logFilePath()));
    const QString victim = m_dir->path() + "/victim";
    QVERIFY(makeVictim(victim));
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(link(victim + '/' + target, folder() + '/' + name));
    const Snapshot before = snapshot(victim);
    servePackage(m_dir->path() + "/updates");
    const QStringList messages = run();
    QVERIFY2(!messages.isEmpty() && messages.last() == "no update", qPrintable(messages.join(", ")));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().path, folder() + "/setup.exe");
    QVERIFY(QFileInfo(folder() + "/config.xml").isFile() && !QFileInfo(folder() + "/config.xml").isSymLink());
    QCOMPARE(snapshot(victim), before);
    QFile log(QString::fromStdString(logFilePath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!log.readAll().contains("is not safe"));
}

// The package does not carry its file to run, and a link has that name in the download folder:
// what it leads to is never started.
void tst_GWorkThread::linkAtTheFileToRunNeverStarts()
{
    using namespace otheraccount;
    const QString victim = m_dir->path() + "/victim";
    QVERIFY(makeVictim(victim));
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(link(victim + "/area/setup.exe", folder() + "/setup.exe"));
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, {{"readme.txt", "no installer in here", 0644}}));
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.zipMd5 = md5Of(zipFile.readAll());
    serveDescription(content);
    const Snapshot before = snapshot(victim);
    const QStringList messages = run();
    QVERIFY2(!messages.isEmpty() && messages.last() == "quit 116", qPrintable(messages.join(", ")));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(snapshot(victim), before);
}

void tst_GWorkThread::homeThroughALink_data()
{
    QTest::addColumn<QString>("madeBy"); // who made the link "home" -> "data/home": "root" or "nobody"
    QTest::addColumn<QString>("downloadPath"); // below the test's folder; "~" the home through the link
    QTest::newRow("fallback in a home reached through root's link") << "root"
                                                                    << "theirs/dl";
    QTest::newRow("download folder in a home reached through root's link") << "root"
                                                                           << "~/dl";
    QTest::newRow("home reached through another account's link") << "nobody"
                                                                 << "theirs/dl";
}

// A home folder reached through a link (as "/home" on another disk): the link root made in a
// folder only root can write is followed, and the update downloads and installs there; the same
// link made by another account in a folder every account can write leads nowhere: nothing is
// written where it leads and nothing starts.
void tst_GWorkThread::homeThroughALink()
{
    using namespace otheraccount;
    QFETCH(QString, madeBy);
    QFETCH(QString, downloadPath);
    if (::geteuid() != 0)
        QSKIP("links of another account need root");
    const QString base = m_dir->path();
    QVERIFY(openToOthers(base));
    QVERIFY(QDir().mkpath(base + "/data/home/user"));
    QVERIFY(::chmod(encoded(base + "/data/home/user").constData(), 0700) == 0);
    QVERIFY(makeOthersFolder(base + "/theirs"));
    QString linkFolder = base;
    if (madeBy == "nobody") {
        linkFolder = base + "/shared";
        QVERIFY(::mkdir(encoded(linkFolder).constData(), 01777) == 0
            && ::chmod(encoded(linkFolder).constData(), 01777) == 0);
        QVERIFY(asNobody([&] { return link(base + "/data/home", linkFolder + "/home"); }));
    } else {
        QVERIFY(link(base + "/data/home", linkFolder + "/home"));
    }
    const QString home = linkFolder + "/home/user";
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", encoded(home));
    auto restore = qScopeGuard([&] {
        qputenv("XDG_CACHE_HOME", cache);
        qputenv("HOME", oldHome);
    });
    const QString wanted
        = downloadPath.startsWith('~') ? QString(home + downloadPath.mid(1)) : QString(base + '/' + downloadPath);
    servePackage(wanted);

    const QStringList messages = run();
    const QString installed = (downloadPath.startsWith('~') ? wanted : home + "/.cache/Hopvane") + "/1.0.4.66";
    if (madeBy == "nobody") {
        QVERIFY2(!messages.isEmpty() && messages.last() == "quit 116", qPrintable(messages.join(", ")));
        QVERIFY(m_started.isEmpty());
        QCOMPARE(QDir(base + "/data/home/user").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        return;
    }
    QVERIFY2(!messages.isEmpty() && messages.last() == "no update", qPrintable(messages.join(", ")));
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().path, installed + "/setup.exe");
    // The files are where the link leads.
    const QString reached = base + "/data/home/user" + installed.mid(home.size());
    QVERIFY(QFileInfo(reached + "/setup.exe").isFile());
    QVERIFY(QFileInfo(reached + "/setup.zip").isFile());
}

void tst_GWorkThread::filesOthersMayWriteNeverRun_data()
{
    QTest::addColumn<QString>("left"); // the file of the user's own an earlier run left open to others
    QTest::newRow("package on disk every account may write") << "package";
    QTest::newRow("file to run every account may write, not in the package") << "installer";
}

// A file of the user's own that other accounts may write (0666, left by an earlier run) could
// have been changed by any of them: it is neither reused as the package nor run as the installer.
void tst_GWorkThread::filesOthersMayWriteNeverRun()
{
    QFETCH(QString, left);
    const QByteArray installer = "installer bytes";
    QVERIFY(QDir().mkpath(folder()));
    QFile file(folder() + "/setup.exe");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(installer) == installer.size());
    file.close();
    QVERIFY(::chmod(QFile::encodeName(folder() + "/setup.exe").constData(), 0666) == 0);
    UpdateDescription content;
    if (left == "package") {
        const QString served = m_dir->path() + "/served.exe";
        QFile copy(served);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(installer) == installer.size());
        copy.close();
        PackageResource resource;
        resource.diskPath = QFile::encodeName(served);
        m_service->packages().addResource("/packages/setup.exe", resource);
        content.webName = "setup.exe";
        content.fileMd5 = md5Of(installer);
    } else {
        const QString zipPath = m_dir->path() + "/served.zip";
        QVERIFY(writeZip(zipPath, {{"readme.txt", "no installer in here", 0644}}));
        QFile zipFile(zipPath);
        QVERIFY(zipFile.open(QIODevice::ReadOnly));
        PackageResource resource;
        resource.diskPath = QFile::encodeName(zipPath);
        m_service->packages().addResource("/packages/setup.zip", resource);
        content.zipMd5 = md5Of(zipFile.readAll());
    }
    serveDescription(content);
    const QStringList messages = run();
    if (left == "package") {
        // Downloaded afresh beside it, under the next free name, and run from there.
        QVERIFY2(!messages.isEmpty() && messages.last() == "no update", qPrintable(messages.join(", ")));
        QVERIFY(messages.contains("task id"));
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.first().path, folder() + "/setup(1).exe");
    } else {
        QVERIFY2(!messages.isEmpty() && messages.last() == "quit 116", qPrintable(messages.join(", ")));
        QVERIFY(m_started.isEmpty());
    }
}

// The file to run starts by its own path in the version folder it was checked in (the user's own,
// closed to everybody else), so that it finds the files beside it through its name.
void tst_GWorkThread::installerStartsByItsPathInTheCheckedFolder()
{
    const QByteArray checked = installerScript("/dev/null") + QByteArray(300000, '#');
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, {{"setup.exe", checked, 0755}}));
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.zipMd5 = md5Of(zipFile.readAll());
    serveDescription(content);
    // The real start, up to the process: what it would start is read there.
    QStringList programs;
    QList<QByteArray> started;
    setInstallerStartHook(nullptr);
    platform::setDetachedStartHandler([&](const QString &program, const QStringList &) {
        QFile file(program);
        programs << program;
        started << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        return true;
    });
    auto restore = qScopeGuard([this] {
        platform::setDetachedStartHandler(nullptr);
        setInstallerStartHook([this](InstallerKind kind, const std::wstring &path) {
            m_started.append({kind, QString::fromStdWString(path)});
            return true;
        });
    });

    const QStringList messages = run();
    QVERIFY2(!messages.isEmpty() && messages.last() == "no update", qPrintable(messages.join(", ")));
    QCOMPARE(programs, QStringList {folder() + "/setup.exe"});
    QVERIFY(started.first() == checked);
}

void tst_GWorkThread::noFolderAdviceFitsItsCause_data()
{
    QTest::addColumn<QString>("download"); // "theirs": another account's, "open": every account may write it
    QTest::addColumn<QString>("cache"); // the same for the folder the private one would be made in
    QTest::addColumn<bool>("ownerAdvice");
    QTest::addColumn<bool>("writersAdvice");
    QTest::newRow("another account owns both") << "theirs"
                                               << "theirs" << true << false;
    // Their names say "属于" ("belongs to"): the advice follows what is wrong, not the words.
    QTest::newRow("every account may write both") << "open"
                                                  << "open" << false << true;
    QTest::newRow("another account owns one, every account may write the other") << "theirs"
                                                                                 << "open" << true << true;
    // A folder every account may put folders in, as the temporary folder: another account's
    // folder there is refused for who owns it.
    QTest::newRow("another account's folders in a sticky folder every account writes")
        << "sticky theirs"
        << "sticky theirs" << true << false;
}

// Neither download folder can be used: the box's advice fits why, who owns a folder or who may
// write it, or both when each folder has its own cause.
void tst_GWorkThread::noFolderAdviceFitsItsCause()
{
    using namespace otheraccount;
    QFETCH(QString, download);
    QFETCH(QString, cache);
    QFETCH(bool, ownerAdvice);
    QFETCH(bool, writersAdvice);
    if ((download.endsWith("theirs") || cache.endsWith("theirs")) && ::geteuid() != 0)
        QSKIP("another account's folders need root");
    const QString base = m_dir->path();
    QVERIFY(openToOthers(base));
    const auto make = [&](const QString &kind, const QString &name) {
        const QString path = base + '/' + name;
        if (kind == "theirs")
            return makeOthersFolder(path) ? path : QString();
        if (kind == "sticky theirs") {
            const QString inner = path + QStringLiteral("/他人的");
            return ::mkdir(encoded(path).constData(), 01777) == 0 && ::chmod(encoded(path).constData(), 01777) == 0
                    && asNobody([&] { return ::mkdir(encoded(inner).constData(), 0755) == 0; })
                ? inner
                : QString();
        }
        return ::mkdir(encoded(path).constData(), 0777) == 0 && ::chmod(encoded(path).constData(), 0777) == 0
            ? path
            : QString();
    };
    const QString downloadPath = make(download, QStringLiteral("资料属于项目部"));
    const QString cachePath = make(cache, QStringLiteral("缓存属于本机"));
    QVERIFY(!downloadPath.isEmpty() && !cachePath.isEmpty());
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", encoded(cachePath));
    auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", oldCache); });
    UpdateDescription content;
    content.zipMd5 = "00";
    content.downloadPath = downloadPath;
    serveDescription(content);
    const QStringList messages = run();
    QCOMPARE(messages.last(), QString("quit 116"));
    QVERIFY(m_started.isEmpty());
    QCOMPARE(askedBoxes().size(), std::size_t(1));
    const QString text = QString::fromStdWString(askedBoxes().front().text);
    QVERIFY2(
        text.startsWith(QStringLiteral("不能下载版本 1.0.4.66 的更新：下载文件夹“") + downloadPath), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("文件夹属于其他用户时，请联系管理员把它改为当前用户所有")), ownerAdvice);
    QCOMPARE(
        text.contains(QStringLiteral("请让其中一个文件夹和它的各级上级文件夹不能被其他用户写入或改动")), writersAdvice);
}
