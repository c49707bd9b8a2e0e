// Inspection lots in the document controller: the capacity entry and the minimum counts it
// gives, the check-record and result texts, and the fitting of the sampling cells. Edits go
// through the control's user-input simulators, so the controller sees the control's events.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellTextMeasurer.h"
#include "CllTestTable.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConclusionOptions.h"
#include "YDKMessageBox.h"
#include "YDKTableFile.h"

#include <QtTest>
#include <memory>

using namespace clltest;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// A point size wide per character, four pixels of margin: a text's best width follows its size.
class SizedMeasurer : public CellTextMeasurer
{
public:
    int advance(const QString &, double points, bool, bool, const QString &text) override
    {
        return int(points * text.size());
    }
    int lineHeight(const QString &, double points, bool, bool) override { return int(points) + 2; }
};

QByteArray config(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><inspectionlot>") + body
        + QStringLiteral("</inspectionlot></config>\n"))
        .toUtf8();
}

// One sampling item: minimum, actual, record and result cell in columns 2 to 5 of the row
// (or where given), the sheet on the result element as the configuration expects it.
struct Item
{
    int row = 3;
    int sheet = 0;
    int type = 3; // -1: no minimum element
    int value = 0, min = 0, limit = 0;
    int recordOptions = 1, resultOptions = 32, resultType = 1;
    int minimumColumn = 2, actualColumn = 3, recordColumn = 4, resultColumn = 5;

    QString xml() const
    {
        QString minimum;
        if (type >= 0)
            minimum = QStringLiteral("<minimum y=\"%1\" x=\"%2\" value=\"%3\" min=\"%4\" limit=\"%5\" type=\"%6\"/>")
                          .arg(minimumColumn)
                          .arg(row)
                          .arg(value)
                          .arg(this->min)
                          .arg(limit)
                          .arg(type);
        return QStringLiteral("<sampling>") + minimum
            + QStringLiteral("<actual y=\"%1\" x=\"%2\"/><record y=\"%3\" x=\"%2\" value=\"%4\"/>"
                             "<result y=\"%5\" x=\"%2\" sheet=\"%6\" value=\"%7\" type=\"%8\"/></sampling>")
                  .arg(actualColumn)
                  .arg(row)
                  .arg(recordColumn)
                  .arg(recordOptions)
                  .arg(resultColumn)
                  .arg(sheet)
                  .arg(resultOptions)
                  .arg(resultType);
    }
};

QString unitXml(const QString &unit)
{
    return QStringLiteral("<unit y=\"2\" x=\"1\" value=\"%1\"/>").arg(unit);
}

QString firstOption(int options)
{
    return conclusionOptions(options).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

class tst_CllLots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void capacityInput_data();
    void capacityInput();
    void minimumRules_data();
    void minimumRules();
    void conclusionsAfterCapacity_data();
    void conclusionsAfterCapacity();
    void constructionResults();
    void actualCountEdit_data();
    void actualCountEdit();
    void checkRecordEdit_data();
    void checkRecordEdit();
    void fitOneCell_data();
    void fitOneCell();
    void fitAcrossItems();
    void libraryRecord();

private:
    SizedMeasurer m_measurer;
};

void tst_CllLots::initTestCase()
{
    CellControl::registerControl();
    CellTextMeasurer::setCurrent(&m_measurer);
}

void tst_CllLots::cleanupTestCase()
{
    CellTextMeasurer::setCurrent(nullptr);
}

