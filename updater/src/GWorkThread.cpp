#include "GWorkThread.h"

#include "CodePage.h"
#include "FailureTold.h"
#include "FileHandle.h"
#include "GLog.h"
#include "GUtil.h"
#include "GZip.h"
#include "InstallerStart.h"
#include "MD5Checksum.h"
#include "PlainName.h"
#include "ShowMessageBox.h"
#include "ThreadMessages.h"
#include "TrustedFolder.h"
#include "UpdaterMessages.h"
#include "UpdaterStrings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace hopvane {
using platform::RefusalCause;
namespace {
std::string gbk(const wchar_t *text)
{
    return toNarrow(text);
}

std::wstring nameOf(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string logText(const std::string &utf8)
{
    return toNarrow(platform::utf8ToWide(utf8));
}

std::wstring quoted(const std::wstring &path)
{
    return L"“" + path + L"”";
}

// What the user does about a package that cannot be installed. The program has no command to
// check for updates: its next start checks again, and downloads a package that is gone.
const wchar_t *const kRemovePackage = L"请删除这个更新包；程序下次启动时会重新下载它。";
const wchar_t *const kNextStartRetries = L"程序下次启动时会再试。";

// Why neither the description's download folder nor the private one can take the update, and
// what the user can do, in the user's words. The reasons name the part of each path at fault.
std::wstring noFolderText(const std::wstring &version, const std::string &folder, const std::string &refusal,
    RefusalCause cause, const std::string &fallback, const std::string &fallbackRefusal, RefusalCause fallbackCause)
{
    const auto because = [](const std::string &reason) {
        return reason.empty() ? std::wstring() : L"，因为" + platform::utf8ToWide(reason);
    };
    std::wstring text = L"不能下载版本 " + version + L" 的更新：下载文件夹" + quoted(platform::utf8ToWide(folder))
        + L"不能使用" + because(refusal) + L"；";
    if (fallback.empty())
        text += L"也找不到当前用户的主文件夹，无法改用备用文件夹。";
    else
        text += L"备用文件夹" + quoted(platform::utf8ToWide(fallback)) + L"也不能使用" + because(fallbackRefusal)
            + L"。";
    // The advice fits the cause: who owns a folder is not changed by who may write it.
    const bool owner = cause == RefusalCause::Owner || fallbackCause == RefusalCause::Owner;
    const bool other = cause == RefusalCause::Other || fallbackCause == RefusalCause::Other;
    if (owner)
        text += L"文件夹属于其他用户时，请联系管理员把它改为当前用户所有，或者删除它（程序会重新创建）。";
    if (other || !owner)
        text += L"请让其中一个文件夹和它的各级上级文件夹不能被其他用户写入或改动（不能更改时请联系管理员）。";
    return text + kNextStartRetries;
}

// Why the installer did not start and what the user can do, by what its start met.
std::wstring notStartedText(const std::wstring &installer, const StartFailure &failure)
{
    const std::wstring folder = installer.substr(0, installer.find_last_of(L'/'));
    const std::wstring log = L"（原因见更新日志" + quoted(platform::utf8ToWide(logFilePath())) + L"）";
    const std::wstring head = L"安装程序" + quoted(installer);
    switch (failure.cause) {
    case StartRefusal::NoExecFileSystem:
        return head + L"所在的文件系统不允许运行程序（挂载时设了 noexec），更新没有安装。请把文件夹" + quoted(folder)
            + L"复制到允许运行程序的文件夹（例如主文件夹）中，再运行其中的安装程序；或者请管理员允许在这个文件系统上"
              L"运行程序，"
            + kNextStartRetries;
    case StartRefusal::MissingInterpreter:
        return head + L"要由" + quoted(failure.detail) + L"运行，这个系统上没有这个程序，更新没有安装。请安装这个程序"
            + L"（不能安装时请联系管理员），" + kNextStartRetries
            + L"这个系统不能安装它时，请联系软件提供方，索取适用于这个系统的安装程序。";
    case StartRefusal::NotExecutable:
        return head + L"没有运行权限，它所在的文件系统也不允许给它加上，更新没有安装。请把文件夹" + quoted(folder)
            + L"复制到可以写入的文件夹（例如主文件夹）中，给其中的安装程序加上运行权限后运行它；或者请管理员让这个"
              L"文件系统可以写入，"
            + kNextStartRetries;
    case StartRefusal::OtherSystem:
        return head + failure.detail + L"，无法在这个系统上启动，更新没有安装" + log
            + L"。请联系软件提供方，索取适用于这个系统的安装程序。";
    default: break;
    }
    return head + L"无法启动，更新没有安装" + log + L"。" + kNextStartRetries + L"仍然如此时请联系软件提供方。";
}
} // namespace

std::shared_ptr<GWorkThread> GWorkThread::create(HWND window, UpdateParams &params)
{
    return std::shared_ptr<GWorkThread>(new GWorkThread(window, params));
}

GWorkThread::GWorkThread(HWND window, UpdateParams &params)
    : m_window(window)
    , m_params(params)
{
}

void GWorkThread::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageW(m_window, message, wParam, lParam);
}

