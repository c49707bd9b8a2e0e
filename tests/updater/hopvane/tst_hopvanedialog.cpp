// The progress window's reactions to the worker's messages and the message box's button sets,
// icons, results and growth, both built from the skin zip compiled into the program.
#include "GMessageBox.h"
#include "HopvaneDialog.h"
#include "ThreadMessages.h"
#include "UIButton.h"
#include "UIProgress.h"
#include "UpdaterMessages.h"
#include "UpdaterStrings.h"
#include "WinGdi.h"
#include "WindowSetup.h"

#include "ForkedChild.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace hopvane;
using namespace DuiLib;

namespace {
void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Takes a pending quit message off the queue; true when there was one.
bool quitPosted()
{
    pump();
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

QString text(CControlUI *control)
{
    return control ? QString::fromWCharArray(control->GetText().GetData()) : QString("<none>");
}

POINT screenCentre(HWND window, CControlUI *control)
{
    const RECT r = control->GetBounds();
    POINT p {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return p;
}

// A box whose manager the test can look into.
class TestBox : public GMessageBox
{
public:
    using GMessageBox::GMessageBox;
    // Buttons keep their skin names in the manager's map; their role names are their own.
    CControlUI *find(const wchar_t *name)
    {
        for (const wchar_t *slot : {L"btn1", L"btn2", L"btn3"}) {
            CControlUI *button = m_manager.FindControl(slot);
            if (button && button->GetName() == name)
                return button;
        }
        return m_manager.FindControl(name);
    }
    HWND hwnd() const { return m_hWnd; }
};

// The updater's window over a skin file that does not exist.
class BrokenSkinDlg : public HopvaneDlg
{
public:
    using HopvaneDlg::HopvaneDlg;
    CUIString SkinFile() override { return L"missing.xml"; }
};
} // namespace

class tst_HopvaneDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressAndStatus();
    void statusSentAfterAProgressStays();
    void olderReportNeverOverwritesASentStatus_data();
    void olderReportNeverOverwritesASentStatus();
    void showCentresAndClearsHide();
    void endsOfTheRun_data();
    void endsOfTheRun();
    void boxButtonsAndIcon_data();
    void boxButtonsAndIcon();
    void boxResults_data();
    void boxResults();
    void longContentGrowsTheBox();
    void longPathsShowWholeInTheBox();
    void brokenSkinInHiddenRunEndsQuietly();

private:
    UpdateParams m_params;
    HopvaneDlg *m_window = nullptr; // deleted with its window
    HWND m_handle = nullptr;
    CWindowManagerUI *m_manager = nullptr;
};

void tst_HopvaneDialog::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    registerSkinResource();
}

void tst_HopvaneDialog::init()
{
    m_params = UpdateParams();
    m_params.hide = true;
    m_window = createMainWindow(false, m_params);
    QVERIFY(m_window);
    m_handle = m_window->GetWindowHandle();
    m_manager = &m_window->GetWindowManager();
    quitPosted();
}

void tst_HopvaneDialog::cleanup()
{
    if (IsWindow(m_handle))
        DestroyWindow(m_handle);
    m_window = nullptr;
    quitPosted();
}

void tst_HopvaneDialog::progressAndStatus()
{
    const HWND window = m_window->GetWindowHandle();
    QVERIFY(!IsWindowVisible(window));
    QCOMPARE(text(m_manager->FindControl(L"lblTitle")), QString("岚迪科自动更新器"));
    SendMessageW(window, UM_PROGRESS, 37, 0);
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("当前下载进度 37%"));
    auto *progress = static_cast<CProgressUI *>(m_manager->FindControl(L"dlProgress"));
    QCOMPARE(progress->GetValue(), 37);

    // The fore image covers 37 % of the 400 pixels: count its blue along the bar's middle row.
    SendMessageW(window, UM_SHOW, 0, 0);
    UpdateWindow(window);
    const QImage image = platform::windows::windowImage(window);
    const RECT bar = progress->GetBounds();
    const int y = (bar.top + bar.bottom) / 2;
    int blue = 0;
    for (int x = bar.left; x < bar.right; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 180 && c.red() < 120)
            ++blue;
    }
    QCOMPARE(bar.right - bar.left, 400L);
    QCOMPARE(blue, 148);

    const std::wstring started = loadString(IDS_DOWNLOAD_START);
    SendMessageW(window, UM_STATUS, WPARAM(started.c_str()), 0);
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("开始下载更新"));
    std::wstring package = L"/tmp/setup.zip";
    SendMessageW(window, UM_DOWNLOAD_DONE, WPARAM(&package), 0);
    QCOMPARE(progress->GetValue(), 100);
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("下载完成"));
    SendMessageW(window, UM_RUN_INSTALLER, 0, 0);
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("开始运行更新"));
    SendMessageW(window, UM_TASK_ID, 7, 0);
    QCOMPARE(m_window->taskId(), 7);
    QVERIFY(!quitPosted());
}