void tst_CllLots::capacityInput_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the capacity cell afterwards
    QTest::addColumn<QString>("message"); // empty: none shown
    QTest::addColumn<QString>("actual"); // the items' actual cells (both sheets); "7" before

    const QString digitsOnly = QStringLiteral("只能输入数字");
    QTest::newRow("bare number") << "处"
                                 << "12"
                                 << "12处"
                                 << ""
                                 << "12";
    QTest::newRow("number and unit") << "处"
                                     << "12处"
                                     << "12处"
                                     << ""
                                     << "12";
    QTest::newRow("unit in other letter case") << "m"
                                               << "12M"
                                               << "12m"
                                               << ""
                                               << "12";
    const QString kept = QStringLiteral("5处"); // what a refused value leaves
    QTest::newRow("decimal") << "处"
                             << "12.5" << kept << digitsOnly << "7";
    QTest::newRow("negative") << "处"
                              << "-5" << kept << digitsOnly << "7";
    QTest::newRow("unit first") << "处"
                                << "处12" << kept << digitsOnly << "7";
    QTest::newRow("unit inside") << "处"
                                 << "1处2" << kept << digitsOnly << "7";
    QTest::newRow("unit twice") << "处"
                                << "12处处" << kept << digitsOnly << "7";
    QTest::newRow("two-character unit never typed") << "kg"
                                                    << "12kg" << kept << digitsOnly << "7";
    QTest::newRow("two-character unit appended") << "kg"
                                                 << "12"
                                                 << "12kg"
                                                 << ""
                                                 << "12";
    QTest::newRow("nine digits") << "处"
                                 << "123456789处"
                                 << "123456789处"
                                 << ""
                                 << "123456789";
    QTest::newRow("nan") << "处"
                         << "nan" << kept << digitsOnly << "7";
    // Blanks and full width as a reading takes them.
    QTest::newRow("full-width digits, blank before the unit") << "处"
                                                              << "\u3000１２\u3000处"
                                                              << "12处"
                                                              << ""
                                                              << "12";
    QTest::newRow("ten digits") << "处"
                                << "1234567890" << kept << "数据过大,请重新输入"
                                << "7";
    QTest::newRow("emptied") << "处"
                             << ""
                             << ""
                             << ""
                             << "7";
    // No minimum count: the actual cells are emptied.
    QTest::newRow("zero") << "处"
                          << "0"
                          << "0处"
                          << ""
                          << "";
}

void tst_CllLots::capacityInput()
{
    QFETCH(QString, unit);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, actual);
    // Minimum = capacity (one sample per unit), on this sheet and the next.
    Item here;
    here.type = 4;
    here.value = 1;
    Item other = here;
    other.sheet = 1;
    Table t = openTable(workbook(8, 8, 2), config(unitXml(unit) + here.xml() + other.xml()));
    for (int s = 0; s < 2; ++s) {
        t.setText(3, 3, s, QStringLiteral("7"));
        t.setText(4, 3, s, QStringLiteral("记录"));
    }
    t.setText(2, 1, 0, QStringLiteral("5处"));

    ShownMessages shown;
    t.cell()->userEdit(2, 1, typed);
    QCOMPARE(t.text(2, 1), stored);
    QCOMPARE(shown.texts, message.isEmpty() ? QStringList() : QStringList {message});
    const bool recomputed = !stored.isEmpty() && message.isEmpty();
    for (int s = 0; s < 2; ++s) {
        QCOMPARE(t.text(3, 3, s), actual);
        // A capacity of 0 gives no count; otherwise the minimum is the capacity.
        QCOMPARE(t.text(2, 3, s), recomputed && actual != QString() ? actual : QString());
        QCOMPARE(
            t.text(4, 3, s), recomputed ? QStringLiteral("抽查 %1处，合格 %1处").arg(actual) : QStringLiteral("记录"));
    }
}

