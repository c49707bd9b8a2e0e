// The table container over real spreadsheet controls: start page and tabs, opening tables
// (results, display settings, margins, read-only, templates, construction logs, refused
// documents, the control's events), the relation row and switch, and the tab style.
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "ContainerFixture.h"
#include "LumoObserver.h"
#include "QAxWidget.h"
#include "RelationButtons.h"
#include "TemplateCopy.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKConstants.h"
#include "YDKExcelWidget.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKStartupWidget.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Has no trailing separator; writeTable() adds one.
const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
// A request form (no inspection lot) and an inspection lot.
const QString kPlainTemplate = QStringLiteral("demo-tpl-05");
const QString kLotTemplate = QStringLiteral("demo-tpl-01");

// The workspace page as the container sees it.
class FakePage : public QWidget, public YDKExcelWidgetOwner
{
public:
    // The two lookups put different prefixes before the id, so an expected text such as "模板r1"
    // shows both which lookup was used and which table was asked for.
    QString templateNameOfTable(const QString &tableId) const override { return QStringLiteral("模板") + tableId; }
    QString nodeNameById(const QString &id) const override { return QStringLiteral("节点") + id; }
    // Collects the calls made directly on the page. What is published on the topic goes to the
    // test's m_published instead, so the two ways can be checked apart.
    void recordButtonEnable(const QVariantList &values) override { recordCalls.append(values); }
    QList<QVariantList> recordCalls;
};

// Records when the weather fill runs: how many sheet counts the control had answered by then
// (one for the load, two more once the controller's initialisation ran: its form texts, its
// sheets).
class RecordingCllWidget : public YDKCllWidget
{
public:
    using YDKCllWidget::YDKCllWidget;
    // Replaces the real fill with a note in the event list. It reads the control's call log, so
    // logging has to be on before the control is created, and events has to be set before this
    // runs.
    void fillConstructLogWeather() override
    {
        int counts = 0;
        for (const CellControl::CallRecord &call : cellOf(control())->callLog())
            counts += call.key.startsWith("gettotalsheets") ? 1 : 0;
        events->append(QStringLiteral("weather after %1 sheet counts").arg(counts));
    }
    // Not owned: points to a list local to the test, set by the factory right after construction.
    QStringList *events = nullptr;
};

// Drops the arguments but keeps order and repeats, so a test can count how often a method was
// called.
QStringList keysOf(const QVector<CellControl::CallRecord> &log)
{
    QStringList keys;
    for (const CellControl::CallRecord &call : log)
        keys.append(QString::fromLatin1(call.signature));
    return keys;
}

} // namespace

// Each test opens files written into one shared offline project and gets its container from
// container(). cleanup() runs after every test row and takes down the container, the page and the
// static settings, while the project and its folder stay for the whole run.
class tst_ExcelWidget : public QObject
{
    Q_OBJECT

public slots:
    // Public on purpose: Qt Test runs private slots as test functions, and this one is a receiver
    // for the topic.
    void onRecordEnable(const QVariantList &values);

private slots:
    void initTestCase();
    void cleanup();
    void newContainerShowsStartPage();
    void findTabIgnoresCase_data();
    void findTabIgnoresCase();
    void openResults_data();
    void openResults();
    void displaySettingsPerSheet();
    void defaultMargins_data();
    void defaultMargins();
    void readOnlyFollowsEditable_data();
    void readOnlyFollowsEditable();
    void templateTab();
    void constructionLogOrder();
    void refusedDocument();
    void formulas();
    void typedFormulaRefusedInWords_data();
    void typedFormulaRefusedInWords();
    void relationRow_data();
    void relationRow();
    void relationSwitch();
    void relationSwitchMissingFile();
    void userEditUndoneOnEveryOpen_data();
    void userEditUndoneOnEveryOpen();
    void relationPaths();
    void singleTabStyle_data();
    void singleTabStyle();
    void manyTabs_data();
    void manyTabs();
    void manyTabsStayReadable();
    void templateCaptionKept();
    void tabBarDoubleClick_data();
    void tabBarDoubleClick();

private:
    // Without edit the table is a plain copy of the template; with it the workbook can be changed
    // before it is written.
    QString writeTable(
        const QString &id, const QString &templ = kPlainTemplate, const std::function<void(CellWorkbook &)> &edit = {});
    YDKExcelWidget *container();
    QStringList tabTexts() const;

    // Members are destroyed in reverse order: container, page, project, then the folder. Keep the
    // order, since the container works with the project and the page, and the project with the
    // folder.
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<FakePage> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
    // Values received on the topic since the last clear, one entry for each publication.
    QList<QVariantList> m_published;
    // Optional hook run at the moment of a publication, for a test that needs the state of the
    // container at that point.
    std::function<void()> m_onPublish;
};

// The value is stored before the hook runs, so a hook would already find it in m_published.
void tst_ExcelWidget::onRecordEnable(const QVariantList &values)
{
    m_published.append(values);
    if (m_onPublish)
        m_onPublish();
}

// Makes the project once for all tests. The subscription comes before any container exists, so
// what a container publishes while it is being built is recorded too.
void tst_ExcelWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = makeOfflineProject(m_dir.path());
    subscribeTopic("ExcelWidget/recordEnable", this, SLOT(onRecordEnable(QVariantList)));
}

// The container is closed before its page goes, and the recorded values are cleared after both, so
// nothing published while closing shows up in the next test.
void tst_ExcelWidget::cleanup()
{
    closeQuietly(m_container);
    m_page.reset();
    m_published.clear();
    m_onPublish = nullptr;
    // These two settings are static and would carry over to the next test. The factory in
    // constructionLogOrder() also captures a list that ends with that test.
    YDKExcelWidget::setCllWidgetFactory(nullptr);
    CellControl::setCallLogForNewControls(false);
}