// The worker posts its progress and sends its status texts: a text sent after a report was
// posted is served first, and the report, older, leaves the text and the bar as they are. A
// report posted after the text is shown.
void tst_HopvaneDialog::statusSentAfterAProgressStays()
{
    auto *progress = static_cast<CProgressUI *>(m_manager->FindControl(L"dlProgress"));
    const std::wstring failure = L"更新包“/tmp/setup.zip”不是可以解压的压缩包，没有安装。";
    std::wstring package = L"/tmp/setup.zip";
    // As the worker does: a report posted before any message was sent, then the end of the
    // download and the failure sent, served here before the posted report.
    const std::uint32_t gui = platform::currentThreadId();
    std::atomic<bool> sent {false};
    std::thread worker([&] {
        PostMessageW(m_handle, UM_PROGRESS, 97, 0);
        SendMessageW(m_handle, UM_DOWNLOAD_DONE, WPARAM(&package), 0);
        SendMessageW(m_handle, UM_STATUS, WPARAM(failure.c_str()), 0);
        sent = true;
        platform::wakeThread(gui);
    });
    platform::serveSentUntil([&] { return sent.load(); });
    worker.join();
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString::fromStdWString(failure));
    pump();
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString::fromStdWString(failure));
    QCOMPARE(progress->GetValue(), 100);
    // Posted after the two: shown.
    PostMessageW(m_handle, UM_PROGRESS, 40, 2);
    pump();
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("当前下载进度 40%"));
    QVERIFY(!quitPosted());
}

// Every status the worker sends, in the orders it sends them: a report posted before any of
// them (counting the sends before it, as the worker does) is older than the status it finds
// shown and leaves text and bar alone; one posted after the last is shown. "done" stands for
// the end of the download (下载完成), which the worker counts like a status text.
void tst_HopvaneDialog::olderReportNeverOverwritesASentStatus_data()
{
    QTest::addColumn<QStringList>("sends");
    const QString done = QStringLiteral("done");
    const QString unzip = QStringLiteral("解压缩");
    const QString start = QStringLiteral("开始下载更新");
    const QString package = QStringLiteral("“/tmp/setup.zip”");
    QTest::newRow("下载完成") << QStringList {done};
    QTest::newRow("解压缩") << QStringList {done, unzip};
    QTest::newRow("not a zip") << QStringList {
        done, unzip, "更新包" + package + "不是可以解压的压缩包，没有安装。请删除这个更新包。"};
    QTest::newRow("damaged") << QStringList {done, unzip, "更新包已损坏，不能安装。\n条目“../x”不在文件夹内"};
    QTest::newRow("folder refused") << QStringList {done, unzip, "不能安装更新。\n文件夹“/tmp”不是你自己的"};
    QTest::newRow("not unpacked") << QStringList {done, unzip, "更新包" + package + "不能完整地解压到文件夹“/tmp”"};
    QTest::newRow("no installer in the package")
        << QStringList {done, unzip, "更新包" + package + "中没有更新说明指明的安装程序“setup”"};
    QTest::newRow("installer not started") << QStringList {done, "安装程序“/tmp/setup.exe”没有启动"};
    QTest::newRow("download mismatch") << QStringList {start, "下载的更新包" + package + "与更新说明中的校验值不符"};
    QTest::newRow("download unwritten") << QStringList {start, "更新包" + package + "没有下载完，没有安装。"};
    QTest::newRow("download cut") << QStringList {start, "更新包" + package + "没有下载完：与更新服务器的连接中断了"};
}