void tst_CllLots::minimumRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("actual"); // "old" before

    QTest::newRow("type 3, min raises") << 3 << 10 << 3 << 0 << "20"
                                        << "3"
                                        << "3";
    QTest::newRow("type 3, rounded up") << 3 << 10 << 3 << 0 << "45"
                                        << "5"
                                        << "5";
    QTest::newRow("type 3, within limit: all") << 3 << 10 << 0 << 5 << "40"
                                               << "全"
                                               << "old";
    QTest::newRow("type 3, above limit") << 3 << 10 << 0 << 5 << "80"
                                         << "8"
                                         << "8";
    QTest::newRow("type 3, no bounds") << 3 << 10 << 0 << 0 << "21"
                                       << "3"
                                       << "3";
    QTest::newRow("type 4") << 4 << 50 << 0 << 0 << "120"
                            << "3"
                            << "3";
    QTest::newRow("type 4, min raises") << 4 << 50 << 5 << 0 << "120"
                                        << "5"
                                        << "5";
    QTest::newRow("type 4, value 0: no count") << 4 << 0 << 3 << 0 << "120"
                                               << ""
                                               << "";
    QTest::newRow("type 4, negative value: no count") << 4 << -5 << 0 << 0 << "120"
                                                      << ""
                                                      << "";
    QTest::newRow("type 2, fixed value") << 2 << 5 << 0 << 0 << "7"
                                         << "5"
                                         << "5";
    QTest::newRow("type 2, below limit: all") << 2 << 5 << 0 << 5 << "3"
                                              << "全"
                                              << "old";
    QTest::newRow("type 2, at limit") << 2 << 5 << 0 << 5 << "8"
                                      << "5"
                                      << "5";
    QTest::newRow("type 0: all") << 0 << 0 << 0 << 0 << "8"
                                 << "全"
                                 << "old";
    QTest::newRow("type 1: no count") << 1 << 5 << 0 << 0 << "8"
                                      << ""
                                      << "";
    QTest::newRow("largest capacity") << 3 << 100 << 0 << 0 << "999999999"
                                      << "999999999"
                                      << "999999999";
}

void tst_CllLots::minimumRules()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, limit);
    QFETCH(QString, capacity);
    QFETCH(QString, minimum);
    QFETCH(QString, actual);
    Item item;
    item.type = type;
    item.value = value;
    item.min = min;
    item.limit = limit;
    Table t = openTable(workbook(8, 8, 1), config(unitXml(QStringLiteral("处")) + item.xml()));
    t.setText(2, 3, 0, QStringLiteral("old"));
    t.setText(3, 3, 0, QStringLiteral("old"));
    t.cell()->userEdit(2, 1, capacity);
    QCOMPARE(t.text(2, 3), minimum);
    QCOMPARE(t.text(3, 3), actual);
    QCOMPARE(t.at(2, 3).format.textStyle, 1);
}

void tst_CllLots::conclusionsAfterCapacity_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("resultOptions");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("result");

    QTest::newRow("count, pass rate") << 2 << 32 << 1 << "抽查 5处，合格 5处"
                                      << "100%";
    QTest::newRow("count, conclusion") << 2 << 31 << 0 << "抽查 5处，合格 5处"
                                       << "√";
    QTest::newRow("all: bare first options") << 0 << 32 << 1 << "抽查 处，合格 处"
                                             << "%";
}

void tst_CllLots::conclusionsAfterCapacity()
{
    QFETCH(int, type);
    QFETCH(int, resultOptions);
    QFETCH(int, resultType);
    QFETCH(QString, record);
    QFETCH(QString, result);
    Item item;
    item.type = type;
    item.value = 5;
    item.resultOptions = resultOptions;
    item.resultType = resultType;
    Table t = openTable(workbook(8, 8, 1), config(unitXml(QStringLiteral("处")) + item.xml()));
    t.setText(5, 3, 0, QStringLiteral("×"));
    t.cell()->userEdit(2, 1, QStringLiteral("9"));
    QCOMPARE(t.text(4, 3), record);
    QCOMPARE(t.text(5, 3), result);
    const int recordColor = t.control->dynamicCall("FindColorIndex(int, int)", conclusionCellColor(1), 0).toInt();
    const int resultColor
        = t.control->dynamicCall("FindColorIndex(int, int)", conclusionCellColor(resultOptions), 0).toInt();
    QVERIFY(recordColor >= 0 && resultColor >= 0);
    QCOMPARE(t.at(4, 3).dropList, conclusionOptions(1));
    QCOMPARE(t.at(4, 3).dropStyle, 6);
    QCOMPARE(t.at(4, 3).format.backColor, recordColor);
    QCOMPARE(t.at(5, 3).dropList, conclusionOptions(resultOptions));
    QCOMPARE(t.at(5, 3).format.backColor, resultColor);
}

