// The site setting dialog against the service double: the positions it loads, floors, simple and
// advanced segments, circled numbers and the symbol file, its modes, rows and sections, and the
// save that replaces the project's positions. A save cut short and its note are in
// tst_sitesettingnote.cpp.
#include "tst_sitesetting.h"

using namespace sitesettingtest;

void tst_SiteSetting::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    QVERIFY(m_folder.isValid());
    // The dialog takes its symbol file from the program folder, so the override points it at the
    // temporary folder that init() fills.
    platform::setProgramFolderOverride(m_folder.path());
}

void tst_SiteSetting::cleanupTestCase()
{
    platform::setProgramFolderOverride(QString());
    YDKServerManager::releaseInstance();
}

// Runs before each test function and each data row, so a symbol file written by one test is
// replaced before the next begins.
void tst_SiteSetting::init()
{
    // Symbols 1 to 20, as the shipped file begins.
    QString symbols;
    // The code points run from ① to ⑳, 20 symbols. A symbol's place in the file is its number, so
    // ③ as the third stands for 3.
    for (ushort c = 0x2460; c <= 0x2473; ++c)
        symbols += QChar(c);
    writeSymbols(QByteArray("\xEF\xBB\xBF") + symbols.toUtf8());
}

void tst_SiteSetting::cleanup()
{
    QFile::remove(m_folder.filePath(QStringLiteral("SpecialSymbols.ini")));
}

void tst_SiteSetting::writeSymbols(const QByteArray &bytes)
{
    // The file closes when this object goes out of scope, so its bytes are written out before the
    // caller opens a dialog.
    QFile file(m_folder.filePath(QStringLiteral("SpecialSymbols.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Separates cases that all bring no element name: a reply without entries or a failed request
// yields the four defaults, while a reply whose entries are of another kind yields an empty table.
void tst_SiteSetting::loadsInReplyOrderWithDefaults_data()
{
    QTest::addColumn<QByteArray>("floorReply");
    QTest::addColumn<QByteArray>("elementReply");
    QTest::addColumn<QStringList>("floors");
    QTest::addColumn<QStringList>("elements");
    const QByteArray none = positionsReply({});
    QTest::newRow("nothing stored: element defaults")
        << none << none << QStringList() << QStringList({"柱", "梁", "板", "基础"});
    QTest::newRow("reply order kept, other kinds skipped")
        << positionsReply({{"floor", "a"}, {"element", "x"}, {"floor", "b"}, {"floor", "c"}})
        << positionsReply({{"element", "梁"}, {"element", "柱"}}) << QStringList({"a", "b", "c"})
        << QStringList({"梁", "柱"});
    QTest::newRow("failed element request: defaults")
        << positionsReply({{"floor", "1层"}}) << QByteArray("busy") << QStringList({"1层"})
        << QStringList({"柱", "梁", "板", "基础"});
    QTest::newRow("element reply of another kind only: empty")
        << none << positionsReply({{"floor", "1层"}}) << QStringList() << QStringList();
}

void tst_SiteSetting::loadsInReplyOrderWithDefaults()
{
    QFETCH(QByteArray, floorReply);
    QFETCH(QByteArray, elementReply);
    QFETCH(QStringList, floors);
    QFETCH(QStringList, elements);
    m_double.document().setHandler(kPositionPath, [&](const DocumentCall &call) {
        const QString kind = call.request.queryValue(QStringLiteral("cj"));
        if (kind == QLatin1String("floor"))
            return DoubleHttpResponse::withBody(floorReply);
        if (kind == QLatin1String("pipeline"))
            return DoubleHttpResponse::withBody(positionsReply({{"pipeline", "1轴"}, {"pipeline", "2轴"}}));
        if (elementReply == "busy")
            return DoubleHttpResponse::withBody("busy", 500);
        return DoubleHttpResponse::withBody(elementReply);
    });
    m_double.document().clearCalls();
    YDKSiteSettingFrm dialog;
    dialog.setProjectId(QStringLiteral("proj-7"));
    dialog.loadPositions();
    const YDKSiteSettingForm &form = dialog.form();

    QCOMPARE(m_double.document().calls().size(), 3);
    QCOMPARE(m_double.document().calls().at(0).request.queryValue(QStringLiteral("cj")), QStringLiteral("floor"));
    QCOMPARE(rowsOf(form.floorTable), floors);
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"1轴", "2轴"}));
    QCOMPARE(rowsOf(form.elementTable), elements);
    QCOMPARE(form.floorTable->columnWidth(0), 300);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("常用部位设置"));
    QCOMPARE(form.underFloorSpinBox->value(), 12);
    QCOMPARE(form.overFloorSpinBox->value(), 5);
    QCOMPARE(form.axisCountEdit->text(), QStringLiteral("12"));
    QCOMPARE(form.pipeLineSpinBox->value(), 12);
    QCOMPARE(form.divisionEdit->toolTip(), QStringLiteral("用逗号或空格隔开"));
    // A new dialog starts in the direct modes for floors and segments, so both generators and
    // their fields must be disabled.
    QVERIFY(form.directFloorRadioButton->isChecked());
    QVERIFY(form.directPipLineRadioButton->isChecked());
    QCOMPARE(form.pipeLinePages->currentWidget(), form.simplePage);
    QVERIFY(!form.pipeLineSpinBox->isEnabled());
    QVERIFY(!form.simpleStyleEdit->isEnabled());
    QVERIFY(!form.pipLineSimpleNumCombb->isEnabled());
    QVERIFY(!form.pipeLineButton->isEnabled());
    // The direct floor mode leaves the floor generator off.
    QVERIFY(!form.floorButton->isEnabled());
    QVERIFY(!form.floorSortComboBox->isEnabled());
    for (auto *box : {form.floorNumComboBox, form.pipLineSimpleNumCombb, form.pipeAdComboBox})
        QCOMPARE(box->currentText(), QStringLiteral("小写"));
    QCOMPARE(form.underFloorComboBox->currentText(), QStringLiteral("地下X层"));
}

