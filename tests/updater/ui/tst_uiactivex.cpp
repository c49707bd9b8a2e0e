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

// A browser stand-in: remembers where it was sent and who listens to its events.
struct BrowserLog
{
    // Holds copies of the addresses, so they stay readable after the caller has freed its strings.
    std::vector<std::u16string> navigations;
    int advised = 0;
    // Counts only the calls that bring back the cookie Advise() gave out, so a disconnect with a
    // wrong cookie shows up as a missing count.
    int unadvised = 0;
    // Kept without a reference and meant for comparing addresses only; Unadvise() sets it back to
    // null.
    IUnknown *sink = nullptr;
};
// A global because the factory creates the Browser out of the test's reach, and because the
// disconnect is checked after the host window, and the browser with it, has gone.
BrowserLog g_browser;

// One object plays the browser, its event source and its connection point. Methods the tests don't
// depend on answer S_OK or E_NOTIMPL without doing anything; what matters is recorded in g_browser
// by Navigate2(), Advise() and Unadvise().
class Browser final : public IOleControl,
                      public IOleObject,
                      public IWebBrowser2,
                      public IConnectionPointContainer,
                      public IConnectionPoint
{
public:
    // Gives out the base that matches the interface asked for, since each base has its own address
    // within the object. IConnectionPoint is not answered here; it is reached through
    // FindConnectionPoint().
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        *object = nullptr;
        // IUnknown is inherited along several paths, so one of them has to be picked. COM compares
        // objects by this pointer, so it must be the same at each request.
        if (riid == IID_IUnknown || riid == IID_IOleControl)
            *object = static_cast<IOleControl *>(this);
        else if (riid == IID_IOleObject)
            *object = static_cast<IOleObject *>(this);
        else if (riid == IID_IWebBrowser2 || riid == IID_IDispatch)
            *object = static_cast<IWebBrowser2 *>(this);
        else if (riid == IID_IConnectionPointContainer)
            *object = static_cast<IConnectionPointContainer *>(this);
        if (!*object)
            return E_NOINTERFACE;
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.add(); }
    ULONG Release() override { return m_refs.release(this); }
    HRESULT SetClientSite(IOleClientSite *) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite **) override { return E_NOTIMPL; }
    HRESULT SetHostNames(const wchar_t *, const wchar_t *) override { return S_OK; }
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT DoVerb(LONG, const MSG *, IOleClientSite *, LONG, HWND, const RECT *) override { return S_OK; }
    HRESULT SetExtent(DWORD, const SIZEL *) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZEL *) override { return E_NOTIMPL; }
    // Reports no status flags, so the host is told of no special behaviour.
    HRESULT GetMiscStatus(DWORD, DWORD *status) override
    {
        *status = 0;
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    HRESULT Navigate2(VARIANT *url, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override
    {
        // A missing address or one that is not a string is refused and leaves no entry in the log.
        if (!url || url->vt != VT_BSTR)
            return E_INVALIDARG;
        // Takes the length from the BSTR itself rather than searching for a terminator.
        g_browser.navigations.emplace_back(url->bstrVal, SysStringLen(url->bstrVal));
        return S_OK;
    }
    HRESULT get_Document(IDispatch **document) override
    {
        *document = nullptr;
        return E_NOTIMPL;
    }
    // The object is its own connection point, and for the browser events only; a host asking for
    // another event set gets E_NOINTERFACE.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **point) override
    {
        if (riid != DIID_DWebBrowserEvents2)
            return E_NOINTERFACE;
        *point = this;
        // The connection point shares the browser's count, so a host that keeps it also keeps the
        // browser alive.
        AddRef();
        return S_OK;
    }
    // Records the listener and hands out the fixed cookie 7. One listener at a time is enough
    // here; a second call would replace the first sink.
    HRESULT Advise(IUnknown *sink, DWORD *cookie) override
    {
        ++g_browser.advised;
        g_browser.sink = sink;
        *cookie = 7;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        // The comparison adds 1 for cookie 7 and 0 for any other value.
        g_browser.unadvised += cookie == 7;
        g_browser.sink = nullptr;
        return S_OK;
    }

private:
    // The destructor is private, so the object can't live on the stack or be deleted by a test;
    // ComRefCount needs the friendship to destroy it at the last release.
    friend class ::ComRefCount;
    ~Browser() = default;
    ComRefCount m_refs;
};

// Lives as a global for the whole process, so AddRef() and Release() return constants and nothing
// is ever freed through them.
class BrowserFactory final : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory *>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown *, REFIID riid, void **object) override
    {
        // The creator's own reference is dropped after QueryInterface(). On success the caller's
        // reference is the one left; on a refused interface the release destroys the new object,
        // so nothing leaks.
        auto *created = new Browser;
        const HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};
