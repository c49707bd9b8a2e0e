/*
 * Checks YDKCllConfig as parser, as record store and as writer. Small documents built with wrap(),
 * or fixture files, are parsed and then flattened with records() or queried record by record.
 * Edits by key go into the document and not into the parsed records, so their effect is looked up
 * with savedElement(), which saves and parses again, or by comparing saved bytes. Tests of drop
 * lists take their project from makeProject(); where no project matters, a null one is passed.
 */
#include "tst_cllconfig.h"

namespace cllconfigtest {

// A missing file ends the process through qFatal(), since comparing against empty bytes would only
// produce misleading failures.
QByteArray fixture(const QString &name)
{
    // YDK_TEST_DATA has to be a string literal, because it is joined with the slash at compile
    // time.
    QFile file(QStringLiteral(YDK_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Supplies just the root element; the caller has to pass well-formed XML. The result is UTF-8, so
// Chinese text can be used directly.
QByteArray wrap(const QString &sections)
{
    return (QStringLiteral("<config>") + sections + QStringLiteral("</config>")).toUtf8();
}

// Field values differ from one another, so a drop list taken from the wrong field shows up in the
// comparison.
std::unique_ptr<YDKProject> makeProject()
{
    YDKProjectInfo info;
    // The tests expect the location drop list 河北省 for this index.
    info.location = 0;
    auto project = std::make_unique<YDKProject>(info);
    YDKProjectDetails details;
    details.projectName = QStringLiteral("一号工程");
    details.projectAddress = QStringLiteral("某路1号");
    details.constructionArea = QStringLiteral("1200");
    details.structureType = QStringLiteral("框架");
    details.baseType = QStringLiteral("筏板");
    details.constructionPermit = QStringLiteral("P-1");
    // Two supervisors, one constructor and no design company give the several, one and none cases
    // of the company drop lists.
    details.supervisorCompany = QStringList {QStringLiteral("A"), QStringLiteral("B")};
    details.constructionCompany = QStringList {QStringLiteral("C")};
    project->projectData()->setProjectDetails(details);

    auto contacts = YDKContactListPtr::create();
    const auto add = [&](const char *name, const char *position, bool isDefault) {
        auto *contact = new YDKContactInfo;
        contact->contactName = QString::fromUtf8(name);
        contact->position = QString::fromUtf8(position);
        contact->isDefault = isDefault;
        contacts->append(contact);
    };
    // Two contacts hold the position "tester" in different case, and the later one is the default.
    // A lookup must find both and put 李四 first.
    add("张三", "tester", false);
    add("李四", "Tester", true);
    add("王五", "other", false);
    add("赵六", "项目经理", false);
    add("钱七", "(建设)项目技术负责人", false);
    // The drop list of the key tester yields this contact, while contactNamesForPosition("tester")
    // finds the two whose position is literally that word. Keys are thus translated into a Chinese
    // position title before contacts are searched.
    add("孙八", "试验员", false);
    project->projectData()->setContacts(contacts);
    return project;
}

// The element a configuration's saved document holds under a path of names ("a/b"), taking
// the index-th match at each step.
IRVNXMLNodePtr savedElement(const YDKCllConfig &config, const QStringList &path, int lastIndex)
{
    QByteArray bytes;
    config.writeXml(bytes);
    static IRVNXMLDocumentPtr document; // keeps the nodes alive for the caller
    // Each call replaces the shared document, so a returned node should be used before the next
    // call.
    document = IRVNXMLDocumentPtr();
    if (!document.loadXMLFromBytes(bytes))
        return IRVNXMLNodePtr();
    IRVNXMLNodePtr node = document.documentElement();
    for (int i = 0; i < path.size(); ++i) {
        // Only the last step honours lastIndex; each earlier step takes its first match. The path
        // measured, item, formula with lastIndex 1 skips 0, 0 and 1 matches and so ends at the
        // second formula of the first item.
        int skip = i + 1 == path.size() ? lastIndex : 0;
        IRVNXMLNodePtr found;
        for (IRVNXMLNodePtr c = node.childNode(QString()); !c.isNull(); c = c.nextSiblingNamed(QString())) {
            // The name is tested first, so skip is counted down for matching children only. The
            // comparison is exact, unlike the parser's handling of section names.
            if (c.name() == path.at(i) && skip-- == 0) {
                found = c;
                break;
            }
        }
        // When nothing matched, this becomes a null node, which callers can test with isNull().
        node = found;
    }
    return node;
}

} // namespace cllconfigtest

using namespace cllconfigtest;

// One fixture with each kind of section, parsed with a project and a site name, checked as one
// complete listing.
void tst_CllConfig::allSections()
{
    const auto project = makeProject();
    YDKCllConfig config(project.get(), fixture(QStringLiteral("all-sections.xml")), QStringLiteral("  3号楼"));
    // Entries follow the order of records(), not of the file. The site's leading blanks are gone
    // from the drop list. Cells absent from a countdis row count as -1, while absent layout
    // positions are 0,0. Of the two strength cells in row 81 the countdis entry names column 1,
    // and both have a press entry.
    const QStringList expected {
        QStringLiteral("rule:project-name|3/2/0|一号工程\n|1|旧名"),
        QStringLiteral("rule:Supervisor-Company2|5/4/1|A\nB\n|0|"),
        QStringLiteral("rule:tester|7/6/0|孙八\n|0|"),
        QStringLiteral("log:construction-site|2/60/0|3号楼\n|0|"),
        QStringLiteral("unit:unit|2/9/1|m3"),
        QStringLiteral("sampling:sampling|4|12|6|12|8|14|10|16|2|5|3|10|2|3|7|1"),
        QStringLiteral("record:14|2|4|50|1|4|12|6|12|A"),
        QStringLiteral("result:constructtion-result|3/30/1|2"),
        QStringLiteral("result:supervisor-result|3/31/0|0"),
        QStringLiteral("jyp:jyp-summary|2/3/1|4/5/0"),
        QStringLiteral("fx:fx-summary|6/7/0|8/9/3"),
        QStringLiteral("jypcell:jypnumber|1/40/0|a"),
        QStringLiteral("fxcell:Fresult|2/41/2|"),
        QStringLiteral("byd:byd-filling|1|2|3|4|5|6|2"),
        QStringLiteral("number:number|5/3/0|2"),
        QStringLiteral("date:checkDate|11/12/1"),
        QStringLiteral("serial:SerialNumAct|9/1/0"),
        QStringLiteral("title:title|1/1/1"),
        QStringLiteral("ybjc:ybjc|2/3/4|5/6/0"),
        QStringLiteral("general:zlglGeneralFilling|1|70|2|70|3|70|4|70|5|70|6|70"),
        QStringLiteral("formula:formula|3/50/0|1|100|[{a}-0.5,{a}+0.5]"),
        QStringLiteral("selection:selection|1/50/0"),
        QStringLiteral("random:random|4/50/0"),
        QStringLiteral("value:value|a|10"),
        QStringLiteral("countdis:80|1|-1|-1|-1|-1|-1|7|-1|-1|-1|-1|-1|-1"),
        QStringLiteral("countdis:81|-1|-1|-1|-1|-1|-1|-1|1|-1|-1|-1|-1|-1"),
        QStringLiteral("press:1|81"),
        QStringLiteral("press:3|81"),
        QStringLiteral("layout:countDis|0,0|0,0|0,0|0,0|0,0|7,80|0,0|0,0|0,0|0,0|0,0|0,0"),
        QStringLiteral("tc:2,3;4,5;1"),
    };
    QCOMPARE(records(config), expected);
}

void tst_CllConfig::contactNamesForPosition()
{
    const auto project = makeProject();
    // Empty bytes are enough here: contact lookups use the project and need no document.
    YDKCllConfig config(project.get(), QByteArray(), QString());
    // Positions match ignoring case; the default contact moves to the front.
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("tester")), QStringLiteral("李四\n张三\n"));
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("nobody")), QString());
    // A null contact list has to behave like a position nobody holds and give an empty string.
    project->projectData()->setContacts(YDKContactListPtr());
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("tester")), QString());
}