void tst_SiteSetting::floors_data()
{
    QTest::addColumn<int>("under");
    QTest::addColumn<int>("above");
    QTest::addColumn<QString>("aboveStyle");
    QTest::addColumn<QString>("underStyle");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("names");
    // Low to high starts with the deepest floor: 2 below and 3 above give 地下2层, 地下1层, 1层, 2层, 3层,
    // with no floor 0 between them. High to low is the exact reverse.
    QTest::newRow("low to high") << 2 << 3 << "X层"
                                 << "地下X层"
                                 << "小写"
                                 << "从低到高" << QStringList({"地下2层", "地下1层", "1层", "2层", "3层"});
    QTest::newRow("high to low") << 2 << 3 << "X层"
                                 << "地下X层"
                                 << "小写"
                                 << "从高到低" << QStringList({"3层", "2层", "1层", "地下1层", "地下2层"});
    // The style -X层 gives different characters by order: with the deepest floor first the sign
    // becomes an em dash, in the other order it remains a hyphen. Treating the two alike would
    // break one of these rows.
    QTest::newRow("dash low to high is an em dash") << 2 << 1 << "X层"
                                                    << "-X层"
                                                    << "小写"
                                                    << "从低到高" << QStringList({"—2层", "—1层", "1层"});
    QTest::newRow("dash high to low is a hyphen") << 2 << 1 << "X层"
                                                  << "-X层"
                                                  << "小写"
                                                  << "从高到低" << QStringList({"1层", "-1层", "-2层"});
    QTest::newRow("no floors") << 0 << 0 << "X层"
                               << "地下X层"
                               << "小写"
                               << "从低到高" << QStringList();
    // Numerals past ten: 12 is 十二 and 10 is 十, without a leading 一. No floor above ground is asked
    // for, so the style X层 has no part in the result.
    QTest::newRow("upper case, twelve below")
        << 12 << 0 << "X层"
        << "地下X层"
        << "大写"
        << "从低到高"
        << QStringList({"地下十二层", "地下十一层", "地下十层", "地下九层", "地下八层", "地下七层", "地下六层",
               "地下五层", "地下四层", "地下三层", "地下二层", "地下一层"});
    QTest::newRow("minus style, numbered above") << 2 << 2 << "第X层"
                                                 << "负X层"
                                                 << "小写"
                                                 << "从高到低" << QStringList({"第2层", "第1层", "负1层", "负2层"});
    QTest::newRow("upper case above") << 0 << 2 << "第X层"
                                      << "负X层"
                                      << "大写"
                                      << "从低到高" << QStringList({"第一层", "第二层"});
}

void tst_SiteSetting::floors()
{
    QFETCH(int, under);
    QFETCH(int, above);
    QFETCH(QString, aboveStyle);
    QFETCH(QString, underStyle);
    QFETCH(QString, numbers);
    QFETCH(QString, order);
    QFETCH(QStringList, names);
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    form.smartFloorRadioButton->click();
    QVERIFY(form.floorButton->isEnabled());
    // Typed rows go too.
    setRows(form.floorTable, {"手写"});
    form.underFloorSpinBox->setValue(above); // labelled "地上层数："
    form.overFloorSpinBox->setValue(under);
    // The names of the combo boxes match their use, unlike those of the two spin boxes above:
    // underFloorSpinBox gets the count above ground, but underFloorComboBox gets the style for
    // floors below it.
    choose(form.overFloorComboBox, aboveStyle);
    choose(form.underFloorComboBox, underStyle);
    choose(form.floorNumComboBox, numbers);
    choose(form.floorSortComboBox, order);
    // Generation replaces the table's contents, so the typed row is gone even when both counts are
    // 0 and the result is empty.
    form.floorButton->click();
    QCOMPARE(rowsOf(form.floorTable), names);
}

