// Following row and column edits: the shift messages, measured values and count passes.
#include "tst_cllconfig.h"

using namespace cllconfigtest;

// There is no comparison here. The test fails by crashing, should a subscription outlive its
// configuration.
void tst_CllConfig::shiftMessagesAfterDestruction()
{
    // Short-lived configurations come and go while row edits are published.
    auto *config = new YDKCllConfig(nullptr, QByteArray("not xml"), QString());
    // The configuration is still alive for this message, though its empty table name means it does
    // not take the edit as its own.
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {0, 1, 5, QString()});
    delete config;
    // The same message again after the delete: a subscription left behind would now call into
    // freed memory.
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {0, 1, 5, QString()});
    // Runs whatever the two messages may have queued, so that a late delivery shows up inside this
    // test and not in a later one.
    QCoreApplication::processEvents();
}

namespace {

// The message on this topic is a list in fixed order: sheet, kind of edit, index of the row,
// column or sheet, and the name of the edited table. A configuration takes the edit when that name
// equals the one it was built with.
const QByteArray EditTopic = LumoTopics::ExcelWidgetUpdateIntelligentize;
// Messages carry the kind as a plain int, and the data tables declare int columns, so the
// enumerators are converted once here.
constexpr int RowDeleted = int(YDKTableShiftKind::RowDeleted);
constexpr int ColumnDeleted = int(YDKTableShiftKind::ColumnDeleted);
constexpr int RowInserted = int(YDKTableShiftKind::RowInserted);
constexpr int ColumnInserted = int(YDKTableShiftKind::ColumnInserted);

// Lets a data row give either a fixture's file name or the sections themselves. The first
// character decides, so sections must begin with "<" without any space before it, or they would be
// looked up as a file.
QByteArray sectionsOrFixture(const QString &source)
{
    return source.startsWith(QLatin1Char('<')) ? wrap(source) : fixture(source);
}

// The exact bytes a save would write. Compare these directly where even the spacing must be
// unchanged, and through canonical() where only the elements count.
QByteArray saved(const YDKCllConfig &config)
{
    QByteArray bytes;
    config.writeXml(bytes);
    return bytes;
}

// Elements and attributes in document order, independent of how the writer lays them out.
QString canonical(const QByteArray &xml)
{
    // Text between elements, comments and the declaration are dropped. For example, a d element
    // with y 1 and x 4 becomes "<d y=1 x=4></>". On malformed input the reader reaches its end at
    // the error, so the result stops there.
    QXmlStreamReader reader(xml);
    QString out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            out += QLatin1Char('<') + reader.name();
            // Attributes keep the order of the document, so an expected text must list them in the
            // order in which they are saved.
            for (const QXmlStreamAttribute &a : reader.attributes())
                out += QLatin1Char(' ') + a.name() + QLatin1Char('=') + a.value();
            out += QLatin1Char('>');
        } else if (reader.isEndElement()) {
            // The closing mark keeps nesting visible. Without it an element b inside a and an
            // element b following a would give the same text.
            out += QLatin1String("</>");
        }
    }
    return out;
}

// The lists a row or column edit moves, each as text ("column/row/sheet" per cell).
QMap<QString, QString> shiftedLists(YDKCllConfig &c)
{
    // A list without entries gets no key at all, so value() yields an empty string for it. That is
    // how the tests express a list whose cells were all dropped.
    QMap<QString, QString> lists;
    const auto add = [&](const char *list, const QString &entry) {
        // The lookup creates the key on first use, which is why add must be called only when there
        // is an entry to write.
        QString &text = lists[QLatin1String(list)];
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + entry;
    };
    // Without a sheet, for the cells of sampling items and records: these keep one sheet for the
    // whole record, written once after "@".
    const auto at = [](int column, int row) { return QStringLiteral("%1/%2").arg(column).arg(row); };
    // Generic, because selections, formulas and randoms are different record types that share the
    // names column, row and sheet.
    const auto join = [&](const auto &list) {
        QStringList cells;
        for (const auto &r : list)
            cells << cell(r.column, r.row, r.sheet);
        return cells.join(QLatin1Char(' '));
    };
    for (int i = 0; i < c.fillingRuleCount(); ++i)
        add("rules", cell(c.fillingRuleAt(i).column, c.fillingRuleAt(i).row, c.fillingRuleAt(i).sheet));
    for (int i = 0; i < c.inspectionLotUnitCount(); ++i)
        add("units",
            cell(c.inspectionLotUnitAt(i).column, c.inspectionLotUnitAt(i).row, c.inspectionLotUnitAt(i).sheet));
    // Four cells in the order minimum, actual, record, result, each as column/row. The one-sheet
    // fixture's item reads "4/7,6/2,8/12,10/13@0".
    for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
        const auto &r = c.inspectionLotItemAt(i);
        add("sampling",
            at(r.minimumColumn, r.minimumRow) + QLatin1Char(',') + at(r.actualColumn, r.actualRow) + QLatin1Char(',')
                + at(r.recordColumn, r.recordRow) + QLatin1Char(',') + at(r.resultColumn, r.resultRow)
                + QLatin1Char('@') + QString::number(r.sheet));
    }
    // The record's row comes first, then the minimum and actual cells, as in "12:4/7,6/2@0".
    for (int i = 0; i < c.samplingRecordCount(); ++i) {
        const auto &r = c.samplingRecordAt(i);
        add("records",
            QString::number(r.recordRow) + QLatin1Char(':') + at(r.minimumColumn, r.minimumRow) + QLatin1Char(',')
                + at(r.actualColumn, r.actualRow) + QLatin1Char('@') + QString::number(r.sheet));
    }
    for (int i = 0; i < c.inspectionResultCount(); ++i)
        add("results",
            cell(c.inspectionResultAt(i).column, c.inspectionResultAt(i).row, c.inspectionResultAt(i).sheet));
    for (int i = 0; i < c.jypSummaryCellCount(); ++i)
        add("jypcells", cell(c.jypSummaryCellAt(i).column, c.jypSummaryCellAt(i).row, c.jypSummaryCellAt(i).sheet));
    for (int i = 0; i < c.fxSummaryCellCount(); ++i)
        add("fxcells", cell(c.fxSummaryCellAt(i).column, c.fxSummaryCellAt(i).row, c.fxSummaryCellAt(i).sheet));
    for (int i = 0; i < c.requestFillingCount(); ++i)
        add("numbers", cell(c.requestFillingAt(i).column, c.requestFillingAt(i).row, c.requestFillingAt(i).sheet));
    for (int i = 0; i < c.dateCellCount(); ++i)
        add("dates", cell(c.dateCellAt(i).column, c.dateCellAt(i).row, c.dateCellAt(i).sheet));
    // One bracket per group, written even when its three lists are empty, so a group that lost its
    // cells can be told from a group that is gone.
    for (int i = 0; i < c.measuredCount(); ++i) {
        const auto &g = c.measuredAt(i);
        add("measured",
            QStringLiteral("[sel:%1|f:%2|r:%3]").arg(join(g.selections), join(g.formulas), join(g.randoms)));
    }
    for (int i = 0; i < c.serialNumberCount(); ++i)
        add("serials", cell(c.serialNumberAt(i).column, c.serialNumberAt(i).row, c.serialNumberAt(i).sheet));
    // Written as sheet:row, so "0:40" is an end in row 40 of sheet 0.
    for (const auto &e : c.tcContentEndRows())
        add("endrows", QStringLiteral("%1:%2").arg(e.sheet).arg(e.row));
    return lists;
}

