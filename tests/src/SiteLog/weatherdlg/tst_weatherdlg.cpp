/*
 * Runs the weather calendar dialog against a local service double and checks the six-week grid,
 * month paging, the date range it requests, when cached days make a request unnecessary, and what
 * a single day cell shows. Environment variables point the services at the double before the first
 * dialog is built; after that every test starts with a new store and an empty call list. A test
 * fills the store or the cache, builds the dialog, which loads today's month at once, then drives
 * it by loadMonth or the paging slots and reads back labels, cells and recorded requests.
 */
#include "ServiceDouble.h"
#include "WeatherStore.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKWeatherCache.h"
#include "YDKWeatherDlg.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kCity = QStringLiteral("北京市");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString text(const QDate &date)
{
    return date.toString(kDateFormat);
}

// Returns nullptr when the cell has no widget or no label of that object name. Callers use the
// result directly, so the names passed must match those set in the dialog's cells.
QLabel *cellLabel(QTableWidget *table, int row, int column, const char *name)
{
    QWidget *cell = table->cellWidget(row, column);
    return cell ? cell->findChild<QLabel *>(QLatin1String(name)) : nullptr;
}

} // namespace

class tst_WeatherDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void monthLayout_data();
    void monthLayout();
    void buildsToday();
    void paging_data();
    void paging();
    void requestSkipped_data();
    void requestSkipped();
    void dayCells_data();
    void dayCells();

private:
    QList<DoubleHttpRequest> dailyRequests();

    ServiceDouble m_double;
    std::unique_ptr<WeatherStore> m_store;
};

void tst_WeatherDlg::initTestCase()
{
    QVERIFY(m_double.start());
    // The temporary made by toLatin1() lives until the end of the statement, so constData() stays
    // valid during the call.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
}

// Qt Test calls this before every test function and again before each data row, so no row sees the
// records or calls of the one before.
void tst_WeatherDlg::init()
{
    // What the last test's window asked and the double has not read yet is answered from
    // that test's store.
    m_double.serveArrived();
    // Replaced only after the late requests are served, because those are still answered from the
    // old store; install() then connects the new one to both services.
    m_store.reset(new WeatherStore);
    m_store->install(m_double.document(), m_double.weather());
    // Comes last so that requests served above do not count towards the next test.
    m_double.document().clearCalls();
}

void tst_WeatherDlg::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

// Returns every call the document service has recorded since the last clearCalls(), without
// filtering by path, so a test that counts requests must clear at the right moment.
QList<DoubleHttpRequest> tst_WeatherDlg::dailyRequests()
{
    QList<DoubleHttpRequest> requests;
    for (const DocumentCall &call : m_double.document().calls())
        requests.append(call.request);
    return requests;
}

// In each row the request runs from the 20th of the month before to the 12th of the month after,
// whatever day is passed in. The rows cover year changes on both sides and 31sts whose
// neighbouring month is shorter.
void tst_WeatherDlg::monthLayout_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("firstCell"); // the date in row 0, column 0
    QTest::addColumn<QDate>("lastCell"); // the date in row 5, column 6
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("endDate");
    QTest::newRow("1st a Sunday") << QDate(2021, 8, 10) << QDate(2021, 7, 25) << QDate(2021, 9, 4) << "2021-07-20"
                                  << "2021-09-12";
    // One leading day and 28 days of February leave 13 trailing days, the most a 42-cell grid can
    // have, so the last cell, 13 March, lies one day past the requested range.
    QTest::newRow("February of 28 days from a Monday")
        << QDate(2021, 2, 1) << QDate(2021, 1, 31) << QDate(2021, 3, 13) << "2021-01-20"
        << "2021-03-12";
    // There is no 31 February, so the previous month must be worked out without spilling into
    // March.
    QTest::newRow("31st, a short month before")
        << QDate(2021, 3, 31) << QDate(2021, 2, 28) << QDate(2021, 4, 10) << "2021-02-20"
        << "2021-04-12";
    QTest::newRow("31st of January") << QDate(2022, 1, 31) << QDate(2021, 12, 26) << QDate(2022, 2, 5) << "2021-12-20"
                                     << "2022-02-12";
    QTest::newRow("December") << QDate(2021, 12, 15) << QDate(2021, 11, 28) << QDate(2022, 1, 8) << "2021-11-20"
                              << "2022-01-12";
    QTest::newRow("1st a Saturday, six weeks")
        << QDate(2020, 8, 29) << QDate(2020, 7, 26) << QDate(2020, 9, 5) << "2020-07-20"
        << "2020-09-12";
}