void tst_CllConfig::lastKeyWins()
{
    // ConstructLog comes first in the file but is read after every fillingRule.
    YDKCllConfig config(nullptr, fixture(QStringLiteral("last-wins.xml")), QString());
    // Both rules with the same key are kept as records; the shared key matters for write-back
    // only.
    QCOMPARE(config.fillingRuleCount(), 2);
    QCOMPARE(config.fillingRuleAt(0).value, QStringLiteral("first"));
    QCOMPARE(config.fillingRuleAt(1).value, QStringLiteral("second"));
    QCOMPARE(config.constructLogCount(), 1);

    // The key stands for the element read last, here the one in ConstructLog. The result 1 reports
    // success, and -1 would mean an unknown key.
    QCOMPARE(config.setElementValue(QStringLiteral("project-name"), QStringLiteral("new"), false), 1);
    QCOMPARE(savedElement(config, {QStringLiteral("ConstructLog"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("value")),
        QStringLiteral("new"));
    // savedElement() matches names exactly, so this path leads to the section spelled in capitals.
    // Its value has to be the old one, since only one element per key is written.
    QCOMPARE(savedElement(config, {QStringLiteral("FILLINGRULE"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("value")),
        QStringLiteral("second"));
    // Records are not touched by write-back.
    QCOMPARE(config.constructLogAt(0).value, QStringLiteral("log"));
}

void tst_CllConfig::sectionNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("sections");
    // Entries of records() joined by semicolons, without the closing tc entry.
    QTest::addColumn<QString>("expected");
    QTest::newRow("FILLINGRULE") << "<FILLINGRULE><a y='1' x='2'/></FILLINGRULE>"
                                 << "rule:a|1/2/0||0|";
    // Section and child names are matched without regard to case, yet the record keeps the
    // document's spelling, "Selection".
    QTest::newRow("MEASURED") << "<MEASURED><Selection y='1' x='2'/></MEASURED>"
                              << "selection:Selection|1/2/0";
    QTest::newRow("InspectionLot / UNIT") << "<InspectionLot><UNIT y='1' x='2'/></InspectionLot>"
                                          << "unit:UNIT|1/2/0|";
    QTest::newRow("serialnum / serialnumact") << "<serialnum><serialnumact y='1' x='2'/></serialnum>"
                                              << "serial:serialnumact|1/2/0";
    QTest::newRow("Date") << "<Date><d y='1' x='2'/></Date>"
                          << "date:d|1/2/0";
    // The name has to match as a whole; a longer name that merely begins with a known one is
    // skipped.
    QTest::newRow("other names ignored") << "<fillingRules><a y='1' x='2'/></fillingRules>"
                                         << "";
    // Beyond ASCII, case folding is Unicode's: the long s folds to s.
    QTest::newRow("MEA\u017FURED") << QString::fromUtf8("<MEA\u017FURED><Selection y='1' x='2'/></MEA\u017FURED>")
                                   << "selection:Selection|1/2/0";
    QTest::newRow("MEASURED with a dotted I")
        << QString::fromUtf8("<MEASURED><SELECT\u0130ON y='1' x='2'/></MEASURED>") << "";
}

void tst_CllConfig::sectionNamesIgnoreCase()
{
    QFETCH(QString, sections);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QStringList got = records(config);
    got.removeLast(); // the tc line
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

// The expected text is column/row/sheet, with the column taken from y and the row from x; a
// missing sheet means 0.
void tst_CllConfig::cellReferences_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no sheet") << "y='3' x='12'"
                              << "3/12/0";
    QTest::newRow("sheet") << "y='3' x='12' sheet='2'"
                           << "3/12/2";
    // Text that is no number and an empty attribute both read as 0.
    QTest::newRow("letter and empty") << "y='a' x=''"
                                      << "0/0/0";
    // Unlike section names, attribute names are case sensitive, so none of these three is seen.
    QTest::newRow("attribute names are exact") << "Y='3' X='12' Sheet='2'"
                                               << "0/0/0";
    // Neither hexadecimal nor exponent notation is accepted: 1e2 gives 0, not 100.
    QTest::newRow("not base 10") << "y='0x10' x='1e2'"
                                 << "0/0/0";
    // Plain digits are read directly; every other form reads as QString::toInt reads it.
    QTest::newRow("signs and zeros") << "y='-7' x='007' sheet='+3'"
                                     << "-7/7/3";
    // Blanks around a number are ignored, but a blank between digits makes it invalid.
    QTest::newRow("lone minus, blanks") << "y='-' x=' 5 ' sheet='1 2'"
                                        << "0/5/0";
    // Nine digits always fit an int. With ten it depends on the value: 2147483647 is the largest
    // int, and one more overflows and reads as 0.
    QTest::newRow("nine and ten digits") << "y='999999999' x='2147483647' sheet='2147483648'"
                                         << "999999999/2147483647/0";
    // A number followed by anything else is refused as a whole; 12a does not give 12.
    QTest::newRow("digits then letters") << "y='12a' x='-0' sheet='4.0'"
                                         << "0/0/0";
}

void tst_CllConfig::cellReferences()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(QStringLiteral("<date><d %1/></date>").arg(attributes)), QString());
    // Bad numbers must not drop the cell: in each row exactly one record is expected, with 0 in
    // place of what could not be read.
    QCOMPARE(config.dateCellCount(), 1);
    const auto &c = config.dateCellAt(0);
    QCOMPARE(cell(c.column, c.row, c.sheet), expected);
}

void tst_CllConfig::notXmlGivesEmptyConfiguration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not xml") << QByteArray("this is no xml");
    QTest::newRow("truncated") << QByteArray("<config><fillingRule><a y='1'");
    QTest::newRow("empty") << QByteArray();
    // The length is passed because the data begins with a zero byte, at which a length taken from
    // the C string would stop.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff<", 4);
}

