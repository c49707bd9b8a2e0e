/*
 * Qt Test cases for a set of free helper functions: ids, size and number texts, dates, list
 * subtraction, work comparison, city files, lookup values, conclusion options and colours, and
 * icon paths. Most are pure functions checked row by row against expected values. The city file
 * tests redirect the program folder to test data, and lookupValues runs against a local service
 * double filled from a DocumentStore. These touch process-wide state, which is why cleanup resets
 * the folder override and releases the position manager between tests.
 */
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConclusionOptions.h"
#include "YDKConstants.h"
#include "YDKPositionManager.h"
#include "YDKProjectRecords.h"
#include "YDKResources.h"
#include "YDKServerManager.h"
#include "YDKUtils.h"
#include "YDKWeatherIcons.h"

#include <QtTest>

namespace {

// Fills the two fields that the workRelations rows vary; the rest of the record keeps its
// defaults.
YDKProjWorkInfo work(const QStringList &tables, const QString &position)
{
    YDKProjWorkInfo info;
    info.RelationTables = tables;
    info.WorkPosition = position;
    return info;
}

} // namespace

// QtTest recognises cleanup and cleanupTestCase by name, so their place among the slots does not
// matter: the second runs after the last test although others are declared below it.
class tst_Utils : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void newTableIdShape();
    void sizeTextUnits_data();
    void sizeTextUnits();
    void attachmentIcons_data();
    void attachmentIcons();
    void chineseNumbers_data();
    void chineseNumbers();
    void chineseDates_data();
    void chineseDates();
    void subtractLists();
    void workRelations_data();
    void workRelations();
    void cityFiles_data();
    void cityFiles();
    void cityFilesWithoutIni();
    void lookupValues();
    void cleanupTestCase();
    void conclusionOptionTexts_data();
    void conclusionOptionTexts();
    void conclusionColours_data();
    void conclusionColours();
    void weatherIcons_data();
    void weatherIcons();
};

// Runs after each test and also after each data row, whether it passed or failed. A folder
// override therefore lasts for one row at most, and a test that needs it has to set it itself.
void tst_Utils::cleanup()
{
    platform::setProgramFolderOverride(QString());
    YDKPositionManager::release();
}

// Runs once at the very end. YDKPositionManager::release() has by then already been called by
// cleanup, so it has to tolerate repeated calls. The server manager is released only here and is
// shared by the tests until then.
void tst_Utils::cleanupTestCase()
{
    YDKPositionManager::release();
    YDKServerManager::releaseInstance();
}

// Expects the usual UUID text without braces: 32 digits in groups of 8, 4, 4, 4 and 12 plus four
// hyphens make 36 characters. The hyphens thus stand at 8, 8+1+4 = 13, 18 and 23. With braces the
// text would be 38 long and the positions would shift by one.
void tst_Utils::newTableIdShape()
{
    const QString a = newTableId();
    QCOMPARE(a.size(), 36);
    for (int hyphen : {8, 13, 18, 23})
        QCOMPARE(a.at(hyphen), QLatin1Char('-'));
    QVERIFY(!a.contains(QLatin1Char('{')) && !a.contains(QLatin1Char('}')));
    QVERIFY(newTableId() != a);
}

// Each unit is 1024 of the one before, and the value always has two decimals, even for plain
// bytes. 1023 still counts as bytes and 1024 becomes 1.00KB; 1536 / 1024 gives 1.50KB.
void tst_Utils::sizeTextUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0.00Bytes";
    QTest::newRow("100") << qint64(100) << "100.00Bytes";
    QTest::newRow("1023") << qint64(1023) << "1023.00Bytes";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1536") << qint64(1536) << "1.50KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1.00MB";
    QTest::newRow("1.5 GB") << qint64(1610612736) << "1.50GB";
    // The cast comes before the shift, because shifting a plain int by 40 bits is undefined.
    QTest::newRow("1 TB") << (qint64(1) << 40) << "1.00TB";
    // TB is the largest unit, so the number simply grows past 1024 there.
    QTest::newRow("2048 TB stays in TB") << (qint64(2048) << 40) << "2048.00TB";
    // The unit follows the magnitude, not the signed value: -2048 is below 1024 but still becomes
    // KB.
    QTest::newRow("negative") << qint64(-2048) << "-2.00KB";
}

