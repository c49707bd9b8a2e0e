// The recorder's module and objects linked in: class objects, creation and aggregation, the
// module lock, null arguments, registered uploaders, late-bound calls and registration.
#include "ExecutableFile.h"
#include "PondrelExports.h"
#include "PondrelInterfaces.h"
#include "RecordServiceDouble.h"
#include "RecorderTestSupport.h"
#include "Registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// Drives the module's exported entry points and the COM interfaces of its objects in-process,
// checking return codes, out values and reference counts. initTestCase first points the data
// folder, the registry file and the upload address at throwaway places and sets a host program
// path, which the later slots rely on. The tests share one process, so the module's object count,
// the stored rows and the posts received carry over from one to the next. Hence row and post
// counts are compared with a figure taken beforehand, and many tests end by asking DllCanUnloadNow
// whether a reference leaked. Slots run in declaration order, which matters for the registration
// tests at the end.
template<typename T> T *create(REFCLSID clsid, REFIID iid)
{
    return createThrough<T>(&DllGetClassObject, clsid, iid);
}

// A client's own uploader: counts references and uploads, answers as told.
class FakeUploadInfo final : public IUploadInfo
{
public:
    // Starts at 1 for the test's own reference, so it reads 2 while the recorder holds the object
    // and 1 again once it lets go. Atomic, so that calls from another thread are counted
    // correctly.
    std::atomic<ULONG> refs {1};
    std::atomic<int> uploads {0};
    long answer = 0;

    HRESULT QueryInterface(REFIID riid, void **object) override
    {
        // One pointer can serve all three interfaces because IUploadInfo derives from IDispatch,
        // which derives from IUnknown.
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IUploadInfo)
            return E_NOINTERFACE;
        *object = static_cast<IUploadInfo *>(this);
        // The caller owns the reference it gets from QueryInterface and must release it.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Reports the count but never deletes: the object lives on a test's stack, so reaching 0 must
    // not free it.
    ULONG Release() override { return --refs; }
    // The four IDispatch methods refuse, so a late-bound upload would fail here. Only a direct
    // call of UploadRecord reaches the counter.
    HRESULT GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    // The HRESULT is S_OK whatever the answer is; the outcome travels in *result alone, with 0 as
    // the default.
    HRESULT UploadRecord(BSTR, long *result) override
    {
        ++uploads;
        *result = answer;
        return S_OK;
    }
    HRESULT setUrl(BSTR, long *result) override
    {
        *result = 0;
        return S_OK;
    }
};

// An outer object that only counts the references its aggregated object hands to it.
class Outer final : public IUnknown
{
public:
    // Starts at 1 for the test itself, so a value of 2 means that one reference was passed on by
    // the aggregated object.
    int refs = 1;
    // Refuses even interfaces the aggregated object has. That makes delegation visible: a refusal
    // can then only have come from here.
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};

// Names a call together with the argument that is null in it. A data row carries the value and the
// switch in nullArguments turns it into the call, as the calls differ in object and signature.
enum class NullCase {
    InitResourcesResult,
    UploadCallBackUploader,
    UploadCallBackResult,
    UploadRecordResult,
    UploadRecordText,
    SetUrlText,
    SetUrlResult,
};

} // namespace

// QTest::addColumn and QFETCH pass values through QVariant, which needs these types declared as
// metatypes before their first use in the data functions.
Q_DECLARE_METATYPE(GUID)
Q_DECLARE_METATYPE(NullCase)

class tst_PondrelObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void classObjects_data();
    void classObjects();
    void createInstance_data();
    void createInstance();
    void aggregatedObjectDelegatesToItsOuter();
    void canUnloadNow_data();
    void canUnloadNow();
    void nullArguments_data();
    void nullArguments();
    void writeRecordWithoutResultRecordsNothing();
    void initResources_data();
    void initResources();
    void registeredUploaderIsReplacedAndFreed();
    void uploadRecordSuccessIsSFalse();
    void idsOfNames_data();
    void idsOfNames();
    void invokeWriteRecord();
    void invokeRefusals_data();
    void invokeRefusals();
    void registration();
    void failedInstallIsRolledBack();
    // Per-user registration stays on for the rest of the process: last.
    void installForTheUser_data();
    void installForTheUser();