// Kept apart from shiftedLists because values have no cell that an edit could move. The number is
// printed with the six significant digits arg() uses by default, so 0.1f reads 0.1 here although
// the saved text carries more digits.
QString measuredValues(YDKCllConfig &c)
{
    QStringList out;
    for (int i = 0; i < c.measuredCount(); ++i) {
        for (const auto &v : c.measuredAt(i).values)
            out << QStringLiteral("%1/%2=%3").arg(v.tag, v.name).arg(double(v.data));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Each row expects digits/passRate. A digits value of -100 marks a formula whose number of
// decimals could not be worked out, and a pass rate of 100 is what a formula without the attribute
// gets.
void tst_CllConfig::measuredFormulaCompletion_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected"); // digits/passRate of every formula

    // With a = 10 the range becomes [10-0.5,10+0.5], which has one decimal, so the digits are 1.
    QTest::newRow("value substituted") << "<measured><item><formula y='1' x='2' data='[{a}-0.5,{a}+0.5]'/></item>"
                                          "<value name='a' data='10'/></measured>"
                                       << "1/100";
    // The value is named a but the formula asks for A. The placeholder stays unresolved, and the
    // digits remain -100.
    QTest::newRow("names keep their letter case")
        << "<measured><item><formula y='1' x='2' data='[{A}-0.5,{A}+0.5]'/></item>"
           "<value name='a' data='10'/></measured>"
        << "-100/100";
    // Attributes present in the file are taken as they are: 2 and 80 stand, whatever the range
    // [1,2] would suggest.
    QTest::newRow("attributes win") << "<measured><item><formula y='1' x='2' digits='2' passrate='80' data='[1,2]'/>"
                                       "</item></measured>"
                                    << "2/80";
    QTest::newRow("no data") << "<measured><item><formula y='1' x='2'/></item></measured>"
                             << "-100/100";
    QTest::newRow("spaces removed") << "<measured><item><formula y='1' x='2' data='[ 1.5 , 2 ]'/></item></measured>"
                                    << "1/100";
    // The text 0.1 has a single decimal, yet 3 is expected. The value is substituted as the number
    // held in memory, written with 15 digits, and not as the text of the file.
    QTest::newRow("value written with 15 digits") << "<measured><item><formula y='1' x='2' data='[{a},1]'/></item>"
                                                     "<value name='a' data='0.1'/></measured>"
                                                  << "3/100";
    // Each measured section is a group of its own. The first holds a value but no formula, so it
    // adds nothing to the expected text, and the second cannot see the value.
    QTest::newRow("values of another group unused")
        << "<measured><value name='a' data='10'/></measured>"
           "<measured><item><formula y='1' x='2' data='[{a},11]'/></item></measured>"
        << "-100/100";
    QTest::newRow("per cent and per mille") << QString::fromUtf8(
        "<measured><item><formula y='1' x='2' data='[10-5%,10+5‰]'/>"
        "</item></measured>") << "3/100";
}

void tst_CllConfig::measuredFormulaCompletion()
{
    QFETCH(QString, sections);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    // Collects over all groups in order, so several formulas would appear separated by spaces and
    // a lost or doubled formula would change the text.
    QStringList got;
    for (int g = 0; g < config.measuredCount(); ++g) {
        for (const auto &f : config.measuredAt(g).formulas)
            got << QStringLiteral("%1/%2").arg(f.digits).arg(f.passRate);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void tst_CllConfig::measuredGroups()
{
    // A measured section without children makes no group, whether written as an empty element or
    // as a pair of tags, and whatever the letter case of its name.
    YDKCllConfig none(nullptr, wrap(QStringLiteral("<measured/><MEASURED></MEASURED>")), QString());
    QCOMPARE(none.measuredCount(), 0);

    // One child is enough to make a group, even if neither it nor the children of its item are
    // known names. The group then exists with all its lists empty.
    YDKCllConfig empty(nullptr, wrap(QStringLiteral("<Measured><other/><item><other/></item></Measured>")), QString());
    QCOMPARE(empty.measuredCount(), 1);
    const auto &group = empty.measuredAt(0);
    QVERIFY(group.text.isEmpty());
    QVERIFY(
        group.selections.isEmpty() && group.formulas.isEmpty() && group.randoms.isEmpty() && group.values.isEmpty());
    // With one group, index 0 is the only one allowed. Both the index just past the end and a
    // negative one must throw rather than return a reference to nothing.
    QVERIFY_EXCEPTION_THROWN(empty.measuredAt(1), YDKException);
    QVERIFY_EXCEPTION_THROWN(empty.measuredAt(-1), YDKException);

    // The caller may change a group in place.
    empty.measuredAt(0).text = QStringLiteral("t");
    // A second call to measuredAt must show the text just written, which proves that it returns a
    // reference to the stored group and not a copy.
    QCOMPARE(empty.measuredAt(0).text, QStringLiteral("t"));
}

// The result is 1 when the name was found and -1 when not. It is no count: the row that changes
// two values also expects 1.
void tst_CllConfig::setMeasuredValue_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("savedSections");

    const QString one = QStringLiteral("<measured><value name='a' data='1'/></measured>");
    QTest::newRow("unknown name") << one << "b" << 2.5f << -1 << "value/a=1" << one;
    // The only value is named a, so asking for A finds nothing and leaves both the group and the
    // document as they were.
    QTest::newRow("exact name needed") << one << "A" << 2.5f << -1 << "value/a=1" << one;
    // Read together with the row above: an exact match is needed to start, but once a is found,
    // the value A of the other group is set as well. The value b next to it keeps its 1.
    QTest::newRow("every group, any letter case")
        << "<measured><value name='a' data='1'/></measured><measured><Value name='A' data='1'/><value name='b' "
           "data='1'/></measured>"
        << "a" << 2.5f << 1 << "value/a=2.5 Value/A=2.5 value/b=1"
        << "<measured><value name='a' data='2.5'/></measured><measured><Value name='A' data='2.5'/><value name='b' "
           "data='1'/></measured>";
    // Memory and document print differently here: measuredValues shows 0.1, while the saved
    // attribute holds the float 0.1f with 15 significant digits, 0.100000001490116.
    QTest::newRow("written with 15 digits") << one << "a" << 0.1f << 1 << "value/a=0.1"
                                            << "<measured><value name='a' data='0.100000001490116'/></measured>";
    // The construction log has an element whose tag is a, the same text as the value's name. It
    // must not receive a data attribute, as values are matched by their name attribute inside
    // measured sections.
    QTest::newRow("element of another section untouched")
        << "<measured><value name='a' data='1'/></measured><ConstructLog><a y='1' x='2'/></ConstructLog>"
        << "a" << 3.f << 1 << "value/a=3"
        << "<measured><value name='a' data='3'/></measured><ConstructLog><a y='1' x='2'/></ConstructLog>";
}

void tst_CllConfig::setMeasuredValue()
{
    QFETCH(QString, sections);
    QFETCH(QString, name);
    QFETCH(float, value);
    QFETCH(int, result);
    QFETCH(QString, values);
    QFETCH(QString, savedSections);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QCOMPARE(config.setMeasuredValue(name, value), result);
    QCOMPARE(measuredValues(config), values);
    // Also covers the rows that expect -1, where the saved document must equal the one read.
    QCOMPARE(canonical(saved(config)), canonical(wrap(savedSections)));
    // What the groups hold is what a reopened table reads.
    YDKCllConfig reopened(nullptr, saved(config), QString());
    QCOMPARE(measuredValues(reopened), values);
}

// A countdis record is one table row: first the row (x), then thirteen places, one per kind of
// element, each holding the column (y) or -1 for none. The layout record holds the section's name
// as written and twelve pairs column,row, with 0,0 for a kind without a cell. A press record is
// column|row.
void tst_CllConfig::countDisPasses_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QStringList>("expected"); // countdis, press and layout records
    QTest::addColumn<QStringList>("keys"); // keys that lead to the (first) section element

    // A layout in which no kind has a cell: twelve empty pairs.
    const QString none = QStringLiteral("0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0");
    // Both elements lie in row 5, so they share one record: column 1 goes to the place of index
    // and column 7 to that of ageDays. In the layout only ageDays has a pair, 7,5.
    QTest::newRow("one row, two kinds") << "<countDis><index x='5' y='1'/><ageDays x='5' y='7'/></countDis>"
                                        << QStringList {"countdis:5|1|-1|-1|-1|-1|-1|7|-1|-1|-1|-1|-1|-1",
                                               "layout:countDis|0,0|0,0|0,0|0,0|0,0|7,5|0,0|0,0|0,0|0,0|0,0|0,0"}
                                        << QStringList {"ageDays", "index", "countDis"};
    // The file names row 9 before row 4, but the records come out as 4 and then 9.
    QTest::newRow("rows ascending") << "<countDis><endDate x='9' y='2'/><startDate x='4' y='3'/></countDis>"
                                    << QStringList {"countdis:4|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|3|-1",
                                           "countdis:9|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|2",
                                           "layout:countDis|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|3,4|2,9"}
                                    << QStringList {"endDate", "startDate"};
    // Two cells of one kind give two countdis records, for rows 1 and 3, but the layout has a
    // single pair for the kind and keeps the later cell, 4,3.
    QTest::newRow("last cell of a kind in the layout")
        << "<countDis><constructSit x='1' y='2'/><constructSit x='3' y='4'/></countDis>"
        << QStringList {"countdis:1|-1|2|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
               "countdis:3|-1|4|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
               "layout:countDis|4,3|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0"}
        << QStringList {"constructSit"};
    // Both cells lie in row 2, in columns 3 and 1 by file order. The press records are sorted by
    // column, while the one countdis record can hold a single column and ends with the 1 read
    // last.
    QTest::newRow("strength cells in cell order")
        << "<countDis><actPressStrang x='2' y='3'/><actPressStrang x='2' y='1'/></countDis>"
        << QStringList {"countdis:2|-1|-1|-1|-1|-1|-1|-1|1|-1|-1|-1|-1|-1", "press:1|2", "press:3|2",
               "layout:countDis|" + none}
        << QStringList {"actPressStrang"};
    // The section and its child are recognised in other letter cases. The layout and the keys keep
    // the spelling of the file.
    QTest::newRow("letter case of the file") << "<COUNTDIS><AgeDays x='1' y='2'/></COUNTDIS>"
                                             << QStringList {"countdis:1|-1|-1|-1|-1|-1|-1|2|-1|-1|-1|-1|-1|-1",
                                                    "layout:COUNTDIS|0,0|0,0|0,0|0,0|0,0|2,1|0,0|0,0|0,0|0,0|0,0|0,0"}
                                             << QStringList {"AgeDays", "COUNTDIS"};
    // stayArray fills a place of the countdis record but no pair of the layout, and foo appears in
    // no record. Both names still work as keys.
    QTest::newRow("other names place nothing")
        << "<countDis><stayArray x='3' y='4'/><foo x='3' y='5'/></countDis>"
        << QStringList {"countdis:3|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|4|-1|-1", "layout:countDis|" + none}
        << QStringList {"foo", "stayArray"};
    // A section without children yields no record at all, not even a layout, and the empty list of
    // keys skips the second half of the test.
    QTest::newRow("without children") << "<countDis/>" << QStringList() << QStringList();
}

void tst_CllConfig::countDisPasses()
{
    QFETCH(QString, sections);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, keys);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QStringList got = records(config);
    // Keeps three kinds of record, so the test does not depend on what else the configuration
    // lists.
    got.erase(std::remove_if(got.begin(), got.end(),
                  [](const QString &line) {
                      return !line.startsWith(QLatin1String("countdis:")) && !line.startsWith(QLatin1String("press:"))
                          && !line.startsWith(QLatin1String("layout:"));
                  }),
        got.end());
    QCOMPARE(got, expected);

    // Finds the name as written in the row. Splitting at "<" gives the root as piece 1 and the
    // section as piece 2, the part before ">" is then its tag, and the removed slash covers a
    // section written as an empty element.
    const QString sectionName = QString::fromUtf8(wrap(sections))
                                    .section(QLatin1Char('<'), 2, 2)
                                    .section(QLatin1Char('>'), 0, 0)
                                    .remove(QLatin1Char('/'));
    for (const QString &key : keys) {
        // A new configuration for each key, so that a value written through an earlier key cannot
        // make a later one pass.
        YDKCllConfig fresh(nullptr, wrap(sections), QString());
        QCOMPARE(fresh.setElementValue(key, key, false), 1);
        // The value lands on the section element and not on the child whose name was used as the
        // key.
        QCOMPARE(savedElement(fresh, {sectionName}).attribute(QStringLiteral("value")), key);
    }
}

