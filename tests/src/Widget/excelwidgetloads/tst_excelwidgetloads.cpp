// The table container's loads besides the ordinary open, over real spreadsheet controls and the
// service double: the hidden open of a construction log, the reload of the template preview tab,
// and imported office documents and pictures in tabs of their own.
#include "CellControl.h"
#include "CellDocument.h"
#include "ContainerFixture.h"
#include "DemoLibrary.h"
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "ServiceDouble.h"
#include "TemplateCopy.h"
#include "WeatherStore.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kLogName = QStringLiteral("2019-03-05_施工日志");
const QString kProjectName = QStringLiteral("滨河花园二期");
// Wording of the box for a path that does not exist. Both the hidden open and the template reload
// are compared with it exactly, so a changed text in the container has to change here too.
const QString kFileMissing = QStringLiteral("文件不存在");
const QString kSaveTablePath = QStringLiteral("/api/v2/interface/table/saveTable");

// Counts weather fills and the controllers alive, and checks the log's cells at the moment the
// container announces the control.
class CountingCllWidget : public YDKCllWidget
{
public:
    // Goes up here and down in the destructor, so the count is the number of controllers that
    // exist now, not the number ever made.
    CountingCllWidget(YDKProject *project, const QString &tableId, QAxWidget *ocx, const QByteArray &config,
        const QString &name, QObject *parent)
        : YDKCllWidget(project, tableId, ocx, config, name, parent)
    {
        ++alive;
    }
    ~CountingCllWidget() override { --alive; }
    // Counts the call and then runs the real fill, so the weather still reaches the cells and
    // hiddenOpenOfLog can read it there.
    void fillConstructLogWeather() override
    {
        ++weatherFills;
        YDKCllWidget::fillConstructLogWeather();
    }
    // Static because the container creates the controllers through a factory and the tests do not
    // hold them. Only weatherFills is reset in init; alive has to come back to 0 by itself, which
    // cleanup checks.
    static int alive;
    static int weatherFills;
};
int CountingCllWidget::alive = 0;
int CountingCllWidget::weatherFills = 0;

// Column comes before row, as in the control's own call: cellText(ocx, 7, 2) reads column 7, row
// 2.
QString cellText(QAxWidget *ocx, int column, int row)
{
    return ocx->dynamicCall("GetCellString(int, int, int)", column, row, 0).toString();
}

} // namespace

// Each test gets a new folder, project and stores from init and creates its container on demand
// through container(). Only the service double lives through the whole run. cleanup takes the
// container down before the project it was given as a plain pointer.
class tst_ExcelWidgetLoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hiddenOpenRefusals_data();
    void hiddenOpenRefusals();
    void hiddenOpenOfLog();
    void hiddenOpenOfDamagedFile();
    void templateReload();
    void templateReloadKeepsTab_data();
    void templateReloadKeepsTab();
    void templateDClickWithoutIdentifier_data();
    void templateDClickWithoutIdentifier();
    void importedFile_data();
    void importedFile();
    void importedTabsNeverSaved();

private:
    QString writeTable(const QString &id, const QString &templ = QStringLiteral("demo-tpl-05"),
        const std::function<void(CellWorkbook &)> &edit = {});
    QString writeFile(const QString &name, const QByteArray &bytes);
    YDKExcelWidget *container();
    int saveRequests();

    // One double serves all tests, since its addresses go into the environment once in
    // initTestCase. init only installs fresh stores on it and clears the recorded calls.
    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<WeatherStore> m_weather;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
};

void tst_ExcelWidgetLoads::initTestCase()
{
    QVERIFY(m_double.start());
    // Set after start(), so that the variables hold the addresses of the running double, and
    // before init creates the first project.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv(serviceUrlVariable(YDKService::Weather).toLatin1().constData(), m_double.weather().baseUrl().toLatin1());
    CellControl::registerControl();
    // QSignalSpy records arguments as QVariant, so the pointer type carried by openCllWidget has
    // to be known to the meta-type system before a spy watches that signal.
    qRegisterMetaType<QAxWidget *>();
}

