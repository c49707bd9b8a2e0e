// The update worker against the update service double: the window messages of each road (no
// update, package on disk, download), the checks that keep unverified packages from running,
// and the ends of failed runs.
#include "tst_gworkthread.h"

using namespace hopvane;
using namespace packagetest;
using namespace workertest;

namespace {
// One message as the window received it, copied so that it outlives the handler. For a status text
// and for a finished package wParam is a pointer into the sender's memory, so once the handler has
// returned only `text` may be read; wParam is then good for comparison as a number.
struct Seen
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QString text; // a status text or the package path
};

// Guards `seen`. The mutex is not recursive and recordingProc locks it on the thread that
// dispatches, so it must not be held while messages are being pumped.
std::mutex seenLock;
// Messages in the order the window handled them. Both init() and run() empty the list, so a second
// run() within one test reports only its own messages.
QList<Seen> seen;

// Stands in for the updater's window: it keeps each application message and answers 0, without
// acting on it. The texts behind pointers are copied here, while the message is being handled.
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER) {
        Seen s {message, wParam, lParam, QString()};
        // A status with wParam 1 is the end of a failed run, its code in lParam; the 1 is no
        // pointer and must not be read as text.
        if (message == UM_STATUS && wParam != 1)
            s.text = QString::fromWCharArray(reinterpret_cast<const wchar_t *>(wParam));
        if (message == UM_DOWNLOAD_DONE)
            s.text = QString::fromStdWString(*reinterpret_cast<const std::wstring *>(wParam));
        // Taken only after the text has been copied, so the lock covers nothing but the append.
        std::lock_guard<std::mutex> lock(seenLock);
        seen.append(s);
        return 0;
    }
    // Creation messages have to reach the default handler: answering WM_NCCREATE with 0 would make
    // CreateWindowExW fail.
    return DefWindowProcW(window, message, wParam, lParam);
}

// True for the four messages a run may finish with: nothing more to do, the user's refusal, a
// package that was not found, and a status with wParam 1. run() stops waiting on these, so a new
// kind of ending must be added here or each such run lasts until its timeout.
bool isEnd(const Seen &s)
{
    return s.message == UM_NO_UPDATE || s.message == UM_QUIT || s.message == UM_FILE_NOT_FOUND
        || (s.message == UM_STATUS && s.wParam == 1);
}

// The messages in order, progress below 100 folded into one "progress" entry.
QStringList names(const QList<Seen> &list)
{
    // Progress of 10, 40 and 100 gives "progress", "progress 100": how many steps a download
    // reports depends on timing, while reaching 100 is a fixed event worth comparing. A status
    // with wParam 1 and lParam 116 becomes "quit 116"; a message without a case shows as its
    // number.
    QStringList out;
    for (const Seen &s : list) {
        QString name;
        switch (s.message) {
        case UM_PROGRESS: name = s.wParam == 100 ? "progress 100" : "progress"; break;
        case UM_STATUS: name = s.wParam == 1 ? QString("quit %1").arg(s.lParam) : "status " + s.text; break;
        case UM_QUIT: name = "user quit"; break;
        case UM_RUN_INSTALLER: name = "run installer"; break;
        case UM_NO_UPDATE: name = "no update"; break;
        case UM_SHOW: name = "show"; break;
        case UM_DOWNLOAD_ERROR: name = QString("download error %1").arg(s.wParam); break;
        case UM_DOWNLOAD_DONE: name = "done"; break;
        case UM_TASK_ID: name = "task id"; break;
        case UM_FILE_NOT_FOUND: name = "file not found"; break;
        default: name = QString::number(s.message);
        }
        // Folds only neighbouring entries, so progress on both sides of another message still
        // gives two entries.
        if (name == "progress" && !out.isEmpty() && out.last() == "progress")
            continue;
        out << name;
    }
    return out;
}

// The window handles messages sent from another thread before those posted to it, so only the
// order within each kind is the worker's; intermediate progress is dropped.
bool isSent(const QString &name)
{
    // "quit 116" comes from UM_STATUS as well, but it does not begin with "status " and so counts
    // among the posted messages.
    return name.startsWith("status ") || name == "done";
}

// Filters one kind and keeps its order. Only the bare "progress" is dropped; "progress 100" stays
// among the posted messages.
QStringList ofKind(const QStringList &messages, bool sent)
{
    QStringList out;
    for (const QString &name : messages)
        if (isSent(name) == sent && name != "progress")
            out << name;
    return out;
}

// Compares the two kinds separately, as their interleaving is not fixed. It is a macro so that a
// failing QCOMPARE reports the test's own line and returns from the test function. Each argument
// is evaluated once, which matters because `actual` is usually a call of run() that performs a
// whole update.
#define COMPARE_MESSAGES(actual, expected)                                                                             \
    do {                                                                                                               \
        const QStringList actual_ = (actual);                                                                          \
        const QStringList expected_ = (expected);                                                                      \
        QCOMPARE(ofKind(actual_, false), ofKind(expected_, false));                                                    \
        QCOMPARE(ofKind(actual_, true), ofKind(expected_, true));                                                      \
    } while (false)

} // namespace

void tst_GWorkThread::initTestCase()
{
    // Points the updater's folders, registry, runtime directory and cache into the scratch folder,
    // so that runs do not touch the user's own. This happens before any worker exists and holds
    // for all tests; what one test leaves there is seen by the next unless init() removes it.
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_environment.path().toUtf8());
    qputenv("YDK_REGISTRY_FILE", (m_environment.path() + "/registry").toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_environment.path().toUtf8());
    qputenv("XDG_CACHE_HOME", (m_environment.path() + "/cache").toUtf8());
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.lpszClassName = L"WorkerTarget";
    QVERIFY(RegisterClassW(&windowClass));
    // Records what would be started instead of starting it; returning true tells the worker that
    // the installer is running. The hook is set only once, so a test that replaces it has to put
    // this behaviour back.
    setInstallerStartHook([this](InstallerKind kind, const std::wstring &path) {
        m_started.append({kind, QString::fromStdWString(path)});
        return true;
    });
}

