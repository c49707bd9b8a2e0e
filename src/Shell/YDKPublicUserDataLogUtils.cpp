#include "YDKPublicUserDataLogUtils.h"

YDKPublicUserDataLogUtils *YDKPublicUserDataLogUtils::s_Instance = nullptr;

namespace {

YDKPublicUserDataLogUtils::RecordHook &recordHook()
{
    static YDKPublicUserDataLogUtils::RecordHook hook;
    return hook;
}

} // namespace

YDKPublicUserDataLogUtils::YDKPublicUserDataLogUtils() = default;

YDKPublicUserDataLogUtils::~YDKPublicUserDataLogUtils() = default;

YDKPublicUserDataLogUtils &YDKPublicUserDataLogUtils::getInstance()
{
    if (!s_Instance)
        s_Instance = new YDKPublicUserDataLogUtils;
    return *s_Instance;
}

void YDKPublicUserDataLogUtils::releaseInstance()
{
    delete s_Instance;
    s_Instance = nullptr;
}

QString YDKPublicUserDataLogUtils::targetProduct()
{
    return QStringLiteral("YDK");
}

void YDKPublicUserDataLogUtils::writeRecord(const QString &userName, const QString &function, const QString &data,
    const QString &remarks, const QString &computerInfo, const QString &tags)
{
    getInstance();
    const QStringList values {userName, function, data, remarks, computerInfo, targetProduct(), tags};
    if (recordHook())
        recordHook()(values);
    // Without the recorder library the record is dropped silently.
}

void YDKPublicUserDataLogUtils::setRecordHook(RecordHook hook)
{
    recordHook() = std::move(hook);
}
