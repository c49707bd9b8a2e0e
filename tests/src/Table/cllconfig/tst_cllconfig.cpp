#include "GObjectList.h"
#include "IRVNXMLDocumentPtr.h"
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "YDKCllConfig.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"
#include "cllconfigrecords.h"

#include <QThread>
#include <QtTest>
#include <climits>
#include <functional>
#include <memory>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(YDK_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray wrap(const QString &sections)
{
    return (QStringLiteral("<config>") + sections + QStringLiteral("</config>")).toUtf8();
}

std::unique_ptr<YDKProject> makeProject()
{
    YDKProjectInfo info;
    info.location = 0;
    auto project = std::make_unique<YDKProject>(info);
    YDKProjectDetails details;
    details.projectName = QStringLiteral("一号工程");
    details.projectAddress = QStringLiteral("某路1号");
    details.constructionArea = QStringLiteral("1200");
    details.structureType = QStringLiteral("框架");
    details.baseType = QStringLiteral("筏板");
    details.constructionPermit = QStringLiteral("P-1");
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
    add("张三", "tester", false);
    add("李四", "Tester", true);
    add("王五", "other", false);
    add("赵六", "项目经理", false);
    add("钱七", "(建设)项目技术负责人", false);
    add("孙八", "试验员", false);
    project->projectData()->setContacts(contacts);
    return project;
}

// The element a configuration's saved document holds under a path of names ("a/b"), taking
// the index-th match at each step.
IRVNXMLNodePtr savedElement(const YDKCllConfig &config, const QStringList &path, int lastIndex = 0)
{
    QByteArray bytes;
    config.writeXml(bytes);
    static IRVNXMLDocumentPtr document; // keeps the nodes alive for the caller
    document = IRVNXMLDocumentPtr();
    if (!document.loadXMLFromBytes(bytes))
        return IRVNXMLNodePtr();
    IRVNXMLNodePtr node = document.documentElement();
    for (int i = 0; i < path.size(); ++i) {
        int skip = i + 1 == path.size() ? lastIndex : 0;
        IRVNXMLNodePtr found;
        for (IRVNXMLNodePtr c = node.childNode(QString()); !c.isNull(); c = c.nextSiblingNamed(QString())) {
            if (c.name() == path.at(i) && skip-- == 0) {
                found = c;
                break;
            }
        }
        node = found;
    }
    return node;
}

} // namespace

class tst_CllConfig : public QObject
{
    Q_OBJECT
private slots:
    void allSections();
    void lastKeyWins();
    void sectionNamesIgnoreCase_data();
    void sectionNamesIgnoreCase();
    void cellReferences_data();
    void cellReferences();
    void notXmlGivesEmptyConfiguration_data();
    void notXmlGivesEmptyConfiguration();
    void fillingRuleFields_data();
    void fillingRuleFields();
    void contactNamesForPosition();
    void dropListForKey_data();
    void dropListForKey();
    void dropListsWithoutProject();
    void constructionSiteIsTrimmedInPlace();
    void samplingOrignal_data();
    void samplingOrignal();
    void inspectionLotsAccumulate();
    void summariesNeedChildren();
    void numberCells_data();
    void numberCells();
    void singleCellSections_data();
    void singleCellSections();
    void itemQueriesCheckIndex_data();
    void itemQueriesCheckIndex();
    void itemQueryHandsOutRecord();
    void samplingRecordsSortByRow();
    void writeBack_data();
    void writeBack();
    void renameElement_data();
    void renameElement();
    void renameRefusesBadNames_data();
    void renameRefusesBadNames();
    void writeXmlExactBytes();
    void getDecimalNumber_data();
    void getDecimalNumber();
    void joinLines();
    void insertCellSorted_data();
    void insertCellSorted();
    void countDis();
    void tableContent_data();
    void tableContent();
    void setContentEndRow();
    void measuredFormulaKeysAreUnambiguous();
    void tableFileRoundTrip();
    void shiftMessagesAfterDestruction();

    void measuredFormulaCompletion_data();
    void measuredFormulaCompletion();
    void measuredGroups();
    void setMeasuredValue_data();
    void setMeasuredValue();
    void countDisPasses_data();
    void countDisPasses();
    void editAddressing_data();
    void editAddressing();
    void shiftLists_data();
    void shiftLists();
    void otherKindsChangeNothing_data();
    void otherKindsChangeNothing();
    void shiftDocument_data();
    void shiftDocument();
    void shiftKeepsDocumentAndListsAgreeing_data();
    void shiftKeepsDocumentAndListsAgreeing();
    void editLeavesOtherTablesAlone();
    void editFromWorkerThread();
    void formulaKeysFollowEdits_data();
    void formulaKeysFollowEdits();
    void notXmlStillFollowsEdits();
};

void tst_CllConfig::allSections()
{
    const auto project = makeProject();
    YDKCllConfig config(project.get(), fixture(QStringLiteral("all-sections.xml")), QStringLiteral("  3号楼"));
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
    YDKCllConfig config(project.get(), QByteArray(), QString());
    // Positions match ignoring case; the default contact moves to the front.
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("tester")), QStringLiteral("李四\n张三\n"));
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("nobody")), QString());
    project->projectData()->setContacts(YDKContactListPtr());
    QCOMPARE(config.contactNamesForPosition(QStringLiteral("tester")), QString());
}