// Runs before every test function and every data row, so each row gets its own folder, service,
// window and empty records.
void tst_GWorkThread::init()
{
    m_dir.reset(new QTemporaryDir);
    // The cache lies in the folder shared by all tests, so it is emptied here; otherwise a row
    // could find what an earlier one cached.
    QDir(m_environment.path() + "/cache").removeRecursively();
    m_service.reset(new UpdateServiceDouble);
    QVERIFY(m_service->startAll());
    // Reads the port and the base address of the running service, so it has to follow startAll().
    m_params = paramsAgainst(*m_service);
    m_params.hide = false;
    m_window = CreateWindowExW(0, L"WorkerTarget", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    QVERIFY(m_window);
    std::lock_guard<std::mutex> lock(seenLock);
    seen.clear();
    m_started.clear();
    // By default the user says yes to the question before installing. Tests that expect another
    // box or another answer set their own script.
    setScriptedAnswers({IDYES});
    // Each test's hidden runs tell of their failure afresh.
    QFile::remove(QString::fromStdString(updaterUserFolder()) + "/failure-told");
}

void tst_GWorkThread::cleanup()
{
    // The downloads go first, then the window and the service they work with. The test's folder
    // stays until the next init() replaces it.
    GD_DeleteAllTask();
    DestroyWindow(m_window);
    m_service.reset();
}

// Publishes the description the worker will ask for and returns its exact bytes, so that a test
// can compare them with the copy saved on disk. Without a download path it fills in "updates"
// below the test's own folder, which keeps packages out of the user's folders.
QByteArray tst_GWorkThread::serveDescription(const UpdateDescription &content, bool plain)
{
    UpdateDescription c = content;
    if (c.downloadPath.isEmpty())
        c.downloadPath = m_dir->path() + "/updates";
    const QByteArray body = m_service->description(c);
    if (plain)
        m_service->setPlainDescription("1.0.4.65", body);
    else
        m_service->setServiceDescription(28, "1.0.4.65", body);
    return body;
}

// Runs one update to its end and returns the names of its messages. The worker has its own thread
// while this one, which created the window, pumps: a message sent from the worker blocks it until
// this thread handles it. When the time is up the messages so far are returned, after the worker
// has been waited for.
QStringList tst_GWorkThread::run(int *exitCode, int timeoutMs)
{
    {
        // The inner scope releases the lock before any message is dispatched.
        std::lock_guard<std::mutex> lock(seenLock);
        seen.clear();
    }
    auto worker = GWorkThread::create(m_window, m_params);
    // Stays -1 until the worker returns, a value no test here expects.
    std::atomic<int> code {-1};
    std::thread thread([&] { code = worker->workThread(); });
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    while (!ended && timer.elapsed() < timeoutMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // Locked only after the inner loop is through, since DispatchMessageW calls recordingProc
        // on this same thread. Only the newest message is examined for an end.
        std::lock_guard<std::mutex> lock(seenLock);
        ended = !seen.isEmpty() && isEnd(seen.last());
        if (!ended)
            QThread::msleep(5);
    }
    // Anything the worker still posts after the end shows in the list too.
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // Twenty rounds of 5 ms keep the window answering for about 100 ms more, which also lets a
        // worker finish a message it is still sending before the join below stops the pumping.
        QThread::msleep(5);
    }
    // The exit code is final only after the join, so it is read afterwards.
    thread.join();
    if (exitCode)
        *exitCode = code;
    std::lock_guard<std::mutex> lock(seenLock);
    return names(seen);
}

void tst_GWorkThread::noUpdateDue()
{
    UpdateDescription content;
    content.productVersion = "1.0.4.65";
    content.zipMd5 = "00";
    serveDescription(content);
    int code = 0;
    COMPARE_MESSAGES(run(&code), QStringList({"no update"}));
    QCOMPARE(code, 3);

    // Any other application id takes the plain form and always fetches.
    m_params.appId = 7;
    // The same description, equal version included, now leads to a download attempt: in the plain
    // form the versions are not what decides.
    serveDescription(content, true);
    m_service->packages().addResource("/packages/setup.zip", PackageResource()); // empty: not found
    COMPARE_MESSAGES(run(&code).replaceInStrings(QRegularExpression("“http://[^”]*/"), "“<uri>"),
        QStringList({"show", "status 开始下载更新",
            QStringLiteral("status 不能下载版本 1.0.4.65 的更新：更新服务器上没有更新包“<uri>setup.zip”，没有安装。"
                           "程序下次启动时会再试。仍然如此时请联系软件提供方。"),
            "file not found"}));
}

void tst_GWorkThread::packageOnDiskIsReused_data()
{
    QTest::addColumn<QString>("webName");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("kind");
    QTest::newRow("exe, shown") << "setup.exe" << false << int(InstallerKind::Exe);
    // The extension decides how the installer is started, and its case must not matter.
    QTest::newRow("upper-case EXE, hidden") << "Setup.EXE" << true << int(InstallerKind::Exe);
    QTest::newRow("msi") << "setup.msi" << true << int(InstallerKind::Msi);
    QTest::newRow("bat through the desktop") << "setup.bat" << true << int(InstallerKind::File);
}