void tst_CllLots::constructionResults()
{
    const QString results = QStringLiteral("<constructtion-result y=\"2\" x=\"6\" value=\"33\"/>"
                                           "<Constructtion-Result y=\"3\" x=\"6\" value=\"33\"/>"
                                           "<constructtion-result y=\"4\" x=\"6\" sheet=\"1\" value=\"34\"/>"
                                           "<supervisor-result y=\"5\" x=\"6\" value=\"34\"/>");
    Table t = openTable(workbook(8, 8, 2), config(unitXml(QStringLiteral("处")) + Item().xml() + results));
    t.setText(3, 6, 0, QStringLiteral("已填"));
    t.cell()->userEdit(2, 1, QStringLiteral("9"));
    QCOMPARE(t.text(2, 6), firstOption(33));
    QCOMPARE(t.at(2, 6).dropList, conclusionOptions(33));
    QCOMPARE(t.text(3, 6), QStringLiteral("已填"));
    QVERIFY(!t.at(3, 6).hasDropList);
    QCOMPARE(t.text(4, 6, 1), firstOption(34));
    QCOMPARE(t.text(5, 6), QString());
    QVERIFY(!t.at(5, 6).hasDropList);
}

void tst_CllLots::actualCountEdit_data()
{
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QString>("recordBefore");
    QTest::addColumn<QString>("recordList"); // empty: the check-record list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("result"); // "prev" before

    const QString sampled = QStringLiteral("抽查 10处，合格 10处");
    QTest::newRow("below the minimum") << 1 << sampled << ""
                                       << "8"
                                       << "抽查 8处，合格 8处"
                                       << "×";
    QTest::newRow("minimum met, conclusion") << 0 << sampled << ""
                                             << "12"
                                             << "抽查 12处，合格 12处"
                                             << "√";
    QTest::newRow("minimum met, pass rate") << 1 << sampled << ""
                                            << "12"
                                            << "抽查 12处，合格 12处"
                                            << "100%";
    QTest::newRow("all checked") << 1 << "共 10处，全部检查，合格 10处"
                                 << ""
                                 << "12"
                                 << "共 12处，全部检查，合格 处"
                                 << "prev";
    QTest::newRow("obvious failures, sampled") << 1 << "  处明显不合格，均已整改并复查合格；抽查 处，合格 处"
                                               << ""
                                               << "20"
                                               << "  处明显不合格，均已整改并复查合格；抽查 20处，合格 处"
                                               << "prev";
    QTest::newRow("obvious failures, all checked")
        << 1 << "  处明显不合格，均已整改并复查合格；共 处，全部检查，合格 处"
        << ""
        << "20"
        << "  处明显不合格，均已整改并复查合格；共 20处，全部检查，合格 处"
        << "prev";
    QTest::newRow("free record text kept") << 1 << "见附页"
                                           << ""
                                           << "12"
                                           << "见附页"
                                           << "prev";
    // No count: said, and the cell, its record and result stay as they were.
    for (const char *refused : {"十二", "12.5", "-3.25", "１２ａ", "nan"})
        QTest::addRow("refused: %s", refused) << 1 << sampled << "" << QString::fromUtf8(refused) << sampled << "prev";
    QTest::newRow("short option list keeps the record") << 1 << sampled << "抽查 处\n/\n"
                                                        << "12" << sampled << "prev";
}