private:
    int storedRows() const;

    // Holds both the database and the registry file, and removes them when the test object goes.
    QTemporaryDir m_data;
    // The service at the default upload address. It lives for the whole run, so posts from earlier
    // tests are still in its list.
    std::unique_ptr<RecordServiceDouble> m_service;
};

void tst_PondrelObjects::initTestCase()
{
    // With a proxy set in the environment, uploads could be sent there instead of straight to the
    // service double.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", m_data.filePath("data").toUtf8());
    qputenv("YDK_REGISTRY_FILE", m_data.filePath("registry").toUtf8());
    m_service = std::make_unique<RecordServiceDouble>();
    // Has to follow the creation of the double, which supplies the address.
    qputenv("YDK_RECORD_SERVICE_URL", m_service->url().toUtf8());
    // Its last part, YDK, matches the database name YDK.db that storedRows opens. Tests that
    // change the path set it back to this one.
    platform::setExecutableFilePathOverride("/opt/ydk/YDK");
}

void tst_PondrelObjects::cleanupTestCase()
{
    platform::setExecutableFilePathOverride({});
    // A last check over the whole run. It also covers tests that do not ask for themselves, such
    // as invokeWriteRecord and uploadRecordSuccessIsSFalse.
    QCOMPARE(DllCanUnloadNow(), S_OK);
}

int tst_PondrelObjects::storedRows() const
{
    // The leading :: picks the free function; the member of the same name would otherwise hide it
    // and take no path.
    return ::storedRows(m_data.filePath("data/Pondrel/YDK.db"));
}

void tst_PondrelObjects::classObjects_data()
{
    QTest::addColumn<GUID>("clsid");
    QTest::addColumn<GUID>("iid");
    QTest::addColumn<HRESULT>("expected");
    QTest::newRow("RecordUserOperating factory") << CLSID_RecordUserOperating << IID_IClassFactory << S_OK;
    QTest::newRow("UploadInfo as IUnknown") << CLSID_UploadInfo << IID_IUnknown << S_OK;
    QTest::newRow("CompReg is registered, not served")
        << CLSID_CompReg << IID_IClassFactory << CLASS_E_CLASSNOTAVAILABLE;
    // An interface ID stands in as a well-formed GUID that belongs to no class.
    QTest::newRow("unknown class") << IID_IUploadInfo << IID_IClassFactory << CLASS_E_CLASSNOTAVAILABLE;
    QTest::newRow("factory has no object interface") << CLSID_UploadInfo << IID_IUploadInfo << E_NOINTERFACE;
}

void tst_PondrelObjects::classObjects()
{
    QFETCH(GUID, clsid);
    QFETCH(GUID, iid);
    QFETCH(HRESULT, expected);
    // A non-null start value, never dereferenced: if a failing call left the pointer alone, the
    // next comparison would see non-null and fail. So the refusals are shown to write null.
    IUnknown *object = reinterpret_cast<IUnknown *>(1);
    QCOMPARE(DllGetClassObject(clsid, iid, reinterpret_cast<void **>(&object)), expected);
    QCOMPARE(object != nullptr, SUCCEEDED(expected));
    if (object)
        object->Release();
    QCOMPARE(DllCanUnloadNow(), S_OK);
}

void tst_PondrelObjects::createInstance_data()
{
    QTest::addColumn<bool>("aggregated");
    QTest::addColumn<GUID>("iid");
    QTest::addColumn<bool>("nullOut");
    QTest::addColumn<HRESULT>("expected");
    QTest::newRow("plain") << false << IID_IRecordUserOperating << false << S_OK;
    QTest::newRow("plain as IDispatch") << false << IID_IDispatch << false << S_OK;
    QTest::newRow("other interface") << false << IID_IUploadInfo << false << E_NOINTERFACE;
    QTest::newRow("null out pointer") << false << IID_IUnknown << true << E_POINTER;
    QTest::newRow("aggregated as IUnknown") << true << IID_IUnknown << false << S_OK;
    // Under aggregation the outer object may ask only for IUnknown, because it needs the inner
    // object's own, non-delegating one. Any other interface is refused, though the plain row gets
    // the same one.
    QTest::newRow("aggregated as its interface") << true << IID_IRecordUserOperating << false << CLASS_E_NOAGGREGATION;
}

