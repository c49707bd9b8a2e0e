// Construction-log weather: the log's date, weekday and the day's weather written into the cells
// its configuration names, fetched from the daily and hourly weather services.
#include "YDKCllWidget.h"

#include "QAxWidget.h"

#include <QDate>

namespace {

const QString kLogDateRecord = QStringLiteral("ConstructLogDate");

// The table name up to its first "_" (the whole name without one).
QString logDateText(const QString &tableName)
{
    return tableName.section(QLatin1Char('_'), 0, 0);
}

// Three decimal numbers joined by "-" that form a real date; anything else is no log date.
QDate logDate(const QString &dateText)
{
    const QStringList parts = dateText.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return QDate();
    }
    return QDate(numbers[0], numbers[1], numbers[2]);
}

QString weekdayText(const QDate &date)
{
    static const QString kDays = QStringLiteral("一二三四五六日");
    return date.isValid() ? kDays.mid(date.dayOfWeek() - 1, 1) : QString();
}

const char *dailyKey(const QString &record)
{
    static const QHash<QString, const char *> keys {
        {QStringLiteral("DayWeather"), "day_ph"},
        {QStringLiteral("NightWeather"), "night_ph"},
        {QStringLiteral("DayWindPower"), "day_wind_power"},
        {QStringLiteral("DayWindDirection"), "day_wind_dir"},
        {QStringLiteral("NightWindPower"), "night_wind_power"},
        {QStringLiteral("NightWindDirection"), "night_wind_dir"},
        {QStringLiteral("MaxTemperature"), "high_temperature"},
        {QStringLiteral("MinTemperature"), "low_temperature"},
    };
    return keys.value(record, nullptr);
}

const char *hourlyKey(const QString &record)
{
    static const QHash<QString, const char *> keys {
        {QStringLiteral("Clock2Temperature"), "02"},
        {QStringLiteral("Clock8Temperature"), "08"},
        {QStringLiteral("Clock14Temperature"), "14"},
        {QStringLiteral("Clock20Temperature"), "20"},
    };
    return keys.value(record, nullptr);
}

} // namespace

void YDKCllWidget::fillConstructLogWeather()
{
    const QString dateText = logDateText(m_tableName);
    // A name that carries no real date gives nothing to ask for; writing the name's text would
    // put a wrong date into the log.
    const QDate date = logDate(dateText);
    if (!date.isValid())
        return;
    QString cellText;
    bool fetch = false;
    for (int i = 0; i < m_cllConfig->constructLogCount(); ++i) {
        const FillingRule record = m_cllConfig->constructLogAt(i);
        if (record.name != kLogDateRecord)
            continue;
        cellText = m_control->dynamicCall("GetCellString(int, int, int)", record.column, record.row, record.sheet)
                       .toString();
        if (cellText.isEmpty() || cellText != dateText)
            fetch = true;
    }
    if (!fetch)
        return;
    // The date and weekday are the log's own: they are written whatever the weather replies
    // hold, and a day the services know nothing of gets empty weather cells.
    const QVariantMap daily = getWeatherData(m_projectCity, dateText, dateText);
    const QMap<QString, QString> hourly
        = requestHourTmpInfo(date.toString(QStringLiteral("yyyy-MM-dd")), m_projectCity);
    writeConstructLogWeather(cellText, daily, hourly, date, m_cllConfig->constructLogCount());
}

void YDKCllWidget::writeConstructLogWeather(const QString &dateCellText, const QVariantMap &daily,
    const QMap<QString, QString> &hourly, const QDate &date, int recordCount)
{
    const QString dateText = logDateText(m_tableName);
    if (!dateCellText.isEmpty() && dateCellText == dateText)
        return;
    const QVariantMap day = daily.value(date.toString(QStringLiteral("yyyy-MM-dd"))).toMap();
    for (int i = 0; i < recordCount && i < m_cllConfig->constructLogCount(); ++i) {
        const FillingRule record = m_cllConfig->constructLogAt(i);
        QString text;
        if (record.name == kLogDateRecord)
            text = dateText;
        else if (record.name == QLatin1String("DaysOfTheWeek"))
            text = weekdayText(date);
        else if (const char *key = dailyKey(record.name))
            text = day.value(QLatin1String(key)).toString();
        else if (const char *key = hourlyKey(record.name))
            text = hourly.value(QLatin1String(key));
        else
            continue; // "AverageTemperature" and unknown names keep their cells
        m_control->dynamicCall("SetCellString(int, int, int, QString)", record.column, record.row, record.sheet, text);
    }
    rememberChainTexts(); // written here, not by the user
}
