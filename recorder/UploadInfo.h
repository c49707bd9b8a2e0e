// CUploadInfo (coclass UploadInfo): IUploadInfo around one RecordUploader, so that a client can
// choose the address the recording object uploads to.
#pragma once

#include "PondrelInterfaces.h"
#include "PondrelObject.h"
#include "RecordUploader.h"

class CUploadInfo final : public IUploadInfo, public PondrelObject
{
public:
    explicit CUploadInfo(IUnknown *outer); // probes the default address

    HRESULT QueryInterface(REFIID riid, void **object) override { return delegatedQueryInterface(riid, object); }
    ULONG AddRef() override { return delegatedAddRef(); }
    ULONG Release() override { return delegatedRelease(); }

    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
        EXCEPINFO *exception, UINT *argumentError) override;

    HRESULT UploadRecord(BSTR record, long *result) override;
    HRESULT setUrl(BSTR url, long *result) override;

private:
    void *interfaceFor(REFIID riid) override;

    RecordUploader m_uploader;
};
