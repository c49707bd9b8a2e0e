// The construction-log window over a project tree with its log folder, the real tools group and
// table container and the service double; the workspace's answers to the tools group's requests
// are played by the test.
#include "tst_constructionlog.h"

// Runs once before the first test; a failed check here stops the whole run. The template read into
// m_document and m_config is what addLog later writes as the content of each log's edit file.
void tst_ConstructionLog::initTestCase()
{
    QVERIFY(m_double.start());
    CellControl::registerControl();
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), m_document, m_config));
}

// Builds a fresh workspace for each test and each data row: a root node with the log folder under
// it, and a tools group holding pointers to the tree, the container and m_items. The tool's two
// signals are answered by lambdas in place of the real workspace.
void tst_ConstructionLog::init()
{
    QVERIFY(m_fixture.setUp(m_double));
    m_page = std::make_unique<YDKProjWidget>(m_fixture.project.get());
    m_tree = std::make_unique<QTreeWidget>();
    m_container = std::make_unique<YDKExcelWidget>(m_fixture.project.get(), m_page.get());
    m_mainWindow = std::make_unique<FakeMainWindow>();
    YDKUserSession::current()->setMainWindow(m_mainWindow.get());
    m_tool = std::make_unique<YDKProjWidgetTool>(
        m_fixture.project.get(), m_tree.get(), m_container.get(), &m_items, nullptr, true, nullptr);
    m_tool->setLogTemplateID(kTemplateId);
    QTreeWidgetItem *root = WorkspaceFixture::addNode(
        m_tree.get(), m_items, nullptr, QStringLiteral("root"), QStringLiteral("P"), QString(), QString(), 0);
    m_folder = WorkspaceFixture::addNode(m_tree.get(), m_items, root, QStringLiteral("logs"),
        QStringLiteral("施工日志"), QString(), QStringLiteral("xLogTable"), 0);
    // The workspace makes the table from the template and files it under the log folder.
    connect(m_tool.get(), &YDKProjWidgetTool::doNewExcel, this,
        [this](const QString &name, const QString &templateId, QStringList &values, QString &tableId,
            const QString &date) {
            // Recorded before tableId is overwritten, so the fourth entry is the id the sender
            // passed in, which the tests expect to be empty.
            m_newRequests.append({name, templateId, values.join(QLatin1Char(',')), tableId, date});
            // tableId is a reference, so the sender reads the new id back from it once the signal
            // returns. The counter is raised first: the first table of a test is "new1", its edit
            // file "new1.ydk".
            tableId = QStringLiteral("new%1").arg(++m_counter);
            addLog(name, tableId);
        });
    connect(m_tool.get(), &YDKProjWidgetTool::deleteExcelOfItem, this, [this](QTreeWidgetItem *item) {
        m_deleteRequests.append(item->text(0));
        // A negative answer plays the refusal: the request stays on record, but the item keeps its
        // place in the tree and in m_items.
        if (m_deleteAnswer < 0)
            return;
        // The key is read from the item, so the index entry must go before the item is deleted;
        // the other way round would read freed memory. Deleting a tree item also takes it out of
        // its parent.
        m_items.remove(item->data(0, NodeIdRole).toString());
        delete item;
    });
}

void tst_ConstructionLog::cleanup()
{
    // The tool goes first because it was given pointers to the tree, the container and m_items.
    // The container was built on the page and so goes before it.
    m_tool.reset();
    {
        // Lives just as long as the container takes to close its tabs, so a message box raised
        // there does not hold up the run.
        YDKMessageBoxScript quiet;
        m_container.reset();
    }
    m_tree.reset();
    m_page.reset();
    m_mainWindow.reset();
    // The items themselves were deleted with the tree, which leaves only dangling pointers here.
    // m_folder dangles too until the next init sets it.
    m_items.clear();
    m_fixture.tearDown();
    m_newRequests.clear();
    m_deleteRequests.clear();
    m_deleteAnswer = 0;
    m_counter = 0;
    // A test may have filed its logs from another template.
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), m_document, m_config));
}