void tst_PondrelObjects::createInstance()
{
    QFETCH(bool, aggregated);
    QFETCH(GUID, iid);
    QFETCH(bool, nullOut);
    QFETCH(HRESULT, expected);
    IClassFactory *factory = nullptr;
    QCOMPARE(
        DllGetClassObject(CLSID_RecordUserOperating, IID_IClassFactory, reinterpret_cast<void **>(&factory)), S_OK);
    // Declared before the object is created and destroyed after its release, as an aggregated
    // object keeps using its outer for as long as it lives.
    Outer outer;
    IUnknown *object = reinterpret_cast<IUnknown *>(1);
    QCOMPARE(factory->CreateInstance(
                 aggregated ? &outer : nullptr, iid, nullOut ? nullptr : reinterpret_cast<void **>(&object)),
        expected);
    // With a null out pointer nothing could be written, so object still holds the made-up value 1
    // and says nothing.
    if (!nullOut)
        QCOMPARE(object != nullptr, SUCCEEDED(expected));
    // QCOMPARE leaves the function on a mismatch, so at this point expected is also what really
    // happened and object is valid when it says success.
    if (SUCCEEDED(expected))
        object->Release();
    factory->Release();
    // No partly built object survives a failure.
    QCOMPARE(DllCanUnloadNow(), S_OK);
}

// Follows the two kinds of reference in aggregation: those on inner keep the object alive, while
// those on its other interfaces are counted by the outer object.
void tst_PondrelObjects::aggregatedObjectDelegatesToItsOuter()
{
    IClassFactory *factory = nullptr;
    DllGetClassObject(CLSID_UploadInfo, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    Outer outer;
    IUnknown *inner = nullptr;
    QCOMPARE(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void **>(&inner)), S_OK);
    // Let go early, since a class object also keeps the module loaded and would blur the
    // DllCanUnloadNow checks below.
    factory->Release();
    IUploadInfo *upload = nullptr;
    QCOMPARE(inner->QueryInterface(IID_IUploadInfo, reinterpret_cast<void **>(&upload)), S_OK);
    QCOMPARE(outer.refs, 2); // the interface's reference went to the outer object
    IUploadInfo *again = nullptr;
    // The same question succeeded through inner. Asked through upload it goes to Outer, which
    // refuses everything, so E_NOINTERFACE proves the delegation.
    QCOMPARE(upload->QueryInterface(IID_IUploadInfo, reinterpret_cast<void **>(&again)), E_NOINTERFACE);
    // Must come before inner->Release(), which ends the object; upload would then point at freed
    // memory.
    upload->Release();
    QCOMPARE(outer.refs, 1);
    // The outer count is back to 1, yet the object still lives through inner, so the module stays
    // in use.
    QCOMPARE(DllCanUnloadNow(), S_FALSE);
    inner->Release();
    QCOMPARE(DllCanUnloadNow(), S_OK);
}

void tst_PondrelObjects::canUnloadNow_data()
{
    QTest::addColumn<QString>("holding");
    QTest::newRow("a recording object") << "record";
    QTest::newRow("an upload object") << "upload";
    QTest::newRow("a server lock") << "lock";
    QTest::newRow("a class object") << "factory";
}

// Leaves exactly one kind of holder alive per row, expects S_FALSE, then lets it go and expects
// S_OK.
void tst_PondrelObjects::canUnloadNow()
{
    QFETCH(QString, holding);
    QCOMPARE(DllCanUnloadNow(), S_OK);
    IClassFactory *factory = nullptr;
    DllGetClassObject(CLSID_UploadInfo, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    IUnknown *object = nullptr;
    if (holding == "record")
        object = create<IUnknown>(CLSID_RecordUserOperating, IID_IUnknown);
    else if (holding == "upload")
        factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&object));
    else if (holding == "lock")
        factory->LockServer(true);
    // The factory is a holder itself, as its own row shows. The other rows release it first, so
    // that S_FALSE can come only from the object or the lock.
    if (holding != "factory") {
        factory->Release();
        factory = nullptr;
    }
    QCOMPARE(DllCanUnloadNow(), S_FALSE);
    if (object)
        object->Release();
    if (factory)
        factory->Release();
    // The lock outlived the factory that took it. A newly fetched class object can undo it, which
    // shows that the lock belongs to the module and not to one factory.
    if (holding == "lock") {
        DllGetClassObject(CLSID_UploadInfo, IID_IClassFactory, reinterpret_cast<void **>(&factory));
        factory->LockServer(false);
        factory->Release();
    }
    QCOMPARE(DllCanUnloadNow(), S_OK);
}