void tst_WeatherDlg::monthLayout()
{
    QFETCH(QDate, date);
    QFETCH(QDate, firstCell);
    QFETCH(QDate, lastCell);
    QFETCH(QString, startDate);
    QFETCH(QString, endDate);
    // Declared before the dialog, which is handed a pointer to it, so that it is destroyed after
    // the dialog.
    YDKWeatherCache cache;
    YDKWeatherDlg dlg(nullptr, &cache, kCity);
    // Building the dialog has already requested today's month; dropping that call leaves only the
    // one made by loadMonth().
    m_double.document().clearCalls();
    dlg.loadMonth(date);

    // Six weeks of consecutive days, Sunday first.
    QTableWidget *table = dlg.tableWidget();
    // Qt numbers Sunday as 7, and Sunday is column 0 here.
    QCOMPARE(firstCell.dayOfWeek(), 7);
    QCOMPARE(text(firstCell.addDays(41)), text(lastCell));
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QDate expected = firstCell.addDays(row * 7 + column);
            QCOMPARE(dlg.dateOfCell(row, column), text(expected));
            QCOMPARE(cellLabel(table, row, column, "dayLabel")->text(), QString::number(expected.day()));
        }
    }
    // The month's 1st leaves its first row when that is a Sunday.
    const int lead = QDate(date.year(), date.month(), 1).dayOfWeek();
    QCOMPARE(firstCell.daysTo(QDate(date.year(), date.month(), 1)), qint64(lead));
    // The selected cell is the date passed in, not the 1st of its month.
    QCOMPARE(dlg.dateOfCell(table->currentRow(), table->currentColumn()), text(date));

    const QList<DoubleHttpRequest> requests = dailyRequests();
    // A single request has to cover the shown month and the edges of both neighbours.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().queryValue(QStringLiteral("startDate")), startDate);
    QCOMPARE(requests.first().queryValue(QStringLiteral("endDate")), endDate);
}

void tst_WeatherDlg::buildsToday()
{
    YDKWeatherCache cache;
    YDKWeatherDlg dlg(nullptr, &cache, kCity);
    const QDate today = QDate::currentDate();
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("monthLabel"))->text(),
        QStringLiteral("%1年%2月").arg(today.year()).arg(today.month()));
    QTableWidget *table = dlg.tableWidget();
    QCOMPARE(dlg.dateOfCell(table->currentRow(), table->currentColumn()), text(today));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("星期日"));
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QStringLiteral("星期六"));
    // Checked straight after construction with no waiting, so the constructor must have filled the
    // caller's cache by the time it returns.
    QVERIFY(cache.hasCity(kCity));
    QCOMPARE(dailyRequests().size(), 1);
    // Back to today's month from another: today's day again.
    dlg.nextMonthClick();
    dlg.beforeMonthClick();
    // Paging selects the 1st even when it returns to the current month, whereas comboboxChanged()
    // below goes back to today's day.
    QCOMPARE(dlg.dateOfCell(table->currentRow(), table->currentColumn()), text(QDate(today.year(), today.month(), 1)));
    dlg.comboboxChanged(QString());
    QCOMPARE(dlg.dateOfCell(table->currentRow(), table->currentColumn()), text(today));
}

// The labels carry no leading zero, so the month is one or two digits long; the October rows cross
// that change in length in both directions.
void tst_WeatherDlg::paging_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("newLabel");
    QTest::addColumn<QDate>("first"); // the 1st of the shown month
    QTest::newRow("back from January") << "2021年1月" << false << "2020年12月" << QDate(2020, 12, 1);
    QTest::newRow("forward from December") << "2021年12月" << true << "2022年1月" << QDate(2022, 1, 1);
    QTest::newRow("back") << "2021年10月" << false << "2021年9月" << QDate(2021, 9, 1);
    QTest::newRow("forward to October") << "2021年9月" << true << "2021年10月" << QDate(2021, 10, 1);
}

