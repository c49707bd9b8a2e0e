// Skin windows: the default keys, the close and minimise buttons, dragging by the caption, the
// resize border, notification maps, the default skin folder, the four skin sources, and a skin
// that cannot be loaded, which shows the failure box and ends the process with 1 (in a child).
#include "ExecutableFile.h"
#include "SkinFixture.h"
#include "UIButton.h"
#include "UIWindowImplBase.h"
#include "WinResource.h"
#include "WindowSetup.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace DuiLib;
using skintest::pump;

namespace {

// Opens skin windows built from the test data folder and drives them with injected mouse input,
// posted keys and direct messages. The window subclasses answer the base class's questions about
// the skin from plain fields, so a test sets those fields before it creates the window. The
// resource folder and the installed zip belong to CWindowManagerUI as a whole and are reset before
// each test. A skin that cannot be loaded ends the process, so that case runs in a second copy of
// this program, chosen by an argument in main.
const QString kData = QStringLiteral(YDK_TEST_DATA);

// Answers the base class's hooks from its public fields. They are read while the window is being
// created, so changes have to come before create().
class TestSkinWindow : public WindowImplBase
{
public:
    UINT kind = UISKIN_FILE;
    CUIString file = L"skin-window.xml";
    CUIString zip;
    LPCWSTR resourceId = L"";
    // Counts the InitWindow calls: one for a window whose skin was built, none when the skin is
    // missing.
    int inits = 0;

    // A test that fails early leaves its window; it must not outlive the object.
    ~TestSkinWindow() override
    {
        if (IsWindow(m_hWnd))
            DestroyWindow(m_hWnd);
    }
    HWND create()
    {
        // Created without a size, because the skin supplies it: the test skin makes the window 400
        // by 300.
        Create(nullptr, L"skin", WS_POPUP | WS_VISIBLE, 0, 100, 100, 0, 0);
        // Carries out a pending paint at once, so control positions are read after the first
        // paint.
        UpdateWindow(m_hWnd);
        return m_hWnd;
    }
    HWND hwnd() const { return m_hWnd; }
    CWindowManagerUI &manager() { return m_manager; }
    // The centre of a named control, in screen coordinates.
    POINT screenCentre(const wchar_t *name)
    {
        // An unknown name gives an empty rectangle and so the window's top-left corner, which
        // makes the test miss its target instead of crashing.
        CControlUI *control = m_manager.FindControl(name);
        const RECT r = control ? control->GetBounds() : RECT {};
        POINT p {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Control bounds count from the window's client area, while injected mouse input uses
        // screen positions.
        ClientToScreen(m_hWnd, &p);
        return p;
    }
    void InitWindow() override { ++inits; }

protected:
    LPCWSTR WindowClassName() const override { return L"TestSkinWindowImpl"; }
    CUIString SkinFolder() override { return L"skins/"; }
    CUIString SkinFile() override { return file; }
    UINT SkinSourceKind() const override { return kind; }
    CUIString SkinZipName() override { return zip; }
    LPCWSTR SkinResourceId() override { return resourceId; }
};

// A window whose own map takes clicks of "ok" and every other click, and one parameter kind.
class MappedWindow : public TestSkinWindow
{
    // Declares the map that the macro block below fills in; one does not work without the other.
    UI_DECLARE_NOTIFY_MAP()
public:
    std::vector<std::wstring> okClicks, otherClicks;
    std::vector<std::pair<WPARAM, LPARAM>> params;