// Puts one log in each place the window may look: the tree, the id index, the edit folder and the
// service's store. The doNewExcel handler uses it too, so logs made during a test look the same as
// those filed beforehand.
QTreeWidgetItem *tst_ConstructionLog::addLog(const QString &name, const QString &tableId, bool file)
{
    auto *item = new QTreeWidgetItem(QStringList {name});
    // Node id and table id are the same string here. The delete handler looks the item up in
    // m_items by its node id, so that must equal the key used for the insert below.
    item->setData(0, NodeIdRole, tableId);
    item->setData(0, NodeNameRole, name);
    item->setData(0, TemplateIdRole, kTemplateId);
    item->setData(0, TableIdRole, tableId);
    item->setData(0, IsTableRole, true);
    // The folder, and through it the tree, owns the item from here on; callers get a plain
    // pointer.
    m_folder->addChild(item);
    m_items.insert(tableId, item);
    DocumentStore::Table table;
    table.id = tableId;
    table.projectId = QStringLiteral("p1");
    table.name = name;
    // With file false the service still lists the table, but without content, and no edit file
    // exists. openingFailedDownload relies on this to make the download fail.
    if (file) {
        writeTableFile(m_document, m_config, m_fixture.project->editPath() + tableId + QStringLiteral(".ydk"));
        // The bytes are read back from disk so that the service holds exactly what the edit file
        // holds.
        QFile f(m_fixture.project->editPath() + tableId + QStringLiteral(".ydk"));
        if (f.open(QIODevice::ReadOnly))
            table.file = f.readAll();
    }
    m_fixture.store->addTable(table);
    m_fixture.store->install(m_double.document());
    return item;
}

// Opening the window asks for a log of today when the folder has none. Tests that count requests
// therefore file today's log first, so that later entries in m_newRequests come from their own
// steps.
std::unique_ptr<YDKConstructionLogDlg> tst_ConstructionLog::makeWindow()
{
    YDKMessageBoxScript quiet;
    return std::make_unique<YDKConstructionLogDlg>(m_fixture.project.get(), m_tool.get());
}

bool tst_ConstructionLog::showLarge(YDKConstructionLogDlg *w)
{
    w->resize(1200, 900);
    w->show();
    return QTest::qWaitForWindowExposed(w, 10000);
}

// Sets the year before the month, so the window passes through the old month in the new year: from
// March 2018 to February 2019 it goes by way of March 2019. The month's entry has no leading zero,
// as in "3月".
void tst_ConstructionLog::showMonth(YDKConstructionLogDlg *w, int year, int month)
{
    w->findChild<QComboBox *>(QStringLiteral("yearComboBox"))->setCurrentText(QString::number(year));
    w->findChild<QComboBox *>(QStringLiteral("monthComboBox"))
        ->setCurrentText(QString::number(month) + QStringLiteral("月"));
}

QString tst_ConstructionLog::markStyle(YDKConstructionLogDlg *w, int row, int column)
{
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    QWidget *cell = table->cellWidget(row, column);
    if (!cell)
        return QStringLiteral("<none>");
    return cell->findChild<QLabel *>(QStringLiteral("logMark"))->styleSheet();
}

void tst_ConstructionLog::openingCreatesTodaysLog()
{
    auto w = makeWindow();
    // No log was filed beforehand, so the one request comes from the window's constructor.
    QCOMPARE(m_newRequests.size(), 1);
    QCOMPARE(m_newRequests.first(), QStringList({todayText(), kTemplateId, QString(), QString(), todayText()}));
    QCOMPARE(w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("new1.ydk"));
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 1);
    QVERIFY(w->excelWidget()->tabWidget()->styleSheet().contains(QStringLiteral("#f39e5e")));

    // The second window finds the log made by the first in the tree: it asks for nothing new, yet
    // opens the log in a tab of its own.
    auto second = makeWindow();
    QCOMPARE(m_newRequests.size(), 1);
    QCOMPARE(second->excelWidget()->tabWidget()->count(), 1);
}

void tst_ConstructionLog::calendar()
{
    addLog(todayText(), QStringLiteral("today"));
    // The weather after the underscore is part of the caption but not of the date: these names
    // must still count for their days.
    for (int day : {1, 7, 15, 30})
        addLog(QStringLiteral("2018-3-%1_晴").arg(day), QStringLiteral("m%1").arg(day));
    addLog(QStringLiteral("2018-3-31_复制"), QStringLiteral("copy31"));
    addLog(QStringLiteral("2018-3-2x"), QStringLiteral("notADay"));
    auto w = makeWindow();
    showMonth(w.get(), 2018, 3);
    // Five days count: the 1st, 7th, 15th, 30th and the copy of the 31st. March has 31 days, so 26
    // remain. A single digit is padded with a space.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("hasLogDaysLabel"))->text(), QStringLiteral(" 5天"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("noLogDaysLabel"))->text(), QStringLiteral("26天"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("monthLabel"))->text(), QStringLiteral("3"));
    // The grid has four days to a row, so a cell's day is row * 4 + column + 1: here 1 * 4 + 2 + 1
    // = 7.
    QCOMPARE(w->dateOfCell(1, 2), QStringLiteral("2018-3-7"));
    QVERIFY(markStyle(w.get(), 1, 2).contains(QStringLiteral("shi_log.png")));
    QVERIFY(markStyle(w.get(), 7, 2).contains(QStringLiteral("shi_log_1.png"))); // the 31st, a copy
    QCOMPARE(markStyle(w.get(), 0, 1), QString()); // the 2nd: "2018-3-2x" is no log of it
    // This cell would be day 32, so it gets no widget at all, unlike a free day, whose widget
    // merely has no mark.
    QCOMPARE(markStyle(w.get(), 7, 3), QStringLiteral("<none>"));
    QVERIFY(w->logExists(QStringLiteral("2018-3-7")));
    QVERIFY(!w->logExists(QStringLiteral("2018-3-2")));
}

