// An offered update that cannot be downloaded or installed, run as the program runs the updater
// (its window hidden) and as the user runs it (shown): the user at the screen finds the updater's
// own message box among the windows shown, reads it and answers it with the mouse. The box names
// the folder or the package and what to do, in a hidden run once per offered version, in a shown
// run every time; the window's status says the same in plain Chinese.
#include "../downloadtask/OtherAccount.h"
#include "CodePage.h"
#include "DoubleParams.h"
#include "DownloadLibrary.h"
#include "GWorkThread.h"
#include "HopvaneDialog.h"
#include "PackageZip.h"
#include "ServedPackage.h"
#include "ShowMessageBox.h"
#include "UILabel.h"
#include "UIWindowImplBase.h"
#include "UnpackCommit.h"
#include "UpdateServiceDouble.h"
#include "UpdaterStrings.h"
#include "WindowSetup.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace hopvane;
using namespace packagetest;

namespace {
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString textOf(DuiLib::CControlUI *control)
{
    return control ? QString::fromWCharArray(control->GetText().GetData()) : QString();
}

QString classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return QString::fromWCharArray(name);
}

struct SeenBox
{
    QString caption; // the box's title line
    QString content;
};

// The user at the screen while a run lasts: looks for the updater's message box among the windows
// shown, reads its title and text, and answers it with a click on its "确定" button.
class User
{
public:
    User()
        : m_thread([this] { watch(); })
    {
    }
    ~User() { leave(); }
    void leave()
    {
        m_leaving = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QList<SeenBox> boxes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_boxes;
    }

private:
    void watch()
    {
        HWND answered = nullptr;
        int waited = 0;
        while (!m_leaving) {
            // A box answered is read no more: it goes with the click (or is clicked again when
            // the click came before it took its place).
            if (answered && (!IsWindow(answered) || ++waited > 100))
                answered = nullptr;
            for (HWND window : platform::windows::visibleTopLevelWindows()) {
                if (answered || classOf(window) != "GMessageBox")
                    continue;
                auto *box = dynamic_cast<DuiLib::WindowImplBase *>(
                    reinterpret_cast<DuiLib::CWindowWnd *>(GetWindowLongPtrW(window, GWLP_USERDATA)));
                if (!box)
                    continue;
                DuiLib::CWindowManagerUI &manager = box->GetWindowManager();
                DuiLib::CControlUI *ok = nullptr;
                for (const wchar_t *slot : {L"btn1", L"btn2", L"btn3"}) {
                    DuiLib::CControlUI *button = manager.FindControl(slot);
                    if (button && button->IsVisible() && textOf(button) == QStringLiteral("确定"))
                        ok = button;
                }
                if (!ok)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (m_seen != window) {
                        m_boxes.append(
                            {textOf(manager.FindControl(L"texttitle")), textOf(manager.FindControl(L"textcontent"))});
                        m_seen = window;
                    }
                }
                const RECT r = ok->GetBounds();
                POINT at {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                ClientToScreen(window, &at);
                platform::windows::injectMouseMove(at);
                platform::windows::injectMouseButton(VK_LBUTTON, true, at);
                platform::windows::injectMouseButton(VK_LBUTTON, false, at);
                answered = window;
                waited = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> m_leaving {false};
    std::mutex m_lock;
    QList<SeenBox> m_boxes;
    HWND m_seen = nullptr;
    std::thread m_thread;
};

// The text without the paths and numbers it names: what is left must be Chinese words.
QString wordsOf(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("“[^”]*”")));
    text.remove(QRegularExpression(QStringLiteral("[0-9.]+")));
    return text;
}
} // namespace

class tst_UpdateFailureTold : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void toldOncePerVersionAndWhenAsked_data();
    void toldOncePerVersionAndWhenAsked();