void tst_Utils::sizeTextUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeText(bytes), text);
}

// Several extensions share one icon, for example xls, xlsx and et. The match is exact: the
// extension is expected in lower case and without its dot, and everything else gets default.png.
void tst_Utils::attachmentIcons_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("icon");
    const QString base = QStringLiteral("://res/Icons/attFile/");
    for (const char *ext : {"xls", "xlsx", "et"})
        QTest::newRow(ext) << ext << base + "xlsx.png";
    for (const char *ext : {"doc", "docx", "rtf", "wps"})
        QTest::newRow(ext) << ext << base + "docx.png";
    QTest::newRow("pdf") << "pdf" << base + "pdf.png";
    for (const char *ext : {"dwg", "bak", "dwt"})
        QTest::newRow(ext) << ext << base + "dwg.png";
    for (const char *ext : {"ppt", "dps", "wpp"})
        QTest::newRow(ext) << ext << base + "pptx.png";
    QTest::newRow("capitals") << "XLS" << base + "default.png";
    QTest::newRow("with dot") << ".pdf" << base + "default.png";
    QTest::newRow("empty") << "" << base + "default.png";
}

// Compares the path text only and does not check that the icon exists as a resource, unlike
// weatherIcons.
void tst_Utils::attachmentIcons()
{
    QFETCH(QString, extension);
    QFETCH(QString, icon);
    QCOMPARE(attachmentIconPath(extension), icon);
}

// The rows fix the reading rules. Digits are grouped by four with 万 and 亿, a run of zeros inside a
// number gives a single 零, and trailing zeros are silent. A leading 一 is dropped before 十, as in
// 15 (十五) and 100000 (十万), but kept further inside, as in 110 (一百一十).
void tst_Utils::chineseNumbers_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("numeral");
    QTest::newRow("0 adds nothing") << 0 << "";
    QTest::newRow("7") << 7 << "七";
    QTest::newRow("10") << 10 << "十";
    QTest::newRow("15") << 15 << "十五";
    QTest::newRow("19") << 19 << "十九";
    QTest::newRow("20") << 20 << "二十";
    QTest::newRow("36") << 36 << "三十六";
    QTest::newRow("99") << 99 << "九十九";
    QTest::newRow("100") << 100 << "一百";
    QTest::newRow("105") << 105 << "一百零五";
    QTest::newRow("110") << 110 << "一百一十";
    QTest::newRow("111") << 111 << "一百一十一";
    QTest::newRow("1000") << 1000 << "一千";
    QTest::newRow("1005") << 1005 << "一千零五";
    QTest::newRow("1050") << 1050 << "一千零五十";
    QTest::newRow("2345") << 2345 << "二千三百四十五";
    QTest::newRow("10000") << 10000 << "一万";
    // The leading group is 1 and the lower group is 0010: the skipped thousands and hundreds give
    // one 零, and the 一 before 十 stays because it does not open the number.
    QTest::newRow("10010") << 10010 << "一万零一十";
    QTest::newRow("100000") << 100000 << "十万";
    QTest::newRow("120005") << 120005 << "十二万零五";
    // 100000005 has seven zeros in a row, running across the whole 万 group, yet only one 零 is
    // written and 万 is not mentioned.
    QTest::newRow("100000005") << 100000005 << "一亿零五";
    QTest::newRow("-3") << -3 << "负三";
    QTest::newRow("-12") << -12 << "负十二";
    // The magnitude 2147483648 does not fit in an int, so negating the argument as an int would
    // overflow. The groups read 21, 4748 and 3648.
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << "负二十一亿四千七百四十八万三千六百四十八";
}

// chineseNumber puts the numeral in front of the text already in its second argument. Starting
// from 层, the number 15 gives 十五层, and 0 leaves 层 unchanged.
void tst_Utils::chineseNumbers()
{
    QFETCH(int, n);
    QFETCH(QString, numeral);
    QString text = QStringLiteral("层");
    chineseNumber(n, text);
    QCOMPARE(text, numeral + QStringLiteral("层"));
}