    void onOk(UINotify &msg) { okClicks.emplace_back(msg.pSender->GetName().GetData()); }
    void onAnyClick(UINotify &msg) { otherClicks.emplace_back(msg.pSender->GetName().GetData()); }
    // A parameter handler receives just the two values, not the sender or the type.
    LRESULT onValue(WPARAM wParam, LPARAM lParam)
    {
        params.emplace_back(wParam, lParam);
        return 0;
    }
};

// The entry for any sender stands first, yet a click on "ok" goes to onOk: an entry that names the
// sender wins over one that does not. The second argument names the base class whose map comes
// after this one.
UI_BEGIN_NOTIFY_MAP(MappedWindow, TestSkinWindow)
UI_NOTIFY(L"click", onAnyClick)
UI_NOTIFY_CONTROL(L"click", L"ok", onOk)
UI_NOTIFY_PARAMS(L"value", L"", onValue)
UI_END_NOTIFY_MAP()

void click(POINT screen)
{
    // The pointer is moved first, so the press meets the control under it.
    platform::windows::injectMouseMove(screen);
    platform::windows::injectMouseButton(VK_LBUTTON, true, screen);
    // The press is handled before the release is injected, so the window sees two separate steps
    // as from a real user.
    pump();
    platform::windows::injectMouseButton(VK_LBUTTON, false, screen);
    pump();
}

RECT windowRect(HWND window)
{
    RECT r {};
    GetWindowRect(window, &r);
    return r;
}

// Names and types of a control tree, depth first.
void describe(CControlUI *control, QStringList &out)
{
    // One "type:name" entry per control, parent before children, so two trees can be compared as
    // plain lists.
    out << QString::fromWCharArray(control->GetTypeName()) + ":" + QString::fromWCharArray(control->GetName());
    // Controls that are no containers answer with null here, which ends the recursion.
    if (auto *container = static_cast<IContainerUI *>(control->QueryKind(L"IContainer")))
        for (int i = 0; i < container->GetChildCount(); ++i)
            describe(container->GetChildAt(i), out);
}

QByteArray readData(const char *name)
{
    QFile f(kData + "/" + name);
    // A file that cannot be opened gives an empty array, so a caller that depends on the data has
    // to check for it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setFolder(const QString &path)
{
    // The folder is passed with a separator at its end, as file names are appended to it.
    CWindowManagerUI::SetResourceFolder(QString(QDir::toNativeSeparators(path) + "/").toStdWString().c_str());
}

} // namespace

class tst_UIWindowImpl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void escapeClosesWithOneAndReturnDoesNothing();
    void closeAndMinimiseButtons();
    void captionDragsOverLabelsAndClicksOverButtons();
    void hitCodes_data();
    void hitCodes();
    void noResizeCodesWhenMaximised();
    void roundedRegionAndTrackSizes();
    void notificationMaps();
    void virtualWindowPumpComesFirst();
    void defaultSkinFolder();
    void programFolderNamedInChinese_data();
    void programFolderNamedInChinese();
    void fourSourcesBuildTheSameTree();
    void missingZipResourceLeavesTheWindowEmpty();
    void brokenSkinShowsTheBoxAndEndsWithOne();
};

void tst_UIWindowImpl::initTestCase()
{
    platform::windows::useTestFont(true);
    // The lowest 40 rows of the screen are left to a task bar; the expected heights of 728 in the
    // tests below come from this.
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 728});
    CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr));
}

// Zip and folder outlive a single window, so without this reset a test would load its skin from
// wherever the previous one pointed.
void tst_UIWindowImpl::init()
{
    CWindowManagerUI::UseResourceZipFile(L"");
    setFolder(kData);
}