// A file already in the version's folder with the described digest is used as it is: the window
// gets "progress 100" and "done" at once, without "task id" or the download status.
void tst_GWorkThread::packageOnDiskIsReused()
{
    QFETCH(QString, webName);
    QFETCH(bool, hide);
    QFETCH(int, kind);
    const QByteArray package = "installer bytes";
    QVERIFY(QDir().mkpath(folder()));
    QFile file(folder() + '/' + webName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();
    UpdateDescription content;
    content.webName = webName;
    // The digest is given in upper case to show that it is compared regardless of case.
    content.fileMd5 = md5Of(package).toUpper();
    serveDescription(content);
    m_params.hide = hide;
    int code = 0;
    QStringList expected {"show", "progress 100", "done", "run installer", "no update"};
    // A hidden run differs only in the missing "show"; it still asks before installing.
    if (hide)
        expected.removeFirst();
    COMPARE_MESSAGES(run(&code), expected);
    QCOMPARE(code, 4);
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(int(m_started.first().kind), kind);
    QCOMPARE(m_started.first().path, folder() + '/' + webName);
    QCOMPARE(askedBoxes().size(), 1);
    // 36 is MB_YESNO (4) plus MB_ICONQUESTION (32).
    QCOMPARE(askedBoxes().front().style, UINT(36));
    // Nothing is fetched but the description.
    QVERIFY(m_service->packages().requests().isEmpty());
}

void tst_GWorkThread::downloadsUnpacksAndInstalls()
{
    const QString zipPath = m_dir->path() + "/served.zip";
    // The padding follows the script's last newline and begins with '#', so the shell takes it as
    // one long comment. It makes the unpacked file some 300 KB while the zip stays small.
    QVERIFY(writeZip(zipPath, {{"setup.exe", installerScript("/dev/null") + QByteArray(300000, '#'), 0755}}));
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    resource.contentRangeOnPlain = true;
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    // The digest is that of the zip as served, not of the installer inside it.
    content.zipMd5 = md5Of(zipFile.readAll());
    const QByteArray description = serveDescription(content);
    int code = 0;
    const QStringList messages = run(&code);
    COMPARE_MESSAGES(messages,
        QStringList({"show", "status 开始下载更新", "task id", "progress 100", "done", "status 解压缩", "run installer",
            "no update"}));
    // Exit code 4 belongs to runs that got as far as a complete package on disk, whether or not
    // the installation then worked; the last message tells the two apart.
    QCOMPARE(code, 4);
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().path, folder() + "/setup.exe");
    // The right to execute comes from the 0755 recorded in the zip entry.
    QVERIFY(QFileInfo(folder() + "/setup.exe").isExecutable());
    QVERIFY(QFile::exists(folder() + "/setup.zip"));
    // The temporary name is gone once the download is complete, while the zip itself stays for a
    // later run to reuse.
    QVERIFY(!QFile::exists(folder() + "/setup.zip.tmp"));
    // The folders the updater made for the download are closed to other accounts, so the
    // package unpacks into a folder of the user's own.
    for (const QString &made : QStringList {m_dir->path() + "/updates", folder()}) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &info), 0);
        // The mask removes the file type bits, leaving 0700 to compare.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }
    // The description is kept beside the package, as received.
    QFile saved(folder() + "/config.xml");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), description);
}

void tst_GWorkThread::foreignFileGivesNumberedName()
{
    const QByteArray package = "the real installer";
    // The lambda's QFile closes when the lambda returns, so the bytes are on disk before the
    // service can read them.
    m_service->packages().addResource("/packages/setup.exe", [&] {
        PackageResource resource;
        const QString served = m_dir->path() + "/served.exe";
        QFile f(served);
        f.open(QIODevice::WriteOnly);
        f.write(package);
        resource.diskPath = QFile::encodeName(served);
        return resource;
    }());
    QVERIFY(QDir().mkpath(folder()));
    QFile foreign(folder() + "/setup.exe");
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    // These bytes do not match the described digest, so the file is neither run nor used as the
    // download's name; the package goes to "setup(1).exe" beside it.
    foreign.write("someone else's file");
    foreign.close();
    UpdateDescription content;
    content.webName = "setup.exe";
    content.fileMd5 = md5Of(package);
    serveDescription(content);
    QCOMPARE(run().last(), QString("no update"));
    QCOMPARE(m_started.first().path, folder() + "/setup(1).exe");

    // The next run finds the numbered file and uses it without downloading.
    m_started.clear();
    setScriptedAnswers({IDYES});
    // Taken between the runs, so that an equal count afterwards proves the second one fetched no
    // package.
    const int requests = m_service->packages().requests().size();
    QCOMPARE(run().last(), QString("no update"));
    // The path is the same as after the first run; the list has to be emptied in between, or this
    // would pass on the old entry.
    QCOMPARE(m_started.first().path, folder() + "/setup(1).exe");
    QCOMPARE(m_service->packages().requests().size(), requests);
}

void tst_GWorkThread::unverifiedPackagesNeverRun_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("hidden") << true;
    QTest::newRow("shown") << false;
}

void tst_GWorkThread::unverifiedPackagesNeverRun()
{
    QFETCH(bool, hide);
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, {{"setup.exe", "#!/bin/sh\n", 0755}}));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    // A well-formed digest that is not the zip's. The zip itself is sound, so the digest alone
    // must stop the run.
    content.zipMd5 = "0123456789abcdef0123456789abcdef";
    serveDescription(content);
    m_params.hide = hide;
    const QStringList messages = run();
    QCOMPARE(messages.last(), QString("quit 116"));
    // "done" is announced only after the check, so its absence shows that the run ended before
    // unpacking.
    QVERIFY(!messages.contains("done"));
    QVERIFY(m_started.isEmpty());
    QVERIFY(!QFile::exists(folder() + "/setup.exe"));
    // Hidden or not, the user is told that the package failed its check, and which it is.
    QCOMPARE(askedBoxes().size(), 1);
    const QString text = QString::fromStdWString(askedBoxes().front().text);
    QVERIFY2(text.startsWith("Hopvane has encounterd an error : 10\n") && text.contains(folder() + "/setup.zip")
            && text.contains(QStringLiteral("校验值不符")),
        qPrintable(text));
    // 48 is MB_ICONWARNING with the plain OK button, whose value is 0.
    QCOMPARE(askedBoxes().front().style, UINT(48));
}

void tst_GWorkThread::zipWithoutZipMd5_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("described");
    // Whether filemd5 is the digest of the installer inside the zip, which is the only check left
    // without a zipmd5.
    QTest::newRow("hidden") << true << true;
    QTest::newRow("shown") << false << true;
    QTest::newRow("hidden, unpacked file not as described") << true << false;
    QTest::newRow("shown, unpacked file not as described") << false << false;
}