void tst_ExcelWidgetLoads::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Comes before the stores and the project are created, so that whatever they look up under the
    // program folder lands in this test's temporary directory.
    platform::setProgramFolderOverride(m_dir->path());
    m_store = std::make_unique<DocumentStore>();
    m_store->install(m_double.document());
    m_weather = std::make_unique<WeatherStore>();
    m_weather->install(m_double.document(), m_double.weather());
    // The day is the one in kLogName and the city is the one given to the project details below;
    // the weather fill needs both to agree. The day value 晴 is what hiddenOpenOfLog expects in
    // column 2, row 3.
    m_weather->setDay(demolibrary::city(), QDate(2019, 3, 5), {{"day_ph", "晴"}, {"night_ph", "多云"}});
    m_double.document().clearCalls();
    YDKProjectInfo info = testProjectInfo();
    info.location = 31;
    m_project = std::make_unique<YDKProject>(info);
    YDKProjectDetails details;
    details.projectCity = demolibrary::city();
    details.projectName = kProjectName;
    m_project->projectData()->setProjectDetails(details);
    // The factory is a static setting and has to be in place before a test opens its first table,
    // otherwise that table's controller would not be counted. cleanup removes it again.
    YDKExcelWidget::setCllWidgetFactory(
        [](YDKProject *project, const QString &tableId, QAxWidget *ocx, const QByteArray &config, const QString &name,
            QObject *parent) { return new CountingCllWidget(project, tableId, ocx, config, name, parent); });
    CountingCllWidget::weatherFills = 0;
}

void tst_ExcelWidgetLoads::cleanup()
{
    // The container may already be gone here, because importedTabsNeverSaved destroys it itself.
    // Container and page go first, so that a controller still counted on the next line is one that
    // outlived its owner.
    closeQuietly(m_container);
    m_page.reset();
    QCOMPARE(CountingCllWidget::alive, 0);
    YDKExcelWidget::setCllWidgetFactory(nullptr);
    // The call log is a static switch for controls made later. hiddenOpenOfLog and templateReload
    // turn it on, and it must not carry over into the next test.
    CellControl::setCallLogForNewControls(false);
    m_project.reset();
    platform::setProgramFolderOverride(QString());
}

void tst_ExcelWidgetLoads::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

// Copies a template into the project's edit folder under the given identifier and returns the path
// of the copy. With "log1" and "demo-tpl-08" the file demo-tpl-08.ydk becomes log1.ydk. The edit
// callback, when given, changes the workbook of the copy and leaves the template as it is.
QString tst_ExcelWidgetLoads::writeTable(
    const QString &id, const QString &templ, const std::function<void(CellWorkbook &)> &edit)
{
    return writeTemplateCopy(kTemplates + QLatin1Char('/') + templ + kTableFileExtension,
        m_project->editPath() + id + kTableFileExtension, edit);
}

QString tst_ExcelWidgetLoads::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_project->editPath() + name;
    QFile file(path);
    // An open that fails or a write that falls short gives an empty path, which callers can test.
    // On success the file is closed when the function returns, so the container reads complete
    // bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

YDKExcelWidget *tst_ExcelWidgetLoads::container()
{
    return containerOnPage(m_project.get(), m_page, m_container);
}

// Counts the table saves received since the last clearCalls; other requests to the document
// service are ignored.
int tst_ExcelWidgetLoads::saveRequests()
{
    int n = 0;
    for (const DocumentCall &call : m_double.document().calls())
        n += call.request.path == kSaveTablePath.toLatin1() ? 1 : 0;
    return n;
}

void tst_ExcelWidgetLoads::hiddenOpenRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages");
    // The results differ: 0 means the table already has a tab, -1 that there is nothing to open.
    // Only the missing file is told to the user.
    QTest::newRow("open in a tab") << "open" << 0 << QStringList();
    QTest::newRow("empty path") << "empty" << -1 << QStringList();
    QTest::newRow("missing file") << "missing" << -1 << QStringList {kFileMissing};
}

void tst_ExcelWidgetLoads::hiddenOpenRefusals()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(QStringList, messages);
    YDKExcelWidget *w = container();
    const QString path = writeTable(QStringLiteral("log1"), QStringLiteral("demo-tpl-08"));
    // The log is opened in an ordinary tab first, which is why one controller and one tab are
    // expected at the end. The spy is created afterwards, so this open is not counted as an
    // announcement.
    QCOMPARE(w->openTable(path, kLogName), 1);
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    const QString target = kind == "open" ? path
        : kind == "empty"                 ? QString()
                                          : m_project->editPath() + QStringLiteral("gone.ydk");
    YDKMessageBoxScript boxes;
    QCOMPARE(w->openTableHidden(target, kLogName), result);
    QCOMPARE(boxes.texts(), messages);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(CountingCllWidget::alive, 1);
    // Zero covers the ordinary open above as well: opening the log in a tab did not fill the
    // weather either.
    QCOMPARE(CountingCllWidget::weatherFills, 0);
    QCOMPARE(w->tabWidget()->count(), 1);
}