private:
    // One run of the updater as the program starts it (hide) or as the user does, with the user
    // at the screen; the boxes the user saw and the window's last status.
    QList<SeenBox> runUpdater(bool hide, QString *status);
    // Serves the description of version offering the package bytes (zipMd5 null: its own digest).
    void serve(const QString &version, const QByteArray &package, const QString &zipMd5 = QString());

    QTemporaryDir m_environment;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<UpdateServiceDouble> m_service;
    UpdateParams m_params;
    QString m_downloadPath;
};

void tst_UpdateFailureTold::initTestCase()
{
    qputenv("YDK_COMMON_DOCUMENTS_DIR", m_environment.path().toUtf8());
    qputenv("YDK_REGISTRY_FILE", (m_environment.path() + "/registry").toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_environment.path().toUtf8());
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
    DuiLib::CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    registerSkinResource();
    registerUpdaterStrings();
    // Real boxes, answered by the user at the screen.
    setScriptedAnswers({}, false);
}

void tst_UpdateFailureTold::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", (m_dir->path() + "/cache").toUtf8());
    m_downloadPath = m_dir->path() + "/updates";
    m_service.reset(new UpdateServiceDouble);
    QVERIFY(m_service->startAll());
    m_params = paramsAgainst(*m_service);
    QFile::remove(QString::fromStdString(updaterUserFolder()) + "/failure-told");
}

void tst_UpdateFailureTold::cleanup()
{
    GD_DeleteAllTask();
    m_service.reset();
}

void tst_UpdateFailureTold::serve(const QString &version, const QByteArray &package, const QString &zipMd5)
{
    QVERIFY(packagetest::serveFile(*m_service, m_dir->path() + "/served-" + version, "/packages/setup.zip", package));
    UpdateDescription content;
    content.productVersion = version;
    content.packVersion = version;
    content.downloadPath = m_downloadPath;
    content.zipMd5 = zipMd5.isNull() ? md5Of(package) : zipMd5;
    m_service->setServiceDescription(28, "1.0.4.65", m_service->description(content));
}

QList<SeenBox> tst_UpdateFailureTold::runUpdater(bool hide, QString *status)
{
    m_params.hide = hide;
    HopvaneDlg *window = createMainWindow(false, m_params);
    if (!window)
        return {};
    const HWND handle = window->GetWindowHandle();
    User user;
    std::shared_ptr<GWorkThread> worker = GWorkThread::create(handle, m_params);
    if (worker->start()) {
        DuiLib::CWindowManagerUI::MessageLoop();
        worker->stop();
    }
    user.leave();
    // What the run left queued for the window is served first: the status is what the window
    // shows once every message of the run reached it.
    const auto serveQueued = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT)
                DispatchMessageW(&msg);
        }
    };
    serveQueued();
    *status = textOf(window->GetWindowManager().FindControl(L"lblStatus"));
    DestroyWindow(handle);
    // The window's end posts the quit that ends the process; here the next run goes on.
    serveQueued();
    return user.boxes();
}

void tst_UpdateFailureTold::toldOncePerVersionAndWhenAsked_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("named"); // the folder or package the box names, "<dl>": the download folder
    QTest::addColumn<QString>("said");
    QTest::newRow("shared cache where another account made Hopvane first, download folder refused")
        << "no folder"
        << "<dl>" << QStringLiteral("不能下载版本");
    // A package that failed its check stays, and the next download takes the name "setup(1).zip".
    QTest::newRow("wrong MD5") << "md5"
                               << "<dl>/setup" << QStringLiteral("校验值不符");
    QTest::newRow("not a zip") << "not zip"
                               << "<dl>/setup.zip" << QStringLiteral("不是可以解压的压缩包");
    QTest::newRow("a folder in the way of the installer")
        << "not whole"
        << "<dl>/setup.zip" << QStringLiteral("不能完整地解压到文件夹");
}

