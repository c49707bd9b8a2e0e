// A counted smart pointer over one of the library's interfaces: copying adds a reference,
// assignment releases the old value and adds one to the new, destruction releases.
// Operations that hand back an interface already add a reference; wrap their results with
// addRef = false so the pointer takes that reference over.
#pragma once

#include <utility>

template<class T> class GInterfacePtr
{
public:
    GInterfacePtr() = default;
    explicit GInterfacePtr(T *p, bool addRef = true)
        : m_p(p)
    {
        if (m_p && addRef)
            m_p->AddRef();
    }
    GInterfacePtr(const GInterfacePtr &other)
        : GInterfacePtr(other.m_p)
    {
    }
    GInterfacePtr(GInterfacePtr &&other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    ~GInterfacePtr()
    {
        if (m_p)
            m_p->Release();
    }
    GInterfacePtr &operator=(const GInterfacePtr &other)
    {
        GInterfacePtr(other).swap(*this);
        return *this;
    }
    GInterfacePtr &operator=(GInterfacePtr &&other) noexcept
    {
        GInterfacePtr(std::move(other)).swap(*this);
        return *this;
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool isNull() const { return m_p == nullptr; }
    // Gives up the pointer without releasing it.
    T *detach() { return std::exchange(m_p, nullptr); }
    void reset() { GInterfacePtr().swap(*this); }
    void swap(GInterfacePtr &other) noexcept { std::swap(m_p, other.m_p); }

private:
    T *m_p = nullptr;
};
