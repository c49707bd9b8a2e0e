/*
 * Drives the daily temperature table against a local weather service double and checks its day
 * rows, its sum row and the tempChange signal. Each test puts day values into a DocumentStore
 * installed on the double, then has loadFromService fetch a range of dates. The store is rebuilt
 * before each test or data row, so temperatures do not carry over, while the double runs for the
 * whole program. rowsOf turns the model into plain text, so one comparison covers the full table,
 * its order and its length.
 */
#include "DocumentStore.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKServerManager.h"
#include "YDKTemplteDialog.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

const QString kCity = QStringLiteral("杭州市");

// "date=temperature" per day row, then the sum row's text.
QStringList rowsOf(const YDKTemplteDialog &table)
{
    const QStandardItemModel *model = table.itemModel();
    QStringList rows;
    // Stops before the last row, which holds the sum text in column 0 and is added after the loop.
    // With nothing but the sum row, as after a failed request, the body does not run.
    for (int row = 0; row + 1 < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + '=' + model->index(row, 1).data().toString();
    rows << model->index(model->rowCount() - 1, 0).data().toString();
    return rows;
}

} // namespace

class tst_TemplteDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void load_data();
    void load();
    void failedRequest();
    void correctedTemperature_data();
    void correctedTemperature();
    void clickEmitsHeldSum();
    void secondLoadReplacesRows();
    void datesAreNotEditable();

private:
    void setDays(const QDate &start, const QVector<double> &values);

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
};

void tst_TemplteDialog::initTestCase()
{
    QVERIFY(m_double.start());
    // The address goes through the environment, so it has to be set before the first dialog sends
    // a request.
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
}

void tst_TemplteDialog::init()
{
    m_store.reset(new DocumentStore);
    // Has to follow the reset, because the previous store is gone by now. It also gives the tests
    // after failedRequest stored values again instead of the raw 500 reply.
    m_store->installWeather(m_double.weather());
}

void tst_TemplteDialog::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_TemplteDialog::setDays(const QDate &start, const QVector<double> &values)
{
    // One value per consecutive day, value 0 on the start date. addDays carries over month ends,
    // so the values may span two months.
    for (int i = 0; i < values.size(); ++i)
        m_store->setTemperature(kCity, start.addDays(i), values.at(i));
}

void tst_TemplteDialog::load_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QVector<double>>("averages");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("sum");
    // Fractions are dropped on the way: 300.4 gives 300, 299.8 brings it to 599, and 5 to 604. The
    // exact sum of the first two days is 600.2, so a sum kept with fractions would stop a day
    // earlier. The fourth day, 7, must not get a row.
    QTest::newRow("stops at the day reaching 600")
        << QDate(2024, 3, 1) << QVector<double> {300.4, 299.8, 5, 7}
        << QStringList {"2024-03-01=300.4", "2024-03-02=299.8", "2024-03-03=5", "累计温度值:604 "} << 604;
    // -3.7 and -2.2 cut towards zero make -5, not the -6 that rounding -5.9 would give. The held
    // sum stays negative, and only the shown text stops at 0.
    QTest::newRow("negative sum shows 0") << QDate(2024, 1, 10) << QVector<double> {-3.7, -2.2}
                                          << QStringList {"2024-01-10=-3.7", "2024-01-11=-2.2", "累计温度值:0 "} << -5;
    QTest::newRow("across a leap month end")
        << QDate(2024, 2, 28) << QVector<double> {1, 2, 3}
        << QStringList {"2024-02-28=1", "2024-02-29=2", "2024-03-01=3", "累计温度值:6 "} << 6;
}

void tst_TemplteDialog::load()
{
    QFETCH(QDate, start);
    QFETCH(QVector<double>, averages);
    QFETCH(QStringList, rows);
    QFETCH(int, sum);
    setDays(start, averages);
    YDKTemplteDialog table;
    QSignalSpy changes(&table, &YDKTemplteDialog::tempChange);
    // The range includes both ends, hence the size minus one: four values from 1 March ask for 1
    // to 4 March.
    table.loadFromService(
        kCity, start.toString("yyyy-MM-dd"), start.addDays(averages.size() - 1).toString("yyyy-MM-dd"));
    QCOMPARE(rowsOf(table), rows);
    QCOMPARE(table.heldSum(), sum);
    // The entry gets the sum the row shows at once, without a click into the table.
    QCOMPARE(changes.count(), 1);
    // The signal carries the shown sum, not the held one: for a held -5 it sends 0.
    QCOMPARE(changes.first().first().toInt(), qMax(sum, 0));
}

