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

class CWebBrowserUI : public CActiveXUI
{
public:
    CWebBrowserUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    CUIString GetHomePage() const { return m_sHomePage; }
    bool IsAutoNavigation() const { return m_bAutoNavi; }

protected:
    CUIString m_sHomePage;
    bool m_bAutoNavi = false;
};

class CFlashUI : public CActiveXUI
{
public:
    CFlashUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // "homepage" and "autonavi" are accepted and ignored.
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
};

} // namespace DuiLib