// The date is what stands before the first blank, and it must split at hyphens into exactly three
// pieces. These are copied as written, so 03 keeps its zero and 3 gets none. Any other shape gives
// an empty result.
void tst_Utils::chineseDates_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("date");
    QTest::newRow("date and time") << "2024-03-05 10:00:00"
                                   << "2024年03月05日";
    QTest::newRow("date only") << "2024-3-5"
                               << "2024年3月5日";
    // Nothing stands before the leading blank, so the valid date after it is not used.
    QTest::newRow("leading blank") << " 2024-03-05"
                                   << "";
    QTest::newRow("two pieces") << "2024-03"
                                << "";
    QTest::newRow("four pieces") << "2024-03-05-01"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("slashes") << "2024/03/05"
                             << "";
}

void tst_Utils::chineseDates()
{
    QFETCH(QString, input);
    QFETCH(QString, date);
    QCOMPARE(chineseDate(input), date);
}

void tst_Utils::subtractLists()
{
    QStringList out;
    // Each entry of the second list removes one match, the first one, so the later "x" remains
    // after "y".
    subtractStringList({"x", "y", "x"}, {"x"}, out);
    QCOMPARE(out, QStringList({"y", "x"}));

    QStringList kept {"k"};
    // Here the list to subtract comes first. "X" does not remove "x" because case counts, and the
    // single "z" removes one of the two. The remaining x and z are appended to what the output
    // already held.
    subtractStringListFrom({"X", "z"}, {"x", "z", "z"}, kept);
    QCOMPARE(kept, QStringList({"k", "x", "z"}));
}

// The codes are 0 for the same tables and position, 1 for the same tables at another position, 2
// for no common table, 3 when b's tables lie within a's, 4 for the reverse and 5 for a partial
// overlap. Table order does not matter, but case does, in both tables and positions.
void tst_Utils::workRelations_data()
{
    QTest::addColumn<QStringList>("aTables");
    QTest::addColumn<QString>("aPosition");
    QTest::addColumn<QStringList>("bTables");
    QTest::addColumn<QString>("bPosition");
    QTest::addColumn<int>("result");
    const QStringList none;
    QTest::newRow("both empty, same position") << none << "1层" << none << "1层" << 0;
    QTest::newRow("both empty, other position") << none << "1层" << none << "2层" << 1;
    QTest::newRow("same tables, same position")
        << QStringList {"t1", "t2"} << "A" << QStringList {"t2", "t1"} << "A" << 0;
    QTest::newRow("same tables, position case differs") << QStringList {"t1"} << "a" << QStringList {"t1"} << "A" << 1;
    QTest::newRow("nothing in common") << QStringList {"t1"} << "A" << QStringList {"t2"} << "A" << 2;
    QTest::newRow("table case differs") << QStringList {"t1"} << "A" << QStringList {"T1"} << "A" << 2;
    QTest::newRow("b within a") << QStringList {"t1", "t2"} << "A" << QStringList {"t1"} << "A" << 3;
    QTest::newRow("a within b") << QStringList {"t1"} << "A" << QStringList {"t1", "t2"} << "A" << 4;
    QTest::newRow("partial overlap") << QStringList {"t1", "t2"} << "A" << QStringList {"t2", "t3"} << "A" << 5;
    // An empty list would formally be contained in any other, which suggests 4, but having nothing
    // in common takes precedence and gives 2. Only two empty lists count as equal.
    QTest::newRow("a empty, b not: nothing in common") << none << "A" << QStringList {"t1"} << "A" << 2;
    QTest::newRow("b empty, a not") << QStringList {"t1"} << "A" << none << "A" << 2;
}

void tst_Utils::workRelations()
{
    QFETCH(QStringList, aTables);
    QFETCH(QString, aPosition);
    QFETCH(QStringList, bTables);
    QFETCH(QString, bPosition);
    QFETCH(int, result);
    // The argument order matters: swapping the two works would exchange results 3 and 4.
    QCOMPARE(compareWorkRelations(work(aTables, aPosition), work(bTables, bPosition)), result);
}

