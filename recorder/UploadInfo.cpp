#include "UploadInfo.h"

#include "PondrelDispatch.h"

namespace {
const DispatchMember uploadInfoMembers[] = {{"UploadRecord", 1}, {"setUrl", 2}};
}

CUploadInfo::CUploadInfo(IUnknown *outer)
    : PondrelObject(outer)
{
}

void *CUploadInfo::interfaceFor(REFIID riid)
{
    if (riid == IID_IDispatch || riid == IID_IUploadInfo)
        return static_cast<IUploadInfo *>(this);
    return nullptr;
}

HRESULT CUploadInfo::GetTypeInfoCount(UINT *count)
{
    return noTypeInfoCount(count);
}

HRESULT CUploadInfo::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    return noTypeInfo(info);
}

HRESULT CUploadInfo::GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    return dispatchIdsOfNames(uploadInfoMembers, 2, riid, names, count, ids);
}

HRESULT CUploadInfo::Invoke(
    DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *, UINT *argumentError)
{
    if (id != 1 && id != 2)
        return DISP_E_MEMBERNOTFOUND;
    HRESULT hr = checkInvoke(riid, flags, params, 1);
    BSTR text = nullptr;
    if (SUCCEEDED(hr))
        hr = bstrArgument(params, 0, &text, argumentError);
    if (FAILED(hr))
        return hr;
    long value = 0;
    hr = id == 1 ? UploadRecord(text, &value) : setUrl(text, &value);
    setLongResult(result, value);
    return hr;
}

HRESULT CUploadInfo::UploadRecord(BSTR record, long *result)
{
    if (!result)
        return E_INVALIDARG;
    std::string text;
    if (!BstrToMultiByte(record, &text)) {
        *result = 1;
        return S_FALSE;
    }
    if (m_uploader.upload(text.c_str())) {
        *result = 0;
        return S_FALSE; // as the interface has always answered a success
    }
    *result = 1;
    return E_INVALIDARG;
}

HRESULT CUploadInfo::setUrl(BSTR url, long *result)
{
    if (!url || !result) {
        if (result)
            *result = 1;
        return E_INVALIDARG;
    }
    std::string text;
    if (!BstrToMultiByte(url, &text)) {
        *result = 1;
        return S_FALSE;
    }
    // An address too long to keep is refused, not reported as taken.
    if (!m_uploader.setUrl(text.c_str())) {
        *result = 1;
        return S_FALSE;
    }
    *result = 0;
    return S_OK;
}
