// Host controls: an in-process control registered by class id and program id, created at the
// first layout or at once with "delaycreate" "false", sized, drawn into the window, fed the
// mouse over its hit area, and released with its host; names that nothing registers.
#include "ClassRegistry.h"
#include "ControlFixture.h"
#include "HostedControl.h"
#include "UIActiveX.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
Factory g_factory;

// A window whose root holds one host at (20, 20, 120, 80), with its attributes applied before
// the first layout.
struct HostWindow
{
    SkinWindow window;
    Box *root = new Box(L"root");
    CActiveXUI *host;
    Listener listener;

    explicit HostWindow(const wchar_t *attributes, CActiveXUI *control = new CActiveXUI)
        : host(control)
    {
        window.Create(nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
        window.manager.AddNotifyListener(&listener);
        host->SetFixedOrigin(20, 20);
        host->SetFixedWidth(100);
        host->SetFixedHeight(60);
        host->ApplyAttributeString(attributes);
        root->Add(host);
    }
    void show()
    {
        window.manager.SetRootControl(root);
        UpdateWindow(hwnd());
    }
    ~HostWindow() { DestroyWindow(hwnd()); }
    HWND hwnd() { return window.GetWindowHandle(); }
};
} // namespace

class tst_UIActiveX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void classIds();
    void createdAtTheFirstLayoutByDefault();
    void createdAtOnceWithoutDelay();
    void sizedWithItsHost();
    void mouseOnlyOverTheHitArea();
    void releasedWhenTheHostGoes();
    void unregisteredNamesPaintNothing();
    void kindsAndTypeNames();
    void cleanupTestCase();
};

void tst_UIActiveX::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
    QCOMPARE(registerClassFactory(kDrawableId, kDrawableName, &g_factory), S_OK);
}

void tst_UIActiveX::init()
{
    g_log = Log {};
}

void tst_UIActiveX::classIds()
{
    CLSID id {};
    QCOMPARE(CLSIDFromProgID(L"test.drawable", &id), S_OK);
    QVERIFY(id == kDrawableId);
    QCOMPARE(CLSIDFromProgID(L"Nobody.Control", &id), REGDB_E_CLASSNOTREG);
    QVERIFY(id == CLSID {});
    QCOMPARE(CLSIDFromString(L"{5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}", &id), S_OK);
    QVERIFY(id == kDrawableId);
    QCOMPARE(CLSIDFromString(L"5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071", &id), CO_E_CLASSSTRING);
    QCOMPARE(CLSIDFromString(L"{5E1A0C3B-7D21}", &id), CO_E_CLASSSTRING);
    IUnknown *object = nullptr;
    const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    QCOMPARE(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void **>(&object)),
        REGDB_E_CLASSNOTREG);
    QVERIFY(!object);
}

void tst_UIActiveX::createdAtTheFirstLayoutByDefault()
{
    HostWindow w(L"clsid=\"Test.Drawable\"");
    QVERIFY(w.host->GetClassId() == kDrawableId);
    QCOMPARE(g_log.live, 0);
    w.show();
    QCOMPARE(g_log.live, 1);
    QCOMPARE(w.listener.types, std::vector<std::wstring>({L"showactivex"}));
    QCOMPARE(w.host->GetHostWindow(), w.hwnd());
    // Drawn into the window inside its rectangle, and nowhere else.
    const QImage image = platform::windows::windowImage(w.hwnd());
    QCOMPARE(image.pixel(70, 50) & 0xFFFFFF, QRgb(0x00C800));
    QVERIFY((image.pixel(10, 10) & 0xFFFFFF) != QRgb(0x00C800));
    IOleObject *object = nullptr;
    QCOMPARE(w.host->QueryHostedObject(IID_IOleObject, reinterpret_cast<void **>(&object)), S_OK);
    object->Release();
}

void tst_UIActiveX::createdAtOnceWithoutDelay()
{
    HostWindow w(L"clsid=\"{5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}\" delaycreate=\"false\"");
    QCOMPARE(g_log.live, 1);
    w.show();
    QCOMPARE(g_log.live, 1);
    QCOMPARE(platform::windows::windowImage(w.hwnd()).pixel(70, 50) & 0xFFFFFF, QRgb(0x00C800));

    // The other order: no identifier yet when the delay is switched off.
    CActiveXUI late;
    late.SetAttribute(L"delaycreate", L"false");
    QCOMPARE(g_log.live, 1);
    late.SetAttribute(L"clsid", kDrawableName);
    QCOMPARE(g_log.live, 2);
}