void tst_UIWindowImpl::escapeClosesWithOneAndReturnDoesNothing()
{
    TestSkinWindow w;
    QVERIFY(w.create());
    QCOMPARE(w.inits, 1);
    // Return is pumped on its own first, so that a close caused by it would show before Escape is
    // sent.
    PostMessageW(w.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    pump();
    QVERIFY(IsWindow(w.hwnd()));
    // Queued before ShowModal, which handles the key in its loop and returns 1 as the close code.
    PostMessageW(w.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    QCOMPARE(w.ShowModal(), 1u);
    QVERIFY(!IsWindow(w.hwnd()));
}

void tst_UIWindowImpl::closeAndMinimiseButtons()
{
    TestSkinWindow w;
    QVERIFY(w.create());
    click(w.screenCentre(L"minbtn"));
    QVERIFY(IsIconic(w.hwnd()));
    // The window has to be back on the screen before its close button can be located and pressed.
    ShowWindow(w.hwnd(), SW_RESTORE);
    UpdateWindow(w.hwnd());
    QVERIFY(!IsIconic(w.hwnd()));

    const POINT close = w.screenCentre(L"closebtn");
    // The input is queued without pumping. click() would close the window before ShowModal starts,
    // and the close code could not be read.
    platform::windows::injectMouseMove(close);
    platform::windows::injectMouseButton(VK_LBUTTON, true, close);
    platform::windows::injectMouseButton(VK_LBUTTON, false, close);
    QCOMPARE(w.ShowModal(), 1u);
    QVERIFY(!IsWindow(w.hwnd()));
}

void tst_UIWindowImpl::captionDragsOverLabelsAndClicksOverButtons()
{
    MappedWindow w;
    QVERIFY(w.create());
    const RECT before = windowRect(w.hwnd());
    const POINT title = w.screenCentre(L"title");
    platform::windows::injectMouseMove(title);
    // Over a label the caption counts as a drag handle, so holding the button and moving by 50,40
    // must move the window by the same distance.
    platform::windows::injectMouseButton(VK_LBUTTON, true, title);
    pump();
    const POINT to {title.x + 50, title.y + 40};
    platform::windows::injectMouseMove(to);
    pump();
    platform::windows::injectMouseButton(VK_LBUTTON, false, to);
    pump();
    const RECT after = windowRect(w.hwnd());
    QCOMPARE(after.left - before.left, 50L);
    QCOMPARE(after.top - before.top, 40L);
    // The press and release of a drag must not arrive as a click.
    QVERIFY(w.otherClicks.empty());

    // A button in the caption clicks and leaves the window where it is.
    click(w.screenCentre(L"pin"));
    // "pin" has no entry of its own in the map, so the click lands with the handler for any
    // sender.
    QCOMPARE(w.otherClicks, std::vector<std::wstring> {L"pin"});
    QCOMPARE(windowRect(w.hwnd()).left, after.left);
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::hitCodes_data()
{
    // The window is 400 × 300 with a resize border of 4 and a caption 30 high.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    // Points that lie in two borders at once give the corner code, so the corners are decided
    // before the plain edges.
    QTest::newRow("top-left") << 2 << 2 << int(HTTOPLEFT);
    QTest::newRow("top") << 200 << 3 << int(HTTOP);
    QTest::newRow("top-right") << 398 << 2 << int(HTTOPRIGHT);
    QTest::newRow("left") << 3 << 150 << int(HTLEFT);
    QTest::newRow("right") << 397 << 150 << int(HTRIGHT);
    QTest::newRow("bottom-left") << 2 << 298 << int(HTBOTTOMLEFT);
    QTest::newRow("bottom") << 200 << 297 << int(HTBOTTOM);
    QTest::newRow("bottom-right") << 398 << 298 << int(HTBOTTOMRIGHT);
    // The left and top edges count the border's own width, the right and bottom one less.
    QTest::newRow("left border ends") << 4 << 150 << int(HTCLIENT);
    // With a width of 400, 396 is still inside and 397 is the first column of the right border. On
    // the left, columns 0 to 3 belong to the border.
    QTest::newRow("right border starts after") << 396 << 150 << int(HTCLIENT);
    QTest::newRow("bottom border starts after") << 200 << 296 << int(HTCLIENT);
    QTest::newRow("caption over a label") << 100 << 15 << int(HTCAPTION);
    QTest::newRow("below the caption") << 100 << 31 << int(HTCLIENT);
}

void tst_UIWindowImpl::hitCodes()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    TestSkinWindow w;
    QVERIFY(w.create());
    POINT p {x, y};
    // WM_NCHITTEST carries screen coordinates, so the point in the window is converted before it
    // is packed into the parameter.
    ClientToScreen(w.hwnd(), &p);
    QCOMPARE(int(SendMessageW(w.hwnd(), WM_NCHITTEST, 0, skintest::pointParam(p.x, p.y))), code);
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::noResizeCodesWhenMaximised()
{
    TestSkinWindow w;
    QVERIFY(w.create());
    ShowWindow(w.hwnd(), SW_MAXIMIZE);
    UpdateWindow(w.hwnd());
    QVERIFY(IsZoomed(w.hwnd()));
    // Maximised to the work area, which ends above the task bar.
    const RECT r = windowRect(w.hwnd());
    QCOMPARE(r.bottom - r.top, 728L);
    RECT client {};
    GetClientRect(w.hwnd(), &client);
    // Points that would lie in a resize border if the window had its normal size.
    const POINT corners[] = {{2, 2}, {client.right - 2, 150}, {2, client.bottom - 2}, {client.right - 2, 2}};
    for (POINT p : corners) {
        ClientToScreen(w.hwnd(), &p);
        const LRESULT hit = SendMessageW(w.hwnd(), WM_NCHITTEST, 0, skintest::pointParam(p.x, p.y));
        // Two results are fine, because the points near the top fall into the caption; what must
        // not come back is a resize code.
        QVERIFY2(hit == HTCLIENT || hit == HTCAPTION, qPrintable(QString::number(hit)));
    }
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::roundedRegionAndTrackSizes()
{
    TestSkinWindow w;
    QVERIFY(w.create());
    const QRegion region = platform::windows::windowRegion(w.hwnd());
    QVERIFY(region.contains(QPoint(200, 150)));
    // The top row is already covered 6 pixels from the left, so the rounding takes away little
    // more than the corner itself.
    QVERIFY(region.contains(QPoint(6, 0)));
    // The last pixels of a 400 by 300 window are 399 and 299, so these are its four outermost
    // pixels.
    for (QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)})
        QVERIFY2(!region.contains(corner), qPrintable(QString("%1,%2").arg(corner.x()).arg(corner.y())));

    // The skin's minimum and the work area bound the window's size.
    MINMAXINFO info {};
    SendMessageW(w.hwnd(), WM_GETMINMAXINFO, 0, LPARAM(&info));
    // The minimum of 200 by 150 comes from the skin, the maximum from the work area set in
    // initTestCase.
    QCOMPARE(info.ptMinTrackSize.x, 200L);
    QCOMPARE(info.ptMinTrackSize.y, 150L);
    QCOMPARE(info.ptMaxTrackSize.x, 1024L);
    QCOMPARE(info.ptMaxTrackSize.y, 728L);
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::notificationMaps()
{
    MappedWindow w;
    QVERIFY(w.create());
    click(w.screenCentre(L"ok"));
    click(w.screenCentre(L"other"));
    QCOMPARE(w.okClicks, std::vector<std::wstring> {L"ok"});
    QCOMPARE(w.otherClicks, std::vector<std::wstring> {L"other"});
    // The class's own map decides: its any-sender entry takes "closebtn" before the base's.
    click(w.screenCentre(L"closebtn"));
    // Pumps once more so that a close posted by the base class would have taken effect before the
    // window is checked.
    pump();
    QVERIFY(IsWindow(w.hwnd()));
    QCOMPARE(w.otherClicks.back(), std::wstring(L"closebtn"));

    // A parameter handler gets the notification's two values.
    w.manager().SendNotification(w.manager().FindControl(L"ok"), L"value", 7, 9);
    QCOMPARE(w.params.size(), size_t(1));
    QCOMPARE(w.params[0].first, WPARAM(7));
    QCOMPARE(w.params[0].second, LPARAM(9));
    // A type no map names goes nowhere.
    UINotify unknown;
    unknown.sType = L"nothing";
    // False tells the caller that neither the class's own map nor a base map had an entry.
    QVERIFY(!w.DispatchThroughMaps(unknown));
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::virtualWindowPumpComesFirst()
{
    MappedWindow w;
    // This second window is not created on the screen; it just lends its notification map to the
    // first one.
    MappedWindow page;
    QVERIFY(w.create());
    QVERIFY(w.AddVirtualWnd(L"Page", &page));
    // Names are compared without regard to case, so "PAGE" is a duplicate and is refused, while
    // "pAgE" below finds the entry.
    QVERIFY(!w.AddVirtualWnd(L"PAGE", &page));
    UINotify msg;
    msg.sType = L"click";
    msg.sVirtualWnd = L"pAgE";
    msg.pSender = w.manager().FindControl(L"ok");
    w.PumpNotification(msg);
    // The sender belongs to w, but the message names the virtual window, so the page's map takes
    // the click and w does not see it.
    QCOMPARE(page.okClicks.size(), size_t(1));
    QVERIFY(w.okClicks.empty());
    // What the virtual window's pump has no entry for comes back to the window's own maps.
    msg.sType = L"value";
    page.params.clear();
    // The message still names the page, but once the page is removed that name leads nowhere and
    // w's own map takes it.
    QVERIFY(w.RemoveVirtualWnd(L"page"));
    w.PumpNotification(msg);
    QCOMPARE(w.params.size(), size_t(1));
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::defaultSkinFolder()
{
    // An xml resource needs no folder, so the window builds wherever the program lies.
    const QByteArray skin = readData("skin-window.xml");
    // Registers the skin as a resource with the number 310; the window then refers to it by that
    // number written as text in its file field.
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(310), skin.constData(), std::size_t(skin.size()));
    CWindowManagerUI::SetResourceFolder(L"");
    TestSkinWindow w;
    w.kind = UISKIN_RESOURCE;
    w.file = L"310";
    QVERIFY(w.create());
    QVERIFY(w.manager().GetRootControl());
    // The window joins its skin folder name to the program's folder when no resource folder is
    // set, and keeps the result for later windows.
    const CUIString expected = CWindowManagerUI::GetModuleFolder() + L"skins/";
    QVERIFY(!CWindowManagerUI::GetModuleFolder().IsEmpty());
    QCOMPARE(QString::fromWCharArray(CWindowManagerUI::ResourceFolder()), QString::fromWCharArray(expected));
    DestroyWindow(w.hwnd());
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(310), nullptr, 0);
}

void tst_UIWindowImpl::programFolderNamedInChinese_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("skin file") << int(UISKIN_FILE);
    QTest::newRow("zip file") << int(UISKIN_ZIP);
}

void tst_UIWindowImpl::programFolderNamedInChinese()
{
    QFETCH(int, kind);
    // The program lies in "岚迪": the default skin folder below it must name it as it is.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("岚迪"));
    // Both skin sources are placed in the folder, as a plain file and as a zip, so the two rows
    // differ only in how the window reads it.
    QVERIFY(QDir().mkpath(program + "/skins"));
    const QByteArray skin = readData("skin-window.xml");
    QFile file(program + "/skins/skin-window.xml");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(skin) == skin.size());
    // Closing writes out what is still buffered, so the window reads the complete skin.
    file.close();
    QVERIFY(!skintest::makeZip(program + "/skins/skin.zip", {{"skin-window.xml", skin, true}}).isEmpty());
    // Makes the program appear to lie in the new folder, from which the module folder is derived.
    platform::setExecutableFilePathOverride(QString(program + "/Hopvane").toStdString());
    // A failed check returns from the function at once; the guard still puts back the program path
    // and the zip, which later tests share.
    const auto restore = qScopeGuard([] {
        platform::setExecutableFilePathOverride(std::string());
        CWindowManagerUI::UseResourceZipFile(L"");
    });
    CWindowManagerUI::SetResourceFolder(L"");

    QCOMPARE(QString::fromWCharArray(CWindowManagerUI::GetModuleFolder()), program + "/");
    TestSkinWindow w;
    w.kind = UINT(kind);
    if (kind == UISKIN_ZIP)
        w.zip = L"skin.zip";
    QVERIFY(w.create());
    // The characters must come through unchanged in both directions, which a conversion through a
    // narrower character set would not do.
    QCOMPARE(QString::fromWCharArray(CWindowManagerUI::ResourceFolder()), program + "/skins/");
    QVERIFY(w.manager().GetRootControl());
    DestroyWindow(w.hwnd());
}

void tst_UIWindowImpl::fourSourcesBuildTheSameTree()
{
    QTemporaryDir dir;
    const QByteArray skin = readData("skin-window.xml");
    QVERIFY(!skin.isEmpty());
    const QByteArray zipped = skintest::makeZip(dir.filePath("skin.zip"), {{"skin-window.xml", skin, true}});
    QVERIFY(!zipped.isEmpty());
    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(311), skin.constData(), std::size_t(skin.size()));
    platform::windows::registerResource(
        L"ZIPRES", MAKEINTRESOURCEW(101), zipped.constData(), std::size_t(zipped.size()));

    QStringList trees[4];
    // Relies on the kinds being consecutive numbers from 1 to 4, since the kind less one is the
    // index into trees.
    for (int kind = UISKIN_FILE; kind <= UISKIN_ZIPRESOURCE; ++kind) {
        TestSkinWindow w;
        w.kind = UINT(kind);
        if (kind == UISKIN_ZIP) {
            // The folder now holds just the zip. The first pass used the data folder set in
            // init().
            setFolder(dir.path());
            w.zip = L"skin.zip";
        } else if (kind == UISKIN_RESOURCE) {
            w.file = L"311";
        } else if (kind == UISKIN_ZIPRESOURCE) {
            // No skin file lies in this folder: the skin comes from the zip in the resource.
            setFolder(dir.path() + "/none");
            w.resourceId = MAKEINTRESOURCEW(101);
        }
        QVERIFY(w.create());
        QVERIFY2(w.manager().GetRootControl(), qPrintable(QString::number(kind)));
        QCOMPARE(w.manager().GetInitialSize().cx, 400L);
        QVERIFY(w.manager().IsLayeredPainting());
        describe(w.manager().GetRootControl(), trees[kind - 1]);
        DestroyWindow(w.hwnd());
    }
    // The number is checked as well, because four empty lists would also be equal to each other.
    QCOMPARE(trees[0].size(), 9);
    QCOMPARE(trees[1], trees[0]);
    QCOMPARE(trees[2], trees[0]);
    QCOMPARE(trees[3], trees[0]);

    // A later window reading a skin file takes it from the zip the resource installed.
    TestSkinWindow later;
    // This window asks for a plain skin file while the folder still points to "none", so the skin
    // can come only from the zip installed by the last pass.
    QVERIFY(later.create());
    QVERIFY(later.manager().GetRootControl());
    DestroyWindow(later.hwnd());

    platform::windows::registerResource(L"xml", MAKEINTRESOURCEW(311), nullptr, 0);
    platform::windows::registerResource(L"ZIPRES", MAKEINTRESOURCEW(101), nullptr, 0);
    CWindowManagerUI::UseResourceZipFile(L"");
}