// Which messages a configuration takes as its own. Kind 3 with index 5 inserts a row at 5, so an
// edit that is applied moves the test's only cell from row 5 to row 6.
void tst_CllConfig::editAddressing_data()
{
    QTest::addColumn<QString>("builtWith");
    QTest::addColumn<QVariantList>("message");
    QTest::addColumn<bool>("applied");
    QTest::newRow("its own name") << "表1" << QVariantList {0, 3, 5, "表1"} << true;
    QTest::newRow("another table") << "表1" << QVariantList {0, 3, 5, "表2"} << false;
    // A message without a name addresses no table. It does not fall back to reaching all of them.
    QTest::newRow("no name in the message") << "表1" << QVariantList {0, 3, 5} << false;
    QTest::newRow("too short") << "表1" << QVariantList {0, 3} << false;
    // Both names are empty and therefore equal, yet nothing may move: a configuration built
    // without a name follows no edit. Other tests rely on this when they build one with QString()
    // for comparison.
    QTest::newRow("short-lived configuration") << "" << QVariantList {0, 3, 5, ""} << false;
    // "construction-site" trims the site text it offers; the address stays the name as built.
    QTest::newRow("untrimmed name as built") << "  表1" << QVariantList {0, 3, 5, "  表1"} << true;
    QTest::newRow("trimmed name is another name") << "  表1" << QVariantList {0, 3, 5, "表1"} << false;
    QTest::newRow("letter case counts") << "Tab" << QVariantList {0, 3, 5, "tab"} << false;
}

void tst_CllConfig::editAddressing()
{
    QFETCH(QString, builtWith);
    QFETCH(QVariantList, message);
    QFETCH(bool, applied);
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><construction-site y='1' x='5'/></fillingRule>")), builtWith);
    // The offered site text is trimmed and ends in a line break, so the same name has two forms
    // here: trimmed in the drop list, as built for the address.
    QCOMPARE(config.fillingRuleAt(0).dropList, builtWith.trimmed() + QLatin1Char('\n'));
    publishTopic(EditTopic, message);
    // Memory first, then the document below. Both must move or both must stay.
    QCOMPARE(config.fillingRuleAt(0).row, applied ? 6 : 5);
    QCOMPARE(savedElement(config, {QStringLiteral("fillingRule"), QStringLiteral("construction-site")})
                 .attribute(QStringLiteral("x")),
        applied ? QStringLiteral("6") : QStringLiteral("5"));
}