void tst_ExcelWidgetLoads::hiddenOpenOfLog()
{
    YDKExcelWidget *w = container();
    // An unrelated table stays open throughout. The counts of 1 after the hidden open therefore
    // show both that the log left nothing behind and that this tab was not disturbed.
    QCOMPARE(w->openTable(writeTable(QStringLiteral("plain")), QStringLiteral("申请表")), 1);
    w->setCurrentIndex(0);
    const QString path = writeTable(QStringLiteral("log1"), QStringLiteral("demo-tpl-08"));
    const QByteArray before = contents(path);
    // Switched on after the plain table and before the hidden open, so the log's control records
    // its calls from its creation, including those made before it is announced.
    CellControl::setCallLogForNewControls(true);

    // What the announced control holds when the editing ribbon gets it.
    QPointer<QAxWidget> announced;
    QStringList seen;
    // Stays at -1 if the signal never comes, which tells a missing announcement from a control
    // whose project name was not written (0).
    int projectNameWrites = -1;
    // The control is already deleted when openTableHidden returns, so its cells and call log have
    // to be read inside this slot, which runs during the call.
    connect(w, &YDKExcelWidget::openCllWidget, this, [&](QAxWidget *ocx) {
        announced = ocx;
        seen << cellText(ocx, 7, 2) << cellText(ocx, 2, 2) << cellText(ocx, 2, 3);
        projectNameWrites = 0;
        for (const CellControl::CallRecord &call : cellOf(ocx)->callLog()) {
            // Counts writes to column 7, row 2, the project name cell. The text alone would not
            // show a second initialisation, since it would write the same name again.
            if (call.key.startsWith("setcellstring") && call.args.value(0) == 7 && call.args.value(1) == 2)
                ++projectNameWrites;
        }
    });
    YDKMessageBoxScript boxes;
    QCOMPARE(w->openTableHidden(path, kLogName), 1);
    QCOMPARE(boxes.texts(), QStringList());
    // The controller's initialisation (project name) and the weather fill ran, each once.
    QCOMPARE(seen, QStringList({kProjectName, QStringLiteral("2019-03-05"), QStringLiteral("晴")}));
    QCOMPARE(projectNameWrites, 1);
    QCOMPARE(CountingCllWidget::weatherFills, 1);
    // Nothing of it stays: no control, no controller, no tab, no record, no write.
    QVERIFY(!announced);
    QCOMPARE(CountingCllWidget::alive, 1);
    QCOMPARE(w->tabWidget()->count(), 1);
    QCOMPARE(w->getTabInfoList().size(), 1);
    QCOMPARE(contents(path), before);
    QVERIFY(!w->getTabInfoList().at(0).modified);
    QCOMPARE(saveRequests(), 0);
}

void tst_ExcelWidgetLoads::hiddenOpenOfDamagedFile()
{
    YDKExcelWidget *w = container();
    QByteArray document, config;
    // Only the configuration of the real template is used. With it intact, the refusal can only
    // come from the document bytes written below.
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-08.ydk"), document, config));
    const QString path = m_project->editPath() + QStringLiteral("broken.ydk");
    QVERIFY(writeTableFile("not a document", config, path));
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    // Unlike a missing file, a damaged one is reported by an exception. The checks after it make
    // sure that the control and controller made on the way are released and no tab is left.
    QVERIFY_EXCEPTION_THROWN(w->openTableHidden(path, kLogName), YDKException);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(CountingCllWidget::alive, 0);
    QCOMPARE(w->tabWidget()->count(), 0);
}