void GWorkThread::send(UINT message, WPARAM wParam, LPARAM lParam)
{
    ++m_sent;
    SendMessageW(m_window, message, wParam, lParam);
}

void GWorkThread::postProgress(int percent)
{
    // A sent status overtakes what was posted before it: the count of sends tells the window
    // which reports are older than the status it shows.
    post(UM_PROGRESS, WPARAM(percent), LPARAM(m_sent.load()));
}

bool GWorkThread::start()
{
    m_running = true;
    try {
        std::thread([self = shared_from_this()] {
            self->workThread();
            self->m_running = false;
            if (const std::uint32_t stopper = self->m_stopper)
                platform::wakeThread(stopper);
        }).detach();
    } catch (const std::system_error &) {
        m_running = false;
        return false;
    }
    return true;
}

void GWorkThread::stop()
{
    m_closing = true;
    // The run may be sending to a window of this thread: its messages are served meanwhile.
    // A download created by the run must exist before it can be stopped below.
    platform::ensureMessageQueue();
    m_stopper = platform::currentThreadId();
    platform::serveSentUntil([this] { return !m_running; });
    // Waits for a notification pass in progress; the callback holds only our raw pointer.
    GD_DeleteAllTask();
}

void GWorkThread::runAside(void (GWorkThread::*step)())
{
    // The download callback holds the library's lock: what may wait (a box, unpacking, a
    // sent message) runs on a thread of its own.
    std::thread([self = shared_from_this(), step] { ((*self).*step)(); }).detach();
}

