// The program Hopvane as a process against the update service double: usage, one run at a
// time, the network check, a whole update (four segments, MD5, scripted Yes, unpacking, the
// installer's marker), runs that must install nothing, runs killed during a throttled
// download that the next run resumes, and locks another account planted in shared folders.
#include "../downloadtask/OtherAccount.h"
#include "CodePage.h"
#include "CommitFixture.h"
#include "NamedMutex.h"
#include "PackageZip.h"
#include "ServedPackage.h"
#include "StandardStreamsSeen.h"
#include "TrustedFolder.h"
#include "UpdateServiceDouble.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace packagetest;

class tst_HopvaneProcess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void usage_data();
    void usage();
    void networkCheck_data();
    void networkCheck();
    void updatesEndToEnd();
    void installsNothingUnverified_data();
    void installsNothingUnverified();
    void installsZipWithoutZipMd5();
    void killedDownloadsResume();
    void updateKilledWhilePutInPlaceEndsAtStart();
    void versionFolderOfRootsFallsBackForAnotherUser();
    void noLockToldInTheBox_data();
    void noLockToldInTheBox();
    void locksOfAnotherAccountIgnored_data();
    void locksOfAnotherAccountIgnored();
    void installsAsByHand_data();
    void installsAsByHand();
    void toldWhyNotInstalled_data();
    void toldWhyNotInstalled();
    void failureAfterTheAnswerAlwaysTold();
    void closedStandardStreamsTakeNoFile_data();
    void closedStandardStreamsTakeNoFile();
    void installerGetsNoFileOfTheUpdater_data();
    void installerGetsNoFileOfTheUpdater();

private:
    // closedStreams: started with these standard descriptors closed ("0,2"), none when empty.
    QProcess *start(
        const QStringList &extra = {}, const QByteArray &answers = "6", const QByteArray &closedStreams = {});
    QStringList arguments(const QStringList &extra) const;
    // Runs to the end; false when it did not end in time or not with 0.
    bool runToEnd(const QStringList &extra = {}, QByteArray *output = nullptr);
    QByteArray log() const;
    QString folder() const { return m_dir->path() + "/updates/1.0.4.66"; }
    // A zip whose installer leaves the marker, padded to about `size` bytes, and the description
    // of version 1.0.4.66 that names it with `zipMd5` (its own digest when null).
    // zipMd5 and fileMd5 null: the package's and its setup.exe's own digests. installer: the
    // setup.exe in the package, when not the one that leaves the marker.
    QByteArray servePackage(int size, const QString &zipMd5 = QString(), const QString &fileMd5 = QString(),
        const QByteArray &installer = QByteArray());
    // Serves the package bytes as webName, described with their digest (a zip's "zipmd5", else
    // "filemd5").
    void serveBytes(const QString &webName, const QByteArray &bytes);
    // The boxes the runs so far were asked, oldest first, but for the question whether to install.
    QStringList toldBoxes() const;

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<UpdateServiceDouble> m_service;
    QList<QProcess *> m_processes;
    // Set for the runs of one test; a null value removes the variable.
    QHash<QString, QString> m_environment;
};

namespace {
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray gbk(const wchar_t *text)
{
    return QByteArray::fromStdString(platform::wideToGbk(text));
}

struct Segment
{
    qint64 start;
    qint64 length;
    qint64 done;
};

QList<Segment> resumeRecords(const QString &cfgPath)
{
    QFile file(cfgPath);
    QList<Segment> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 68)
        return records;
    const int count = qFromLittleEndian<qint32>(bytes.constData());
    for (int i = 0; i < count && 68 + (i + 1) * 24 <= bytes.size(); ++i) {
        const char *record = bytes.constData() + 68 + i * 24;
        records.append({qFromLittleEndian<qint64>(record), qFromLittleEndian<qint64>(record + 8),
            qFromLittleEndian<qint64>(record + 16)});
    }
    return records;
}

// A resumed run rewrites its records from where the last one stopped, so what is left is the
// measure across runs.
qint64 remainingOf(const QList<Segment> &records)
{
    qint64 remaining = 0;
    for (const Segment &s : records)
        remaining += s.length - s.done;
    return records.isEmpty() ? -1 : remaining;
}
} // namespace

void tst_HopvaneProcess::init()
{
    m_dir.reset(new QTemporaryDir);
    // Every road here goes through the updater's folder rule; where the rule refuses the folder the
    // test runs in, each would go elsewhere and every wait for its files would run to its end.
    const platform::TrustedFolder place
        = platform::openTrustedFolder(QFile::encodeName(m_dir->path()).toStdString(), false);
    QVERIFY2(place.trusted(), ("the updater's folder rule refuses the test's folder: " + place.refusal).c_str());
    m_service.reset(new UpdateServiceDouble);
    QVERIFY(m_service->startAll());
}

void tst_HopvaneProcess::cleanup()
{
    for (QProcess *process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        delete process;
    }
    m_processes.clear();
    m_service.reset();
    m_environment.clear();
}

QStringList tst_HopvaneProcess::arguments(const QStringList &extra) const
{
    // As the main program passes them, the last the bare key "pause".
    QStringList list {"-appid=5", "-areaid=28", "-login_name=demo", "-ip=127.0.0.1", "-user_name=张 三",
        "-version=1.0.4.65", "-macid=00-11-22", "-productid=ydk", "-lockid=0", "-global_id=42",
        "-serverurl=" + QString::fromLatin1(m_service->baseUrl()), "-hide"};
    list += extra;
    list << "pause";
    return list;
}

