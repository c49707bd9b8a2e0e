#include "RVNException.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKMeasureSetting.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using Variables = QMap<QString, float>;
Q_DECLARE_METATYPE(Variables)

namespace {

QByteArray config(const QString &sections)
{
    return (QStringLiteral("<config>") + sections + QStringLiteral("</config>")).toUtf8();
}

QStringList shownRows(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + QLatin1Char(' ') + table->item(r, 1)->text();
    return rows;
}

QString describe(const Variables &variables)
{
    QStringList out;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(double(it.value()), 0, 'g', 9);
    return out.join(QLatin1Char(' '));
}

} // namespace

class tst_MeasureSetting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void variablesShown_data();
    void variablesShown();
    void okSends_data();
    void okSends();
    void notANumber_data();
    void notANumber();
    void cancel();
};

void tst_MeasureSetting::initTestCase()
{
    qRegisterMetaType<Variables>("QMap<QString,float>");
}

void tst_MeasureSetting::variablesShown_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("no measured values") << "<fillingRule/>" << QStringList();
    QTest::newRow("ordered by name, shortest text")
        << "<measured><value name='b' data='1.2'/><value name='a' data='0.5'/></measured>"
        << QStringList {"a: 0.5", "b: 1.20000004768372"};
    QTest::newRow("first record wins") << "<measured><value name='h' data='3'/></measured><measured><value name='h' "
                                          "data='4'/><value name='k' data='-2'/></measured>"
                                       << QStringList {"h: 3", "k: -2"};
    QTest::newRow("first entry of a record wins")
        << "<measured><value name='h' data='3'/><value name='h' data='9'/></measured>" << QStringList {"h: 3"};
}

void tst_MeasureSetting::variablesShown()
{
    QFETCH(QString, sections);
    QFETCH(QStringList, rows);
    YDKCllWidget controller(nullptr, QStringLiteral("t1"), nullptr, config(sections), QStringLiteral("表"));
    YDKMeasureSetting dialog(&controller);
    QCOMPARE(shownRows(dialog.variablesTable()), rows);
    QCOMPARE(dialog.size(), QSize(572, 350));
    QCOMPARE(dialog.passRateBox()->value(), 100);
    QCOMPARE(dialog.passRateBox()->maximum(), 100);
    QCOMPARE(dialog.decimalsBox()->count(), 5);
    QCOMPARE(dialog.decimalsBox()->currentText(), QStringLiteral("个位"));
    QVERIFY(dialog.tableScopeButton()->isChecked());
    for (int r = 0; r < rows.size(); ++r) {
        QVERIFY(!(dialog.variablesTable()->item(r, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(dialog.variablesTable()->item(r, 1)->flags() & Qt::ItemIsEditable);
    }
}

void tst_MeasureSetting::okSends_data()
{
    QTest::addColumn<int>("passRate");
    QTest::addColumn<int>("decimalsIndex");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QStringList>("cells"); // new texts of the value column, empty: unchanged
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("variables");

    QTest::newRow("untouched") << 100 << 1 << false << QStringList() << 0 << "ab=2 c=0.5";
    QTest::newRow("tens") << 80 << 0 << false << QStringList() << -1 << "ab=2 c=0.5";
    QTest::newRow("three decimals, selection") << 0 << 4 << true << QStringList() << 3 << "ab=2 c=0.5";
    QTest::newRow("values edited, blanks allowed")
        << 95 << 2 << false << QStringList {" 7.25 ", "-1e2"} << 1 << "ab=7.25 c=-100";
}

void tst_MeasureSetting::okSends()
{
    QFETCH(int, passRate);
    QFETCH(int, decimalsIndex);
    QFETCH(bool, selection);
    QFETCH(QStringList, cells);
    QFETCH(int, decimals);
    QFETCH(QString, variables);
    // "a:b" shows as "a:b:" and is sent without any colon.
    YDKCllWidget controller(nullptr, QStringLiteral("t1"), nullptr,
        config(QStringLiteral("<measured><value name='c' data='0.5'/><value name='a:b' data='2'/></measured>")),
        QStringLiteral("表"));
    YDKMeasureSetting dialog(&controller);
    QCOMPARE(shownRows(dialog.variablesTable()), (QStringList {"a:b: 2", "c: 0.5"}));
    dialog.passRateBox()->setValue(passRate);
    dialog.decimalsBox()->setCurrentIndex(decimalsIndex);
    if (selection)
        dialog.selectionScopeButton()->setChecked(true);
    for (int r = 0; r < cells.size(); ++r)
        dialog.variablesTable()->item(r, 1)->setText(cells.at(r));
    QStringList order;
    connect(&dialog, &YDKMeasureSetting::confirm, this, [&](int p, int d, Variables v, int s) {
        order << QStringLiteral("confirm %1 %2 %3 %4").arg(p).arg(d).arg(describe(v)).arg(s);
    });
    connect(&dialog, &YDKMeasureSetting::cancel, this, [&] { order << QStringLiteral("cancel"); });
    dialog.onBtnOkClicked();
    QCOMPARE(order,
        (QStringList {
            QStringLiteral("confirm %1 %2 %3 %4").arg(passRate).arg(decimals).arg(variables).arg(selection ? 1 : 0),
            "cancel"}));
    // A second choice of scope is exclusive.
    dialog.selectionScopeButton()->setChecked(true);
    QVERIFY(!dialog.tableScopeButton()->isChecked());
}

void tst_MeasureSetting::notANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal comma") << "1,5";
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
}

void tst_MeasureSetting::notANumber()
{
    QFETCH(QString, text);
    YDKCllWidget controller(nullptr, QStringLiteral("t1"), nullptr,
        config(QStringLiteral("<measured><value name='a' data='1'/></measured>")), QStringLiteral("表"));
    YDKMeasureSetting dialog(&controller);
    QSignalSpy confirmed(&dialog, &YDKMeasureSetting::confirm);
    QSignalSpy cancelled(&dialog, &YDKMeasureSetting::cancel);
    dialog.variablesTable()->item(0, 1)->setText(text);
    try {
        dialog.onBtnOkClicked();
        QFAIL("no exception");
    } catch (const RVNException &e) {
        QCOMPARE(e.message(), QStringLiteral("Illegal floating number [%1]").arg(text));
    }
    QCOMPARE(confirmed.count(), 0);
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(dialog.variablesTable()->item(0, 1)->text(), text);
}

void tst_MeasureSetting::cancel()
{
    YDKCllWidget controller(nullptr, QStringLiteral("t1"), nullptr, config(QString()), QStringLiteral("表"));
    YDKMeasureSetting dialog(&controller);
    QSignalSpy confirmed(&dialog, &YDKMeasureSetting::confirm);
    QSignalSpy cancelled(&dialog, &YDKMeasureSetting::cancel);
    dialog.onCancelBtnClicked();
    QCOMPARE(confirmed.count(), 0);
    QCOMPARE(cancelled.count(), 1);
    // The controller hands out its one configuration.
    QCOMPARE(controller.getCllConfig().data(), controller.getCllConfig().data());
    QCOMPARE(controller.getCllConfig()->parent(), &controller);
}

QTEST_MAIN(tst_MeasureSetting)
#include "tst_measuresetting.moc"