void tst_ConstructionLog::februaryAndYears()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    // March fills 31 cells first, so the count of 28 below also shows that the last three were
    // emptied again.
    showMonth(w.get(), 2018, 3);
    showMonth(w.get(), 2019, 2);
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    int filled = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c)
            filled += table->cellWidget(r, c) ? 1 : 0;
    }
    QCOMPARE(filled, 28);
    // Row 7, column 0 would be the 29th, which February 2019 does not have, so the cell gives an
    // empty date.
    QCOMPARE(w->dateOfCell(7, 0), QString());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("noLogDaysLabel"))->text(), QStringLiteral("28天"));
    auto *years = w->findChild<QComboBox *>(QStringLiteral("yearComboBox"));
    // Both ends count: 2010 to 2040 is 31 years.
    QCOMPARE(years->count(), 31);
    QCOMPARE(years->itemText(0), QStringLiteral("2010"));
    QCOMPARE(years->itemText(30), QStringLiteral("2040"));

    // A cell past the month's end: no log to open and nothing to delete.
    YDKMessageBoxScript script;
    w->dateTabelItemDoubleClicked(7, 0);
    w->waitForBackgroundSaves();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("此天没有建立日志！")});
    // Today's log, opened with the window, is closed although no other log takes its place.
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 0);
    table->setCurrentCell(7, 0);
    w->doDeleteLog();
    QVERIFY(m_deleteRequests.isEmpty());
    // Still the one message from the double click: deleting on such a cell is silent.
    QCOMPARE(script.texts().size(), 1);
}

// The table draws each day's background picture; the day's cell widget lies over it and must
// let it show (the calendar panel's colour would otherwise cover it).
void tst_ConstructionLog::dayPicturesShowThroughCells()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    w->resize(1400, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), 10000));
    showMonth(w.get(), 2018, 3);
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    // With no current cell, no selection or focus colour can tint the pixel being compared.
    table->setCurrentCell(-1, -1);
    // Below the day's number, inside the 60 × 60 picture centred in the cell.
    const QRect rect = table->visualRect(table->model()->index(2, 1));
    // The picture reaches 30 pixels below the cell's centre, so 24 down is still 6 inside its
    // lower edge.
    const QPoint probe(rect.center().x(), rect.center().y() + 24);
    // Taken with the cell widgets showing; the second grab, after they are hidden, holds only what
    // the table itself paints.
    const QImage shown = table->viewport()->grab().toImage();
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (QWidget *cell = table->cellWidget(r, c))
                cell->hide();
        }
    }
    const QImage bare = table->viewport()->grab().toImage();
    const qreal ratio = table->viewport()->devicePixelRatioF();
    // The probe is in logical pixels and the image in device pixels. At a ratio of 2, the point
    // (100, 50) is read at (200, 100).
    const QColor picture = bare.pixelColor(probe * ratio);
    // Without this check the comparison could pass for the wrong reason: on the panel's plain
    // colour both images agree even when the cells cover the pictures.
    QVERIFY2(picture != QColor(0xe5, 0xec, 0xf5), "the probe must lie on the day picture");
    QCOMPARE(shown.pixelColor(probe * ratio), picture);
}