void tst_Utils::cityFiles_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("tcFile");
    QTest::newRow("first group") << "北京"
                                 << "北京施工日志.ydk"
                                 << "北京测温.ydk";
    QTest::newRow("second group") << "上海"
                                  << "上海施工日志.ydk"
                                  << "上海测温.ydk";
    // The numbering of the groups must be continuous. A city listed after a gap is not found and
    // gives the same empty names as an unknown one.
    QTest::newRow("after a gap in the numbering") << "广州"
                                                  << ""
                                                  << "";
    QTest::newRow("unknown city") << "深圳"
                                  << ""
                                  << "";
    QTest::newRow("empty city matches the first empty group") << ""
                                                              << ""
                                                              << "";
}

void tst_Utils::cityFiles()
{
    QFETCH(QString, city);
    QFETCH(QString, logFile);
    QFETCH(QString, tcFile);
    // Has to precede the lookups, which take no folder argument, and is repeated for each row
    // because cleanup removes it. YDK_TEST_DATA must expand to a string literal for QStringLiteral
    // to accept it.
    platform::setProgramFolderOverride(QStringLiteral(YDK_TEST_DATA));
    QCOMPARE(cityLogFile(city), logFile);
    QCOMPARE(cityTcFile(city), tcFile);
}

// A new temporary folder holds no files, so both lookups have nothing to read and must return an
// empty name. The folder is deleted when the test returns, and cleanup then drops the override
// that still names it.
void tst_Utils::cityFilesWithoutIni()
{
    QTemporaryDir empty;
    platform::setProgramFolderOverride(empty.path());
    QCOMPARE(cityLogFile(QStringLiteral("北京")), QString());
    QCOMPARE(cityTcFile(QString()), QString());
}

void tst_Utils::lookupValues()
{
    // A project whose works and positions use A, B, A and C; "p1" is unknown to the service.
    ServiceDouble service;
    QVERIFY(service.start());
    // distinctLookupValues takes no address, so the double's base URL is passed through the
    // environment variable for the Document service. This has to happen after start() and before
    // the first lookup.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
    DocumentStore store;
    store.install(service.document());
    DocumentStore::Project project;
    project.id = QStringLiteral("p2");
    store.addProject(project);
    int n = 0;
    // Four works with ids 1 to 4; the second "A" is there to show that a repeated value is
    // reported once.
    for (const char *name : {"A", "B", "A", "C"}) {
        DocumentStore::Work work;
        work.id = QString::number(++n);
        work.projectId = project.id;
        work.workPosition = QLatin1String(name);
        work.division = work.subDivision = work.breakDown = QStringLiteral("null");
        store.addWork(work);
    }
    QStringList out {"B"};
    // The list is extended, not replaced. An unknown project adds a single empty entry after the
    // existing "B".
    distinctLookupValues(QStringLiteral("p1"), out);
    QCOMPARE(out, QStringList({"B", ""}));
    // Reset to drop the empty entry left by the first call. Of A, B, A and C the B is already
    // present and the second A repeats, so A and C are added in order of appearance.
    out = QStringList {"B"};
    distinctLookupValues(QStringLiteral("p2"), out);
    QCOMPARE(out, QStringList({"B", "A", "C"}));
}