QProcess *tst_HopvaneProcess::start(const QStringList &args, const QByteArray &answers, const QByteArray &closedStreams)
{
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("YDK_COMMON_DOCUMENTS_DIR", m_dir->path());
    environment.insert("XDG_RUNTIME_DIR", m_dir->path());
    environment.insert("YDK_REGISTRY_FILE", m_dir->path() + "/registry");
    environment.insert("TMPDIR", m_dir->path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOPVANE_MESSAGEBOX_ANSWERS", QString::fromLatin1(answers));
    environment.insert("HOPVANE_MESSAGEBOX_RECORD", m_dir->path() + "/boxes");
    // No desktop application opens an installer here, whatever the machine has installed.
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        environment.insert(name, m_dir->path() + "/xdg");
    environment.remove("YDK_CONNECTIVITY_PROBE");
    // The network check takes the environment's proxies; the double is reached directly.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.remove(name);
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
        if (it.value().isNull())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    process->setProcessEnvironment(environment);
    if (!closedStreams.isEmpty())
        standardstreams::startClosed(*process, HOPVANE_PROGRAM, args, closedStreams);
    else
        process->start(HOPVANE_PROGRAM, args);
    m_processes.append(process);
    return process;
}

bool tst_HopvaneProcess::runToEnd(const QStringList &extra, QByteArray *output)
{
    QProcess *process = start(arguments(extra));
    // A ceiling that only catches a hang: a run starved of processor time takes half a minute.
    const bool ended = process->waitForFinished(120000);
    if (output)
        *output = process->readAllStandardOutput();
    const bool ok = ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!ok)
        qWarning() << "Hopvane" << (ended ? "ended" : "still running after 120 s") << "exit status"
                   << process->exitStatus() << "code" << process->exitCode()
                   << "stderr:" << process->readAllStandardError() << "log:" << log();
    return ok;
}

QByteArray tst_HopvaneProcess::log() const
{
    QFile file(m_dir->path() + "/Hopvane-" + QString::number(::getuid()) + "/Hopvane.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray tst_HopvaneProcess::servePackage(
    int size, const QString &zipMd5, const QString &fileMd5, const QByteArray &setup)
{
    QByteArray padding(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(padding.data()), size / 4);
    const QString zipPath = m_dir->path() + "/served.zip";
    // Random bytes do not shrink, so the package keeps its size.
    const QByteArray installer = setup.isNull() ? installerScript(m_dir->path() + "/marker") : setup;
    if (!writeZip(zipPath, {{"setup.exe", installer, 0755}, {"payload.bin", padding, 0644}}))
        return {};
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    resource.contentRangeOnPlain = true;
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.downloadPath = m_dir->path() + "/updates";
    content.zipMd5 = zipMd5.isNull() ? md5Of(bytes) : zipMd5;
    content.fileMd5 = fileMd5.isNull() ? md5Of(installer) : fileMd5;
    m_service->setServiceDescription(28, "1.0.4.65", m_service->description(content));
    return bytes;
}

void tst_HopvaneProcess::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("-help") << QStringList({"-appid=5", "-help"});
    QTest::newRow("empty command line") << QStringList();
}

void tst_HopvaneProcess::usage()
{
    QFETCH(QStringList, args);
    QProcess *process = start(args);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitCode(), 0);
    const QByteArray output = process->readAllStandardOutput();
    QVERIFY(output.contains("Hopvane Usage:\nHopvane.exe -help \n\t-appid\t应用程序ID\n"));
    QVERIFY(output.endsWith("\t-save=tempPath\t用户下载保存地址\n\t-ip\t用户的ip\n"));
    QVERIFY(m_service->requests().isEmpty());
}

void tst_HopvaneProcess::networkCheck_data()
{
    QTest::addColumn<int>("status"); // 0: nobody listens
    QTest::newRow("404") << 404;
    QTest::newRow("closed port") << 0;
}

void tst_HopvaneProcess::networkCheck()
{
    // A hidden run that cannot reach the service ends without window, box or worker.
    QFETCH(int, status);
    m_service->setReachability(status);
    if (status == 0)
        m_service->stop();
    QVERIFY(runToEnd());
    const QByteArray text = log();
    QCOMPARE(text.count("GLOG_ERROR"), 2);
    QVERIFY(text.contains(gbk(L"无法访问XML服务器")));
    if (status != 0) {
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().first().path, QByteArray("/autoUpdate"));
    }
}

