// The updater's worker: fetches and reads the update description, decides, reuses a verified
// package on disk or downloads it (MD5 checked by the library), then unpacks it, asks and starts
// the installer. It reaches the progress window only by window messages (UpdaterMessages.h).
// Created on the GUI thread; lives as long as any of its threads or the download needs it.
#pragma once

#include "DownloadFolder.h"
#include "DownloadLibrary.h"
#include "FailureTold.h"
#include "UpdateConfig.h"
#include "UpdateParams.h"
#include "WinUser.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CFileHandle;

namespace hopvane {

class GWorkThread : public std::enable_shared_from_this<GWorkThread>
{
public:
    static std::shared_ptr<GWorkThread> create(HWND window, UpdateParams &params);

    // Runs `workThread` on a thread of its own; false when it could not be started.
    bool start();
    // For a window that is gone: waits for `workThread` to end, then stops every download, so
    // no download calls into this worker afterwards. The package's ".tmp" and resume file stay
    // for the next run. Call on the thread that called start(), before letting the worker go.
    void stop();
    // The worker's body; returns 1 (description not downloaded), 2 (not readable, or a package
    // name that is no plain file name), 3 (no update due), 4 (package handed on or download
    // started) or 9 (saving or starting failed).
    int workThread();

    // Looks for `path` (a file of the download folder), then "stem(1).ext", "stem(2).ext", … and
    // stops at the first name nothing has (false, `path` set to it) or whose file's MD5 is
    // `expected` (true). A file that cannot be read, a link or a file not the user's own never
    // matches, nor does an empty `expected`.
    bool compareLocalFile(std::wstring &path, const std::wstring &expected) const;

    // Where an update goes when the description's folder is not safe: "Hopvane/<version>" in
    // the user's cache folder ($XDG_CACHE_HOME, else ~/.cache); UTF-8.
    static std::string privateDownloadFolder(const std::string &version);

    const std::wstring &packagePath() const { return m_packagePath; }
    const std::wstring &installerPath() const { return m_installerPath; }
    bool isZip() const { return m_isZip; }

private:
    GWorkThread(HWND window, UpdateParams &params);

    // Opens the download folder (made when missing) by the trusted-path rule, else the private
    // folder, logging both and why; false, the run ended, when neither can be used.
    bool openDownloadFolder(const std::wstring &wanted);
    bool saveConfigXml(const std::string &text, const std::wstring &path);
    // Opens the file to run when it is a regular file of the user's own in the download folder
    // that no one else may write: it is checked through this descriptor, then started by its path
    // in that folder, which only the user can change.
    bool openInstaller(CFileHandle &file) const;
    bool startDownload(const DOWNLOAD_PARAM &param);
    void fillDownloadParam(const UpdateConfig &config, DOWNLOAD_PARAM &param);
    static void onDownloadEvent(DOWNLOAD_SOFTWARE_INFO *info);
    void downloadEvent(const DOWNLOAD_SOFTWARE_INFO &info);
    // Unpacks, asks and starts the installer; never under the download library's lock.
    void downloadFinished();
    bool confirmInstall();
    // Ends the run for a failure: error entry, UM_STATUS (1, 116); once.
    void fail(const std::string &reason);
    // Tells the user why the offered update cannot be downloaded or installed (text in plain
    // words, naming the folder or package and what to do): the window's status, and the warning
    // box in a visible run (the user asked), after the user said 是 to the install question, and
    // otherwise once per offered version and cause (FailureTold.h). The first reason of a run is
    // the one told. Call before fail(), on a thread that may wait.
    void tell(const std::wstring &text, FailureCause cause);
    void runAside(void (GWorkThread::*step)());
    void downloadFailed();

    void post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // UM_PROGRESS, lParam the number of messages sent so far (UpdaterMessages.h).
    void postProgress(int percent);

    HWND m_window;
    UpdateParams &m_params;
    // Opened once per run; every file of the update is found relative to it.
    std::shared_ptr<CDownloadFolder> m_folder;
    std::wstring m_offeredVersion; // the description's "ProductVersion"
    std::wstring m_packagePath;
    std::wstring m_installerPath;
    bool m_isZip = false;
    // A zip described without "zipmd5": its file to run must have this digest ("filemd5") once
    // unpacked. Set before the download starts.
    std::wstring m_unpackedMd5;
    std::atomic<bool> m_verified {false};
    std::atomic<bool> m_finished {false};
    std::atomic<bool> m_failed {false};
    std::atomic<bool> m_told {false};
    std::atomic<bool> m_answered {false}; // the user said 是 to the install question
    std::atomic<int> m_failedState {0};
    std::atomic<int> m_failedWriteError {0};
    std::atomic<unsigned> m_sent {0};
    std::atomic<bool> m_closing {false};
    std::atomic<bool> m_running {false}; // the thread of start() runs
    std::atomic<std::uint32_t> m_stopper {0}; // the thread waiting in stop()
};

} // namespace hopvane