void tst_WeatherDlg::paging()
{
    QFETCH(QString, label);
    QFETCH(bool, forward);
    QFETCH(QString, newLabel);
    QFETCH(QDate, first);
    YDKWeatherCache cache;
    YDKWeatherDlg dlg(nullptr, &cache, kCity);
    auto *monthLabel = dlg.findChild<QLabel *>(QStringLiteral("monthLabel"));
    // The dialog takes the month to page from out of this label, so setting its text is enough to
    // start from any month.
    monthLabel->setText(label);
    if (forward)
        dlg.nextMonthClick();
    else
        dlg.beforeMonthClick();
    QCOMPARE(monthLabel->text(), newLabel);
    QTableWidget *table = dlg.tableWidget();
    QCOMPARE(dlg.dateOfCell(table->currentRow(), table->currentColumn()), text(first));
    // The months in the data start on a Tuesday, Saturday, Wednesday and Friday, so this reads
    // columns 2, 6, 3 and 5 of the first row, where the 1st stands.
    QCOMPARE(dlg.dateOfCell(0, first.dayOfWeek() % 7 + (first.dayOfWeek() == 7 ? 7 : 0)).isEmpty(), false);
}

// A single cached day at one end of the range decides whether the dialog asks. Building and paging
// forward look at the 12th of the month after, paging back looks at the 20th of the month before;
// a day held only at the opposite end does not prevent the request.
void tst_WeatherDlg::requestSkipped_data()
{
    QTest::addColumn<int>("step"); // -1 build only, 0 back, 1 forward
    QTest::addColumn<QDate>("held"); // the cached day
    QTest::addColumn<bool>("asks");
    const QDate today = QDate::currentDate();
    // addMonths() shortens a 31st to the last day of a shorter month, so the result is always in
    // the neighbouring month; only its year and month are used.
    const QDate before = today.addMonths(-1);
    const QDate after = today.addMonths(1);
    QTest::newRow("build, 12th after held") << -1 << QDate(after.year(), after.month(), 12) << false;
    QTest::newRow("build, only 20th before held") << -1 << QDate(before.year(), before.month(), 20) << true;
    // Stepping from May 2021.
    QTest::newRow("back, 20th before held") << 0 << QDate(2021, 3, 20) << false;
    QTest::newRow("back, only 12th after held") << 0 << QDate(2021, 5, 12) << true;
    // Forward from May shows June, whose range is 20 May to 12 July.
    QTest::newRow("forward, 12th after held") << 1 << QDate(2021, 7, 12) << false;
    QTest::newRow("forward, only 20th before held") << 1 << QDate(2021, 5, 20) << true;
}

void tst_WeatherDlg::requestSkipped()
{
    QFETCH(int, step);
    QFETCH(QDate, held);
    QFETCH(bool, asks);
    YDKWeatherCache cache;
    // Seeded before the dialog exists, because the constructor already consults the cache for its
    // first load.
    cache.insert(kCity, text(held), {{QStringLiteral("day_ph"), QStringLiteral("晴")}});
    if (step < 0) {
        YDKWeatherDlg dlg(nullptr, &cache, kCity);
        // The calls were cleared in init(), so this counts the constructor's request alone.
        QCOMPARE(dailyRequests().size(), asks ? 1 : 0);
        return;
    }
    YDKWeatherDlg dlg(nullptr, &cache, kCity);
    dlg.findChild<QLabel *>(QStringLiteral("monthLabel"))->setText(QStringLiteral("2021年5月"));
    // Drops whatever the constructor asked for today's month, so only the paging step is counted
    // below.
    m_double.document().clearCalls();
    if (step == 0)
        dlg.beforeMonthClick();
    else
        dlg.nextMonthClick();
    QCOMPARE(dailyRequests().size(), asks ? 1 : 0);
}