// Entries read column/row/sheet. Before an edit the rules of the one-sheet fixture are 2/5/0 7/5/0
// 3/9/0 1/4/0, and each row below expects one list after one edit.
void tst_CllConfig::shiftLists_data()
{
    QTest::addColumn<QString>("source"); // fixture file, or sections
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected");
    const QString one = QStringLiteral("shift-one-sheet.xml");
    const QString two = QStringLiteral("shift-two-sheets.xml");

    // Rows 5 and 9 are at or beyond the index and gain one. Row 4 stays.
    QTest::newRow("row inserted: at and beyond move") << one << 0 << int(RowInserted) << 5 << "rules"
                                                      << "2/6/0 7/6/0 3/10/0 1/4/0";
    // The two cells in row 5 leave the list, and 3/9 moves up to 3/8.
    QTest::newRow("row deleted: cells on it dropped") << one << 0 << int(RowDeleted) << 5 << "rules"
                                                      << "3/8/0 1/4/0";
    // No rule lies in row 8, so nothing is dropped and only row 9 moves up.
    QTest::newRow("empty row deleted: rows beyond move") << one << 0 << int(RowDeleted) << 8 << "rules"
                                                         << "2/5/0 7/5/0 3/8/0 1/4/0";
    QTest::newRow("column inserted") << one << 0 << int(ColumnInserted) << 3 << "rules"
                                     << "2/5/0 8/5/0 4/9/0 1/4/0";
    // Column 2 leaves with its cell, 7 becomes 6 and 3 becomes 2, while the cell in column 1
    // stays.
    QTest::newRow("column deleted") << one << 0 << int(ColumnDeleted) << 2 << "rules"
                                    << "6/5/0 2/9/0 1/4/0";
    QTest::newRow("units") << one << 0 << int(RowInserted) << 0 << "units"
                           << "2/7/0";
    QTest::newRow("results dropped") << one << 0 << int(RowDeleted) << 20 << "results"
                                     << "";
    QTest::newRow("summary cells") << one << 0 << int(ColumnInserted) << 1 << "jypcells"
                                   << "2/21/0";
    QTest::newRow("fx summary cells dropped") << one << 0 << int(ColumnDeleted) << 2 << "fxcells"
                                              << "";
    QTest::newRow("number cells") << one << 0 << int(RowDeleted) << 1 << "numbers"
                                  << "5/22/0";
    QTest::newRow("dates: column deleted") << one << 0 << int(ColumnDeleted) << 4 << "dates"
                                           << "5/4/0";
    // The item starts as 4/7,6/2,8/12,10/13. Its cells move one by one: row 2 lies above the index
    // and stays, and the other three gain one.
    QTest::newRow("sampling: cells beyond move") << one << 0 << int(RowInserted) << 5 << "sampling"
                                                 << "4/8,6/2,8/13,10/14@0";
    // The actual cell's row decides the fate of the whole item: deleting row 2 removes all four
    // cells together.
    QTest::newRow("sampling: actual row deleted") << one << 0 << int(RowDeleted) << 2 << "sampling"
                                                  << "";
    // A deleted row that holds another cell of the item drops nothing. The record cell on row 12
    // slides to 11 and the result from 13 to 12.
    QTest::newRow("sampling: record row deleted") << one << 0 << int(RowDeleted) << 12 << "sampling"
                                                  << "4/7,6/2,8/11,10/12@0";
    // Deleting a column does not remove the item, even when it is the actual cell's own: 6 becomes
    // 5, 8 becomes 7 and 10 becomes 9.
    QTest::newRow("sampling: actual column deleted") << one << 0 << int(ColumnDeleted) << 6 << "sampling"
                                                     << "4/7,5/2,7/12,9/13@0";
    QTest::newRow("records: actual row deleted") << one << 0 << int(RowDeleted) << 2 << "records"
                                                 << "";
    // Unlike the item in the sampling list, the record goes when its record row is deleted. The
    // two lists differ on purpose after this edit.
    QTest::newRow("records: record row deleted") << one << 0 << int(RowDeleted) << 12 << "records"
                                                 << "";
    // The minimum cell stands on the deleted column 4 and slides to 3, and the record stays.
    QTest::newRow("records: column deleted") << one << 0 << int(ColumnDeleted) << 4 << "records"
                                             << "12:3/7,5/2@0";
    // Row 26 takes the selection, the formula and one random cell with it, and the random cell of
    // row 27 moves up to 26. The group remains, with two of its lists empty.
    QTest::newRow("measured: row of two cells deleted") << one << 0 << int(RowDeleted) << 26 << "measured"
                                                        << "[sel:|f:|r:5/26/0]";
    QTest::newRow("measured: column inserted") << one << 0 << int(ColumnInserted) << 4 << "measured"
                                               << "[sel:1/26/0|f:3/26/0|r:5/26/0 6/27/0]";
    // The series occupies rows 30 to 32. An inserted row inside it is numbered too, so four
    // entries follow instead of a gap at 31.
    QTest::newRow("series: inside") << one << 0 << int(RowInserted) << 31 << "serials"
                                    << "1/30/0 1/31/0 1/32/0 1/33/0";
    // Row 33 is the first below the series. Inserting there still extends it by one.
    QTest::newRow("series: just below") << one << 0 << int(RowInserted) << 33 << "serials"
                                        << "1/30/0 1/31/0 1/32/0 1/33/0";
    // One row further down the insertion no longer touches the series, so 34 is the first index
    // that leaves it alone.
    QTest::newRow("series: further below") << one << 0 << int(RowInserted) << 34 << "serials"
                                           << "1/30/0 1/31/0 1/32/0";
    // Above its first row the series moves as a whole and does not grow.
    QTest::newRow("series: above") << one << 0 << int(RowInserted) << 29 << "serials"
                                   << "1/31/0 1/32/0 1/33/0";
    QTest::newRow("series: deleted inside") << one << 0 << int(RowDeleted) << 31 << "serials"
                                            << "1/30/0 1/31/0";
    QTest::newRow("series: column inserted") << one << 0 << int(ColumnInserted) << 0 << "serials"
                                             << "1/30/0 1/31/0 1/32/0";
    // With one entry there is no inside. An insertion above moves it from row 4 to row 5 and adds
    // nothing.
    QTest::newRow("series: single entry above")
        << "<SerialNum><SerialNumAct y='1' x='4'/></SerialNum>" << 0 << int(RowInserted) << 2 << "serials"
        << "1/5/0";
    // Two entries share row 4, so the inserted row could be numbered in either column. One entry
    // is added, in row 5 and in column 2, that of the later entry.
    QTest::newRow("series: shared row, later entry stands")
        << "<SerialNum><SerialNumAct y='1' x='4'/><SerialNumAct y='2' x='4'/></SerialNum>" << 0 << int(RowInserted) << 4
        << "serials"
        << "1/4/0 2/4/0 2/5/0";
    // The end row counts row edits of its sheet without looking at the index: even an insertion at
    // 50, below the end at 40, makes it 41.
    QTest::newRow("end row: any row inserted") << one << 0 << int(RowInserted) << 50 << "endrows"
                                               << "0:41";
    QTest::newRow("end row: any row deleted") << one << 0 << int(RowDeleted) << 3 << "endrows"
                                              << "0:39";
    // Sheet 1 has no end row yet, so the insertion creates one at the inserted row, 7, and the
    // entry of sheet 0 keeps its 40.
    QTest::newRow("end row: sheet without one") << one << 1 << int(RowInserted) << 7 << "endrows"
                                                << "0:40 1:7";
    QTest::newRow("end row: column inserted") << one << 0 << int(ColumnInserted) << 1 << "endrows"
                                              << "0:40";

    // In the two-sheet fixture both sheets hold the same three rules, so an edit applied to the
    // wrong sheet shows at once.
    QTest::newRow("two sheets: row inserted") << two << 1 << int(RowInserted) << 5 << "rules"
                                              << "2/5/0 7/5/0 3/9/0 2/6/1 7/6/1 3/10/1";
    QTest::newRow("two sheets: row deleted") << two << 1 << int(RowDeleted) << 5 << "rules"
                                             << "2/5/0 7/5/0 3/9/0 3/8/1";
    QTest::newRow("two sheets: column inserted") << two << 1 << int(ColumnInserted) << 3 << "rules"
                                                 << "2/5/0 7/5/0 3/9/0 2/5/1 8/5/1 4/9/1";
    QTest::newRow("two sheets: column deleted") << two << 1 << int(ColumnDeleted) << 2 << "rules"
                                                << "2/5/0 7/5/0 3/9/0 6/5/1 2/9/1";
    QTest::newRow("two sheets: sheet 0 edit") << two << 0 << int(RowInserted) << 5 << "rules"
                                              << "2/6/0 7/6/0 3/10/0 2/5/1 7/5/1 3/9/1";
    // The sheet of the item is that of its result cell, and the other three cells move with it.
    QTest::newRow("two sheets: sampling on its result sheet") << two << 1 << int(RowInserted) << 5 << "sampling"
                                                              << "4/8,6/2,8/13,10/14@1";
    QTest::newRow("two sheets: sampling of another sheet") << two << 0 << int(RowInserted) << 0 << "sampling"
                                                           << "4/7,6/2,8/12,10/13@1";
    // The group spans two sheets: its selection and formula lie on sheet 1 and leave, and the
    // random cell in the same row 26 of sheet 0 stays.
    QTest::newRow("two sheets: measured cells by sheet") << two << 1 << int(RowDeleted) << 26 << "measured"
                                                         << "[sel:|f:|r:4/26/0]";
    QTest::newRow("two sheets: series per sheet") << two << 1 << int(RowInserted) << 31 << "serials"
                                                  << "1/30/0 1/31/0 1/30/1 1/31/1 1/32/1";
    QTest::newRow("two sheets: dates") << two << 1 << int(ColumnDeleted) << 4 << "dates"
                                       << "4/24/0";
}

void tst_CllConfig::shiftLists()
{
    QFETCH(QString, source);
    QFETCH(int, sheet);
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QString, list);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, sectionsOrFixture(source), QStringLiteral("表1"));
    publishTopic(EditTopic, {sheet, kind, index, QStringLiteral("表1")});
    // An emptied list has no key in the map, so value() gives the empty string that the rows for
    // dropped lists expect.
    QCOMPARE(shiftedLists(config).value(list), expected);
}

// Numbers on both sides of the known kinds. Such a message must be ignored, not cast to some edit.
void tst_CllConfig::otherKindsChangeNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("8") << 8;
    QTest::newRow("-1") << -1;
}

