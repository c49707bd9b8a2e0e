// Skin controls that host an embedded in-process control: CActiveXUI creates the object by
// class id or program id ("clsid"), acts as its container site, activates it in place
// (windowless: drawn into the skin window and fed through the manager's message filters;
// windowed: in a child window of its own) and keeps its extent with the laid-out rectangle.
// Creation waits for the first layout unless "delaycreate" is "false". CWebBrowserUI and
// CFlashUI preset the class ids of the browser and Flash controls.
#pragma once

#include "OleEmbedding.h"
#include "UIControl.h"
#include "UIManager.h"
#include "WebControls.h"

#include <atomic>

namespace DuiLib {

class CActiveXCtrl;

class CActiveXUI : public CControlUI, public IMessageFilterUI
{
    friend class CActiveXCtrl;
    friend class CActiveXWnd;

public:
    CActiveXUI();
    ~CActiveXUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // Also creates the object at the first layout, then sizes it with the rectangle.
    void SetBounds(RECT rect) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void Paint(HDC dc, const RECT &dirty) override;
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;

    virtual void ReleaseHostedObject();
    // False when the object cannot be created or set up; the control then paints nothing.
    virtual bool CreateHostedObject();

    // A "{...}" class id or a program id; a text that names nothing leaves the zero id.
    bool SetClassIdText(const wchar_t *text);
    // False for the zero id; creates at once when creation is not deferred.
    bool SetClassId(REFCLSID clsid);
    CLSID GetClassId() const { return m_clsid; }
    void SetServerModule(const wchar_t *name) { m_sModuleName = name; }
    CUIString GetServerModule() const { return m_sModuleName; }
    void SetCreateDeferred(bool deferred);
    bool IsCreateDeferred() const { return m_bDelayCreate; }
    // E_POINTER for a null out, E_PENDING while no object is hosted.
    HRESULT QueryHostedObject(REFIID iid, void **object);
    HWND GetHostWindow() const { return m_hwndHost; }

protected:
    void showHostWindow();

    CLSID m_clsid {};
    CUIString m_sModuleName;
    bool m_bCreated = false;
    bool m_bDelayCreate = true;
    IOleObject *m_pUnk = nullptr;
    CActiveXCtrl *m_pControl = nullptr;
    HWND m_hwndHost = nullptr;
};

// The system web browser control: navigates to its home page when "autonavi" is on, answers
// its events (script errors with true, so no dialog shows) and hands it a download manager.
// No program attaches an event sink, so every event takes its default answer.
class CWebBrowserUI : public CActiveXUI,
                      public IDocHostUIHandler,
                      public IServiceProvider,
                      public IOleCommandTarget,
                      public IDispatch,
                      public ITranslateAccelerator
{
public:
    CWebBrowserUI();
    ~CWebBrowserUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    // Also lets the browser object go, so that creating it again does not keep the old one.
    void ReleaseHostedObject() override;
    bool CreateHostedObject() override;
    virtual HRESULT Download(IUnknown *moniker, IUnknown *context, DWORD verb, LONG format, void *bind,
        const wchar_t *extraHeaders, const wchar_t *redirect, UINT codePage);

    void Navigate(const wchar_t *url);
    void ConnectEvents(bool connect);
    CUIString GetHomePage() const { return m_sHomePage; }
    bool IsAutoNavigation() const { return m_bAutoNavi; }

    // IUnknown (the control is not deleted by its count)
    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDispatch: the browser's events
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
        EXCEPINFO *exception, UINT *argumentError) override;
    // IDocHostUIHandler
    HRESULT ShowContextMenu(DWORD id, POINT *at, IUnknown *target, IDispatch *object) override;
    HRESULT GetHostInfo(void *info) override;
    HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject *active, IOleCommandTarget *target, IOleInPlaceFrame *frame,
        IOleInPlaceUIWindow *document) override;
    HRESULT HideUI() override;
    HRESULT UpdateUI() override;
    HRESULT EnableModeless(BOOL enable) override;
    HRESULT OnDocWindowActivate(BOOL activate) override;
    HRESULT OnFrameWindowActivate(BOOL activate) override;
    HRESULT ResizeBorder(const RECT *border, IOleInPlaceUIWindow *window, BOOL frame) override;
    HRESULT TranslateAccelerator(MSG *message, const GUID *group, DWORD command) override;
    HRESULT GetOptionKeyPath(wchar_t **key, DWORD reserved) override;
    HRESULT GetDropTarget(IUnknown *target, IUnknown **replacement) override;
    HRESULT GetExternal(IDispatch **external) override;
    HRESULT TranslateUrl(DWORD translate, wchar_t *url, wchar_t **translated) override;
    HRESULT FilterDataObject(IUnknown *object, IUnknown **filtered) override;
    // IServiceProvider
    HRESULT QueryService(REFIID service, REFIID riid, void **object) override;
    // IOleCommandTarget
    HRESULT QueryStatus(const GUID *group, ULONG count, OLECMD *commands, void *text) override;
    HRESULT Exec(const GUID *group, DWORD command, DWORD options, VARIANT *in, VARIANT *out) override;
    // ITranslateAccelerator
    LRESULT TranslateKeys(MSG *msg) override;

protected:
    IWebBrowser2 *m_pWebBrowser2 = nullptr;
    std::atomic<LONG> m_dwRef {0};
    DWORD m_dwCookie = 0;
    CUIString m_sHomePage;
    bool m_bAutoNavi = false;
};

// The Flash control: checks the arguments of its events (no program attaches a sink).
class CFlashUI : public CActiveXUI, public IDispatch, public ITranslateAccelerator
{
public:
    CFlashUI();
    ~CFlashUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // "homepage" and "autonavi" are accepted and ignored.
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void ReleaseHostedObject() override;
    bool CreateHostedObject() override;
    // S_FALSE without a Flash object.
    HRESULT ConnectEvents(bool connect);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
        EXCEPINFO *exception, UINT *argumentError) override;
    LRESULT TranslateKeys(MSG *msg) override;

protected:
    IShockwaveFlash *m_pFlash = nullptr;
    std::atomic<LONG> m_dwRef {0};
    DWORD m_dwCookie = 0;
};

} // namespace DuiLib