// The id becomes the base name of the file, and the container later reports that base name as
// tableName. The caption of the tab is given separately to openTable().
QString tst_ExcelWidget::writeTable(
    const QString &id, const QString &templ, const std::function<void(CellWorkbook &)> &edit)
{
    return writeTemplateCopy(kTemplates + QLatin1Char('/') + templ + kTableFileExtension,
        m_project->editPath() + id + kTableFileExtension, edit);
}

// The helper fills m_page and m_container. A test that needs call logging or its own controller
// factory sets that up before the tables are opened, since logging applies to new controls.
YDKExcelWidget *tst_ExcelWidget::container()
{
    return containerOnPage(m_project.get(), m_page, m_container);
}

// Reads m_container directly, so container() must have been called first. The texts are the
// captions as shown, with their padding spaces and any shortening.
QStringList tst_ExcelWidget::tabTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_container->tabWidget()->count(); ++i)
        texts.append(m_container->tabWidget()->tabText(i));
    return texts;
}

void tst_ExcelWidget::newContainerShowsStartPage()
{
    YDKExcelWidget *w = container();
    // Building the container publishes exactly one value, false: with no table open there is
    // nothing to record.
    QCOMPARE(m_published, QList<QVariantList>({QVariantList {false}}));
    // Checks isHidden() and not isVisible(), because the container itself need not be shown and
    // its children would then count as not visible either way.
    QVERIFY(!w->startupWidget()->isHidden());
    QVERIFY(w->tabWidget()->isHidden());
    QCOMPARE(w->getCurrentIndex(), -1);
    QVERIFY(!w->getCurrentOcx());
    QVERIFY(w->getCurrentFilePath().isNull());
    QVERIFY(w->getCurrentFileName().isEmpty());
    // No tab is current: a default record, not a read out of range.
    QVERIFY(w->getCurrentTabInfo().filePath.isEmpty());
    QVERIFY(!w->getCurrentTabInfo().ocx);
    // The spy is created after the container, so it counts just the signal from this explicit
    // update with no tab open.
    QSignalSpy none(w, &YDKExcelWidget::noCllOpened);
    w->updateTabsVisibility();
    QCOMPARE(none.count(), 1);

    // The first table turns the state round: one hasCllOpened, the start page hidden and the tabs
    // no longer hidden.
    QSignalSpy has(w, &YDKExcelWidget::hasCllOpened);
    QCOMPARE(w->openTable(writeTable(QStringLiteral("a")), QStringLiteral("甲")), 1);
    QCOMPARE(has.count(), 1);
    QVERIFY(w->startupWidget()->isHidden());
    QVERIFY(!w->tabWidget()->isHidden());
}

void tst_ExcelWidget::findTabIgnoresCase_data()
{
    // "EDIT/" stands for the project's edit folder, whose path is known only at run time. Table b
    // is opened second, hence index 1.
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("index");
    QTest::newRow("as opened") << "EDIT/b.ydk" << 1;
    QTest::newRow("other case") << "edit/B.YDK" << 1;
    QTest::newRow("not open") << "EDIT/c.ydk" << -1;
    QTest::newRow("empty") << "" << -1;
}

void tst_ExcelWidget::findTabIgnoresCase()
{
    QFETCH(QString, query);
    QFETCH(int, index);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("a")), QStringLiteral("甲")), 1);
    QCOMPARE(w->openTable(writeTable(QStringLiteral("b")), QStringLiteral("乙")), 1);
    query.replace(QLatin1String("EDIT/"), m_project->editPath(), Qt::CaseInsensitive);
    if (query.startsWith(QLatin1String("edit/")))
        query = m_project->editPath().toLower() + query.mid(5);
    QCOMPARE(w->findTab(query), index);
    // The title change finds its tab by path in the same way: 1 when there is one, -1 when there
    // is not.
    QCOMPARE(w->setTabTitle(query, QStringLiteral("新名")), index < 0 ? -1 : 1);
    // A title set later gets two spaces behind it and none in front, unlike the caption made on
    // opening, which has two on each side.
    if (index >= 0)
        QCOMPARE(w->tabWidget()->tabText(index), QStringLiteral("新名  "));
}

void tst_ExcelWidget::openResults_data()
{
    // The result is 1 for a new tab, 0 for a table that is open already and -1 for a refusal. The
    // tabs column includes the table opened before the call under test.
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("tabs");
    QTest::newRow("new table") << "new" << 1 << QStringList() << 2;
    QTest::newRow("open already, other case") << "open" << 0 << QStringList() << 1;
    // An empty path is refused without a word, whereas a missing file is reported in a message
    // box.
    QTest::newRow("empty path") << "empty" << -1 << QStringList() << 1;
    QTest::newRow("missing file") << "missing" << -1 << QStringList {QStringLiteral("文件不存在")} << 1;
}

void tst_ExcelWidget::openResults()
{
    QFETCH(QString, which);
    QFETCH(int, result);
    QFETCH(QStringList, messages);
    QFETCH(int, tabs);
    YDKExcelWidget *w = container();
    const QString first = writeTable(QStringLiteral("first"));
    QCOMPARE(w->openTable(first, QStringLiteral("甲")), 1);
    QCOMPARE(w->getCurrentIndex(), 0);
    // Stays empty for the "empty" row, which none of the branches below handles.
    QString path;
    if (which == QLatin1String("new"))
        path = writeTable(QStringLiteral("second"));
    else if (which == QLatin1String("open"))
        path = first.toUpper();
    else if (which == QLatin1String("missing"))
        path = m_project->editPath() + QStringLiteral("none.ydk");
    // Set up before the call under test, so that it catches the message boxes the opening raises.
    YDKMessageBoxScript script;
    QCOMPARE(w->openTable(path, QStringLiteral("乙")), result);
    QCOMPARE(script.texts(), messages);
    QCOMPARE(w->tabWidget()->count(), tabs);
    // The tab widget and the info list have to stay in step, since other calls use the same index
    // for both.
    QCOMPARE(w->getTabInfoList().size(), tabs);
    // The open selects nothing.
    QCOMPARE(w->getCurrentIndex(), 0);
}