void tst_ConstructionLog::openingDay()
{
    addLog(todayText(), QStringLiteral("today"));
    addLog(QStringLiteral("2018-3-7"), QStringLiteral("m7"));
    auto w = makeWindow();
    showMonth(w.get(), 2018, 3);
    // The cache copy is the newer one and replaces the edit file.
    const QString cached = m_fixture.project->cachePath() + QStringLiteral("m7.ydk");
    QDir().mkpath(m_fixture.project->cachePath());
    // Must come before the edit file is spoilt below, so that the cache keeps the good content.
    QVERIFY(QFile::copy(m_fixture.project->editPath() + QStringLiteral("m7.ydk"), cached));
    QFile edit(m_fixture.project->editPath() + QStringLiteral("m7.ydk"));
    QVERIFY(edit.open(QIODevice::WriteOnly));
    edit.write("stale");
    // Closed so that the text is on disk before the window looks at the file.
    edit.close();
    w->dateTabelItemDoubleClicked(1, 2);
    // Closing a tab can leave a save running in the background, so the files and tabs are checked
    // only after it has ended.
    w->waitForBackgroundSaves();
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 1); // today's tab was closed first
    QCOMPARE(w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("m7.ydk"));
    QFile reread(m_fixture.project->editPath() + QStringLiteral("m7.ydk"));
    QVERIFY(reread.open(QIODevice::ReadOnly));
    // The content has changed, so the window took the cached copy and did not open the spoilt file
    // as it was.
    QVERIFY(reread.readAll() != "stale");

    // A missing edit file comes from the service.
    QVERIFY(QFile::remove(m_fixture.project->editPath() + QStringLiteral("today.ydk")));
    const QDate today = QDate::currentDate();
    showMonth(w.get(), today.year(), today.month());
    // The cell rule turned round: the 23rd gives 22 / 4 = 5 and 22 % 4 = 2, so row 5, column 2.
    w->dateTabelItemDoubleClicked((today.day() - 1) / 4, (today.day() - 1) % 4);
    w->waitForBackgroundSaves();
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 1);
    QVERIFY(QFile::exists(m_fixture.project->editPath() + QStringLiteral("today.ydk")));
}

// Opening a copy turns it into the day's proper log: the suffix goes from the service's name and
// from the tree's caption, and the mark changes to the one for a log.
void tst_ConstructionLog::openingCopyRenamesFirst()
{
    addLog(todayText(), QStringLiteral("today"));
    QTreeWidgetItem *copy = addLog(QStringLiteral("2018-3-5_复制"), QStringLiteral("c5"));
    QTreeWidgetItem *lost = addLog(QStringLiteral("2018-3-6_复制"), QStringLiteral("c6"));
    auto w = makeWindow();
    showMonth(w.get(), 2018, 3);
    // Row 1, column 0 is the 5th; the cell beside it, used below, is the 6th.
    w->dateTabelItemDoubleClicked(1, 0);
    w->waitForBackgroundSaves();
    QCOMPARE(copy->text(0), QStringLiteral("2018-3-5"));
    QCOMPARE(m_fixture.store->table(QStringLiteral("c5"))->name, QStringLiteral("2018-3-5"));
    QVERIFY(markStyle(w.get(), 1, 0).contains(QStringLiteral("shi_log.png")));

    // The service refuses: the caption stays what the service knows.
    m_fixture.store->table(QStringLiteral("c6"))->deleted = true;
    // The exception leaves the slot before the caption is touched; renaming the tree item first
    // would leave it out of step with the service.
    QVERIFY_EXCEPTION_THROWN(w->dateTabelItemDoubleClicked(1, 1), YDKException);
    QCOMPARE(lost->text(0), QStringLiteral("2018-3-6_复制"));
}

void tst_ConstructionLog::openingFailedDownload()
{
    addLog(todayText(), QStringLiteral("today"));
    // Neither an edit file nor content on the service: the window has nowhere to get the table
    // from.
    addLog(QStringLiteral("2018-3-8"), QStringLiteral("m8"), false);
    auto w = makeWindow();
    showMonth(w.get(), 2018, 3);
    YDKMessageBoxScript script;
    w->dateTabelItemDoubleClicked(1, 3);
    w->waitForBackgroundSaves();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件下载失败")});
    // The failed log gets no empty tab, and today's tab has already been closed.
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 0);
}

// All rows run in February 2019 with one log on the 3rd. Row 7, column 0 would be the 29th; row 0,
// columns 2 and 3 are the 3rd and the 4th. An empty created column means that no request may be
// sent.
void tst_ConstructionLog::create_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("created");
    QTest::newRow("no cell") << -1 << -1 << QStringLiteral("请选择日期后再新建！") << QString();
    QTest::newRow("after the 28th") << 7 << 0 << QStringLiteral("请选择有效日期！") << QString();
    QTest::newRow("has a log") << 0 << 2 << QStringLiteral("选择日期已存在日志!") << QString();
    QTest::newRow("free day") << 0 << 3 << QString() << QStringLiteral("2019-2-4");
}