void tst_CllConfig::otherKindsChangeNothing()
{
    QFETCH(int, kind);
    YDKCllConfig config(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表1"));
    const QStringList before = records(config);
    const QByteArray bytes = saved(config);
    publishTopic(EditTopic, {0, kind, 5, QStringLiteral("表1")});
    QCOMPARE(records(config), before);
    // Compares the raw bytes: an ignored message must not even cause the document to be laid out
    // anew.
    QCOMPARE(saved(config), bytes);
}

// What each edit does to the saved elements, where x is the row and y the column. The comparison
// keeps document order, so the place of an added element matters too.
void tst_CllConfig::shiftDocument_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // The section's own x of 3 lies beyond index 0 but stays. Only its child moves, from 4 to 5.
    QTest::newRow("section keeps its own cell")
        << "<number y='5' x='3' type='2'><a y='1' x='4'/></number>" << 0 << int(RowInserted) << 0
        << "<number y='5' x='3' type='2'><a y='1' x='5'/></number>";
    QTest::newRow("empty text kept") << "<date><d y='1' x=''/></date>" << 0 << int(RowInserted) << 0
                                     << "<date><d y='1' x=''/></date>";
    // The text abc is read as 0, which is at the inserted row 0, and so becomes 1.
    QTest::newRow("no integer counts as 0")
        << "<date><d y='1' x='abc'/></date>" << 0 << int(RowInserted) << 0 << "<date><d y='1' x='1'/></date>";
    QTest::newRow("no attribute, no change")
        << "<date><d y='1'/></date>" << 0 << int(RowInserted) << 0 << "<date><d y='1'/></date>";
    QTest::newRow("below the row stays") << "<date><d x='4'/><e x='5'/></date>" << 0 << int(RowInserted) << 5
                                         << "<date><d x='4'/><e x='6'/></date>";
    QTest::newRow("column changes y only")
        << "<date><d x='5' y='5'/></date>" << 0 << int(ColumnInserted) << 5 << "<date><d x='5' y='6'/></date>";
    // An element without a sheet attribute belongs to sheet 0: e moves with the edit, and d on
    // sheet 1 does not.
    QTest::newRow("other sheet untouched") << "<date><d x='5' sheet='1'/><e x='5'/></date>" << 0 << int(RowInserted)
                                           << 5 << "<date><d x='5' sheet='1'/><e x='6'/></date>";
    // On sheet 1 the random cell in row 5 leaves from inside its item and the one in row 6 moves
    // up. Of the two dates in row 5, e goes while d, which names no sheet, stays.
    QTest::newRow("deletion at any depth, edited sheet only")
        << "<measured><item><random y='1' x='5' sheet='1'/><random y='1' x='6' sheet='1'/></item></measured>"
           "<date><d x='5'/><e x='5' sheet='1'/></date>"
        << 1 << int(RowDeleted) << 5
        << "<measured><item><random y='1' x='5' sheet='1'/></item></measured><date><d x='5'/></date>";
    // The minimum and actual cells name no sheet. They count as lying on sheet 1 because the
    // result of their item does, so deleting row 5 there removes the whole sampling element.
    QTest::newRow("sampling item leaves with its actual row")
        << "<inspectionlot><unit x='1'/><sampling><minimum y='1' x='3'/><actual y='2' x='5'/><result y='1' x='9' "
           "sheet='1'/>"
           "</sampling></inspectionlot>"
        << 1 << int(RowDeleted) << 5 << "<inspectionlot><unit x='1'/></inspectionlot>";
    // Here the deleted row holds the minimum cell, not the actual one. The item stays and its
    // cells slide up, the minimum from 5 to 4.
    QTest::newRow("sampling cells move on a row deletion") << "<inspectionlot><sampling><minimum y='1' x='5'/><actual "
                                                              "y='2' x='6'/><result y='1' x='9' sheet='1'/></sampling>"
                                                              "</inspectionlot>"
                                                           << 1 << int(RowDeleted) << 5
                                                           << "<inspectionlot><sampling><minimum y='1' x='4'/><actual "
                                                              "y='2' x='5'/><result y='1' x='8' sheet='1'/></sampling>"
                                                              "</inspectionlot>";
    QTest::newRow("sampling cells move on a column deletion")
        << "<inspectionlot><sampling><minimum y='2' x='5'/><actual y='2' x='6'/><record y='3' "
           "x='7'/></sampling></inspectionlot>"
        << 0 << int(ColumnDeleted) << 2
        << "<inspectionlot><sampling><minimum y='1' x='5'/><actual y='1' x='6'/><record y='2' "
           "x='7'/></sampling></inspectionlot>";
    // The minimum cell looks like one of sheet 0, but its item lies on sheet 1, so an edit of
    // sheet 0 must leave it in row 5.
    QTest::newRow("sampling cells on their result sheet")
        << "<inspectionlot><sampling><minimum y='1' x='5'/><result y='1' x='9' sheet='1'/></sampling></inspectionlot>"
        << 0 << int(RowInserted) << 0
        << "<inspectionlot><sampling><minimum y='1' x='5'/><result y='1' x='9' sheet='1'/></sampling></inspectionlot>";
    // Both cells in column 2 leave, with or without a row of their own, and e moves from column 3
    // to 2.
    QTest::newRow("column deleted") << "<date><d y='2'/><e y='3'/><f y='2' x='7'/></date>" << 0 << int(ColumnDeleted)
                                    << 2 << "<date><e y='2'/></date>";
    QTest::newRow("content end on sheet 0")
        << "<tcContent><tcContentEndPos y='6' x='40'/></tcContent>" << 0 << int(RowInserted) << 10
        << "<tcContent><tcContentEndPos y='6' x='41'/></tcContent>";
    // The content end is never dropped with its column: y goes from 6 to 5 and the element
    // remains. The next row expects the same for its row.
    QTest::newRow("content end kept on its column's deletion")
        << "<tcContent><tcContentEndPos y='6' x='40'/></tcContent>" << 0 << int(ColumnDeleted) << 6
        << "<tcContent><tcContentEndPos y='5' x='40'/></tcContent>";
    QTest::newRow("content end kept on its row's deletion")
        << "<tcContent><tcContentEndPos y='6' x='40'/></tcContent>" << 0 << int(RowDeleted) << 40
        << "<tcContent><tcContentEndPos y='6' x='39'/></tcContent>";
    QTest::newRow("series grows in its section")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/></SerialNum>" << 0 << int(RowInserted) << 6
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/><SerialNumAct y='1' x='7'/></SerialNum>";
    QTest::newRow("series moves down")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/></SerialNum>" << 0 << int(RowInserted) << 2
        << "<SerialNum><SerialNumAct y='1' x='6'/><SerialNumAct y='1' x='7'/></SerialNum>";
    QTest::newRow("series grows at its end")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/></SerialNum>" << 0 << int(RowInserted) << 7
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/><SerialNumAct y='1' x='7'/></SerialNum>";
    // The expected orders differ. SerialNum reads 5, 6, 7, while in Xuhao the element of row 6 has
    // moved to 7 and the added one for row 6 stands last, giving 5, 7, 6.
    QTest::newRow("series and Xuhao")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/></SerialNum><Xuhao><n y='2' x='5'/><n "
           "y='2' x='6'/></Xuhao>"
        << 0 << int(RowInserted) << 6
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/><SerialNumAct y='1' x='7'/></SerialNum>"
           "<Xuhao><n y='2' x='5'/><n y='2' x='7'/><n y='2' x='6'/></Xuhao>";
    // Row 6 is just below the series of sheet 1, which therefore grows by one. The added element
    // carries the sheet attribute, and the series of sheet 0 in the same row 5 is untouched.
    QTest::newRow("series of sheet 1")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='5' sheet='1'/></SerialNum>" << 1
        << int(RowInserted) << 6
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='5' sheet='1'/><SerialNumAct y='1' x='6' "
           "sheet='1'/></SerialNum>";
    // The element's own row 9 belongs to sheet 0 and stays. Its child for sheet 1 moves to 10, and
    // a further child is added for the inserted row 3.
    QTest::newRow("content end rows of another sheet")
        << "<tcContent><tcContentEndPos x='9'><e x='9' sheet='1'/></tcContentEndPos></tcContent>" << 1
        << int(RowInserted) << 3
        << "<tcContent><tcContentEndPos x='9'><e x='10' sheet='1'/><e x='3' sheet='1'/></tcContentEndPos></tcContent>";
}

void tst_CllConfig::shiftDocument()
{
    QFETCH(QString, sections);
    QFETCH(int, sheet);
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(sections), QStringLiteral("表1"));
    publishTopic(EditTopic, {sheet, kind, index, QStringLiteral("表1")});
    // Both sides pass through wrap or a save of it and then through canonical, so the surrounding
    // root element is the same in each and only the sections can differ.
    QCOMPARE(canonical(saved(config)), canonical(wrap(expected)));
}