void tst_UIActiveX::sizedWithItsHost()
{
    HostWindow w(L"clsid=\"Test.Drawable\"");
    w.show();
    // 100 × 60 pixels at 96 pixels per inch, in hundredths of a millimetre.
    QCOMPARE(g_log.extent.cx, LONG(2645));
    QCOMPARE(g_log.extent.cy, LONG(1587));
    QCOMPARE(g_log.objectRect.left, 20L);
    QCOMPARE(g_log.objectRect.bottom, 80L);
    w.host->SetBounds(RECT {10, 10, 58, 34});
    QCOMPARE(g_log.extent.cx, LONG(1270));
    QCOMPARE(g_log.extent.cy, LONG(635));
    QCOMPARE(g_log.objectRect.right, 58L);
}

void tst_UIActiveX::mouseOnlyOverTheHitArea()
{
    HostWindow w(L"clsid=\"Test.Drawable\"");
    w.show();
    bool handled = false;
    // Left half hits, right half does not.
    w.host->FilterMessage(WM_MOUSEMOVE, 0, pointParam(30, 50), handled);
    QVERIFY(handled);
    handled = false;
    w.host->FilterMessage(WM_MOUSEMOVE, 0, pointParam(100, 50), handled);
    QVERIFY(!handled);
    // Keys only while the host has the focus.
    w.host->FilterMessage(WM_KEYDOWN, 'A', 0, handled);
    QVERIFY(!handled);
    w.window.manager.SetFocusedControl(w.host);
    w.host->FilterMessage(WM_KEYDOWN, 'A', 0, handled);
    QVERIFY(handled);
    QCOMPARE(g_log.messages, std::vector<UINT>({UINT(WM_MOUSEMOVE), UINT(WM_KEYDOWN)}));
}

void tst_UIActiveX::releasedWhenTheHostGoes()
{
    {
        HostWindow w(L"clsid=\"Test.Drawable\"");
        w.show();
        QCOMPARE(g_log.live, 1);
    }
    QCOMPARE(g_log.live, 0);
    QCOMPARE(g_log.closed, 1);
}

void tst_UIActiveX::unregisteredNamesPaintNothing()
{
    HostWindow w(L"clsid=\"Nobody.Control\" delaycreate=\"false\"");
    QVERIFY(w.host->GetClassId() == CLSID {});
    w.show();
    QCOMPARE(g_log.live, 0);
    QVERIFY((platform::windows::windowImage(w.hwnd()).pixel(70, 50) & 0xFFFFFF) != QRgb(0x00C800));
    void *object = nullptr;
    QCOMPARE(w.host->QueryHostedObject(IID_IOleObject, &object), E_PENDING);
    QCOMPARE(w.host->QueryHostedObject(IID_IOleObject, nullptr), E_POINTER);
    // The browser's and Flash's classes are not registered here either.
    CWebBrowserUI browser;
    QVERIFY(!browser.CreateHostedObject());
}

void tst_UIActiveX::kindsAndTypeNames()
{
    CActiveXUI host;
    CWebBrowserUI browser;
    CFlashUI flash;
    QCOMPARE(std::wstring(host.GetTypeName()), std::wstring(L"ActiveXUI"));
    QCOMPARE(std::wstring(browser.GetTypeName()), std::wstring(L"WebBrowserUI"));
    QCOMPARE(std::wstring(flash.GetTypeName()), std::wstring(L"Flash"));
    QVERIFY(browser.QueryKind(L"WebBrowser") == &browser);
    QVERIFY(browser.QueryKind(L"ActiveX") == &browser);
    QVERIFY(flash.QueryKind(L"Flash") == &flash);
    QVERIFY(flash.QueryKind(L"ActiveX") == &flash);
    CLSID flashId {};
    CLSIDFromString(L"{D27CDB6E-AE6D-11CF-96B8-444553540000}", &flashId);
    QVERIFY(flash.GetClassId() == flashId);
    browser.ApplyAttributeString(L"homepage=\"about:blank\" autonavi=\"true\"");
    QCOMPARE(std::wstring(browser.GetHomePage().GetData()), std::wstring(L"about:blank"));
    QVERIFY(browser.IsAutoNavigation());
}

void tst_UIActiveX::cleanupTestCase()
{
    unregisterClassFactory(kDrawableId);
}

QTEST_GUILESS_MAIN(tst_UIActiveX)
#include "tst_uiactivex.moc"