void tst_ExcelWidget::displaySettingsPerSheet()
{
    // Duplicates the only sheet the test relies on, so the settings must be seen once for each of
    // the two sheets and not just for the first.
    const QString path = writeTable(QStringLiteral("two"), kPlainTemplate, [](CellWorkbook &book) {
        book.sheets.append(book.sheets.first());
        book.sheets.last().label = QStringLiteral("Sheet2");
    });
    CellControl::setCallLogForNewControls(true);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(path, QStringLiteral("两页")), 1);
    const QVector<CellControl::CallRecord> log = cellOf(w->getTabInfoList().at(0).ocx)->callLog();
    // The exact order of the first 22 calls: three for the load, nine for each of the two sheets,
    // and one to go back to the first sheet.
    QStringList expected {QStringLiteral("LocalizeControl(int) 2052"), QStringLiteral("ReadFromBuffer(QVariant)"),
        QStringLiteral("GetTotalSheets()")};
    for (int s = 0; s < 2; ++s) {
        // The sheet number is not always in the same place: for the second sheet the lines read
        // "ShowGridLine(int, int) 0 1" and "SetSelectMode(int,int) 1 1".
        expected << QStringLiteral("SetCurSheet(int) %1").arg(s) << QStringLiteral("SetRowHidden(int, int) 0 0")
                 << QStringLiteral("SetColHidden(int, int) 0 0") << QStringLiteral("SetProtectFormula(bool) false")
                 << QStringLiteral("ShowGridLine(int, int) 0 %1").arg(s)
                 << QStringLiteral("SetSelectMode(int,int) %1 1").arg(s) << QStringLiteral("AllowDragdrop false")
                 << QStringLiteral("SetWorkbookReadonly(bool) false") << QStringLiteral("ShowPageBreak(int) 0");
    }
    // Going through the sheets moves the current one, so the load must end by selecting the first
    // again.
    expected << QStringLiteral("SetCurSheet(int) 0");
    QStringList actual;
    // Later calls in the log are ignored. The second bound keeps a log that is too short from
    // being read past its end; the comparison then fails on the missing lines.
    for (int i = 0; i < expected.size() && i < log.size(); ++i) {
        QString line = QString::fromLatin1(log.at(i).signature);
        // The argument here is the whole document, so only the signature is compared.
        if (log.at(i).signature != "ReadFromBuffer(QVariant)") {
            for (const QVariant &v : log.at(i).args)
                line += QLatin1Char(' ') + v.toString();
        }
        actual.append(line);
    }
    QCOMPARE(actual, expected);
}

void tst_ExcelWidget::defaultMargins_data()
{
    QTest::addColumn<QList<int>>("margins"); // left, top, right, bottom as the getters count
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<bool>("setCalled");
    // The defaults replace the margins when all four values are exactly 230, 250, 230, 250.
    QTest::newRow("new document") << QList<int> {230, 250, 230, 250} << false << QList<int> {200, 150, 100, 150}
                                  << true;
    // A single differing value, 251 for the bottom, counts as the document's own choice, and all
    // four are left alone.
    QTest::newRow("one value off") << QList<int> {230, 250, 230, 251} << false << QList<int> {230, 250, 230, 251}
                                   << false;
    QTest::newRow("template") << QList<int> {230, 250, 230, 250} << true << QList<int> {230, 250, 230, 250} << false;
}

void tst_ExcelWidget::defaultMargins()
{
    QFETCH(QList<int>, margins);
    QFETCH(bool, isTemplate);
    QFETCH(QList<int>, after);
    QFETCH(bool, setCalled);
    // The margins are written into the file itself, so the opening finds them there as in a stored
    // document.
    const QString path = writeTable(QStringLiteral("m"), kPlainTemplate, [&](CellWorkbook &book) {
        for (int i = 0; i < 4; ++i)
            book.print.margins[i] = margins.at(i);
    });
    CellControl::setCallLogForNewControls(true);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(path, QStringLiteral("边距"), nullptr, QString(), false, isTemplate), 1);
    QAxWidget *ocx = w->getTabInfoList().at(0).ocx;
    QList<QVariantList> setCalls;
    for (const CellControl::CallRecord &call : cellOf(ocx)->callLog()) {
        if (call.signature.startsWith("PrintSetMargin"))
            setCalls.append(call.args);
    }
    // The setter takes top, left, bottom, right.
    const QList<QVariantList> expected
        = setCalled ? QList<QVariantList> {QVariantList {150, 200, 150, 100}} : QList<QVariantList>();
    // For 200, 150, 100, 150 in getter order the setter must receive 150, 200, 150, 100. Mixing up
    // the two orders would swap left with top and right with bottom.
    QCOMPARE(setCalls, expected);
    QList<int> read;
    for (int i = 0; i < 4; ++i)
        read.append(ocx->dynamicCall("PrintGetMargin(int)", i).toInt());
    QCOMPARE(read, after);
}

void tst_ExcelWidget::readOnlyFollowsEditable_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("savedReadOnly");
    // Neither row lets the file decide: the first is read-only although the file is not, the
    // second can be edited although the file was saved read-only.
    QTest::newRow("read-only page") << false << false;
    QTest::newRow("editable page, saved read-only") << true << true;
}

void tst_ExcelWidget::readOnlyFollowsEditable()
{
    QFETCH(bool, editable);
    QFETCH(bool, savedReadOnly);
    const QString path
        = writeTable(QStringLiteral("r"), kPlainTemplate, [&](CellWorkbook &book) { book.readOnly = savedReadOnly; });
    YDKExcelWidget *w = container();
    // Has to come before openTable(), which sets the read-only state of the workbook as it loads
    // it.
    w->setEditable(editable);
    QCOMPARE(w->openTable(path, QStringLiteral("只读")), 1);
    QAxWidget *ocx = w->getTabInfoList().at(0).ocx;
    QCOMPARE(ocx->property("WorkbookReadonly").toBool(), !editable);
    CellControl *cell = cellOf(ocx);
    // The arguments are column, row and sheet; columns and rows count from 1 in these tests,
    // sheets from 0.
    const QString before = ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString();
    cell->userEdit(2, 2, QStringLiteral("改"));
    const QString now = ocx->dynamicCall("GetCellString(int, int, int)", 2, 2, 0).toString();
    // On a read-only page the edit is refused and the text from before must still be there, so the
    // check covers behaviour as well as the property.
    QCOMPARE(now, editable ? QStringLiteral("改") : before);
}

