// The program Hopvane: the updater the main program starts, detached, at every launch. Reads its
// command line, makes sure it runs once (or says why it cannot), checks that the update service answers, then lets the
// worker update while the progress window's message loop runs. Always exits with 0.
#include "CodePage.h"
#include "CommandLine.h"
#include "GLog.h"
#include "GUtil.h"
#include "GWorkThread.h"
#include "GZip.h"
#include "HopvaneDialog.h"
#include "LockRefusal.h"
#include "NamedMutex.h"
#include "NetworkCheck.h"
#include "ShowMessageBox.h"
#include "StandardStreams.h"
#include "UpdateParams.h"
#include "UpdaterStrings.h"
#include "WindowPresenter.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// The download library's connectivity probe goes where the update service is.
void probeUpdateService(const std::wstring &serverUrl)
{
    if (std::getenv("YDK_CONNECTIVITY_PROBE"))
        return;
    std::string url = platform::wideToUtf8(serverUrl);
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return;
    std::string host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (host.empty())
        return;
    if (host.find(':') == std::string::npos || host.back() == ']')
        host += url.compare(0, 5, "https") == 0 ? ":443" : ":80";
    setenv("YDK_CONNECTIVITY_PROBE", host.c_str(), 1);
}

int runUpdater(const std::wstring &commandLine)
{
    using namespace hopvane;
    const std::wstring title = loadString(IDS_TITLE);
    GLOG(toNarrow(commandLine));

    const CommandLine options(commandLine);
    if (options.count() == 0 || options.has(L"-help")) {
        std::fputs(usageText().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    UpdateParams &params = updateParams();
    parseCommandLine(options, params);

    // A second run would download into the same files as the first.
    if (platform::NamedMutex::exists(L"Hopvane")) {
        GLOG_WARNING("Hopvane is already running");
        return 0;
    }
    platform::NamedMutex mutex;
    if (!mutex.create(L"Hopvane")) {
        // No folder takes the lock: the run ends, and every run would end so until the user acts.
        const std::wstring text = noLockText(mutex.attempts());
        GLOG_WARNING("Failed to create mutex");
        GLOG(toNarrow(text));
        // The box reads its skin from the zip the progress window selects.
        registerSkinResource();
        HopvaneDlg *window = createMainWindow(false, params);
        showMessageBox(nullptr, text, title, MB_ICONWARNING | MB_OK);
        if (window && IsWindow(window->GetWindowHandle()))
            DestroyWindow(window->GetWindowHandle());
        return 0;
    }
    // An update a killed run was putting in place is finished or undone before anything else
    // runs in its folder.
    recoverInterruptedUnpackings();
    probeUpdateService(params.serverUrl);

    registerSkinResource();
    HopvaneDlg *window = createMainWindow(false, params);
    if (!window)
        return 0;
    const HWND handle = window->GetWindowHandle();

    if (!checkNetworkState(params.serverUrl)) {
        if (!params.hide)
            showMessageBox(nullptr, loadString(IDS_SERVER_UNREACHABLE), title, MB_ICONERROR | MB_OK);
        GLOG_ERROR(toNarrow(L"无法访问XML服务器"));
    } else {
        // The worker's threads keep it alive; the run ends with the window's quit message. The
        // download calls back into the worker, so it is stopped before the worker may go.
        std::shared_ptr<GWorkThread> worker = GWorkThread::create(handle, params);
        if (worker->start()) {
            DuiLib::CWindowManagerUI::MessageLoop();
            worker->stop();
        }
    }
    if (IsWindow(handle))
        DestroyWindow(handle);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // Started with them closed, the log or a connection would take standard output, and the
    // installer would inherit it.
    platform::claimStandardStreams();
    // A display shows the windows; without one the run goes on offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::unique_ptr<platform::windows::WindowPresenter> presenter;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        presenter.reset(new platform::windows::WindowPresenter);
    hopvane::registerUpdaterStrings();
    return runUpdater(hopvane::joinArguments(argc, argv));
}
