// Shows the weather month calendar filled from the service double's records, for screenshots
// under a real X server: weathergallery (today's month)
#include "FontSubstitutions.h"
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKConstants.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherDlg.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();

    static ServiceDouble service;
    static WeatherStore store;
    service.start();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    store.install(service.document(), service.weather());

    // Every day from the 20th of the month before to the 12th of the month after has a record,
    // but the last week of the shown month, which the calendar then shows bare.
    const char *const kinds[] = {"晴", "多云", "阴", "小雨", "雷阵雨", "中雪", "雾", "霾", "雨夹雪", "扬沙"};
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(19);
    const QDate last = QDate(today.year(), today.month(), 1).addMonths(1).addDays(11);
    const QDate bareFrom = QDate(today.year(), today.month(), today.daysInMonth()).addDays(-4);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (day >= bareFrom && day.month() == today.month())
            continue;
        const int n = int(first.daysTo(day));
        const int low = -6 + n % 9;
        store.setDay(QStringLiteral("北京市"), day,
            {{"day_ph", QString::fromUtf8(kinds[n % 10])}, {"night_ph", "阴"},
                {"low_temperature", QStringLiteral("%1摄氏度").arg(low)},
                {"high_temperature", QStringLiteral("%1摄氏度").arg(low + 8 + n % 4)}});
    }

    YDKWeatherCache cache;
    YDKWeatherDlg dlg(nullptr, &cache, QStringLiteral("北京市"));
    // The forecast window gives the calendar the room of its six weeks.
    dlg.move(20, 20);
    dlg.resize(960, 760);
    dlg.show();
    return app.exec();
}
