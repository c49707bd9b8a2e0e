// What both recorder classes need for their interfaces: UTF-16 <-> UTF-8 for the strings that
// cross them, and late-bound calls by name and dispatch id (no type information).
#pragma once

#include "Dispatch.h"

#include <string>

// A BSTR as UTF-8, up to its first zero character; false for null (no text). Unpaired
// surrogates become U+FFFD, as the system converter does.
bool BstrToMultiByte(BSTR text, std::string *out);
// A new BSTR of the UTF-8 text; null for null or empty text. Invalid bytes become U+FFFD.
BSTR Utf8ToBstr(const char *text);

struct DispatchMember
{
    const char *name;
    DISPID id;
};

// Names matched without regard to ASCII case; unknown names give DISPID_UNKNOWN and
// DISP_E_UNKNOWNNAME, named parameters (count > 1) are not offered.
HRESULT dispatchIdsOfNames(
    const DispatchMember *members, int memberCount, REFIID riid, LPOLESTR *names, UINT count, DISPID *ids);

// The objects carry no type information: a count of 0, and E_NOTIMPL for the information.
HRESULT noTypeInfoCount(UINT *count);
HRESULT noTypeInfo(ITypeInfo **info);

// Checks an Invoke call's frame before a member runs: riid IID_NULL, a method call, no named
// arguments, exactly `arguments` positional ones.
HRESULT checkInvoke(REFIID riid, WORD flags, const DISPPARAMS *params, UINT arguments);
// The index-th argument in call order (arguments arrive reversed). A string argument must be
// VT_BSTR or VT_EMPTY (null); on a mismatch *argumentError gets the position as Invoke reports it.
HRESULT bstrArgument(const DISPPARAMS *params, UINT index, BSTR *out, UINT *argumentError);
HRESULT interfaceArgument(const DISPPARAMS *params, UINT index, REFIID iid, void **out, UINT *argumentError);
// Puts an [out, retval] long into the caller's result variant, when it gave one.
void setLongResult(VARIANT *result, long value);