// A description may leave "zipmd5" out: the zip is downloaded and unpacked, and its file to run
// starts only when it has the digest "filemd5" gives.
void tst_GWorkThread::zipWithoutZipMd5()
{
    QFETCH(bool, hide);
    QFETCH(bool, described);
    const QByteArray installer = installerScript("/dev/null");
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, {{"setup.exe", installer, 0755}}));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    // The test depends on the default description having no zip digest; this fails early should
    // that default change.
    QVERIFY(content.zipMd5.isEmpty());
    content.fileMd5 = described ? md5Of(installer) : QStringLiteral("0123456789abcdef0123456789abcdef");
    serveDescription(content);
    m_params.hide = hide;
    int code = 0;
    const QStringList messages = run(&code);
    // Both outcomes return 4 and both report "done", since the download succeeded either way. Only
    // the last message and the started list show whether the installer was accepted.
    QCOMPARE(code, 4);
    QVERIFY(messages.contains("done"));
    if (described) {
        QCOMPARE(messages.last(), QString("no update"));
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.first().path, folder() + "/setup.exe");
    } else {
        QCOMPARE(messages.last(), QString("quit 116"));
        QVERIFY(m_started.isEmpty());
    }
}

void tst_GWorkThread::failedRunsEnd_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("exitCode");
    // The exit code shows how far the run came: 1 without a description, 2 with a name that is
    // refused, 9 when the download fails, 4 with the package on disk. The placeholders <uri> and
    // <folder> stand for values that change with each run.
    QTest::newRow("description unavailable") << "no description" << QStringList({"quit 115"}) << 1;
    QTest::newRow("package address without http")
        << "ftp" << QStringList({"show", "status 开始下载更新", "quit 116"}) << 9;
    QTest::newRow("package missing on the service")
        << "missing"
        << QStringList({"show", "status 开始下载更新",
               QStringLiteral("status 不能下载版本 1.0.4.66 的更新：更新服务器上没有更新包“<uri>setup.zip”，没有安装。"
                              "程序下次启动时会再试。仍然如此时请联系软件提供方。"),
               "file not found"})
        << 9;
    QTest::newRow("zip without LocalName")
        << "no LocalName"
        << QStringList({"show", "progress 100", "done", "status 解压缩",
               QStringLiteral("status 更新说明没有指明更新包“<folder>/setup.zip”中要运行的安装程序，没有安装。"
                              "程序下次启动时会再试。仍然如此时请联系软件提供方。"),
               "quit 116"})
        << 4;
    // Names from the description that would reach outside the download folder.
    for (const char *name : {"../x", "/etc/x", "a/../../x", "..", "a\\x"}) {
        // A refused name ends the run before "show" and before any download. The last name in the
        // list, written a\\x, holds a single backslash, which is refused as a separator too.
        QTest::newRow(qPrintable(QStringLiteral("WebName %1").arg(name)))
            << QStringLiteral("WebName:%1").arg(name) << QStringList({"quit 114"}) << 2;
        QTest::newRow(qPrintable(QStringLiteral("LocalName %1").arg(name)))
            << QStringLiteral("LocalName:%1").arg(name) << QStringList({"quit 114"}) << 2;
    }
}

void tst_GWorkThread::failedRunsEnd()
{
    QFETCH(QString, failure);
    UpdateDescription content;
    // A filler that is never compared, except in the "no LocalName" case, which replaces it below.
    content.zipMd5 = "00";
    if (failure == "ftp")
        content.uri = "ftp://127.0.0.1/packages/";
    if (failure == "no LocalName") {
        // The package is put on disk with its right digest, so it is reused without a download and
        // the run fails only where it needs the name of the file to start.
        content.localName.clear();
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(writeZip(folder() + "/setup.zip", {{"setup.exe", "x", 0755}}));
        QFile zip(folder() + "/setup.zip");
        QVERIFY(zip.open(QIODevice::ReadOnly));
        content.zipMd5 = md5Of(zip.readAll());
    }
    // The prefix "WebName:" has 8 characters, so "WebName:../x" leaves "../x"; "LocalName:" has
    // 10.
    if (failure.startsWith("WebName:"))
        content.webName = failure.mid(8);
    if (failure.startsWith("LocalName:"))
        content.localName = failure.mid(10);
    // With nothing registered the service has no answer for the worker, which is the whole setup
    // of the first case.
    if (failure != "no description")
        serveDescription(content);
    int code = 0;
    QFETCH(QStringList, messages);
    // The folder and the address are replaced by the placeholders of the data rows before
    // comparing.
    COMPARE_MESSAGES(run(&code)
                         .replaceInStrings(folder(), "<folder>")
                         .replaceInStrings(QString::fromLatin1(m_service->packageUri()), "<uri>"),
        messages);
    QTEST(code, "exitCode");
    QVERIFY(m_started.isEmpty());
    // Nothing was written beside or above the download folder.
    for (const QString &outside : QStringList {m_dir->path() + "/x", m_dir->path() + "/updates/x", folder() + "/x"})
        QVERIFY2(!QFile::exists(outside), qPrintable(outside));
}

void tst_GWorkThread::userDeclines()
{
    const QByteArray package = "installer";
    QVERIFY(QDir().mkpath(folder()));
    QFile file(folder() + "/setup.exe");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();
    UpdateDescription content;
    content.webName = "setup.exe";
    content.fileMd5 = md5Of(package);
    serveDescription(content);
    // Replaces the yes that init() scripted. The question comes after "done", so a refusal leaves
    // the package on disk and ends the run without "run installer".
    setScriptedAnswers({IDNO});
    COMPARE_MESSAGES(run(), QStringList({"show", "progress 100", "done", "user quit"}));
    QVERIFY(m_started.isEmpty());
}