// Before an edit the rules lie on sheets 0 and 1, the sampling item on sheet 1, the selection and
// formula on sheet 1 and the random cell on sheet 0. The expected text joins the three lists with
// "; ", so an empty list shows as two semicolons in a row.
void tst_CllConfig::sheetEdits_data()
{
    QTest::addColumn<QVariantList>("message"); // sheet, kind, index (a reorder: the former indexes in order)
    QTest::addColumn<QString>("expected"); // rules; sampling; measured
    const int inserted = int(YDKTableShiftKind::SheetInserted);
    const int deleted = int(YDKTableShiftKind::SheetDeleted);
    const int reordered = int(YDKTableShiftKind::SheetsReordered);
    // Sheets at or after the index gain one, so 0 becomes 1 and 1 becomes 2.
    QTest::newRow("inserted before the first") << QVariantList {
        0, inserted, 0} << "2/5/1 7/5/1 3/9/1 2/5/2 7/5/2 3/9/2; 4/7,6/2,8/12,10/13@2; [sel:1/26/2|f:3/26/2|r:4/26/1]";
    QTest::newRow("inserted between") << QVariantList {1, inserted, 1}
                                      << "2/5/0 7/5/0 3/9/0 2/5/2 7/5/2 3/9/2; 4/7,6/2,8/12,10/13@2; "
                                         "[sel:1/26/2|f:3/26/2|r:4/26/0]";
    QTest::newRow("inserted after the last") << QVariantList {
        2, inserted, 2} << "2/5/0 7/5/0 3/9/0 2/5/1 7/5/1 3/9/1; 4/7,6/2,8/12,10/13@1; [sel:1/26/1|f:3/26/1|r:4/26/0]";
    QTest::newRow("first deleted: its cells leave, the second moves up")
        << QVariantList {0, deleted, 0} << "2/5/0 7/5/0 3/9/0; 4/7,6/2,8/12,10/13@0; [sel:1/26/0|f:3/26/0|r:]";
    QTest::newRow("second deleted: the sampling item leaves whole")
        << QVariantList {1, deleted, 1} << "2/5/0 7/5/0 3/9/0; ; [sel:|f:|r:4/26/0]";
    // The list names the former index for each new position: {1, 0} puts former sheet 1 first.
    // Cells take the new sheet number, but the lists keep their own order.
    QTest::newRow("swapped") << QVariantList {0, reordered, QVariantList {1, 0}}
                             << "2/5/1 7/5/1 3/9/1 2/5/0 7/5/0 3/9/0; 4/7,6/2,8/12,10/13@0; "
                                "[sel:1/26/0|f:3/26/0|r:4/26/1]";
    QTest::newRow("order kept") << QVariantList {0, reordered, QVariantList {0, 1}}
                                << "2/5/0 7/5/0 3/9/0 2/5/1 7/5/1 3/9/1; 4/7,6/2,8/12,10/13@1; "
                                   "[sel:1/26/1|f:3/26/1|r:4/26/0]";
    // {1, 1} names one sheet twice and leaves out the other. It is no permutation, so the message
    // is ignored as a whole.
    QTest::newRow("not a reordering: nothing moves")
        << QVariantList {0, reordered, QVariantList {1, 1}}
        << "2/5/0 7/5/0 3/9/0 2/5/1 7/5/1 3/9/1; 4/7,6/2,8/12,10/13@1; [sel:1/26/1|f:3/26/1|r:4/26/0]";
}

void tst_CllConfig::sheetEdits()
{
    QFETCH(QVariantList, message);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, fixture(QStringLiteral("shift-two-sheets.xml")), QStringLiteral("表1"));
    // Adding a list appends its elements, so the name becomes the fourth entry, while the order of
    // a reordering remains nested as the single third entry.
    publishTopic(EditTopic, message + QVariantList {QStringLiteral("表1")});
    const QMap<QString, QString> lists = shiftedLists(config);
    QCOMPARE(
        QStringList({lists.value("rules"), lists.value("sampling"), lists.value("measured")}).join("; "), expected);
    // What is saved reads back as the lists stand, a cell without a sheet of its own included.
    YDKCllConfig reread(nullptr, saved(config), QString());
    const QMap<QString, QString> again = shiftedLists(reread);
    for (const char *list : {"rules", "sampling", "measured", "dates", "serials"})
        QCOMPARE(again.value(QLatin1String(list)), lists.value(QLatin1String(list)));
}

// Rows name an edit but no expected text, because the test compares two views of its result: the
// lists in memory and those read from the saved document.
void tst_CllConfig::shiftKeepsDocumentAndListsAgreeing_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    const QString one = QStringLiteral("shift-one-sheet.xml");
    const QString two = QStringLiteral("shift-two-sheets.xml");
    QTest::newRow("row deleted") << one << 0 << int(RowDeleted) << 5;
    QTest::newRow("column deleted") << one << 0 << int(ColumnDeleted) << 2;
    QTest::newRow("row inserted") << one << 0 << int(RowInserted) << 5;
    QTest::newRow("column inserted") << one << 0 << int(ColumnInserted) << 3;
    QTest::newRow("row inserted inside the series") << one << 0 << int(RowInserted) << 31;
    QTest::newRow("row deleted inside the series") << one << 0 << int(RowDeleted) << 31;
    QTest::newRow("row of measured cells deleted") << one << 0 << int(RowDeleted) << 26;
    QTest::newRow("actual row of a sampling item deleted") << one << 0 << int(RowDeleted) << 2;
    QTest::newRow("row of the content end deleted") << one << 0 << int(RowDeleted) << 40;
    QTest::newRow("minimum row of a sampling item deleted") << one << 0 << int(RowDeleted) << 7;
    QTest::newRow("actual column of a sampling item deleted") << one << 0 << int(ColumnDeleted) << 6;
    QTest::newRow("record column of a sampling item deleted") << one << 0 << int(ColumnDeleted) << 8;
    QTest::newRow("two sheets: row deleted") << two << 1 << int(RowDeleted) << 5;
    QTest::newRow("two sheets: column deleted") << two << 1 << int(ColumnDeleted) << 2;
    QTest::newRow("two sheets: row inserted") << two << 1 << int(RowInserted) << 5;
    QTest::newRow("two sheets: column inserted") << two << 1 << int(ColumnInserted) << 3;
    QTest::newRow("two sheets: series of sheet 1") << two << 1 << int(RowInserted) << 31;
}

void tst_CllConfig::shiftKeepsDocumentAndListsAgreeing()
{
    // The lists an edit moves in memory must be what the saved configuration reads back.
    // Allowed to differ, as the edit leaves them in memory: the jyp and fx summaries, request
    // forms, titles, ybjc and general-filling records, the specimen rows, strength cells and
    // layout, the construction-log fields, the two tc cells and the measured values (all
    // outside shiftedLists). The content end rows differ after an edit of a sheet that has none
    // (memory adds one for it, the document has no cell to copy), so they are compared on
    // sheet 0 only. The edits avoid the cells where the two stores part by design: the record
    // row of a sampling item (the record leaves the list, the item and its element stay), a
    // section that carries its own cell and children ("number"), and rows below the content
    // end (its list entry moves with every row edit of the sheet, its element only from above).
    QFETCH(QString, source);
    QFETCH(int, sheet);
    QFETCH(int, kind);
    QFETCH(int, index);
    YDKCllConfig config(nullptr, sectionsOrFixture(source), QStringLiteral("表1"));
    const QMap<QString, QString> before = shiftedLists(config);
    publishTopic(EditTopic, {sheet, kind, index, QStringLiteral("表1")});
    QMap<QString, QString> shifted = shiftedLists(config);
    // Guards against a row whose edit does nothing, for which the comparison below would pass
    // without testing anything.
    QVERIFY(shifted != before);

    YDKCllConfig reopened(nullptr, saved(config), QString());
    QMap<QString, QString> read = shiftedLists(reopened);
    if (sheet != 0) {
        shifted.remove(QStringLiteral("endrows"));
        read.remove(QStringLiteral("endrows"));
    }
    for (auto it = shifted.cbegin(); it != shifted.cend(); ++it)
        QCOMPARE(read.value(it.key()), it.value());
    // The loop looks only at lists still held in memory. Comparing the keys also catches a list
    // that was emptied there but is read back from the document.
    QCOMPARE(read.keys(), shifted.keys());
}