void tst_SiteSetting::simpleSegments_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("dialogParent");
    QTest::newRow("digits") << 3 << "?轴"
                            << "小写" << QStringList({"1轴", "2轴", "3轴"}) << "" << false;
    QTest::newRow("numerals") << 3 << "?轴"
                              << "大写" << QStringList({"一轴", "二轴", "三轴"}) << "" << false;
    // The style must contain a ?, yet the number takes the place of the first character. In " ?轴"
    // that is the blank, which leaves the ? standing: 1?轴, 2?轴.
    QTest::newRow("leading blank: the blank is what goes") << 2 << " ?轴"
                                                           << "小写" << QStringList({"1?轴", "2?轴"}) << "" << false;
    // A refused style still empties the table. This message has the dialog as its parent while the
    // one about digits has none, which the last column records.
    QTest::newRow("no question mark") << 3 << "轴"
                                      << "小写" << QStringList() << "没有检测到?" << true;
    QTest::newRow("digit in the style") << 3 << "?第1段"
                                        << "小写" << QStringList() << "样式不能有数字" << false;
    // A count of 0 is accepted: the table is emptied without a message.
    QTest::newRow("count 0") << 0 << "?轴"
                             << "小写" << QStringList() << "" << false;
}

void tst_SiteSetting::simpleSegments()
{
    QFETCH(int, count);
    QFETCH(QString, style);
    QFETCH(QString, numbers);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    QFETCH(bool, dialogParent);
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    form.simplePipLineRadioButton->click();
    // Put in after the mode switch and expected to be gone in every data row, including those that
    // end in a message.
    setRows(form.pipeLineTable, {"旧"});
    form.pipeLineSpinBox->setValue(count);
    form.simpleStyleEdit->setText(style);
    choose(form.pipLineSimpleNumCombb, numbers);
    YDKMessageBoxScript script;
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), names);
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList(message));
    if (!message.isEmpty())
        QCOMPARE(script.shown().at(0).parent, dialogParent ? static_cast<QWidget *>(&dialog) : nullptr);
}