void tst_ConstructionLog::create()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, message);
    QFETCH(QString, created);
    addLog(todayText(), QStringLiteral("today"));
    addLog(QStringLiteral("2019-2-3"), QStringLiteral("f3"));
    auto w = makeWindow();
    showMonth(w.get(), 2019, 2);
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    table->setCurrentCell(row, column);
    YDKMessageBoxScript script;
    w->doCreateLog();
    w->waitForBackgroundSaves();
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    if (created.isEmpty()) {
        // Today's log was filed in advance, so even a single request here would have come from
        // doCreateLog.
        QVERIFY(m_newRequests.isEmpty());
        return;
    }
    QCOMPARE(m_newRequests.size(), 1);
    QCOMPARE(m_newRequests.first(), QStringList({created, kTemplateId, QString(), QString(), created}));
    QCOMPARE(w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("new1.ydk"));
    // The calendar shows the new mark without the month being chosen again.
    QVERIFY(markStyle(w.get(), row, column).contains(QStringLiteral("shi_log.png")));
}

// A log made from the calendar with the library's log template: the log's own date and weekday
// whatever the weather services know of the day, the day's weather where they know it, and
// nothing asked again once the log carries its date.
void tst_ConstructionLog::createdLogGetsDateAndWeather_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("dayWeather");
    QTest::addColumn<QString>("clock8");
    // Both days are in December 2019: the 17th is a Tuesday and the 18th a Wednesday. The store
    // knows only the 17th, so the second row expects empty weather cells but still a weekday.
    QTest::newRow("a day with weather") << 17 << QStringLiteral("二") << QStringLiteral("晴") << QStringLiteral("6");
    QTest::newRow("a day without weather") << 18 << QStringLiteral("三") << QString() << QString();
}

void tst_ConstructionLog::createdLogGetsDateAndWeather()
{
    QFETCH(int, day);
    QFETCH(QString, weekday);
    QFETCH(QString, dayWeather);
    QFETCH(QString, clock8);
    // Has to come before the first addLog, which copies this content into the log's file; cleanup
    // puts the usual template back.
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-08.ydk"), m_document, m_config));
    // Sends the program's weather requests to the test double. The variable is not unset
    // afterwards, so it holds for the tests that follow as well.
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    const QString city = QStringLiteral("北京");
    YDKProjectDetails details;
    // The same city must stand in the project and in the weather store, or the known day would not
    // be found.
    details.projectCity = city;
    m_fixture.project->projectData()->setProjectDetails(details);
    WeatherStore weather;
    const QDate known(2019, 12, 17);
    weather.setDay(city, known,
        {{"day_ph", "晴"}, {"night_ph", "多云"}, {"day_wind_power", "3级"}, {"day_wind_dir", "北风"},
            {"night_wind_power", "2级"}, {"night_wind_dir", "西北风"}, {"high_temperature", "9℃"},
            {"low_temperature", "-1℃"}});
    weather.addObservation(city, known, {{"create_date", "2019-12-17 08:00:00"}, {"temperature", "6摄氏度"}});
    weather.install(m_double.document(), m_double.weather());

    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    showMonth(w.get(), 2019, 12);
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    const int row = (day - 1) / 4, column = (day - 1) % 4;
    table->setCurrentCell(row, column);
    // Drops whatever opening the window has asked for, so that the count below covers only the
    // creation.
    m_double.document().clearCalls();
    m_double.weather().clearCalls();
    {
        YDKMessageBoxScript quiet;
        w->doCreateLog();
        w->waitForBackgroundSaves();
    }
    const QString date = QStringLiteral("2019-12-%1").arg(day);
    QCOMPARE(m_newRequests.last().first(), date);
    QAxWidget *ocx = w->excelWidget()->getCurrentOcx();
    QVERIFY(ocx);
    // Column first, then row: cell(5, 2) is the fifth column of the second row.
    auto cell = [ocx](int c, int r) { return ocx->dynamicCall("GetCellString(int, int, int)", c, r, 0).toString(); };
    QCOMPARE(cell(2, 2), date); // 日期
    QCOMPARE(cell(5, 2), weekday); // 星期
    QCOMPARE(cell(2, 3), dayWeather); // 白天天气
    QCOMPARE(cell(4, 3), dayWeather.isEmpty() ? QString() : QStringLiteral("多云")); // 夜间天气
    // The observation reads "6摄氏度"; the cell keeps only the number.
    QCOMPARE(cell(4, 5), clock8); // 8时气温
    // 施工部位 is where work was done that day: the user's to fill, never the log's date.
    QCOMPARE(cell(2, 9), QString());

    // Adds each call to the weather double and those calls to the document double that went to the
    // daily weather path. Other document calls, such as those for tables, do not count.
    auto weatherCalls = [this] {
        int count = m_double.weather().calls().size();
        for (const DocumentCall &call : m_double.document().calls())
            count += QString::fromLatin1(call.request.path) == WeatherStore::kDailyPath ? 1 : 0;
        return count;
    };
    // Two requests for either row: a day without weather is asked about just as often as one with
    // it.
    QCOMPARE(weatherCalls(), 2);
    // Reopened (the open log is saved as it closes): the log carries its date, nothing is asked.
    w->dateTabelItemDoubleClicked(row, column);
    w->waitForBackgroundSaves();
    QCOMPARE(weatherCalls(), 2);
    QCOMPARE(
        w->excelWidget()->getCurrentOcx()->dynamicCall("GetCellString(int, int, int)", 5, 2, 0).toString(), weekday);
}