void tst_UIWindowImpl::missingZipResourceLeavesTheWindowEmpty()
{
    const char empty[] = "";
    platform::windows::registerResource(L"ZIPRES", L"EMPTY", empty, 0);
    // One name is not registered and the other has no content. In both cases the window itself is
    // created, but it has no root control and InitWindow is not called.
    for (LPCWSTR id : {L"NOSUCH", L"EMPTY"}) {
        TestSkinWindow w;
        w.kind = UISKIN_ZIPRESOURCE;
        w.resourceId = id;
        QVERIFY(w.create());
        QVERIFY(!w.manager().GetRootControl());
        QCOMPARE(w.inits, 0);
        DestroyWindow(w.hwnd());
    }
    platform::windows::registerResource(L"ZIPRES", L"EMPTY", nullptr, 0);
}

void tst_UIWindowImpl::brokenSkinShowsTheBoxAndEndsWithOne()
{
    QProcess child;
    // Starts this same program with a switch that main looks for. The data folder is passed along,
    // because the child skips the test setup.
    child.start(QCoreApplication::applicationFilePath(), {"--broken-skin-child", kData});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray out = child.readAllStandardOutput();
    // Tells a regular exit from a crash, so that the exit code 1 can be taken as the one the
    // window base sets.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(out.trimmed(), QByteArray("YdkMessageBox|Duilib"));
}