void tst_CllConfig::lastKeyWins()
{
    // ConstructLog comes first in the file but is read after every fillingRule.
    YDKCllConfig config(nullptr, fixture(QStringLiteral("last-wins.xml")), QString());
    QCOMPARE(config.fillingRuleCount(), 2);
    QCOMPARE(config.fillingRuleAt(0).value, QStringLiteral("first"));
    QCOMPARE(config.fillingRuleAt(1).value, QStringLiteral("second"));
    QCOMPARE(config.constructLogCount(), 1);

    QCOMPARE(config.setElementValue(QStringLiteral("project-name"), QStringLiteral("new"), false), 1);
    QCOMPARE(savedElement(config, {QStringLiteral("ConstructLog"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("value")),
        QStringLiteral("new"));
    QCOMPARE(savedElement(config, {QStringLiteral("FILLINGRULE"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("value")),
        QStringLiteral("second"));
    // Records are not touched by write-back.
    QCOMPARE(config.constructLogAt(0).value, QStringLiteral("log"));
}

void tst_CllConfig::sectionNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FILLINGRULE") << "<FILLINGRULE><a y='1' x='2'/></FILLINGRULE>"
                                 << "rule:a|1/2/0||0|";
    QTest::newRow("MEASURED") << "<MEASURED><Selection y='1' x='2'/></MEASURED>"
                              << "selection:Selection|1/2/0";
    QTest::newRow("InspectionLot / UNIT") << "<InspectionLot><UNIT y='1' x='2'/></InspectionLot>"
                                          << "unit:UNIT|1/2/0|";
    QTest::newRow("serialnum / serialnumact") << "<serialnum><serialnumact y='1' x='2'/></serialnum>"
                                              << "serial:serialnumact|1/2/0";
    QTest::newRow("Date") << "<Date><d y='1' x='2'/></Date>"
                          << "date:d|1/2/0";
    QTest::newRow("other names ignored") << "<fillingRules><a y='1' x='2'/></fillingRules>"
                                         << "";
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

void tst_CllConfig::cellReferences_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no sheet") << "y='3' x='12'"
                              << "3/12/0";
    QTest::newRow("sheet") << "y='3' x='12' sheet='2'"
                           << "3/12/2";
    QTest::newRow("letter and empty") << "y='a' x=''"
                                      << "0/0/0";
    QTest::newRow("attribute names are exact") << "Y='3' X='12' Sheet='2'"
                                               << "0/0/0";
    QTest::newRow("not base 10") << "y='0x10' x='1e2'"
                                 << "0/0/0";
}

void tst_CllConfig::cellReferences()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    YDKCllConfig config(nullptr, wrap(QStringLiteral("<date><d %1/></date>").arg(attributes)), QString());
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
    QTest::newRow("binary") << QByteArray("\x00\x01\xff<", 4);
}

void tst_CllConfig::notXmlGivesEmptyConfiguration()
{
    QFETCH(QByteArray, bytes);
    YDKCllConfig config(nullptr, bytes, QString());
    QCOMPARE(records(config), QStringList {QStringLiteral("tc:-1,-1;-1,-1;0")});
    QCOMPARE(config.setElementValue(QStringLiteral("a"), QStringLiteral("v"), true), -1);
    // Saving must give back what was there, not an empty document.
    QByteArray saved("head");
    config.writeXml(saved);
    QCOMPARE(saved, QByteArray("head") + bytes);
}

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
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><k y='1' x='2' %1/></fillingRule>").arg(attributes)), QString());
    QCOMPARE(config.fillingRuleCount(), 1);
    QCOMPARE(config.fillingRuleAt(0).userChanged, userChanged);
    QCOMPARE(config.fillingRuleAt(0).value, value);
}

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
    QTest::newRow("digits only") << "123"
                                 << "";
    QTest::newRow("two companies") << "supervisor-company"
                                   << "A\nB\n";
    QTest::newRow("one company") << "CONSTRUCTION-COMPANY1"
                                 << "C\n";
    QTest::newRow("no companies") << "design-company"
                                  << "";
    QTest::newRow("role") << "project-manager2"
                          << "赵六\n";
    QTest::newRow("role nobody holds") << "supervision-engineer"
                                       << "";
    QTest::newRow("underscore key") << "construction_technical-director"
                                    << "钱七\n";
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
    YDKCllConfig config(
        nullptr, wrap(QStringLiteral("<fillingRule><construction-site2/></fillingRule>")), QStringLiteral("  3号楼 "));
    QCOMPARE(config.fillingRuleAt(0).dropList, QStringLiteral("3号楼 \n"));
    QCOMPARE(config.dropListForKey(QStringLiteral("construction-site")), QStringLiteral("3号楼 \n"));
}

void tst_CllConfig::samplingOrignal_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("expected"); // first|second|mode|text
    QTest::newRow("first 0 becomes 4") << "<orignal value='0-50-1-A'/>"
                                       << "4|50|1|A";
    QTest::newRow("second too far becomes 6") << "<orignal value='10-200-2-B'/>"
                                              << "10|6|2|B";
    QTest::newRow("exactly 100 apart") << "<orignal value='10-110-2-B'/>"
                                       << "10|110|2|B";
    QTest::newRow("three parts") << "<orignal value='3-5-1'/>"
                                 << "4|6|0|";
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
    QCOMPARE(config.inspectionLotItemCount(), 3);
    QCOMPARE(config.inspectionResultCount(), 1);
    QCOMPARE(config.inspectionResultAt(0).number, 3);
    // The second lot replaced the first one's records.
    QCOMPARE(config.samplingRecordCount(), 2);
    QCOMPARE(config.samplingRecordAt(0).recordRow, 6);
    QCOMPARE(config.samplingRecordAt(1).recordRow, 7);
}