void tst_ExcelWidget::templateTab()
{
    CellControl::setCallLogForNewControls(true);
    YDKExcelWidget *w = container();
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    QCOMPARE(w->openTable(writeTable(QStringLiteral("a")), QStringLiteral("甲")), 1);
    QCOMPARE(opened.count(), 1);
    const QString templ = writeTable(QStringLiteral("tpl"), kLotTemplate);
    QCOMPARE(w->openTable(templ, QStringLiteral("钢筋"), nullptr, QString(), false, true), 1);
    // The count stays at 1: opening a template does not emit openCllWidget.
    QCOMPARE(opened.count(), 1);
    // The template was opened second but takes index 0 and pushes the table to index 1. Its
    // caption is the fixed sign, not the name passed in.
    QCOMPARE(tabTexts(), QStringList({QStringLiteral("预"), QStringLiteral("  甲  ")}));
    const YDKExcelTabInfo info = w->getTabInfoList().at(0);
    QVERIFY(info.isTemplate);
    QCOMPARE(info.filePath, templ);
    // tableName comes from the file name "tpl", not from the title "钢筋".
    QCOMPARE(info.tableName, QStringLiteral("tpl"));
    QVERIFY(info.ocx->property("WorkbookReadonly").toBool());
    // The controller's initialisation would count the sheets a second time.
    const QStringList keys = keysOf(cellOf(info.ocx)->callLog());
    QCOMPARE(keys.count(QStringLiteral("GetTotalSheets()")), 1);
    // For a template the margins are not even read, so the default margins cannot be applied to
    // it.
    QVERIFY(!keys.contains(QStringLiteral("PrintGetMargin(int)")));
    QCOMPARE(w->getTabInfoList().at(1).tableName, QStringLiteral("a"));

    // A double click in the preview asks for a table from that template.
    w->setCurrentIndex(0);
    QSignalSpy asked(w, &YDKExcelWidget::templateDClicked);
    cellOf(info.ocx)->userDoubleClick(2, 2);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("tpl"));
}

void tst_ExcelWidget::constructionLogOrder()
{
    QStringList events;
    // Puts the recording controller in place of the usual one for the tables opened below;
    // cleanup() takes the factory out again.
    YDKExcelWidget::setCllWidgetFactory([&](YDKProject *project, const QString &tableId, QAxWidget *ocx,
                                            const QByteArray &config, const QString &name, QObject *parent) {
        auto *c = new RecordingCllWidget(project, tableId, ocx, config, name, parent);
        // Set after the constructor has run, so nothing called from the constructor may use it.
        c->events = &events;
        return c;
    });
    CellControl::setCallLogForNewControls(true);
    YDKExcelWidget *w = container();
    // Drops the false published when the container was built, so that what remains comes from the
    // openings.
    m_published.clear();
    connect(w, &YDKExcelWidget::openCllWidget, this, [&] { events.append(QStringLiteral("openCllWidget")); });
    // Notes the tab count at the moment of the publication, which shows whether the tab has been
    // added by then.
    m_onPublish = [&] { events.append(QStringLiteral("recordEnable with %1 tab").arg(w->tabWidget()->count())); };

    QCOMPARE(w->openTable(writeTable(QStringLiteral("plain")), QStringLiteral("表")), 1);
    // An ordinary table neither fills in the weather nor publishes on the topic.
    QCOMPARE(events, QStringList {QStringLiteral("openCllWidget")});
    events.clear();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("log")), QStringLiteral("日志"), nullptr, QString(), true), 1);
    // The weather is filled in once the controller is initialised and before openCllWidget tells
    // others of the table. The topic comes last, when the new tab is already counted.
    QCOMPARE(events,
        QStringList({QStringLiteral("weather after 3 sheet counts"), QStringLiteral("openCllWidget"),
            QStringLiteral("recordEnable with 2 tab")}));
    QCOMPARE(m_published, QList<QVariantList>({QVariantList {false}}));
    QVERIFY(w->getTabInfoList().at(1).constructionLog);
}

void tst_ExcelWidget::refusedDocument()
{
    const QString good = writeTable(QStringLiteral("good"));
    QByteArray document, config;
    QVERIFY(readTableFile(good, document, config));
    const QString bad = m_project->editPath() + QStringLiteral("bad.ydk");
    // Joins a valid configuration with a broken document, so the file exists and can be read and
    // the failure comes from loading the spreadsheet.
    QVERIFY(writeTableFile(QByteArrayLiteral("not a spreadsheet document"), config, bad));
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(good, QStringLiteral("好")), 1);
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    QString message;
    // A refused document is reported by an exception, not by the result. If nothing is thrown,
    // message stays empty and the comparison below fails.
    try {
        w->openTable(bad, QStringLiteral("坏"));
    } catch (const YDKException &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("文件打开失败"));
    // From here on the test checks that the failed opening leaves nothing behind: no signal, no
    // tab, no info record, and no second controller or control besides those of the good table.
    QCOMPARE(opened.count(), 0);
    QCOMPARE(w->tabWidget()->count(), 1);
    QCOMPARE(w->getTabInfoList().size(), 1);
    QCOMPARE(w->currentTableName(), QStringLiteral("good"));
    QCOMPARE(w->findChildren<YDKCllWidget *>().size(), 1);
    QCOMPARE(w->findChildren<QAxWidget *>().size(), 1);
}