// Where a result pointer is passed, the call writes 1 for failure; where it is the null argument,
// r keeps its -1. UploadRecord(null, &r) stands out: it returns S_FALSE, a success code, and only
// the result of 1 tells of the failure.
void tst_PondrelObjects::nullArguments_data()
{
    QTest::addColumn<NullCase>("call");
    QTest::addColumn<HRESULT>("expected");
    QTest::addColumn<long>("result"); // -1: not written
    QTest::newRow("InitResources(null)") << NullCase::InitResourcesResult << E_INVALIDARG << -1L;
    QTest::newRow("UploadCallBack(null, &r)") << NullCase::UploadCallBackUploader << E_INVALIDARG << 1L;
    QTest::newRow("UploadCallBack(u, null)") << NullCase::UploadCallBackResult << E_INVALIDARG << -1L;
    QTest::newRow("UploadRecord(t, null)") << NullCase::UploadRecordResult << E_INVALIDARG << -1L;
    QTest::newRow("UploadRecord(null, &r)") << NullCase::UploadRecordText << S_FALSE << 1L;
    QTest::newRow("setUrl(null, &r)") << NullCase::SetUrlText << E_INVALIDARG << 1L;
    QTest::newRow("setUrl(u, null)") << NullCase::SetUrlResult << E_INVALIDARG << -1L;
}

void tst_PondrelObjects::nullArguments()
{
    QFETCH(NullCase, call);
    QFETCH(HRESULT, expected);
    QFETCH(long, result);
    auto *recorder = create<IRecordUserOperating>(CLSID_RecordUserOperating, IID_IRecordUserOperating);
    auto *upload = create<IUploadInfo>(CLSID_UploadInfo, IID_IUploadInfo);
    QVERIFY(recorder && upload);
    BSTR text = bstr("{}");
    long r = -1;
    HRESULT hr = S_OK;
    switch (call) {
    case NullCase::InitResourcesResult: hr = recorder->InitResources(nullptr); break;
    case NullCase::UploadCallBackUploader: hr = recorder->UploadCallBack(nullptr, &r); break;
    case NullCase::UploadCallBackResult: hr = recorder->UploadCallBack(upload, nullptr); break;
    case NullCase::UploadRecordResult: hr = upload->UploadRecord(text, nullptr); break;
    case NullCase::UploadRecordText: hr = upload->UploadRecord(nullptr, &r); break;
    case NullCase::SetUrlText: hr = upload->setUrl(nullptr, &r); break;
    case NullCase::SetUrlResult: hr = upload->setUrl(text, nullptr); break;
    }
    // Freed before the comparisons, because a failing QCOMPARE returns at once.
    SysFreeString(text);
    QCOMPARE(hr, expected);
    QCOMPARE(r, result);
    recorder->Release();
    upload->Release();
    QCOMPARE(DllCanUnloadNow(), S_OK); // nothing kept a reference
}

void tst_PondrelObjects::writeRecordWithoutResultRecordsNothing()
{
    auto *recorder = create<IRecordUserOperating>(CLSID_RecordUserOperating, IID_IRecordUserOperating);
    long r = -1;
    QCOMPARE(recorder->InitResources(&r), S_OK);
    QCOMPARE(r, 0L);
    // Rows from other tests may already be in the table, so the test counts from here.
    const int before = storedRows();
    BSTR login = bstr("u1");
    // A null result is answered with S_OK, yet the record is dropped. The two calls together
    // therefore add one row, not two.
    QCOMPARE(recorder->WriteRecord(login, login, login, login, login, login, login, nullptr), S_OK);
    // Uploads are off, so a record goes to the table; only the one with a result arrives.
    QCOMPARE(recorder->WriteRecord(login, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &r), S_OK);
    QCOMPARE(r, 0L);
    SysFreeString(login);
    // The row may appear after WriteRecord has returned, so the count is polled for up to 10
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(), before + 1, 10000);
    // Reaching before + 1 does not rule out a second row on its way. The pause gives one time to
    // show up before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(storedRows(), before + 1);
    recorder->Release();
}