void tst_CllConfig::summariesNeedChildren()
{
    YDKCllConfig config(nullptr,
        wrap(QStringLiteral("<jyp-summary/><jyp-summary><fbname y='2' x='3' sheet='1'/></jyp-summary>"
                            "<fx-summary></fx-summary><fx-summary-filling/>")),
        QString());
    QCOMPARE(config.jypSummaryCount(), 1);
    const auto &s = config.jypSummaryAt(0);
    QCOMPARE(cell(s.firstColumn, s.firstRow, s.firstSheet), QStringLiteral("0/0/0"));
    QCOMPARE(cell(s.secondColumn, s.secondRow, s.secondSheet), QStringLiteral("2/3/1"));
    QCOMPARE(config.fxSummaryCount(), 0);
    QCOMPARE(config.fxSummaryCellCount(), 0);
}

void tst_CllConfig::numberCells_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("expected");
    const QString children = QStringLiteral("<n1 y='7' x='8' type='3' sheet='1'/><n2 y='9' x='10'/>");
    QTest::newRow("own cell") << QStringLiteral("<number y='5' x='3' type='2'>%1</number>").arg(children)
                              << "number|5/3/0|2";
    QTest::newRow("own cell with sheet") << QStringLiteral("<number y='5' x='3' type='2' sheet='4'/>")
                                         << "number|5/3/4|2";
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
    QTest::newRow("byd without jyp-fx-jyp has sheet 0")
        << "<byd-filling><jyp-fxname y='1' x='2' sheet='5'/></byd-filling>"
        << "byd:byd-filling|1|2|0|0|0|0|0";
    QTest::newRow("empty byd") << "<byd-filling/>"
                               << "";
    QTest::newRow("serial numbers skip other names")
        << "<SerialNum><SerialNumAct y='1' x='2'/><Other y='3' x='4'/></SerialNum>"
        << "serial:SerialNumAct|1/2/0";
    QTest::newRow("empty ybjc and title without title children") << "<ybjc/><tableTitle><t y='1' x='1'/></tableTitle>"
                                                                 << "";
    QTest::newRow("ybjc site sheet not read") << "<ybjc><ybjcSite y='1' x='2' sheet='3'/></ybjc>"
                                              << "ybjc:ybjc|0/0/0|1/2/0";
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
    const auto call = at.value(query);
    QVERIFY(call);
    // Every list of the fixture holds between 1 and 2 records; find the end by probing.
    call(0);
    int count = 1;
    for (;; ++count) {
        try {
            call(count);
        } catch (const YDKException &) {
            break;
        }
        QVERIFY(count < 10);
    }
    for (int bad : {-1, count, INT_MAX, INT_MIN}) {
        try {
            call(bad);
            QFAIL(qPrintable(QStringLiteral("no exception for %1").arg(bad)));
        } catch (const YDKException &e) {
            QCOMPARE(e.message(), QStringLiteral("下标错误"));
            QCOMPARE(e.code(), -1);
        }
    }
}

void tst_CllConfig::itemQueryHandsOutRecord()
{
    YDKCllConfig config(nullptr, wrap(QStringLiteral("<fillingRule><a y='1' x='1'/></fillingRule>")), QString());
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
    QTest::addColumn<QString>("attributes"); // of the saved element, sorted
    const QString sections
        = QStringLiteral("<fillingRule><plain y='1' x='1'/><flagged y='1' x='2' userChanged='0'/></fillingRule>");
    QTest::newRow("value without userChanged") << "value"
                                               << "plain" << 1 << "value=v;x=1;y=1";
    QTest::newRow("value with userChanged") << "value"
                                            << "flagged" << 1 << "userChanged=1;value=v;x=2;y=1";
    QTest::newRow("digits") << "digits"
                            << "plain" << 1 << "digits=3;x=1;y=1";
    QTest::newRow("pass rate") << "passrate"
                               << "plain" << 1 << "passrate=85;x=1;y=1";
    QTest::newRow("unknown key") << "value"
                                 << "missing" << -1 << "";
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
    QByteArray before;
    config.writeXml(before);
    int got = 0;
    if (operation == QLatin1String("value"))
        got = config.setElementValue(key, QStringLiteral("v"), true);
    else if (operation == QLatin1String("digits"))
        got = config.setDigits(key, 3);
    else
        got = config.setPassRate(key, 85);
    QCOMPARE(got, result);
    QByteArray after;
    config.writeXml(after);
    if (result < 0) {
        QCOMPARE(after, before);
        return;
    }
    const IRVNXMLNodePtr element = savedElement(config, {QStringLiteral("fillingRule"), key});
    QStringList attrs;
    for (const char *name : {"digits", "passrate", "userChanged", "value", "x", "y"}) {
        if (element.hasAttribute(QLatin1String(name)))
            attrs << QLatin1String(name) + QLatin1Char('=') + element.attribute(QLatin1String(name));
    }
    QCOMPARE(attrs.join(QLatin1Char(';')), attributes);
    // The records stay as parsed.
    QCOMPARE(config.fillingRuleAt(0).value, QString());
    QCOMPARE(config.fillingRuleAt(1).userChanged, false);
}

void tst_CllConfig::renameElement_data()
{
    QTest::addColumn<QString>("newKey");
    QTest::addColumn<bool>("oldKeyStays");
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
    QCOMPARE(config.renameElement(QStringLiteral("missing"), newKey, QStringLiteral("v"), false), -1);
    QCOMPARE(config.renameElement(QStringLiteral("a1"), newKey, QStringLiteral("v"), false), 1);

    const IRVNXMLNodePtr saved = savedElement(config, {QStringLiteral("fillingRule"), newKey});
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.attribute(QStringLiteral("value")), QStringLiteral("v"));
    QCOMPARE(saved.attribute(QStringLiteral("userChanged")), QStringLiteral("0"));
    QCOMPARE(config.setDigits(newKey, 1), 1);
    QCOMPARE(config.setDigits(QStringLiteral("a1"), 2), oldKeyStays ? 1 : -1);
    QCOMPARE(config.fillingRuleAt(0).name, QStringLiteral("a1"));
}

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
    QCOMPARE(config.renameElement(QStringLiteral("a1"), newKey, QStringLiteral("v"), false), -1);
    QByteArray after;
    config.writeXml(after);
    QCOMPARE(after, before);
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

    QCOMPARE(config.setElementValue(QStringLiteral("tester"), QStringLiteral("王&五"), true), 1);
    saved.clear();
    config.writeXml(saved);
    QByteArray expected = bytes;
    expected.replace("<tester y=\"7\" x=\"6\" userChanged=\"0\"/>",
        "<tester y=\"7\" x=\"6\" userChanged=\"1\" value=\"王&amp;五\"/>");
    QVERIFY(expected != bytes);
    QCOMPARE(saved, expected);
}

