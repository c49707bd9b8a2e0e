/*
 * Checks how the model stores a cell and what it returns for each role, with no service and no
 * widgets. Writing with the edit role converts the value, writing with RawEdit stores it as given,
 * and RawValue reads back what is stored. The display role works its text out from the stored
 * value, such as a sum from a list of temperatures. Row 0 holds the titles, so the tests on
 * entries insert rows from 1 on.
 */
#include "YDKTestAccountModel.h"

#include <QColor>
#include <QDate>
#include <QtTest>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// A negative number gives a date in the future: daysAgo(-1) is tomorrow.
QString daysAgo(int days)
{
    return QDate::currentDate().addDays(-days).toString(kFormat);
}

} // namespace

class tst_TestAccountModel : public QObject
{
    Q_OBJECT
private slots:
    void titles();
    void shownValues_data();
    void shownValues();
    void editConversions_data();
    void editConversions();
    void rawRoles();
    void checkToggles();
    void colours();
    void otherModelsIndex();
};

void tst_TestAccountModel::titles()
{
    YDKTestAccountModel model;
    // A new model is not empty: it has the title row.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 21);
    QCOMPARE(model.data(model.index(0, Check)).toString(), QString());
    QCOMPARE(model.data(model.index(0, Serial)).toString(), QStringLiteral("序号"));
    QCOMPARE(model.data(model.index(0, Age)).toString(), QStringLiteral("龄期"));
    QCOMPARE(model.data(model.index(0, AccTemperature)).toString(), QStringLiteral("累计温度"));
    QCOMPARE(model.data(model.index(0, CheckStatus)).toString(), QStringLiteral("送检状态"));
    QCOMPARE(model.data(model.index(0, AddToSummary)).toString(), QStringLiteral("增加到汇总表"));
}

void tst_TestAccountModel::shownValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date and time shows the date") << int(MakeDate) << QVariant("2024-03-01 08:30:00") << "2024-03-01";
    QTest::newRow("date shows as stored") << int(CheckDate) << QVariant("2024-03-01") << "2024-03-01";
    // Text that is not a date passes through unchanged instead of turning blank.
    QTest::newRow("no date shows as stored") << int(ReportDate) << QVariant("不详") << "不详";
    // 10 + 12.5 + 7 = 29.5; the empty part between the two commas adds nothing.
    QTest::newRow("temperature sum") << int(AccTemperature) << QVariant("10,12.5,,7") << "29.5";
    QTest::newRow("temperature, nothing") << int(AccTemperature) << QVariant("") << "---";
    QTest::newRow("temperature, dashes") << int(AccTemperature) << QVariant("---") << "---";
    QTest::newRow("temperature, unreadable part") << int(AccTemperature) << QVariant("x,3") << "3";
    // The sum is -65, and a sum below zero shows as 0. It does not show as dashes, which stand for
    // no temperatures at all.
    QTest::newRow("temperature, frosty days") << int(AccTemperature) << QVariant("-20,-20,-25") << "0";
    // -5 + 8.5 = 3.5. The limit at 0 applies to the finished sum; applied after each day, it would
    // give 8.5.
    QTest::newRow("temperature, a thaw after frost") << int(AccTemperature) << QVariant("-5,8.5") << "3.5";
    QTest::newRow("sent") << int(CheckStatus) << QVariant(true) << "已送检";
    QTest::newRow("not sent") << int(CheckStatus) << QVariant(false) << "未送检";
    QTest::newRow("qualified") << int(Conclusion) << QVariant(true) << "合格";
    QTest::newRow("not qualified") << int(Conclusion) << QVariant(false) << "不合格";
    QTest::newRow("other column") << int(ReportNo) << QVariant("R-1") << "R-1";
}