void tst_HopvaneProcess::updatesEndToEnd()
{
    // The library splits files of 10 MiB and more.
    const QByteArray package = servePackage(10 * 1024 * 1024 + 4096);
    QByteArray output;
    QVERIFY(runToEnd({}, &output));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->path() + "/marker"), 10000);

    // The service saw the check, the description with the user information, the package in four
    // segments.
    const QList<UpdateRequest> requests = m_service->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).path, QByteArray("/autoUpdate/28/1-0-4-65"));
    QVERIFY(requests.at(1).jsonstr.contains("\"user_name\":\"张 三\""));
    QVERIFY(requests.at(1).jsonstr.contains("\"mac_addr\":\"00-11-22\""));
    QStringList ranges;
    for (const PackageRequest &request : m_service->packages().requests())
        if (!request.range.isEmpty() && request.range != "bytes=0-")
            ranges << QString::fromLatin1(request.range);
    QCOMPARE(ranges.size(), 4);
    QFile downloaded(folder() + "/setup.zip");
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(md5Of(downloaded.readAll()), md5Of(package));
    QVERIFY(output.contains("GLOG_DOWNLOAD\t" + folder().toUtf8() + "/setup.zip\n"));
    QVERIFY(output.contains("GLOG_NOTE\t-user_name=张%20三\n"));
    QVERIFY(log().contains(gbk(L"已经开始安装")));
}

void tst_HopvaneProcess::installsNothingUnverified_data()
{
    QTest::addColumn<QString>("zipMd5");
    QTest::newRow("wrong MD5") << "0123456789abcdef0123456789abcdef";
    QTest::newRow("zip without zipmd5, unpacked file not as described") << "";
}

void tst_HopvaneProcess::installsNothingUnverified()
{
    QFETCH(QString, zipMd5);
    servePackage(1024, zipMd5, "0123456789abcdef0123456789abcdef");
    QVERIFY(runToEnd());
    QVERIFY(!QFile::exists(m_dir->path() + "/marker"));
    QVERIFY(log().contains("GLOG_ERROR"));
}

// The description may leave "zipmd5" out: a hidden run installs the zip all the same.
void tst_HopvaneProcess::installsZipWithoutZipMd5()
{
    servePackage(1024, "");
    QVERIFY(runToEnd());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->path() + "/marker"), 10000);
    QVERIFY(!log().contains("GLOG_WARNING"));
    QVERIFY(!log().contains(gbk(L"解析config.xml失败")));
    QVERIFY(log().contains(gbk(L"已经开始安装")));
}

void tst_HopvaneProcess::killedDownloadsResume()
{
    const QByteArray package = servePackage(10 * 1024 * 1024 + 4096);
    PackageResource throttled;
    throttled.diskPath = QFile::encodeName(m_dir->path() + "/served.zip");
    throttled.contentRangeOnPlain = true;
    // The library saves the resume file at its first pass and then every 10 s; slow enough per
    // connection that each run saves progress (about a fifth of the package) long before it
    // could finish.
    throttled.bytesPerSecond = 50 * 1024;
    m_service->packages().addResource("/packages/setup.zip", throttled);
    const QString cfgPath = folder() + "/setup.zip.tmp.cfg";

    QList<Segment> saved;
    qint64 left = package.size();
    for (int moment = 1; moment <= 3; ++moment) {
        const int seen = m_service->packages().requests().size();
        QProcess *process = start(arguments({}));
        // Killed once the resume file holds progress, at once, 300 ms or 600 ms later.
        QTRY_VERIFY_WITH_TIMEOUT(
            remainingOf(resumeRecords(cfgPath)) >= 0 && remainingOf(resumeRecords(cfgPath)) < left, 25000);
        QThread::msleep(300 * (moment - 1));
        if (moment == 1) {
            // A second run while this one works leaves at once.
            QVERIFY(runToEnd());
            QVERIFY(log().contains("Hopvane is already running"));
        }
        ::kill(pid_t(process->processId()), SIGKILL);
        QVERIFY(process->waitForFinished(10000));

        // This run asked only for what the previous one had not received.
        if (moment > 1) {
            QStringList asked, missing;
            const QList<PackageRequest> requests = m_service->packages().requests().mid(seen);
            for (const PackageRequest &request : requests)
                if (!request.range.isEmpty() && request.range != "bytes=0-")
                    asked << QString::fromLatin1(request.range).section('-', 0, 0);
            for (const Segment &s : saved)
                if (s.done < s.length)
                    missing << QString("bytes=%1").arg(s.start + s.done);
            asked.sort();
            missing.sort();
            QCOMPARE(asked, missing);
        }
        saved = resumeRecords(cfgPath);
        QCOMPARE(saved.size(), 4);
        left = remainingOf(saved);
    }

    // The last run is not throttled and completes the package.
    PackageResource fast = throttled;
    fast.bytesPerSecond = 0;
    m_service->packages().addResource("/packages/setup.zip", fast);
    const int seen = m_service->packages().requests().size();
    QVERIFY(runToEnd());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->path() + "/marker"), 10000);
    qint64 fetched = 0;
    for (const PackageRequest &request : m_service->packages().requests().mid(seen)) {
        if (request.range.isEmpty() || request.range == "bytes=0-")
            continue;
        const QList<QByteArray> bounds = request.range.mid(6).split('-');
        fetched += bounds.value(1).toLongLong() - bounds.value(0).toLongLong() + 1;
    }
    QCOMPARE(fetched, remainingOf(saved));
    QFile downloaded(folder() + "/setup.zip");
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(md5Of(downloaded.readAll()), md5Of(package));
    QVERIFY(!QFile::exists(folder() + "/setup.zip.tmp"));
    QVERIFY(!QFile::exists(cfgPath));
}