BrowserFactory g_browserFactory;
const CLSID kBrowserId = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// A window whose root holds one host at (20, 20, 120, 80), with its attributes applied before
// the first layout.
struct HostWindow
{
    SkinWindow window;
    // Allocated here but handed to the manager in show(), so a test should call show() before the
    // window goes out of scope.
    Box *root = new Box(L"root");
    CActiveXUI *host;
    Listener listener;

    // Another host, such as a CWebBrowserUI, can be passed in and then belongs to the tree. Origin
    // 20 with width 100 and height 60 gives the rectangle (20, 20, 120, 80) that the pixel and
    // mouse positions in the tests are worked out from.
    explicit HostWindow(const wchar_t *attributes, CActiveXUI *control = new CActiveXUI)
        : host(control)
    {
        window.Create(nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
        window.manager.AddNotifyListener(&listener);
        host->SetFixedOrigin(20, 20);
        host->SetFixedWidth(100);
        host->SetFixedHeight(60);
        // Comes before Add(), so the host has no parent or window yet; with "delaycreate" "false"
        // the object must be creatable in that state.
        host->ApplyAttributeString(attributes);
        root->Add(host);
    }
    void show()
    {
        window.manager.SetRootControl(root);
        // Paints at once instead of waiting for the message loop, so layout, creation and drawing
        // are done when show() returns.
        UpdateWindow(hwnd());
    }
    // Takes the control tree down with the window. Tests that check the release therefore put the
    // HostWindow in a block and read the log after it.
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
    void windowedFollowsTheRectangle();
    void releasedWhenTheHostGoes();
    void unregisteredNamesPaintNothing();
    void kindsAndTypeNames();
    void browserNavigatesHomeAndListens();
    void browserAnswers();
    void flashEventArguments_data();
    void flashEventArguments();
    void cleanupTestCase();
};

void tst_UIActiveX::initTestCase()
{
    platform::windows::useTestFont(true);
    platform::windows::setVirtualScreen(RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768});
    // Registered under both a class id and a program id, so skins can name the control either way.
    QCOMPARE(registerClassFactory(kDrawableId, kDrawableName, &g_factory), S_OK);
}

void tst_UIActiveX::init()
{
    // Counters and messages add up in the global log, and a test may switch it to windowed;
    // without this reset one test would change the next.
    g_log = Log {};
}

void tst_UIActiveX::classIds()
{
    CLSID id {};
    // Written in lower case here and as "Test.Drawable" in the skins; both find the class, so
    // program ids are compared without regard to case.
    QCOMPARE(CLSIDFromProgID(L"test.drawable", &id), S_OK);
    QVERIFY(id == kDrawableId);
    QCOMPARE(CLSIDFromProgID(L"Nobody.Control", &id), REGDB_E_CLASSNOTREG);
    // The id still held kDrawableId from the lookup above, so this shows that a failed lookup
    // clears it.
    QVERIFY(id == CLSID {});
    QCOMPARE(CLSIDFromString(L"{5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}", &id), S_OK);
    QVERIFY(id == kDrawableId);
    // The same digits as above without the braces: the braces are a required part of the form.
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
    // The attributes are applied and the class id is known, yet no object exists until show() lays
    // the window out.
    QCOMPARE(g_log.live, 0);
    w.show();
    QCOMPARE(g_log.live, 1);
    QCOMPARE(w.listener.types, std::vector<std::wstring>({L"showactivex"}));
    // A windowless object shares the window of its host, so the host reports the skin window
    // itself.
    QCOMPARE(w.host->GetHostWindow(), w.hwnd());
    // Drawn into the window inside its rectangle, and nowhere else.
    const QImage image = platform::windows::windowImage(w.hwnd());
    // (70, 50) is the centre of the host: (20 + 120) / 2 and (20 + 80) / 2. The mask drops the
    // alpha byte, leaving the colour alone to be compared.
    QCOMPARE(image.pixel(70, 50) & 0xFFFFFF, QRgb(0x00C800));
    QVERIFY((image.pixel(10, 10) & 0xFFFFFF) != QRgb(0x00C800));
    IOleObject *object = nullptr;
    QCOMPARE(w.host->QueryHostedObject(IID_IOleObject, reinterpret_cast<void **>(&object)), S_OK);
    // QueryHostedObject() gave out a reference; keeping it would hold the object alive past its
    // host.
    object->Release();
}