void tst_GWorkThread::hiddenRunTellsEachCauseOnce_data()
{
    QTest::addColumn<QByteArray>("record"); // what failure-told holds before the run; empty: nothing
    QTest::addColumn<bool>("told");
    QTest::addColumn<QByteArray>("kept"); // what it holds after
    // The record is the version on its first line, then one line for each cause already told for
    // it.
    QTest::newRow("nothing told yet") << QByteArray() << true << QByteArray("1.0.4.66\nnot-a-zip\n");
    QTest::newRow("the same cause told") << QByteArray("1.0.4.66\nnot-a-zip\n") << false
                                         << QByteArray("1.0.4.66\nnot-a-zip\n");
    // A new cause is appended below the old one, so neither is told again for this version.
    QTest::newRow("another cause told") << QByteArray("1.0.4.66\ndownload-cut\n") << true
                                        << QByteArray("1.0.4.66\ndownload-cut\nnot-a-zip\n");
    // An earlier updater kept the version alone, for whichever cause it told.
    QTest::newRow("the version alone told") << QByteArray("1.0.4.66\n") << false << QByteArray("1.0.4.66\n");
    // A record of another version does not count, though the cause is the same: it is replaced,
    // and its causes are dropped with it.
    QTest::newRow("another version's cause told")
        << QByteArray("1.0.4.65\nnot-a-zip\n") << true << QByteArray("1.0.4.66\nnot-a-zip\n");
}

// At the program's starts (hidden) the user learns once of each cause that keeps an offered
// version from installing: a cause told before is not told again, another one is; the window's
// status says it every time.
void tst_GWorkThread::hiddenRunTellsEachCauseOnce()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, told);
    // init() has removed the record, so for an empty value there is no file at all rather than an
    // empty one.
    if (!record.isEmpty()) {
        QFile file(failureRecord());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(record) == record.size());
    }
    const QByteArray package = "no zip at all";
    QVERIFY(serveFile(*m_service, m_dir->path() + "/served.zip", "/packages/setup.zip", package));
    UpdateDescription content;
    // The digest is right for these bytes, so the download passes its check and the run fails only
    // when unpacking finds no zip.
    content.zipMd5 = md5Of(package);
    serveDescription(content);
    m_params.hide = true;
    const QStringList messages = run();
    QCOMPARE(messages.last(), QString("quit 116"));
    const QString said = QStringLiteral("不是可以解压的压缩包");
    QVERIFY2(!messages.filter(said).isEmpty(), qPrintable(messages.join(", ")));
    // The run fails before the question is asked, so any box here is the one telling of the
    // failure.
    QCOMPARE(askedBoxes().size(), std::size_t(told ? 1 : 0));
    if (told)
        QVERIFY(QString::fromStdWString(askedBoxes().front().text).contains(said));
    QFile file(failureRecord());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTEST(file.readAll(), "kept");
}

void tst_GWorkThread::installerThatDoesNotStartIsTold_data()
{
    QTest::addColumn<QString>("webName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("program") << "setup.exe" << int(InstallerKind::Exe) << QStringLiteral("无法启动，更新没有安装");
    // The message names msiexec because it is the program that is missing, not the package that is
    // at fault.
    QTest::newRow("installer database") << "setup.msi" << int(InstallerKind::Msi)
                                        << QStringLiteral("这个系统没有运行它的程序（msiexec）");
    QTest::newRow("file of another kind")
        << "setup.bat" << int(InstallerKind::File) << QStringLiteral("无法启动，更新没有安装");
}

// The user said 是 and the installer did not start: the run ends as failed, never as an
// installation, and the box says so at the program's start too, though the user was told of
// this version's failure before (as an earlier updater kept it: the version alone).
void tst_GWorkThread::installerThatDoesNotStartIsTold()
{
    QFETCH(QString, webName);
    QFETCH(int, kind);
    QFETCH(QString, said);
    const QByteArray package = "installer bytes";
    QVERIFY(QDir().mkpath(folder()));
    QFile file(folder() + '/' + webName);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(package) == package.size());
    file.close();
    UpdateDescription content;
    content.webName = webName;
    content.fileMd5 = md5Of(package);
    serveDescription(content);
    QFile record(failureRecord());
    // The version and its newline are 9 bytes. In the test above the same record keeps a hidden
    // run silent; here the box must come all the same, because the user has just agreed to the
    // installation.
    QVERIFY(record.open(QIODevice::WriteOnly) && record.write("1.0.4.66\n") == 9);
    record.close();
    // Still records the attempt, but returning false reports that the installer could not be
    // started.
    setInstallerStartHook([this](InstallerKind started, const std::wstring &path) {
        m_started.append({started, QString::fromStdWString(path)});
        return false;
    });
    // The hook was set once for all tests, so the recording one has to return even when a failing
    // check leaves this function early.
    auto restore = qScopeGuard([this] {
        setInstallerStartHook([this](InstallerKind started, const std::wstring &path) {
            m_started.append({started, QString::fromStdWString(path)});
            return true;
        });
    });
    m_params.hide = true;
    int code = 0;
    const QStringList messages = run(&code);
    QCOMPARE(code, 4);
    QCOMPARE(messages.last(), QString("quit 116"));
    // "run installer" is reported before the start is tried, so it appears here too; "no update"
    // would mean that the installation had begun.
    QVERIFY2(messages.contains("run installer") && !messages.contains("no update"), qPrintable(messages.join(", ")));
    // One entry means that a failed start is not tried again.
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(int(m_started.first().kind), kind);
    // The question, then the warning naming the installer.
    const std::vector<AskedBox> boxes = askedBoxes();
    QCOMPARE(boxes.size(), std::size_t(2));
    QCOMPARE(boxes.front().style, UINT(MB_YESNO | MB_ICONQUESTION));
    const QString text = QString::fromStdWString(boxes.back().text);
    QVERIFY2(text.contains(said) && text.contains(QStringLiteral("“") + folder() + '/' + webName + QStringLiteral("”")),
        qPrintable(text));
    QCOMPARE(boxes.back().style, UINT(MB_ICONWARNING | MB_OK));
    QVERIFY2(!messages.filter(said).isEmpty(), qPrintable(messages.join(", ")));
}