void tst_CllConfig::notXmlGivesEmptyConfiguration()
{
    QFETCH(QByteArray, bytes);
    YDKCllConfig config(nullptr, bytes, QString());
    // Nothing but the tc entry is left, and its positions are the initial -1, not the 0 of a
    // section without children.
    QCOMPARE(records(config), QStringList {QStringLiteral("tc:-1,-1;-1,-1;0")});
    // No element was parsed, so there is no key to write to and the call reports -1.
    QCOMPARE(config.setElementValue(QStringLiteral("a"), QStringLiteral("v"), true), -1);
    // Saving must give back what was there, not an empty document.
    QByteArray saved("head");
    // writeXml() appends to the array and does not clear it, so the text already there has to
    // survive in front of the saved bytes.
    config.writeXml(saved);
    QCOMPARE(saved, QByteArray("head") + bytes);
}

// userChanged is read as a number and is true when that is not 0. The words true and yes are no
// numbers, so they count as 0, as does a missing attribute.
void tst_CllConfig::fillingRuleFields_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("userChanged");
    QTest::addColumn<QString>("value");
    QTest::newRow("1") << "userChanged='1' value='v'" << true << "v";
    QTest::newRow("2") << "userChanged='2'" << true << "";
    QTest::newRow("0") << "userChanged='0'" << false << "";
    QTest::newRow("true") << "userChanged='true'" << false << "";
    QTest::newRow("yes") << "userChanged='yes'" << false << "";
    QTest::newRow("absent") << "" << false << "";
}

void tst_CllConfig::fillingRuleFields()
{
    QFETCH(QString, attributes);
    QFETCH(bool, userChanged);
    QFETCH(QString, value);
    // The row's attributes are inserted into a single element k whose cell is fixed, so only the
    // flag and the value vary.
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><k y='1' x='2' %1/></fillingRule>").arg(attributes)), QString());
    QCOMPARE(config.fillingRuleCount(), 1);
    QCOMPARE(config.fillingRuleAt(0).userChanged, userChanged);
    QCOMPARE(config.fillingRuleAt(0).value, value);
}

// The key is looked up without regard to case and with trailing digits removed, so base-type12
// means base-type. Lists end each entry with a line break, and the project name has one too, while
// single values such as area or address come without it.
void tst_CllConfig::dropListForKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("project name, trailing digits, case") << "Project-Name3"
                                                         << "一号工程\n";
    QTest::newRow("location") << "project-location"
                              << "河北省";
    QTest::newRow("address (sic)") << "project-addressn"
                                   << "某路1号";
    QTest::newRow("address spelled right is unknown") << "project-address"
                                                      << "";
    QTest::newRow("area") << "construction-area"
                          << "1200";
    QTest::newRow("structure") << "structure-type"
                               << "框架";
    QTest::newRow("base") << "base-type12"
                          << "筏板";
    QTest::newRow("permit") << "construction-permit"
                            << "P-1";
    // Removing the trailing digits leaves nothing of this key, which must give an empty list.
    QTest::newRow("digits only") << "123"
                                 << "";
    QTest::newRow("two companies") << "supervisor-company"
                                   << "A\nB\n";
    QTest::newRow("one company") << "CONSTRUCTION-COMPANY1"
                                 << "C\n";
    // The project has no design company. The result is an empty string and not a lone line break.
    QTest::newRow("no companies") << "design-company"
                                  << "";
    // Role keys are answered from the contacts: this one finds the contact whose position is 项目经理.
    QTest::newRow("role") << "project-manager2"
                          << "赵六\n";
    QTest::newRow("role nobody holds") << "supervision-engineer"
                                       << "";
    QTest::newRow("underscore key") << "construction_technical-director"
                                    << "钱七\n";
    // Underscore and hyphen are not interchangeable; only the spelling of the row before is known.
    QTest::newRow("hyphen instead of underscore") << "construction-technical-director"
                                                  << "";
    QTest::newRow("unknown") << "nothing"
                             << "";
}

void tst_CllConfig::dropListForKey()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const auto project = makeProject();
    YDKCllConfig config(project.get(), QByteArray(), QString());
    QCOMPARE(config.dropListForKey(key), expected);
}

// A null project must give empty lists for project fields, companies and roles alike. The site
// list still works, because the site name comes from the constructor.
void tst_CllConfig::dropListsWithoutProject()
{
    YDKCllConfig config(nullptr, QByteArray(), QStringLiteral("site"));
    QCOMPARE(config.dropListForKey(QStringLiteral("project-name")), QString());
    QCOMPARE(config.dropListForKey(QStringLiteral("supervisor-company")), QString());
    QCOMPARE(config.dropListForKey(QStringLiteral("tester")), QString());
    QCOMPARE(config.dropListForKey(QStringLiteral("construction-site")), QStringLiteral("site\n"));
}

void tst_CllConfig::constructionSiteIsTrimmedInPlace()
{
    // Only the leading blanks go; the blank after 3号楼 is kept in front of the line break.
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><construction-site2/></fillingRule>")), QStringLiteral("  3号楼 "));
    QCOMPARE(config.fillingRuleAt(0).dropList, QStringLiteral("3号楼 \n"));
    // The later query has to give the same text as the list built while parsing.
    QCOMPARE(config.dropListForKey(QStringLiteral("construction-site")), QStringLiteral("3号楼 \n"));
}