void tst_CllConfig::editLeavesOtherTablesAlone()
{
    YDKCllConfig edited(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表A"));
    YDKCllConfig other(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表B"));
    const QByteArray otherBytes = saved(other);
    const QStringList otherRecords = records(other);
    const QByteArray editedBytes = saved(edited);
    // Four kinds of edit in a row, each at index 5 of sheet 0, all addressed to the first table.
    for (int kind = 1; kind <= 4; ++kind)
        publishTopic(EditTopic, {0, kind, 5, QStringLiteral("表A")});
    // Shows that the messages arrived. Otherwise the unchanged second table would prove nothing.
    QVERIFY(saved(edited) != editedBytes);
    QCOMPARE(saved(other), otherBytes);
    QCOMPARE(records(other), otherRecords);
}

void tst_CllConfig::editFromWorkerThread()
{
    YDKCllConfig config(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表1"));
    QThread *const guiThread = QThread::currentThread();
    QThread *publisherThread = nullptr;
    // The lambda uses locals of this function by reference, which holds because wait() below
    // returns before they go out of scope.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        publisherThread = QThread::currentThread();
        publishTopic(EditTopic, {0, 3, 5, QStringLiteral("表1")});
    }));
    worker->start();
    // Returning from wait() means the message has been published, so any direct call into the
    // configuration would already have happened.
    QVERIFY(worker->wait(10000));
    // Makes sure the message really came from another thread, as the test would be pointless
    // otherwise.
    QVERIFY(publisherThread && publisherThread != guiThread);
    // Queued into the configuration's own thread: nothing moves until its events run.
    QCOMPARE(config.fillingRuleAt(0).row, 5);
    // This macro runs the event loop while it waits, which lets the queued edit through. Row 5
    // then becomes 6 within ten seconds or the test fails.
    QTRY_COMPARE_WITH_TIMEOUT(config.fillingRuleAt(0).row, 6, 10000);
    QCOMPARE(savedElement(config, {QStringLiteral("fillingRule"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("x")),
        QStringLiteral("6"));
}

// The source holds two formulas in column 3, in rows 26 and 27. Each row edits the table and then
// addresses a formula by the cell where it now stands.
void tst_CllConfig::formulaKeysFollowEdits_data()
{
    QTest::addColumn<QVariantList>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written"); // "x" of the formula that took the digits; empty for -1

    QTest::newRow("moved formula at its new row") << QVariantList {0, RowInserted, 26, "表1"} << 27 << 3 << "27";
    // After the insertion at 26 the formulas stand in rows 27 and 28, so the key of row 26 must
    // lead nowhere and not to the formula that used to be there.
    QTest::newRow("old row is no key") << QVariantList {0, RowInserted, 26, "表1"} << 26 << 3 << "";
    QTest::newRow("the other formula at its new row") << QVariantList {0, RowInserted, 26, "表1"} << 28 << 3 << "28";
    // The first formula goes with its row and the second moves from 27 to 26, so the same key now
    // means another formula.
    QTest::newRow("row deleted: the next one takes the row")
        << QVariantList {0, RowDeleted, 26, "表1"} << 26 << 3 << "26";
    QTest::newRow("column inserted") << QVariantList {0, ColumnInserted, 3, "表1"} << 26 << 4 << "26";
    QTest::newRow("edit of another table") << QVariantList {0, RowInserted, 26, "表2"} << 26 << 3 << "26";
}

void tst_CllConfig::formulaKeysFollowEdits()
{
    QFETCH(QVariantList, message);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, written);
    YDKCllConfig config(nullptr,
        wrap(QStringLiteral("<measured><item><formula y='3' x='26' data='[1,2]'/>"
                            "<formula y='3' x='27' data='[1,2]'/></item></measured>")),
        QStringLiteral("表1"));
    publishTopic(EditTopic, message);
    // The key is built from row, column and sheet, in that order. The call answers 1 when a
    // formula was found and -1 when none was.
    QCOMPARE(config.setDigits(YDKCllConfig::measuredFormulaKey(row, column, 0), 7), written.isEmpty() ? -1 : 1);
    QString got;
    // Looks at both places a formula may have. After a deletion only one is left, hence the check
    // for a null node below.
    for (int i = 0; i < 2; ++i) {
        const IRVNXMLNodePtr formula
            = savedElement(config, {QStringLiteral("measured"), QStringLiteral("item"), QStringLiteral("formula")}, i);
        // The source gives no formula a digits attribute, so the one that has it now is the one
        // the key reached, and its x tells which.
        if (!formula.isNull() && formula.hasAttribute(QStringLiteral("digits")))
            got = formula.attribute(QStringLiteral("x"));
    }
    QCOMPARE(got, written);
}

void tst_CllConfig::notXmlStillFollowsEdits()
{
    // The slot is subscribed whatever the bytes: the one list an edit can grow from nothing
    // shows it, while the bytes saved stay the ones read.
    YDKCllConfig config(nullptr, QByteArray("not xml"), QStringLiteral("表1"));
    QVERIFY(config.tcContentEndRows().isEmpty());
    publishTopic(EditTopic, {0, RowInserted, 5, QStringLiteral("表1")});
    QCOMPARE(config.tcContentEndRows().size(), 1);
    QCOMPARE(config.tcContentEndRows().at(0).row, 5);
    // Although the list in memory grew, there is no document to edit, so a save still returns the
    // text that was read.
    QCOMPARE(saved(config), QByteArray("not xml"));
}

namespace {

// Everything an edit may change: the saved elements, the moved lists, all records and the values.
QString state(YDKCllConfig &c)
{
    QStringList lists;
    const QMap<QString, QString> shifted = shiftedLists(c);
    for (auto it = shifted.cbegin(); it != shifted.cend(); ++it)
        lists << it.key() + QLatin1Char('=') + it.value();
    // Each part covers what the others miss: the elements as saved, the cells that move, all
    // remaining record fields, and the values, which shiftedLists leaves out.
    return canonical(saved(c)) + QLatin1Char('\n') + lists.join(QLatin1Char('\n')) + QLatin1Char('\n')
        + records(c).join(QLatin1Char('\n')) + QLatin1Char('\n') + measuredValues(c);
}

// The kinds of record (the part before ":" of records()) whose lines differ.
QStringList changedKinds(const QStringList &before, const QStringList &after)
{
    // Grouping first means that lines are compared kind by kind and in order, so a moved, missing
    // or additional line marks its kind as changed.
    QMap<QString, QStringList> was, is;
    for (const QString &line : before)
        was[line.section(QLatin1Char(':'), 0, 0)] << line;
    for (const QString &line : after)
        is[line.section(QLatin1Char(':'), 0, 0)] << line;
    QStringList kinds;
    // The two key lists are joined, so a kind found on one side only is seen too, and contains()
    // stops one found on both from being listed twice.
    for (const QString &kind : was.keys() + is.keys()) {
        if (was.value(kind) != is.value(kind) && !kinds.contains(kind))
            kinds << kind;
    }
    kinds.sort();
    return kinds;
}

// Every kind of record that lies on a sheet; the specimen columns, the general filling cells,
// the measured values and the content cells have none (the content's end rows are compared
// apart).
QStringList kindsWithASheet()
{
    // These words must match the prefixes that records() writes. A misspelt one would never be
    // among the changed kinds and would fail the test that walks this list.
    QStringList kinds {"rule", "log", "unit", "sampling", "record", "result", "jyp", "fx", "jypcell", "fxcell", "byd",
        "number", "date", "serial", "title", "ybjc", "formula", "selection", "random"};
    kinds.sort();
    return kinds;
}

} // namespace

// Undo must bring back more than shifted positions, so the rows include edits that drop cells,
// extend a series or renumber sheets.
void tst_CllConfig::undoRestoresWhatTheEditChanged_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    const QString one = QStringLiteral("shift-one-sheet.xml");
    const QString two = QStringLiteral("shift-two-sheets.xml");
    QTest::newRow("row inserted") << one << 0 << int(RowInserted) << 5;
    QTest::newRow("row inserted inside the series") << one << 0 << int(RowInserted) << 31;
    QTest::newRow("column inserted") << one << 0 << int(ColumnInserted) << 3;
    // What a deletion dropped comes back with the undo.
    QTest::newRow("row of measured cells deleted") << one << 0 << int(RowDeleted) << 26;
    QTest::newRow("actual row of a sampling item deleted") << one << 0 << int(RowDeleted) << 2;
    QTest::newRow("row inside the series deleted") << one << 0 << int(RowDeleted) << 31;
    QTest::newRow("column deleted") << one << 0 << int(ColumnDeleted) << 2;
    // Memory gains an end row the document has no cell for; the undo takes it away again.
    QTest::newRow("two sheets: row inserted") << two << 1 << int(RowInserted) << 5;
    QTest::newRow("two sheets: column deleted") << two << 1 << int(ColumnDeleted) << 2;
    // Every list of the fixture has a record with a sheet: a sheet edit moves each of them, so
    // each must come back.
    const QString all = QStringLiteral("all-sections.xml");
    QTest::newRow("every list: sheet inserted first") << all << 0 << int(YDKTableShiftKind::SheetInserted) << 0;
    QTest::newRow("every list: first sheet deleted") << all << 0 << int(YDKTableShiftKind::SheetDeleted) << 0;
}