int GWorkThread::workThread()
{
    const bool serviceForm = m_params.appId == 5;
    const std::wstring url = serviceForm ? buildConfigUrl(m_params) : buildPlainConfigUrl(m_params);
    std::string text;
    if (!GD_DownloadTextFile(url, text)) {
        GLOG_ERROR(gbk(L"下载config.xml失败"));
        GLOG_ERROR(toNarrow(url));
        post(UM_STATUS, 1, IDS_CONFIG_UNAVAILABLE);
        return 1;
    }
    GLOG(toNarrow(url));
    GLOG(text);
    GLOG(gbk(L"成功下载了conf.xml"));

    UpdateConfig config;
    if (!parseConfigXml(text, config, m_params)) {
        GLOG_ERROR(gbk(L"解析config.xml失败"));
        post(UM_STATUS, 1, IDS_PARSE_FAILED);
        return 2;
    }
    GLOG(gbk(L"成功解析了conf.xml"));
    m_offeredVersion = config.productVersion;
    // Both names become file names in the download folder: a name that could reach elsewhere
    // makes the description unusable. An empty LocalName is the zip case handled after unpacking.
    if (!names::isPlainName(config.pack.webName)
        || (!config.pack.localName.empty() && !names::isPlainName(config.pack.localName))) {
        GLOG_ERROR("WebName or LocalName is no plain file name: " << toNarrow(config.pack.webName) << " / "
                                                                  << toNarrow(config.pack.localName));
        post(UM_STATUS, 1, IDS_PARSE_FAILED);
        return 2;
    }

    if (serviceForm && !compareVersion(m_params.version, config.productVersion)) {
        GLOG(gbk(L"不需要更新"));
        post(UM_NO_UPDATE);
        return 3;
    }
    if (!m_params.hide)
        post(UM_SHOW);

    DOWNLOAD_PARAM param;
    fillDownloadParam(config, param);
    if (!openDownloadFolder(expandEnvironment(config.downloadPath)))
        return 9;
    const std::wstring folder = platform::utf8ToWide(m_folder->Path());
    std::wstring filePath = folder;
    const std::wstring savePath = folder + L"/config.xml";
    m_isZip = endsWith(config.pack.webName, L".zip", true);
    if (!endsWith(filePath, L"/", false) && !endsWith(filePath, L"\\", false))
        filePath += L'/';
    std::wstring expected;
    if (m_isZip) {
        m_installerPath = filePath + config.pack.localName;
        filePath += config.pack.webName;
        expected = config.pack.zipMd5;
        // Without a digest of the package, what it unpacks is checked before it runs.
        if (expected.empty())
            m_unpackedMd5 = config.pack.fileMd5;
    } else {
        filePath += config.pack.webName;
        m_installerPath = filePath;
        expected = config.pack.fileMd5;
    }
    const bool onDisk = compareLocalFile(filePath, expected);
    m_packagePath = filePath;
    if (!m_isZip)
        m_installerPath = m_packagePath;
    param.filePath = filePath;
    // The library checks the download against the description's digest: nothing unverified runs.
    param.md5 = expected;

    if (onDisk) {
        m_verified = true;
        postProgress(100);
        downloadFinished();
        return 4;
    }
    const std::wstring status = loadString(IDS_DOWNLOAD_START);
    send(UM_STATUS, WPARAM(status.c_str()));
    GLOG_DOWNLOAD(toNarrow(filePath));

    if (serviceForm && !saveConfigXml(text, savePath))
        return 9;
    if (!startDownload(param))
        return 9;
    return 4;
}

void GWorkThread::fillDownloadParam(const UpdateConfig &config, DOWNLOAD_PARAM &param)
{
    param.url = config.uri + config.pack.webName;
    param.filePath = config.downloadPath;
    // Segments let a killed run resume from the resume file.
    param.allowSegments = true;
    param.segmentCount = 4;
    param.userData = std::uintptr_t(this);
    param.callback = &GWorkThread::onDownloadEvent;
}

std::string GWorkThread::privateDownloadFolder(const std::string &version)
{
    std::string cache;
    if (const char *xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        cache = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *account = ::getpwuid(::geteuid());
            home = account ? account->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return {};
        cache = std::string(home) + "/.cache";
    }
    return cache + "/Hopvane/" + version;
}

