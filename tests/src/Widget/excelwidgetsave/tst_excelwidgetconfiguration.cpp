// A configuration that cannot be written (out of memory) or read (refused as it is read): the
// saves fail or go on as the user is told, and nothing typed or stored is lost.
#include "tst_excelwidgetsave.h"

void tst_ExcelWidgetSave::outOfMemoryIsAFailedSave_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("save") << "save";
    QTest::newRow("close button") << "close button";
    QTest::newRow("final upload") << "final upload";
}

// Writing the configuration runs out of memory: the save fails as any failed save does (its box,
// the close roads' question), the table and its queue copy stay as they were, the program goes
// on, and neither that tab's edits nor another tab's are lost.
void tst_ExcelWidgetSave::outOfMemoryIsAFailedSave()
{
    QFETCH(QString, road);
    QAxWidget *other = openEdited(QStringLiteral("t2"), QStringLiteral("另一张"));
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("内存不足前"));
    QVERIFY(other && ocx);
    YDKExcelWidget *w = container();
    w->setCurrentIndex(w->findTab(edited("t1")));
    const QByteArray before = contents(edited("t1"));
    const QByteArray otherBefore = contents(edited("t2"));
    int pieces = 0;
    RVNXMLWriter::setPieceHook([&pieces] {
        ++pieces;
        throw std::bad_alloc();
    });
    auto unhook = qScopeGuard([] { RVNXMLWriter::setPieceHook({}); });
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes({QMessageBox::Cancel});
    if (road == "save")
        QCOMPARE(w->saveTab(w->findTab(edited("t1")), false), 0);
    else if (road == "close button")
        w->tabCloseRequested(w->findTab(edited("t1")));
    else
        QVERIFY(!w->uploadCurrentFile());
    QVERIFY(pieces > 0);
    QCOMPARE(boxes.texts(),
        QStringList {road == "save"      ? kSaveFailed
                : road == "final upload" ? kSaveChoice + QStringLiteral("\nt2\nt1")
                                         : kSaveChoice});
    QCOMPARE(contents(edited("t1")), before);
    QVERIFY(!QFile::exists(cached("t1")));
    QCOMPARE(m_double.document().calls().size(), 0);
    QCOMPARE(w->tabWidget()->count(), 2);
    for (const YDKExcelTabInfo &info : w->getTabInfoList())
        QVERIFY(info.modified);

    // Memory back: both tables save with everything typed into them.
    unhook.dismiss();
    RVNXMLWriter::setPieceHook({});
    for (QAxWidget *control : {ocx, other}) {
        const int index = w->findTab(edited(control == ocx ? "t1" : "t2"));
        QCOMPARE(w->saveTab(index, false), 1);
        QByteArray document, config;
        QVERIFY(readTableFile(w->getTabInfoList().at(index).filePath, document, config));
        QCOMPARE(document, CellDocument::save(cellOf(control)->workbook()));
    }
    QVERIFY(contents(edited("t2")) != otherBefore);
    QCOMPARE(boxes.texts().size(), 1);
}

// A table whose configuration nests 20,000 levels: the configuration is refused as it is read,
// so the table opens without its filling rules and saves at once, its configuration bytes kept
// as they came; a tab open beside it keeps its edits.
void tst_ExcelWidgetSave::refusedConfigurationIsSaidAndKept_data()
{
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, config));
    QByteArray deep = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<cll>";
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    for (int i = 0; i < 20000; ++i)
        deep += "</a>";
    deep += "</cll>";
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nested past the bound") << deep << true;
    QTest::newRow("damaged: cut in the middle") << config.left(config.size() / 2) << true;
    QTest::newRow("damaged: no XML") << QByteArray("\x01\xff 配置") << true;
    QTest::newRow("damaged: a declaration and text") << QByteArray("<?xml version=\"1.0\"?>\r\n配置") << true;
    QTest::newRow("no configuration") << QByteArray() << false;
    QTest::newRow("a bare declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n") << false;
}

// A table whose configuration cannot be read opens without filling rules and checks, says so
// once, naming the table, and keeps the bytes of its configuration through every save, row
// edits followed or not.
void tst_ExcelWidgetSave::refusedConfigurationIsSaidAndKept()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, refused);
    QAxWidget *other = openEdited(QStringLiteral("t2"), QStringLiteral("旁边的表"));
    QVERIFY(other);
    QByteArray document, templateConfig;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, templateConfig));
    QVERIFY(writeTableFile(document, config, edited("t1")));
    YDKExcelWidget *w = container();
    YDKMessageBoxScript boxes;
    int opened = -1;
    // About 50 ms of processor time; a reader that recursed through the nesting would crash.
    RESOURCE_BOUNDS(
        resourcemeter::measure([&] { opened = w->openTable(edited("t1"), QStringLiteral("检验批表")); }), 2000, 100);
    QVERIFY(opened >= 0);
    QCOMPARE(boxes.texts(),
        refused ? QStringList {QStringLiteral(
            "表格“检验批表”的填表配置无法读取，其填表规则和检查未加载。保存时该配置原样保留。")}
                : QStringList());
    const int index = w->findTab(edited("t1"));
    QVERIFY(index >= 0);
    QAxWidget *ocx = w->getTabInfoList().at(index).ocx;
    for (const char *step : {"saved", "edited and saved", "row inserted and saved"}) {
        if (QByteArray(step) != "saved")
            ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 2, 0, QString::fromLatin1(step));
        if (QByteArray(step).startsWith("row")) {
            ocx->dynamicCall("InsertRow2(int, int, int, int)", 3, 1, 0, 2);
            publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {0, 3, 3, QStringLiteral("检验批表")});
        }
        w->getTabInfoList()[index].modified = true;
        int saved = 0;
        RESOURCE_BOUNDS(resourcemeter::measure([&] { saved = w->saveTab(index, false); }), 2000, 100);
        QCOMPARE(saved, 1);
        QByteArray savedDocument, savedConfig;
        QVERIFY(readTableFile(edited("t1"), savedDocument, savedConfig));
        QVERIFY2(savedConfig == config, step);
        QCOMPARE(savedDocument, CellDocument::save(cellOf(ocx)->workbook()));
    }
    QCOMPARE(boxes.texts().size(), refused ? 1 : 0);
    // The other table saves as ever.
    const int otherIndex = w->findTab(edited("t2"));
    QVERIFY(w->getTabInfoList().at(otherIndex).modified);
    QCOMPARE(w->saveTab(otherIndex, false), 1);
    QByteArray otherDocument, otherConfig;
    QVERIFY(readTableFile(edited("t2"), otherDocument, otherConfig));
    QCOMPARE(otherDocument, CellDocument::save(cellOf(other)->workbook()));
}