// Both kinds of separator are accepted. A path with none gives result 1, while the HRESULT stays
// S_OK in each row, so a caller has to look at the result.
void tst_PondrelObjects::initResources_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<long>("result");
    QTest::newRow("unix path") << "/opt/ydk/YDK" << 0L;
    QTest::newRow("windows path") << "C:\\ydk\\YDK" << 0L;
    QTest::newRow("no separator") << "YDK" << 1L;
}

void tst_PondrelObjects::initResources()
{
    QFETCH(QString, host);
    QFETCH(long, result);
    // Set before the recorder is initialised, so that InitResources works with this row's path.
    platform::setExecutableFilePathOverride(host.toStdString());
    auto *recorder = create<IRecordUserOperating>(CLSID_RecordUserOperating, IID_IRecordUserOperating);
    long r = -1;
    QCOMPARE(recorder->InitResources(&r), S_OK);
    QCOMPARE(r, result);
    // A second call on an initialised object changes nothing; a failed one may be retried.
    r = -1;
    QCOMPARE(recorder->InitResources(&r), S_OK);
    QCOMPARE(r, result);
    recorder->Release();
    platform::setExecutableFilePathOverride("/opt/ydk/YDK");
    QVERIFY(QFile::exists(m_data.filePath("data/Pondrel/YDK.db")));
}

void tst_PondrelObjects::registeredUploaderIsReplacedAndFreed()
{
    // A second service, used only by the uploader that is registered and then freed. A post
    // arriving here would mean that the recorder still used it.
    RecordServiceDouble released;
    auto *recorder = create<IRecordUserOperating>(CLSID_RecordUserOperating, IID_IRecordUserOperating);
    auto *upload = create<IUploadInfo>(CLSID_UploadInfo, IID_IUploadInfo);
    BSTR url = bstr(released.url());
    long r = -1;
    upload->setUrl(url, &r);
    SysFreeString(url);
    FakeUploadInfo first;
    QCOMPARE(recorder->UploadCallBack(&first, &r), S_OK);
    QCOMPARE(r, 0L);
    // One reference is the test's and one the recorder's. The recorder must drop its own before
    // first leaves the stack, which the next registration brings about.
    QCOMPARE(first.refs.load(), 2u);
    QCOMPARE(recorder->UploadCallBack(upload, &r), S_OK);
    QCOMPARE(first.refs.load(), 1u); // replaced and released
    QCOMPARE(recorder->FreeUploadCallBack(), S_OK);

    // Freed: uploads go through the built-in uploader at the default address.
    const int before = m_service->posts().size();
    QCOMPARE(recorder->InitResources(&r), S_OK);
    // Without this the record would only be stored, as uploads are off to begin with.
    recorder->StartUpload();
    BSTR login = bstr("after free");
    recorder->WriteRecord(login, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &r);
    SysFreeString(login);
    QVERIFY(m_service->waitForPosts(before + 1, 10000));
    // Checked after the post has arrived at the default service, so the upload has been made by
    // then and an empty list here means something.
    QCOMPARE(released.posts().size(), 0);
    QCOMPARE(first.uploads.load(), 0);
    recorder->Release();
    upload->Release();
}

// A successful upload returns S_FALSE with result 0, and a refused one E_INVALIDARG with result 1.
// A test for S_OK would therefore take a success for a failure.
void tst_PondrelObjects::uploadRecordSuccessIsSFalse()
{
    auto *upload = create<IUploadInfo>(CLSID_UploadInfo, IID_IUploadInfo);
    BSTR text = bstr("{}");
    long r = -1;
    QCOMPARE(upload->UploadRecord(text, &r), S_FALSE);
    QCOMPARE(r, 0L);
    // Queued after the first upload, so that one got the default reply and the next one gets
    // status 500.
    m_service->queueAnswers({{RecordServiceDouble::Reply::Status, 500}});
    QCOMPARE(upload->UploadRecord(text, &r), E_INVALIDARG);
    QCOMPARE(r, 1L);
    SysFreeString(text);
    upload->Release();
}