// A run killed between two moves of the update it put in place: the next run ends the update
// at its start, before its network check (here failing), and every file is the new one.
void tst_HopvaneProcess::updateKilledWhilePutInPlaceEndsAtStart()
{
    using namespace committest;
    const QString folder = m_dir->path() + "/updates/2.0";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeListing(folder, oldVersion()));
    QVERIFY(writeZip(m_dir->path() + "/new.zip", newPackage()));
    Helper helper {UNPACK_HELPER, m_dir->path()};
    QVERIFY(helper.unpack(m_dir->path() + "/new.zip", folder, "rename", kRenames / 2));
    QVERIFY(helper.killed);
    QVERIFY(listing(folder) != newVersion());

    m_service->stop();
    QVERIFY(runToEnd());
    QCOMPARE(listing(folder), newVersion());
    const QByteArray text = log();
    QVERIFY(text.indexOf("interrupted update finished") >= 0);
    QVERIFY(text.indexOf("interrupted update finished") < text.indexOf(gbk(L"无法访问XML服务器")));
    QCOMPARE(QDir(registrations(m_dir->path())).entryList(QDir::Files), QStringList());
}

// A run as root left the version folder (root's, closed); the user's own run, as the account
// "nobody", must not take it for its own: the update goes into the user's private folder and
// installs from there, and root's folder stays as it was.
void tst_HopvaneProcess::versionFolderOfRootsFallsBackForAnotherUser()
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("running as another account needs root and setpriv");
    // Beside the test program: the other account reaches it through folders that pass the rule.
    QTemporaryDir place(otheraccount::reachableScratch("tst_hopvaneprocess", QCoreApplication::applicationDirPath()));
    QVERIFY(place.isValid());
    const QString base = place.path();
    const QString home = base + "/home";
    const QString documents = base + "/documents";
    QVERIFY(::chmod(QFile::encodeName(base).constData(), 0755) == 0);
    QVERIFY(QDir().mkpath(base + "/updates/1.0.4.66") && QDir().mkpath(home) && QDir().mkpath(documents));
    QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(documents).constData(), 01777) == 0);
    const QString marker = home + "/marker";
    const QString zipPath = base + "/served.zip";
    const QByteArray installer = installerScript(marker);
    QVERIFY(writeZip(zipPath, {{"setup.exe", installer, 0755}}));
    QFile zip(zipPath);
    QVERIFY(zip.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    resource.contentRangeOnPlain = true;
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.downloadPath = base + "/updates";
    content.zipMd5 = md5Of(zip.readAll());
    content.fileMd5 = md5Of(installer);
    m_service->setServiceDescription(28, "1.0.4.65", m_service->description(content));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("YDK_COMMON_DOCUMENTS_DIR", documents);
    environment.insert("XDG_RUNTIME_DIR", home);
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("HOME", home);
    environment.insert("YDK_REGISTRY_FILE", home + "/registry");
    environment.insert("TMPDIR", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOPVANE_MESSAGEBOX_ANSWERS", "6");
    environment.remove("YDK_CONNECTIVITY_PROBE");
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.start("setpriv",
        QStringList {"--reuid=65534", "--regid=65534", "--clear-groups", "--", HOPVANE_PROGRAM} + arguments({}));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    const QString fallback = home + "/cache/Hopvane/1.0.4.66";
    QVERIFY(QFileInfo(fallback + "/setup.zip").isFile());
    QVERIFY(QFileInfo(fallback + "/setup.exe").isFile());
    QCOMPARE(QDir(base + "/updates/1.0.4.66").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

void tst_HopvaneProcess::noLockToldInTheBox_data()
{
    QTest::addColumn<QString>("cause"); // what stands in the way
    QTest::addColumn<QStringList>("said"); // in the box: where, what was met there, what to do
    QTest::addColumn<QStringList>("unsaid"); // folders not tried
    const QString all = QStringLiteral("XDG_DATA_HOME 和 HOME 都没有设置——请为程序设置环境变量 HOME");
    QTest::newRow("temporary folder full")
        << "full" << QStringList {all, "临时文件夹“%1", "所在的磁盘已满", "请在这个磁盘上腾出空间"} << QStringList();
    QTest::newRow("temporary folder missing")
        << "missing" << QStringList {all, "临时文件夹“%1”：文件夹不存在", "请确认临时文件夹存在并且可以写入"}
        << QStringList();
    QTest::newRow("runtime folder not the user's own")
        << "runtime open to others"
        << QStringList {"运行时文件夹“%1”：不是当前用户独占的文件夹", "请以当前用户重新登录", all} << QStringList();
    QTest::newRow("data folder on a read-only disk")
        << "data read-only" << QStringList {"数据文件夹“%1”：当前用户无法写入", "请让当前用户可以写入它"}
        << QStringList {"XDG_DATA_HOME 和 HOME 都没有设置"};
    // Only the folder where the lock was tried is named: the others were not tried.
    QTest::newRow("a folder that cannot go at the lock's name")
        << "at the name" << QStringList {"运行时文件夹“%1”：锁文件的位置“%2”上有别的东西", "请删除或移走“%2”"}
        << QStringList {"数据文件夹", "临时文件夹"};
}

// A folder that takes nothing at every place the updater's lock may go (or a lock's name that
// is taken for good): each start tells the user in the box each folder it tried, what it met
// there and what to do about that, and updates nothing. The rest of the environment is bare
// ($XDG_RUNTIME_DIR, $XDG_DATA_HOME and $HOME unset, as in a bare service) but for the row's
// folder, and the temporary folder is missing unless the row is about it.
void tst_HopvaneProcess::noLockToldInTheBox()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    QString folder = mountPoint.path() + "/gone", at;
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (!at.isEmpty())
            QProcess::execute("umount", {at});
        if (mounted)
            QProcess::execute("umount", {mountPoint.path()});
    });
    servePackage(1024);
    m_environment.insert("TMPDIR", mountPoint.path() + "/gone");
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        m_environment.insert(name, QString());
    if (cause == "full") {
        // Another account filled the shared folder: no block and no file is left.
        if (QProcess::execute(
                "mount", {"-t", "tmpfs", "-o", "size=64k,nr_inodes=8,mode=01777", "tmpfs", mountPoint.path()})
            != 0)
            QSKIP("a full temporary folder needs mount rights");
        mounted = true;
        folder = mountPoint.path();
        for (int i = 0;; ++i) {
            QFile filler(folder + "/filler-" + QString::number(i));
            if (!filler.open(QIODevice::WriteOnly))
                break;
            const bool whole = filler.write(QByteArray(16 * 1024, 'x')) == 16 * 1024 && filler.flush();
            filler.close();
            if (!whole)
                break;
        }
        m_environment.insert("TMPDIR", folder);
    } else if (cause == "runtime open to others") {
        folder = mountPoint.path() + "/runtime";
        QVERIFY(QDir().mkpath(folder) && ::chmod(otheraccount::encoded(folder).constData(), 0755) == 0);
        m_environment.insert("XDG_RUNTIME_DIR", folder);
    } else if (cause == "data read-only") {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,ro", "tmpfs", mountPoint.path()}) != 0)
            QSKIP("a read-only disk needs mount rights");
        mounted = true;
        folder = mountPoint.path() + "/share";
        m_environment.insert("XDG_DATA_HOME", folder);
    } else if (cause == "at the name") {
        // A disk mounted at the lock's name: a folder that cannot be removed.
        const QString runtime = mountPoint.path() + "/runtime";
        folder = runtime + "/ydk-mutexes";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(otheraccount::encoded(runtime).constData(), 0700) == 0
            && ::chmod(otheraccount::encoded(folder).constData(), 0700) == 0);
        // The lock files' names do not depend on their folder.
        qputenv("XDG_RUNTIME_DIR", otheraccount::encoded(m_dir->path()));
        const QString name
            = QFileInfo(QString::fromStdString(platform::NamedMutex::lockFilePath(L"Hopvane"))).fileName();
        QVERIFY(QDir().mkpath(folder + '/' + name));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder + '/' + name}) != 0)
            QSKIP("a folder mounted at the lock's name needs mount rights");
        at = folder + '/' + name;
        m_environment.insert("XDG_RUNTIME_DIR", runtime);
    } else {
        folder = mountPoint.path() + "/gone";
    }
    for (int start = 1; start <= 2; ++start) {
        QVERIFY(runToEnd());
        const QStringList told = toldBoxes();
        QCOMPARE(told.size(), start);
        const QString text = told.last();
        QVERIFY2(text.contains(QStringLiteral("无法建立它的运行锁")), qPrintable(text));
        for (const QString &part : said)
            QVERIFY2(text.contains(QString(part).replace("%1", folder).replace("%2", at)), qPrintable(text));
        for (const QString &part : unsaid)
            QVERIFY2(!text.contains(part), qPrintable(text));
    }
    QVERIFY(log().contains("Failed to create mutex"));
    QVERIFY(!log().contains(gbk(L"下载完成")));
    QVERIFY(!QFile::exists(m_dir->path() + "/marker"));
}

