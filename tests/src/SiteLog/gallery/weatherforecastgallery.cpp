// The weather forecast window filled from the service double's demo records, for screenshots
// under a real X server: weatherforecastgallery [forecast|history|settings|add|delete]
#include "FontSubstitutions.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKAddWeatherCityDlg.h"
#include "YDKConstants.h"
#include "YDKDeleteWeatherCityDlg.h"
#include "YDKDialog.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherCitySettingDlg.h"
#include "YDKWeatherForecastDlg.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

YDKDialog *frame(const QString &title, QWidget *content, int width, QWidget *parent)
{
    auto *dialog = new YDKDialog(true, parent);
    dialog->setFixedWidth(width);
    dialog->setTitle(title);
    dialog->setContentWidget(content);
    return dialog;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("forecast");

    static ServiceDouble service;
    static WeatherStore store;
    service.start();
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), service.weather().baseUrl().toLatin1());
    store.install(service.document(), service.weather());

    static QTemporaryDir folder;
    platform::setProgramFolderOverride(folder.path());
    {
        QFile cities(YDKWeatherCitySettingDlg::cityFilePath());
        cities.open(QIODevice::WriteOnly);
        cities.write(QTextCodec::codecForName("GBK")->fromUnicode(
            QStringLiteral("北京市,上海市,广州市,深圳市,杭州市,武汉市,成都市")));
    }

    const char *const kinds[] = {"晴", "多云", "阴", "小雨", "雷阵雨", "中雪", "雾", "霾", "雨夹雪", "扬沙"};
    const char *const winds[] = {"北风", "东北风", "东风", "东南风", "南风", "西南风", "西风"};
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(19);
    const QDate last = QDate(today.year(), today.month(), 1).addMonths(1).addDays(11);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const int n = int(first.daysTo(day));
        const int low = -6 + n % 9;
        store.setDay(QStringLiteral("北京市"), day,
            {{"day_ph", QString::fromUtf8(kinds[n % 10])}, {"night_ph", "阴"},
                {"low_temperature", QStringLiteral("%1摄氏度").arg(low)},
                {"high_temperature", QStringLiteral("%1摄氏度").arg(low + 8 + n % 4)},
                {"day_wind_dir", QString::fromUtf8(winds[n % 7])},
                {"day_wind_power", QStringLiteral("%1级").arg(2 + n % 3)}});
    }
    const char *const hours[] = {"02:00:00", "08:00:00", "14:00:00", "20:00:00"};
    const double readings[] = {-2.5, 3, 9.5, 5};
    for (int i = 0; i < 4; ++i) {
        store.addObservation(QStringLiteral("北京市"), today,
            {{"create_date", QString(today.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(hours[i]))},
                {"temperature", QString(QString::number(readings[i]) + QStringLiteral("摄氏度"))}});
    }

    YDKProjectInfo info;
    info.userId = QStringLiteral("demo");
    info.proId = QStringLiteral("demo");
    YDKProject project(info);
    YDKProjectDetails details;
    details.projectCity = QStringLiteral("北京市");
    project.projectData()->setProjectDetails(details);

    YDKWeatherCache cache;
    YDKWeatherForecastDlg window(&project, &cache, QString(), QString());
    window.setFixedSize(956, 727);
    window.move(20, 20);
    window.show();
    if (mode == QLatin1String("history"))
        window.showWeatherHistory();

    if (mode == QLatin1String("settings") || mode == QLatin1String("add") || mode == QLatin1String("delete")) {
        auto *page = new YDKWeatherCitySettingDlg(&window);
        YDKDialog *settings = frame(QStringLiteral("城市设置"), page, 636, &window);
        settings->setFixedSize(636, 380);
        settings->move(180, 120);
        settings->show();
        if (mode == QLatin1String("add")) {
            auto *add = new YDKAddWeatherCityDlg(page);
            add->provinceClick(33);
            YDKDialog *dialog = frame(QStringLiteral("添加常用城市"), add, 866, &window);
            dialog->move(60, 80);
            dialog->show();
        } else if (mode == QLatin1String("delete")) {
            auto *remove = new YDKDeleteWeatherCityDlg(YDKWeatherCitySettingDlg::splitCities(page->lastText()), page);
            YDKDialog *dialog = frame(QStringLiteral("删除城市"), remove, 440, &window);
            dialog->move(280, 200);
            dialog->show();
        }
    }
    return app.exec();
}