bool GWorkThread::openDownloadFolder(const std::wstring &wanted)
{
    std::string path = platform::wideToUtf8(wanted);
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string refusal;
    RefusalCause cause = RefusalCause::None;
    m_folder = CDownloadFolder::Open(path, true, &refusal, &cause);
    if (!m_folder) {
        // Another account could turn the folder's files into the user's own elsewhere: the
        // update goes into a folder nobody else can reach instead.
        const std::string fallback = privateDownloadFolder(path.substr(path.rfind('/') + 1));
        std::string fallbackRefusal;
        RefusalCause fallbackCause = RefusalCause::None;
        if (!fallback.empty())
            m_folder = CDownloadFolder::Open(fallback, true, &fallbackRefusal, &fallbackCause);
        if (!m_folder) {
            const std::string reason = "the download folder " + path + " is not safe (" + refusal + "), nor is "
                + (fallback.empty() ? "a private one: no home folder" : fallback + " (" + fallbackRefusal + ")");
            tell(noFolderText(m_offeredVersion, path, refusal, cause, fallback, fallbackRefusal, fallbackCause),
                FailureCause::NoFolder);
            fail(logText(reason));
            return false;
        }
        GLOG_WARNING(logText("the download folder " + path + " is not safe (" + refusal + "); the update goes into "
            + fallback + " instead"));
    }
    runDownloadStepHook(DownloadStep::FolderOpened);
    return true;
}

bool GWorkThread::compareLocalFile(std::wstring &path, const std::wstring &expected) const
{
    const std::wstring extension = extensionOf(path);
    const std::wstring stem = path.substr(0, path.size() - extension.size());
    GLOG(gbk(L"比对文件"));
    GLOG(toNarrow(path));
    std::wstring candidate = path;
    for (int counter = 1; m_folder->Exists(platform::wideToUtf8(nameOf(candidate))); ++counter) {
        CFileHandle file;
        // Only a file of the user's own that no one else may write is reused: one others could
        // have changed since it was checked last is passed over as a foreign file.
        const bool own = file.OpenIn(
            m_folder, platform::wideToUtf8(nameOf(candidate)), CFileHandle::GENERIC_READ, CFileHandle::OPEN_EXISTING);
        if (!own)
            GLOG(toNarrow(candidate) << " is no file of this user's own that only this user may write");
        if (!expected.empty() && own) {
            std::wstring digest = platform::utf8ToWide(CMD5Checksum().DigestHandle(file));
            std::wstring wanted = expected;
            toLowerInPlace(wanted);
            if (digest == wanted) {
                path = candidate;
                return true;
            }
        }
        GLOG(toNarrow(candidate));
        GLOG(toNarrow(expected) << gbk(L"，MD5不匹配"));
        candidate = stem + L'(' + std::to_wstring(counter) + L')' + extension;
    }
    path = candidate;
    return false;
}

bool GWorkThread::saveConfigXml(const std::string &text, const std::wstring &path)
{
    GLOG_DOWNLOAD(toNarrow(path));
    GLOG(gbk(L"开始存储xml"));
    if (m_folder->WriteWhole("config.xml", text)) {
        runDownloadStepHook(DownloadStep::ConfigWritten);
        return true;
    }
    GLOG(gbk(L"写入xml失败！"));
    post(UM_DOWNLOAD_ERROR, 100);
    post(UM_STATUS, 1, IDS_SAVE_FAILED);
    return false;
}

bool GWorkThread::openInstaller(CFileHandle &file) const
{
    return m_folder
        && file.OpenIn(m_folder, platform::wideToUtf8(nameOf(m_installerPath)), CFileHandle::GENERIC_READ,
            CFileHandle::OPEN_EXISTING);
}

bool GWorkThread::startDownload(const DOWNLOAD_PARAM &param)
{
    GLOG(gbk(L"开始下载更新"));
    GLOG(toNarrow(param.url));
    if (!startsWith(param.url, L"http", true)) {
        GLOG(gbk(L"错误的协议开头"));
        fail(gbk(L"错误的协议开头"));
        return false;
    }
    const DOWNLOAD_SOFTWARE_INFO info = GD_CreateTask(param);
    if (info.state == DOWNLOAD_CREATED) {
        post(UM_TASK_ID, WPARAM(info.taskId));
        return true;
    }
    if (info.state == DOWNLOAD_NOT_FOUND) {
        GLOG(gbk(L"无法找到更新文件"));
        GLOG(toNarrow(param.url));
        tell(L"不能下载版本 " + m_offeredVersion + L" 的更新：更新服务器上没有更新包" + quoted(param.url)
                + L"，没有安装。" + kNextStartRetries + L"仍然如此时请联系软件提供方。",
            FailureCause::PackageMissing);
        post(UM_FILE_NOT_FOUND);
        return false;
    }
    post(UM_DOWNLOAD_ERROR, WPARAM(info.state));
    post(UM_STATUS, 1, IDS_UNKNOWN_ERROR);
    return false;
}