void tst_UIActiveX::createdAtOnceWithoutDelay()
{
    HostWindow w(L"clsid=\"{5E1A0C3B-7D21-4F6E-9A51-2C3D4E5F6071}\" delaycreate=\"false\"");
    QCOMPARE(g_log.live, 1);
    w.show();
    // Still 1: the layout uses the object that exists and does not create a second one.
    QCOMPARE(g_log.live, 1);
    QCOMPARE(platform::windows::windowImage(w.hwnd()).pixel(70, 50) & 0xFFFFFF, QRgb(0x00C800));

    // The other order: no identifier yet when the delay is switched off.
    CActiveXUI late;
    // This host is in no window and no tree. Creation waits for whichever of the two attributes
    // comes last, so the count goes from 1 to 2 only with the identifier.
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
    // 60 × 2540 / 96 is 1587.5 and 100 × 2540 / 96 is 2645.8; the fractions are cut off, not
    // rounded.
    QCOMPARE(g_log.extent.cy, LONG(1587));
    QCOMPARE(g_log.objectRect.left, 20L);
    QCOMPARE(g_log.objectRect.bottom, 80L);
    // 48 × 24 pixels, which convert without a remainder: 48 × 2540 / 96 = 1270 and 24 × 2540 / 96
    // = 635.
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
    // Cleared by hand so that a leftover true from the hit can't be taken for the answer to the
    // next message.
    handled = false;
    w.host->FilterMessage(WM_MOUSEMOVE, 0, pointParam(100, 50), handled);
    QVERIFY(!handled);
    // Keys only while the host has the focus.
    w.host->FilterMessage(WM_KEYDOWN, 'A', 0, handled);
    QVERIFY(!handled);
    w.window.manager.SetFocusedControl(w.host);
    w.host->FilterMessage(WM_KEYDOWN, 'A', 0, handled);
    QVERIFY(handled);
    // The miss and the key sent without focus are absent, so they were held back before reaching
    // the object and not merely reported as unhandled.
    QCOMPARE(g_log.messages, std::vector<UINT>({UINT(WM_MOUSEMOVE), UINT(WM_KEYDOWN)}));
}

void tst_UIActiveX::windowedFollowsTheRectangle()
{
    // Set after init() has cleared the log and before show() creates the object, which then asks
    // for a window of its own.
    g_log.windowed = true;
    HostWindow w(L"clsid=\"Test.Drawable\"");
    w.show();
    const HWND child = w.host->GetHostWindow();
    QVERIFY(child && child != w.hwnd());
    QCOMPARE(GetParent(child), w.hwnd());
    // The object's rectangle is the window's own, at its origin.
    QCOMPARE(g_log.objectRect.left, 0L);
    QCOMPARE(g_log.objectRect.right, 100L);
    w.host->SetBounds(RECT {30, 40, 90, 70});
    RECT r {};
    GetWindowRect(child, &r);
    POINT origin {0, 0};
    // GetWindowRect() answers in screen coordinates, so the client origin is subtracted to get
    // back to the rectangle given to SetBounds().
    ClientToScreen(w.hwnd(), &origin);
    QCOMPARE(r.left - origin.x, 30L);
    QCOMPARE(r.bottom - origin.y, 70L);
    QVERIFY(IsWindowVisible(child));
    w.host->SetVisible(false);
    QVERIFY(!IsWindowVisible(child));
    w.host->SetVisible(true);
    QVERIFY(IsWindowVisible(child));
    // A windowed object gets no messages through the manager's filters.
    bool handled = false;
    // (40, 50) lies in the left half of the moved rectangle, which runs from 30 to 90, so a
    // windowless object would have taken this message.
    w.host->FilterMessage(WM_MOUSEMOVE, 0, pointParam(40, 50), handled);
    QVERIFY(!handled);
}

