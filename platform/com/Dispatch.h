// Late-bound calls on COM-lite objects: the automation types the operation recorder's dual
// interfaces need (dispatch ids, argument lists, variants holding a long, a string or an
// interface) and IDispatch itself. No type information: objects map names to ids themselves.
#pragma once

#include "ComBase.h"
#include "OleString.h"

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using UINT = unsigned int;
using WORD = std::uint16_t;
using VARTYPE = std::uint16_t;
using LPOLESTR = OLECHAR *;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;

constexpr std::int16_t VARIANT_TRUE = -1, VARIANT_FALSE = 0;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

// {00020400-0000-0000-C000-000000000046}
extern const IID IID_IDispatch;
// {00000000-0000-0000-0000-000000000000}
extern const IID IID_NULL;

class IDispatch;
class ITypeInfo; // never handed out: objects have no type information
struct EXCEPINFO; // never filled

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    union {
        std::int32_t lVal;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        // VARIANT_TRUE (-1) or VARIANT_FALSE (0).
        std::int16_t boolVal;
    };
    VARIANT()
        : lVal(0)
    {
    }
};

// Arguments in reverse order (the last one first), as callers of Invoke lay them out.
struct DISPPARAMS
{
    VARIANT *rgvarg = nullptr;
    DISPID *rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// Frees what a variant owns (its string, its interface reference) and empties it.
HRESULT VariantClear(VARIANT *v);

class IDispatch : public IUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(UINT *count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
        EXCEPINFO *exception, UINT *argumentError)
        = 0;

protected:
    ~IDispatch() = default;
};
