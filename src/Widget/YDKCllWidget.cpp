#include "YDKCllWidget.h"

#include "YDKProject.h"

#include "YDKCllConfig.h"
#include "YDKServerManager.h"
#include "YDKWeatherData.h"

YDKCllWidget::YDKCllWidget(YDKProject *project, const QString &tableId, QAxWidget *control,
    const QByteArray &configBytes, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_tableId(tableId)
    , m_control(control)
    , m_configBytes(configBytes)
    , m_tableName(tableName)
{
    // The configuration is the controller's child; the shared pointer must not delete it a
    // second time, so it only drops its reference.
    m_cllConfig = QSharedPointer<YDKCllConfig>(
        new YDKCllConfig(m_project, m_configBytes, m_tableName, this), [](YDKCllConfig *) {});
}

YDKCllWidget::~YDKCllWidget() = default;

QVariantMap YDKCllWidget::getWeatherData(const QString &location, const QString &startDate, const QString &endDate)
{
    return YDKServerManager::instance()->getDailyWeather(location, startDate, endDate);
}

QMap<QString, QString> YDKCllWidget::requestHourTmpInfo(const QString &date, const QString &location)
{
    static const char *const kSlotKeys[] = {"02", "08", "14", "20"};
    const QMap<int, QString> temperatures
        = weatherSlotTemperatures(YDKServerManager::instance()->getObserveWeather(location, date));
    QMap<QString, QString> readings;
    for (auto it = temperatures.cbegin(); it != temperatures.cend(); ++it)
        readings.insert(QLatin1String(kSlotKeys[it.key()]), it.value());
    return readings;
}
