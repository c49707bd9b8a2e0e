#include "UIManager.h"

#include <atomic>

namespace DuiLib {
namespace {
std::atomic<HINSTANCE> moduleInstance {nullptr};
}

HINSTANCE CWindowManagerUI::GetModuleInstance()
{
    HINSTANCE instance = moduleInstance.load();
    return instance ? instance : GetModuleHandleW(nullptr);
}

void CWindowManagerUI::SetInstance(HINSTANCE instance)
{
    moduleInstance.store(instance);
}

bool CWindowManagerUI::PreTranslate(MSG *)
{
    return false;
}

} // namespace DuiLib
