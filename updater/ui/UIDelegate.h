// Delegates bind an object and one of its member functions (pointer argument, bool answer);
// an event source is a list of them that controls fire for their life events and notifications.
// A delegate never owns its object; an event source owns its delegates.
#pragma once

#include "UIPtrArray.h"

#include <cstring>

namespace DuiLib {

class CDelegateBase
{
public:
    // `function` identifies the bound function; equal identities mean the same target.
    CDelegateBase(void *object, const void *function, std::size_t functionSize);
    CDelegateBase(const CDelegateBase &other);
    CDelegateBase &operator=(const CDelegateBase &) = delete;
    virtual ~CDelegateBase();
    virtual CDelegateBase *Clone() const = 0;
    virtual bool Call(void *param) = 0;

    void *GetObject() const { return m_pObject; }
    bool SameTarget(const CDelegateBase &other) const;

private:
    void *m_pObject;
    // Member-function pointers are wider than a data pointer; their bytes are the identity.
    unsigned char m_function[2 * sizeof(void *)];
    std::size_t m_functionSize;
};

template<class O> class CDelegate : public CDelegateBase
{
public:
    typedef bool (O::*Fn)(void *);
    CDelegate(O *object, Fn function)
        : CDelegateBase(object, &function, sizeof(Fn))
        , m_object(object)
        , m_pFn(function)
    {
    }
    CDelegateBase *Clone() const override { return new CDelegate(m_object, m_pFn); }
    bool Call(void *param) override { return (m_object->*m_pFn)(param); }

private:
    O *m_object;
    Fn m_pFn;
};

template<class O> CDelegate<O> MakeDelegate(O *object, bool (O::*function)(void *))
{
    return CDelegate<O>(object, function);
}

class CUIEventSource
{
public:
    CUIEventSource() = default;
    CUIEventSource(const CUIEventSource &) = delete;
    CUIEventSource &operator=(const CUIEventSource &) = delete;
    ~CUIEventSource();

    // Adds a copy unless a delegate with the same target is present; the caller keeps its own.
    void AddDelegate(const CDelegateBase &delegate);
    void operator+=(const CDelegateBase &delegate) { AddDelegate(delegate); }
    // Removes the delegate with the same target, if any.
    void RemoveDelegate(const CDelegateBase &delegate);
    void operator-=(const CDelegateBase &delegate) { RemoveDelegate(delegate); }
    // Calls the delegates in order; stops at the first false answer and returns false.
    bool Fire(void *param);
    bool HasDelegates() const { return !m_aDelegates.IsEmpty(); }
    explicit operator bool() const { return HasDelegates(); }

private:
    CUIPtrArray m_aDelegates;
};

} // namespace DuiLib