void tst_ConstructionLog::deleteLog()
{
    addLog(todayText(), QStringLiteral("today"));
    addLog(QStringLiteral("2018-3-7"), QStringLiteral("m7"));
    auto w = makeWindow();
    YDKMessageBoxScript script;
    // No day chosen: doDeleteLog answers with a message and sends no request.
    w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"))->setCurrentCell(-1, -1);
    w->doDeleteLog();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("请选择日期后再删除！")});

    showMonth(w.get(), 2018, 3);
    auto *table = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
    // The 1st has no log: nothing is asked or closed.
    table->setCurrentCell(0, 0);
    w->doDeleteLog();
    QVERIFY(m_deleteRequests.isEmpty());
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 1);
    QCOMPARE(script.texts().size(), 1);

    table->setCurrentCell(1, 2);
    // Today's tab gives way to that of the 7th, the log about to be deleted.
    w->dateTabelItemDoubleClicked(1, 2);
    w->waitForBackgroundSaves();
    // The refusal: the request goes out, but the log and its open tab must both stay.
    m_deleteAnswer = -1;
    w->doDeleteLog();
    QCOMPARE(m_deleteRequests, QStringList {QStringLiteral("2018-3-7")});
    QVERIFY(w->logExists(QStringLiteral("2018-3-7")));
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 1);

    m_deleteAnswer = 0;
    // The same cell is still current, so this repeats the request, now granted. The tab closes,
    // the mark goes, and March is left with no log, as the 7th was its only one.
    w->doDeleteLog();
    QVERIFY(!w->logExists(QStringLiteral("2018-3-7")));
    QCOMPARE(w->excelWidget()->tabWidget()->count(), 0);
    QCOMPARE(markStyle(w.get(), 1, 2), QString());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("hasLogDaysLabel"))->text(), QStringLiteral(" 0天"));
}

void tst_ConstructionLog::printAndCopyNeedOpenLog()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    YDKMessageBoxScript script;
    // Changes the entry in the container's own list, which marks the open tab as an imported file.
    w->excelWidget()->getTabInfoList()[0].isAttachmentPreview = true;
    w->doPrintLog();
    QCOMPARE(script.texts(), QStringList {QStringLiteral("导入文件不能打印！")});

    w->excelWidget()->closeAllTab();
    w->doPrintLog(); // no tab: nothing
    w->showCopyLog();
    // The dates are given, yet nothing is copied without an open log. This call and showCopyLog
    // add one message each, and printing without a tab adds none.
    w->doCopyLog({QStringLiteral("2018-3-5")});
    const QString text = QStringLiteral("当前未打开日志，请打开一个日志进行复制！");
    QCOMPARE(script.texts(), QStringList({QStringLiteral("导入文件不能打印！"), text, text}));
}