void tst_CllConfig::getDecimalNumber_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("digits");
    QTest::newRow("two places") << "[1.25,3.5]" << 2;
    QTest::newRow("integers") << "(0,10)" << 0;
    QTest::newRow("at most 3") << "[1.2345,2]" << 3;
    QTest::newRow("computed end") << "[0.1+0.2,1]" << 3;
    QTest::newRow("letter") << "[a,1]" << -100;
    QTest::newRow("empty") << "" << -100;
    QTest::newRow("min argument no number") << "[min(1.2.3,2),5]" << -100;
    QTest::newRow("extra pieces ignored") << "[1,2],3.25" << 0;
}

void tst_CllConfig::getDecimalNumber()
{
    QFETCH(QString, range);
    QFETCH(int, digits);
    YDKCllConfig config(nullptr, QByteArray(), QString());
    QCOMPARE(config.getDecimalNumber(range), digits);
}

void tst_CllConfig::joinLines()
{
    QCOMPARE(YDKCllConfig::joinLines({QStringLiteral("x"), QStringLiteral("y")}), QStringLiteral("x\ny\n"));
    QCOMPARE(YDKCllConfig::joinLines({}), QString());
}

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
    QTest::newRow("document order of a ledger") << "1,2;3,2;2,4;1,4"
                                                << "1,2;3,2;1,4;2,4";
}

void tst_CllConfig::insertCellSorted()
{
    QFETCH(QString, cells);
    QFETCH(QString, expected);
    QList<YDKCllConfig::CellPos> list;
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
    QCOMPARE(row.constructSitColumn, -1);
    QCOMPARE(config.countDisRowAt(1).row, 81);
    QCOMPARE(config.actPressStrangCellAt(0).column, 1);
    QCOMPARE(config.actPressStrangCellAt(1).column, 3);
    QCOMPARE(config.countDisLayout().sectionName, QStringLiteral("countDis"));
    QCOMPARE(config.countDisLayout().ageDays.column, 7);

    config.ensureCountDisRow(1);
    QCOMPARE(config.countDisRowAt(0).row, -1);
    QCOMPARE(config.countDisRowAt(0).endDateColumn, -1);
    config.ensureCountDisRow(80);
    QCOMPARE(config.countDisRowAt(1).indexColumn, 1);
}

void tst_CllConfig::tableContent_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "tc:-1,-1;-1,-1;0";
    QTest::newRow("without summary") << "<tcContent><tcContentPos y='2' x='3'/></tcContent>"
                                     << "tc:2,3;0,0;1";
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
    QCOMPARE(formulas.at(0).digits, 1);
    QCOMPARE(formulas.at(0).passRate, 80);
    QCOMPARE(formulas.at(1).digits, 2);
    QCOMPARE(formulas.at(1).passRate, 100);
    QVERIFY(YDKCllConfig::measuredFormulaKey(1, 23, 0) != YDKCllConfig::measuredFormulaKey(12, 3, 0));
    QVERIFY(YDKCllConfig::measuredFormulaKey(1, 2, 30) != YDKCllConfig::measuredFormulaKey(1, 23, 0));
    QCOMPARE(config.setDigits(YDKCllConfig::measuredFormulaKey(12, 3, 0), 2), 1);
    QCOMPARE(savedElement(config, {QStringLiteral("measured"), QStringLiteral("item"), QStringLiteral("formula")}, 1)
                 .attribute(QStringLiteral("digits")),
        QStringLiteral("2"));
}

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
    QCOMPARE(first.setElementValue(QStringLiteral("project-name"), QStringLiteral("新名"), false), 1);
    QByteArray saved;
    first.writeXml(saved);
    QVERIFY(writeTableFile(part1, saved, path));

    QByteArray again1, again2;
    QVERIFY(readTableFile(path, again1, again2));
    QCOMPARE(again1, sheet);
    YDKCllConfig second(project.get(), again2, QStringLiteral("3号楼"));
    QStringList expected = records(first);
    // Only the written value differs: records reflect the document when it is parsed again.
    expected[0].replace(QStringLiteral("|旧名"), QStringLiteral("|新名"));
    expected[0].replace(QStringLiteral("|1|新名"), QStringLiteral("|0|新名"));
    QCOMPARE(records(second), expected);

    QByteArray savedAgain;
    second.writeXml(savedAgain);
    QCOMPARE(savedAgain, saved);
}

void tst_CllConfig::shiftMessagesAfterDestruction()
{
    // Short-lived configurations come and go while row edits are published.
    auto *config = new YDKCllConfig(nullptr, QByteArray("not xml"), QString());
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {0, 1, 5, QString()});
    delete config;
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {0, 1, 5, QString()});
    QCoreApplication::processEvents();
}

