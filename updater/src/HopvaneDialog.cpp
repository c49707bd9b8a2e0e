/*
 * Shows the updater's progress and ends its run through the message loop. registerSkinResource has
 * to run before createMainWindow, because the base class loads the skin from that resource while
 * the window is being created. InitWindow then looks up the controls by name, and
 * HandleCustomMessage turns the worker's messages into status text, bar position, visibility or
 * the end of the run. Button clicks act on the download task whose id UM_TASK_ID stored in
 * m_taskId.
 */
#include "HopvaneDialog.h"

#include "CodePage.h"
#include "DownloadLibrary.h"
#include "GLog.h"
#include "GUtil.h"
#include "UIButton.h"
#include "UILabel.h"
#include "UIProgress.h"
#include "UpdaterMessages.h"
#include "UpdaterStrings.h"
#include "WinResource.h"

#include <cstddef>
#include <cstdlib>
#include <cwchar>

extern const unsigned char hopvaneSkinZip[];
extern const std::size_t hopvaneSkinZip_size;

namespace hopvane {

using namespace DuiLib;

void registerSkinResource()
{
    // The type "ZIPRES" and number 101 form the key of the resource; SkinResourceId gives the same
    // number and has to change along with it.
    platform::windows::registerResource(L"ZIPRES", MAKEINTRESOURCEW(101), hopvaneSkinZip, hopvaneSkinZip_size);
}

HopvaneDlg::HopvaneDlg(UpdateParams &params)
    : m_params(params)
{
}

LPCWSTR HopvaneDlg::WindowClassName() const
{
    return L"HopvaneDlg";
}

UINT HopvaneDlg::ClassStyle() const
{
    return CS_DBLCLKS;
}

CUIString HopvaneDlg::SkinFolder()
{
    return L"skin/";
}

CUIString HopvaneDlg::SkinFile()
{
    return L"main.xml";
}

UINT HopvaneDlg::SkinSourceKind() const
{
    return UISKIN_ZIPRESOURCE;
}

LPCWSTR HopvaneDlg::SkinResourceId()
{
    return MAKEINTRESOURCEW(101);
}

LRESULT HopvaneDlg::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    // createMainWindow asks for WS_OVERLAPPEDWINDOW, which includes the maximize box, so the bit
    // is cleared here before the base class sets the window up.
    SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(style) & ~WS_MAXIMIZEBOX));
    return WindowImplBase::OnCreate(message, wParam, lParam, handled);
}

void HopvaneDlg::InitWindow()
{
    if (CControlUI *title = m_manager.FindControl(L"lblTitle"))
        title->SetText(loadString(IDS_TITLE).c_str());
    const auto find = [this](const wchar_t *name) { return m_manager.FindControl(name); };
    // The casts are unchecked: a skin must give these names to controls of these types. A name it
    // lacks leaves a null pointer, which the uses below allow for.
    m_btnMinimize = static_cast<CButtonUI *>(find(L"btnMinimize"));
    m_btnClose = static_cast<CButtonUI *>(find(L"btnClose"));
    m_btnPause = static_cast<CButtonUI *>(find(L"btnPause"));
    m_btnStop = static_cast<CButtonUI *>(find(L"btnStop"));
    m_progress = static_cast<CProgressUI *>(find(L"dlProgress"));
    m_status = static_cast<CLabelUI *>(find(L"lblStatus"));
}

void HopvaneDlg::OnClick(UINotify &msg)
{
    CControlUI *sender = msg.pSender;
    // With a null sender turned away here, a button missing from the skin (also null) cannot match
    // in the comparisons below.
    if (!sender)
        return;
    if (sender == m_btnClose) {
        PostQuitMessage(0);
    } else if (sender == m_btnMinimize) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (sender == m_btnPause) {
        // The caption itself is the pause state: it flips between "Pause" and "Resume", and the
        // same GD_PauseTask call follows in both directions.
        m_btnPause->SetText(m_btnPause->GetText() == L"Pause" ? L"Resume" : L"Pause");
        GD_PauseTask(m_taskId);
    } else if (sender == m_btnStop) {
        if (m_btnStop->GetText() == L"Finish")
            PostQuitMessage(0);
        else
            GD_DeleteTask(m_taskId);
    }
}

