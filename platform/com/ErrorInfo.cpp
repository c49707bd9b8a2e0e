/*
 * Keeps one pending error object per thread and turns result codes into text. A description is
 * copied into a reference-counted ErrorObject, parked in the thread's slot and moved out to the
 * next caller who asks. The slot owns one reference for as long as it holds an object, and
 * setting, taking and thread end each settle that reference. The result code texts do not depend
 * on the slot.
 */
#include "ErrorInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>

const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

namespace {

class ErrorObject final : public IErrorInfo
{
public:
    // Takes over the string; the destructor frees it.
    explicit ErrorObject(BSTR description)
        : m_description(description)
    {
    }

    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *object = static_cast<IErrorInfo *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetDescription(BSTR *description) override
    {
        if (!description)
            return E_POINTER;
        *description = SysAllocStringLen(m_description, SysStringLen(m_description));
        return *description ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~ErrorObject() { SysFreeString(m_description); }
    BSTR m_description;
    std::atomic<ULONG> m_refs {1};
};

// Releases a pending error object when its thread ends.
struct ThreadSlot
{
    IErrorInfo *info = nullptr;
    ~ThreadSlot()
    {
        if (info)
            info->Release();
    }
};
thread_local ThreadSlot slot;

} // namespace

HRESULT CreateErrorInfo(const OLECHAR *description, IErrorInfo **info)
{
    if (!info)
        return E_POINTER;
    // SysAllocString gives null for a null text, which would read as out of memory below, so a
    // null description gets an allocated empty string instead.
    BSTR copy = description ? SysAllocString(description) : SysAllocStringLen(nullptr, 0);
    if (!copy) {
        *info = nullptr;
        return E_OUTOFMEMORY;
    }
    *info = new ErrorObject(copy);
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo *info)
{
    // The new reference is taken first: if the same object is set again and the slot holds its
    // last reference, releasing first would delete it.
    if (info)
        info->AddRef();
    if (slot.info)
        slot.info->Release();
    slot.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = slot.info;
    // The slot's reference moves to the caller without an AddRef, so a second call in a row gives
    // S_FALSE.
    slot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

void setErrorDescription(const OLECHAR *description)
{
    IErrorInfo *info = nullptr;
    if (SUCCEEDED(CreateErrorInfo(description, &info))) {
        SetErrorInfo(0, info);
        // Creation gave one reference and the slot added a second; dropping ours leaves the slot
        // as owner.
        info->Release();
    }
}

const char *resultCodeMessage(HRESULT code, char *buffer, unsigned size)
{
    struct Known
    {
        HRESULT code;
        const char *text;
    };
    static const Known known[] = {
        {S_OK, "The operation completed successfully."},
        {E_NOTIMPL, "Not implemented"},
        {E_NOINTERFACE, "No such interface supported"},
        {E_POINTER, "Invalid pointer"},
        {E_ABORT, "Operation aborted"},
        {E_FAIL, "Unspecified error"},
        {E_UNEXPECTED, "Catastrophic failure"},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
        {E_INVALIDARG, "The parameter is incorrect."},
        {static_cast<HRESULT>(0x80070002u), "The system cannot find the file specified."},
        {static_cast<HRESULT>(0x80070005u), "Access is denied."},
        {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
        {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    };
    if (!buffer || size == 0)
        return "";
    for (const Known &k : known) {
        if (k.code == code) {
            std::snprintf(buffer, size, "%s", k.text);
            return buffer;
        }
    }
    // A code outside the table keeps its bits: 0x80040154 gives "Unknown error 0x80040154". A
    // small buffer cuts the text short but still ends it with a zero.
    std::snprintf(buffer, size, "Unknown error 0x%08X", static_cast<unsigned>(code));
    return buffer;
}