void tst_HopvaneProcess::locksOfAnotherAccountIgnored_data()
{
    QTest::addColumn<bool>("theirRuntime"); // $XDG_RUNTIME_DIR still names theirs (after su)
    QTest::addColumn<QString>("planted");
    for (bool theirs : {false, true}) {
        const char *where = theirs ? "their runtime folder" : "shared temporary folder";
        for (const char *planted : {"link", "held lock", "FIFO", "folder alone"})
            QTest::addRow("%s, %s", where, planted) << theirs << QString::fromLatin1(planted);
    }
}

// The user's run without a session ($XDG_RUNTIME_DIR unset, as after su or in a cron job) or
// with another account's runtime folder: whatever that account put first where the locks would
// be with a shared folder makes no file of the user's elsewhere, neither stops nor freezes the
// update, and is never used.
void tst_HopvaneProcess::locksOfAnotherAccountIgnored()
{
    QFETCH(bool, theirRuntime);
    QFETCH(QString, planted);
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("acting as another account needs root and setpriv");
    using namespace otheraccount;
    QTemporaryDir place(reachableScratch("tst_hopvaneprocess", QCoreApplication::applicationDirPath()));
    QVERIFY(place.isValid());
    const QString base = place.path();
    const QString shared = makeSharedTemporary(base);
    QVERIFY(!shared.isEmpty());
    const QString runtime = base + "/their-runtime";
    const QString victim = base + "/victim";
    QVERIFY(QDir().mkpath(victim) && QDir().mkpath(base + "/home"));
    QVERIFY(makeOthersFolder(runtime, 0700));
    const QString folder = theirRuntime ? QString(runtime + "/ydk-mutexes") : QString(shared + "/ydk-mutexes-0");
    // The lock files' names do not depend on their folder.
    qputenv("XDG_RUNTIME_DIR", encoded(m_dir->path()));
    QStringList names;
    for (const std::wstring &name :
        {std::wstring(L"Hopvane"), QString::fromLatin1(m_service->packageUri() + "setup.zip").toStdWString()})
        names << QFileInfo(QString::fromStdString(platform::NamedMutex::lockFilePath(name))).fileName();
    // Made before the fork: the child calls the system alone.
    const QByteArray folderName = encoded(folder);
    QList<QByteArray> at, targets;
    for (int i = 0; i < names.size(); ++i) {
        at << encoded(folder + '/' + names.at(i));
        targets << encoded(victim + "/made-" + QString::number(i));
    }
    const char kind = planted == "link" ? 'l' : planted == "FIFO" ? 'f' : planted == "held lock" ? 'h' : '-';
    QVERIFY(asNobody([&] {
        if (::mkdir(folderName.constData(), 0777) != 0 || ::chmod(folderName.constData(), 0777) != 0)
            return false;
        for (int i = 0; i < at.size(); ++i) {
            if (kind == 'l' && ::symlink(targets.at(i).constData(), at.at(i).constData()) != 0)
                return false;
            if (kind == 'f' && ::mkfifo(at.at(i).constData(), 0666) != 0)
                return false;
            if (kind == 'h' && ::close(::open(at.at(i).constData(), O_CREAT | O_WRONLY, 0666)) != 0)
                return false;
        }
        return true;
    }));
    if (planted == "held lock") {
        for (const QString &name : names) {
            auto *holder = new QProcess;
            m_processes.append(holder);
            holder->start("setpriv",
                {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "flock", "-s", folder + '/' + name, "sleep",
                    "600"});
            QVERIFY(holder->waitForStarted(10000));
            QTRY_COMPARE_WITH_TIMEOUT(QProcess::execute("flock", {"-n", "-x", folder + '/' + name, "true"}), 1, 10000);
        }
    }
    // Names, owners and kinds only: reading a FIFO would wait for a writer.
    const auto entries = [&folder] {
        QStringList found;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            struct stat info;
            if (::lstat(encoded(folder + '/' + name).constData(), &info) == 0)
                found << QString("%1 %2 %3").arg(name).arg(info.st_uid).arg(info.st_mode, 0, 8);
        }
        return found;
    };
    const QStringList before = entries();

    servePackage(1024);
    m_environment.insert("TMPDIR", shared);
    m_environment.insert("HOME", base + "/home");
    m_environment.insert("XDG_DATA_HOME", QString());
    m_environment.insert("XDG_RUNTIME_DIR", theirRuntime ? runtime : QString());
    QVERIFY(runToEnd());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->path() + "/marker"), 10000);
    QVERIFY(!log().contains("already running"));
    QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(entries(), before);
}