void tst_ConstructionLog::printSavesAndOpensPrintPanel()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    YDKExcelWidget *container = w->excelWidget();
    // Bare table ids; the print panel is expected to receive them as full paths in the edit
    // folder.
    container->getTabInfoList()[0].relationTables = QStringList {QStringLiteral("r1"), QStringLiteral("r2")};
    // Changes the open control only. The test does not save, so if the text reaches the disk,
    // doPrintLog has written it.
    container->getCurrentOcx()->dynamicCall(
        "SetCellString(int, int, int, string)", 2, 2, 0, QStringLiteral("打印前的改动"));
    const QString edit = m_fixture.project->editPath();
    QString title;
    QStringList links;
    QString file, cache;
    bool panel = false;
    YDKMessageBoxScript script;
    withFirstFrame([&] { w->doPrintLog(); },
        [&](YDKDialog *frame) {
            title = frame->titleWidget()->titleLabel()->text().trimmed();
            // If the frame holds some other dialog, panel stays false and the check below fails.
            // The values are copied out here because the dialog may be gone once the frame is
            // closed.
            if (auto *print = frame->findChild<YDKPrintDlg *>()) {
                panel = true;
                links = print->linkTableList();
                file = print->filePath();
                cache = print->cacheFolder();
            }
            frame->close();
        });
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(title, QStringLiteral("打印设置"));
    QVERIFY(panel);
    QCOMPARE(links, QStringList({edit + QStringLiteral("r1.ydk"), edit + QStringLiteral("r2.ydk")}));
    QCOMPARE(file, edit + QStringLiteral("today.ydk"));
    QCOMPARE(cache, m_fixture.project->cachePath());
    // The tab was saved before the panel opened: the edit file and its queued copy hold the change.
    for (const QString &path : {file, QString(cache + QStringLiteral("today.ydk"))}) {
        // Loads the file from disk into a control of its own, so the check does not read the open
        // tab's memory.
        YDKHiddenTable saved(m_fixture.project.get(), path);
        QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString(),
            QStringLiteral("打印前的改动"));
    }
}

void tst_ConstructionLog::backHidesWindow()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    // init made this object the session's main window, and the back button must reach it there.
    // The signal may come after click returns, so the test waits for up to 10 seconds.
    QSignalSpy hide(m_mainWindow.get(), &FakeMainWindow::hideConstructLogWnd);
    w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(hide.count(), 1, 10000);
}

void tst_ConstructionLog::copyDialogDays()
{
    addLog(todayText(), QStringLiteral("today"));
    addLog(QStringLiteral("2018-3-3"), QStringLiteral("m3"));
    addLog(QStringLiteral("2018-3-10_晴"), QStringLiteral("m10"));
    auto w = makeWindow();
    YDKCopyConstructLogDlg copy(w.get());
    const QDate today = QDate::currentDate();
    QCOMPARE(copy.yearBox()->currentText(), QString::number(today.year()) + QStringLiteral("年"));
    QCOMPARE(copy.monthBox()->currentText(), QString::number(today.month()) + QStringLiteral("月"));
    QCOMPARE(copy.dayBoxes().size(), today.daysInMonth());

    // Unlike the window's year box, this one carries the suffix 年 in its entries.
    copy.yearBox()->setCurrentText(QStringLiteral("2018年"));
    copy.monthBox()->setCurrentText(QStringLiteral("3月"));
    // Good for March only: changing the month gives the dialog other boxes, so this list is not
    // used after that.
    const QList<QCheckBox *> &days = copy.dayBoxes();
    QCOMPARE(days.size(), 31);
    QCOMPARE(days.first()->text(), QStringLiteral("01日"));
    QCOMPARE(days.last()->text(), QStringLiteral("31日"));
    // The index is the day less one: these are the 3rd and the 10th, the two days that already
    // have a log, one of them with a weather suffix.
    QVERIFY(!days[2]->isCheckable());
    QVERIFY(!days[9]->isCheckable());
    // The dialog is never shown, so its layout has to be sized and activated by hand before the
    // geometry means anything.
    copy.resize(copy.sizeHint());
    copy.layout()->activate();
    const QRect dayBefore = days[4]->geometry();
    const QSize sizeBefore = copy.sizeHint();
    days[2]->click();
    QVERIFY(!days[2]->isChecked());
    // isHidden asks about the label alone; isVisible would be false in any case while the dialog
    // itself is not shown.
    QVERIFY(!copy.warning()->isHidden());
    // The warning's line was kept free: nothing moves under the pointer.
    copy.layout()->activate();
    QCOMPARE(days[4]->geometry(), dayBefore);
    QCOMPARE(copy.sizeHint(), sizeBefore);
    days[4]->click();
    QVERIFY(copy.warning()->isHidden());

    copy.selectAllBox()->click();
    int ticked = 0;
    for (QCheckBox *day : days)
        ticked += day->isChecked() ? 1 : 0;
    // All 31 days less the two that have a log. The 5th was ticked before and stays so.
    QCOMPARE(ticked, 29);
    copy.selectAllBox()->click();
    for (QCheckBox *day : days)
        QVERIFY(!day->isChecked());

    // February has its own 28 boxes; the ticks of March are gone.
    copy.monthBox()->setCurrentText(QStringLiteral("2月"));
    QCOMPARE(copy.dayBoxes().size(), 28);
}