void tst_ExcelWidgetLoads::templateReload()
{
    YDKExcelWidget *w = container();
    // The last argument opens the table as a template preview. importedFile passes one more
    // argument after it to mark an imported file.
    QCOMPARE(w->openTable(writeTable(QStringLiteral("tplA"), QStringLiteral("demo-tpl-05")), QStringLiteral("申请表"),
                 nullptr, QString(), false, true),
        1);
    QCOMPARE(w->openTable(writeTable(QStringLiteral("t1")), QStringLiteral("表一")), 1);
    // Guarded pointers, because the reload is expected to delete both objects; they turn null when
    // that happens and can be tested without touching freed memory.
    const QPointer<QAxWidget> oldOcx = w->getTabInfoList().at(0).ocx;
    const QPointer<YDKCllWidget> oldController = w->getTabInfoList().at(0).cllWidget;
    const YDKExcelTabInfo other = w->getTabInfoList().at(1);
    // Two sheets, and a formula cell that a double click must not open.
    const QString path = writeTable(QStringLiteral("tplB"), QStringLiteral("demo-tpl-01"), [](CellWorkbook &book) {
        // The formula is set before the sheet is copied, so both sheets have it at column 2, row
        // 2.
        book.sheets.first().cell(2, 2).formula = QStringLiteral("=1+1");
        book.sheets.append(book.sheets.first());
        book.sheets.last().label = QStringLiteral("Sheet2");
    });
    CellControl::setCallLogForNewControls(true);
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    // The index names the tab to reload. The new preview takes the place of tplA at 0, and the
    // table at index 1 keeps its place and its control.
    w->openTemplateTable(path, QStringLiteral("钢筋"), 0);
    w->setCurrentIndex(w->findTab(path));

    QCOMPARE(w->getCurrentIndex(), 0);
    QCOMPARE(w->tabWidget()->count(), 2);
    // The tab shows 预 and not the name 钢筋 passed to the reload.
    QCOMPARE(w->tabWidget()->tabText(0), QStringLiteral("预"));
    QCOMPARE(w->getTabInfoList().size(), 2);
    const YDKExcelTabInfo info = w->getTabInfoList().at(0);
    QVERIFY(info.isTemplate);
    QVERIFY(!info.modified && !info.constructionLog && !info.importedFile);
    QCOMPARE(info.filePath, path);
    QCOMPARE(info.filePath2, path);
    // Taken from the file, not from the name passed in: tplB.ydk gives tplB. The same identifier
    // is sent when the preview is double-clicked.
    QCOMPARE(info.tableName, QStringLiteral("tplB"));
    QVERIFY(info.relationTables.isEmpty());
    QVERIFY(info.attachmentWidget && info.attachmentWidget->isHidden());
    QCOMPARE(info.attachmentWidget->objectName(), QStringLiteral("attFileWidget"));
    QVERIFY(info.splitter);
    QVERIFY(w->tabWidget()->widget(0)->isAncestorOf(info.ocx));
    QCOMPARE(w->getTabInfoList().at(1).ocx, other.ocx);
    // The replaced preview is gone; the controller was not initialised and nothing announced.
    QVERIFY(!oldOcx);
    QVERIFY(!oldController);
    // One controller for the new preview and one for the table t1; the preview's old controller is
    // no longer among them.
    QCOMPARE(CountingCllWidget::alive, 2);
    QCOMPARE(opened.count(), 0);

    // Read-only for the user on every sheet.
    CellControl *cell = cellOf(info.ocx);
    for (int s = 0; s < 2; ++s) {
        // Each sheet is tried, since a lock put on the current sheet alone would leave the second
        // one open for typing.
        cell->userSwitchSheet(s);
        QVERIFY2(!cell->userStartEdit(3, 3, QStringLiteral("x"), true), qPrintable(QString::number(s)));
    }
    cell->userSwitchSheet(0);
    // Drops the calls made while loading and switching sheets, so that the loop below judges only
    // what the double click causes.
    cell->clearCallLog();
    QSignalSpy asked(w, &YDKExcelWidget::templateDClicked);
    cell->userDoubleClick(2, 2);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("tplB"));
    for (const CellControl::CallRecord &call : cell->callLog())
        QVERIFY2(!call.key.startsWith("startedit") && !call.key.startsWith("isformulacell"), call.signature);
}

void tst_ExcelWidgetLoads::templateReloadKeepsTab_data()
{
    QTest::addColumn<QString>("failure");
    // Each row fails differently: a missing file shows a box, a refused document throws, and an
    // index that belongs to an ordinary table is passed over silently. In all three the old tab
    // must survive with its control.
    QTest::newRow("missing file") << "missing";
    QTest::newRow("refused document") << "refused";
    QTest::newRow("index of a table tab") << "table tab";
}