void tst_HopvaneProcess::serveBytes(const QString &webName, const QByteArray &bytes)
{
    QVERIFY(packagetest::serveFile(
        *m_service, m_dir->path() + "/served-" + webName, "/packages/" + webName.toUtf8(), bytes));
    UpdateDescription content;
    content.downloadPath = m_dir->path() + "/updates";
    content.webName = webName;
    if (webName.endsWith(".zip"))
        content.zipMd5 = md5Of(bytes);
    else
        content.fileMd5 = md5Of(bytes);
    m_service->setServiceDescription(28, "1.0.4.65", m_service->description(content));
}

QStringList tst_HopvaneProcess::toldBoxes() const
{
    QFile file(m_dir->path() + "/boxes");
    QStringList told;
    if (!file.open(QIODevice::ReadOnly))
        return told;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0 && line.left(tab) != "36")
            told << QString::fromUtf8(line.mid(tab + 1)).replace("\\n", "\n");
    }
    return told;
}

void tst_HopvaneProcess::installsAsByHand_data()
{
    QTest::addColumn<QString>("beside"); // the file the installer copies, from beside itself
    QTest::addColumn<QString>("folderEntry"); // a folder entry after the files, or none
    QTest::newRow("installer reads the file beside it through $0") << "data.txt"
                                                                   << "";
    QTest::newRow("files without their folder entries") << "sub/deeper/data.txt"
                                                        << "";
    QTest::newRow("folder entry after its file") << "sub/data.txt"
                                                 << "sub/";
}

// A package installs as the user would install it by hand: its installer, started by its own
// path, finds the files the package put beside it, whichever folder entries the zip tool wrote.
void tst_HopvaneProcess::installsAsByHand()
{
    QFETCH(QString, beside);
    QFETCH(QString, folderEntry);
    const QString marker = m_dir->path() + "/marker";
    const QByteArray installer
        = "#!/bin/sh\ncp \"$(dirname \"$0\")/" + beside.toUtf8() + "\" '" + QFile::encodeName(marker) + "'\n";
    std::vector<Entry> entries {{"setup.exe", installer, 0755}, {beside.toStdString(), "carried beside\n", 0644}};
    if (!folderEntry.isEmpty())
        entries.push_back({folderEntry.toStdString(), {}, 0755});
    QVERIFY(writeZip(m_dir->path() + "/package.zip", entries));
    QFile zip(m_dir->path() + "/package.zip");
    QVERIFY(zip.open(QIODevice::ReadOnly));
    serveBytes("setup.zip", zip.readAll());
    QVERIFY(runToEnd());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(marker).size(), qint64(15), 10000);
    QFile copied(marker);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("carried beside\n"));
    QVERIFY(log().contains(gbk(L"已经开始安装")));
    QCOMPARE(toldBoxes(), QStringList());
}

