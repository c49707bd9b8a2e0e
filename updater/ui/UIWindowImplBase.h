// The base of every window whose content is a skin: a caption-less window whose resize border,
// caption area and rounded corners come from the skin, built at WM_CREATE from a skin file, a
// zip file, an "xml" resource or a zip held in a "ZIPRES" resource. Escape closes it with 1;
// "closebtn", "minbtn", "maxbtn" and "restorebtn" work without code of the subclass.
#pragma once

#include "UIBuilder.h"
#include "UIManager.h"
#include "UINotifyPump.h"
#include "UIString.h"
#include "UIWindow.h"

namespace DuiLib {

// Where WindowImplBase takes its skin from (SkinSourceKind).
enum UISkinSourceKind {
    // SkinFile in the skin folder, or in the process's skin zip once one is selected.
    UISKIN_FILE = 1,
    // SkinFile inside the zip file SkinZipName in the skin folder.
    UISKIN_ZIP = 2,
    // The "xml" resource whose number is SkinFile.
    UISKIN_RESOURCE = 3,
    // SkinFile inside the zip held in the "ZIPRES" resource SkinResourceId.
    UISKIN_ZIPRESOURCE = 4,
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback
{
    UI_DECLARE_NOTIFY_MAP()

public:
    WindowImplBase();
    ~WindowImplBase() override;

    // Called once the skin is built and its root installed.
    virtual void InitWindow();
    virtual void OnClick(UINotify &msg);

    void Notify(UINotify &msg) override;
    // Return and Escape go to HandleDefaultKey before translation, and still reach the controls.
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;
    CControlUI *CreateCustomControl(const wchar_t *tag) override;

    CWindowManagerUI &GetWindowManager() { return m_manager; }

    // What the window shows when its skin cannot be loaded, before the process ends with 1.
    static const wchar_t *SkinLoadFailedText() { return L"\u52a0\u8f7d\u8d44\u6e90\u6587\u4ef6\u5931\u8d25"; }
    static const wchar_t *SkinLoadFailedCaption() { return L"Duilib"; }

protected:
    UINT ClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLastMessage(HWND window) override;

    // The skin's folder below the program's folder, used while no skin folder is set.
    virtual CUIString SkinFolder() = 0;
    // The skin XML's name, or the number of an "xml" resource as decimal text.
    virtual CUIString SkinFile() = 0;
    // Escape closes the window with 1 and is taken; any other key (Return too) is not.
    virtual bool HandleDefaultKey(WPARAM key);
    virtual UINT SkinSourceKind() const;
    virtual CUIString SkinZipName();
    // A resource name, or a number made with MAKEINTRESOURCEW.
    virtual LPCWSTR SkinResourceId();

    // Message handlers: `handled` comes in true; leaving it false passes the message on to
    // HandleCustomMessage, the manager and the previous window procedure.
    virtual LRESULT HandleClose(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleSize(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleChar(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    // Loads and builds the skin; a skin that cannot be built ends the process with 1.
    virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    virtual LRESULT HandleMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    // The hook for the application's own messages.
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled);
    // The window's current style without a caption.
    virtual LONG WindowStyle();

    // The skin could not be built: the box and exit code 1; never returns.
    [[noreturn]] virtual void skinLoadFailed();

    CWindowManagerUI m_manager;

private:
    // False when the zip resource is missing or empty.
    bool useZipResource();
};

} // namespace DuiLib