// Points are the last axes of ranges. A range begins one after the previous end, and the rest up
// to the axis count forms the final one: with 12 axes, 4,8 gives 1-4, 5-8 and 9-12. Points may be
// unsorted and are separated by a blank, a comma or a full-width comma. Without points the axes
// are listed singly.
void tst_SiteSetting::advancedSegments_data()
{
    QTest::addColumn<QString>("axes");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    const QStringList oneToTwelve {
        "1轴", "2轴", "3轴", "4轴", "5轴", "6轴", "7轴", "8轴", "9轴", "10轴", "11轴", "12轴"};
    QTest::newRow("no points: single") << "12"
                                       << ""
                                       << "?-?轴"
                                       << "小写"
                                       << "" << oneToTwelve << "";
    QTest::newRow("4,8") << "12"
                         << "4,8"
                         << "?-?轴"
                         << "小写"
                         << "" << QStringList({"1-4轴", "5-8轴", "9-12轴"}) << "";
    QTest::newRow("blank, unsorted") << "12"
                                     << "8 4"
                                     << "?-?轴"
                                     << "小写"
                                     << "" << QStringList({"1-4轴", "5-8轴", "9-12轴"}) << "";
    QTest::newRow("full-width comma") << "12"
                                      << "4，8"
                                      << "?-?轴"
                                      << "小写"
                                      << "" << QStringList({"1-4轴", "5-8轴", "9-12轴"}) << "";
    // The points are ordered as numbers: 2 comes before 10, where an order by text would put 10
    // first.
    QTest::newRow("10,2") << "12"
                          << "10,2"
                          << "?-?轴"
                          << "小写"
                          << "" << QStringList({"1-2轴", "3-10轴", "11-12轴"}) << "";
    QTest::newRow("15 beyond the axes dropped") << "12"
                                                << "15,3"
                                                << "?-?轴"
                                                << "小写"
                                                << "" << QStringList({"1-3轴", "4-12轴"}) << "";
    QTest::newRow("one point") << "12"
                               << "5"
                               << "?-?轴"
                               << "小写"
                               << "" << QStringList({"1-5轴", "6-12轴"}) << "";
    // A lone point on the first axis, like one on the last axis in the next row, does not divide
    // the axes. The result is the list of twelve single axes.
    QTest::newRow("point 1: single") << "12"
                                     << "1"
                                     << "?-?轴"
                                     << "小写"
                                     << "" << oneToTwelve << "";
    QTest::newRow("point 12: single") << "12"
                                      << "12"
                                      << "?-?轴"
                                      << "小写"
                                      << "" << oneToTwelve << "";
    QTest::newRow("letter: one part of value 0") << "12"
                                                 << "a"
                                                 << "?-?轴"
                                                 << "小写"
                                                 << "" << oneToTwelve << "";
    // Not the same as an empty field: there is text but it holds no part, so the result is one
    // range, 1-12, instead of twelve single axes.
    QTest::newRow("only a separator: one range") << "12"
                                                 << ","
                                                 << "?-?轴"
                                                 << "小写"
                                                 << "" << QStringList({"1-12轴"}) << "";
    QTest::newRow("numerals") << "12"
                              << "4,8"
                              << "?-?轴"
                              << "大写"
                              << "" << QStringList({"一-四轴", "五-八轴", "九-十二轴"}) << "";
    // The end is copied from the text while the next start is calculated: 04 stays 04 in 1-04轴,
    // and the following range begins at 4 + 1 = 5.
    QTest::newRow("end as typed") << "12"
                                  << "04,8"
                                  << "?-?轴"
                                  << "小写"
                                  << "" << QStringList({"1-04轴", "5-8轴", "9-12轴"}) << "";
    QTest::newRow("suffix") << "6"
                            << "3"
                            << "?-?轴"
                            << "小写"
                            << "段" << QStringList({"1-3轴段", "4-6轴段"}) << "";
    // Text before the marks is lost: A?-?轴 gives 1-3轴, without the A.
    QTest::newRow("word before the marks") << "6"
                                           << "3"
                                           << "A?-?轴"
                                           << "小写"
                                           << "" << QStringList({"1-3轴", "4-6轴"}) << "";
    // After the first 5, the second would begin a range at 6 and end it at 5. The repeat is
    // ignored, and 6-12 follows.
    QTest::newRow("repeated point: no backward range") << "12"
                                                       << "5,5"
                                                       << "?-?轴"
                                                       << "小写"
                                                       << "" << QStringList({"1-5轴", "6-12轴"}) << "";
    // Another range after 12 would start at 13. With 4 also given, the 12 merely ends the last
    // range; on its own, as in an earlier row, it yields single axes.
    QTest::newRow("point at the last axis: no backward range") << "12"
                                                               << "4,12"
                                                               << "?-?轴"
                                                               << "小写"
                                                               << "" << QStringList({"1-4轴", "5-12轴"}) << "";
    QTest::newRow("no axes: nothing") << "0"
                                      << ""
                                      << "?-?轴"
                                      << "小写"
                                      << "" << QStringList() << "";
    // Text that is no number acts like 0 axes: the table is emptied and no message appears.
    QTest::newRow("axes not a number: nothing") << "x"
                                                << "4,8"
                                                << "?-?轴"
                                                << "小写"
                                                << "" << QStringList() << "";
    QTest::newRow("no marks") << "12"
                              << ""
                              << "?轴"
                              << "小写"
                              << "" << QStringList() << "没有检测到?-?";
    // The digit stands after ?-?, so the marks are found and the check for digits is what refuses
    // the style.
    QTest::newRow("digit after the marks") << "12"
                                           << ""
                                           << "?-?1轴"
                                           << "小写"
                                           << "" << QStringList() << "样式不能有数字";
}

void tst_SiteSetting::advancedSegments()
{
    QFETCH(QString, axes);
    QFETCH(QString, points);
    QFETCH(QString, style);
    QFETCH(QString, numbers);
    QFETCH(QString, suffix);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    form.advancedPipLineRadioButton->click();
    QCOMPARE(form.pipeLinePages->currentWidget(), form.advancedPage);
    setRows(form.pipeLineTable, {"旧"});
    form.axisCountEdit->setText(axes);
    form.divisionEdit->setText(points);
    form.advancedStyleEdit->setText(style);
    form.suffixEdit->setText(suffix);
    choose(form.pipeAdComboBox, numbers);
    YDKMessageBoxScript script;
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), names);
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList(message));
}

void tst_SiteSetting::circledNumbers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("circled");
    QTest::addColumn<QString>("back");
    QTest::newRow("range") << "1-4轴"
                           << "①-④轴"
                           << "1-4轴";
    QTest::newRow("tilde range") << "1~4轴"
                                 << "①~④轴"
                                 << "1~4轴";
    QTest::newRow("single") << "3轴"
                            << "③轴"
                            << "3轴";
    QTest::newRow("two digits") << "1-12轴"
                                << "①-⑫轴"
                                << "1-12轴";
    // Without - or ~ in the name one run of digits is converted, the first, so 2层3 keeps its 3.
    QTest::newRow("no interval: first run only") << "2层3"
                                                 << "②层3"
                                                 << "2层3";
    // There is no symbol for 0, so that side keeps its digit while 5 becomes ⑤. The way back
    // leaves such a mixed name as it is, so it ends as 0-⑤轴 and not as 0-5轴.
    QTest::newRow("out of range keeps digits") << "0-5轴"
                                               << "0-⑤轴"
                                               << "0-⑤轴";
    // init() writes 20 symbols, so 21 finds none and the name is unchanged in both directions.
    QTest::newRow("beyond the file's symbols keeps digits") << "21轴"
                                                            << "21轴"
                                                            << "21轴";
    QTest::newRow("no digits") << "轴"
                               << "轴"
                               << "轴";
}