// Each option ends with a line break, including the last, and most lists close with "/" as a
// choice; types 7, 33 and 34 have none. Blanks inside the texts are compared exactly, such as the
// two that end the first option of type 3.
void tst_Utils::conclusionOptionTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("options");
    // Types 1 and 2 share one text of five options. The semicolon inside the third and fourth
    // joins two clauses and does not separate options.
    QTest::newRow("type 1")
        << 1
        << QStringLiteral("抽查 处，合格 处\n共 处，全部检查，合格 处\n  处明显不合格，均已整改并复查合格；抽查 "
                          "处，合格 处\n  处明显不合格，均已整改并复查合格；共 处，全部检查，合格 处\n/\n");
    QTest::newRow("type 2")
        << 2
        << QStringLiteral("抽查 处，合格 处\n共 处，全部检查，合格 处\n  处明显不合格，均已整改并复查合格；抽查 "
                          "处，合格 处\n  处明显不合格，均已整改并复查合格；共 处，全部检查，合格 处\n/\n");
    QTest::newRow("type 3") << 3 << QStringLiteral("检验合格，报告编号  \n检验不合格，报告编号\n/\n");
    QTest::newRow("type 4") << 4 << QStringLiteral("检验合格，记录编号  \n检验不合格，记录编号\n/\n");
    QTest::newRow("type 5") << 5 << QStringLiteral("检验合格，资料齐全\n检验不合格，资料不全\n/\n");
    QTest::newRow("type 6") << 6 << QStringLiteral("试验合格，报告编号\n试验不合格，报告编号\n/\n");
    QTest::newRow("type 7") << 7 << QStringLiteral("见证试验合格，报告编号    \n未见证，试验不合格，报告编号\n");
    QTest::newRow("type 8") << 8
                            << QStringLiteral(
                                   "质量证明文件齐全，试验合格，报告编号\n质量证明文件不全，试验不合格，报告编号\n/\n");
    QTest::newRow("type 9") << 9 << QStringLiteral("达到设计强度的   %，符合规定\n达到设计强度的   %，不符合规定\n/\n");
    QTest::newRow("type 10") << 10 << QStringLiteral("文件符合规定，资料齐全  \n文件不符合规定，资料不全\n/\n");
    QTest::newRow("type 11") << 11 << QStringLiteral("按方案施工，位置符合规定 \n未按方案留置后浇带和浇筑混凝土\n/\n");
    QTest::newRow("type 12") << 12
                             << QStringLiteral("质量证明文件齐全，通过进场验收\n质量证明文件不全，未通过进场验收\n/\n");
    QTest::newRow("type 13") << 13 << QStringLiteral("齐全\n与清单不符\n/\n");
    QTest::newRow("type 14")
        << 14 << QStringLiteral("质量证明文件齐全，检验合格，报告编号\n质量证明文件不全，检验不合格，报告编号\n/\n");
    QTest::newRow("type 15") << 15 << QStringLiteral("质量证明文件齐全，记录齐全\n质量证明文件不全，记录不全\n/\n");
    QTest::newRow("type 16") << 16
                             << QStringLiteral(
                                    "种类、规格与设计相符，质量证明文件齐全\n种类、规格与设计不符，文件不全\n/\n");
    QTest::newRow("type 17") << 17 << QStringLiteral("复试合格，通过进场检验\n复试不合格，未通过进场检验\n/\n");
    QTest::newRow("type 18") << 18 << QStringLiteral("齐全有效\n不齐全\n/\n");
    QTest::newRow("type 19") << 19 << QStringLiteral("符合图纸要求\n不符合要求\n/\n");
    QTest::newRow("type 20") << 20 << QStringLiteral("检验合格，测量记录编号\n检验不合格\n/\n");
    QTest::newRow("type 21") << 21 << QStringLiteral("试运行合格，记录编号为\n试运行不合格，记录编号为\n/\n");
    QTest::newRow("type 22") << 22 << QStringLiteral("设备外观无明显损坏\n设备外观有明显的损坏\n/\n");
    QTest::newRow("type 23") << 23 << QStringLiteral("内容相符\n不相符\n/\n");
    QTest::newRow("type 24") << 24 << QStringLiteral("分开设置，接地电阻      ，测量记录编号   \n未分开设置\n/\n");
    QTest::newRow("type 25") << 25 << QStringLiteral("试验合格，质量证明文件齐全\n试验不合格，质量证明文件不全\n/\n");
    QTest::newRow("type 26") << 26
                             << QStringLiteral(
                                    "功能符合设计要求，试运行记录编号  \n功能不符合设计要求，试运行记录编号\n/\n");
    QTest::newRow("type 27") << 27
                             << QStringLiteral("具备安全专用产品销售许可证，编号为  \n无安全专用产品销售许可证\n/\n");
    QTest::newRow("type 28") << 28 << QStringLiteral("连续运行满120h，符合规定\n未连续运行120h，不符合规定\n/\n");
    QTest::newRow("type 29") << 29 << QStringLiteral("重新开始计时，连续运行满120h\n未连续运行120h，不符合规定\n/\n");
    QTest::newRow("type 30") << 30
                             << QStringLiteral(
                                    "电阻值      MΩ，试验合格，报告编号 \n电阻值      MΩ，试验不合格，报告编号\n/\n");
    QTest::newRow("type 31") << 31 << QStringLiteral("√\n×\n/\n");
    QTest::newRow("type 32") << 32 << QStringLiteral("%\n/\n");
    QTest::newRow("type 33") << 33 << QStringLiteral("所查项目全部合格\n    个项目不合格\n");
    QTest::newRow("type 34") << 34 << QStringLiteral("验收合格\n验收不合格\n");
    QTest::newRow("type 0") << 0 << QString();
    QTest::newRow("negative type") << -1 << QString();
    // Type 35 has no option list, although conclusionColours expects a colour of its own for it.
    QTest::newRow("type 35") << 35 << QString();
}