void tst_HopvaneDialog::olderReportNeverOverwritesASentStatus()
{
    QFETCH(QStringList, sends);
    auto *progress = static_cast<CProgressUI *>(m_manager->FindControl(L"dlProgress"));
    std::vector<std::wstring> texts;
    for (const QString &s : qAsConst(sends))
        texts.push_back(s.toStdWString());
    std::wstring package = L"/tmp/setup.zip";
    const std::uint32_t gui = platform::currentThreadId();
    std::atomic<bool> sent {false};
    std::thread worker([&] {
        LPARAM sentSoFar = 0;
        for (const std::wstring &t : texts) {
            PostMessageW(m_handle, UM_PROGRESS, 90, sentSoFar);
            if (t == L"done")
                SendMessageW(m_handle, UM_DOWNLOAD_DONE, WPARAM(&package), 0);
            else
                SendMessageW(m_handle, UM_STATUS, WPARAM(t.c_str()), 0);
            ++sentSoFar;
        }
        sent = true;
        platform::wakeThread(gui);
    });
    platform::serveSentUntil([&] { return sent.load(); });
    worker.join();
    const QString last = sends.last() == QLatin1String("done") ? QStringLiteral("下载完成") : sends.last();
    const int bar = sends.contains(QStringLiteral("done")) ? 100 : 0;
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), last);
    pump(); // the posted reports, each older than the status shown
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), last);
    QCOMPARE(progress->GetValue(), bar);
    PostMessageW(m_handle, UM_PROGRESS, 40, LPARAM(sends.size()));
    pump();
    QCOMPARE(text(m_manager->FindControl(L"lblStatus")), QString("当前下载进度 40%"));
    QCOMPARE(progress->GetValue(), 40);
    QVERIFY(!quitPosted());
}