// The value is split at hyphens into first, second, mode and text, and it counts only with exactly
// four parts; otherwise the result is 4, 6, 0 and an empty text.
void tst_CllConfig::samplingOrignal_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("expected"); // first|second|mode|text
    // A first number of 0 is replaced by 4; the other three parts are kept.
    QTest::newRow("first 0 becomes 4") << "<orignal value='0-50-1-A'/>"
                                       << "4|50|1|A";
    // 200 - 10 = 190 is more than 100, so the second number falls back to 6. The next row, exactly
    // 100 apart, is still accepted.
    QTest::newRow("second too far becomes 6") << "<orignal value='10-200-2-B'/>"
                                              << "10|6|2|B";
    QTest::newRow("exactly 100 apart") << "<orignal value='10-110-2-B'/>"
                                       << "10|110|2|B";
    QTest::newRow("three parts") << "<orignal value='3-5-1'/>"
                                 << "4|6|0|";
    QTest::newRow("five parts") << "<orignal value='3-5-1-a-b'/>"
                                << "4|6|0|";
    // Splitting "-5--" gives an empty part, 5 and two more empty parts, which makes four. The
    // empty first part reads as 0 and becomes 4, 5 stays, and the mode is 0.
    QTest::newRow("empty parts kept") << "<orignal value='-5--'/>"
                                      << "4|5|0|";
    QTest::newRow("no orignal") << ""
                                << "4|6|0|";
    QTest::newRow("ORIGNAL found ignoring case") << "<ORIGNAL value='2-3-1-x'/>"
                                                 << "2|3|1|x";
}

void tst_CllConfig::samplingOrignal()
{
    QFETCH(QString, child);
    QFETCH(QString, expected);
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<inspectionlot><sampling>%1</sampling></inspectionlot>").arg(child)), QString());
    // A sampling element gives a record in any case, even without an orignal child, and the
    // defaults then fill it.
    QCOMPARE(config.samplingRecordCount(), 1);
    const auto &r = config.samplingRecordAt(0);
    QCOMPARE(
        QStringLiteral("%1|%2|%3|%4").arg(r.orignalFirst).arg(r.orignalSecond).arg(r.orignalMode).arg(r.orignalText),
        expected);
    // Without a minimum child the type is 1 and the rest 0; no result sheet gives 0.
    QCOMPARE(config.inspectionLotItemAt(0).minimumType, 1);
    QCOMPARE(config.inspectionLotItemAt(0).minimumLimit, 0);
    QCOMPARE(config.inspectionLotItemAt(0).sheet, 0);
}

// Two lots in one document: units, items and results are collected over both, whereas the sampling
// records are those of the last lot alone.
void tst_CllConfig::inspectionLotsAccumulate()
{
    YDKCllConfig config(nullptr,
        wrap(
            QStringLiteral("<inspectionlot><unit y='1' x='1'/><sampling><record x='5'/><result y='1' x='1'/></sampling>"
                           "<supervisor-result y='1' x='1' value='3'/></inspectionlot>"
                           "<inspectionlot><unit y='2' x='2'/><s2/><sampling><record "
                           "x='7'/></sampling><sampling><record x='6'/></sampling></inspectionlot>")),
        QString());
    QCOMPARE(config.inspectionLotUnitCount(), 2);
    // One sampling in the first lot and two in the second. The unrelated s2 element counts neither
    // as an item nor as a unit.
    QCOMPARE(config.inspectionLotItemCount(), 3);
    QCOMPARE(config.inspectionResultCount(), 1);
    QCOMPARE(config.inspectionResultAt(0).number, 3);
    // The second lot replaced the first one's records.
    QCOMPARE(config.samplingRecordCount(), 2);
    // The document has 7 before 6; the records are sorted by their row.
    QCOMPARE(config.samplingRecordAt(0).recordRow, 6);
    QCOMPARE(config.samplingRecordAt(1).recordRow, 7);
}

void tst_CllConfig::summariesNeedChildren()
{
    YDKCllConfig config(nullptr,
        wrap(QStringLiteral("<jyp-summary/><jyp-summary><fbname y='2' x='3' sheet='1'/></jyp-summary>"
                            "<fx-summary></fx-summary><fx-summary-filling/>")),
        QString());
    // Summary elements without children give no record, so only the second of the two counts.
    QCOMPARE(config.jypSummaryCount(), 1);
    const auto &s = config.jypSummaryAt(0);
    // The fxname child is missing, so the first cell stays at zeros, while fbname fills the second
    // one.
    QCOMPARE(cell(s.firstColumn, s.firstRow, s.firstSheet), QStringLiteral("0/0/0"));
    QCOMPARE(cell(s.secondColumn, s.secondRow, s.secondSheet), QStringLiteral("2/3/1"));
    QCOMPARE(config.fxSummaryCount(), 0);
    QCOMPARE(config.fxSummaryCellCount(), 0);
}

// A number section describes its own cell when it has a type and its x is not 0. In the other rows
// its children are read instead, each as a cell of its own.
void tst_CllConfig::numberCells_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("expected");
    const QString children = QStringLiteral("<n1 y='7' x='8' type='3' sheet='1'/><n2 y='9' x='10'/>");
    QTest::newRow("own cell") << QStringLiteral("<number y='5' x='3' type='2'>%1</number>").arg(children)
                              << "number|5/3/0|2";
    QTest::newRow("own cell with sheet") << QStringLiteral("<number y='5' x='3' type='2' sheet='4'/>")
                                         << "number|5/3/4|2";
    // With x 0 the section's own y and type are ignored. n1 keeps its type 3 and sheet 1, and n2,
    // which has neither, gets 0 for both.
    QTest::newRow("x 0 reads children") << QStringLiteral("<number y='5' x='0' type='2'>%1</number>").arg(children)
                                        << "n1|7/8/1|3;n2|9/10/0|0";
    QTest::newRow("no type reads children")
        << QStringLiteral("<number y='5' x='3'>%1</number>").arg(children) << "n1|7/8/1|3;n2|9/10/0|0";
}

void tst_CllConfig::numberCells()
{
    QFETCH(QString, section);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(section), QString());
    // Assembled by hand and not through records(), so the expected texts have neither the kind
    // prefix nor the tc entry.
    QStringList got;
    for (int i = 0; i < config.requestFillingCount(); ++i) {
        const auto &r = config.requestFillingAt(i);
        got << r.name + QLatin1Char('|') + cell(r.column, r.row, r.sheet) + QLatin1Char('|')
                + QString::number(r.number);
    }
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