void tst_CllLots::actualCountEdit()
{
    QFETCH(int, resultType);
    QFETCH(QString, recordBefore);
    QFETCH(QString, recordList);
    QFETCH(QString, typed);
    QFETCH(QString, record);
    QFETCH(QString, result);
    Item item;
    item.resultType = resultType;
    item.resultOptions = resultType == 0 ? 31 : 32;
    Table t = openTable(workbook(8, 8, 1), config(unitXml(QStringLiteral("处")) + item.xml()));
    t.control->dynamicCall("SetDroplistCell(int, int, int, QString, int)", 4, 3, 0,
        recordList.isEmpty() ? conclusionOptions(1) : recordList, 6);
    t.control->dynamicCall(
        "SetDroplistCell(int, int, int, QString, int)", 5, 3, 0, conclusionOptions(item.resultOptions), 6);
    t.setText(2, 3, 0, QStringLiteral("10"));
    t.setText(4, 3, 0, recordBefore);
    t.setText(5, 3, 0, QStringLiteral("prev"));
    t.setText(3, 3, 0, QStringLiteral("10"));
    const bool refused = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("refused"));
    ShownMessages shown;
    t.cell()->userEdit(3, 3, typed);
    QCOMPARE(shown.texts, refused ? QStringList {QStringLiteral("只能输入数字")} : QStringList());
    QCOMPARE(t.text(3, 3), refused ? QStringLiteral("10") : typed);
    QCOMPARE(t.text(4, 3), record);
    QCOMPARE(t.text(5, 3), result);
}

void tst_CllLots::checkRecordEdit_data()
{
    QTest::addColumn<int>("type"); // rule type
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("actual"); // "" before
    QTest::addColumn<QString>("result"); // "prev" before

    QTest::newRow("sampled, all passing") << 3 << 1 << "5"
                                          << "抽查 5处，合格 5处"
                                          << "5"
                                          << "100%";
    QTest::newRow("obvious failures, pass rate") << 3 << 1 << "10"
                                                 << "3处明显不合格，均已整改并复查合格；抽查 20处，合格 17处"
                                                 << "20"
                                                 << "85.0%";
    QTest::newRow("two of three") << 3 << 1 << "3"
                                  << "抽查 3处，合格 2处"
                                  << "3"
                                  << "66.7%";
    QTest::newRow("all checked") << 3 << 1 << ""
                                 << "共 10处，全部检查，合格 9处"
                                 << "10"
                                 << "90.0%";
    QTest::newRow("obvious failures, all checked") << 3 << 1 << ""
                                                   << "1处明显不合格，均已整改并复查合格；共 3处，全部检查，合格 1处"
                                                   << "3"
                                                   << "33.3%";
    QTest::newRow("more passing than inspected") << 3 << 1 << "5"
                                                 << "抽查 10处，合格 12处"
                                                 << "10"
                                                 << "×";
    QTest::newRow("conclusion, one failing") << 3 << 0 << "5"
                                             << "抽查 10处，合格 9处"
                                             << "10"
                                             << "×";
    QTest::newRow("conclusion, all passing") << 3 << 0 << "5"
                                             << "抽查 10处，合格 10处"
                                             << "10"
                                             << "√";
    QTest::newRow("below the minimum") << 3 << 1 << "10"
                                       << "抽查 8处，合格 8处"
                                       << "8"
                                       << "×";
    QTest::newRow("none passing leaves the result") << 3 << 1 << "5"
                                                    << "抽查 10处，合格 0处"
                                                    << "10"
                                                    << "prev";
    QTest::newRow("no passing count") << 3 << 1 << "5"
                                      << "抽查 10处，合格 处"
                                      << "10"
                                      << "prev";
    QTest::newRow("no inspected count") << 3 << 1 << "5"
                                        << "抽查 处，合格 5处"
                                        << ""
                                        << "prev";
    QTest::newRow("slash copied") << 3 << 1 << "5"
                                  << "/"
                                  << ""
                                  << "/";
    QTest::newRow("no count, failing") << -1 << 0 << ""
                                       << "不合格"
                                       << ""
                                       << "×";
    QTest::newRow("free text reads nothing") << 3 << 1 << ""
                                             << "x12 34"
                                             << ""
                                             << "prev";
}

