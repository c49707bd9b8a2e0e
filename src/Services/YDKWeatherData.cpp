/*
 * Turns raw observation fields into display texts, sorted by the four fixed reading hours of a
 * day.
 */
#include "YDKWeatherData.h"

#include <QVariantMap>

QString weatherTemperatureText(const QString &temperature)
{
    // "25摄氏度" gives "25"; a bare "25" has no unit to cut and comes back unchanged.
    const int unit = temperature.indexOf(QStringLiteral("摄"));
    return unit < 0 ? temperature : temperature.left(unit);
}

int weatherReadingSlot(const QString &createDate)
{
    // The leading space ties the match to the hour: "2024-05-01 14:08:00" gives slot 2, as its
    // "08:" follows a colon.
    static const char *const kMarkers[] = {" 02:", " 08:", " 14:", " 20:"};
    for (int slot = 0; slot < 4; ++slot) {
        if (createDate.contains(QLatin1String(kMarkers[slot])))
            return slot;
    }
    return -1;
}

QMap<int, QString> weatherSlotTemperatures(const QVariantList &observations)
{
    QMap<int, QString> temperatures;
    for (const QVariant &observation : observations) {
        const QVariantMap fields = observation.toMap();
        const int slot = weatherReadingSlot(fields.value(QStringLiteral("create_date")).toString());
        if (slot >= 0)
            temperatures.insert(slot, weatherTemperatureText(fields.value(QStringLiteral("temperature")).toString()));
    }
    return temperatures;
}