void GWorkThread::onDownloadEvent(DOWNLOAD_SOFTWARE_INFO *info)
{
    if (info && info->userData)
        reinterpret_cast<GWorkThread *>(info->userData)->downloadEvent(*info);
}

void GWorkThread::downloadEvent(const DOWNLOAD_SOFTWARE_INFO &info)
{
    if (m_closing)
        return;
    switch (info.state) {
    case DOWNLOAD_NONE:
    case DOWNLOAD_MD5_CHECKING: return;
    case DOWNLOAD_MD5_OK: m_verified = true; return;
    case DOWNLOAD_RUNNING: postProgress(int(info.percent)); return;
    case DOWNLOAD_FINISHED:
        if (!m_verified && m_unpackedMd5.empty()) {
            fail("download finished without a verified MD5");
            return;
        }
        if (m_finished.exchange(true))
            return;
        forgetDownloadCut();
        postProgress(100);
        runAside(&GWorkThread::downloadFinished);
        return;
    default:
        // The library reports a failed check twice; the run ends on the first report.
        m_failedWriteError = info.writeError;
        if (m_failedState.exchange(info.state) != 0)
            return;
        runAside(&GWorkThread::downloadFailed);
        return;
    }
}

void GWorkThread::downloadFailed()
{
    char text[96];
    std::snprintf(text, sizeof text, "Hopvane has encounterd an error : %u", unsigned(m_failedState.load()));
    GLOG_ERROR(text);
    // A download that could not be written says why: retrying does not help a full disk.
    std::wstring shown = toWide(text);
    if (const int error = m_failedWriteError) {
        const std::wstring reason = error == ENOSPC ? L"磁盘空间不足，更新文件无法写入" : L"更新文件无法写入";
        GLOG_ERROR(gbk(reason.c_str()) + ": " + std::strerror(error));
        shown += L"\n" + reason;
    }
    const int state = m_failedState;
    if (state == DOWNLOAD_MD5_FAILED) {
        // Downloaded whole but not what the description promised: nothing of it runs.
        tell(shown + L"\n下载的更新包" + quoted(m_packagePath)
                + L"与更新说明中的校验值不符，可能在下载时损坏，没有安装。程序下次启动时会重新下载它；"
                  L"仍然如此时请联系软件提供方。",
            FailureCause::DownloadMismatch);
    } else if (m_failedWriteError) {
        tell(shown + L"\n更新包" + quoted(m_packagePath) + L"没有下载完，没有安装。请在它所在的磁盘上腾出空间"
                + L"或确认可以写入；程序下次启动时会接着下载。",
            FailureCause::DownloadUnwritten);
    } else if (state == DOWNLOAD_INTERRUPTED) {
        // The network cut the download: the next start tries again without a word, and only a
        // second cut in a row is worth interrupting the user for. A run the user started says it.
        const bool again = downloadCutBefore(m_offeredVersion);
        rememberDownloadCut(m_offeredVersion);
        if (!m_params.hide || again) {
            tell(shown + L"\n更新包" + quoted(m_packagePath)
                    + L"没有下载完：与更新服务器的连接中断了，没有安装。请检查网络连接；程序下次启动时会重新下载它。",
                FailureCause::DownloadCut);
        } else {
            GLOG("the download was cut; the next start tries again");
        }
    } else if (!m_params.hide) {
        showMessageBox(nullptr, shown, loadString(IDS_TITLE), MB_ICONWARNING | MB_OK);
    }
    if (state == DOWNLOAD_INTERRUPTED || state == DOWNLOAD_MD5_FAILED)
        fail(text);
    else
        m_failedState = 0;
}

