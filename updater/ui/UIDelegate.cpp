/*
 * Keeps a list of bound member functions and calls them in order when an event fires. A delegate
 * is identified by its object pointer plus the bytes of its function pointer, which SameTarget
 * compares for both adding and removing. The source stores heap copies made by Clone and deletes
 * them itself, so callers may pass temporaries.
 */
#include "UIDelegate.h"

#include <cstring>

namespace DuiLib {

CDelegateBase::CDelegateBase(void *object, const void *function, std::size_t functionSize)
    : m_pObject(object)
    , m_functionSize(functionSize < sizeof(m_function) ? functionSize : sizeof(m_function))
{
    std::memset(m_function, 0, sizeof(m_function));
    std::memcpy(m_function, function, m_functionSize);
}

CDelegateBase::CDelegateBase(const CDelegateBase &other)
    : m_pObject(other.m_pObject)
    , m_functionSize(other.m_functionSize)
{
    std::memcpy(m_function, other.m_function, sizeof(m_function));
}

CDelegateBase::~CDelegateBase() = default;

bool CDelegateBase::SameTarget(const CDelegateBase &other) const
{
    return m_pObject == other.m_pObject && m_functionSize == other.m_functionSize
        && std::memcmp(m_function, other.m_function, m_functionSize) == 0;
}

CUIEventSource::~CUIEventSource()
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i)
        delete static_cast<CDelegateBase *>(m_aDelegates[i]);
}

void CUIEventSource::AddDelegate(const CDelegateBase &delegate)
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        auto *present = static_cast<CDelegateBase *>(m_aDelegates[i]);
        if (present && present->SameTarget(delegate))
            return;
    }
    CDelegateBase *copy = delegate.Clone();
    // The list did not take the copy, so nothing else would free it.
    if (!m_aDelegates.Add(copy))
        delete copy;
}

void CUIEventSource::RemoveDelegate(const CDelegateBase &delegate)
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        auto *present = static_cast<CDelegateBase *>(m_aDelegates[i]);
        if (present && present->SameTarget(delegate)) {
            // AddDelegate keeps targets unique, so the search can end after one match.
            delete present;
            m_aDelegates.Remove(i);
            return;
        }
    }
}

bool CUIEventSource::Fire(void *param)
{
    // The size is read again at each step, so a delegate appended during a call is still reached.
    // An empty list answers true.
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        auto *delegate = static_cast<CDelegateBase *>(m_aDelegates[i]);
        if (delegate && !delegate->Call(param))
            return false;
    }
    return true;
}

} // namespace DuiLib