namespace {

const QByteArray EditTopic = LumoTopics::ExcelWidgetUpdateIntelligentize;
constexpr int RowDeleted = int(YDKTableShiftKind::RowDeleted);
constexpr int ColumnDeleted = int(YDKTableShiftKind::ColumnDeleted);
constexpr int RowInserted = int(YDKTableShiftKind::RowInserted);
constexpr int ColumnInserted = int(YDKTableShiftKind::ColumnInserted);

QByteArray sectionsOrFixture(const QString &source)
{
    return source.startsWith(QLatin1Char('<')) ? wrap(source) : fixture(source);
}

QByteArray saved(const YDKCllConfig &config)
{
    QByteArray bytes;
    config.writeXml(bytes);
    return bytes;
}

// Elements and attributes in document order, independent of how the writer lays them out.
QString canonical(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QString out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            out += QLatin1Char('<') + reader.name();
            for (const QXmlStreamAttribute &a : reader.attributes())
                out += QLatin1Char(' ') + a.name() + QLatin1Char('=') + a.value();
            out += QLatin1Char('>');
        } else if (reader.isEndElement()) {
            out += QLatin1String("</>");
        }
    }
    return out;
}

// The lists a row or column edit moves, each as text ("column/row/sheet" per cell).
QMap<QString, QString> shiftedLists(YDKCllConfig &c)
{
    QMap<QString, QString> lists;
    const auto add = [&](const char *list, const QString &entry) {
        QString &text = lists[QLatin1String(list)];
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + entry;
    };
    const auto at = [](int column, int row) { return QStringLiteral("%1/%2").arg(column).arg(row); };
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
    for (int i = 0; i < c.inspectionLotItemCount(); ++i) {
        const auto &r = c.inspectionLotItemAt(i);
        add("sampling",
            at(r.minimumColumn, r.minimumRow) + QLatin1Char(',') + at(r.actualColumn, r.actualRow) + QLatin1Char(',')
                + at(r.recordColumn, r.recordRow) + QLatin1Char(',') + at(r.resultColumn, r.resultRow)
                + QLatin1Char('@') + QString::number(r.sheet));
    }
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
    for (int i = 0; i < c.measuredCount(); ++i) {
        const auto &g = c.measuredAt(i);
        add("measured",
            QStringLiteral("[sel:%1|f:%2|r:%3]").arg(join(g.selections), join(g.formulas), join(g.randoms)));
    }
    for (int i = 0; i < c.serialNumberCount(); ++i)
        add("serials", cell(c.serialNumberAt(i).column, c.serialNumberAt(i).row, c.serialNumberAt(i).sheet));
    for (const auto &e : c.tcContentEndRows())
        add("endrows", QStringLiteral("%1:%2").arg(e.sheet).arg(e.row));
    return lists;
}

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

void tst_CllConfig::measuredFormulaCompletion_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected"); // digits/passRate of every formula

    QTest::newRow("value substituted") << "<measured><item><formula y='1' x='2' data='[{a}-0.5,{a}+0.5]'/></item>"
                                          "<value name='a' data='10'/></measured>"
                                       << "1/100";
    QTest::newRow("names keep their letter case")
        << "<measured><item><formula y='1' x='2' data='[{A}-0.5,{A}+0.5]'/></item>"
           "<value name='a' data='10'/></measured>"
        << "-100/100";
    QTest::newRow("attributes win") << "<measured><item><formula y='1' x='2' digits='2' passrate='80' data='[1,2]'/>"
                                       "</item></measured>"
                                    << "2/80";
    QTest::newRow("no data") << "<measured><item><formula y='1' x='2'/></item></measured>"
                             << "-100/100";
    QTest::newRow("spaces removed") << "<measured><item><formula y='1' x='2' data='[ 1.5 , 2 ]'/></item></measured>"
                                    << "1/100";
    QTest::newRow("value written with 15 digits") << "<measured><item><formula y='1' x='2' data='[{a},1]'/></item>"
                                                     "<value name='a' data='0.1'/></measured>"
                                                  << "3/100";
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
    QStringList got;
    for (int g = 0; g < config.measuredCount(); ++g) {
        for (const auto &f : config.measuredAt(g).formulas)
            got << QStringLiteral("%1/%2").arg(f.digits).arg(f.passRate);
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void tst_CllConfig::measuredGroups()
{
    YDKCllConfig none(nullptr, wrap(QStringLiteral("<measured/><MEASURED></MEASURED>")), QString());
    QCOMPARE(none.measuredCount(), 0);

    YDKCllConfig empty(nullptr, wrap(QStringLiteral("<Measured><other/><item><other/></item></Measured>")), QString());
    QCOMPARE(empty.measuredCount(), 1);
    const auto &group = empty.measuredAt(0);
    QVERIFY(group.text.isEmpty());
    QVERIFY(
        group.selections.isEmpty() && group.formulas.isEmpty() && group.randoms.isEmpty() && group.values.isEmpty());
    QVERIFY_EXCEPTION_THROWN(empty.measuredAt(1), YDKException);
    QVERIFY_EXCEPTION_THROWN(empty.measuredAt(-1), YDKException);

    // The caller may change a group in place.
    empty.measuredAt(0).text = QStringLiteral("t");
    QCOMPARE(empty.measuredAt(0).text, QStringLiteral("t"));
}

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
    QTest::newRow("exact name needed") << one << "A" << 2.5f << -1 << "value/a=1" << one;
    QTest::newRow("every group, any letter case")
        << "<measured><value name='a' data='1'/></measured><measured><Value name='A' data='1'/><value name='b' "
           "data='1'/></measured>"
        << "a" << 2.5f << 1 << "value/a=2.5 Value/A=2.5 value/b=1"
        << "<measured><value name='a' data='2.5'/></measured><measured><Value name='A' data='2.5'/><value name='b' "
           "data='1'/></measured>";
    QTest::newRow("written with 15 digits") << one << "a" << 0.1f << 1 << "value/a=0.1"
                                            << "<measured><value name='a' data='0.100000001490116'/></measured>";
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
    QCOMPARE(canonical(saved(config)), canonical(wrap(savedSections)));
    // What the groups hold is what a reopened table reads.
    YDKCllConfig reopened(nullptr, saved(config), QString());
    QCOMPARE(measuredValues(reopened), values);
}