void tst_CllLots::checkRecordEdit()
{
    QFETCH(int, type);
    QFETCH(int, resultType);
    QFETCH(QString, minimum);
    QFETCH(QString, typed);
    QFETCH(QString, actual);
    QFETCH(QString, result);
    Item item;
    item.type = type;
    item.resultType = resultType;
    item.resultOptions = resultType == 0 ? 31 : 32;
    Table t = openTable(workbook(8, 8, 1), config(unitXml(QStringLiteral("处")) + item.xml()));
    t.control->dynamicCall(
        "SetDroplistCell(int, int, int, QString, int)", 5, 3, 0, conclusionOptions(item.resultOptions), 6);
    t.setText(2, 3, 0, minimum);
    t.setText(5, 3, 0, QStringLiteral("prev"));
    t.cell()->userEdit(4, 3, typed);
    QCOMPARE(t.text(4, 3), typed);
    QCOMPARE(t.text(3, 3), actual);
    QCOMPARE(t.text(5, 3), result);
}

void tst_CllLots::fitOneCell_data()
{
    // The measurer: a point a character, 4 px margin; the column is 30 px wide.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("width");

    QTest::newRow("fits: raised to 10") << "12" << 8.0 << 10.0 << 30;
    QTest::newRow("fits above 10: kept") << "12" << 12.0 << 12.0 << 30;
    QTest::newRow("lowered until it fits") << "1234" << 10.0 << 6.5 << 30;
    QTest::newRow("too wide at 6: column widened") << "123456" << 10.0 << 6.0 << 40;
    QTest::newRow("off the grid: lowered once") << "123456" << 6.3 << 5.8 << 38;
}

void tst_CllLots::fitOneCell()
{
    QFETCH(QString, text);
    QFETCH(double, start);
    QFETCH(double, size);
    QFETCH(int, width);
    Item item;
    CellWorkbook book = workbook(6, 6, 1);
    CellSheet &s = book.sheets[0];
    s.colWidths[2] = pxToTenths(30);
    s.colWidths[3] = pxToTenths(100);
    // Headers longer than the counts, one of them locked: measured apart, then written back.
    s.cell(2, 1).text = QStringLiteral("最小抽样数量");
    s.cell(2, 1).format.input = 5;
    s.cell(3, 2).text = QStringLiteral("实际抽样数量很多");
    s.cell(2, 3).text = text;
    s.cell(2, 3).format.fontSize = start;
    s.cell(3, 3).text = QStringLiteral("1");
    s.cell(3, 3).format.fontSize = 10;
    Table t = openTable(book, config(item.xml()));
    t.controller->fitSamplingColumns();
    QCOMPARE(t.at(2, 3).format.fontSize, size);
    QCOMPARE(t.width(2), width);
    // A one-character count fits anywhere: raised to the ceiling, the wide column kept.
    QCOMPARE(t.at(3, 3).format.fontSize, 10.0);
    QCOMPARE(t.width(3), 100);
    QCOMPARE(t.text(2, 1), QStringLiteral("最小抽样数量"));
    QCOMPARE(t.at(2, 1).format.input, 5);
    QCOMPARE(t.text(3, 2), QStringLiteral("实际抽样数量很多"));
    QCOMPARE(t.text(2, 3), text);
    QCOMPARE(t.text(3, 3), QStringLiteral("1"));
}