// The recorder column picks the class to ask. Names are matched without regard to case, each class
// knows only its own members, and -1 is the standard ID for an unknown name.
void tst_PondrelObjects::idsOfNames_data()
{
    QTest::addColumn<bool>("recorder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<HRESULT>("expected");
    QTest::addColumn<int>("id");
    QTest::newRow("WriteRecord") << true << "WriteRecord" << S_OK << 3;
    QTest::newRow("any case") << true << "writerecord" << S_OK << 3;
    QTest::newRow("FreeUploadCallBack") << true << "FreeUploadCallBack" << S_OK << 7;
    QTest::newRow("other interface's member") << true << "setUrl" << DISP_E_UNKNOWNNAME << -1;
    QTest::newRow("setUrl") << false << "SETURL" << S_OK << 2;
    QTest::newRow("unknown") << false << "Upload" << DISP_E_UNKNOWNNAME << -1;
}

void tst_PondrelObjects::idsOfNames()
{
    QFETCH(bool, recorder);
    QFETCH(QString, name);
    QFETCH(HRESULT, expected);
    QFETCH(int, id);
    IDispatch *object = create<IDispatch>(recorder ? CLSID_RecordUserOperating : CLSID_UploadInfo, IID_IDispatch);
    BSTR text = bstr(name);
    // Starts at 0, so the -1 expected for unknown names must have been written by the call.
    DISPID found = 0;
    QCOMPARE(object->GetIDsOfNames(IID_NULL, &text, 1, 0, &found), expected);
    QCOMPARE(found, id);
    SysFreeString(text);
    // Starts away from 0 to show that the call writes it. A count of 0 agrees with GetTypeInfo
    // refusing below.
    UINT count = 9;
    QCOMPARE(object->GetTypeInfoCount(&count), S_OK);
    QCOMPARE(count, 0u);
    ITypeInfo *info = nullptr;
    QCOMPARE(object->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    object->Release();
}

void tst_PondrelObjects::invokeWriteRecord()
{
    auto *object = create<IDispatch>(CLSID_RecordUserOperating, IID_IDispatch);
    long r = -1;
    // The cast takes no reference of its own, so the single Release at the end is enough. It is
    // valid because the object was created as a recorder and IRecordUserOperating derives from
    // IDispatch.
    static_cast<IRecordUserOperating *>(object)->InitResources(&r);
    const int before = storedRows();
    VARIANT args[7];
    // DISPPARAMS holds the last argument first: i = 0 puts "field 0" into args[6], and i = 6 puts
    // "field 6" into args[0].
    for (int i = 0; i < 7; ++i) {
        args[6 - i].vt = VT_BSTR; // reversed, as callers lay them out
        args[6 - i].bstrVal = bstr(QString("field %1").arg(i));
    }
    DISPPARAMS params;
    params.rgvarg = args;
    params.cArgs = 7;
    VARIANT result;
    // ID 3 is WriteRecord, as idsOfNames checks. Its eighth parameter, the result pointer, is not
    // among the arguments; the value comes back in the VARIANT as a VT_I4.
    QCOMPARE(object->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    QCOMPARE(result.vt, VT_I4);
    QCOMPARE(result.lVal, 0);
    // The caller keeps ownership of the arguments, so their strings are freed here.
    for (VARIANT &v : args)
        VariantClear(&v);
    QTRY_COMPARE_WITH_TIMEOUT(storedRows(), before + 1, 10000);
    object->Release();
}

// The argumentError column is an index into the reversed array: the first of seven arguments is 6,
// and a lone argument is 0. A -1 means that the call left the index alone.
void tst_PondrelObjects::invokeRefusals_data()
{
    QTest::addColumn<DISPID>("id");
    QTest::addColumn<int>("arguments");
    QTest::addColumn<VARTYPE>("type");
    QTest::addColumn<HRESULT>("expected");
    QTest::addColumn<int>("argumentError");
    QTest::newRow("too few") << 3 << 6 << VT_BSTR << DISP_E_BADPARAMCOUNT << -1;
    QTest::newRow("a long for a string") << 3 << 7 << VT_I4 << DISP_E_TYPEMISMATCH << 6;
    QTest::newRow("unknown id") << 8 << 0 << VT_EMPTY << DISP_E_MEMBERNOTFOUND << -1;
    QTest::newRow("a string for an uploader") << 6 << 1 << VT_BSTR << DISP_E_TYPEMISMATCH << 0;
}

void tst_PondrelObjects::invokeRefusals()
{
    QFETCH(DISPID, id);
    QFETCH(int, arguments);
    QFETCH(VARTYPE, type);
    QFETCH(HRESULT, expected);
    QFETCH(int, argumentError);
    auto *object = create<IDispatch>(CLSID_RecordUserOperating, IID_IDispatch);
    // Keeps one element even when no arguments are passed, so rgvarg points at a real VARIANT.
    // cArgs still says 0.
    std::vector<VARIANT> args(std::size_t(arguments > 0 ? arguments : 1));
    for (int i = 0; i < arguments; ++i)
        args[std::size_t(i)].vt = VT_BSTR;
    if (arguments > 0) {
        args.back().vt = type; // the first argument in call order
        args.back().lVal = 0;
    }
    DISPPARAMS params;
    params.rgvarg = args.data();
    params.cArgs = UINT(arguments);
    // Reads back as -1 through int(error) if the call does not write it.
    UINT error = UINT(-1);
    QCOMPARE(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &error), expected);
    QCOMPARE(int(error), argumentError);
    object->Release();
}

namespace {
// An empty name reads the key's default value. The marker for a failed read differs from an empty
// string, so a missing value cannot pass for an empty one.
QString stringValue(platform::RegistryRoot root, const std::string &key, const std::string &name = {})
{
    platform::RegistryValue value;
    if (platform::registryQueryValue(root, key, name, &value) != platform::REG_SUCCESS)
        return QStringLiteral("<missing>");
    return QString::fromStdString(value.string);
}

// Keeps the order in which the registry lists the names. The callers compare whole lists, so that
// order counts.
QStringList subkeys(platform::RegistryRoot root, const std::string &key)
{
    std::vector<std::string> names;
    platform::registryEnumKeys(root, key, &names);
    QStringList out;
    for (const std::string &n : names)
        out << QString::fromStdString(n);
    return out;
}
} // namespace

void tst_PondrelObjects::registration()
{
    using platform::RegistryRoot;
    const auto cr = RegistryRoot::ClassesRoot;
    QCOMPARE(DllRegisterServer(), S_OK);
    const std::string record = "CLSID\\{C24CE824-CFA1-41CA-8505-0C3D4CB3D0F2}";
    QCOMPARE(stringValue(cr, record), QString("RecordUserOperating Class"));
    QCOMPARE(stringValue(cr, record + "\\ProgID"), QString("Pondrel.Record.1"));
    QCOMPARE(stringValue(cr, record + "\\VersionIndependentProgID"), QString("Pondrel.Record"));
    QCOMPARE(platform::registryOpenKey(cr, record + "\\Programmable"), platform::REG_SUCCESS);
    QCOMPARE(stringValue(cr, record + "\\InprocServer32", "ThreadingModel"), QString("Both"));
    // The module's path depends on where it was built, so the test asks only that it is absolute.
    QVERIFY(stringValue(cr, record + "\\InprocServer32").startsWith('/'));
    QCOMPARE(stringValue(cr, record + "\\TypeLib"), QString("{315AE758-96A2-415E-8CBC-624D3FA8D3EE}"));
    QCOMPARE(stringValue(cr, record + "\\Version"), QString("1.0"));
    // Written in lower case on purpose of the check: key lookups must ignore case, since the keys
    // themselves are listed as Pondrel.Record.1 and CLSID.
    QCOMPARE(stringValue(cr, "pondrel.record.1\\clsid"), QString("{C24CE824-CFA1-41CA-8505-0C3D4CB3D0F2}"));
    QCOMPARE(stringValue(cr, "Pondrel.Upload\\CurVer"), QString("Pondrel.Upload.1"));
    QCOMPARE(stringValue(cr, "CLSID\\{76A47AE7-4C4C-41DD-B3A7-0B6B5AAEA6B2}\\InprocServer32", "ThreadingModel"),
        QString("Apartment"));
    QCOMPARE(stringValue(cr, "TypeLib\\{315AE758-96A2-415E-8CBC-624D3FA8D3EE}\\1.0"), QString("PondrelLib"));
    // Comparing the whole list also shows that nothing else was registered at the top level.
    QCOMPARE(subkeys(cr, ""),
        QStringList({"CLSID", "Pondrel.Record", "Pondrel.Record.1", "Pondrel.Upload", "Pondrel.Upload.1", "TypeLib"}));

    // The class and type-library folders stay, as the system's own keys would.
    QCOMPARE(DllUnregisterServer(), S_OK);
    QCOMPARE(subkeys(cr, ""), QStringList({"CLSID", "TypeLib"}));
    QCOMPARE(subkeys(cr, "TypeLib"), QStringList());
    QCOMPARE(subkeys(cr, "CLSID"), QStringList());
}

void tst_PondrelObjects::failedInstallIsRolledBack()
{
    // Makes the install fail part-way, at the first value set under a path that contains
    // Pondrel.Upload. Other operations go through, so there can be something to roll back.
    platform::setRegistryFailureHook([](const std::string &operation, const std::string &path) {
        return operation == "set" && path.find("Pondrel.Upload") != std::string::npos;
    });
    const HRESULT hr = DllInstall(true, nullptr);
    // Removed before any check, because a failing QCOMPARE returns at once and the hook would go
    // on breaking the later tests.
    platform::setRegistryFailureHook({});
    // The usual wrapping of a system error code in an HRESULT: the failure bit and facility 7 in
    // the upper half, the code itself in the lower.
    QCOMPARE(hr, HRESULT(0x80070000u | platform::REG_WRITE_FAULT));
    QCOMPARE(subkeys(platform::RegistryRoot::ClassesRoot, ""), QStringList({"CLSID", "TypeLib"}));
    QCOMPARE(subkeys(platform::RegistryRoot::ClassesRoot, "CLSID"), QStringList());
    QCOMPARE(subkeys(platform::RegistryRoot::ClassesRoot, "TypeLib"), QStringList());
}

void tst_PondrelObjects::installForTheUser_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("perUser");
    // Has to run before the USER row. Once per-user registration is on it stays on, and this row
    // expects its keys in ClassesRoot.
    QTest::newRow("users is not user") << "users" << false;
    QTest::newRow("USER") << "USER" << true;
}

void tst_PondrelObjects::installForTheUser()
{
    QFETCH(QString, command);
    QFETCH(bool, perUser);
    QCOMPARE(DllInstall(true, reinterpret_cast<const char16_t *>(command.utf16())), S_OK);
    const std::string userKey = std::string(platform::userClassesKey) + "\\Pondrel.Upload.1";
    // The keys must be in exactly one of the two places: under the user's classes for USER, in
    // ClassesRoot otherwise. The next check looks at the other side.
    QCOMPARE(platform::registryOpenKey(platform::RegistryRoot::CurrentUser, userKey) == platform::REG_SUCCESS, perUser);
    QCOMPARE(
        platform::registryOpenKey(platform::RegistryRoot::ClassesRoot, "Pondrel.Upload.1") == platform::REG_SUCCESS,
        !perUser);
    // Uninstalls without repeating the command. After the USER row the user's keys must still go,
    // which works because the per-user choice lasts for the process.
    QCOMPARE(DllInstall(false, nullptr), S_OK);
    QCOMPARE(platform::registryOpenKey(platform::RegistryRoot::CurrentUser, userKey), platform::REG_FILE_NOT_FOUND);
    QCOMPARE(platform::registryOpenKey(platform::RegistryRoot::ClassesRoot, "Pondrel.Upload.1"),
        platform::REG_FILE_NOT_FOUND);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_PondrelObjects)
#include "tst_pondrelobjects.moc"