void tst_ExcelWidgetLoads::templateReloadKeepsTab()
{
    QFETCH(QString, failure);
    YDKExcelWidget *w = container();
    const QString old = writeTable(QStringLiteral("tplA"));
    // Opened without the template flag, so that index 0 is an ordinary table, which a reload must
    // not replace.
    if (failure == "table tab")
        QCOMPARE(w->openTable(old, QStringLiteral("申请表")), 1);
    else
        QCOMPARE(w->openTable(old, QStringLiteral("申请表"), nullptr, QString(), false, true), 1);
    const YDKExcelTabInfo before = w->getTabInfoList().at(0);
    const QPointer<QAxWidget> oldOcx = before.ocx;
    // For the missing case this path is left as it is, with no file written to it.
    QString path = m_project->editPath() + QStringLiteral("tplB.ydk");
    if (failure == "refused")
        QVERIFY(writeTableFile("not a document", QByteArray(), path));
    else if (failure == "table tab")
        path = writeTable(QStringLiteral("tplB"), QStringLiteral("demo-tpl-01"));
    YDKMessageBoxScript boxes;
    if (failure == "refused")
        QVERIFY_EXCEPTION_THROWN(w->openTemplateTable(path, QStringLiteral("钢筋"), 0), YDKException);
    else
        w->openTemplateTable(path, QStringLiteral("钢筋"), 0);
    QCOMPARE(boxes.texts(), failure == "missing" ? QStringList {kFileMissing} : QStringList());
    QVERIFY(oldOcx);
    QCOMPARE(w->getTabInfoList().size(), 1);
    QCOMPARE(w->getTabInfoList().at(0).ocx, before.ocx);
    QCOMPARE(w->getTabInfoList().at(0).filePath, old);
    QVERIFY(w->tabWidget()->widget(0)->isAncestorOf(before.ocx));
    QCOMPARE(CountingCllWidget::alive, 1);
}

void tst_ExcelWidgetLoads::templateDClickWithoutIdentifier_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no tab") << QString();
    // Nothing stands before the extension, so there is no identifier to send with the signal.
    QTest::newRow("path without a name") << QStringLiteral("/nowhere/.ydk");
}

void tst_ExcelWidgetLoads::templateDClickWithoutIdentifier()
{
    QFETCH(QString, path);
    YDKExcelWidget *w = container();
    if (!path.isEmpty()) {
        // The record is made by hand, as no such file exists to open. Records and tabs are matched
        // by index, so one of each is added.
        YDKExcelTabInfo info;
        info.filePath = path;
        w->getTabInfoList().append(info);
        w->tabWidget()->addTab(new QWidget, QStringLiteral("x"));
        w->setCurrentIndex(0);
    }
    QSignalSpy asked(w, &YDKExcelWidget::templateDClicked);
    // Called directly, because neither row has a control that could be double-clicked.
    w->templateTableDClicked();
    QCOMPARE(asked.count(), 0);
}

void tst_ExcelWidgetLoads::importedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown"); // "office", "movie", "picture" or "" (no tab)
    QTest::newRow("docx") << "docx"
                          << "office";
    QTest::newRow("xls") << "xls"
                         << "office";
    QTest::newRow("gif") << "gif"
                         << "movie";
    QTest::newRow("jpeg") << "jpeg"
                          << "picture";
    QTest::newRow("png") << "png"
                         << "picture";
    // The extension is matched by case: gif opens a tab, GIF does not. Like pdf it still returns 1
    // and sets the current table name, but adds neither tab nor record.
    QTest::newRow("GIF") << "GIF"
                         << "";
    QTest::newRow("pdf") << "pdf"
                         << "";
}