void GWorkThread::tell(const std::wstring &text, FailureCause cause)
{
    if (m_told.exchange(true))
        return;
    send(UM_STATUS, WPARAM(text.c_str()));
    GLOG(toNarrow(text));
    // The program starts the updater hidden at every start: each cause of a version's failure is
    // told once there. A run the user started (visible) asked for updates and is told every time,
    // and so is a user who answered the install question: whatever was told before, the answer
    // waits for an installation.
    const bool answered = m_answered;
    if (m_params.hide && !answered && failureToldOf(m_offeredVersion, cause)) {
        GLOG("the user was told of this version's failure before");
        return;
    }
    showMessageBox(nullptr, text, loadString(IDS_TITLE), MB_ICONWARNING | MB_OK);
    if (!answered)
        rememberFailureTold(m_offeredVersion, cause);
}

void GWorkThread::fail(const std::string &reason)
{
    if (m_failed.exchange(true))
        return;
    GLOG_ERROR(reason);
    post(UM_STATUS, 1, IDS_UNKNOWN_ERROR);
}

void GWorkThread::downloadFinished()
{
    send(UM_DOWNLOAD_DONE, WPARAM(&m_packagePath));
    GLOG(gbk(L"下载完成"));
    if (m_isZip) {
        GLOG(gbk(L"开始解压缩"));
        const std::wstring status = loadString(IDS_UNZIP);
        send(UM_STATUS, WPARAM(status.c_str()));
        bool unpacked = false;
        bool isZip = true;
        std::wstring refusal;
        std::wstring folderRefusal;
        std::wstring folder;
        try {
            GZip zip(m_packagePath);
            unpacked = zip.unzipFile();
            refusal = zip.refusal();
            folderRefusal = zip.folderRefusal();
            folder = zip.folder();
        } catch (const std::runtime_error &error) {
            GLOG_WARNING(error.what());
            isZip = false;
        }
        const std::wstring advice = kRemovePackage;
        if (!isZip) {
            tell(L"更新包" + quoted(m_packagePath) + L"不是可以解压的压缩包，没有安装。" + advice,
                FailureCause::NotAZip);
        } else if (!refusal.empty()) {
            // A damaged package: nothing of it runs, and the user learns why.
            tell(L"更新包已损坏，不能安装。\n" + refusal + L"\n更新包" + quoted(m_packagePath) + L"没有安装。" + advice,
                FailureCause::Damaged);
        } else if (!folderRefusal.empty()) {
            // The download folder cannot take the update (not the user's own, or a left update
            // there cannot be ended): the reason says which folder and what to do.
            tell(L"不能安装更新。\n" + folderRefusal, FailureCause::FolderRefused);
        } else if (!unpacked) {
            // A file of the package that cannot take its place (its folder not in the package, a
            // folder in the way, a full disk): the log names it.
            tell(L"更新包" + quoted(m_packagePath) + L"不能完整地解压到文件夹" + quoted(folder)
                    + L"，没有安装（原因见更新日志" + quoted(platform::utf8ToWide(logFilePath()))
                    + L"）。请确认这个文件夹可以写入、磁盘空间足够；" + kNextStartRetries + L"仍然如此时" + advice,
                FailureCause::NotUnpacked);
        }
        if (!unpacked) {
            GLOG_WARNING(gbk(L"解压缩失败"));
            fail(gbk(L"解压缩失败"));
            return;
        }
        if (endsWith(m_installerPath, L"/", false)) {
            // The description names no file to run: the folder is no installer.
            GLOG_WARNING("LocalName is missing, no installer to start");
            tell(L"更新说明没有指明更新包" + quoted(m_packagePath) + L"中要运行的安装程序，没有安装。"
                    + kNextStartRetries + L"仍然如此时请联系软件提供方。",
                FailureCause::NoInstallerNamed);
            fail("LocalName is missing, no installer to start");
            return;
        }
    }
    // Only a file of the user's own in the folder opened for this run starts: it is hashed through
    // this descriptor, then started by its path there (only the user can change that folder), so
    // that it finds the files beside it as when the user starts it by hand.
    CFileHandle installer;
    if (!openInstaller(installer)) {
        if (!m_folder->Exists(platform::wideToUtf8(nameOf(m_installerPath)))) {
            // The description names a file the package does not hold.
            GLOG_WARNING(toNarrow(m_installerPath) << " is not in the package");
            tell(L"更新包" + quoted(m_packagePath) + L"中没有更新说明指明的安装程序" + quoted(nameOf(m_installerPath))
                    + L"，没有安装。请联系软件提供方。",
                FailureCause::InstallerMissing);
            fail("the file to run is not in the package");
            return;
        }
        GLOG_WARNING(toNarrow(m_installerPath) << " is not a file of this user's own in the download folder");
        tell(L"要运行的安装程序" + quoted(m_installerPath)
                + L"不是当前用户自己的文件，或者其他用户可以改动它，没有运行。请删除它；程序下次启动时会重新解压更新包"
                  L"。",
            FailureCause::InstallerNotOwn);
        fail("the file to run is not a file of this user's own in the download folder");
        return;
    }
    if (m_isZip && !m_unpackedMd5.empty()) {
        std::wstring wanted = m_unpackedMd5;
        toLowerInPlace(wanted);
        if (platform::utf8ToWide(CMD5Checksum().DigestHandle(installer)) != wanted) {
            GLOG_WARNING(toNarrow(m_installerPath) << gbk(L"，MD5不匹配"));
            tell(L"更新包" + quoted(m_packagePath) + L"中的安装程序" + quoted(m_installerPath)
                    + L"与更新说明中的校验值不符，没有安装。" + kRemovePackage,
                FailureCause::InstallerMismatch);
            fail("the unpacked installer does not match filemd5");
            return;
        }
    }
    runDownloadStepHook(DownloadStep::InstallerChecked);
    if (!confirmInstall())
        return;
    std::wstring extension = extensionOf(m_installerPath);
    toLowerInPlace(extension);
    GLOG(gbk(L"开始运行更新安装程序"));
    post(UM_RUN_INSTALLER);
    bool started = false;
    StartFailure failure;
    if (extension == L".exe") {
        started = runExe(m_installerPath, installer.Fd(), &failure);
    } else if (extension == L".msi") {
        started = runMsi(m_installerPath, installer.Fd());
    } else {
        GLOG_WARNING("unsupported file type, try to run it without warranty!");
        started = runFile(m_installerPath, installer.Fd(), &failure);
    }
    if (!started) {
        // The user said 是 to the question: nothing happening must not look like an installation.
        if (extension == L".msi") {
            tell(L"安装程序" + quoted(m_installerPath)
                    + L"是安装程序数据库（.msi），这个系统没有运行它的程序（msiexec），更新没有安装。"
                      L"请联系软件提供方，索取适用于这个系统的安装程序。",
                FailureCause::InstallerNotStarted);
        } else {
            tell(notStartedText(m_installerPath, failure), FailureCause::InstallerNotStarted);
        }
        fail("the installer did not start");
        return;
    }
    GLOG(gbk(L"已经开始安装"));
    post(UM_NO_UPDATE);
}

bool GWorkThread::confirmInstall()
{
    const int answer
        = showMessageBox(m_window, loadString(IDS_INSTALL_QUESTION), loadString(IDS_TITLE), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        m_answered = true;
        return true;
    }
    GLOG(gbk(L"用户取消了安装"));
    post(UM_QUIT);
    return false;
}

} // namespace hopvane
