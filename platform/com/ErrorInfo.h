// The calling thread's error information, the way a COM component explains a failing result
// code: the component sets it just before it returns the code, the caller takes it right after.
// It lives in its own shared library so that a component loaded at run time and the program
// share one slot per thread, and the error objects stay valid after the component is unloaded.
#pragma once

#include "ComBase.h"
#include "OleString.h"

#if defined(__GNUC__)
#define YDK_OLEAUT_EXPORT __attribute__((visibility("default")))
#else
#define YDK_OLEAUT_EXPORT
#endif

// {1CF2B120-547D-101B-8E65-08002B2BD119}
extern YDK_OLEAUT_EXPORT const IID IID_IErrorInfo;

class IErrorInfo : public IUnknown
{
public:
    // A new BSTR the caller frees.
    virtual HRESULT GetDescription(BSTR *description) = 0;

protected:
    ~IErrorInfo() = default;
};

// Makes an error object holding a copy of the description (null means empty).
YDK_OLEAUT_EXPORT HRESULT CreateErrorInfo(const OLECHAR *description, IErrorInfo **info);
// Replaces the thread's error object (taking a reference); null clears it.
YDK_OLEAUT_EXPORT HRESULT SetErrorInfo(ULONG reserved, IErrorInfo *info);
// Hands the thread's error object to the caller, who releases it, and clears the slot.
// S_FALSE with a null object when there is none.
YDK_OLEAUT_EXPORT HRESULT GetErrorInfo(ULONG reserved, IErrorInfo **info);
// Shortcut for components: CreateErrorInfo + SetErrorInfo.
YDK_OLEAUT_EXPORT void setErrorDescription(const OLECHAR *description);
// The system's text for a result code, as FormatMessage gives it for the common codes;
// "Unknown error 0x8xxxxxxx" otherwise. UTF-8.
YDK_OLEAUT_EXPORT const char *resultCodeMessage(HRESULT code, char *buffer, unsigned size);