// Grey applies only to days before the shown month: 31 January gets the grey colours and the
// "_ash" picture, while days in March look like those of February.
void tst_WeatherDlg::dayCells_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("weather"); // "day_ph"; empty: no record
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("temperature"); // shown
    QTest::addColumn<QString>("icon"); // the picture's file; empty: none
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("fetched"); // inside the range the month asks for
    // February 2021 is shown: 31 January stands before it, 1 to 13 March after it.
    const QString sunny = QStringLiteral(":/res/Icons/weather/00晴");
    QTest::newRow("shown month") << QDate(2021, 2, 10) << "晴"
                                 << "-3摄氏度"
                                 << "-3~8℃" << sunny + ".png" << false << true;
    QTest::newRow("previous month") << QDate(2021, 1, 31) << "晴"
                                    << "-3摄氏度"
                                    << "-3~8℃" << sunny + "_ash.png" << true << true;
    QTest::newRow("next month") << QDate(2021, 3, 12) << "晴"
                                << "-3摄氏度"
                                << "-3~8℃" << sunny + ".png" << false << true;
    // The store does hold a record for this day, but the request ends on 12 March, so the cell
    // shows its day number and nothing else.
    QTest::newRow("13 March, after the range") << QDate(2021, 3, 13) << "晴"
                                               << "-3摄氏度"
                                               << ""
                                               << "" << false << false;
    QTest::newRow("no record") << QDate(2021, 2, 11) << ""
                               << ""
                               << ""
                               << "" << false << true;
    QTest::newRow("no record, previous month") << QDate(2021, 1, 31) << ""
                                               << ""
                                               << ""
                                               << "" << true << true;
    // Without a matching picture the text and temperature still appear. The low value has no unit
    // here and gives "5~8℃", just as "-3摄氏度" gives "-3~8℃" after losing its unit.
    QTest::newRow("no icon for the text") << QDate(2021, 2, 12) << "雷阵雨伴有冰雹"
                                          << "5"
                                          << "5~8℃"
                                          << "" << false << true;
    // A missing low value blanks the whole temperature, although the record has a high one.
    QTest::newRow("no low temperature") << QDate(2021, 2, 12) << "多云"
                                        << ""
                                        << ""
                                        << ":/res/Icons/weather/01多云.png" << false << true;
}

void tst_WeatherDlg::dayCells()
{
    QFETCH(QDate, day);
    QFETCH(QString, weather);
    QFETCH(QString, low);
    QFETCH(QString, temperature);
    QFETCH(QString, icon);
    QFETCH(bool, grey);
    QFETCH(bool, fetched);
    if (!weather.isEmpty()) {
        // The night text differs from every day text in the data, so a cell that showed "night_ph"
        // would fail. The record has to be stored before loadMonth() requests the range.
        m_store->setDay(kCity, day,
            {{"day_ph", weather}, {"low_temperature", low}, {"high_temperature", "8摄氏度"}, {"night_ph", "阴"}});
    }
    YDKWeatherCache cache;
    YDKWeatherDlg dlg(nullptr, &cache, kCity);
    dlg.loadMonth(QDate(2021, 2, 1));
    const QDate first(2021, 1, 31);
    // Cells run on from 31 January at row 0, column 0: 10 February is 10 days on, giving row 1,
    // column 3, and 13 March is 41 days on, giving row 5, column 6.
    const int index = int(first.daysTo(day));
    const int row = index / 7;
    const int column = index % 7;
    QCOMPARE(dlg.dateOfCell(row, column), text(day));

    QTableWidget *table = dlg.tableWidget();
    QCOMPARE(cellLabel(table, row, column, "dayLabel")->text(), QString::number(day.day()));
    QCOMPARE(cellLabel(table, row, column, "weatherLabel")->text(), fetched ? weather : QString());
    QCOMPARE(cellLabel(table, row, column, "temperatureLabel")->text(), temperature);
    const QPixmap picture = cellLabel(table, row, column, "iconLabel")->pixmap(Qt::ReturnByValue);
    if (icon.isEmpty()) {
        QVERIFY(picture.isNull());
    } else {
        // Two null images compare equal, so without this check a picture missing from the
        // resources would pass the comparison below.
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.toImage(), QPixmap(icon).toImage());
    }
    const QString textColour = grey ? QStringLiteral("#878b87") : QStringLiteral("#878a96");
    const QString dayColour = grey ? QStringLiteral("#878b87") : QStringLiteral("#5b8cbd");
    QVERIFY(cellLabel(table, row, column, "weatherLabel")->styleSheet().contains(textColour));
    QVERIFY(cellLabel(table, row, column, "temperatureLabel")->styleSheet().contains(textColour));
    QVERIFY(cellLabel(table, row, column, "dayLabel")->styleSheet().contains(dayColour));
    // The second background must be present on grey cells and absent from all others, so both
    // directions are compared.
    QCOMPARE(table->cellWidget(row, column)->styleSheet().contains(QLatin1String("weather_bg2.png")), grey);
}

QTEST_MAIN(tst_WeatherDlg)
#include "tst_weatherdlg.moc"