void tst_ConstructionLog::copyDialogCommit_data()
{
    QTest::addColumn<QList<int>>("tick");
    QTest::addColumn<bool>("commit");
    QTest::addColumn<QStringList>("copies");
    QTest::newRow("two days") << QList<int> {5, 12} << true
                              << QStringList({QStringLiteral("2018-3-5_复制"), QStringLiteral("2018-3-12_复制")});
    // Confirming without a tick still closes the dialog and sends copyLog, with an empty list;
    // cancelling closes it without the signal.
    QTest::newRow("nothing ticked") << QList<int>() << true << QStringList();
    QTest::newRow("cancelled") << QList<int> {5} << false << QStringList();
}

void tst_ConstructionLog::copyDialogCommit()
{
    QFETCH(QList<int>, tick);
    QFETCH(bool, commit);
    QFETCH(QStringList, copies);
    addLog(todayText(), QStringLiteral("today"));
    // The id that init gave the log folder, where the copies are looked for below.
    m_tool->logNodeId = QStringLiteral("logs");
    auto w = makeWindow();
    QSignalSpy asked(w.get(), &YDKConstructionLogDlg::copyLog);
    auto *copy = new YDKCopyConstructLogDlg(w.get());
    QSignalSpy closed(copy, &YDKCopyConstructLogDlg::closeWidget);
    copy->yearBox()->setCurrentText(QStringLiteral("2018年"));
    copy->monthBox()->setCurrentText(QStringLiteral("3月"));
    for (int day : tick)
        copy->dayBoxes()[day - 1]->click();
    if (commit)
        copy->doCommit();
    else
        copy->doCancel();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(asked.count(), commit ? 1 : 0);
    if (commit) {
        QStringList dates;
        for (int day : tick)
            dates.append(QStringLiteral("2018-3-%1").arg(day));
        // The first argument of the first signal: plain dates in the order of ticking, without the
        // suffix that the copies get in the tree.
        QCOMPARE(asked.first().first().toStringList(), dates);
    }
    QStringList names;
    for (int i = 0; i < m_folder->childCount(); ++i) {
        const QString name = m_folder->child(i)->text(0);
        // Leaves out today's log, which is in the folder as well.
        if (name.startsWith(QStringLiteral("2018-3-")))
            names.append(name);
    }
    // Sorted as text, "2018-3-12" comes before "2018-3-5". Sorting both lists makes the comparison
    // independent of the order of filing.
    names.sort();
    copies.sort();
    QCOMPARE(names, copies);
    // closeWidget does not delete the dialog, so the test does, while the window it was made for
    // still exists.
    delete copy;
}

// Saves the window with a month of logs and the copy dialog when YDK_SCREENSHOT_DIR names a
// folder (scripts/screenshot-constructionlog).
void tst_ConstructionLog::screenshots()
{
    const QString dir = qEnvironmentVariable("YDK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("YDK_SCREENSHOT_DIR not set");
    addLog(todayText(), QStringLiteral("today"));
    const QDate today = QDate::currentDate();
    // Days that each month has, so the picture comes out alike whenever it is taken; the copy on
    // the 3rd shows the second kind of mark.
    for (int day : {1, 2, 5, 9})
        addLog(QStringLiteral("%1-%2-%3_晴").arg(today.year()).arg(today.month()).arg(day),
            QStringLiteral("d%1").arg(day));
    addLog(QStringLiteral("%1-%2-3_复制").arg(today.year()).arg(today.month()), QStringLiteral("c3"));
    auto w = makeWindow();
    w->resize(1400, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), 10000));
    // Exposed does not yet mean fully painted; the pause gives the window time to finish.
    QTest::qWait(200);
    QVERIFY(w->grab().save(dir + QStringLiteral("/constructionlog.png")));
    YDKCopyConstructLogDlg copy(w.get());
    // Makes the dialog a window of its own, which can then be shown and exposed by itself.
    copy.setWindowFlags(Qt::Window);
    copy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copy, 10000));
    QTest::qWait(100);
    QVERIFY(copy.grab().save(dir + QStringLiteral("/copyconstructlog.png")));
}

// Supplies main with the application object that widgets need, and runs the test slots in the
// order of their declaration.
QTEST_MAIN(tst_ConstructionLog)