void tst_Utils::conclusionOptionTexts()
{
    QFETCH(int, type);
    QFETCH(QString, options);
    QCOMPARE(conclusionOptions(type), options);
}

// Colours are compared as plain integers. 16777215 is 0xFFFFFF, white, and also serves as the
// answer for types outside the known range, such as 0, 36 and negative ones.
void tst_Utils::conclusionColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("colour");
    QTest::newRow("1") << 1 << 11327128;
    QTest::newRow("2") << 2 << 8838909;
    // addRow formats the row name from the number, so each type in the range is reported under its
    // own name if it fails.
    for (int type = 3; type <= 14; ++type)
        QTest::addRow("%d", type) << type << 16777215;
    for (int type = 15; type <= 30; ++type)
        QTest::addRow("%d", type) << type << 15973589;
    QTest::newRow("31") << 31 << 16777215;
    QTest::newRow("32") << 32 << 16777215;
    QTest::newRow("33") << 33 << 12631291;
    QTest::newRow("34") << 34 << 12631291;
    QTest::newRow("35") << 35 << 14665873;
    QTest::newRow("36") << 36 << 16777215;
    QTest::newRow("0") << 0 << 16777215;
    QTest::newRow("negative") << -5 << 16777215;
}

void tst_Utils::conclusionColours()
{
    QFETCH(int, type);
    QFETCH(int, colour);
    QCOMPARE(conclusionCellColor(type), colour);
}