// The rows with "noexec" or "read-only" need a file system of their own, mounted by the test; an
// empty value uses the ordinary folder.
void tst_GWorkThread::startAdviceFitsWhatTheStartMet_data()
{
    QTest::addColumn<QString>("met");
    QTest::addColumn<QByteArray>("installer"); // the file's bytes
    QTest::addColumn<QString>("said"); // in the box, after the installer's quoted path
    QTest::addColumn<QString>("reason"); // in the log
    QTest::addColumn<bool>("askProvider"); // for an installer for this system
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    QTest::newRow("file system that forbids running programs")
        << "noexec" << script << QStringLiteral("所在的文件系统不允许运行程序（挂载时设了 noexec）")
        << "EACCES Permission denied: its file system forbids running programs" << false;
    // The system answers ENOENT although the installer itself exists, so the message has to name
    // the interpreter, and without its argument "-e".
    QTest::newRow("missing interpreter") << "" << QByteArray("#!/opt/ydk-missing/bin/setup-shell -e\nexit 0\n")
                                         << QStringLiteral(
                                                "要由“/opt/ydk-missing/bin/setup-shell”运行，这个系统上没有这个程序")
                                         << "ENOENT No such file or directory: its interpreter" << true;
    QTest::newRow("no execute right on a read-only file system")
        << "read-only" << script << QStringLiteral("没有运行权限，它所在的文件系统也不允许给它加上")
        << "EACCES Permission denied: it has no execute right" << false;
    // A 64-bit ELF header for a processor no Debian machine here runs natively (s390x, big-endian).
    QByteArray elf("\x7f"
                   "ELF\x02\x02\x01",
        7);
    // The lengths are given because the bytes contain zeros, at which a QByteArray built from a
    // plain literal would end. The pieces add up to 7 + 9 + 4 + 48 = 68 bytes, enough for the 64
    // bytes of a 64-bit ELF header.
    elf += QByteArray(9, '\0') + QByteArray("\0\x02\0\x16", 4) + QByteArray(48, '\0');
    QTest::newRow("program of another processor")
        << "" << elf << QStringLiteral("是为其他处理器或系统编译的程序，无法在这个系统上启动")
        << "ENOEXEC Exec format error: it is no program of this system" << true;
    QTest::newRow("program of another system")
        << "" << QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(512, '\0')
        << QStringLiteral("是 Windows 程序，无法在这个系统上启动") << "ENOEXEC Exec format error" << true;
}

// The user said 是 and the installer did not start: the box's advice follows what the start met
// (the file system, the interpreter, the execute right, the file's format), and the log gives
// the system's own reason beside the start's entries.
void tst_GWorkThread::startAdviceFitsWhatTheStartMet()
{
    QFETCH(QString, met);
    QFETCH(QByteArray, installer);
    QFETCH(QString, said);
    QFETCH(QString, reason);
    QFETCH(bool, askProvider);
    // The log is shared by all tests; it is removed so that what is found in it below comes from
    // this run.
    QFile::remove(QString::fromStdString(logFilePath()));
    QString versionFolder = folder();
    UpdateDescription content;
    QTemporaryDir mountPoint;
    bool mounted = false;
    // Declared after mountPoint and therefore run before its destructor: the file system must be
    // unmounted before the temporary folder can be removed. The flag keeps umount from running
    // where nothing was mounted.
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute("umount", {mountPoint.path()});
    });
    if (!met.isEmpty()) {
        QVERIFY(mountPoint.isValid());
        const QString options = met == "noexec" ? "size=256k,mode=0700,noexec" : "size=256k,mode=0700";
        // Mounting needs rights an ordinary account lacks, so the row is skipped rather than
        // failed.
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", mountPoint.path()}) != 0)
            QSKIP("the installer's file system needs mount rights");
        mounted = true;
        content.downloadPath = mountPoint.path();
        versionFolder = mountPoint.path() + "/1.0.4.66";
    }
    QVERIFY(QDir().mkpath(versionFolder));
    // The same closed mode the updater gives the folders it makes itself.
    QVERIFY(::chmod(QFile::encodeName(versionFolder).constData(), 0700) == 0);
    QFile file(versionFolder + "/setup.exe");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(installer) == installer.size());
    file.close();
    // No row's installer starts out executable, so the updater has to add the right itself before
    // the start.
    QVERIFY(::chmod(QFile::encodeName(file.fileName()).constData(), 0644) == 0);
    // Only now, with the file and its mode in place, can the file system become read-only; from
    // here on the execute right cannot be added.
    if (met == "read-only")
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mountPoint.path()}), 0);
    content.webName = "setup.exe";
    content.fileMd5 = md5Of(installer);
    serveDescription(content);
    // The real start, up to the system's answer; no desktop opens the file instead.
    setInstallerStartHook(nullptr);
    platform::setShellOpenHandler([](const QString &) { return false; });
    // Puts back both hooks on every way out, so that the tests after this one neither start an
    // installer for real nor keep the refusing open handler.
    auto restore = qScopeGuard([this] {
        platform::setShellOpenHandler(nullptr);
        setInstallerStartHook([this](InstallerKind kind, const std::wstring &path) {
            m_started.append({kind, QString::fromStdWString(path)});
            return true;
        });
    });
    m_params.hide = true;
    const QStringList messages = run();
    QCOMPARE(messages.last(), QString("quit 116"));
    QVERIFY2(messages.contains("run installer") && !messages.contains("no update"), qPrintable(messages.join(", ")));
    const std::vector<AskedBox> boxes = askedBoxes();
    // The question to install, then the warning about the failed start.
    QCOMPARE(boxes.size(), std::size_t(2));
    const QString text = QString::fromStdWString(boxes.back().text);
    const QString quoted = QStringLiteral("安装程序“") + versionFolder + QStringLiteral("/setup.exe”");
    // Checked as the start of the text, so the advice must follow the installer's path directly.
    QVERIFY2(text.startsWith(quoted + said), qPrintable(text));
    // No advice for another cause: an installer for this system helps only where the file is none.
    QCOMPARE(text.contains(QStringLiteral("索取适用于这个系统的安装程序")), askProvider);
    QFile log(QString::fromStdString(logFilePath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The log is written in GBK, so Chinese text is encoded before searching; the reason is plain
    // ASCII and has the same bytes in both encodings.
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QVERIFY2(
        logged.contains(gbk->fromUnicode(QStringLiteral("CreateProcess 失败"))) && logged.contains(reason.toUtf8()),
        logged.constData());
    QVERIFY(!logged.contains(gbk->fromUnicode(QStringLiteral("已经开始安装"))));
}

void tst_GWorkThread::damagedPackagesRefused_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("reason");
    for (bool hide : {false, true}) {
        const char *shown = hide ? "hidden" : "shown";
        QTest::addRow("zip bomb, %s", shown) << "bomb" << hide << QStringLiteral("超出上限");
        QTest::addRow("one unsafe entry, %s", shown) << "unsafe" << hide << QStringLiteral("路径不安全：../setup.exe");
        // Each entry is staged and flushed as a file: a few bytes each can still take minutes.
        QTest::addRow("too many entries, %s", shown) << "many" << hide << QStringLiteral("条目超过 10000 个");
    }
}