void tst_CllConfig::undoRestoresWhatTheEditChanged()
{
    QFETCH(QString, source);
    QFETCH(int, sheet);
    QFETCH(int, kind);
    QFETCH(int, index);
    const auto shiftKind = static_cast<YDKTableShiftKind>(kind);
    YDKCllConfig config(nullptr, sectionsOrFixture(source), QStringLiteral("表1"));
    const QString before = state(config);
    // Kept beside the state because canonical() ignores spacing, while an undo has to restore the
    // saved bytes exactly.
    const QByteArray beforeBytes = saved(config);
    publishTopic(EditTopic, {sheet, kind, index, QStringLiteral("表1")});
    const QString after = state(config);
    QVERIFY(after != before);
    if (source == QLatin1String("all-sections.xml")) {
        // The fixture still reaches every list that keeps a sheet.
        YDKCllConfig fresh(nullptr, sectionsOrFixture(source), QString());
        // The fresh configuration has no table name and so never follows an edit. It supplies the
        // records of the unedited fixture for comparison.
        const QStringList changed = changedKinds(records(fresh), records(config));
        // Fails with the name of the kind when the fixture no longer has a record of it that the
        // edit changes, since the undo check would then silently stop covering that list.
        for (const QString &kind : kindsWithASheet())
            QVERIFY2(changed.contains(kind), qPrintable(kind));
        QVERIFY(shiftedLists(fresh).value(QStringLiteral("endrows"))
            != shiftedLists(config).value(QStringLiteral("endrows")));
    }

    // The last argument is true to take the edit back and false to make it again. Sheet, kind and
    // index must be those of the edit published above.
    config.followHistory(sheet, shiftKind, index, true);
    QCOMPARE(state(config), before);
    QCOMPARE(saved(config), beforeBytes);
    // Made again on the document read back: the same elements, the writer's spacing aside.
    config.followHistory(sheet, shiftKind, index, false);
    QCOMPARE(state(config), after);
    // A second undo after the redo, which shows that making the edit again leaves it ready to be
    // taken back once more.
    config.followHistory(sheet, shiftKind, index, true);
    QCOMPARE(state(config), before);

    // Keys write into the document that is saved now, not into the one the edit left behind.
    QCOMPARE(config.setElementValue(QStringLiteral("project-name"), QStringLiteral("撤销后"), false), 1);
    QVERIFY(saved(config).contains("撤销后"));
    // A formula key finds the formula where it stands as restored.
    for (int g = 0; g < config.measuredCount(); ++g) {
        for (const auto &f : config.measuredAt(g).formulas) {
            // Taken after the project name was written, so that a difference afterwards can come
            // only from setDigits.
            const QByteArray unchanged = saved(config);
            QCOMPARE(config.setDigits(YDKCllConfig::measuredFormulaKey(f.row, f.column, f.sheet), 4), 1);
            QVERIFY(saved(config) != unchanged);
            // One formula is enough and ends the test successfully. Leaving the loops without
            // having found one runs into QFAIL.
            return;
        }
    }
    QFAIL("the fixture holds no measured formula");
}

// The change column is a QVariant because a reordering needs a list where the other kinds need a
// number. QtTest checks the type of each column, so plain numbers must be wrapped as well.
void tst_CllConfig::undoKeepsLaterSettings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("change");
    const QString one = QStringLiteral("shift-one-sheet.xml");
    const QString two = QStringLiteral("shift-two-sheets.xml");
    QTest::newRow("row inserted") << one << 0 << int(RowInserted) << QVariant(5);
    QTest::newRow("column inserted") << one << 0 << int(ColumnInserted) << QVariant(3);
    // Row 2 lies far above the measured cells in row 26, so the formula moves up and is still
    // there to receive its settings.
    QTest::newRow("row above the measured cells deleted") << one << 0 << int(RowDeleted) << QVariant(2);
    QTest::newRow("column deleted") << one << 0 << int(ColumnDeleted) << QVariant(2);
    QTest::newRow("sheet inserted first") << two << 0 << int(YDKTableShiftKind::SheetInserted) << QVariant(0);
    QTest::newRow("first sheet deleted") << two << 0 << int(YDKTableShiftKind::SheetDeleted) << QVariant(0);
    QTest::newRow("sheets sorted the other way")
        << two << 0 << int(YDKTableShiftKind::SheetsReordered) << QVariant(QVariantList {1, 0});
}

// Digits and pass rates set after an edit are no step of the control's history: taking the edit
// back keeps them, on each item where it stands again, in memory and in what is saved.
void tst_CllConfig::undoKeepsLaterSettings()
{
    QFETCH(QString, source);
    QFETCH(int, sheet);
    QFETCH(int, kind);
    QFETCH(QVariant, change);
    YDKCllConfig config(nullptr, sectionsOrFixture(source), QStringLiteral("表1"));
    publishTopic(EditTopic, {sheet, kind, change, QStringLiteral("表1")});
    int set = 0;
    for (int g = 0; g < config.measuredCount(); ++g) {
        for (const auto &f : config.measuredAt(g).formulas) {
            // Keys are built from the formulas as they stand after the edit, so the digits are
            // written at moved positions that the undo then has to trace back.
            const QString key = YDKCllConfig::measuredFormulaKey(f.row, f.column, f.sheet);
            QCOMPARE(config.setDigits(key, 7), 1);
            QCOMPARE(config.setPassRate(key, 60), 1);
            // Counts the formulas that were given settings. The undo may bring back others, but
            // those must not carry 7 and 60.
            ++set;
        }
    }
    // Without any formula the comparison at the end would be 0 against 0.
    QVERIFY(set > 0);
    // For a reordering, change holds a list, which toInt() turns into 0. The replay of that kind
    // is thus called with index 0.
    config.followHistory(sheet, static_cast<YDKTableShiftKind>(kind), change.toInt(), true);
    YDKCllConfig reread(nullptr, saved(config), QString());
    // The same count is made in memory and on a configuration read from the saved bytes, so a
    // setting restored in only one of the two is noticed.
    for (YDKCllConfig *c : {&config, &reread}) {
        int kept = 0;
        for (int g = 0; g < c->measuredCount(); ++g) {
            for (const auto &f : c->measuredAt(g).formulas)
                kept += f.digits == 7 && f.passRate == 60;
        }
        QCOMPARE(kept, set);
    }
}

void tst_CllConfig::historyFollowsOnlyItsOwnEdits_data()
{
    // Published edits ("edit sheet/kind/index") and history replays ("undo ..." or "redo ...");
    // expected: the configuration as it stands after the published edits named.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("standsAfter");
    QTest::newRow("undo with nothing followed") << QStringList {"undo 0/3/5"} << QStringList {};
    // Sheet, kind and index must all match the last edit. This row and the next two each change
    // one of them, and the edit must then stand.
    QTest::newRow("undo of another row") << QStringList {"edit 0/3/5", "undo 0/3/6"} << QStringList {"edit 0/3/5"};
    QTest::newRow("undo of another kind") << QStringList {"edit 0/3/5", "undo 0/1/5"} << QStringList {"edit 0/3/5"};
    QTest::newRow("undo on another sheet") << QStringList {"edit 0/3/5", "undo 1/3/5"} << QStringList {"edit 0/3/5"};
    // A redo needs an undo before it. Without one the edit must not be applied a second time.
    QTest::newRow("redo of an edit never undone")
        << QStringList {"edit 0/3/5", "redo 0/3/5"} << QStringList {"edit 0/3/5"};
    // The new edit ends the chance to redo the one taken back, so only the new edit is left
    // standing.
    QTest::newRow("redo after a new edit")
        << QStringList {"edit 0/3/5", "undo 0/3/5", "edit 0/1/7", "redo 0/3/5"} << QStringList {"edit 0/1/7"};
    // Two edits are taken back newest first, and the redo then restores the older one alone.
    QTest::newRow("older edits in turn") << QStringList {"edit 0/3/5", "edit 0/1/26", "undo 0/1/26", "undo 0/3/5",
        "redo 0/3/5"} << QStringList {"edit 0/3/5"};
}

void tst_CllConfig::historyFollowsOnlyItsOwnEdits()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, standsAfter);
    // Takes the text after the first space and splits it at the slashes: "edit 0/3/5" gives sheet
    // 0, kind 3 and index 5.
    auto parts = [](const QString &step) {
        const QStringList p = step.section(QLatin1Char(' '), 1).split(QLatin1Char('/'));
        return std::make_tuple(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt());
    };
    const QByteArray bytes = fixture(QStringLiteral("shift-one-sheet.xml"));
    YDKCllConfig config(nullptr, bytes, QStringLiteral("表1"));
    for (const QString &step : steps) {
        const auto [sheet, kind, index] = parts(step);
        if (step.startsWith(QLatin1String("edit")))
            publishTopic(EditTopic, {sheet, kind, index, QStringLiteral("表1")});
        else
            config.followHistory(
                sheet, static_cast<YDKTableShiftKind>(kind), index, step.startsWith(QLatin1String("undo")));
    }
    // Another address, the same site text offered.
    YDKCllConfig expected(nullptr, bytes, QStringLiteral(" 表1"));
    // Builds the expected state by plain publishing, without any history. The leading space in the
    // name keeps these messages from reaching the configuration under test.
    for (const QString &step : standsAfter) {
        const auto [sheet, kind, index] = parts(step);
        publishTopic(EditTopic, {sheet, kind, index, QStringLiteral(" 表1")});
    }
    // Compares everything at once, so a replay that was wrongly accepted shows whether it touched
    // the document, the lists or the records.
    QCOMPARE(state(config), state(expected));
}
