/*
 * Pins the values of shared constants: titles, codes, ids, paths, style sheets and the base
 * addresses of the services. The text tests are tables that pair each constant with a literal
 * written out again, so a changed constant fails until its row is changed too. Style sheets are
 * checked only for a typical fragment and for matching brackets. The address test works on the
 * process environment, where one variable per service can replace the default, and it must restore
 * that state after each row.
 */
#include "YDKConstants.h"
#include "YDKSharedConstants.h"

#include <QtTest>

class tst_Constants : public QObject
{
    Q_OBJECT
private slots:
    void sharedTexts_data();
    void sharedTexts();
    void sharedEdgeCases();
    void styleSheetsBalanced_data();
    void styleSheetsBalanced();
    void serviceTexts_data();
    void serviceTexts();
    void baseUrls_data();
    void baseUrls();
};

void tst_Constants::sharedTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Each entry holds the row name, the constant under test and the expected text. The pairs are
    // nested because QPair takes only two values.
    const QList<QPair<const char *, QPair<QString, QString>>> rows = {
        {"division summary", {kDivisionSummaryTitle, QStringLiteral("分部汇总")}},
        {"sub-item summary", {kSubItemSummaryTitle, QStringLiteral("分项汇总")}},
        {"inspection lot", {kInspectionLotRecordTitle, QStringLiteral("检验批质量验收记录")}},
        {"YBGCYSJL", {kTableCodeYBGCYSJL, QStringLiteral("YBGCYSJL")}},
        {"ZLGLTYML", {kTableCodeZLGLTYML, QStringLiteral("ZLGLTYML")}},
        {"JYP_GB", {kTableCodeJYP_GB, QStringLiteral("JYP_GB")}},
        {"JYP_DB", {kTableCodeJYP_DB, QStringLiteral("JYP_DB")}},
        {"F", {kCodeF, QStringLiteral("F")}},
        {"G", {kCodeG, QStringLiteral("G")}},
        {"SGCL", {kTableCodeSGCL, QStringLiteral("SGCL")}},
        {"AES key", {kServerAesKey, QStringLiteral("mavrotinqesk8352")}},
        {"margins", {kSizeList150_200_150_100, QStringLiteral("150_200_150_100")}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << row.second.first << row.second.second;

    // Joined into one text, so a single comparison covers all seven names, and two swapped
    // constants fail just as a misspelt one does. The week starts with Sunday here.
    const QStringList weekdays = {kWeekdaySunday, kWeekdayMonday, kWeekdayTuesday, kWeekdayWednesday, kWeekdayThursday,
        kWeekdayFriday, kWeekdaySaturday};
    QTest::newRow("weekdays") << weekdays.join(QLatin1Char(','))
                              << QStringLiteral("星期日,星期一,星期二,星期三,星期四,星期五,星期六");
    // Same scheme for the months, January first.
    const QStringList months = {kMonthJanuary, kMonthFebruary, kMonthMarch, kMonthApril, kMonthMay, kMonthJune,
        kMonthJuly, kMonthAugust, kMonthSeptember, kMonthOctober, kMonthNovember, kMonthDecember};
    QTest::newRow("months") << months.join(QLatin1Char(','))
                            << QStringLiteral("一月,二月,三月,四月,五月,六月,七月,八月,九月,十月,十一月,十二月");
}

void tst_Constants::sharedTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_Constants::sharedEdgeCases()
{
    // The length is checked in characters and again in UTF-8 bytes, because AES works on bytes and
    // 16 is one of its key lengths. A single Chinese character in the key would keep 16 characters
    // but give 18 bytes.
    QCOMPARE(kServerAesKey.size(), 16);
    QCOMPARE(kServerAesKey.toUtf8().size(), 16);
    // The constant must split at the underscores into exactly four parts; a leading, trailing or
    // doubled underscore would add an empty one.
    const QStringList margins = kSizeList150_200_150_100.split(QLatin1Char('_'));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the commas.
    QCOMPARE(margins, (QStringList {"150", "200", "150", "100"}));
}

void tst_Constants::styleSheetsBalanced_data()
{
    QTest::addColumn<QString>("sheet");
    // A fragment that the sheet must contain, compared with case and spacing exact: height:56px
    // does not match a sheet that writes a space after the colon. Reformatting a sheet can
    // therefore mean changing its row.
    QTest::addColumn<QString>("mustHold");
    QTest::newRow("grey label") << kStyleGreyLabel << "rgb(118,118,118)";
    // The part after the # selects by object name, so this rule reaches only a view that carries
    // exactly that name.
    QTest::newRow("table view") << kStyleTableView << "QTableView#YDKCountDisplayView::item";
    QTest::newRow("header view") << kStyleHeaderView << "QHeaderView::section";
    QTest::newRow("tool area") << kStyleToolArea << "height:56px";
    QTest::newRow("tool bar buttons") << kStyleToolBarButtons << "#c4d7f3";
    QTest::newRow("white button") << kStyleWhiteButton << "#dde8f4";
    QTest::newRow("blue button") << kStyleBlueButton << "#4b74a2";
    QTest::newRow("light blue button") << kStyleLightBlueButton << "rgb(113,155,203)";
    QTest::newRow("menu") << kStyleMenu << "padding:2px 25px 2px 10px";
    QTest::newRow("menu grey border") << kStyleMenuGreyBorder << "QMenu::separator";
    // For sheets with images only the file name in the text is checked; no image is loaded, so a
    // missing resource does not show up here.
    QTest::newRow("check box images") << kStyleCheckBoxImages << "checkboxUp.png";
    QTest::newRow("check box spacing") << kStyleCheckBoxSpacing << "checkboxCheckedNormal.png";
    QTest::newRow("radio button images") << kStyleRadioButtonImages << "find-selected.png";
    QTest::newRow("blue button 2") << kStyleBlueButton2 << "#364f6c";
    QTest::newRow("light blue button 2") << kStyleLightBlueButton2 << "#527cad";
    QTest::newRow("previous month") << kStylePrevMonthButton << "beforemonth.png";
    QTest::newRow("next month") << kStyleNextMonthButton << "nextmonth.png";
    QTest::newRow("print tab") << kStylePrintTabWidget << "printTab.png";
    QTest::newRow("line tab") << kStyleLineTabWidget << "#72a3d4";
    QTest::newRow("spin box") << kStyleSpinBox << "arrowDown.png";
}

void tst_Constants::styleSheetsBalanced()
{
    QFETCH(QString, sheet);
    QFETCH(QString, mustHold);
    // This also catches an empty sheet, which would pass both counts below with 0 equal to 0.
    QVERIFY(sheet.contains(mustHold));
    // Qt drops a sheet that it cannot parse, so one lost brace can cost a widget its whole style.
    // Only the totals are compared, not the nesting.
    QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
    QCOMPARE(sheet.count(QLatin1Char('(')), sheet.count(QLatin1Char(')')));
}

void tst_Constants::serviceTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Numbered markers such as %1 are filled by QString::arg, lowest number first, so renumbering
    // them would send values to the wrong query fields. Long paths are split over several literals
    // that the compiler joins, in one case between the percent sign and its digit, which still
    // gives %5. All service paths begin with a slash, which fits base addresses that have lost
    // their trailing ones.
    const QList<QPair<const char *, QPair<QString, QString>>> rows = {
        {"control class id", {kCellControlClassId, "01E85C96-0576-423C-AA35-4DE078412088"}},
        {"table extension", {kTableFileExtension, ".ydk"}},
        {"original record table", {kOriginalRecordTableId, "originalRecordTable"}},
        {"original record template", {kOriginalRecordTemplateId, "a119ba84-0597-4797-a278-85f8cc8eb849"}},
        {"concealed works id", {kConcealedWorksTemplateId, "0c5ac5f6-88ed-424a-9b6d-799d689df5df"}},
        {"concealed works name", {kConcealedWorksTemplateName, QStringLiteral("C5-1-1 隐蔽工程验收记录")}},
        {"inspection request id", {kInspectionRequestTemplateId, "925739b0-ec84-44f8-9ae8-1824ea1cf0df"}},
        {"inspection request name", {kInspectionRequestTemplateName, QStringLiteral("B2-4 工程报验单")}},
        {"projects", {kProjectsFolder, "Projects"}},
        {"read", {kReadFolder, "Read"}},
        {"edit", {kEditFolder, "Edit"}},
        {"edit cache", {kEditCacheFolder, "Edit/Cache"}},
        {"config", {kConfigFolder, "config"}},
        {"attachments", {kAttachmentFolder, "attFile"}},
        {"original", {kOriginalFolder, "orignal"}},
        {"template", {kTemplateFolder, "Template"}},
        {"division tree", {kDivisionTreeFilePattern, "projectWorkDivision%1StandardTree"}},
        {"translations", {kTranslationsFolder, "translations/"}},
        {"check name path", {kPathCheckName, "/api/v2/interface/proj/checkName?projName=%1&userid=%2&random=123"}},
        {"create project path",
            {kPathCreateProject,
                "/api/v2/interface/proj/createProject?hy=%1&location=%2&name=%3&userid=%4&model_tree_ids=%5"}},
        {"upload table path",
            {kPathUploadTable,
                "/api/v2/interface/table/"
                "uploadTable?table_id=%1&table_name=%2&pro_id=%3&model_id=%4&pro_tree_id=%5&relation_tag=%6&relation_"
                "tag_usr=%7&table_counter=%8&model_id=%9"}},
        {"bind company path",
            {kPathBindCompanyProject,
                "/api/v4/qcompanyproject/"
                "createQcompanyprojectForBind?company_id=%1&pro_id=%2&initiator_type=%3&tel_project=%4&name_project=%"
                "5"}},
        {"weather average path", {kPathPeriodWeatherAverage, "/api/v1/interface/weather/getPeriodWeatherOfEverage"}},
        {"save table path", {kPathSaveTable, "/api/v2/interface/table/saveTable?table_id=%1"}},
        {"all temperatures path", {kPathGetAllTemperatures, "/api/v1/interface/temperature/getAllTem"}},
        {"observe weather path", {kPathObserveWeather, "/api/v1/interface/weather/getObserveWeather"}},
        {"contacts at position",
            {kPathGetContactListAtPosition, "/api/v2/interface/contact/getContactList/position?proid=%1&pos=%2"}},
        {"ledger entries", {kPathGetLedgerEntries, "/api/v2/interface/sytz/getInfo_all"}},
        {"connect failed", {kLoginConnectFailed, QStringLiteral("连接服务器失败")}},
        {"empty credentials", {kLoginEmptyCredentials, QStringLiteral("用户名或者密码不能为空")}},
        {"member info failed", {kLoginMemberInfoFailed, QStringLiteral("获取用户信息失败")}},
        {"settings file", {kLoginSettingsFile, "UserInfo.VKP"}},
        {"settings model", {kLoginSettingsModel, "DB"}},
        {"settings table", {kLoginSettingsTable, "UserLoginSetting"}},
        {"settings fields",
            {QStringList {kLoginFieldUserName, kLoginFieldPassword, kLoginFieldSavePassword, kLoginFieldAutoLogin,
                 kLoginFieldUserId, kLoginFieldStandard}
                    .join(QLatin1Char(',')),
                "UserName,PassWord,SavePassWord,AutoLogin,UserID,standard"}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << row.second.first << row.second.second;
    // The seven names are joined in a fixed sequence, so exchanging the texts of two constants
    // fails here although each text is still valid.
    const QStringList disciplines = {kDisciplineBuilding, kDisciplineInstallation, kDisciplineMunicipal,
        kDisciplineLandscape, kDisciplineSafety, kDisciplineCivilDefence, kDisciplineEnergySaving};
    QTest::newRow("disciplines in order") << disciplines.join(
        QLatin1Char(',')) << QStringLiteral("建筑工程,安装工程,市政工程,园林工程,安全工程,人防工程,节能工程");
}

void tst_Constants::serviceTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_Constants::baseUrls_data()
{
    // Stored as int because a test column needs a type known to Qt's meta-type system, which an
    // enum is not unless it is declared; baseUrls converts it back.
    QTest::addColumn<int>("service");
    // A null array means that the variable is not set at all, which differs from a variable set to
    // blanks.
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("expected");
    const int doc = int(YDKService::Document);
    const int weather = int(YDKService::Weather);
    const int member = int(YDKService::Member);
    QTest::newRow("document default") << doc << QByteArray() << "http://127.0.0.1:18620";
    QTest::newRow("weather default") << weather << QByteArray() << "http://127.0.0.1:18621";
    QTest::newRow("member default") << member << QByteArray() << "http://127.0.0.1:18622";
    // Has the same default as the member service but is a service of its own with its own
    // variable.
    QTest::newRow("member site default") << int(YDKService::MemberSite) << QByteArray() << "http://127.0.0.1:18622";
    QTest::newRow("document override") << doc << QByteArray("http://127.0.0.1:4000") << "http://127.0.0.1:4000";
    // All trailing slashes go, not just one: the value ends in two and none is left.
    QTest::newRow("trailing slash dropped")
        << member << QByteArray("http://127.0.0.1:4001//") << "http://127.0.0.1:4001";
    // Two spaces count as no override, so the default stays in force.
    QTest::newRow("blank override ignored") << weather << QByteArray("  ") << "http://127.0.0.1:18621";
}

void tst_Constants::baseUrls()
{
    QFETCH(int, service);
    QFETCH(QByteArray, environment);
    QFETCH(QString, expected);
    const auto s = YDKService(service);
    // Kept in a local variable so that the pointer from constData() stays valid for every call
    // below.
    const QByteArray variable = serviceUrlVariable(s).toLatin1();
    if (environment.isNull())
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), environment);
    QCOMPARE(serviceBaseUrl(s), expected);
    // One variable per service: the others keep their defaults.
    for (YDKService other : {YDKService::Document, YDKService::Weather, YDKService::Member, YDKService::MemberSite}) {
        // With the member variable overridden, the member site must still report its default,
        // which would fail if the two shared a variable. The loop expects that the environment in
        // which the test starts sets none of the other variables.
        if (other != s)
            QCOMPARE(serviceBaseUrl(other), defaultServiceBaseUrl(other));
    }
    // Must run before the next row: a document override left in place would break the check that
    // the document service keeps its default while another service is tested.
    qunsetenv(variable.constData());
}

// The constants are handled as plain text and no style is applied, so a core application without a
// GUI is enough.
QTEST_GUILESS_MAIN(tst_Constants)
#include "tst_constants.moc"
