// What the skin's browser and Flash hosts call on the controls they host and offer them: the
// browser's navigation and document, event connection points, command targets, the document
// host's UI handler, services (the download manager) and the Flash control's identity.
#pragma once

#include "Dispatch.h"
#include "OleEmbedding.h"

// The two failures differ in scope: this one rejects a single command, the next one a whole
// command group.
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = static_cast<HRESULT>(0x80040104u);
constexpr DWORD OLECMDID_SHOWSCRIPTERROR = 40;
// Event ids of the browser's and Flash's event interfaces.
constexpr DISPID DISPID_STATUSTEXTCHANGE = 102, DISPID_COMMANDSTATECHANGE = 105, DISPID_BEFORENAVIGATE2 = 250,
                 DISPID_NAVIGATECOMPLETE2 = 252, DISPID_NAVIGATEERROR = 271, DISPID_NEWWINDOW3 = 273,
                 DISPID_READYSTATECHANGE = -609, DISPID_FLASH_PROGRESS = 1958, DISPID_FLASH_FSCOMMAND = 150,
                 DISPID_FLASH_FLASHCALL = 197;

extern const IID IID_IWebBrowser2;
// Names an event interface that is called through IDispatch alone, so a sink implements Invoke and
// switches on the ids above; there is no class to derive from.
extern const IID DIID_DWebBrowserEvents2;
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;
extern const IID IID_IOleCommandTarget;
extern const IID IID_IDocHostUIHandler;
extern const IID IID_IServiceProvider;
extern const IID IID_IDownloadManager;
extern const IID IID_ICustomDoc;
// A command group, not an interface: it is compared with the `group` argument of Exec and is not
// meant for QueryInterface. IID serves here as another name for GUID.
extern const IID CGID_DocHostCommandHandler;
extern const IID IID_IShockwaveFlash;
extern const IID DIID__IShockwaveFlashEvents;

class IWebBrowser2 : public IDispatch
{
public:
    virtual HRESULT Navigate2(VARIANT *url, VARIANT *flags, VARIANT *frame, VARIANT *postData, VARIANT *headers) = 0;
    // Gives the document as IDispatch; the caller queries it for other interfaces, such as
    // ICustomDoc, and releases it.
    virtual HRESULT get_Document(IDispatch **document) = 0;

protected:
    ~IWebBrowser2() = default;
};

class IConnectionPoint : public IUnknown
{
public:
    // The connection point keeps its own reference to the sink until Unadvise is called with the
    // same cookie, so a host must store the cookie and disconnect before it goes away.
    virtual HRESULT Advise(IUnknown *sink, DWORD *cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown
{
public:
    // First step of listening to events: ask for the point of an event interface by its id, then
    // call Advise on it.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

struct OLECMD
{
    // The caller fills in the id; QueryStatus answers in cmdf with support and state bits.
    ULONG cmdID;
    DWORD cmdf;
};

class IOleCommandTarget : public IUnknown
{
public:
    virtual HRESULT QueryStatus(const GUID *group, ULONG count, OLECMD *commands, void *text) = 0;
    // Command numbers have meaning only within their group, and a null group stands for the
    // standard commands. Check the group before the number.
    virtual HRESULT Exec(const GUID *group, DWORD command, DWORD options, VARIANT *in, VARIANT *out) = 0;

protected:
    ~IOleCommandTarget() = default;
};

class IDocHostUIHandler : public IUnknown
{
public:
    // S_OK tells the browser that the host dealt with the menu, while S_FALSE brings up the
    // browser's own. A stub returning S_OK therefore suppresses the menu.
    virtual HRESULT ShowContextMenu(DWORD id, POINT *at, IUnknown *target, IDispatch *object) = 0;
    virtual HRESULT GetHostInfo(void *info) = 0;
    virtual HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject *active, IOleCommandTarget *target,
        IOleInPlaceFrame *frame, IOleInPlaceUIWindow *document)
        = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT *border, IOleInPlaceUIWindow *window, BOOL frame) = 0;
    virtual HRESULT TranslateAccelerator(MSG *message, const GUID *group, DWORD command) = 0;
    virtual HRESULT GetOptionKeyPath(wchar_t **key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IUnknown *target, IUnknown **replacement) = 0;
    // The object returned here is what page script reaches as window.external.
    virtual HRESULT GetExternal(IDispatch **external) = 0;
    // S_OK with a new string replaces the address; S_FALSE keeps the original. The string is
    // allocated with the COM task allocator, since the browser frees it.
    virtual HRESULT TranslateUrl(DWORD translate, wchar_t *url, wchar_t **translated) = 0;
    virtual HRESULT FilterDataObject(IUnknown *object, IUnknown **filtered) = 0;

protected:
    ~IDocHostUIHandler() = default;
};

class IServiceProvider : public IUnknown
{
public:
    // `service` names what is wanted and `riid` the interface to get it through. Unlike
    // QueryInterface, the answer may be a different object from the one asked.
    virtual HRESULT QueryService(REFIID service, REFIID riid, void **object) = 0;

protected:
    ~IServiceProvider() = default;
};

class IDownloadManager : public IUnknown
{
public:
    virtual HRESULT Download(IUnknown *moniker, IUnknown *context, DWORD verb, LONG format, void *bind,
        const wchar_t *extraHeaders, const wchar_t *redirect, UINT codePage)
        = 0;

protected:
    ~IDownloadManager() = default;
};

class ICustomDoc : public IUnknown
{
public:
    // Makes the document use the host's handler. It applies to this document, so a host sets it
    // again when navigation brings a new one.
    virtual HRESULT SetUIHandler(IDocHostUIHandler *handler) = 0;

protected:
    ~ICustomDoc() = default;
};

// The Flash control's own interface; the host only asks for it.
class IShockwaveFlash : public IDispatch
{
protected:
    ~IShockwaveFlash() = default;
};
