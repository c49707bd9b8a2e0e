// A stand-in for libPondrel.so that writes every call it gets, one line each, to the file named
// by FAKE_PONDREL_LOG: the class objects asked for, each recorder and upload method, each
// Release of an object with the references left, and finally its own unloading with the number
// of objects still alive. FAKE_PONDREL_REFUSE names a class ("recorder" or "upload") whose
// class object it does not serve.
#include "PondrelInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// FakeObject's constructor raises it and its destructor lowers it. onUnload() prints it, so a
// number above 0 there means that some object was never released to the end.
int g_liveObjects = 0;

void logLine(const std::string &line)
{
    // The environment is read anew for each line, so a test can set or change the log path after
    // the library is loaded.
    const char *path = std::getenv("FAKE_PONDREL_LOG");
    if (!path || !*path)
        return;
    // Appending and closing for each line lets a test read the log while the library is still
    // loaded. If the file can't be opened, the line is dropped and the caller isn't told.
    if (FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool refuses(const char *which)
{
    const char *refused = std::getenv("FAKE_PONDREL_REFUSE");
    return refused && std::strcmp(refused, which) == 0;
}

std::string utf8(const BSTR text)
{
    // A null string is logged differently from an empty one, which yields an empty text.
    if (!text)
        return "<null>";
    std::string out;
    for (std::uint32_t i = 0; i < SysStringLen(text); ++i) {
        const char32_t c = text[i]; // the tests send no surrogate pairs
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes up to 0x7FF: U+00E9 gives 0xC0 | 0x03 = C3, then 0x80 | 0x29 = A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes for the rest: 楼, U+697C, splits into 0x6, 0x25 and 0x3C and becomes E6
            // A5 BC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reference counting and the IDispatch stubs shared by both fakes. An object deletes itself when
// its count reaches 0, so it must be created with new.
template<typename Interface> class FakeObject : public Interface
{
public:
    explicit FakeObject(const char *name)
        : m_name(name)
    {
        ++g_liveObjects;
    }
    // Has to be virtual: "delete this" runs in this base class, and FakeRecorder's destructor must
    // still run to give up its uploader.
    virtual ~FakeObject() { --g_liveObjects; }

    HRESULT QueryInterface(REFIID, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is copied first, because m_references is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        logLine(std::string("Release ") + m_name + " " + std::to_string(left));
        if (left == 0)
            delete this;
        return left;
    }
    // Drops a reference the object holds on itself's behalf, without a log line.
    void releaseQuietly()
    {
        // This can be the last reference. If the client released its uploader earlier, the object
        // dies here and only the live count shows it.
        if (--m_references == 0)
            delete this;
    }
    HRESULT GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; both derived classes
    // pass literals.
    const char *m_name;
    // The creator owns the first reference. CreateInstance() therefore hands the object out
    // without AddRef(), and a client's single Release() logs 0.
    ULONG m_references = 1;
};

class FakeUpload : public FakeObject<IUploadInfo>
{
public:
    FakeUpload()
        : FakeObject("UploadInfo")
    {
    }
    HRESULT UploadRecord(BSTR, long *result) override
    {
        logLine("UploadRecord");
        *result = 0;
        return S_OK;
    }
    HRESULT setUrl(BSTR url, long *result) override
    {
        logLine("setUrl " + utf8(url));
        *result = 0;
        return S_OK;
    }
};

class FakeRecorder : public FakeObject<IRecordUserOperating>
{
public:
    FakeRecorder()
        : FakeObject("RecordUserOperating")
    {
    }
    HRESULT InitResources(long *result) override
    {
        logLine("InitResources");
        *result = 0;
        return S_OK;
    }
    HRESULT UninitResources() override
    {
        logLine("UninitResources");
        return S_OK;
    }
    HRESULT WriteRecord(BSTR loginName, BSTR functionName, BSTR functionData, BSTR remarks, BSTR pcFurtherInfo,
        BSTR targetProduct, BSTR tags, long *result) override
    {
        logLine("WriteRecord " + utf8(loginName) + "|" + utf8(functionName) + "|" + utf8(functionData) + "|"
            + utf8(remarks) + "|" + utf8(pcFurtherInfo) + "|" + utf8(targetProduct) + "|" + utf8(tags));
        // The caller may pass null when it doesn't want the result.
        if (result)
            *result = 0;
        return S_OK;
    }
    HRESULT StartUpload() override
    {
        logLine("StartUpload");
        return S_OK;
    }
    HRESULT StopUpload() override
    {
        logLine("StopUpload");
        return S_OK;
    }
    HRESULT UploadCallBack(IUploadInfo *uploader, long *result) override
    {
        logLine(std::string("UploadCallBack ") + (uploader ? "upload object" : "<null>"));
        // The earlier uploader's reference is dropped first, so a second registration replaces it
        // instead of adding to it.
        freeUploader();
        // Valid only for an object made by this library's upload factory. The concrete type is
        // needed to reach releaseQuietly().
        m_uploader = static_cast<FakeUpload *>(uploader);
        if (m_uploader)
            m_uploader->AddRef();
        *result = 0;
        return S_OK;
    }
    HRESULT FreeUploadCallBack() override
    {
        logLine("FreeUploadCallBack");
        freeUploader();
        return S_OK;
    }
    // A recorder released without FreeUploadCallBack() still gives up its uploader, so the
    // reference doesn't keep that object alive.
    ~FakeRecorder() override { freeUploader(); }

private:
    // Clearing the pointer makes a repeated call harmless, as when FreeUploadCallBack() is
    // followed by the destructor.
    void freeUploader()
    {
        if (m_uploader)
            m_uploader->releaseQuietly();
        m_uploader = nullptr;
    }
    FakeUpload *m_uploader = nullptr;
};

template<typename Object> class FakeFactory : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; } // static, lives as long as the library
    HRESULT CreateInstance(IUnknown *outer, REFIID, void **object) override
    {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        *object = static_cast<void *>(new Object);
        return S_OK;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

FakeFactory<FakeRecorder> g_recorderFactory;
FakeFactory<FakeUpload> g_uploadFactory;

// Runs when the library is unloaded or the process ends, which makes this the last line the
// library logs.
__attribute__((destructor)) void onUnload()
{
    logLine("unload live=" + std::to_string(g_liveObjects));
}

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **object)
{
    *object = nullptr;
    // Tested before the class, so a wrong interface gets E_NOINTERFACE even for a refused class.
    // Neither kind of failure is logged.
    if (riid != IID_IClassFactory)
        return E_NOINTERFACE;
    // A refused class falls through to the same error as an unknown one.
    if (clsid == CLSID_RecordUserOperating && !refuses("recorder")) {
        logLine("DllGetClassObject RecordUserOperating");
        *object = static_cast<IClassFactory *>(&g_recorderFactory);
        return S_OK;
    }
    if (clsid == CLSID_UploadInfo && !refuses("upload")) {
        logLine("DllGetClassObject UploadInfo");
        *object = static_cast<IClassFactory *>(&g_uploadFactory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
