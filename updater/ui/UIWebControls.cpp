// The hosts of the web browser and Flash controls: navigation, events and key translation on
// top of the general host.
#include "UIActiveX.h"

#include "ClassRegistry.h"
#include "Dispatch.h"
#include "UIAttribute_p.h"
#include "UIWindow.h"
#include "WinGdi.h"

#include <cstring>

namespace DuiLib {

namespace {
// Hands the browser's download requests to its host control.
class DownloadManager final : public ComObject<IDownloadManager, IID_IDownloadManager>
{
public:
    // The host is kept as a plain pointer, without a reference, so it has to outlive this object.
    explicit DownloadManager(CWebBrowserUI *owner)
        : m_owner(owner)
    {
    }
    HRESULT Download(IUnknown *moniker, IUnknown *context, DWORD verb, LONG format, void *bind,
        const wchar_t *extraHeaders, const wchar_t *redirect, UINT codePage) override
    {
        return m_owner->Download(moniker, context, verb, format, bind, extraHeaders, redirect, codePage);
    }

private:
    // Private, so that code outside cannot delete the object or put it on the stack; it lives by
    // its reference count.
    ~DownloadManager() = default;
    CWebBrowserUI *m_owner;
};

bool isKeyMessage(UINT message)
{
    // Takes in WM_KEYUP, WM_CHAR and the WM_SYS forms of the key messages as well as WM_KEYDOWN.
    return message >= WM_KEYDOWN && message <= 0x0108;
}

// Keys go to the hosted object when the focus is in its window.
LRESULT translateForHost(IUnknown *object, HWND host, MSG *msg)
{
    // S_FALSE tells the caller that the message was not used and may be handled elsewhere; S_OK
    // from the object means that it was.
    if (!msg || !isKeyMessage(msg->message))
        return S_FALSE;
    if (!object)
        return E_NOTIMPL;
    bool inside = false;
    // Climbs from the focused window to the top, so focus in any child window of the host counts.
    // A null host never matches.
    for (HWND w = GetFocus(); w; w = GetParent(w))
        inside = inside || (w == host && host);
    if (!inside)
        return S_FALSE;
    IOleInPlaceActiveObject *active = nullptr;
    if (FAILED(object->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void **>(&active))))
        return S_FALSE;
    const HRESULT hr = active->TranslateAccelerator(msg);
    active->Release();
    return hr;
}

// Joins the sink to the object's event source or takes it off again. The cookie is the record of
// the connection: Advise fills it in and Unadvise needs that same value. It is cleared even when
// Unadvise fails, so callers can read a cookie other than 0 as connected.
HRESULT connect(IUnknown *object, REFIID events, IUnknown *sink, bool on, DWORD *cookie)
{
    IConnectionPointContainer *container = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container))))
        return E_FAIL;
    IConnectionPoint *point = nullptr;
    HRESULT hr = container->FindConnectionPoint(events, &point);
    container->Release();
    if (FAILED(hr) || !point)
        return FAILED(hr) ? hr : E_FAIL;
    if (on) {
        hr = point->Advise(sink, cookie);
    } else {
        hr = point->Unadvise(*cookie);
        *cookie = 0;
    }
    point->Release();
    return hr;
}
} // namespace

CWebBrowserUI::CWebBrowserUI()
{
    // The system's web browser control.
    CLSIDFromString(L"{8856F961-340A-11D0-A96B-00C04FD705A2}", &m_clsid);
}

CWebBrowserUI::~CWebBrowserUI()
{
    // Virtual calls in a destructor stop at this class, and the base destructor can no longer
    // reach the browser pointer or the event connection, so both are let go here.
    CWebBrowserUI::ReleaseHostedObject();
}

const wchar_t *CWebBrowserUI::GetTypeName() const
{
    return L"WebBrowserUI";
}

void *CWebBrowserUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"WebBrowser")
        return this;
    return CActiveXUI::QueryKind(kind);
}

void CWebBrowserUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"homepage")
        m_sHomePage = value;
    else if (n == L"autonavi")
        m_bAutoNavi = attr::isTrue(value);
    else
        CActiveXUI::SetAttribute(name, value);
}

bool CWebBrowserUI::CreateHostedObject()
{
    if (!CActiveXUI::CreateHostedObject())
        return false;
    // Registers for key messages, which then arrive in TranslateKeys; ReleaseHostedObject takes
    // the registration back.
    if (m_pManager)
        m_pManager->AddAccelerator(this);
    QueryHostedObject(IID_IWebBrowser2, reinterpret_cast<void **>(&m_pWebBrowser2));
    if (m_bAutoNavi && !m_sHomePage.IsEmpty())
        Navigate(m_sHomePage);
    ConnectEvents(true);
    return true;
}

// The events are disconnected while the object is still held, because connect has to query it for
// the connection point. The base class's own release therefore comes last.
void CWebBrowserUI::ReleaseHostedObject()
{
    m_bCreated = false;
    if (m_pManager)
        m_pManager->RemoveAccelerator(this);
    if (m_dwCookie)
        ConnectEvents(false);
    releaseAndClear(m_pWebBrowser2);
    CActiveXUI::ReleaseHostedObject();
}