void tst_UIActiveX::releasedWhenTheHostGoes()
{
    {
        HostWindow w(L"clsid=\"Test.Drawable\"");
        w.show();
        QCOMPARE(g_log.live, 1);
    }
    QCOMPARE(g_log.live, 0);
    // The host closes the object once as well as releasing it.
    QCOMPARE(g_log.closed, 1);
}

void tst_UIActiveX::unregisteredNamesPaintNothing()
{
    HostWindow w(L"clsid=\"Nobody.Control\" delaycreate=\"false\"");
    // An unknown program id leaves the class id zero, and then even "delaycreate" "false" has
    // nothing to create.
    QVERIFY(w.host->GetClassId() == CLSID {});
    w.show();
    QCOMPARE(g_log.live, 0);
    QVERIFY((platform::windows::windowImage(w.hwnd()).pixel(70, 50) & 0xFFFFFF) != QRgb(0x00C800));
    void *object = nullptr;
    QCOMPARE(w.host->QueryHostedObject(IID_IOleObject, &object), E_PENDING);
    // There is no object here either, yet the answer is not E_PENDING: the null pointer is checked
    // first.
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
    // A derived host answers to its own kind and to "ActiveX" with the same address, so a caller
    // may cast from either. Kind names differ from type names: "ActiveX" here, "ActiveXUI" above.
    QVERIFY(browser.QueryKind(L"WebBrowser") == &browser);
    QVERIFY(browser.QueryKind(L"ActiveX") == &browser);
    QVERIFY(flash.QueryKind(L"Flash") == &flash);
    QVERIFY(flash.QueryKind(L"ActiveX") == &flash);
    CLSID flashId {};
    CLSIDFromString(L"{D27CDB6E-AE6D-11CF-96B8-444553540000}", &flashId);
    // No "clsid" was applied; the Flash host brings its class id with it.
    QVERIFY(flash.GetClassId() == flashId);
    browser.ApplyAttributeString(L"homepage=\"about:blank\" autonavi=\"true\"");
    QCOMPARE(std::wstring(browser.GetHomePage().GetData()), std::wstring(L"about:blank"));
    QVERIFY(browser.IsAutoNavigation());
}

void tst_UIActiveX::browserNavigatesHomeAndListens()
{
    // Registered without a program id, so the host can find it by class id alone.
    registerClassFactory(kBrowserId, nullptr, &g_browserFactory);
    g_browser = BrowserLog {};
    {
        HostWindow w(L"homepage=\"http://127.0.0.1/start\" autonavi=\"true\"", new CWebBrowserUI);
        // Attributes alone open nothing; the object that could navigate is created in show().
        QVERIFY(g_browser.navigations.empty());
        w.show();
        QCOMPARE(g_browser.navigations, std::vector<std::u16string>({u"http://127.0.0.1/start"}));
        QCOMPARE(g_browser.advised, 1);
        // The events arrive at the control's own dispatch interface.
        QVERIFY(g_browser.sink == static_cast<IDispatch *>(static_cast<CWebBrowserUI *>(w.host)));
    }
    // Read after the block: the host disconnects while it is taken down, and with the cookie it
    // was given, or this would stay 0.
    QCOMPARE(g_browser.unadvised, 1);
    // Without "autonavi" nothing is opened.
    g_browser = BrowserLog {};
    {
        HostWindow w(L"homepage=\"http://127.0.0.1/start\"", new CWebBrowserUI);
        w.show();
        QVERIFY(g_browser.navigations.empty());
    }
    // Leaves the class unregistered again, as unregisteredNamesPaintNothing() needs it.
    unregisterClassFactory(kBrowserId);
}