// A verified download that is a zip bomb or holds one entry with an unsafe name is refused as
// damaged: nothing is unpacked, nothing starts, and the log and (in a visible run) the window
// say why.
void tst_GWorkThread::damagedPackagesRefused()
{
    QFETCH(QString, package);
    QFETCH(bool, hide);
    QFETCH(QString, reason);
    QFile::remove(QString::fromStdString(logFilePath()));
    const QString zipPath = m_dir->path() + "/served.zip";
    if (package == "bomb") {
        // 1024 MiB of zeros, that is 1073741824 bytes, in roughly 1 MiB of deflate data. The entry
        // states its true size, so the size limit is what refuses it and not a mismatch.
        const ZeroDeflate entry = zeroDeflate(1024);
        QVERIFY(writeRawZip(zipPath, "setup.exe", entry, entry.size));
    } else if (package == "many") {
        // The installer plus kMaxUnpackEntries small files is exactly one entry over the limit.
        std::vector<Entry> entries {{"setup.exe", installerScript("/dev/null"), 0755}};
        for (std::uint64_t i = 0; i < kMaxUnpackEntries; ++i)
            entries.push_back({"f" + std::to_string(i), "x", 0644});
        QVERIFY(writeZip(zipPath, entries));
    } else {
        // The unsafe entry comes last, after two good ones, to show that the package is refused as
        // a whole and not just from the bad entry on.
        QVERIFY(writeZip(zipPath,
            {{"setup.exe", installerScript("/dev/null"), 0755}, {"readme.txt", "r", 0644},
                {"../setup.exe", "#!/bin/sh\n", 0755}}));
    }
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    // The digest matches in all cases, so the refusal comes from the package's contents and not
    // from the download's check.
    content.zipMd5 = md5Of(zipFile.readAll());
    serveDescription(content);
    m_params.hide = hide;
    const QString damaged = QStringLiteral("更新包已损坏，不能安装。\n");
    int code = 0;
    const QStringList messages = run(&code);
    QCOMPARE(messages.last(), QString("quit 116"));
    QVERIFY(messages.contains("status 解压缩"));
    bool said = false;
    // The same message must carry both the general sentence and the specific reason.
    for (const QString &message : messages)
        said = said || (message.startsWith("status " + damaged) && message.contains(reason));
    QVERIFY2(said, qPrintable(messages.join(", ")));
    QVERIFY(m_started.isEmpty());
    // Nothing unpacked: beside the package only what the download itself keeps.
    const QStringList left = QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(!left.contains("setup.exe") && !left.contains("readme.txt"), qPrintable(left.join(' ')));
    // Where "../setup.exe" would land when unpacked from the version's folder.
    QVERIFY(!QFile::exists(m_dir->path() + "/updates/setup.exe"));
    // A hidden run tells too: the package would fail at every start.
    QCOMPARE(askedBoxes().size(), 1);
    const QString text = QString::fromStdWString(askedBoxes().front().text);
    QVERIFY2(
        text.startsWith(damaged) && text.contains(reason) && text.contains(folder() + "/setup.zip"), qPrintable(text));
    QCOMPARE(askedBoxes().front().style, UINT(MB_ICONWARNING | MB_OK));
    QFile log(QString::fromStdString(logFilePath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QVERIFY(logged.contains(gbk->fromUnicode(QStringLiteral("更新包已损坏："))));
    QVERIFY(logged.contains(gbk->fromUnicode(reason)));
}

void tst_GWorkThread::unwrittenEntryNeverRuns_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a folder in the way of the installer") << "folder";
    QTest::newRow("short write on a full disk") << "full";
}

// A verified package whose files cannot all be written in full is not installed: the run ends
// as a failed unpacking, nothing of the package is left beside it and nothing starts.
void tst_GWorkThread::unwrittenEntryNeverRuns()
{
    QFETCH(QString, obstacle);
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    UpdateDescription content;
    std::vector<Entry> entries {{"readme.txt", "r", 0644}};
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute("umount", {mountPoint.path()});
    });
    QString packageFolder = folder();
    if (obstacle == "folder") {
        // A folder already has the name the installer needs, so that entry cannot be put in place
        // although readme.txt could be.
        QVERIFY(QDir().mkpath(folder() + "/setup.exe"));
        entries.push_back({"setup.exe", installerScript("/dev/null"), 0755});
    } else {
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint.path()}) != 0)
            QSKIP("a small file system needs mount rights");
        mounted = true;
        content.downloadPath = mountPoint.path();
        packageFolder = mountPoint.path() + "/1.0.4.66";
        // What the package claims fits the disk; its small files take a page each, and the
        // installer is cut short.
        for (int i = 0; i < 40; ++i)
            entries.push_back({"small" + std::to_string(i) + ".txt", "s", 0644});
        // By its contents the package needs 1 + 40 + 153600 = 153641 bytes, less than the 262144
        // of the disk. With pages of 4 KiB the 41 small files take 164 KiB, which leaves less than
        // the 150 KiB the installer needs, even before the zip itself is counted. Zeros keep the
        // zip small enough to download.
        entries.push_back({"setup.exe", QByteArray(150 * 1024, '\0'), 0755});
    }
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, entries));
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    m_service->packages().addResource("/packages/setup.zip", resource);
    content.zipMd5 = md5Of(zipFile.readAll());
    serveDescription(content);
    m_params.hide = true;
    int code = 0;
    const QStringList messages = run(&code);
    QCOMPARE(messages.last(), QString("quit 116"));
    QVERIFY(messages.contains("status 解压缩"));
    QVERIFY(m_started.isEmpty());
    // The hidden run tells which package did not unpack into which folder.
    QCOMPARE(askedBoxes().size(), 1);
    const QString told = QString::fromStdWString(askedBoxes().front().text);
    QVERIFY2(told.contains(packageFolder + "/setup.zip") && told.contains(QStringLiteral("不能完整地解压到文件夹")),
        qPrintable(told));
    const QStringList left = QDir(packageFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.contains("setup.zip"), qPrintable(left.join(' ')));
    for (const QString &name : left) {
        // Only what the download keeps may be left, and in the first case the folder that was
        // there before; an unpacked file or a staging folder fails the test.
        QVERIFY2(name == "setup.zip" || name == "config.xml" || (obstacle == "folder" && name == "setup.exe"),
            qPrintable(left.join(' ')));
    }
    // The folder in the way must not be removed or replaced.
    if (obstacle == "folder")
        QVERIFY(QFileInfo(packageFolder + "/setup.exe").isDir());
}