void tst_HopvaneDialog::showCentresAndClearsHide()
{
    const HWND window = m_window->GetWindowHandle();
    PostMessageW(window, UM_SHOW, 0, 0);
    pump();
    QVERIFY(IsWindowVisible(window));
    QVERIFY(!m_params.hide);
    RECT r;
    GetWindowRect(window, &r);
    QCOMPARE(QSize(r.right - r.left, r.bottom - r.top), QSize(468, 138));
    QCOMPARE(QPoint(r.left, r.top), QPoint(512 - 234, 384 - 69));
    QVERIFY(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

void tst_HopvaneDialog::endsOfTheRun_data()
{
    QTest::addColumn<UINT>("message");
    QTest::addColumn<WPARAM>("wParam");
    QTest::addColumn<LPARAM>("lParam");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<QString>("status");
    QTest::newRow("no update") << UINT(UM_NO_UPDATE) << WPARAM(0) << LPARAM(0) << true << true << "";
    QTest::newRow("user quit") << UINT(UM_QUIT) << WPARAM(0) << LPARAM(0) << false << true << "";
    QTest::newRow("status with reason") << UINT(UM_STATUS) << WPARAM(1) << LPARAM(114) << false << true << "";
    QTest::newRow("file not found, hidden")
        << UINT(UM_FILE_NOT_FOUND) << WPARAM(0) << LPARAM(0) << true << true << "无法找到更新文件，请与管理员联系！";
    QTest::newRow("file not found, shown")
        << UINT(UM_FILE_NOT_FOUND) << WPARAM(0) << LPARAM(0) << false << false << "无法找到更新文件，请与管理员联系！";
    QTest::newRow("download error, hidden") << UINT(UM_DOWNLOAD_ERROR) << WPARAM(6) << LPARAM(0) << true << true << "";
    QTest::newRow("download error, shown") << UINT(UM_DOWNLOAD_ERROR) << WPARAM(6) << LPARAM(0) << false << false << "";
    // Escape closes the window; a run without its window would never end.
    QTest::newRow("window closed") << UINT(WM_CLOSE) << WPARAM(1) << LPARAM(0) << false << true << "";
}

void tst_HopvaneDialog::endsOfTheRun()
{
    QFETCH(UINT, message);
    QFETCH(WPARAM, wParam);
    QFETCH(LPARAM, lParam);
    QFETCH(bool, hide);
    QFETCH(QString, status);
    m_params.hide = hide;
    PostMessageW(m_handle, message, wParam, lParam);
    QTEST(quitPosted(), "quits");
    if (!status.isEmpty())
        QCOMPARE(text(m_manager->FindControl(L"lblStatus")), status);
}

void tst_HopvaneDialog::boxButtonsAndIcon_data()
{
    QTest::addColumn<UINT>("style");
    QTest::addColumn<QStringList>("buttons"); // name:text of the visible buttons
    QTest::addColumn<QString>("icon");
    const QString warning = "MessageBox/sysmessagebox_warningFile.png";
    const QString info = "file='MessageBox/sysmessagebox_infoFile.png'";
    QTest::newRow("0: OK, warning by default") << UINT(0) << QStringList({"ok:确定"}) << warning;
    QTest::newRow("1: OK-Cancel") << UINT(1) << QStringList({"ok:确定", "cancel:取消"}) << warning;
    QTest::newRow("2: Abort-Retry-Ignore keeps the information icon")
        << UINT(2) << QStringList({"abort:放弃", "retry:重试", "ignore:忽略"}) << info;
    QTest::newRow("3: Yes-No-Cancel") << UINT(3) << QStringList({"yes:是", "no:否", "cancel:取消"}) << warning;
    QTest::newRow("5: Retry-Cancel") << UINT(5) << QStringList({"retry:重试", "cancel:取消"}) << info;
    QTest::newRow("16: error") << UINT(16) << QStringList({"ok:确定"}) << warning;
    QTest::newRow("48: warning") << UINT(48) << QStringList({"ok:确定"}) << warning;
    QTest::newRow("36: Yes-No, question")
        << UINT(36) << QStringList({"yes:是", "no:否"}) << "MessageBox/sysmessagebox_questionFile.png";
    QTest::newRow("64: information") << UINT(64) << QStringList({"ok:确定"}) << "MessageBox/sysmessagebox_infoFile.png";
    QTest::newRow("80: unknown icon shows none") << UINT(80) << QStringList({"ok:确定"}) << "";
}

void tst_HopvaneDialog::boxButtonsAndIcon()
{
    QFETCH(UINT, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, icon);
    TestBox box(L"岚迪科自动更新器", L"更新文件已经准备好，是否开始安装？", style);
    QVERIFY(box.create(nullptr));
    QCOMPARE(text(box.find(L"texttitle")), QString("岚迪科自动更新器"));
    QCOMPARE(text(box.find(L"textcontent")), QString("更新文件已经准备好，是否开始安装？"));
    QStringList shown;
    for (const wchar_t *slot : {L"btn1", L"btn2", L"btn3"}) {
        CControlUI *button = box.find(slot);
        if (button->IsVisible()) {
            shown << QString::fromWCharArray(button->GetName().GetData()) + ':' + text(button);
            QCOMPARE(button->GetToolTip(), button->GetText());
        }
    }
    QCOMPARE(shown, buttons);
    QCOMPARE(QString::fromWCharArray(box.find(L"iconstyle")->GetBackImage().GetData()), icon);
    QCOMPARE(box.find(L"ctrl3")->GetFixedWidth(), 30);
    DestroyWindow(box.hwnd());
}

void tst_HopvaneDialog::boxResults_data()
{
    QTest::addColumn<UINT>("style");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << UINT(36) << "enter" << 1;
    QTest::newRow("Escape") << UINT(36) << "escape" << 1;
    QTest::newRow("close button") << UINT(36) << "click btnClose" << 2;
    QTest::newRow("close button of OK") << UINT(0) << "click btnClose" << 2;
    QTest::newRow("Yes of 36") << UINT(36) << "click yes" << 6;
    QTest::newRow("No of 36") << UINT(36) << "click no" << 7;
    QTest::newRow("Retry") << UINT(5) << "click retry" << 4;
    QTest::newRow("system close") << UINT(36) << "system close" << 0;
}

void tst_HopvaneDialog::boxResults()
{
    QFETCH(UINT, style);
    QFETCH(QString, action);
    TestBox box(L"岚迪科自动更新器", L"更新文件已经准备好，是否开始安装？", style);
    QVERIFY(box.create(nullptr));
    box.CenterWindow();
    UpdateWindow(box.hwnd());
    if (action == "enter" || action == "escape") {
        PostMessageW(box.hwnd(), WM_KEYDOWN, action == "enter" ? VK_RETURN : VK_ESCAPE, 0);
    } else if (action == "system close") {
        PostMessageW(box.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        const POINT at = screenCentre(box.hwnd(), box.find(action.mid(6).toStdWString().c_str()));
        platform::windows::injectMouseMove(at);
        platform::windows::injectMouseButton(VK_LBUTTON, true, at);
        platform::windows::injectMouseButton(VK_LBUTTON, false, at);
    }
    QTEST(int(box.ShowModal()), "result");
}

void tst_HopvaneDialog::longContentGrowsTheBox()
{
    // Three lines of words, each wrapping twice in the box's 255 pixels (the test font's
    // characters are 6 pixels wide, its lines 12 high).
    std::wstring line;
    for (int i = 0; i < 20; ++i)
        line += L"更新文件 ";
    TestBox box(L"岚迪科自动更新器", line + L"\n" + line + L"\n" + line, 48);
    QVERIFY(box.create(nullptr));
    RECT r;
    GetWindowRect(box.hwnd(), &r);
    QCOMPARE(r.right - r.left, 350L);
    QVERIFY2(r.bottom - r.top > 162, qPrintable(QString::number(r.bottom - r.top)));
    // The buttons move down with the grown box.
    UpdateWindow(box.hwnd());
    QVERIFY(box.find(L"btn1")->GetBounds().bottom > 162 - 10);
    DestroyWindow(box.hwnd());

    TestBox shortBox(L"岚迪科自动更新器", L"一行", 48);
    QVERIFY(shortBox.create(nullptr));
    GetWindowRect(shortBox.hwnd(), &r);
    QCOMPARE(QSize(r.right - r.left, r.bottom - r.top), QSize(350, 162));
    DestroyWindow(shortBox.hwnd());
}

// The folders a failure names are longer than the box's line; each must show whole, broken
// inside the path, in a box that keeps its width and grows down.
void tst_HopvaneDialog::longPathsShowWholeInTheBox()
{
    const std::wstring owner = L"/home/an-account-with-a-rather-long-name";
    const std::wstring text = L"不能下载版本 99.0.0.1 的更新：下载文件夹“/var/lib/ydk/run/service/downloads/of/this/"
                              L"machine/”不能使用，因为“/var/lib/ydk/run”是一个链接；备用文件夹“"
        + owner + L"/.cache/Hopvane/99.0.0.1”也不能使用，因为“" + owner
        + L"”是一个链接。请让其中一个文件夹和它的各级上级文件夹不能被其他用户写入或改动，然后重新检查更新。";
    TestBox box(L"岚迪科自动更新器", text, 48);
    QVERIFY(box.create(nullptr));
    UpdateWindow(box.hwnd());
    RECT window;
    GetWindowRect(box.hwnd(), &window);
    QCOMPARE(window.right - window.left, 350L);

    // The test font draws each character but a blank as a box 4 pixels wide in a cell 6 wide,
    // rows 3 to 8 of a 12 pixel line, in the text colour (0, 0, 1): count them line by line.
    const QImage image = platform::windows::windowImage(box.hwnd());
    const RECT bounds = box.find(L"textcontent")->GetBounds();
    DestroyWindow(box.hwnd());
    const int roomRight = bounds.right - 2; // the text padding
    int shown = 0, pastTheRoom = 0;
    for (int top = bounds.top; top + 12 <= bounds.bottom; top += 12) {
        bool inBox = false;
        for (int x = bounds.left; x < image.width(); ++x) {
            const bool ink = (image.pixel(x, top + 5) & 0xFFFFFF) == 0x000001;
            shown += ink && !inBox;
            pastTheRoom += ink && x >= roomRight;
            inBox = ink;
        }
    }
    QCOMPARE(pastTheRoom, 0);
    QCOMPARE(shown, int(text.size() - std::count(text.begin(), text.end(), L' ')));
}

// A hidden run never interrupts the user: a skin that cannot be built ends the run with 0 and
// no box (a box would wait for an answer here, and the run would be killed as hanging). The run
// is this program started again in a role of its own, not a fork of the threaded test.
void tst_HopvaneDialog::brokenSkinInHiddenRunEndsQuietly()
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hidden-broken-skin")});
    QVERIFY(run.waitForStarted());
    if (!run.waitForFinished(forkedchild::kCeilingMs)) {
        run.kill();
        run.waitForFinished();
        QFAIL("the hidden run waited on a box");
    }
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

namespace {

// The role: the hidden run's window built from a skin that is missing.
int hiddenRunWithBrokenSkin(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
    registerSkinResource();
    UpdateParams params;
    params.hide = true;
    auto *dialog = new BrokenSkinDlg(params);
    dialog->Create(nullptr, L"Hopvane", WS_OVERLAPPEDWINDOW, WS_EX_NOACTIVATE, 0, 0, 0, 0);
    return 3; // the window was built after all
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--hidden-broken-skin") == 0)
        return hiddenRunWithBrokenSkin(argc, argv);
    QGuiApplication app(argc, argv);
    tst_HopvaneDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hopvanedialog.moc"