void tst_CllConfig::countDisPasses_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QStringList>("expected"); // countdis, press and layout records
    QTest::addColumn<QStringList>("keys"); // keys that lead to the (first) section element

    const QString none = QStringLiteral("0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0");
    QTest::newRow("one row, two kinds") << "<countDis><index x='5' y='1'/><ageDays x='5' y='7'/></countDis>"
                                        << QStringList {"countdis:5|1|-1|-1|-1|-1|-1|7|-1|-1|-1|-1|-1|-1",
                                               "layout:countDis|0,0|0,0|0,0|0,0|0,0|7,5|0,0|0,0|0,0|0,0|0,0|0,0"}
                                        << QStringList {"ageDays", "index", "countDis"};
    QTest::newRow("rows ascending") << "<countDis><endDate x='9' y='2'/><startDate x='4' y='3'/></countDis>"
                                    << QStringList {"countdis:4|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|3|-1",
                                           "countdis:9|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|2",
                                           "layout:countDis|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|3,4|2,9"}
                                    << QStringList {"endDate", "startDate"};
    QTest::newRow("last cell of a kind in the layout")
        << "<countDis><constructSit x='1' y='2'/><constructSit x='3' y='4'/></countDis>"
        << QStringList {"countdis:1|-1|2|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
               "countdis:3|-1|4|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
               "layout:countDis|4,3|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0|0,0"}
        << QStringList {"constructSit"};
    QTest::newRow("strength cells in cell order")
        << "<countDis><actPressStrang x='2' y='3'/><actPressStrang x='2' y='1'/></countDis>"
        << QStringList {"countdis:2|-1|-1|-1|-1|-1|-1|-1|1|-1|-1|-1|-1|-1", "press:1|2", "press:3|2",
               "layout:countDis|" + none}
        << QStringList {"actPressStrang"};
    QTest::newRow("letter case of the file") << "<COUNTDIS><AgeDays x='1' y='2'/></COUNTDIS>"
                                             << QStringList {"countdis:1|-1|-1|-1|-1|-1|-1|2|-1|-1|-1|-1|-1|-1",
                                                    "layout:COUNTDIS|0,0|0,0|0,0|0,0|0,0|2,1|0,0|0,0|0,0|0,0|0,0|0,0"}
                                             << QStringList {"AgeDays", "COUNTDIS"};
    QTest::newRow("other names place nothing")
        << "<countDis><stayArray x='3' y='4'/><foo x='3' y='5'/></countDis>"
        << QStringList {"countdis:3|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|4|-1|-1", "layout:countDis|" + none}
        << QStringList {"foo", "stayArray"};
    QTest::newRow("without children") << "<countDis/>" << QStringList() << QStringList();
}

void tst_CllConfig::countDisPasses()
{
    QFETCH(QString, sections);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, keys);
    YDKCllConfig config(nullptr, wrap(sections), QString());
    QStringList got = records(config);
    got.erase(std::remove_if(got.begin(), got.end(),
                  [](const QString &line) {
                      return !line.startsWith(QLatin1String("countdis:")) && !line.startsWith(QLatin1String("press:"))
                          && !line.startsWith(QLatin1String("layout:"));
                  }),
        got.end());
    QCOMPARE(got, expected);

    const QString sectionName = QString::fromUtf8(wrap(sections))
                                    .section(QLatin1Char('<'), 2, 2)
                                    .section(QLatin1Char('>'), 0, 0)
                                    .remove(QLatin1Char('/'));
    for (const QString &key : keys) {
        YDKCllConfig fresh(nullptr, wrap(sections), QString());
        QCOMPARE(fresh.setElementValue(key, key, false), 1);
        QCOMPARE(savedElement(fresh, {sectionName}).attribute(QStringLiteral("value")), key);
    }
}

