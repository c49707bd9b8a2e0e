// The client of the operation recorder: every recorded user command goes through writeRecord,
// which hands the recorder seven values (the six texts with the product code "YDK" sixth).
// Without a recorder nothing is recorded and nothing is reported.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class YDKPublicUserDataLogUtils : public QObject
{
    Q_OBJECT
public:
    // The one client, made on first use.
    static YDKPublicUserDataLogUtils &getInstance();
    static void releaseInstance();

    // userName, function caption, function data, remarks, computer information, tags.
    static void writeRecord(const QString &userName, const QString &function, const QString &data = QString(),
        const QString &remarks = QString(), const QString &computerInfo = QString(), const QString &tags = QString());

    // The product code every record carries as its sixth value.
    static QString targetProduct();

    // Test hook: while set, every record's seven values go to the hook instead of the recorder.
    using RecordHook = std::function<void(const QStringList &values)>;
    static void setRecordHook(RecordHook hook);

private:
    YDKPublicUserDataLogUtils();
    ~YDKPublicUserDataLogUtils() override;

    static YDKPublicUserDataLogUtils *s_Instance;
};