// The package does not fit the download folder's disk: the visible run's window says so in its
// box, the download ends after its one request and the run ends without installing.
void tst_GWorkThread::fullDiskSaidInTheWindow()
{
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", mountPoint.path()}) != 0)
        QSKIP("a small file system needs mount rights");
    // Set only after the mount has succeeded, so it needs no flag; it still runs before mountPoint
    // removes its folder.
    auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
    PackageResource resource;
    // 4 MiB against a disk of 256 KiB, so writing fails long before the digest could be compared.
    resource.length = 4 * 1024 * 1024;
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.zipMd5 = "00";
    content.downloadPath = mountPoint.path();
    serveDescription(content);
    // The only box expected is the warning, which has just an OK button.
    setScriptedAnswers({IDOK});
    int code = 0;
    const QStringList messages = run(&code);
    QVERIFY2(!messages.isEmpty() && messages.last().startsWith("quit"), qPrintable(messages.join(", ")));
    QVERIFY(m_started.isEmpty());
    const std::vector<AskedBox> boxes = askedBoxes();
    QCOMPARE(boxes.size(), std::size_t(1));
    QVERIFY2(QString::fromStdWString(boxes.front().text).contains(QStringLiteral("\n磁盘空间不足，更新文件无法写入\n")),
        qPrintable(QString::fromStdWString(boxes.front().text)));
    QCOMPARE(boxes.front().style, UINT(MB_ICONWARNING | MB_OK));
    // The log says it too, in the system's code page.
    QFile log(QString::fromStdString(logFilePath()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("磁盘空间不足"))));
    int packageRequests = 0;
    // Each matching request adds 1, as the condition is a bool; requests for other targets, or
    // made with another method, add 0.
    for (const PackageRequest &request : m_service->packages().requests())
        packageRequests += request.target.endsWith("/setup.zip") && request.method == "GET";
    // The size query, the range probe and the one download: nothing is fetched again once the
    // write failed.
    QCOMPARE(packageRequests, 3);
}

void tst_GWorkThread::closingMidDownloadStopsItFirst()
{
    // The window goes at random moments of a slow download; each time the worker is stopped and
    // dropped, and no download may be left to call into it (the sanitizer build would report a
    // call into the freed worker).
    PackageResource slow;
    slow.length = 24 * 1024 * 1024;
    slow.contentRangeOnPlain = true;
    // 24 MiB at 512 KiB per second take 48 seconds, while each round waits less than 120 ms, so no
    // download can finish before it is stopped.
    slow.bytesPerSecond = 512 * 1024;
    m_service->packages().addResource("/packages/setup.zip", slow);
    UpdateDescription content;
    content.zipMd5 = "00000000000000000000000000000000";
    serveDescription(content);
    // Has to be the very address the worker downloads from, or the check in the loop would hold
    // without proving anything.
    const std::wstring url = QString::fromLatin1(m_service->packageUri() + "setup.zip").toStdWString();
    for (int close = 0; close < 50; ++close) {
        auto worker = GWorkThread::create(m_window, m_params);
        QVERIFY(worker->start());
        // Nothing is dispatched during this wait, so the worker may be blocked in a message it is
        // sending when stop() is called from the window's thread.
        QThread::msleep(QRandomGenerator::global()->bounded(0, 120));
        // stop() comes before the worker is released; once both are done, no download for the
        // address may be left.
        worker->stop();
        worker.reset();
        QVERIFY(!GD_IsDownloading(url));
        MSG msg;
        // Empties the queue, so that messages posted by this round's worker do not pile up over
        // the fifty rounds.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    QVERIFY(m_started.isEmpty());
}

// Sets up a sound package and a matching description for the given download path; an empty path
// falls back to the default of serveDescription(). A failing QVERIFY leaves only this helper, so
// the calling test goes on with whatever has been set up by then.
void tst_GWorkThread::servePackage(const QString &downloadPath)
{
    const QString zipPath = m_dir->path() + "/served.zip";
    QVERIFY(writeZip(zipPath, {{"setup.exe", installerScript("/dev/null") + QByteArray(300000, '#'), 0755}}));
    QFile zipFile(zipPath);
    QVERIFY(zipFile.open(QIODevice::ReadOnly));
    PackageResource resource;
    resource.diskPath = QFile::encodeName(zipPath);
    resource.contentRangeOnPlain = true;
    m_service->packages().addResource("/packages/setup.zip", resource);
    UpdateDescription content;
    content.zipMd5 = md5Of(zipFile.readAll());
    content.downloadPath = downloadPath;
    serveDescription(content);
}

QTEST_GUILESS_MAIN(tst_GWorkThread)