void tst_CllLots::fitAcrossItems()
{
    // A and B share their columns on sheet 0, C uses the same column numbers on sheet 1, D has
    // no count (rule type 1) and is not fitted.
    Item a, b, c, d;
    b.row = 4;
    c.sheet = 1;
    d.type = 1;
    d.minimumColumn = 5;
    d.actualColumn = 6;
    d.recordColumn = 7;
    d.resultColumn = 8;
    CellWorkbook book = workbook(6, 8, 2);
    for (CellSheet &s : book.sheets) {
        for (int col = 2; col <= 6; ++col)
            s.colWidths[col] = pxToTenths(30);
        s.cell(2, 1).text = QStringLiteral("表头");
    }
    book.sheets[1].colWidths[2] = pxToTenths(50);
    auto put = [&book](int col, int row, int sheet, const QString &text) {
        Cell &cell = book.sheets[sheet].cell(col, row);
        cell.text = text;
        cell.format.fontSize = 10;
    };
    put(2, 3, 0, QStringLiteral("1234")); // A: fits at 6.5
    put(2, 4, 0, QStringLiteral("12")); // B: fits at 10 when measured without A
    put(2, 3, 1, QStringLiteral("123456789")); // C: 58 px at 6
    put(5, 3, 0, QStringLiteral("123456789")); // D: never measured
    for (const Item &item : {a, b, c, d})
        put(item.actualColumn, item.row, item.sheet, QStringLiteral("1"));
    Table t = openTable(book, config(a.xml() + b.xml() + c.xml() + d.xml()));
    t.controller->fitSamplingColumns();

    QCOMPARE(t.width(2, 0), 30);
    QCOMPARE(t.width(2, 1), 58);
    QCOMPARE(t.width(5, 0), 30);
    // One size per kind across the table: the smallest fitted (C's 6), the counts' 10.
    for (const Item &item : {a, b, c, d}) {
        QCOMPARE(t.at(item.minimumColumn, item.row, item.sheet).format.fontSize, 6.0);
        QCOMPARE(t.at(item.actualColumn, item.row, item.sheet).format.fontSize, 10.0);
        QCOMPARE(t.text(item.actualColumn, item.row, item.sheet), QStringLiteral("1"));
    }
    QCOMPARE(t.text(2, 3, 0), QStringLiteral("1234"));
    QCOMPARE(t.text(2, 4, 0), QStringLiteral("12"));
    QCOMPARE(t.text(2, 3, 1), QStringLiteral("123456789"));
    QCOMPARE(t.text(2, 1, 0), QStringLiteral("表头"));
    QCOMPARE(t.text(2, 1, 1), QStringLiteral("表头"));
}

void tst_CllLots::libraryRecord()
{
    // The library's inspection-lot record: capacity unit "t" at (14, 4), items on rows 8 to 21.
    QByteArray document, configBytes;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-01.ydk"), document, configBytes));
    CellWorkbook book;
    QVERIFY(CellDocument::load(document, &book));
    auto control = std::make_unique<QAxWidget>(QString::fromLatin1(CellControl::ClassId));
    cellOf(control.get())->setWorkbook(book);
    YDKCllWidget controller(nullptr, QStringLiteral("demo-tpl-01"), control.get(), configBytes, QStringLiteral("表"));
    controller.init();
    auto text = [&](int c, int r) { return control->dynamicCall("GetCellString(int, int, int)", c, r, 0).toString(); };
    const QString header = text(5, 7);
    cellOf(control.get())->userEdit(14, 4, QStringLiteral("120"));
    QCOMPARE(text(14, 4), QStringLiteral("120t"));
    // Type 0, type 2 (limit 5), type 3 (10 %, at least 3), type 4 (one in 50, at least 3).
    const QList<QPair<int, QString>> minimums {
        {8, "全"}, {9, "5"}, {10, "12"}, {13, "3"}, {16, "6"}, {17, "3"}, {21, "12"}};
    for (const auto &[row, minimum] : minimums)
        QCOMPARE(text(5, row), minimum);
    QCOMPARE(text(6, 8), QString());
    QCOMPARE(text(6, 10), QStringLiteral("12"));
    // Every general item passes at 80 %: eight values, one of them failing, on each measured row.
    QCOMPARE(text(15, 10), QStringLiteral("抽查 12处，合格 11处"));
    QCOMPARE(text(16, 10), QStringLiteral("91.7%"));
    QCOMPARE(text(16, 13), QStringLiteral("87.5%"));
    // Each reaches its rate: the lot passes.
    QCOMPARE(text(4, 22), conclusionOptions(33).section(QLatin1Char('\n'), 0, 0));
    QCOMPARE(text(4, 24), QString());
    QCOMPARE(text(5, 7), header);
}

QTEST_MAIN(tst_CllLots)
#include "tst_clllots.moc"