void tst_TestAccountModel::shownValues()
{
    QFETCH(int, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    YDKTestAccountModel model;
    model.insertRow(1);
    // RawEdit keeps the conversions of the edit role out, so only the display side is tested.
    model.setData(model.index(1, column), stored, RawEdit);
    QCOMPARE(model.data(model.index(1, column)).toString(), shown);
}

void tst_TestAccountModel::editConversions_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // The role column is declared as int and QTest accepts only the exact type, hence this int and
    // the int() casts in the rows.
    const int edit = Qt::EditRole;
    QTest::newRow("date gets midnight") << int(CheckDate) << QVariant("2024-03-05") << edit
                                        << QVariant("2024-03-05 00:00:00") << "2024-03-05";
    QTest::newRow("date and time kept") << int(CheckDate) << QVariant("2024-03-05 10:00:00") << edit
                                        << QVariant("2024-03-05 10:00:00") << "2024-03-05";
    QTest::newRow("empty date kept") << int(ReportDate) << QVariant("") << edit << QVariant("") << "";
    QTest::newRow("status word, not sent")
        << int(CheckStatus) << QVariant("未送检") << edit << QVariant(false) << "未送检";
    QTest::newRow("status word, sent") << int(CheckStatus) << QVariant("已送检") << edit << QVariant(true) << "已送检";
    // Only the word for sent gives true; other text counts as not sent.
    QTest::newRow("status, other text") << int(CheckStatus) << QVariant("是") << edit << QVariant(false) << "未送检";
    // A value that is already a flag must not go through the word comparison, which would turn
    // true into false.
    QTest::newRow("status flag kept") << int(CheckStatus) << QVariant(true) << edit << QVariant(true) << "已送检";
    QTest::newRow("conclusion word") << int(Conclusion) << QVariant("合格") << edit << QVariant(true) << "合格";
    // The written text is two quote characters. The edit role stores it as empty, while the next
    // row shows that the display role keeps it.
    QTest::newRow("two quotes are empty") << int(ReportNo) << QVariant("\"\"") << edit << QVariant("") << "";
    QTest::newRow("two quotes by display role kept")
        << int(ReportNo) << QVariant("\"\"") << int(Qt::DisplayRole) << QVariant("\"\"") << "\"\"";
    // This role writes the plain list into the same cell, so the display role sums it: 1 + 2 = 3.
    QTest::newRow("temperature list also shown")
        << int(AccTemperature) << QVariant("1,2") << int(TemperatureList) << QVariant("1,2") << "3";
    // Compare the first row: here no midnight is added to the date.
    QTest::newRow("raw edit unconverted")
        << int(CheckDate) << QVariant("2024-03-05") << int(RawEdit) << QVariant("2024-03-05") << "2024-03-05";
}

void tst_TestAccountModel::editConversions()
{
    QFETCH(int, column);
    QFETCH(QVariant, written);
    QFETCH(int, role);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    YDKTestAccountModel model;
    model.insertRow(1);
    const QModelIndex cell = model.index(1, column);
    // setData() must return true for a write it has taken; views and delegates go by this result.
    QVERIFY(model.setData(cell, written, role));
    QCOMPARE(model.data(cell, RawValue), stored);
    QCOMPARE(model.data(cell).toString(), shown);
}

void tst_TestAccountModel::rawRoles()
{
    YDKTestAccountModel model;
    model.insertRow(1);
    model.setData(model.index(1, MakeDate), daysAgo(75), Qt::EditRole);
    // The shown age is counted from the making date and stops at 60.
    QCOMPARE(model.data(model.index(1, Age)).toInt(), 60);
    model.setData(model.index(1, MakeDate), daysAgo(-1), RawEdit);
    // There is no lower limit: a making date of tomorrow gives -1.
    QCOMPARE(model.data(model.index(1, Age)).toInt(), -1);
    model.setData(model.index(1, MakeDate), QString(daysAgo(10) + QStringLiteral(" 08:00:00")), RawEdit);
    // The time of day does not count, only the difference in dates.
    QCOMPARE(model.data(model.index(1, Age)).toInt(), 10);
    model.setData(model.index(1, MakeDate), QStringLiteral("不详"), RawEdit);
    // A making date that cannot be read gives age 0.
    QCOMPARE(model.data(model.index(1, Age)).toInt(), 0);
    // The stored age is not what shows.
    model.setData(model.index(1, Age), 5);
    QCOMPARE(model.data(model.index(1, Age), RawValue).toInt(), 5);

    model.setData(model.index(1, AccTemperature), QStringLiteral("4,5"), TemperatureList);
    QCOMPARE(model.data(model.index(1, AccTemperature), TemperatureList).toString(), QStringLiteral("4,5"));
    // The title row has no list, so the result is an invalid QVariant rather than an empty string.
    QCOMPARE(model.data(model.index(0, AccTemperature), TemperatureList), QVariant());
}