void tst_ExcelWidgetLoads::importedFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("t1")), QStringLiteral("表一")), 1);
    // The node's table file and the imported file beside it under the node's identifier.
    const QString path = writeFile(QStringLiteral("imp1.ydk"), "node");
    QByteArray bytes;
    if (kind.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // Two frames are needed: the movie check below waits for the animation to move from frame
        // 0 to frame 1.
        bytes = contents(QStringLiteral(YDK_TEST_DATA "/two-frames.gif"));
    } else if (shown == "picture") {
        // The size is compared again at the end, which shows that the picture is displayed
        // unscaled.
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, kind.toLatin1().constData()));
    } else {
        bytes = "PK office document";
    }
    QVERIFY(!writeFile(QStringLiteral("imp1.") + kind, bytes).isEmpty());

    const int result = w->openTable(
        path, QStringLiteral("照片"), nullptr, QStringLiteral("is_user_import_file.") + kind, false, false, true);
    QCOMPARE(result, 1);
    QCOMPARE(w->currentTableName(), QStringLiteral("imp1"));
    if (shown.isEmpty()) {
        QCOMPARE(w->tabWidget()->count(), 1);
        QCOMPARE(w->getTabInfoList().size(), 1);
        return;
    }
    QCOMPARE(w->tabWidget()->count(), 2);
    QCOMPARE(w->getTabInfoList().size(), 2);
    // The container adds two spaces to the name in the tab title.
    QCOMPARE(w->tabWidget()->tabText(1), QStringLiteral("照片  "));
    // The new tab is not made current by the open; the table opened first stays in front.
    QCOMPARE(w->getCurrentIndex(), 0);
    const YDKExcelTabInfo info = w->getTabInfoList().at(1);
    QVERIFY(info.importedFile);
    QVERIFY(!info.isTemplate && !info.modified && !info.constructionLog);
    // The record keeps the node's own file, not the imported one, and its table name stays empty
    // although currentTableName() gives imp1.
    QCOMPARE(info.filePath, path);
    QCOMPARE(info.filePath2, path);
    QVERIFY(info.tableName.isEmpty());
    QVERIFY(!info.cllWidget && !info.attachmentLayout && !info.attachmentWidget && !info.splitter);
    auto *scroll = w->tabWidget()->widget(1)->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // The mask leaves out the vertical flags, so only the horizontal centring is fixed by this
    // check.
    QCOMPARE(scroll->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    if (shown == "office") {
        // No application on this system hosts the document: the host stays empty.
        QVERIFY(info.ocx);
        QVERIFY(info.ocx->isNull());
        QVERIFY(scroll->widget()->isAncestorOf(info.ocx));
        QCOMPARE(scroll->widget()->minimumSize(), QSize(1000, 1040));
        return;
    }
    QVERIFY(!info.ocx);
    auto *label = qobject_cast<QLabel *>(scroll->widget());
    QVERIFY(label);
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    if (shown == "movie") {
        QVERIFY(label->movie());
        QCOMPARE(label->movie()->fileName(), m_project->editPath() + QStringLiteral("imp1.gif"));
        QCOMPARE(label->movie()->state(), QMovie::Running);
        // Frame numbers start at 0, so number 1 awaited below is the second and last frame.
        QCOMPARE(label->movie()->frameCount(), 2);
        // It plays: the second frame comes without anything else happening.
        QTRY_COMPARE_WITH_TIMEOUT(label->movie()->currentFrameNumber(), 1, 10000);
    } else {
        QVERIFY(!label->movie());
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(300, 200));
    }
}

void tst_ExcelWidgetLoads::importedTabsNeverSaved()
{
    YDKExcelWidget *w = container();
    QVERIFY(!writeFile(QStringLiteral("doc1.docx"), "PK office document").isEmpty());
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The format follows from the suffix. This also covers jpg, where importedFile uses jpeg.
    QVERIFY(image.save(m_project->editPath() + QStringLiteral("pic1.jpg")));
    const QStringList paths {
        writeFile(QStringLiteral("doc1.ydk"), "node"), writeFile(QStringLiteral("pic1.ydk"), "node")};
    QCOMPARE(w->openTable(paths.at(0), QStringLiteral("文档"), nullptr, QStringLiteral("is_user_import_file.docx"),
                 false, false, true),
        1);
    QCOMPARE(w->openTable(paths.at(1), QStringLiteral("图片"), nullptr, QStringLiteral("is_user_import_file.jpg"),
                 false, false, true),
        1);
    QCOMPARE(w->tabWidget()->count(), 2);
    // Clears what the two opens requested, so that the zero checked at the end speaks for the save
    // and close steps alone.
    m_double.document().clearCalls();
    YDKMessageBoxScript boxes;
    QSignalSpy saved(w, &YDKExcelWidget::saveFile);

    // The save of every tab, the quick save of a close and the final upload of the current tab.
    w->saveAllPosFile();
    w->setCurrentIndex(1);
    // The close succeeds without a question and leaves the document tab for the container's
    // destruction to deal with.
    QCOMPARE(w->closeTab(1, false, true), 1);
    w->setCurrentIndex(0);
    // Destroying the container runs its final upload while the document tab is still current. The
    // pointer w must not be used after this; the spy may outlive its sender and keeps its count.
    m_container.reset();

    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(saveRequests(), 0);
    for (const QString &path : paths)
        QCOMPARE(contents(path), QByteArray("node"));
    // Besides the untouched node files, no copy may have been put into the cache folder by any of
    // the save steps.
    QCOMPARE(QDir(m_project->cachePath()).entryList(QDir::Files), QStringList());
}

// Provides the QApplication that the widgets need. The generated moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ExcelWidgetLoads)
#include "tst_excelwidgetloads.moc"