void tst_CllConfig::singleCellSections_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected");
    // The sheet of this record is taken from the jyp-fx-jyp child alone, so the 5 on jyp-fxname
    // has no effect.
    QTest::newRow("byd without jyp-fx-jyp has sheet 0")
        << "<byd-filling><jyp-fxname y='1' x='2' sheet='5'/></byd-filling>"
        << "byd:byd-filling|1|2|0|0|0|0|0";
    QTest::newRow("empty byd") << "<byd-filling/>"
                               << "";
    QTest::newRow("serial numbers skip other names")
        << "<SerialNum><SerialNumAct y='1' x='2'/><Other y='3' x='4'/></SerialNum>"
        << "serial:SerialNumAct|1/2/0";
    // An element without children, or without the child that is looked for, must not leave a
    // record full of zeros.
    QTest::newRow("empty ybjc and title without title children") << "<ybjc/><tableTitle><t y='1' x='1'/></tableTitle>"
                                                                 << "";
    QTest::newRow("ybjc site sheet not read") << "<ybjc><ybjcSite y='1' x='2' sheet='3'/></ybjc>"
                                              << "ybjc:ybjc|0/0/0|1/2/0";
    // The last two of the twelve numbers are the memo's column and row; the positions of missing
    // children are 0.
    QTest::newRow("general filling with only memo") << "<zlglGeneralFilling><MEMO y='4' x='5'/></zlglGeneralFilling>"
                                                    << "general:zlglGeneralFilling|0|0|0|0|0|0|0|0|0|0|4|5";
    QTest::newRow("comment and text are no cells") << "<date><!-- c -->text<d y='1' x='2'/></date>"
                                                   << "date:d|1/2/0";
}

