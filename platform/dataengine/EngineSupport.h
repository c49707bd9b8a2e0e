// Helpers shared by the engine's objects: texts across the interfaces, error reports, and
// the reference count every object carries.
#pragma once

#include "ErrorInfo.h"
#include "OleString.h"

#include <QString>

#include <atomic>

namespace dataengine {

inline QString fromBstr(const BSTR text)
{
    return text ? QString::fromUtf16(text, int(SysStringLen(text))) : QString();
}

inline BSTR toBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

// Sets the thread's error information and returns the code, for `return fail(...)`.
inline HRESULT fail(HRESULT code, const QString &description)
{
    setErrorDescription(reinterpret_cast<const OLECHAR *>(description.utf16()));
    return code;
}

class RefCount
{
public:
    ULONG add() { return ++m_refs; }
    ULONG release() { return --m_refs; }

private:
    std::atomic<ULONG> m_refs {1};
};

} // namespace dataengine