void tst_ExcelWidget::formulas()
{
    // The formula is put into the file, since one typed by the user is refused, as the next step
    // shows.
    const QString path = writeTable(QStringLiteral("f"), kPlainTemplate,
        [](CellWorkbook &book) { book.sheets[0].cell(3, 3).formula = QStringLiteral("=1+1"); });
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(path, QStringLiteral("公式")), 1);
    QAxWidget *ocx = w->getCurrentOcx();
    QVERIFY(ocx);
    CellControl *cell = cellOf(ocx);
    YDKMessageBoxScript boxes({1024});
    cell->userEdit(2, 4, QStringLiteral("=2*3"));
    // The typed formula brings up a box and does not turn the cell into a formula cell.
    QCOMPARE(ocx->dynamicCall("IsFormulaCell(int, int, int)", 2, 4, 0).toInt(), 0);
    // Closes the editor so that the double clicks below start without leftover text.
    cell->userCancelEditor();
    // A plain cell edits its text at the double click; a formula cell shows its formula.
    cell->userDoubleClick(2, 5);
    QVERIFY(cell->editorOpen());
    QCOMPARE(cell->editorText(), QString());
    cell->userCancelEditor();
    cell->userDoubleClick(3, 3);
    QVERIFY(cell->editorOpen());
    QCOMPARE(cell->editorText(), QStringLiteral("=1+1"));
}

void tst_ExcelWidget::typedFormulaRefusedInWords_data()
{
    // How the user leaves the cell: "Return", "Tab", a click on another cell ("click"), or
    // another window taking the keyboard ("window").
    QTest::addColumn<QString>("leave");
    QTest::newRow("Return keeps it in the editor") << "Return";
    QTest::newRow("Tab keeps it in the editor") << "Tab";
    QTest::newRow("a click elsewhere keeps it as text") << "click";
    QTest::newRow("another window taking the keyboard keeps it as text") << "window";
}

// =2*3 typed with real keys into a cell of a real table is no formula the tables take, and is
// never dropped unsaid: the user is told why, once; Return and Tab leave the text in the editor
// on its cell for the user to mend (Esc then gives the cell back as it was), a click on another
// cell or another window taking the keyboard keeps it in the cell as plain text.
void tst_ExcelWidget::typedFormulaRefusedInWords()
{
    QFETCH(QString, leave);
    // Splits the four ways of leaving into the two outcomes checked at the end.
    const bool clickAway = leave == QLatin1String("click") || leave == QLatin1String("window");
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("f")), QStringLiteral("公式")), 1);
    // Real mouse and key events need a shown window, and the cells need a size that can be
    // clicked.
    w->resize(1200, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 10000));
    QAxWidget *ocx = w->getCurrentOcx();
    CellControl *cell = cellOf(ocx);
    auto *view = qobject_cast<CellView *>(cell->view());
    QVERIFY(view);
    // The first empty cell a user may type into, and another one.
    const CellSheet &s = cell->workbook().sheets[0];
    QList<QPoint> free;
    // Goes row by row from cell 1, 1 and stops as soon as two cells are found; both loop
    // conditions are needed to leave both loops.
    for (int r = 1; r <= s.rows && free.size() < 2; ++r) {
        for (int c = 1; c <= s.cols && free.size() < 2; ++c) {
            // A cell counts as free when it is empty, not part of a merged area, has a visible
            // rectangle and its input setting is 0, which is what a cell open to typing has here.
            if (s.cell(c, r).text.isEmpty() && s.mergeAt(c, r) < 0 && !view->cellRect(c, r).isEmpty()
                && ocx->dynamicCall("GetCellInput(int, int, int)", c, r, 0).toInt() == 0)
                free.append(QPoint(c, r));
        }
    }
    QCOMPARE(free.size(), 2);
    const QPoint at = free.first();
    // Two answers are prepared although one box is expected; the count below must still be 1.
    YDKMessageBoxScript boxes({1024, 1024});
    // The click selects the cell and the "=" typed into the view opens the editor. The rest of the
    // text has to go to the editor, which by then takes the input.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(at.x(), at.y()).center());
    QTest::keyClicks(view, QStringLiteral("="));
    QVERIFY(view->editor()->isVisible());
    QTest::keyClicks(view->editor(), QStringLiteral("2*3"));
    // A window of its own without a parent. It is declared outside the branches so that it still
    // exists while the results are checked.
    QLineEdit elsewhere;
    if (leave == QLatin1String("click")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(free.last().x(), free.last().y()).center());
    } else if (leave == QLatin1String("window")) {
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere, 10000));
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        elsewhere.activateWindow();
        // Window activation is asynchronous, so the test waits for the focus to arrive before it
        // looks at the cell.
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere.hasFocus(), 10000);
    } else {
        QTest::keyClick(view->editor(), leave == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
    }
    // Comes before texts().first() below, which needs at least one box. A second box would mean
    // the user is told twice for one formula.
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("不能输入公式")), qPrintable(boxes.texts().first()));
    QCOMPARE(ocx->dynamicCall("IsFormulaCell(int, int, int)", at.x(), at.y(), 0).toInt(), 0);
    if (clickAway) {
        QCOMPARE(
            ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QStringLiteral("=2*3"));
        QVERIFY(!cell->editorOpen());
        return;
    }
    // Still typed where it was, the cursor on its cell.
    QVERIFY(cell->editorOpen());
    // The editor may come back only after events are processed, so its visibility is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(view->editor()->isVisible(), 10000);
    QCOMPARE(view->editor()->toPlainText(), QStringLiteral("=2*3"));
    QCOMPARE(ocx->dynamicCall("GetCurrentCol()").toInt(), at.x());
    QCOMPARE(ocx->dynamicCall("GetCurrentRow()").toInt(), at.y());
    // The refused text lives in the editor alone; the cell stays empty until something is
    // accepted.
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QString());
    QTest::keyClick(view->editor(), Qt::Key_Escape);
    QVERIFY(!cell->editorOpen());
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString(), QString());
    // Giving up with Esc must not bring the message up a second time.
    QCOMPARE(boxes.shown().size(), 1);
}