void tst_HopvaneProcess::toldWhyNotInstalled_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("named"); // in the box, quoted; <dl>: the version folder, <uri>: the packages' address
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("firstSilent"); // the first hidden run says nothing: the next start retries
    QTest::addColumn<bool>("afterAnswer"); // the failure follows the user's 是: told at every start
    QTest::newRow("installer database without its program")
        << "msi"
        << "<dl>/setup.msi" << QStringLiteral("这个系统没有运行它的程序（msiexec），更新没有安装") << false << true;
    QTest::newRow("a program this system cannot start")
        << "windows program"
        << "<dl>/setup.exe" << QStringLiteral("无法在这个系统上启动，更新没有安装") << false << true;
    QTest::newRow("installer missing from the package")
        << "no installer"
        << "<dl>/setup.zip" << QStringLiteral("中没有更新说明指明的安装程序“setup.exe”，没有安装") << false << false;
    QTest::newRow("package not found on the service")
        << "not found"
        << "<uri>setup.zip" << QStringLiteral("更新服务器上没有更新包") << false << false;
    QTest::newRow("download cut twice") << "cut"
                                        << "<dl>/setup.zip"
                                        << QStringLiteral("没有下载完：与更新服务器的连接中断了，没有安装") << true
                                        << false;
}

// An offered update that is not installed is told in the updater's box, naming the file and what
// to do: at the program's start (hidden) once per offered version, after the user's 是 at every
// start, and every time the user runs it. Nothing that did not start is logged as started.
void tst_HopvaneProcess::toldWhyNotInstalled()
{
    QFETCH(QString, failure);
    QFETCH(QString, named);
    QFETCH(QString, said);
    QFETCH(bool, firstSilent);
    QFETCH(bool, afterAnswer);
    const QString marker = m_dir->path() + "/marker";
    if (failure == "msi") {
        serveBytes("setup.msi", "an installer database");
    } else if (failure == "not found") {
        serveBytes("setup.zip", "never fetched");
        m_service->packages().addResource("/packages/setup.zip", PackageResource());
    } else if (failure == "cut") {
        servePackage(64 * 1024);
        PackageResource cut;
        cut.diskPath = QFile::encodeName(m_dir->path() + "/served.zip");
        // No ranges: the download is one piece, and a cut ends it.
        cut.ignoreRange = true;
        cut.cutAfter = 1000;
        m_service->packages().addResource("/packages/setup.zip", cut);
    } else {
        const std::vector<Entry> entries = failure == "windows program"
            ? std::vector<Entry> {{"setup.exe", QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(512, '\0'), 0755}}
            : std::vector<Entry> {{"readme.txt", "no installer in here", 0644}};
        QVERIFY(writeZip(m_dir->path() + "/package.zip", entries));
        QFile zip(m_dir->path() + "/package.zip");
        QVERIFY(zip.open(QIODevice::ReadOnly));
        serveBytes("setup.zip", zip.readAll());
    }
    const QString place
        = QString(named).replace("<dl>", folder()).replace("<uri>", QString::fromLatin1(m_service->packageUri()));
    const auto checkTold = [&](const QString &text) {
        QVERIFY2(
            text.contains(said) && text.contains(QStringLiteral("“") + place + QStringLiteral("”")), qPrintable(text));
        // What the user can do; the program has no command to check for updates.
        QVERIFY2(text.contains(QStringLiteral("请")) && !text.contains(QStringLiteral("检查更新")), qPrintable(text));
        QVERIFY(!log().contains(gbk(L"已经开始安装")));
    };

    // The program's starts: the first that fails tells (after a cut, the second), the next do not
    // unless the user had answered the question.
    QVERIFY(runToEnd());
    if (firstSilent) {
        QCOMPARE(toldBoxes(), QStringList());
        QVERIFY(runToEnd());
    }
    QCOMPARE(toldBoxes().size(), 1);
    checkTold(toldBoxes().first());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(runToEnd());
    const int told = afterAnswer ? 2 : 1;
    QCOMPARE(toldBoxes().size(), told);
    checkTold(toldBoxes().last());

    // The user runs it: told again, a cut download under the download library's own first line.
    QStringList visible = arguments({});
    visible.removeAll("-hide");
    QProcess *process = start(visible);
    QTRY_COMPARE_WITH_TIMEOUT(toldBoxes().size(), told + 1, 120000);
    checkTold(toldBoxes().last());
    if (failure == "cut")
        QVERIFY(toldBoxes().last().startsWith("Hopvane has encounterd an error : 6\n"));
    // A visible run stays open on a package the service does not have, until the user closes it.
    process->kill();
    process->waitForFinished(10000);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QVERIFY(!QFile::exists(marker));
}

