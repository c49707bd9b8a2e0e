// Host controls: an in-process control registered by class id and program id, created at the
// first layout or at once with "delaycreate" "false", sized, drawn into the window, fed the
// mouse over its hit area, and released with its host; names that nothing registers.
#include "ClassRegistry.h"
#include "ControlFixture.h"
#include "UIActiveX.h"
#include "WindowSetup.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace skintest;

namespace {
// {5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}
const CLSID kDrawableId = {0x5E1A0C3B, 0x7D21, 0x4F6E, {0x9A, 0x51, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
const wchar_t kDrawableName[] = L"Test.Drawable";

// What the test control saw; shared by all its instances.
struct Log
{
    int live = 0;
    int closed = 0;
    SIZEL extent {0, 0};
    RECT objectRect {0, 0, 0, 0};
    std::vector<UINT> messages;
};
Log g_log;

// A windowless control that fills its bounds with green and reports a hit in its left half.
class Drawable final : public IOleControl, public IOleObject, public IViewObjectEx, public IOleInPlaceObjectWindowless
{
public:
    Drawable() { ++g_log.live; }
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleControl)
            *object = static_cast<IOleControl *>(this);
        else if (riid == IID_IOleObject)
            *object = static_cast<IOleObject *>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx)
            *object = static_cast<IViewObjectEx *>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless)
            *object = static_cast<IOleInPlaceObjectWindowless *>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetClientSite(IOleClientSite *site) override
    {
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite **site) override
    {
        *site = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(const wchar_t *, const wchar_t *) override { return S_OK; }
    HRESULT Close(DWORD) override
    {
        ++g_log.closed;
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, const MSG *, IOleClientSite *site, LONG, HWND, const RECT *) override
    {
        if (verb != OLEIVERB_INPLACEACTIVATE || !site)
            return E_NOTIMPL;
        IOleInPlaceSiteWindowless *inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void **>(&inPlace))))
            return E_FAIL;
        BOOL noRedraw = FALSE;
        const HRESULT hr = inPlace->CanWindowlessActivate() == S_OK
            ? inPlace->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS)
            : E_FAIL;
        inPlace->Release();
        return hr;
    }
    HRESULT SetExtent(DWORD, const SIZEL *size) override
    {
        g_log.extent = *size;
        return S_OK;
    }
    HRESULT GetExtent(DWORD, SIZEL *size) override
    {
        *size = g_log.extent;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD *status) override
    {
        *status = 0;
        return S_OK;
    }
    HRESULT Draw(DWORD, LONG, void *, void *, HDC, HDC dc, const RECT *bounds, const RECT *, void *, ULONG_PTR) override
    {
        const HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, bounds, green);
        DeleteObject(green);
        return S_OK;
    }
    HRESULT GetExtent(DWORD, LONG, void *, SIZEL *size) override
    {
        *size = g_log.extent;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD, const RECT *bounds, POINT p, LONG, DWORD *hit) override
    {
        const bool left = p.x >= bounds->left && p.x < (bounds->left + bounds->right) / 2 && p.y >= bounds->top
            && p.y < bounds->bottom;
        *hit = left ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT GetWindow(HWND *) override { return E_FAIL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT *position, const RECT *) override
    {
        g_log.objectRect = *position;
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT *result) override
    {
        g_log.messages.push_back(message);
        *result = 0;
        return S_OK;
    }
    HRESULT GetDropTarget(void **) override { return E_NOTIMPL; }

private:
    ~Drawable()
    {
        if (m_site)
            m_site->Release();
        --g_log.live;
    }
    ULONG m_refs = 1;
    IOleClientSite *m_site = nullptr;
};

class Factory final : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto *created = new Drawable;
        const HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ULONG m_refs = 1;
};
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