void tst_ExcelWidget::relationRow_data()
{
    QTest::addColumn<QStringList>("relations");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("none") << QStringList() << QStringList();
    // A list that names just the opened table relates it to nothing, so it is stored as empty and
    // no row is shown.
    QTest::newRow("only itself") << QStringList {QStringLiteral("r2")} << QStringList();
    QTest::newRow("three") << QStringList {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}
                           << QStringList {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
}

void tst_ExcelWidget::relationRow()
{
    QFETCH(QStringList, relations);
    QFETCH(QStringList, stored);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("r2")), QStringLiteral("乙"), &relations), 1);
    QCOMPARE(w->getTabInfoList().at(0).relationTables, stored);
    QWidget *page = w->tabWidget()->widget(0);
    const QList<QPushButton *> buttons = relationButtons(page);
    QCOMPARE(buttons.size(), stored.size());
    QStringList labels;
    for (QLabel *label : page->findChildren<QLabel *>())
        labels.append(label->text());
    // One separator between two neighbouring buttons: three buttons give two labels. Without
    // buttons the difference is -1, which max() lifts to 0.
    QCOMPARE(labels.size(), std::max(0, int(stored.size()) - 1));
    QVERIFY(labels.count(QStringLiteral("|")) == labels.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons.at(i)->text(), QStringLiteral("模板") + stored.at(i));
        // The opened table r2 stands at index 1 of the list, and its button alone carries the
        // marked background.
        QCOMPARE(buttons.at(i)->styleSheet().contains(QLatin1String("rela_btn_back.png")), i == 1);
    }
    QCOMPARE(page->findChild<QWidget *>(QStringLiteral("attFileWidget")), w->getTabInfoList().at(0).attachmentWidget);
}

void tst_ExcelWidget::relationSwitch()
{
    QStringList relations {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")};
    writeTable(QStringLiteral("r1"));
    const QString second = writeTable(QStringLiteral("r2"));
    // Uses the inspection lot template while r2 is a plain form, so the switch must also change
    // the configuration and the record button.
    const QString third = writeTable(QStringLiteral("r3"), kLotTemplate);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(second, QStringLiteral("乙表"), &relations), 1);
    QAxWidget *oldOcx = w->getTabInfoList().at(0).ocx;
    // Becomes null when the controller is deleted, which is how the test sees later that the old
    // one is gone.
    QPointer<YDKCllWidget> oldController = w->getTabInfoList().at(0).cllWidget;
    // Set by hand to show that the switch resets the flag for the newly shown table.
    w->getTabInfoList()[0].modified = true;
    QVERIFY(w->getCurrentOcx());
    QWidget *page = w->tabWidget()->widget(0);
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);

    relationButtons(page).at(2)->click();
    // Objects released with deleteLater() live until their deferred delete events are delivered.
    // Without this line the old controller could still exist when it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The switch reuses the tab: same count, same page and the caption of the first table,
    // although path, name and control now belong to r3.
    QCOMPARE(w->tabWidget()->count(), 1);
    QCOMPARE(w->tabWidget()->widget(0), page);
    QCOMPARE(tabTexts(), QStringList {QStringLiteral("  乙表  ")});
    const YDKExcelTabInfo info = w->getTabInfoList().at(0);
    QCOMPARE(info.filePath, third);
    QCOMPARE(info.filePath2, third);
    QCOMPARE(info.tableName, QStringLiteral("r3"));
    QVERIFY(!info.modified && !info.constructionLog && !info.isTemplate && !info.importedFile);
    QCOMPARE(info.relationTables, relations);
    QVERIFY(info.ocx != oldOcx);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).value<QAxWidget *>(), info.ocx);
    QCOMPARE(info.cllWidget->tableId(), QStringLiteral("r3"));
    // The lot template brings lot items, so the page is told directly, once, to enable its record
    // button.
    QCOMPARE(info.cllWidget->getCllConfig()->inspectionLotItemCount() > 0, true);
    QCOMPARE(m_page->recordCalls, QList<QVariantList>({QVariantList {true}}));
    QVERIFY(!oldController);
    // The old control must have left the page; otherwise two controls would share it.
    QCOMPARE(page->findChildren<QAxWidget *>(), QList<QAxWidget *>({info.ocx}));
    const QList<QPushButton *> buttons = relationButtons(page);
    QCOMPARE(buttons.size(), 3);
    // The row is still three buttons and two separators, with the mark moved from index 1 to index
    // 2.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(buttons.at(i)->styleSheet().contains(QLatin1String("rela_btn_back.png")), i == 2);
    QCOMPARE(page->findChildren<QLabel *>().size(), 2);
    QCOMPARE(w->getCurrentOcx(), info.ocx);
    QCOMPARE(w->currentTableName(), QStringLiteral("r3"));
}

void tst_ExcelWidget::relationSwitchMissingFile()
{
    // No file is written for "gone", so its button leads to nothing that can be opened.
    QStringList relations {QStringLiteral("r2"), QStringLiteral("gone")};
    const QString second = writeTable(QStringLiteral("r2"));
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(second, QStringLiteral("乙"), &relations), 1);
    // A copy of the record, not a reference, so the comparison below still has the control from
    // before the click.
    const YDKExcelTabInfo before = w->getTabInfoList().at(0);
    YDKMessageBoxScript script;
    QSignalSpy opened(w, &YDKExcelWidget::openCllWidget);
    // The index is the position in the relation list, here that of the missing table.
    w->relationButtonClick(1);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("文件不存在")});
    QCOMPARE(opened.count(), 0);
    // The missing file must be noticed before the old table is taken down: the tab keeps its
    // control and its path, and the page hears nothing.
    QCOMPARE(w->getTabInfoList().at(0).ocx, before.ocx);
    QCOMPARE(w->getTabInfoList().at(0).filePath, second);
    QVERIFY(m_page->recordCalls.isEmpty());
}

void tst_ExcelWidget::userEditUndoneOnEveryOpen_data()
{
    QTest::addColumn<bool>("relation"); // shown by its button in the relation row, else opened
    QTest::newRow("opened") << false;
    QTest::newRow("shown from the relation row") << true;
}