void tst_CllConfig::editAddressing_data()
{
    QTest::addColumn<QString>("builtWith");
    QTest::addColumn<QVariantList>("message");
    QTest::addColumn<bool>("applied");
    QTest::newRow("its own name") << "表1" << QVariantList {0, 3, 5, "表1"} << true;
    QTest::newRow("another table") << "表1" << QVariantList {0, 3, 5, "表2"} << false;
    QTest::newRow("no name in the message") << "表1" << QVariantList {0, 3, 5} << false;
    QTest::newRow("too short") << "表1" << QVariantList {0, 3} << false;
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
    QCOMPARE(config.fillingRuleAt(0).dropList, builtWith.trimmed() + QLatin1Char('\n'));
    publishTopic(EditTopic, message);
    QCOMPARE(config.fillingRuleAt(0).row, applied ? 6 : 5);
    QCOMPARE(savedElement(config, {QStringLiteral("fillingRule"), QStringLiteral("construction-site")})
                 .attribute(QStringLiteral("x")),
        applied ? QStringLiteral("6") : QStringLiteral("5"));
}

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

    QTest::newRow("row inserted: at and beyond move") << one << 0 << int(RowInserted) << 5 << "rules"
                                                      << "2/6/0 7/6/0 3/10/0 1/4/0";
    QTest::newRow("row deleted: cells on it dropped") << one << 0 << int(RowDeleted) << 5 << "rules"
                                                      << "3/8/0 1/4/0";
    QTest::newRow("empty row deleted: rows beyond move") << one << 0 << int(RowDeleted) << 8 << "rules"
                                                         << "2/5/0 7/5/0 3/8/0 1/4/0";
    QTest::newRow("column inserted") << one << 0 << int(ColumnInserted) << 3 << "rules"
                                     << "2/5/0 8/5/0 4/9/0 1/4/0";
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
    QTest::newRow("sampling: cells beyond move") << one << 0 << int(RowInserted) << 5 << "sampling"
                                                 << "4/8,6/2,8/13,10/14@0";
    QTest::newRow("sampling: actual row deleted") << one << 0 << int(RowDeleted) << 2 << "sampling"
                                                  << "";
    QTest::newRow("sampling: record row deleted") << one << 0 << int(RowDeleted) << 12 << "sampling"
                                                  << "4/7,6/2,8/11,10/12@0";
    QTest::newRow("sampling: actual column deleted") << one << 0 << int(ColumnDeleted) << 6 << "sampling"
                                                     << "4/7,5/2,7/12,9/13@0";
    QTest::newRow("records: actual row deleted") << one << 0 << int(RowDeleted) << 2 << "records"
                                                 << "";
    QTest::newRow("records: record row deleted") << one << 0 << int(RowDeleted) << 12 << "records"
                                                 << "";
    QTest::newRow("records: column deleted") << one << 0 << int(ColumnDeleted) << 4 << "records"
                                             << "12:3/7,5/2@0";
    QTest::newRow("measured: row of two cells deleted") << one << 0 << int(RowDeleted) << 26 << "measured"
                                                        << "[sel:|f:|r:5/26/0]";
    QTest::newRow("measured: column inserted") << one << 0 << int(ColumnInserted) << 4 << "measured"
                                               << "[sel:1/26/0|f:3/26/0|r:5/26/0 6/27/0]";
    QTest::newRow("series: inside") << one << 0 << int(RowInserted) << 31 << "serials"
                                    << "1/30/0 1/31/0 1/32/0 1/33/0";
    QTest::newRow("series: just below") << one << 0 << int(RowInserted) << 33 << "serials"
                                        << "1/30/0 1/31/0 1/32/0 1/33/0";
    QTest::newRow("series: further below") << one << 0 << int(RowInserted) << 34 << "serials"
                                           << "1/30/0 1/31/0 1/32/0";
    QTest::newRow("series: above") << one << 0 << int(RowInserted) << 29 << "serials"
                                   << "1/31/0 1/32/0 1/33/0";
    QTest::newRow("series: deleted inside") << one << 0 << int(RowDeleted) << 31 << "serials"
                                            << "1/30/0 1/31/0";
    QTest::newRow("series: column inserted") << one << 0 << int(ColumnInserted) << 0 << "serials"
                                             << "1/30/0 1/31/0 1/32/0";
    QTest::newRow("series: single entry above")
        << "<SerialNum><SerialNumAct y='1' x='4'/></SerialNum>" << 0 << int(RowInserted) << 2 << "serials"
        << "1/5/0";
    QTest::newRow("series: shared row, later entry stands")
        << "<SerialNum><SerialNumAct y='1' x='4'/><SerialNumAct y='2' x='4'/></SerialNum>" << 0 << int(RowInserted) << 4
        << "serials"
        << "1/4/0 2/4/0 2/5/0";
    QTest::newRow("end row: any row inserted") << one << 0 << int(RowInserted) << 50 << "endrows"
                                               << "0:41";
    QTest::newRow("end row: any row deleted") << one << 0 << int(RowDeleted) << 3 << "endrows"
                                              << "0:39";
    QTest::newRow("end row: sheet without one") << one << 1 << int(RowInserted) << 7 << "endrows"
                                                << "0:40 1:7";
    QTest::newRow("end row: column inserted") << one << 0 << int(ColumnInserted) << 1 << "endrows"
                                              << "0:40";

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
    QTest::newRow("two sheets: sampling on its result sheet") << two << 1 << int(RowInserted) << 5 << "sampling"
                                                              << "4/8,6/2,8/13,10/14@1";
    QTest::newRow("two sheets: sampling of another sheet") << two << 0 << int(RowInserted) << 0 << "sampling"
                                                           << "4/7,6/2,8/12,10/13@1";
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
    QCOMPARE(shiftedLists(config).value(list), expected);
}

void tst_CllConfig::otherKindsChangeNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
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
    QCOMPARE(saved(config), bytes);
}