void tst_SiteSetting::circledNumbers()
{
    QFETCH(QString, name);
    QFETCH(QString, circled);
    QFETCH(QString, back);
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    form.simplePipLineRadioButton->click();
    setRows(form.pipeLineTable, {name});
    // The first click converts the rows already in the table and the second converts them back. No
    // generation is involved, so this also covers names typed by hand.
    form.autoCircleCheckBox->click();
    QVERIFY(form.autoCircleCheckBox->isChecked());
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList(circled));
    form.autoCircleCheckBox->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList(back));
}

// The same five symbols in several encodings. The filled files must turn 3 into their third
// symbol, ③, and leave the box on.
void tst_SiteSetting::symbolFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("circled");
    QTest::addColumn<bool>("checked");
    const QString symbols = QStringLiteral("①②③④⑤");
    QTextCodec *utf16 = QTextCodec::codecForName("UTF-16LE");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + symbols.toUtf8() << "③轴" << true;
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE") + utf16->fromUnicode(symbols) << "③轴" << true;
    // The break comes after the second symbol. If its two characters counted as symbols, 3 would
    // get the carriage return instead of ③.
    QTest::newRow("UTF-8 without BOM, line break")
        << symbols.left(2).toUtf8() + "\r\n" + symbols.mid(2).toUtf8() << "③轴" << true;
    QTest::newRow("GBK") << QTextCodec::codecForName("GBK")->fromUnicode(symbols) << "③轴" << true;
    // Without symbols there is nothing to convert with: the row stays 3轴 and the box goes back to
    // off.
    QTest::newRow("empty file: box off") << QByteArray() << "3轴" << false;
}

void tst_SiteSetting::symbolFileEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, circled);
    QFETCH(bool, checked);
    // Overwrites the file init() made. It is done before the dialog exists, so the result does not
    // depend on when the dialog reads the file.
    writeSymbols(bytes);
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    form.simplePipLineRadioButton->click();
    setRows(form.pipeLineTable, {"3轴"});
    form.autoCircleCheckBox->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList(circled));
    QCOMPARE(form.autoCircleCheckBox->isChecked(), checked);
}

// One dialog runs through the whole sequence, so a step depends on the box, the table and the
// interval style left by the one before. Reordering the steps changes the expected values.
void tst_SiteSetting::circleStepAndInterval()
{
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    QCheckBox *box = form.autoCircleCheckBox;

    // On an empty table a click leaves the box as it was.
    form.simplePipLineRadioButton->click();
    box->click();
    QVERIFY(!box->isChecked());

    // A generation of no segments turns the box round.
    form.pipeLineSpinBox->setValue(0);
    // setChecked() does not emit clicked(), so the box can be on over an empty table. Two empty
    // generations then turn it off and on again, which leaves it on for the circled rows below.
    box->setChecked(true);
    form.pipeLineButton->click();
    QVERIFY(!box->isChecked());
    form.pipeLineButton->click();
    QVERIFY(box->isChecked());

    // Generation circles at once; numerals are never circled.
    form.pipeLineSpinBox->setValue(2);
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"①轴", "②轴"}));
    choose(form.pipLineSimpleNumCombb, QStringLiteral("大写"));
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"一轴", "二轴"}));
    box->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"一轴", "二轴"}));

    // Advanced ranges, circled, then the interval style, then back to digits.
    form.advancedPipLineRadioButton->click();
    // Entering the advanced mode must leave the box off, so it is switched on again before
    // generating. With 8 axes, an end at 4 gives 1-4 and 5-8, circled on both sides.
    QVERIFY(!box->isChecked());
    form.axisCountEdit->setText(QStringLiteral("8"));
    form.divisionEdit->setText(QStringLiteral("4"));
    box->setChecked(true);
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"①-④轴", "⑤-⑧轴"}));
    // Choosing an interval style rewrites the rows in place, with no new generation, and leaves
    // the circled numbers alone.
    choose(form.intervalChatcomboBox, QStringLiteral("~"));
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"①~④轴", "⑤~⑧轴"}));
    box->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"1~4轴", "5~8轴"}));
    // A new generation takes the chosen interval style.
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"1~4轴", "5~8轴"}));
    choose(form.intervalChatcomboBox, QStringLiteral("-"));
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList({"1-4轴", "5-8轴"}));

    // An error still runs the interval step on the emptied table, and circles nothing.
    form.advancedStyleEdit->setText(QStringLiteral("轴"));
    YDKMessageBoxScript script;
    form.pipeLineButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList());
    // The box was off before this generation, and the table emptied by the refusal does not turn
    // it round, unlike the accepted count of 0 above.
    QVERIFY(!box->isChecked());
}

