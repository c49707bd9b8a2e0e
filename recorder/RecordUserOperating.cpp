#include "RecordUserOperating.h"

#include "ExecutableFile.h"
#include "PondrelDispatch.h"

namespace {
const DispatchMember recorderMembers[] = {{"InitResources", 1}, {"UninitResources", 2}, {"WriteRecord", 3},
    {"StartUpload", 4}, {"StopUpload", 5}, {"UploadCallBack", 6}, {"FreeUploadCallBack", 7}};

// The host's file name after its last separator; false when the path has none.
bool hostFileName(std::string *name)
{
    std::string path = platform::executableFilePath();
    if (path.size() >= 260) // the design's buffer
        path.resize(259);
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return false;
    *name = path.substr(slash + 1);
    return true;
}
} // namespace

CRecordUserOperating::CRecordUserOperating(IUnknown *outer)
    : PondrelObject(outer)
{
}

CRecordUserOperating::~CRecordUserOperating()
{
    // Nothing of the engine may run once the object starts to go.
    m_engine.Clear();
    if (m_uploadInfo)
        m_uploadInfo->Release();
}

void *CRecordUserOperating::interfaceFor(REFIID riid)
{
    if (riid == IID_IDispatch || riid == IID_IRecordUserOperating)
        return static_cast<IRecordUserOperating *>(this);
    return nullptr;
}

HRESULT CRecordUserOperating::GetTypeInfoCount(UINT *count)
{
    return noTypeInfoCount(count);
}

HRESULT CRecordUserOperating::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    return noTypeInfo(info);
}

HRESULT CRecordUserOperating::GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID, DISPID *ids)
{
    return dispatchIdsOfNames(recorderMembers, 7, riid, names, count, ids);
}

HRESULT CRecordUserOperating::Invoke(
    DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *, UINT *argumentError)
{
    static const UINT argumentCounts[] = {0, 0, 0, 7, 0, 0, 1, 0};
    if (id < 1 || id > 7)
        return DISP_E_MEMBERNOTFOUND;
    HRESULT hr = checkInvoke(riid, flags, params, argumentCounts[id]);
    if (FAILED(hr))
        return hr;
    long value = 0;
    switch (id) {
    case 1: hr = InitResources(&value); break;
    case 2: return UninitResources();
    case 3: {
        BSTR texts[7];
        for (UINT i = 0; i < 7; ++i) {
            hr = bstrArgument(params, i, &texts[i], argumentError);
            if (FAILED(hr))
                return hr;
        }
        hr = WriteRecord(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], &value);
        break;
    }
    case 4: return StartUpload();
    case 5: return StopUpload();
    case 6: {
        IUploadInfo *uploader = nullptr;
        hr = interfaceArgument(params, 0, IID_IUploadInfo, reinterpret_cast<void **>(&uploader), argumentError);
        if (FAILED(hr))
            return hr;
        hr = UploadCallBack(uploader, &value);
        if (uploader)
            uploader->Release();
        break;
    }
    case 7: return FreeUploadCallBack();
    }
    setLongResult(result, value);
    return hr;
}

HRESULT CRecordUserOperating::InitResources(long *result)
{
    if (!result)
        return E_INVALIDARG;
    if (m_initialised) {
        *result = 0;
        return S_OK;
    }
    m_engine.SetCallback(this, &CRecordUserOperating::UploadRecordCallback);
    std::string name;
    const int r = hostFileName(&name) ? m_engine.Init(3000, name.c_str()) : m_engine.Init(3000, nullptr);
    if (r != 0)
        m_engine.Clear();
    else
        m_initialised = true;
    *result = r;
    return S_OK;
}

HRESULT CRecordUserOperating::UninitResources()
{
    m_engine.Clear();
    m_initialised = false;
    return S_OK;
}

HRESULT CRecordUserOperating::WriteRecord(BSTR loginName, BSTR functionName, BSTR functionData, BSTR remarks,
    BSTR pcFurtherInfo, BSTR targetProduct, BSTR tags, long *result)
{
    if (!result)
        return S_OK;
    const BSTR in[7] = {loginName, functionName, functionData, remarks, pcFurtherInfo, targetProduct, tags};
    std::string texts[7];
    const char *fields[7];
    for (int i = 0; i < 7; ++i)
        fields[i] = BstrToMultiByte(in[i], &texts[i]) ? texts[i].c_str() : nullptr;
    *result = m_engine.WriteRecord(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
    return S_OK;
}

HRESULT CRecordUserOperating::StartUpload()
{
    m_engine.StartUpload();
    return S_OK;
}

HRESULT CRecordUserOperating::StopUpload()
{
    m_engine.StopUpload();
    return S_OK;
}

HRESULT CRecordUserOperating::UploadCallBack(IUploadInfo *uploader, long *result)
{
    if (!uploader) {
        if (result)
            *result = 1;
        return E_INVALIDARG;
    }
    if (!result)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_uploadLock);
    uploader->AddRef();
    if (m_uploadInfo)
        m_uploadInfo->Release();
    m_uploadInfo = uploader;
    *result = 0;
    return S_OK;
}

HRESULT CRecordUserOperating::FreeUploadCallBack()
{
    std::lock_guard<std::mutex> lock(m_uploadLock);
    if (m_uploadInfo) {
        m_uploadInfo->Release();
        m_uploadInfo = nullptr;
    }
    return S_OK;
}

int CRecordUserOperating::UploadRecordCallback(void *user, const char *record)
{
    if (!user)
        return 0;
    auto *self = static_cast<CRecordUserOperating *>(user);
    std::lock_guard<std::mutex> lock(self->m_uploadLock);
    if (self->m_uploadInfo) {
        BSTR text = Utf8ToBstr(record);
        long result = 0;
        self->m_uploadInfo->UploadRecord(text, &result);
        SysFreeString(text);
        return int(result);
    }
    return self->m_uploader.upload(record) ? 0 : 1;
}