// The expected path is a stem without extension: a two-digit number followed by the weather name
// itself. The number cannot be derived from the name, so each pair is listed. The numbering jumps
// from 04 to 06.
void tst_Utils::weatherIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("00") << QStringLiteral("晴") << QStringLiteral(":/res/Icons/weather/00晴");
    QTest::newRow("01") << QStringLiteral("多云") << QStringLiteral(":/res/Icons/weather/01多云");
    QTest::newRow("02") << QStringLiteral("阴") << QStringLiteral(":/res/Icons/weather/02阴");
    QTest::newRow("03") << QStringLiteral("阵雨") << QStringLiteral(":/res/Icons/weather/03阵雨");
    QTest::newRow("04") << QStringLiteral("雷阵雨") << QStringLiteral(":/res/Icons/weather/04雷阵雨");
    QTest::newRow("06") << QStringLiteral("雨夹雪") << QStringLiteral(":/res/Icons/weather/06雨夹雪");
    QTest::newRow("07") << QStringLiteral("小雨") << QStringLiteral(":/res/Icons/weather/07小雨");
    QTest::newRow("08") << QStringLiteral("中雨") << QStringLiteral(":/res/Icons/weather/08中雨");
    QTest::newRow("09") << QStringLiteral("大雨") << QStringLiteral(":/res/Icons/weather/09大雨");
    QTest::newRow("10") << QStringLiteral("暴雨") << QStringLiteral(":/res/Icons/weather/10暴雨");
    QTest::newRow("11") << QStringLiteral("大暴雨") << QStringLiteral(":/res/Icons/weather/11大暴雨");
    QTest::newRow("12") << QStringLiteral("特大暴雨") << QStringLiteral(":/res/Icons/weather/12特大暴雨");
    QTest::newRow("13") << QStringLiteral("阵雪") << QStringLiteral(":/res/Icons/weather/13阵雪");
    QTest::newRow("14") << QStringLiteral("小雪") << QStringLiteral(":/res/Icons/weather/14小雪");
    QTest::newRow("15") << QStringLiteral("中雪") << QStringLiteral(":/res/Icons/weather/15中雪");
    QTest::newRow("16") << QStringLiteral("大雪") << QStringLiteral(":/res/Icons/weather/16大雪");
    QTest::newRow("17") << QStringLiteral("暴雪") << QStringLiteral(":/res/Icons/weather/17暴雪");
    QTest::newRow("18") << QStringLiteral("雾") << QStringLiteral(":/res/Icons/weather/18雾");
    QTest::newRow("19") << QStringLiteral("冻雨") << QStringLiteral(":/res/Icons/weather/19冻雨");
    QTest::newRow("20") << QStringLiteral("沙尘暴") << QStringLiteral(":/res/Icons/weather/20沙尘暴");
    QTest::newRow("21") << QStringLiteral("小到中雨") << QStringLiteral(":/res/Icons/weather/21小到中雨");
    QTest::newRow("22") << QStringLiteral("中到大雨") << QStringLiteral(":/res/Icons/weather/22中到大雨");
    QTest::newRow("23") << QStringLiteral("大到暴雨") << QStringLiteral(":/res/Icons/weather/23大到暴雨");
    QTest::newRow("24") << QStringLiteral("暴雨到大暴雨") << QStringLiteral(":/res/Icons/weather/24暴雨到大暴雨");
    QTest::newRow("25") << QStringLiteral("大暴雨到特大暴雨")
                        << QStringLiteral(":/res/Icons/weather/25大暴雨到特大暴雨");
    QTest::newRow("26") << QStringLiteral("小到中雪") << QStringLiteral(":/res/Icons/weather/26小到中雪");
    QTest::newRow("27") << QStringLiteral("中到大雪") << QStringLiteral(":/res/Icons/weather/27中到大雪");
    QTest::newRow("28") << QStringLiteral("大到暴雪") << QStringLiteral(":/res/Icons/weather/28大到暴雪");
    QTest::newRow("29") << QStringLiteral("浮尘") << QStringLiteral(":/res/Icons/weather/29浮尘");
    QTest::newRow("30") << QStringLiteral("扬沙") << QStringLiteral(":/res/Icons/weather/30扬沙");
    QTest::newRow("31") << QStringLiteral("强沙尘暴") << QStringLiteral(":/res/Icons/weather/31强沙尘暴");
    QTest::newRow("32") << QStringLiteral("霾") << QStringLiteral(":/res/Icons/weather/32霾");
    // Names are matched exactly, without trimming; an unmatched name gives an empty path.
    QTest::newRow("trailing blank") << QStringLiteral("晴 ") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("hail has no name") << QStringLiteral("雷阵雨伴有冰雹") << QString();
}

void tst_Utils::weatherIcons()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(weatherIconPath(name), path);
    // An unknown name has no files to look for, so the row is finished after the comparison.
    if (path.isEmpty())
        return;
    // Paths starting with ":/" are found only among registered Qt resources, so this call has to
    // come before QFile::exists.
    ensureYDKResources();
    // Each stem must exist in four variants, for example 00晴.png, 00晴_mid.png, 00晴_big.png and
    // 00晴_ash.png. The message names the missing file, and the first one missing ends the row.
    for (const char *variant : {".png", "_mid.png", "_big.png", "_ash.png"})
        QVERIFY2(QFile::exists(path + QLatin1String(variant)), qPrintable(path + QLatin1String(variant)));
}

// Creates a QCoreApplication only, so tests added here cannot use widgets or pixmaps.
QTEST_GUILESS_MAIN(tst_Utils)
#include "tst_utils.moc"