void tst_UIActiveX::browserAnswers()
{
    CWebBrowserUI browser;
    // A script error keeps the page running without a dialog.
    VARIANT out;
    QCOMPARE(browser.Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), S_OK);
    QCOMPARE(out.vt, VT_BOOL);
    QCOMPARE(out.boolVal, VARIANT_TRUE);
    // A known group with an unknown command gets "not supported"; the two calls below send the
    // known command with another group or none and get "unknown group". The group is therefore
    // judged before the command.
    QCOMPARE(browser.Exec(&CGID_DocHostCommandHandler, 41, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);
    QCOMPARE(browser.Exec(&IID_IDispatch, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    QCOMPARE(browser.Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    // Events: handled ones answer S_OK, others are not members; a named interface is refused.
    QCOMPARE(browser.Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    QCOMPARE(browser.Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    QCOMPARE(browser.Invoke(999, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    QCOMPARE(
        browser.Invoke(DISPID_BEFORENAVIGATE2, IID_IDispatch, 0, 0, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // The download manager is handed out for its own service only.
    IDownloadManager *downloads = nullptr;
    QCOMPARE(
        browser.QueryService(IID_IDownloadManager, IID_IDownloadManager, reinterpret_cast<void **>(&downloads)), S_OK);
    QCOMPARE(downloads->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0), S_OK);
    downloads->Release();
    // Starts out non-null so that the check after the call proves the refused request cleared it.
    void *other = &browser;
    QCOMPARE(browser.QueryService(IID_IDispatch, IID_IDownloadManager, &other), E_NOINTERFACE);
    QVERIFY(!other);
    // Keys without a browser object.
    MSG key {nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // A key needs the browser object and reports that it is missing; the mouse message below gets
    // S_FALSE, as it is not a key and is turned away before the object matters.
    QCOMPARE(browser.TranslateKeys(&key), LRESULT(E_NOTIMPL));
    MSG mouse {nullptr, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    QCOMPARE(browser.TranslateKeys(&mouse), LRESULT(S_FALSE));
}

// "strings" and "numbers" say how many arguments of each type are built, texts first. One text and
// one number make two arguments, which pass FSCommand's count check and fail on the type; a single
// text already fails on the count.
void tst_UIActiveX::flashEventArguments_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("strings");
    QTest::addColumn<int>("numbers");
    QTest::addColumn<int>("result");
    QTest::newRow("FSCommand with two texts") << int(DISPID_FLASH_FSCOMMAND) << 2 << 0 << int(S_OK);
    QTest::newRow("FSCommand with one argument") << int(DISPID_FLASH_FSCOMMAND) << 1 << 0 << int(DISP_E_BADPARAMCOUNT);
    QTest::newRow("FSCommand with a number") << int(DISPID_FLASH_FSCOMMAND) << 1 << 1 << int(DISP_E_TYPEMISMATCH);
    QTest::newRow("FlashCall with a text") << int(DISPID_FLASH_FLASHCALL) << 1 << 0 << int(S_OK);
    QTest::newRow("FlashCall with a number") << int(DISPID_FLASH_FLASHCALL) << 0 << 1 << int(E_INVALIDARG);
    QTest::newRow("progress") << int(DISPID_FLASH_PROGRESS) << 0 << 1 << int(S_OK);
}

void tst_UIActiveX::flashEventArguments()
{
    QFETCH(int, id);
    QFETCH(int, strings);
    QFETCH(int, numbers);
    QFETCH(int, result);
    std::vector<VARIANT> arguments(size_t(strings + numbers));
    for (int i = 0; i < strings; ++i) {
        arguments[size_t(i)].vt = VT_BSTR;
        // The test owns this string; Invoke() only reads it, and VariantClear() below frees it.
        arguments[size_t(i)].bstrVal = SysAllocString(u"text");
    }
    for (int i = strings; i < strings + numbers; ++i) {
        arguments[size_t(i)].vt = VT_I4;
        arguments[size_t(i)].lVal = 42;
    }
    DISPPARAMS params;
    // Points into the vector, which must therefore keep its size and outlive the call.
    params.rgvarg = arguments.data();
    params.cArgs = UINT(arguments.size());
    CFlashUI flash;
    QCOMPARE(int(flash.Invoke(id, IID_NULL, 0, 0, &params, nullptr, nullptr, nullptr)), result);
    for (VARIANT &v : arguments)
        VariantClear(&v);
    // With no Flash object created there is nothing to connect to, and that is reported as S_FALSE
    // rather than as an error.
    QCOMPARE(flash.ConnectEvents(true), S_FALSE);
}

void tst_UIActiveX::cleanupTestCase()
{
    unregisterClassFactory(kDrawableId);
}

QTEST_GUILESS_MAIN(tst_UIActiveX)
#include "tst_uiactivex.moc"