// The user who said 是 waits for an installation: an installer this system cannot start is told
// in the box at the program's start, though an earlier start told of another failure of that
// version (its download cut twice), and again at the next start.
void tst_HopvaneProcess::failureAfterTheAnswerAlwaysTold()
{
    QByteArray padding(64 * 1024, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(padding.data()), padding.size() / 4);
    QVERIFY(writeZip(m_dir->path() + "/package.zip",
        {{"setup.exe", QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(512, '\0'), 0755},
            {"payload.bin", padding, 0644}}));
    QFile zip(m_dir->path() + "/package.zip");
    QVERIFY(zip.open(QIODevice::ReadOnly));
    serveBytes("setup.zip", zip.readAll());
    PackageResource whole;
    whole.diskPath = QFile::encodeName(m_dir->path() + "/served-setup.zip");
    PackageResource cut = whole;
    // No ranges: the download is one piece, and a cut ends it.
    cut.ignoreRange = true;
    cut.cutAfter = 1000;
    m_service->packages().addResource("/packages/setup.zip", cut);
    QVERIFY(runToEnd());
    QVERIFY(runToEnd());
    QCOMPARE(toldBoxes().size(), 1);
    QVERIFY2(toldBoxes().first().contains(QStringLiteral("与更新服务器的连接中断了")), qPrintable(toldBoxes().first()));

    // The network is whole again: the package arrives, the user says 是, and nothing starts.
    m_service->packages().addResource("/packages/setup.zip", whole);
    const QString said
        = QStringLiteral("安装程序“") + folder() + QStringLiteral("/setup.exe”是 Windows 程序，无法在这个系统上启动");
    for (int start = 1; start <= 2; ++start) {
        QVERIFY(runToEnd());
        const QStringList told = toldBoxes();
        QCOMPARE(told.size(), 1 + start);
        QVERIFY2(told.last().contains(said), qPrintable(told.last()));
    }
    QFile boxes(m_dir->path() + "/boxes");
    QVERIFY(boxes.open(QIODevice::ReadOnly));
    QCOMPARE(boxes.readAll().count("\n36\t"), 2);
    QVERIFY(!log().contains(gbk(L"已经开始安装")));
}

void tst_HopvaneProcess::closedStandardStreamsTakeNoFile_data()
{
    QTest::addColumn<QByteArray>("closed");
    QTest::newRow("input") << QByteArray("0");
    QTest::newRow("output") << QByteArray("1");
    QTest::newRow("error") << QByteArray("2");
    QTest::newRow("output and error") << QByteArray("1,2");
    QTest::newRow("all three") << QByteArray("0,1,2");
}

// The updater started with standard streams closed (as a launcher or a service may start it):
// while it downloads, /dev/null stands at each closed one, not its log, its lock, the package or
// a connection, which its notes to standard output would otherwise go into, and the others are
// as it was given them.
void tst_HopvaneProcess::closedStandardStreamsTakeNoFile()
{
    QFETCH(QByteArray, closed);
    const QByteArray package = servePackage(10 * 1024 * 1024 + 4096);
    PackageResource throttled;
    throttled.diskPath = QFile::encodeName(m_dir->path() + "/served.zip");
    throttled.contentRangeOnPlain = true;
    // Slow enough that the run is still downloading when it is looked at.
    throttled.bytesPerSecond = 50 * 1024;
    m_service->packages().addResource("/packages/setup.zip", throttled);
    const QString cfgPath = folder() + "/setup.zip.tmp.cfg";
    QProcess *process = start(arguments({}), "6", closed);
    QTRY_VERIFY_WITH_TIMEOUT(
        remainingOf(resumeRecords(cfgPath)) >= 0 && remainingOf(resumeRecords(cfgPath)) < package.size(), 60000);
    QVERIFY(standardstreams::runs(process->processId(), HOPVANE_PROGRAM));
    const QList<QByteArray> seen = standardstreams::of(process->processId());
    QVERIFY2(standardstreams::nullWhereClosed(seen, closed), seen.join(' ').constData());
}

void tst_HopvaneProcess::installerGetsNoFileOfTheUpdater_data()
{
    QTest::addColumn<bool>("streamsClosed");
    QTest::newRow("updater started with its streams closed") << true;
    QTest::newRow("updater started with its streams open") << false;
}

// The installer the updater starts gets as standard input, output and error the updater's own
// or /dev/null, never a file, socket or pipe the updater opened for its own work.
void tst_HopvaneProcess::installerGetsNoFileOfTheUpdater()
{
    QFETCH(bool, streamsClosed);
    QFile helper(QStringLiteral(STREAMS_HELPER));
    QVERIFY(helper.open(QIODevice::ReadOnly));
    servePackage(1024, QString(), QString(), helper.readAll());
    QProcess *process = start(arguments({}), "6", streamsClosed ? "0,1,2" : "");
    QVERIFY(process->waitForFinished(120000));
    QCOMPARE(process->exitCode(), 0);
    const QString installer = folder() + "/setup.exe";
    QTRY_VERIFY2_WITH_TIMEOUT(!standardstreams::reported(installer).isEmpty(), log().constData(), 60000);
    const QList<QByteArray> seen = standardstreams::reported(installer);
    if (streamsClosed) {
        QCOMPARE(seen, standardstreams::allNull());
    } else {
        // QProcess's channels, as the updater had them.
        for (const QByteArray &target : seen)
            QVERIFY2(target.startsWith("pipe:"), seen.join(' ').constData());
    }
}

QTEST_GUILESS_MAIN(tst_HopvaneProcess)
#include "tst_hopvaneprocess.moc"