// Whichever way a table comes up, the user's edit is undone, and the load's own writes are no
// step the user could undo.
void tst_ExcelWidget::userEditUndoneOnEveryOpen()
{
    QFETCH(bool, relation);
    QStringList relations {QStringLiteral("u1"), QStringLiteral("u2")};
    QPoint spare;
    // Prepares the last cell of the first sheet with a known text and opens it to typing. Both
    // files come from the same template, so spare is the same position in either.
    const auto withSpareCell = [&spare](CellWorkbook &book) {
        CellSheet &s = book.sheets[0];
        spare = QPoint(s.cols, s.rows);
        Cell &cell = s.cell(s.cols, s.rows);
        cell.text = QStringLiteral("原值");
        cell.format.input = 0;
    };
    const QString first = writeTable(QStringLiteral("u1"), kPlainTemplate, withSpareCell);
    writeTable(QStringLiteral("u2"), kPlainTemplate, withSpareCell);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(first, QStringLiteral("甲"), &relations), 1);
    if (relation) {
        relationButtons(w->tabWidget()->widget(0)).at(1)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->currentTableName(), QStringLiteral("u2"));
    }
    QAxWidget *ocx = w->getCurrentOcx();
    QVERIFY(ocx);
    auto *cell = static_cast<CellControl *>(ocx->controlObject());
    const auto text
        = [&] { return ocx->dynamicCall("GetCellString(int, int, int)", spare.x(), spare.y(), 0).toString(); };
    // A full copy taken before the edit, as the state the undo steps have to lead back to.
    const CellWorkbook loaded = cell->workbook();
    QCOMPARE(text(), QStringLiteral("原值"));
    cell->userEdit(spare.x(), spare.y(), QStringLiteral("已改"));
    QCOMPARE(text(), QStringLiteral("已改"));
    cell->userUndo();
    QCOMPARE(text(), QStringLiteral("原值"));
    // The first undo took back the user's edit. If the load's own writes were undo steps, this one
    // would revert one of them and the workbook would differ from the copy.
    cell->userUndo();
    QVERIFY(cell->workbook() == loaded);
}

void tst_ExcelWidget::relationPaths()
{
    QStringList relations {QStringLiteral("r1"), QStringLiteral("r2")};
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("r1")), QStringLiteral("甲"), &relations), 1);
    QCOMPARE(w->openTable(writeTable(QStringLiteral("solo")), QStringLiteral("独")), 1);
    // The caller owns the returned list, so it is held in a unique_ptr and each reset() deletes
    // the one before.
    std::unique_ptr<QStringList> paths(w->getRelationTablePaths(0));
    // The paths are made from the ids; r2 was not opened here and is listed all the same.
    QCOMPARE(*paths,
        QStringList(
            {m_project->editPath() + QStringLiteral("r1.ydk"), m_project->editPath() + QStringLiteral("r2.ydk")}));
    paths.reset(w->getRelationTablePaths(1));
    QVERIFY(paths->isEmpty());
    // An index past the last tab gives an empty list, not a null pointer.
    paths.reset(w->getRelationTablePaths(5));
    QVERIFY(paths->isEmpty());

    QStringList given {QStringLiteral("x"), QStringLiteral("y")};
    w->setRelationList(&given);
    // Set twice to show that the list is replaced and not appended to.
    w->setRelationList(&given);
    QCOMPARE(w->relationList(), given);
}

void tst_ExcelWidget::singleTabStyle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTemplate");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("style");
    // Compared character by character with the style of the widget, so the spaces count as well.
    const QString pane
        = QStringLiteral("QTabWidget::pane{margin-left:-8px; border-top: 1px solid #d7d7d7;"
                         "padding-left:0px;margin-top: -1px;background-image:url(://res/Images/printTab.png)}");
    const QString single = pane
        + QStringLiteral("                    QTabBar::tab{height:21px; margin-left:1px; width:210px; color:#4B74A2;"
                         "border: 1px solid #4E91DA; border-bottom: 0px;padding:2px; }");
    // With its four spaces: 31 characters of one byte and 35 bytes, then 36 bytes.
    QTest::newRow("35 bytes kept") << QStringLiteral("abcdefghijklmnopqrstuvwxyz01234") << false
                                   << QStringLiteral("  abcdefghijklmnopqrstuvwxyz01234  ") << single;
    // Seven characters are kept at each end: "abcdefg" and "z012345".
    QTest::newRow("36 bytes shortened") << QStringLiteral("abcdefghijklmnopqrstuvwxyz012345") << false
                                        << QStringLiteral("  abcdefg...z012345  ") << single;
    // Thirteen characters of three bytes and four spaces make 43 bytes, over the limit. With seven
    // of thirteen kept at each end, the middle one, "批", appears twice.
    QTest::newRow("chinese counts three") << QStringLiteral("钢筋安装检验批质量验收记录") << false
                                          << QStringLiteral("  钢筋安装检验批...批质量验收记录  ") << single;
    // The template's caption and its narrow style do not depend on the name.
    QTest::newRow("template") << QStringLiteral("钢筋安装检验批质量验收记录") << true << QStringLiteral("预")
                              << pane
            + QStringLiteral("QTabBar::tab{height:21px;font: 75 11pt '微软雅黑';margin-left: 1px; width:50px;"
                             "padding:2px; padding-left:16px; color: #f39e5e; font-size: 17px; font-weight: bold; "
                             "border: 1px solid #f29855; border-bottom: 0px;}");
}

void tst_ExcelWidget::singleTabStyle()
{
    QFETCH(QString, name);
    QFETCH(bool, isTemplate);
    QFETCH(QString, caption);
    QFETCH(QString, style);
    YDKExcelWidget *w = container();
    QCOMPARE(w->openTable(writeTable(QStringLiteral("s")), name, nullptr, QString(), false, isTemplate), 1);
    QCOMPARE(tabTexts(), QStringList {caption});
    QCOMPARE(w->tabWidget()->styleSheet(), style);
    // A shortened caption is measured as it stands next time.
    w->updateTabStyle();
    // The shortened Latin caption is 21 bytes and now fits. The Chinese one is still 49 bytes, but
    // seven characters from each end give the same text again.
    QCOMPARE(tabTexts(), QStringList {caption});
}

