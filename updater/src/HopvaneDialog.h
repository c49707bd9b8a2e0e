// The updater's progress window: built from "main.xml" in the skin zip compiled into the
// program, hidden until the worker says an update is due, driven by the worker's messages
// (UpdaterMessages.h). Lives on the GUI thread; closing or destroying it ends the run.
#pragma once

#include "UIWindowImplBase.h"
#include "UpdateParams.h"

namespace DuiLib {
class CButtonUI;
class CLabelUI;
class CProgressUI;
} // namespace DuiLib

namespace hopvane {

class HopvaneDlg : public DuiLib::WindowImplBase
{
public:
    explicit HopvaneDlg(UpdateParams &params);

    void InitWindow() override;
    void OnClick(DuiLib::UINotify &msg) override;
    int taskId() const { return m_taskId; }

protected:
    LPCWSTR WindowClassName() const override;
    UINT ClassStyle() const override;
    DuiLib::CUIString SkinFolder() override;
    DuiLib::CUIString SkinFile() override;
    UINT SkinSourceKind() const override;
    LPCWSTR SkinResourceId() override;
    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;
    LRESULT HandleDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;
    void OnLastMessage(HWND window) override;
    [[noreturn]] void skinLoadFailed() override;

private:
    void setStatus(const std::wstring &text);
    void centreOnScreen();

    UpdateParams &m_params;
    DuiLib::CButtonUI *m_btnMinimize = nullptr;
    DuiLib::CButtonUI *m_btnClose = nullptr;
    DuiLib::CButtonUI *m_btnPause = nullptr;
    DuiLib::CButtonUI *m_btnStop = nullptr;
    DuiLib::CProgressUI *m_progress = nullptr;
    DuiLib::CLabelUI *m_status = nullptr;
    int m_taskId = -1;
    // Status texts and download ends the worker sent, the messages UM_PROGRESS counts.
    unsigned m_sentSeen = 0;
};

// Creates the progress window (deleted with its window) and shows or hides it.
HopvaneDlg *createMainWindow(bool show, UpdateParams &params = updateParams());

// The skin zip compiled into the program, registered as resource "ZIPRES" 101.
void registerSkinResource();

} // namespace hopvane
