// The client of the operation recorder: every recorded user command goes through writeRecord,
// which hands the recorder seven values (the six texts with the product code "YDK" sixth).
// The recorder library is loaded from the program folder on first use, without registration;
// without it nothing is recorded and nothing is reported.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class IRecordUserOperating;
class IUploadInfo;
struct GUID;
namespace platform {
class DynamicLibrary;
}

class YDKPublicUserDataLogUtils : public QObject
{
    Q_OBJECT
public:
    // The one client, made and bound on first use.
    static YDKPublicUserDataLogUtils &getInstance();
    // The bound recorder, borrowed; null when there is none.
    static IRecordUserOperating *getOperating();
    // Stops the recorder, releases both objects and only then unloads the library.
    static void releaseInstance();

    // userName, function caption, function data, remarks, computer information, tags.
    static void writeRecord(const QString &userName, const QString &function, const QString &data = QString(),
        const QString &remarks = QString(), const QString &computerInfo = QString(), const QString &tags = QString());

    // The product code every record carries as its sixth value.
    static QString targetProduct();

    // Test hook: while set, every record's seven values go to the hook instead of the recorder,
    // and no library is loaded for them.
    using RecordHook = std::function<void(const QStringList &values)>;
    static void setRecordHook(RecordHook hook);

private:
    YDKPublicUserDataLogUtils();
    ~YDKPublicUserDataLogUtils() override;

    // Loads the library and starts the recorder; tried once per client.
    void init();
    // Stops and releases what init bound and unloads the library.
    void done();

    using ClassObjectEntry = std::int32_t (*)(const GUID &clsid, const GUID &iid, void **object);

    std::unique_ptr<platform::DynamicLibrary> m_library;
    IRecordUserOperating *m_operating = nullptr;
    IUploadInfo *m_uploadInfo = nullptr;
    ClassObjectEntry m_getClassObject = nullptr;

    static YDKPublicUserDataLogUtils *s_Instance;
};
