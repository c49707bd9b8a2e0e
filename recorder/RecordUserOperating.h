// CRecordUserOperating (coclass RecordUserOperating): IRecordUserOperating over one record
// engine. Records are uploaded through the client's registered IUploadInfo, or through the
// object's own uploader at the default address when none is registered.
#pragma once

#include "PondrelInterfaces.h"
#include "PondrelObject.h"
#include "RecordImp.h"
#include "RecordUploader.h"

#include <mutex>

class CRecordUserOperating final : public IRecordUserOperating, public PondrelObject
{
public:
    explicit CRecordUserOperating(IUnknown *outer); // probes the default address
    ~CRecordUserOperating() override;

    HRESULT QueryInterface(REFIID riid, void **object) override { return delegatedQueryInterface(riid, object); }
    ULONG AddRef() override { return delegatedAddRef(); }
    ULONG Release() override { return delegatedRelease(); }

    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
        EXCEPINFO *exception, UINT *argumentError) override;

    // A null result is refused with E_INVALIDARG before anything happens.
    HRESULT InitResources(long *result) override;
    HRESULT UninitResources() override;
    HRESULT WriteRecord(BSTR loginName, BSTR functionName, BSTR functionData, BSTR remarks, BSTR pcFurtherInfo,
        BSTR targetProduct, BSTR tags, long *result) override;
    HRESULT StartUpload() override;
    HRESULT StopUpload() override;
    HRESULT UploadCallBack(IUploadInfo *uploader, long *result) override;
    HRESULT FreeUploadCallBack() override;

    // The engine's upload routine; user is the object.
    static int UploadRecordCallback(void *user, const char *record);

private:
    void *interfaceFor(REFIID riid) override;

    RecordImp m_engine;
    std::mutex m_uploadLock;
    IUploadInfo *m_uploadInfo = nullptr;
    RecordUploader m_uploader;
    bool m_initialised = false;
};