// The rule under test is that moving between simple and advanced empties the segment table, while
// a detour through direct mode and back to the same generator keeps the rows.
void tst_SiteSetting::modeSwitches()
{
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    const QStringList rows {"1轴", "2轴"};
    form.simplePipLineRadioButton->click();
    setRows(form.pipeLineTable, rows);
    form.autoCircleCheckBox->setChecked(true);
    form.directPipLineRadioButton->click();
    QVERIFY(!form.pipeLineButton->isEnabled());
    QVERIFY(!form.pipeLineSpinBox->isEnabled());
    QCOMPARE(form.pipeLinePages->currentWidget(), form.simplePage);
    QCOMPARE(rowsOf(form.pipeLineTable), rows);
    QVERIFY(form.autoCircleCheckBox->isChecked());
    form.simplePipLineRadioButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), rows);
    // The rows outlive the round trip through direct mode, but the return to simple mode switches
    // the circle box off without changing them.
    QVERIFY(!form.autoCircleCheckBox->isChecked());
    QVERIFY(form.pipeLineSpinBox->isEnabled());
    form.advancedPipLineRadioButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList());
    setRows(form.pipeLineTable, rows);
    form.directPipLineRadioButton->click();
    form.advancedPipLineRadioButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), rows);
    form.simplePipLineRadioButton->click();
    QCOMPARE(rowsOf(form.pipeLineTable), QStringList());

    // Floor modes switch the generator controls.
    form.smartFloorRadioButton->click();
    QVERIFY(form.underFloorSpinBox->isEnabled());
    form.directFloorRadioButton->click();
    QVERIFY(!form.underFloorSpinBox->isEnabled());
    QCOMPARE(form.floorTable->editTriggers(), QAbstractItemView::DoubleClicked);
}

void tst_SiteSetting::rowButtons()
{
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    QTableWidget *table = form.elementTable;
    setRows(table, {"a", "b", "c", "d", "e"});
    form.elementAddButton->click();
    QCOMPARE(rowsOf(table), QStringList({"a", "b", "c", "d", "e", ""}));
    QCOMPARE(rowsOf(form.floorTable), QStringList());

    // Selected from the bottom up or not, exactly the selected rows go.
    table->clearSelection();
    // The rows are selected out of order, which shows whether removal copes with shifting indices.
    // Taking 3, 0 and 4 one after another as they stand would remove d and a, then find index 4
    // past the end and leave e in the table.
    for (int row : {3, 0, 4})
        table->selectionModel()->select(table->model()->index(row, 0), QItemSelectionModel::Select);
    form.elementDelButton->click();
    QCOMPARE(rowsOf(table), QStringList({"b", "c", ""}));

    form.elementClearButton->click();
    QCOMPARE(table->rowCount(), 0);
}

void tst_SiteSetting::collapsingSections()
{
    YDKSiteSettingFrm dialog;
    dialog.resize(560, 780);
    const int height = dialog.height();
    QSignalSpy heights(&dialog, &YDKSiteSettingFrm::updateDialogHeight);
    dialog.form().pipeLineCollapseBox->click();
    dialog.form().elementCollapseBox->click();
    // A section accounts for 150 px of the dialog's height, so two collapsed sections take away
    // 300.
    QCOMPARE(dialog.height(), height - 300);
    // isHidden() is asked because the dialog is not shown in this test, and isVisible() would be
    // false whether the section is collapsed or not.
    QVERIFY(dialog.form().pipeLineGroupBox->isHidden());
    QVERIFY(dialog.form().elementGroupBox->isHidden());
    QCOMPARE(heights.count(), 2);
    // The signal carries an amount and a direction: -1 when a section collapses and 1 when it
    // opens again.
    QCOMPARE(heights.at(0), QVariantList({150, -1}));
    QCOMPARE(heights.at(1), QVariantList({150, -1}));
    dialog.form().elementCollapseBox->click();
    QCOMPARE(dialog.height(), height - 150);
    QVERIFY(!dialog.form().elementGroupBox->isHidden());
    QCOMPARE(heights.at(2), QVariantList({150, 1}));
}