// The program starts the updater hidden at every start: the first run that fails tells the user,
// the next ones of that version do not; a run the user starts tells again, and so does the first
// hidden run offering a newer version.
void tst_UpdateFailureTold::toldOncePerVersionAndWhenAsked()
{
    using namespace otheraccount;
    QFETCH(QString, failure);
    QFETCH(QString, named);
    QFETCH(QString, said);
    if (failure == "no folder") {
        if (::geteuid() != 0)
            QSKIP("another account's folders need root");
        // A cache folder every account can write, where the other account made "Hopvane" first,
        // and a download folder the other account owns.
        const QString shared = m_dir->path() + "/sharedcache";
        QVERIFY(openToOthers(m_dir->path()));
        QVERIFY(::mkdir(encoded(shared).constData(), 0777) == 0 && ::chmod(encoded(shared).constData(), 01777) == 0);
        QVERIFY(asNobody([&] { return ::mkdir(encoded(shared + "/Hopvane").constData(), 0755) == 0; }));
        qputenv("XDG_CACHE_HOME", encoded(shared));
        QVERIFY(makeOthersFolder(m_dir->path() + "/dl"));
        m_downloadPath = m_dir->path() + "/dl";
    }
    const auto offer = [&](const QString &version) {
        if (failure == "no folder")
            serve(version, "never fetched");
        else if (failure == "md5")
            serve(version, "a package", "0123456789abcdef0123456789abcdef");
        else if (failure == "not zip")
            serve(version, "no zip at all");
        else {
            QVERIFY(QDir().mkpath(m_downloadPath + '/' + version + "/setup.exe"));
            const QString zip = m_dir->path() + "/entries.zip";
            QVERIFY(writeZip(zip, {{"setup.exe", installerScript("/dev/null"), 0755}}));
            QFile file(zip);
            QVERIFY(file.open(QIODevice::ReadOnly));
            serve(version, file.readAll());
        }
    };
    const auto checkTold = [&](const QList<SeenBox> &boxes, const QString &status, const QString &version) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().caption, QString::fromStdWString(loadString(IDS_TITLE)));
        const QString text = boxes.first().content;
        const QString place = QString(named).replace("<dl>", m_downloadPath + '/' + version);
        QVERIFY2(text.contains(said) && text.contains(QStringLiteral("“") + place), qPrintable(text));
        // What to do, in plain words; the program has no command to check for updates.
        QVERIFY2(text.contains(QStringLiteral("请")) && !text.contains(QStringLiteral("检查更新")), qPrintable(text));
        if (failure == "no folder") {
            // The other account by its name, and advice for who owns the folder.
            QVERIFY2(text.contains(QStringLiteral("属于另一个用户“nobody”")) && !text.contains(QStringLiteral("用户号"))
                    && text.contains(QStringLiteral("请联系管理员把它改为当前用户所有")),
                qPrintable(text));
            QVERIFY2(text.contains(m_dir->path() + "/sharedcache/Hopvane/" + version), qPrintable(text));
            // The window's status says the same, without a word of English.
            QCOMPARE(status, text);
            QVERIFY2(!wordsOf(status).contains(QRegularExpression("[A-Za-z]")), qPrintable(status));
        }
    };

    offer("1.0.4.66");
    QString status;
    QList<SeenBox> boxes = runUpdater(true, &status);
    checkTold(boxes, status, "1.0.4.66");
    if (QTest::currentTestFailed())
        return;
    // The program's next start: the same version fails again, its window says so, and nothing
    // interrupts the user.
    boxes = runUpdater(true, &status);
    QVERIFY2(status.contains(said), qPrintable(status));
    QCOMPARE(boxes.size(), 0);
    // The user checks for updates: told again.
    boxes = runUpdater(false, &status);
    checkTold(boxes, status, "1.0.4.66");
    if (QTest::currentTestFailed())
        return;
    // A newer version is offered and fails too: told at the program's start once more.
    offer("1.0.4.67");
    boxes = runUpdater(true, &status);
    checkTold(boxes, status, "1.0.4.67");
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_UpdateFailureTold test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatefailuretold.moc"