void tst_CllConfig::singleCellSections()
{
    QFETCH(QString, sections);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QStringList got = records(config);
    got.removeLast();
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

void tst_CllConfig::itemQueriesCheckIndex_data()
{
    QTest::addColumn<QString>("query");
    // Each name has to be a key of the table in itemQueriesCheckIndex(), where it selects the
    // query to call.
    for (const char *name : {"fillingRule", "inspectionLotUnit", "inspectionLotItem", "jypSummary", "jypSummaryCell",
             "fxSummary", "fxSummaryCell", "inspectionResult", "requestForm", "requestFilling", "dateCell", "measured",
             "samplingRecord", "tableTitleCell", "tableTitle", "generalFilling", "countDisRow", "actPressStrangCell",
             "serialNumber", "constructLog"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_CllConfig::itemQueriesCheckIndex()
{
    QFETCH(QString, query);
    YDKCllConfig config(nullptr, fixture(QStringLiteral("all-sections.xml")), QString());
    // The lambdas drop the returned record, so queries with different record types fit one
    // signature; only whether they throw is of interest.
    const QHash<QString, std::function<void(int)>> at {
        {QStringLiteral("fillingRule"), [&](int i) { config.fillingRuleAt(i); }},
        {QStringLiteral("inspectionLotUnit"), [&](int i) { config.inspectionLotUnitAt(i); }},
        {QStringLiteral("inspectionLotItem"), [&](int i) { config.inspectionLotItemAt(i); }},
        {QStringLiteral("jypSummary"), [&](int i) { config.jypSummaryAt(i); }},
        {QStringLiteral("jypSummaryCell"), [&](int i) { config.jypSummaryCellAt(i); }},
        {QStringLiteral("fxSummary"), [&](int i) { config.fxSummaryAt(i); }},
        {QStringLiteral("fxSummaryCell"), [&](int i) { config.fxSummaryCellAt(i); }},
        {QStringLiteral("inspectionResult"), [&](int i) { config.inspectionResultAt(i); }},
        {QStringLiteral("requestForm"), [&](int i) { config.requestFormAt(i); }},
        {QStringLiteral("requestFilling"), [&](int i) { config.requestFillingAt(i); }},
        {QStringLiteral("dateCell"), [&](int i) { config.dateCellAt(i); }},
        {QStringLiteral("measured"), [&](int i) { config.measuredAt(i); }},
        {QStringLiteral("samplingRecord"), [&](int i) { config.samplingRecordAt(i); }},
        {QStringLiteral("tableTitleCell"), [&](int i) { config.tableTitleCellAt(i); }},
        {QStringLiteral("tableTitle"), [&](int i) { config.tableTitleAt(i); }},
        {QStringLiteral("generalFilling"), [&](int i) { config.generalFillingAt(i); }},
        {QStringLiteral("countDisRow"), [&](int i) { config.countDisRowAt(i); }},
        {QStringLiteral("actPressStrangCell"), [&](int i) { config.actPressStrangCellAt(i); }},
        {QStringLiteral("serialNumber"), [&](int i) { config.serialNumberAt(i); }},
        {QStringLiteral("constructLog"), [&](int i) { config.constructLogAt(i); }},
    };
    // value() returns an empty function for an unknown name. The check after it catches a row
    // without a table entry before the call.
    const auto call = at.value(query);
    QVERIFY(call);
    // Every list of the fixture holds between 1 and 2 records; find the end by probing.
    call(0);
    // Index 0 has just succeeded, so the search for the end begins at 1.
    int count = 1;
    for (;; ++count) {
        try {
            call(count);
        } catch (const YDKException &) {
            break;
        }
        // Bounds the search, so a query that never refuses an index fails the test and does not
        // loop for ever.
        QVERIFY(count < 10);
    }
    // count is the first index past the end. Together with -1 and the extremes of int it covers
    // both sides of the range.
    for (int bad : {-1, count, INT_MAX, INT_MIN}) {
        try {
            call(bad);
            QFAIL(qPrintable(QStringLiteral("no exception for %1").arg(bad)));
        } catch (const YDKException &e) {
            // Message and code are the same for each of the queries, so callers can handle them
            // alike.
            QCOMPARE(e.message(), QStringLiteral("下标错误"));
            QCOMPARE(e.code(), -1);
        }
    }
}

void tst_CllConfig::itemQueryHandsOutRecord()
{
    YDKCllConfig config(nullptr, wrap(QStringLiteral("<fillingRule><a y='1' x='1'/></fillingRule>")), QString());
    // The query returns a reference to the stored record, so a change made through it is seen by
    // the next query.
    YDKCllConfig::FillingRuleInfo &rule = config.fillingRuleAt(0);
    rule.value = QStringLiteral("changed");
    QCOMPARE(config.fillingRuleAt(0).value, QStringLiteral("changed"));
}

void tst_CllConfig::samplingRecordsSortByRow()
{
    YDKCllConfig config(nullptr,
        wrap(QStringLiteral("<inspectionlot><sampling><record x='9'/></sampling><sampling><record x='3'/></sampling>"
                            "<sampling><record x='5'/></sampling></inspectionlot>")),
        QString());
    // The document order is 9, 3, 5, and the records are expected as 3, 5, 9.
    QCOMPARE(config.samplingRecordCount(), 3);
    QCOMPARE(config.samplingRecordAt(0).recordRow, 3);
    QCOMPARE(config.samplingRecordAt(1).recordRow, 5);
    QCOMPARE(config.samplingRecordAt(2).recordRow, 9);
    // The items keep document order.
    QCOMPARE(config.inspectionLotItemAt(0).recordRow, 9);
}

void tst_CllConfig::writeBack_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("result");
    // Empty for the rows that expect -1, because writeBack() returns before it looks at the
    // attributes.
    QTest::addColumn<QString>("attributes"); // of the saved element, sorted
    const QString sections
        = QStringLiteral("<fillingRule><plain y='1' x='1'/><flagged y='1' x='2' userChanged='0'/></fillingRule>");
    // Setting a value updates userChanged only where the attribute already exists; it does not add
    // it.
    QTest::newRow("value without userChanged") << "value"
                                               << "plain" << 1 << "value=v;x=1;y=1";
    QTest::newRow("value with userChanged") << "value"
                                            << "flagged" << 1 << "userChanged=1;value=v;x=2;y=1";
    // The user's own value is marked as such, the mark added where it was missing.
    QTest::newRow("user's value without userChanged") << "user value"
                                                      << "plain" << 1 << "userChanged=1;value=v;x=1;y=1";
    QTest::newRow("user's value with userChanged") << "user value"
                                                   << "flagged" << 1 << "userChanged=1;value=v;x=2;y=1";
    QTest::newRow("user's value, unknown key") << "user value"
                                               << "missing" << -1 << "";
    QTest::newRow("digits") << "digits"
                            << "plain" << 1 << "digits=3;x=1;y=1";
    QTest::newRow("pass rate") << "passrate"
                               << "plain" << 1 << "passrate=85;x=1;y=1";
    QTest::newRow("unknown key") << "value"
                                 << "missing" << -1 << "";
    // The element is called plain, and keys are compared with case, unlike section names.
    QTest::newRow("keys are exact") << "digits"
                                    << "PLAIN" << -1 << "";
}

void tst_CllConfig::writeBack()
{
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(int, result);
    QFETCH(QString, attributes);
    const QByteArray bytes
        = wrap(QStringLiteral("<fillingRule><plain y='1' x='1'/><flagged y='1' x='2' userChanged='0'/></fillingRule>"));
    YDKCllConfig config(nullptr, bytes, QString());
    // A refused edit is compared with an earlier save and not with the input, so the writer's
    // layout plays no part in the result.
    QByteArray before;
    config.writeXml(before);
    int got = 0;
    if (operation == QLatin1String("value"))
        got = config.setElementValue(key, QStringLiteral("v"), true);
    else if (operation == QLatin1String("user value"))
        got = config.setUserValue(key, QStringLiteral("v"));
    else if (operation == QLatin1String("digits"))
        got = config.setDigits(key, 3);
    else
        got = config.setPassRate(key, 85);
    QCOMPARE(got, result);
    QByteArray after;
    config.writeXml(after);
    // A refused edit must leave the document untouched, so nothing more is to be checked.
    if (result < 0) {
        QCOMPARE(after, before);
        return;
    }
    const IRVNXMLNodePtr element = savedElement(config, {QStringLiteral("fillingRule"), key});
    QStringList attrs;
    // The names are in alphabetical order, as in the expected texts; attributes the element lacks
    // are left out.
    for (const char *name : {"digits", "passrate", "userChanged", "value", "x", "y"}) {
        if (element.hasAttribute(QLatin1String(name)))
            attrs << QLatin1String(name) + QLatin1Char('=') + element.attribute(QLatin1String(name));
    }
    QCOMPARE(attrs.join(QLatin1Char(';')), attributes);
    // The records stay as parsed.
    QCOMPARE(config.fillingRuleAt(0).value, QString());
    // The document now may say 1 for the flagged element, but the record keeps the parsed 0.
    QCOMPARE(config.fillingRuleAt(1).userChanged, false);
}

void tst_CllConfig::renameElement_data()
{
    QTest::addColumn<QString>("newKey");
    QTest::addColumn<bool>("oldKeyStays");
    // Renaming to a different name retires the old key. With a change of case only, or with the
    // same name, the old key has to keep working.
    QTest::newRow("other name") << "b1" << false;
    QTest::newRow("case only") << "A1" << true;
    QTest::newRow("same name") << "a1" << true;
}

void tst_CllConfig::renameElement()
{
    QFETCH(QString, newKey);
    QFETCH(bool, oldKeyStays);
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><a1 y='1' x='1' userChanged='1'/></fillingRule>")), QString());
    // An unknown key is refused first, so the rename that follows still finds the element under
    // a1.
    QCOMPARE(config.renameElement(QStringLiteral("missing"), newKey, QStringLiteral("v"), false), -1);
    QCOMPARE(config.renameElement(QStringLiteral("a1"), newKey, QStringLiteral("v"), false), 1);

    const IRVNXMLNodePtr saved = savedElement(config, {QStringLiteral("fillingRule"), newKey});
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.attribute(QStringLiteral("value")), QStringLiteral("v"));
    // The element had userChanged='1'; the false passed to renameElement() is written over it as
    // 0.
    QCOMPARE(saved.attribute(QStringLiteral("userChanged")), QStringLiteral("0"));
    QCOMPARE(config.setDigits(newKey, 1), 1);
    // Digits are set through the new key first. Whether the old spelling still leads to an element
    // is the point of the oldKeyStays column.
    QCOMPARE(config.setDigits(QStringLiteral("a1"), 2), oldKeyStays ? 1 : -1);
    // The record keeps the parsed name; the new one appears when the saved document is parsed.
    QCOMPARE(config.fillingRuleAt(0).name, QStringLiteral("a1"));
}

// None of these can be an XML element name, so accepting one would give a saved document that
// cannot be parsed again.
void tst_CllConfig::renameRefusesBadNames_data()
{
    QTest::addColumn<QString>("newKey");
    QTest::newRow("empty") << "";
    QTest::newRow("space") << "a b";
    QTest::newRow("markup") << "a<b";
    QTest::newRow("leading digit") << "1a";
    QTest::newRow("quote") << "a\"b";
}

void tst_CllConfig::renameRefusesBadNames()
{
    QFETCH(QString, newKey);
    YDKCllConfig config(nullptr, wrap(QStringLiteral("<fillingRule><a1 y='1' x='1'/></fillingRule>")), QString());
    QByteArray before;
    config.writeXml(before);
    // The refusal covers the whole call: the value v must not be written either, which the byte
    // comparison below shows.
    QCOMPARE(config.renameElement(QStringLiteral("a1"), newKey, QStringLiteral("v"), false), -1);
    QByteArray after;
    config.writeXml(after);
    QCOMPARE(after, before);
    // After the refusal the element is still reachable under its old key.
    QCOMPARE(config.setDigits(QStringLiteral("a1"), 1), 1);
    // A Chinese name is a name.
    QCOMPARE(config.renameElement(QStringLiteral("a1"), QStringLiteral("监理-2"), QString(), false), 1);
}

void tst_CllConfig::writeXmlExactBytes()
{
    // A document in the writer's own layout comes back byte for byte, edits included.
    const QByteArray bytes = fixture(QStringLiteral("all-sections.xml"));
    YDKCllConfig config(nullptr, bytes, QString());
    QByteArray saved;
    config.writeXml(saved);
    QCOMPARE(saved, bytes);

    // The value contains an ampersand, which the writer has to escape as &amp;amp; the flag
    // changes from 0 to 1, and the new value attribute goes after the existing ones.
    QCOMPARE(config.setElementValue(QStringLiteral("tester"), QStringLiteral("王&五"), true), 1);
    // Needed because writeXml() appends; without it the second document would follow the first.
    saved.clear();
    config.writeXml(saved);
    QByteArray expected = bytes;
    expected.replace("<tester y=\"7\" x=\"6\" userChanged=\"0\"/>",
        "<tester y=\"7\" x=\"6\" userChanged=\"1\" value=\"王&amp;五\"/>");
    // Guards the replacement above: if the fixture no longer had that exact element, replace()
    // would change nothing and the expected bytes would be wrong.
    QVERIFY(expected != bytes);
    QCOMPARE(saved, expected);
}

// The result is the number of decimals a range needs, 3 at most, and -100 for a range that cannot
// be read.
void tst_CllConfig::getDecimalNumber_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("digits");
    // 1.25 has two decimals and 3.5 has one; the larger number counts.
    QTest::newRow("two places") << "[1.25,3.5]" << 2;
    QTest::newRow("integers") << "(0,10)" << 0;
    QTest::newRow("at most 3") << "[1.2345,2]" << 3;
    // In binary floating point 0.1 + 0.2 is not exactly 0.3, and the expected answer is the upper
    // limit of 3.
    QTest::newRow("computed end") << "[0.1+0.2,1]" << 3;
    QTest::newRow("letter") << "[a,1]" << -100;
    QTest::newRow("empty") << "" << -100;
    QTest::newRow("min argument no number") << "[min(1.2.3,2),5]" << -100;
    // Only the bracketed range is looked at; 3.25 behind it would have given 2.
    QTest::newRow("extra pieces ignored") << "[1,2],3.25" << 0;
}

void tst_CllConfig::getDecimalNumber()
{
    QFETCH(QString, range);
    QFETCH(int, digits);
    YDKCllConfig config(nullptr, QByteArray(), QString());
    QCOMPARE(config.getDecimalNumber(range), digits);
}

// Each entry is followed by a line break, the last one too, and an empty list gives an empty
// string. The company drop lists have this form.
void tst_CllConfig::joinLines()
{
    QCOMPARE(YDKCllConfig::joinLines({QStringLiteral("x"), QStringLiteral("y")}), QStringLiteral("x\ny\n"));
    QCOMPARE(YDKCllConfig::joinLines({}), QString());
}

// Cells are ordered by row first and by column within a row, although the text puts the column
// first.
void tst_CllConfig::insertCellSorted_data()
{
    QTest::addColumn<QString>("cells"); // inserted in this order, "column,row;..."
    QTest::addColumn<QString>("expected");
    QTest::newRow("between rows") << "1,3;4,7;2,5"
                                  << "1,3;2,5;4,7";
    QTest::newRow("column breaks tie") << "3,2;1,2"
                                       << "1,2;3,2";
    QTest::newRow("after last") << "1,1;1,9"
                                << "1,1;1,9";
    // Row 2 comes before row 4, and within row 4 the cell in column 1 moves ahead of column 2,
    // which was inserted earlier.
    QTest::newRow("document order of a ledger") << "1,2;3,2;2,4;1,4"
                                                << "1,2;3,2;1,4;2,4";
}

void tst_CllConfig::insertCellSorted()
{
    QFETCH(QString, cells);
    QFETCH(QString, expected);
    QList<YDKCllConfig::CellPos> list;
    // The list is kept sorted by each insertion, so the order of the input cells must not show in
    // the result.
    for (const QString &c : cells.split(QLatin1Char(';')))
        YDKCllConfig::insertCellSorted(
            {c.section(QLatin1Char(','), 0, 0).toInt(), c.section(QLatin1Char(','), 1, 1).toInt()}, list);
    QStringList got;
    for (const auto &c : list)
        got << QStringLiteral("%1,%2").arg(c.column).arg(c.row);
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

void tst_CllConfig::countDis()
{
    YDKCllConfig config(nullptr, fixture(QStringLiteral("all-sections.xml")), QString());
    const auto &row = config.countDisRowAt(0);
    QCOMPARE(row.row, 80);
    QCOMPARE(row.indexColumn, 1);
    QCOMPARE(row.ageDaysColumn, 7);
    // The fixture names no such cell in this row, and -1 tells that apart from a real column.
    QCOMPARE(row.constructSitColumn, -1);
    QCOMPARE(config.countDisRowAt(1).row, 81);
    QCOMPARE(config.actPressStrangCellAt(0).column, 1);
    QCOMPARE(config.actPressStrangCellAt(1).column, 3);
    QCOMPARE(config.countDisLayout().sectionName, QStringLiteral("countDis"));
    QCOMPARE(config.countDisLayout().ageDays.column, 7);

    // A missing row gets a record of its own, placed before row 80, with each field at -1
    // including the row number. Inserting may move the records, so the reference taken above is
    // not used any further.
    config.ensureCountDisRow(1);
    QCOMPARE(config.countDisRowAt(0).row, -1);
    QCOMPARE(config.countDisRowAt(0).endDateColumn, -1);
    // Row 80 is present already, so no record is added. It is found at index 1 now, after the
    // insertion, with its columns unchanged.
    config.ensureCountDisRow(80);
    QCOMPARE(config.countDisRowAt(1).indexColumn, 1);
}

// The numbers are the content cell, the summary cell and the count of end rows. Without a section
// the cells are -1.
void tst_CllConfig::tableContent_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "tc:-1,-1;-1,-1;0";
    // Once a section is present, a child it lacks gives 0,0 and no longer -1,-1.
    QTest::newRow("without summary") << "<tcContent><tcContentPos y='2' x='3'/></tcContent>"
                                     << "tc:2,3;0,0;1";
    // The second section replaces both cells, so the content position 2,3 of the first is lost,
    // whereas each section adds an end row, which makes 2.
    QTest::newRow("two, last wins, both add")
        << "<tcContent><tcContentPos y='2' x='3'/></tcContent><TCCONTENT><TcSummaryPos y='7' x='8'/></TCCONTENT>"
        << "tc:0,0;7,8;2";
}

void tst_CllConfig::tableContent()
{
    QFETCH(QString, sections);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QCOMPARE(records(config).constLast(), expected);
}

void tst_CllConfig::setContentEndRow()
{
    YDKCllConfig config(nullptr, fixture(QStringLiteral("all-sections.xml")), QString());
    // The fixture has a single end row, so index 1 is out of range: the call returns 1 and the row
    // stays at 90. With index 0 the new row is both stored and returned.
    QCOMPARE(config.setContentEndRow(1, 40), 1);
    QCOMPARE(config.tcContentEndRows().at(0).row, 90);
    QCOMPARE(config.setContentEndRow(0, 40), 40);
    QCOMPARE(config.tcContentEndRows().at(0).row, 40);
}

void tst_CllConfig::measuredFormulaKeysAreUnambiguous()
{
    // (row 1, column 23) and (row 12, column 3) are two cells, each with its own settings.
    YDKCllConfig config(nullptr,
        wrap(QStringLiteral("<measured><item><formula y='23' x='1' digits='1' passrate='80' data='[1,2]'/>"
                            "<formula y='3' x='12' data='[1.25,2]'/></item></measured>")),
        QString());
    const auto &formulas = config.measuredAt(0).formulas;
    QCOMPARE(formulas.size(), 2);
    // The digits attribute takes precedence; the range [1,2] alone would give 0.
    QCOMPARE(formulas.at(0).digits, 1);
    QCOMPARE(formulas.at(0).passRate, 80);
    // Without the attribute the digits come from the range, two for 1.25, and the pass rate
    // defaults to 100.
    QCOMPARE(formulas.at(1).digits, 2);
    QCOMPARE(formulas.at(1).passRate, 100);
    // Arguments are row, column and sheet. Written without separators both keys would read 1230,
    // and so would the pair on the next line.
    QVERIFY(YDKCllConfig::measuredFormulaKey(1, 23, 0) != YDKCllConfig::measuredFormulaKey(12, 3, 0));
    QVERIFY(YDKCllConfig::measuredFormulaKey(1, 2, 30) != YDKCllConfig::measuredFormulaKey(1, 23, 0));
    // The text stays what "%d,%d,%d" writes, extremes and negatives included.
    QCOMPARE(YDKCllConfig::measuredFormulaKey(0, -7, 1234567890), QStringLiteral("0,-7,1234567890"));
    QCOMPARE(YDKCllConfig::measuredFormulaKey(INT_MIN, INT_MAX, -10), QStringLiteral("-2147483648,2147483647,-10"));
    // A measured formula is addressed for write-back by its position key. Row 12, column 3 is the
    // second formula, hence the index 1 in the lookup below.
    QCOMPARE(config.setDigits(YDKCllConfig::measuredFormulaKey(12, 3, 0), 2), 1);
    QCOMPARE(savedElement(config, {QStringLiteral("measured"), QStringLiteral("item"), QStringLiteral("formula")}, 1)
                 .attribute(QStringLiteral("digits")),
        QStringLiteral("2"));
}

// Takes a configuration through the table file twice: written with a sheet, read, edited, written
// back to the same path and read again. The sheet bytes must come through unchanged.
void tst_CllConfig::tableFileRoundTrip()
{
    const auto project = makeProject();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.ydk"));
    const QByteArray sheet("spreadsheet document bytes");
    QVERIFY(writeTableFile(sheet, fixture(QStringLiteral("all-sections.xml")), path));

    QByteArray part1, part2;
    QVERIFY(readTableFile(path, part1, part2));
    YDKCllConfig first(project.get(), part2, QStringLiteral("3号楼"));
    // The last argument false marks the value as not the user's own, which turns the element's
    // userChanged from 1 to 0.
    QCOMPARE(first.setElementValue(QStringLiteral("project-name"), QStringLiteral("新名"), false), 1);
    QByteArray saved;
    first.writeXml(saved);
    QVERIFY(writeTableFile(part1, saved, path));

    QByteArray again1, again2;
    QVERIFY(readTableFile(path, again1, again2));
    QCOMPARE(again1, sheet);
    YDKCllConfig second(project.get(), again2, QStringLiteral("3号楼"));
    // The records of first still hold the state from parsing, so this list has the old name and
    // has to be adjusted before it can be compared. Entry 0 is the project-name rule.
    QStringList expected = records(first);
    // Only the written value differs: records reflect the document when it is parsed again.
    expected[0].replace(QStringLiteral("|旧名"), QStringLiteral("|新名"));
    expected[0].replace(QStringLiteral("|1|新名"), QStringLiteral("|0|新名"));
    QCOMPARE(records(second), expected);

    // Saving what was parsed from a saved document must give identical bytes, so repeated opening
    // and saving does not alter a file.
    QByteArray savedAgain;
    second.writeXml(savedAgain);
    QCOMPARE(savedAgain, saved);
}

// Runs with a QCoreApplication only; these tests create no widgets.
QTEST_GUILESS_MAIN(tst_CllConfig)
