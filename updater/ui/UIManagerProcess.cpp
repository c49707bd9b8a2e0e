// The framework's process-wide settings: the module instance, the skin folder and the skin zip,
// shared by every window manager under one lock.
#include "UIManager.h"

#include "CodePage.h"
#include "ExecutableFile.h"
#include "UIManager_p.h"
#include "UIRender.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace DuiLib {

namespace {
// Atomic because it is read and written without ProcessLock().
std::atomic<HINSTANCE> moduleInstance {nullptr};
} // namespace

namespace managerdetail {
// Built on the first call, whichever source file makes it, so there is no dependence on the order
// of static initialisation. The reference gives no protection itself: the caller must hold
// ProcessLock() for as long as it uses it.
ProcessState &state()
{
    static ProcessState s;
    return s;
}
} // namespace managerdetail

using namespace managerdetail;

// Recursive because CSkinMarkup::LoadFromSkinFile holds it while calling getters such as
// ResourceFolder, which lock it again on the same thread.
std::recursive_mutex &CWindowManagerUI::ProcessLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Until an instance is set, the handle of the running executable stands in.
HINSTANCE CWindowManagerUI::GetModuleInstance()
{
    HINSTANCE instance = moduleInstance.load();
    return instance ? instance : GetModuleHandleW(nullptr);
}

void CWindowManagerUI::SetInstance(HINSTANCE instance)
{
    moduleInstance.store(instance);
}

HINSTANCE CWindowManagerUI::GetResourceModule()
{
    return GetModuleInstance();
}

// Empty until SetInstance has stored a handle, although the folder itself comes from the
// executable's path and not from that handle.
CUIString CWindowManagerUI::GetModuleFolder()
{
    if (!moduleInstance.load())
        return CUIString();
    // The path is UTF-8: a folder named in Chinese must come back as its characters.
    const std::wstring wide = platform::utf8ToWide(platform::executableFilePath());
    CUIString file(wide.c_str());
    const int slash = std::max(file.ReverseFind(L'\\'), file.ReverseFind(L'/'));
    return slash < 0 ? CUIString() : file.Left(slash + 1);
}

CUIString CWindowManagerUI::ResourceFolder()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().resourceFolder;
}

// The folder is stored with a trailing separator so that callers can append a file name directly:
// skin becomes skin\. An empty path stays empty, since a lone separator would point at the drive's
// root.
void CWindowManagerUI::SetResourceFolder(const wchar_t *path)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    CUIString &folder = state().resourceFolder;
    folder = path;
    if (!folder.IsEmpty()) {
        const wchar_t last = folder.GetAt(folder.GetLength() - 1);
        if (last != L'\\' && last != L'/')
            folder += L'\\';
    }
}

CUIString CWindowManagerUI::ResourceZipName()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zipName;
}

bool CWindowManagerUI::IsResourceZipOpen()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zipOpen;
}

// The lock is released on return, and the two setters below may close this archive. A caller must
// hold ProcessLock() itself while it uses the pointer.
UISkinArchive *CWindowManagerUI::ResourceZipArchive()
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    return state().zip;
}

void CWindowManagerUI::UseResourceZipMemory(const void *data, unsigned length)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    ProcessState &s = state();
    // The fixed name marks a memory archive as already in use, so a second call is ignored even if
    // it brings other data.
    if (s.zipName == L"membuffer")
        return;
    if (s.zip)
        CloseArchive(s.zip);
    s.zipName = L"membuffer";
    s.zipOpen = true;
    s.zip = OpenArchive(data, length);
}

// With keepOpen the archive is opened here, from the resource folder as set at this moment.
// Without it just the name is recorded, and CSkinMarkup::LoadFromSkinFile opens and closes the
// file for each load.
void CWindowManagerUI::UseResourceZipFile(const wchar_t *name, bool keepOpen)
{
    std::lock_guard<std::recursive_mutex> lock(ProcessLock());
    ProcessState &s = state();
    if (s.zipName == name && s.zipOpen == keepOpen)
        return;
    if (s.zip)
        CloseArchive(s.zip);
    // Reset at once, so the closed archive cannot be reached when keepOpen is false.
    s.zip = nullptr;
    s.zipName = name;
    s.zipOpen = keepOpen;
    if (keepOpen)
        s.zip = OpenArchive(platform::utf8ToWide(SkinFilePath((s.resourceFolder + s.zipName).GetData())).c_str());
}

void CWindowManagerUI::GetColorShift(short *hue, short *saturation, short *lightness)
{
    // The results are fixed values; a null pointer means the caller does not want that one.
    if (hue)
        *hue = 180;
    if (saturation)
        *saturation = 100;
    if (lightness)
        *lightness = 100;
}

} // namespace DuiLib
