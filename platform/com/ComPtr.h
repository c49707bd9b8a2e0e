// Holds one reference to a COM-style interface and releases it when it goes.
#pragma once

#include "ComBase.h"

#include <utility>

template<typename T> class ComPtr
{
public:
    ComPtr() = default;
    // Adds a reference to `p`; use attach() for a pointer that already carries one.
    explicit ComPtr(T *p)
        : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &other)
        : ComPtr(other.m_p)
    {
    }
    ComPtr(ComPtr &&other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    ComPtr &operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { reset(); }

    static ComPtr attach(T *p)
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }
    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // For out parameters: releases the held pointer and hands out its address.
    T **put()
    {
        reset();
        return &m_p;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};