void tst_SiteSetting::specialCharacters()
{
    YDKSiteSettingFrm dialog;
    const YDKSiteSettingForm &form = dialog.form();
    setRows(form.floorTable, {"1层"});
    setRows(form.elementTable, {"柱"});

    // No table has had focus.
    dialog.insertSpeChar(QStringLiteral("★"));
    QCOMPARE(rowsOf(form.floorTable), QStringList({"1层"}));

    QFocusEvent focusIn(QEvent::FocusIn);
    // The focus event is sent straight to the table, so the dialog learns which table receives the
    // characters without a window being shown.
    QCoreApplication::sendEvent(form.elementTable, &focusIn);
    // Clears the current cell. With a table known but no cell chosen, the insertion does nothing.
    form.elementTable->setCurrentCell(-1, -1);
    dialog.insertSpeChar(QStringLiteral("★"));
    QCOMPARE(rowsOf(form.elementTable), QStringList({"柱"}));
    form.elementTable->setCurrentCell(0, 0);
    dialog.insertSpeChar(QStringLiteral("★"));
    QCOMPARE(rowsOf(form.elementTable), QStringList({"柱★"}));

    // The picker opens on its own and holds the button off until it closes.
    form.speCharButton->click();
    // click() has returned while the picker is still open, so the picker does not block its
    // caller. The disabled button prevents a second one from being opened meanwhile.
    QVERIFY(!form.speCharButton->isEnabled());
    auto *picker = dialog.findChild<YDKSpecialCharDlg *>();
    QVERIFY(picker);
    picker->closeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(form.speCharButton->isEnabled(), 10000);
    QVERIFY(!dialog.findChild<YDKSpecialCharDlg *>());
    // Left open, it goes with the dialog without writing to a form already gone.
    form.speCharButton->click();
    QVERIFY(dialog.findChild<YDKSpecialCharDlg *>());
}

void tst_SiteSetting::savingReplacesAllPositions()
{
    // The store answers the requests from here on, so what one dialog saves can be inspected
    // directly and is loaded by the next dialog.
    DocumentStore store;
    DocumentStore::Project project;
    project.id = QStringLiteral("proj-save");
    store.addProject(project);
    store.install(m_double.document());
    auto createdJson = [this] {
        QStringList texts;
        for (const DocumentCall &call : m_double.document().calls()) {
            if (call.request.path.endsWith("/createPosition"))
                texts << call.request.formValue(QStringLiteral("json"));
        }
        return texts;
    };
    auto savedNames = [&store](const QString &kind) {
        QStringList names;
        for (const QJsonObject &position : store.commonPositions(QStringLiteral("proj-save"))) {
            if (position.value(QLatin1String("floor")).toString() == kind)
                names << position.value(QLatin1String("name")).toString();
        }
        return names;
    };

    {
        YDKSiteSettingFrm dialog;
        dialog.setProjectId(QStringLiteral("proj-save"));
        dialog.loadPositions();
        const YDKSiteSettingForm &form = dialog.form();
        // The third name holds a quote and a backslash. They have to be escaped in the JSON that
        // is sent and come back unchanged when the positions are loaded again.
        setRows(form.floorTable, {"a", "b", "名\"1\\"});
        setRows(form.pipeLineTable, {"1轴"});
        // QTableWidget gives a null item for such a row. The save must pass over it: the creations
        // expected below end with the four default element names.
        form.elementTable->insertRow(form.elementTable->rowCount()); // a row without an item
        QSignalSpy updated(&dialog, &YDKSiteSettingFrm::updateChoseCombo);
        QSignalSpy closed(&dialog, &YDKSiteSettingFrm::closeWidget);
        // Drops the requests of loadPositions() from the record, so the paths and creations
        // checked below belong to the save.
        m_double.document().clearCalls();
        YDKMessageBoxScript script;
        form.okButton->click();

        QVERIFY(script.texts().isEmpty());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(closed.count(), 1);
        // The stored list is read (to be put back after a refusal), then replaced.
        QStringList paths;
        for (const DocumentCall &call : m_double.document().calls())
            paths << QString::fromUtf8(call.request.path.mid(call.request.path.lastIndexOf('/') + 1));
        // Three reads come before the deletion, because afterwards the old list could no longer be
        // fetched. The last part of the path is compared, so delPosition/all appears as all. The
        // remaining creations are checked by their JSON below.
        QCOMPARE(paths.mid(0, 5), QStringList({"getPosition", "getPosition", "getPosition", "all", "createPosition"}));
        // Three floors, one segment and four elements make 8 creations, in the order of the tables
        // and of their rows. The strings are compared whole, so key order, spacing and "false" as
        // text count too.
        QCOMPARE(createdJson(),
            QStringList({R"({"floor":"floor","isParent":"false","name":"a"})",
                R"({"floor":"floor","isParent":"false","name":"b"})",
                R"({"floor":"floor","isParent":"false","name":"名\"1\\"})",
                R"({"floor":"pipeline","isParent":"false","name":"1轴"})",
                R"({"floor":"element","isParent":"false","name":"柱"})",
                R"({"floor":"element","isParent":"false","name":"梁"})",
                R"({"floor":"element","isParent":"false","name":"板"})",
                R"({"floor":"element","isParent":"false","name":"基础"})"}));
    }
    QCOMPARE(savedNames(QStringLiteral("floor")), QStringList({"a", "b", "名\"1\\"}));

    // Opening and saving again keeps the stored order.
    {
        YDKSiteSettingFrm dialog;
        dialog.setProjectId(QStringLiteral("proj-save"));
        dialog.loadPositions();
        QCOMPARE(rowsOf(dialog.form().floorTable), QStringList({"a", "b", "名\"1\\"}));
        QCOMPARE(rowsOf(dialog.form().elementTable), QStringList({"柱", "梁", "板", "基础"}));
        // Nothing is edited between loading and saving, so the same lists are deleted and created
        // again. The element names come from the store this time and not from the defaults.
        dialog.form().okButton->click();
    }
    QCOMPARE(savedNames(QStringLiteral("floor")), QStringList({"a", "b", "名\"1\\"}));
    QCOMPARE(savedNames(QStringLiteral("element")), QStringList({"柱", "梁", "板", "基础"}));
}