void CWebBrowserUI::Navigate(const wchar_t *url)
{
    if (!url || !m_pWebBrowser2)
        return;
    std::u16string wide;
    // Each unit is cut to 16 bits, the size a BSTR uses; on Windows wchar_t has that size, so
    // nothing is lost.
    for (const wchar_t *p = url; *p; ++p)
        wide += char16_t(*p);
    VARIANT target;
    target.vt = VT_BSTR;
    // SysAllocString makes a copy that belongs to the variant, and VariantClear below frees it.
    target.bstrVal = SysAllocString(wide.c_str());
    m_pWebBrowser2->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
    VariantClear(&target);
}

void CWebBrowserUI::ConnectEvents(bool on)
{
    // The class has several COM bases, so the cast settles which interface pointer is handed over
    // as the sink.
    connect(m_pUnk, DIID_DWebBrowserEvents2, static_cast<IDispatch *>(this), on, &m_dwCookie);
}

// S_OK without starting a transfer tells the browser that the request has been dealt with.
HRESULT CWebBrowserUI::Download(IUnknown *, IUnknown *, DWORD, LONG, void *, const wchar_t *, const wchar_t *, UINT)
{
    return S_OK;
}

// IUnknown is always answered with the same base pointer, as COM compares objects by it. The
// events of DWebBrowserEvents2 arrive through IDispatch::Invoke, so the IDispatch pointer serves
// for that id too. A refused interface leaves null in object.
HRESULT CWebBrowserUI::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDocHostUIHandler)
        *object = static_cast<IDocHostUIHandler *>(this);
    else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
        *object = static_cast<IDispatch *>(this);
    else if (riid == IID_IServiceProvider)
        *object = static_cast<IServiceProvider *>(this);
    else if (riid == IID_IOleCommandTarget)
        *object = static_cast<IOleCommandTarget *>(this);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CWebBrowserUI::AddRef()
{
    return ULONG(++m_dwRef);
}

ULONG CWebBrowserUI::Release()
{
    // Reaching 0 deletes nothing: the count does not decide how long the control lives.
    return ULONG(--m_dwRef);
}