void tst_CllConfig::shiftDocument_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("section keeps its own cell")
        << "<number y='5' x='3' type='2'><a y='1' x='4'/></number>" << 0 << int(RowInserted) << 0
        << "<number y='5' x='3' type='2'><a y='1' x='5'/></number>";
    QTest::newRow("empty text kept") << "<date><d y='1' x=''/></date>" << 0 << int(RowInserted) << 0
                                     << "<date><d y='1' x=''/></date>";
    QTest::newRow("no integer counts as 0")
        << "<date><d y='1' x='abc'/></date>" << 0 << int(RowInserted) << 0 << "<date><d y='1' x='1'/></date>";
    QTest::newRow("no attribute, no change")
        << "<date><d y='1'/></date>" << 0 << int(RowInserted) << 0 << "<date><d y='1'/></date>";
    QTest::newRow("below the row stays") << "<date><d x='4'/><e x='5'/></date>" << 0 << int(RowInserted) << 5
                                         << "<date><d x='4'/><e x='6'/></date>";
    QTest::newRow("column changes y only")
        << "<date><d x='5' y='5'/></date>" << 0 << int(ColumnInserted) << 5 << "<date><d x='5' y='6'/></date>";
    QTest::newRow("other sheet untouched") << "<date><d x='5' sheet='1'/><e x='5'/></date>" << 0 << int(RowInserted)
                                           << 5 << "<date><d x='5' sheet='1'/><e x='6'/></date>";
    QTest::newRow("deletion at any depth, edited sheet only")
        << "<measured><item><random y='1' x='5' sheet='1'/><random y='1' x='6' sheet='1'/></item></measured>"
           "<date><d x='5'/><e x='5' sheet='1'/></date>"
        << 1 << int(RowDeleted) << 5
        << "<measured><item><random y='1' x='5' sheet='1'/></item></measured><date><d x='5'/></date>";
    QTest::newRow("sampling item leaves with its actual row")
        << "<inspectionlot><unit x='1'/><sampling><minimum y='1' x='3'/><actual y='2' x='5'/><result y='1' x='9' "
           "sheet='1'/>"
           "</sampling></inspectionlot>"
        << 1 << int(RowDeleted) << 5 << "<inspectionlot><unit x='1'/></inspectionlot>";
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
    QTest::newRow("sampling cells on their result sheet")
        << "<inspectionlot><sampling><minimum y='1' x='5'/><result y='1' x='9' sheet='1'/></sampling></inspectionlot>"
        << 0 << int(RowInserted) << 0
        << "<inspectionlot><sampling><minimum y='1' x='5'/><result y='1' x='9' sheet='1'/></sampling></inspectionlot>";
    QTest::newRow("column deleted") << "<date><d y='2'/><e y='3'/><f y='2' x='7'/></date>" << 0 << int(ColumnDeleted)
                                    << 2 << "<date><e y='2'/></date>";
    QTest::newRow("content end on sheet 0")
        << "<tcContent><tcContentEndPos y='6' x='40'/></tcContent>" << 0 << int(RowInserted) << 10
        << "<tcContent><tcContentEndPos y='6' x='41'/></tcContent>";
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
    QTest::newRow("series and Xuhao")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/></SerialNum><Xuhao><n y='2' x='5'/><n "
           "y='2' x='6'/></Xuhao>"
        << 0 << int(RowInserted) << 6
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='6'/><SerialNumAct y='1' x='7'/></SerialNum>"
           "<Xuhao><n y='2' x='5'/><n y='2' x='7'/><n y='2' x='6'/></Xuhao>";
    QTest::newRow("series of sheet 1")
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='5' sheet='1'/></SerialNum>" << 1
        << int(RowInserted) << 6
        << "<SerialNum><SerialNumAct y='1' x='5'/><SerialNumAct y='1' x='5' sheet='1'/><SerialNumAct y='1' x='6' "
           "sheet='1'/></SerialNum>";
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
    QCOMPARE(canonical(saved(config)), canonical(wrap(expected)));
}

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
    QVERIFY(shifted != before);

    YDKCllConfig reopened(nullptr, saved(config), QString());
    QMap<QString, QString> read = shiftedLists(reopened);
    if (sheet != 0) {
        shifted.remove(QStringLiteral("endrows"));
        read.remove(QStringLiteral("endrows"));
    }
    for (auto it = shifted.cbegin(); it != shifted.cend(); ++it)
        QCOMPARE(read.value(it.key()), it.value());
    QCOMPARE(read.keys(), shifted.keys());
}

void tst_CllConfig::editLeavesOtherTablesAlone()
{
    YDKCllConfig edited(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表A"));
    YDKCllConfig other(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表B"));
    const QByteArray otherBytes = saved(other);
    const QStringList otherRecords = records(other);
    const QByteArray editedBytes = saved(edited);
    for (int kind = 1; kind <= 4; ++kind)
        publishTopic(EditTopic, {0, kind, 5, QStringLiteral("表A")});
    QVERIFY(saved(edited) != editedBytes);
    QCOMPARE(saved(other), otherBytes);
    QCOMPARE(records(other), otherRecords);
}

void tst_CllConfig::editFromWorkerThread()
{
    YDKCllConfig config(nullptr, fixture(QStringLiteral("shift-one-sheet.xml")), QStringLiteral("表1"));
    QThread *const guiThread = QThread::currentThread();
    QThread *publisherThread = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        publisherThread = QThread::currentThread();
        publishTopic(EditTopic, {0, 3, 5, QStringLiteral("表1")});
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QVERIFY(publisherThread && publisherThread != guiThread);
    // Queued into the configuration's own thread: nothing moves until its events run.
    QCOMPARE(config.fillingRuleAt(0).row, 5);
    QTRY_COMPARE(config.fillingRuleAt(0).row, 6);
    QCOMPARE(savedElement(config, {QStringLiteral("fillingRule"), QStringLiteral("project-name")})
                 .attribute(QStringLiteral("x")),
        QStringLiteral("6"));
}

void tst_CllConfig::formulaKeysFollowEdits_data()
{
    QTest::addColumn<QVariantList>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("written"); // "x" of the formula that took the digits; empty for -1

    QTest::newRow("moved formula at its new row") << QVariantList {0, RowInserted, 26, "表1"} << 27 << 3 << "27";
    QTest::newRow("old row is no key") << QVariantList {0, RowInserted, 26, "表1"} << 26 << 3 << "";
    QTest::newRow("the other formula at its new row") << QVariantList {0, RowInserted, 26, "表1"} << 28 << 3 << "28";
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
    QCOMPARE(config.setDigits(YDKCllConfig::measuredFormulaKey(row, column, 0), 7), written.isEmpty() ? -1 : 1);
    QString got;
    for (int i = 0; i < 2; ++i) {
        const IRVNXMLNodePtr formula
            = savedElement(config, {QStringLiteral("measured"), QStringLiteral("item"), QStringLiteral("formula")}, i);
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
    QCOMPARE(saved(config), QByteArray("not xml"));
}

QTEST_GUILESS_MAIN(tst_CllConfig)
#include "tst_cllconfig.moc"