void tst_SiteSetting::savingFailureIsShown_data()
{
    QTest::addColumn<QStringList>("floors");
    QTest::addColumn<QByteArray>("deleteReply");
    QTest::addColumn<QStringList>("stored");
    // Counts the createPosition requests of the save, including those that put old entries back.
    // For the floors 1层, empty and 2层 that is 3: 1层 is accepted, the empty name is refused, and 旧
    // is created again. 2层 is not sent after the refusal.
    QTest::addColumn<int>("creations");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("updates");
    // The service refuses a position without a name: the old list is put back, the tables stay.
    QTest::newRow("one creation refused") << QStringList({"1层", "", "2层"}) << QByteArray() << QStringList({"旧"}) << 3
                                          << "部位“”未能保存，已恢复原有部位，请检查后重试" << 0;
    // The deletion is refused before anything is created, so there is nothing to put back and 旧
    // must simply still be stored.
    QTest::newRow("delete refused: nothing sent, nothing lost")
        << QStringList({"1层"}) << QByteArray(R"({"state":"500"})") << QStringList({"旧"}) << 0
        << "常用部位保存失败，原有部位未能清除，请重试" << 0;
    // A reply that cannot be read is treated like a refusal, and no creation follows a deletion
    // that was not confirmed.
    QTest::newRow("delete unreadable") << QStringList({"1层"}) << QByteArray("<html>") << QStringList({"旧"}) << 0
                                       << "常用部位保存失败，原有部位未能清除，请重试" << 0;
}

void tst_SiteSetting::savingFailureIsShown()
{
    QFETCH(QStringList, floors);
    QFETCH(QByteArray, deleteReply);
    QFETCH(QStringList, stored);
    QFETCH(int, creations);
    QFETCH(QString, message);
    QFETCH(int, updates);
    DocumentStore store;
    DocumentStore::Project project;
    project.id = QStringLiteral("proj-fail");
    store.addProject(project);
    store.install(m_double.document());
    // Something stored before.
    QVERIFY(!YDKServerManager::instance()
                 ->createPositions(QStringLiteral("proj-fail"), R"({"floor":"floor","isParent":"false","name":"旧"})")
                 .isEmpty());
    // Replaces the store's answer to the deletion request. The data row without a reply leaves the
    // store to carry the deletion out.
    if (!deleteReply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/delPosition/all"), deleteReply);

    YDKSiteSettingFrm dialog;
    dialog.setProjectId(QStringLiteral("proj-fail"));
    const YDKSiteSettingForm &form = dialog.form();
    // The rows are set without loading first, so 旧 is not in the table. When the store deletes it
    // and it is stored again afterwards, the dialog must have read it from the service during the
    // save.
    setRows(form.floorTable, floors);
    QSignalSpy updated(&dialog, &YDKSiteSettingFrm::updateChoseCombo);
    QSignalSpy closed(&dialog, &YDKSiteSettingFrm::closeWidget);
    // Keeps the creation of 旧 above out of the count.
    m_double.document().clearCalls();
    YDKMessageBoxScript script;
    form.okButton->click();

    int created = 0;
    for (const DocumentCall &call : m_double.document().calls())
        created += call.request.path.endsWith("/createPosition") ? 1 : 0;
    QCOMPARE(created, creations);
    QCOMPARE(script.texts(), QStringList(message));
    QCOMPARE(script.shown().at(0).parent, static_cast<QWidget *>(&dialog));
    QCOMPARE(updated.count(), updates);
    QCOMPARE(closed.count(), 0); // the tables stay for another try
    QCOMPARE(rowsOf(form.floorTable), floors);
    QStringList names;
    for (const QJsonObject &position : store.commonPositions(QStringLiteral("proj-fail")))
        names << position.value(QLatin1String("name")).toString();
    // The whole list is compared, so no new floor may remain beside the old name, not even 1层,
    // which was accepted before the refusal.
    QCOMPARE(names, stored);
    // Nothing is left to finish at the next opening.
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(QStringLiteral("proj-fail"))));
}

QTEST_MAIN(tst_SiteSetting)