void tst_ExcelWidget::manyTabs_data()
{
    // The narrower the tab, the less of the name is kept: three characters at each end for 118,
    // four for 154 and seven for 210.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<QString>("caption"); // of a tab named "钢筋安装检验批质量验收记录"
    QTest::newRow("13 tabs") << 13 << 1000 << 118 << QStringLiteral("  钢筋安...收记录  ");
    QTest::newRow("6 tabs at 1000") << 6 << 1000 << 154 << QStringLiteral("  钢筋安装...验收记录  ");
    QTest::newRow("5 tabs") << 5 << 1000 << 210 << QStringLiteral("  钢筋安装检验批...批质量验收记录  ");
    // No narrower than with many tabs, however narrow the container (or before it is laid out).
    QTest::newRow("12 tabs at 500") << 12 << 500 << 118 << QStringLiteral("  钢筋安...收记录  ");
}

void tst_ExcelWidget::manyTabs()
{
    QFETCH(int, tabs);
    QFETCH(int, width);
    QFETCH(int, tabWidth);
    QFETCH(QString, caption);
    YDKExcelWidget *w = container();
    // Comes before the tables are opened, because the tab width is worked out from the container's
    // width.
    w->resize(width, 600);
    // The long name comes last: a caption shortened at fewer tabs is measured as it stands.
    for (int i = 0; i < tabs; ++i) {
        const QString name
            = i + 1 == tabs ? QStringLiteral("钢筋安装检验批质量验收记录") : QStringLiteral("表%1").arg(i);
        QCOMPARE(w->openTable(writeTable(QStringLiteral("t%1").arg(i)), name), 1);
    }
    // With several tabs just the parts that matter are looked for, not the whole style sheet.
    QVERIFY(w->tabWidget()->styleSheet().contains(QStringLiteral("QTabBar::tab{height:21px;width:%1;").arg(tabWidth)));
    QVERIFY(w->tabWidget()->styleSheet().contains(QLatin1String("QTabBar::tab:first{margin-left: 1px; }")));
    QCOMPARE(tabTexts().last(), caption);
    // A short name is padded but not cut, even at the narrowest width.
    QCOMPARE(tabTexts().first(), QStringLiteral("  表0  "));
}

// Twenty-three tables opened one by one in a narrow container: every caption keeps both ends of
// its name, and the bar scrolls to the tabs it cannot show.
void tst_ExcelWidget::manyTabsStayReadable()
{
    YDKExcelWidget *w = container();
    w->resize(500, 600);
    for (int i = 0; i < 23; ++i) {
        // The number is padded to three digits, from 000 to 022, so the last three characters tell
        // the tables apart.
        QCOMPARE(w->openTable(writeTable(QStringLiteral("t%1").arg(i)),
                     QStringLiteral("五层柱钢筋安装检验批%1").arg(i, 3, 10, QLatin1Char('0'))),
            1);
    }
    const QStringList captions = tabTexts();
    QCOMPARE(captions.size(), 23);
    // At this width three characters stay at each end, so table 7 reads "五层柱...007" and the
    // captions remain distinct.
    for (int i = 0; i < 23; ++i)
        QCOMPARE(captions.at(i), QStringLiteral("  五层柱...%1  ").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(w->tabWidget()->tabBar()->usesScrollButtons());
}

void tst_ExcelWidget::templateCaptionKept()
{
    YDKExcelWidget *w = container();
    w->resize(1000, 600);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(
            w->openTable(writeTable(QStringLiteral("t%1").arg(i)), QStringLiteral("钢筋安装检验批质量验收记录")), 1);
    // The thirteenth tab, opened last and placed first, so the style for the first tab has to be
    // the template's own.
    QCOMPARE(
        w->openTable(writeTable(QStringLiteral("tpl")), QStringLiteral("模板"), nullptr, QString(), false, true), 1);
    const QString style = w->tabWidget()->styleSheet();
    // The twelve tables share the narrow width while the template tab keeps its width of 50.
    QVERIFY(style.contains(QLatin1String("QTabBar::tab{height:21px;width:118;")));
    QVERIFY(
        style.contains(QStringLiteral("QTabBar::tab:first{font: 75 11pt '微软雅黑';margin-left: 1px; width:50px;")));
    // Restyling many tabs shortens captions, but the template's fixed sign must come through
    // unchanged.
    QCOMPARE(tabTexts().first(), QStringLiteral("预"));
}

void tst_ExcelWidget::tabBarDoubleClick_data()
{
    QTest::addColumn<int>("current");
    // The tab indexes for which closing is requested: none for the template tab, the clicked index
    // for a table.
    QTest::addColumn<QList<int>>("requested");
    QTest::newRow("template tab") << 0 << QList<int>();
    QTest::newRow("table tab") << 1 << QList<int> {1};
}

void tst_ExcelWidget::tabBarDoubleClick()
{
    QFETCH(int, current);
    QFETCH(QList<int>, requested);
    YDKTabWidget tabs;
    // Tests the tab widget on its own, without a container, so the request is seen as emitted and
    // nothing acts on it.
    showTemplateAndTableTabs(tabs, current);
    QVERIFY(QTest::qWaitForWindowExposed(&tabs, 10000));
    QSignalSpy spy(&tabs, &QTabWidget::tabCloseRequested);
    // The rectangle is in the tab bar's coordinates, so the click goes to the bar and not to the
    // tab widget.
    QTest::mouseDClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(current).center());
    QList<int> got;
    // Keeps one entry for each emission, so a request sent twice would show as 1, 1 and fail.
    for (const QList<QVariant> &args : spy)
        got.append(args.at(0).toInt());
    QCOMPARE(got, requested);
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// at the end for its slots to be found.
QTEST_MAIN(tst_ExcelWidget)
#include "tst_excelwidget.moc"