void tst_TemplteDialog::failedRequest()
{
    // The service answers with status 500 and an empty object. The table must still have its sum
    // row, with 0, and no day rows.
    m_double.weather().setRawReply(kPathPeriodWeatherAverage, "{}", 500);
    YDKTemplteDialog table;
    table.loadFromService(kCity, "2024-03-01", "2024-03-05");
    QCOMPARE(rowsOf(table), QStringList {"累计温度值:0 "});
}

void tst_TemplteDialog::correctedTemperature_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<QString>("sumText");
    // 300 + 290 + 5 = 595. The fourth day stays out, since the load has already left it without a
    // row.
    QTest::newRow("day changed") << 1 << "290" << QList<int> {595} << "累计温度值:595 ";
    QTest::newRow("day unreadable counts 0") << 1 << "x" << QList<int> {305} << "累计温度值:305 ";
    // Three days fill rows 0 to 2, so row 3 is the sum row. Text written there stays as it is and
    // starts no new sum.
    QTest::newRow("sum row edited") << 3 << "anything" << QList<int> {} << "anything";
}

void tst_TemplteDialog::correctedTemperature()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QList<int>, emitted);
    QFETCH(QString, sumText);
    setDays(QDate(2024, 3, 1), {300.4, 299.8, 5, 7});
    YDKTemplteDialog table;
    table.loadFromService(kCity, "2024-03-01", "2024-03-04");
    // Created after the load, which sends a tempChange of its own that must not be counted here.
    QSignalSpy changes(&table, &YDKTemplteDialog::tempChange);
    QStandardItemModel *model = table.itemModel();
    // A day's temperature is in column 1, the sum text in column 0.
    model->setData(model->index(row, row == 3 ? 0 : 1), text);
    QList<int> got;
    for (const QList<QVariant> &change : changes)
        got << change.first().toInt();
    QCOMPARE(got, emitted);
    QCOMPARE(rowsOf(table).last(), sumText);
}

void tst_TemplteDialog::clickEmitsHeldSum()
{
    setDays(QDate(2024, 1, 10), {-3.7, -2.2});
    YDKTemplteDialog table;
    table.loadFromService(kCity, "2024-01-10", "2024-01-11");
    QSignalSpy changes(&table, &YDKTemplteDialog::tempChange);
    table.show();
    QTableView *view = table.tableView();
    // The view has to be shown first, so that it is laid out and visualRect gives a real cell.
    // That rectangle is in viewport coordinates, and the viewport is the widget that takes the
    // mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    // A frosty run accumulates nothing: the entry shows what the sum row shows.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toInt(), 0);
}

void tst_TemplteDialog::secondLoadReplacesRows()
{
    setDays(QDate(2024, 3, 1), {300.4, 299.8, 5, 7});
    YDKTemplteDialog table;
    table.loadFromService(kCity, "2024-03-01", "2024-03-04");
    table.loadFromService(kCity, "2024-03-03", "2024-03-04");
    // 5 + 7 = 12. A sum carried over from the first load would start at 604, and old rows would
    // still stand above the new ones.
    QCOMPARE(rowsOf(table), (QStringList {"2024-03-03=5", "2024-03-04=7", "累计温度值:12 "}));
    QCOMPARE(table.heldSum(), 12);
}

void tst_TemplteDialog::datesAreNotEditable()
{
    setDays(QDate(2024, 3, 1), {1, 2});
    YDKTemplteDialog table;
    table.loadFromService(kCity, "2024-03-01", "2024-03-02");
    QTableView *view = table.tableView();
    QStyleOptionViewItem option;
    const QModelIndex date = view->model()->index(0, 0);
    const QModelIndex temperature = view->model()->index(0, 1);
    // Asks the delegate directly: a null editor for the date column means that the view cannot
    // open one there.
    QVERIFY(!view->itemDelegate()->createEditor(view->viewport(), option, date));
    QWidget *editor = view->itemDelegate()->createEditor(view->viewport(), option, temperature);
    QVERIFY(editor);
    // The viewport is the parent, but the view did not open this editor itself, so the test can
    // delete it at once.
    delete editor;
}

// QTEST_MAIN creates the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_TemplteDialog)
#include "tst_templtedialog.moc"