void tst_TestAccountModel::checkToggles()
{
    YDKTestAccountModel model;
    model.insertRow(1);
    const QModelIndex check = model.index(1, Check);
    QCOMPARE(model.data(check, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Writing 1 toggles the cell instead of setting it: the first write checks the row, and the
    // same write further down unchecks it.
    model.setData(check, 1, Qt::CheckStateRole);
    QCOMPARE(model.data(check, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Selected tells the same state as 1 or 0, while Qt::Checked is 2.
    QCOMPARE(model.data(check, Selected).toInt(), 1);
    model.setData(check, 1, Qt::CheckStateRole);
    QCOMPARE(model.data(check, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Elsewhere the check state is only stored.
    model.setData(model.index(1, Part), int(Qt::Checked), Qt::CheckStateRole);
    QCOMPARE(model.data(model.index(1, Part), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The write to the other column has left the selection of the row alone.
    QCOMPARE(model.data(check, Selected).toInt(), 0);
}

void tst_TestAccountModel::colours()
{
    YDKTestAccountModel model;
    // Row 1 keeps an unset conclusion and so counts as not qualified; row 2 is marked qualified
    // below. Both get the same warnings, so the difference in colour comes from the conclusion
    // alone.
    model.insertRows(1, 2);
    QCOMPARE(model.data(model.index(0, Part), Qt::BackgroundRole).value<QColor>(), QColor(238, 238, 238));
    QCOMPARE(model.data(model.index(1, Part), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model.data(model.index(1, Part), Qt::ForegroundRole).value<QColor>(), QColor(88, 88, 88));
    for (int row : {1, 2}) {
        model.setData(model.index(row, Age), 1, AgeWarning);
        model.setData(model.index(row, AccTemperature), 1, TemperatureWarning);
    }
    model.setData(model.index(2, Conclusion), true);
    // A qualified row shows its warnings; a row not qualified is white, the age text still red.
    QCOMPARE(model.data(model.index(2, Age), Qt::BackgroundRole).value<QColor>(), QColor(203, 137, 137));
    QCOMPARE(model.data(model.index(2, AccTemperature), Qt::BackgroundRole).value<QColor>(), QColor(254, 215, 213));
    QCOMPARE(model.data(model.index(1, Age), Qt::BackgroundRole).value<QColor>(), QColor(254, 254, 254));
    QCOMPARE(model.data(model.index(1, AccTemperature), Qt::BackgroundRole).value<QColor>(), QColor(254, 254, 254));
    QCOMPARE(model.data(model.index(1, Age), Qt::ForegroundRole).value<QColor>(), QColor(203, 17, 17));
}

void tst_TestAccountModel::otherModelsIndex()
{
    YDKTestAccountModel model;
    YDKTestAccountModel other;
    // The index is valid but belongs to another model. The answer is the number 0, neither the
    // title at that place nor an invalid QVariant.
    QCOMPARE(model.data(other.index(0, 1)), QVariant(0));
    QCOMPARE(model.data(QModelIndex()), QVariant(0)); // no model is another model
}

// The guiless main creates only a core application. That is enough here, since the model and
// QColor need no window system.
QTEST_GUILESS_MAIN(tst_TestAccountModel)
#include "tst_testaccountmodel.moc"