// The child: a window whose skin is missing. A helper thread reports the box that comes up and
// presses Return on it; the window base then ends the process.
static int brokenSkinChild(const char *dataFolder)
{
    // The child does not go through the test class, so it prepares the font and the folder itself.
    platform::windows::useTestFont(true);
    setFolder(QString::fromLocal8Bit(dataFolder));
    // A second thread is needed because the box keeps the main thread busy inside create() until
    // someone answers it.
    std::thread watcher([] {
        // Up to 1000 rounds with a pause of 10 ms give the box about ten seconds to appear.
        for (int i = 0; i < 1000; ++i) {
            for (HWND window : platform::windows::visibleTopLevelWindows()) {
                wchar_t cls[64] = {};
                wchar_t caption[64] = {};
                GetClassNameW(window, cls, 64);
                if (std::wcscmp(cls, L"YdkMessageBox") != 0)
                    continue;
                GetWindowTextW(window, caption, 64);
                std::printf("%ls|%ls\n", cls, caption);
                // Written out before Return is pressed, because the process ends soon after the
                // box is answered and the parent needs this line.
                std::fflush(stdout);
                PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Nothing waits for the watcher, so it is detached and ends with the process if the box does
    // not appear.
    watcher.detach();
    TestSkinWindow w;
    w.file = L"no-such-skin.xml";
    w.create();
    // Not reached: the window base ends the process.
    return 0;
}

// Written by hand instead of with the test macro, because the child has to branch off before the
// tests run. The application object comes first, since both ways open windows.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The count is checked first, so the switch and the folder behind it are read only when both
    // were given.
    if (argc > 2 && std::strcmp(argv[1], "--broken-skin-child") == 0)
        return brokenSkinChild(argv[2]);
    tst_UIWindowImpl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uiwindowimpl.moc"