void HopvaneDlg::setStatus(const std::wstring &text)
{
    if (m_status)
        m_status->SetText(text.c_str());
}

void HopvaneDlg::centreOnScreen()
{
    RECT rect;
    GetWindowRect(m_hWnd, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Half the screen less half the window: on a screen 1920 wide, a window of 400 starts at 960 -
    // 200 = 760.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
}

LRESULT HopvaneDlg::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled)
{
    // Cases that return leave handled true and end the processing here; those that break reach the
    // line that sets it to false, so the base class goes on with the message.
    handled = true;
    switch (message) {
    // lParam is compared with the statuses and download ends seen so far: once m_sentSeen is 2, a
    // message carrying 1 is dropped and one carrying 2 is shown.
    case UM_PROGRESS: {
        // Posted before the status shown now (a failure, the end of the download): out of date.
        if (lParam < LPARAM(m_sentSeen))
            return 0;
        if (m_progress)
            m_progress->SetValue(int(wParam));
        wchar_t text[128];
        // The loaded string serves as the format, so it has to take exactly one int.
        std::swprintf(text, 128, loadString(IDS_PROGRESS).c_str(), int(wParam));
        setStatus(text);
        return 0;
    }
    case UM_STATUS:
        // wParam has three meanings: 1 ends the run, 0 does nothing, and other values are a
        // pointer to text, which must stay valid until this message has been handled.
        if (wParam == 1) {
            PostQuitMessage(0);
        } else if (wParam != 0) {
            ++m_sentSeen;
            setStatus(reinterpret_cast<const wchar_t *>(wParam));
        }
        return 0;
    case UM_QUIT: PostQuitMessage(0); break;
    case UM_RUN_INSTALLER: setStatus(loadString(IDS_RUN_INSTALLER)); return 0;
    case UM_NO_UPDATE: PostQuitMessage(0); return 0;
    case UM_SHOW:
        // Cleared first, so that a later download error or missing file is no longer treated as
        // one in a hidden run, which quits.
        m_params.hide = false;
        ShowWindow(true, true);
        centreOnScreen();
        return 0;
    case UM_DOWNLOAD_ERROR:
        GLOG_ERROR(wParam);
        if (m_params.hide)
            PostQuitMessage(0);
        break;
    case UM_DOWNLOAD_DONE:
        // Counted like a status text, so a progress message posted earlier cannot pull the bar
        // back from 100.
        ++m_sentSeen;
        if (m_progress)
            m_progress->SetValue(100);
        setStatus(loadString(IDS_DOWNLOAD_DONE));
        return 0;
    case UM_TASK_ID: m_taskId = int(wParam); break;
    case UM_FILE_NOT_FOUND:
        if (m_params.hide)
            PostQuitMessage(0);
        setStatus(loadString(IDS_FILE_NOT_FOUND));
        return 0;
    default: break;
    }
    handled = false;
    return 0;
}

LRESULT HopvaneDlg::HandleDestroy(UINT, WPARAM, LPARAM, bool &handled)
{
    // Escape destroys the window; without it nothing could end the run.
    PostQuitMessage(0);
    handled = false;
    return 0;
}

void HopvaneDlg::OnLastMessage(HWND window)
{
    WindowImplBase::OnLastMessage(window);
    // The object was made with new and belongs to its window, so it goes with the window's last
    // message; nothing may touch it after this line.
    delete this;
}

void HopvaneDlg::skinLoadFailed()
{
    // A hidden run never interrupts the user: the failure goes to the log and the run ends as
    // every run of the updater does.
    if (m_params.hide) {
        GLOG_ERROR(platform::wideToGbk(SkinLoadFailedText()));
        // _Exit ends the process at once, without destructors or exit handlers, so the log entry
        // has to come first.
        std::_Exit(0);
    }
    WindowImplBase::skinLoadFailed();
}

HopvaneDlg *createMainWindow(bool show, UpdateParams &params)
{
    auto *dialog = new HopvaneDlg(params);
    // The skin gives the size; the window is centred right after.
    if (!dialog->Create(
            nullptr, loadString(IDS_TITLE).c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_NOACTIVATE, 0, 0, 0, 0)) {
        delete dialog;
        return nullptr;
    }
    dialog->CenterWindow();
    dialog->ShowWindow(show, show);
    return dialog;
}

} // namespace hopvane