HRESULT CWebBrowserUI::GetTypeInfoCount(UINT *count)
{
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::GetTypeInfo(UINT, LCID, ITypeInfo **)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::Invoke(DISPID id, REFIID riid, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *)
{
    // The IDispatch contract reserves this argument, and it must be IID_NULL.
    if (riid != IID_NULL)
        return E_INVALIDARG;
    switch (id) {
    // These events are acknowledged without any action; ids not listed in this switch get
    // DISP_E_MEMBERNOTFOUND.
    case DISPID_BEFORENAVIGATE2:
    case DISPID_NAVIGATEERROR:
    case DISPID_NEWWINDOW3:
    case DISPID_COMMANDSTATECHANGE:
    case DISPID_STATUSTEXTCHANGE: return S_OK;
    case DISPID_NAVIGATECOMPLETE2: {
        // The page's document takes this control as its UI handler.
        IDispatch *document = nullptr;
        // Done after each navigation, since a new page can bring a new document. A document
        // without ICustomDoc is left as it is.
        if (m_pWebBrowser2 && SUCCEEDED(m_pWebBrowser2->get_Document(&document)) && document) {
            ICustomDoc *custom = nullptr;
            if (SUCCEEDED(document->QueryInterface(IID_ICustomDoc, reinterpret_cast<void **>(&custom)))) {
                custom->SetUIHandler(this);
                custom->Release();
            }
            document->Release();
        }
        return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT CWebBrowserUI::ShowContextMenu(DWORD, POINT *, IUnknown *, IDispatch *)
{
    // S_FALSE says that the host showed no menu, so the browser shows its own; S_OK would suppress
    // it.
    return S_FALSE;
}

HRESULT CWebBrowserUI::GetHostInfo(void *)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::ShowUI(
    DWORD, IOleInPlaceActiveObject *, IOleCommandTarget *, IOleInPlaceFrame *, IOleInPlaceUIWindow *)
{
    // S_OK tells the browser that the host takes care of menus and toolbars, so it adds none of
    // its own.
    return S_OK;
}

HRESULT CWebBrowserUI::HideUI()
{
    return S_OK;
}

HRESULT CWebBrowserUI::UpdateUI()
{
    return S_OK;
}

HRESULT CWebBrowserUI::EnableModeless(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::OnDocWindowActivate(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::OnFrameWindowActivate(BOOL)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::ResizeBorder(const RECT *, IOleInPlaceUIWindow *, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::TranslateAccelerator(MSG *, const GUID *, DWORD)
{
    // Not translated here, so the browser goes on to treat the key in its usual way.
    return S_FALSE;
}

HRESULT CWebBrowserUI::GetOptionKeyPath(wchar_t **, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::GetDropTarget(IUnknown *, IUnknown **)
{
    return S_FALSE;
}

HRESULT CWebBrowserUI::GetExternal(IDispatch **)
{
    return S_FALSE;
}

HRESULT CWebBrowserUI::TranslateUrl(DWORD, wchar_t *, wchar_t **translated)
{
    if (translated)
        *translated = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::FilterDataObject(IUnknown *, IUnknown **filtered)
{
    if (filtered)
        *filtered = nullptr;
    return E_NOTIMPL;
}

HRESULT CWebBrowserUI::QueryService(REFIID service, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only the download manager is offered, and both ids must name it. There is no AddRef here, so
    // the count the new object starts with has to cover the caller's reference.
    if (service == IID_IDownloadManager && riid == IID_IDownloadManager) {
        *object = static_cast<IDownloadManager *>(new DownloadManager(this));
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CWebBrowserUI::QueryStatus(const GUID *, ULONG, OLECMD *, void *)
{
    return OLECMDERR_E_NOTSUPPORTED;
}

HRESULT CWebBrowserUI::Exec(const GUID *group, DWORD command, DWORD, VARIANT *, VARIANT *out)
{
    if (!group || *group != CGID_DocHostCommandHandler)
        return OLECMDERR_E_UNKNOWNGROUP;
    if (command != OLECMDID_SHOWSCRIPTERROR)
        return OLECMDERR_E_NOTSUPPORTED;
    // Keep the page running, without a script error dialog.
    if (out) {
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

LRESULT CWebBrowserUI::TranslateKeys(MSG *msg)
{
    return translateForHost(m_pWebBrowser2, m_hwndHost, msg);
}

CFlashUI::CFlashUI()
{
    CLSIDFromString(L"{D27CDB6E-AE6D-11CF-96B8-444553540000}", &m_clsid);
}

CFlashUI::~CFlashUI()
{
    CFlashUI::ReleaseHostedObject();
}

const wchar_t *CFlashUI::GetTypeName() const
{
    return L"Flash";
}

void *CFlashUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Flash")
        return this;
    return CActiveXUI::QueryKind(kind);
}

void CFlashUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    // These two names are settings of the browser host; here they are dropped and do not reach the
    // base class.
    if (n == L"homepage" || n == L"autonavi")
        return;
    CActiveXUI::SetAttribute(name, value);
}

bool CFlashUI::CreateHostedObject()
{
    if (!CActiveXUI::CreateHostedObject())
        return false;
    QueryHostedObject(IID_IShockwaveFlash, reinterpret_cast<void **>(&m_pFlash));
    ConnectEvents(true);
    return true;
}

void CFlashUI::ReleaseHostedObject()
{
    // connect queries m_pFlash, so the events are disconnected before that pointer is released.
    if (m_dwCookie)
        ConnectEvents(false);
    releaseAndClear(m_pFlash);
    CActiveXUI::ReleaseHostedObject();
}

HRESULT CFlashUI::ConnectEvents(bool on)
{
    // Without the Flash interface there is nothing to connect; CreateHostedObject ignores the
    // result and still succeeds.
    if (!m_pFlash)
        return S_FALSE;
    return connect(m_pFlash, DIID__IShockwaveFlashEvents, static_cast<IDispatch *>(this), on, &m_dwCookie);
}

HRESULT CFlashUI::QueryInterface(REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != DIID__IShockwaveFlashEvents)
        return E_NOINTERFACE;
    *object = static_cast<IDispatch *>(this);
    AddRef();
    return S_OK;
}

ULONG CFlashUI::AddRef()
{
    return ULONG(++m_dwRef);
}

ULONG CFlashUI::Release()
{
    return ULONG(--m_dwRef);
}

HRESULT CFlashUI::GetTypeInfoCount(UINT *)
{
    return E_NOTIMPL;
}

HRESULT CFlashUI::GetTypeInfo(UINT, LCID, ITypeInfo **)
{
    return E_NOTIMPL;
}

HRESULT CFlashUI::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *)
{
    return E_NOTIMPL;
}

HRESULT CFlashUI::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *, UINT *)
{
    // Missing parameters count as zero arguments, so the checks below fail before rgvarg is read.
    const UINT count = params ? params->cArgs : 0;
    switch (id) {
    case DISPID_FLASH_FSCOMMAND:
        // Both commands are checked for the number and type of their arguments and then accepted
        // with no further action. COM stores arguments last first, so rgvarg[0] is the second of
        // the two.
        if (count != 2)
            return DISP_E_BADPARAMCOUNT;
        if (params->rgvarg[0].vt != VT_BSTR || params->rgvarg[1].vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    case DISPID_FLASH_FLASHCALL:
        if (count != 1 || params->rgvarg[0].vt != VT_BSTR)
            return E_INVALIDARG;
        return S_OK;
    default: return S_OK;
    }
}

LRESULT CFlashUI::TranslateKeys(MSG *msg)
{
    return translateForHost(m_pFlash, m_hwndHost, msg);
}

} // namespace DuiLib
