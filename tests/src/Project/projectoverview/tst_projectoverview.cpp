/*
 * Exercises the project overview dialog against a local double of the document service, from
 * loading and showing the details to editing, adding rows, saving and cancelling. init() builds a
 * fresh DocumentStore, installs it in the double and clears the recorded calls, so that a test
 * counts its own requests alone. A test then opens a project with or without details, builds the
 * dialog on it and edits the table. Results are compared on several sides: the table, the
 * project's own details, the store behind the service, the recorded requests, the published titles
 * and the message boxes.
 */
#include "DocumentStore.h"
#include "LumoObserver.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKCustomComboBox.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKProjectOverview.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// These paths are compared for equality with the path of each recorded request; two of them also
// serve as keys for replacing a reply in the double.
const QString kCheckPath = QStringLiteral("/api/v2/interface/proj/checkName");
const QString kSavePath = QStringLiteral("/api/v2/interface/proj/updateProjInfos");
const QString kDetailsPath = QStringLiteral("/api/v2/interface/proj/getProjInfos");

// Collects what the bus delivers on "ChangeWindowTitle".
class TitleListener : public QObject
{
    Q_OBJECT
public:
    TitleListener() { subscribeTopic("ChangeWindowTitle", this, SLOT(onTopic(QVariantList))); }
    QStringList titles;
public slots:
    // value(0) yields an invalid QVariant for an empty list, so a delivery without values is
    // recorded as an empty string instead of failing.
    void onTopic(const QVariantList &values) { titles << values.value(0).toString(); }
};

// Column 2 of every row, after the caption of column 0 (with "[rows]" when it spans more
// than one) at the first row of its span; "<span>" when column 1 spans otherwise.
QStringList describeRows(const QTableWidget *table)
{
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QString line;
        // Only the first row of a span has a caption here. Later rows contribute the bare text of
        // column 2, so a unit with 甲 and 乙 gives "施工单位[2]|甲" and then "乙".
        const QTableWidgetItem *caption = table->item(r, 0);
        if (caption && !caption->text().isEmpty()) {
            const int span = table->rowSpan(r, 0);
            line = caption->text() + (span > 1 ? QStringLiteral("[%1]").arg(span) : QString()) + QLatin1Char('|');
            // Rows 0 to 6 have their own caption in column 1 and are left out. From row 7 on,
            // columns 0 and 1 must span the same rows, or the added "<span>" makes the comparison
            // fail.
            if (r >= 7 && table->rowSpan(r, 1) != span)
                line += QStringLiteral("<span>");
        }
        rows << line + (table->item(r, 2) ? table->item(r, 2)->text() : QStringLiteral("<none>"));
    }
    return rows;
}

// Finds a button by its exact caption among all descendants of w; the result is nullptr when no
// caption matches.
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void release(QPushButton *b)
{
    QTest::mousePress(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
}

} // namespace

// Qt Test runs initTestCase() and cleanupTestCase() once, and init() and cleanup() around every
// test and every data row. A slot ending in _data supplies the rows for the test of the same name.
class tst_ProjectOverview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsOfAFreshProject();
    void missingDetailsLoaded();
    void boxesShowStoredTexts();
    void addRow_data();
    void addRow();
    void savesTheWholeOverview();
    void renameChecksTheName_data();
    void renameChecksTheName();
    void refusedSaveKeepsTheProject_data();
    void refusedSaveKeepsTheProject();
    void cancelSavesNothing();
    void unavailableDetailsAreNeverSaved_data();
    void unavailableDetailsAreNeverSaved();
    void tagsAndFlagsStayWithTheirNames();

private:
    // A null argument leaves the project without details, which makes the dialog fetch them from
    // the service when it is built.
    std::unique_ptr<YDKProject> openProject(const YDKProjectDetails *details);
    int callsTo(const QString &path) const;

    // Lives through the whole run, while the folder and the store are replaced in each init(). Its
    // replies are therefore set again by every install().
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    YDKProjectInfo m_info;
};

void tst_ProjectOverview::initTestCase()
{
    QVERIFY(m_double.start());
    // The service address is passed through the environment before init() first uses the managers.
    // The temporary byte array behind constData() lives until the end of the full expression, so
    // the pointer is valid for the call.
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    m_info.userId = QStringLiteral("u1");
    m_info.proId = QStringLiteral("p1");
    m_info.proName = QStringLiteral("一号楼");
    // The city is given here and not in the stored infos of p1; missingDetailsLoaded() expects it
    // in the details after loading.
    m_info.city = QStringLiteral("保定市");
    m_info.location = regionCode(QStringLiteral("河北省"));
    m_info.hy = 0;
}

void tst_ProjectOverview::init()
{
    // The new folder is created before reset() deletes the previous one, and the override is set
    // before the store and the managers are used in this test.
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    // p1 is added first and is expected at index 0 of the project list. p2 exists so that its
    // name, 二号楼, is already taken when a test renames p1.
    for (const char *id : {"p1", "p2"}) {
        DocumentStore::Project p;
        p.id = QLatin1String(id);
        p.userId = QStringLiteral("u1");
        p.name = p.id == QLatin1String("p1") ? QStringLiteral("一号楼") : QStringLiteral("二号楼");
        p.discipline = QStringLiteral("建筑工程");
        p.province = QStringLiteral("河北省");
        m_store->addProject(p);
    }
    // Only two infos are stored, so a loaded overview shows 1200 and 甲公司 while the other stored
    // fields are absent.
    m_store->project(QStringLiteral("p1"))->infos = {{"constructionArea", "1200"}, {"constructionCompany", "甲公司"}};
    m_store->install(m_double.document());
    YDKUserManager::instance()->setUserId(QStringLiteral("u1"));
    YDKUserManager::instance()->markLoggedIn();
    YDKProjectManager::instance()->setCurrentProjectId(QStringLiteral("p1"));
    // Checks that the list holds both projects before the test starts. The calls made up to here
    // are then dropped, otherwise a test expecting no calls at all would count the set-up.
    QCOMPARE(YDKProjectManager::instance()->projectList()->count(), 2);
    m_double.document().clearCalls();
}

void tst_ProjectOverview::cleanup()
{
    // Releasing the manager after each test keeps a renamed project in its list from reaching the
    // next one.
    YDKProjectManager::release();
    platform::setProgramFolderOverride(QString());
}

void tst_ProjectOverview::cleanupTestCase()
{
    // These two managers are kept across the tests and released only once, at the end.
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

// The dialog gets only a raw pointer to the project. Each test declares the returned pointer
// before the dialog, so the dialog is destroyed first.
std::unique_ptr<YDKProject> tst_ProjectOverview::openProject(const YDKProjectDetails *details)
{
    std::unique_ptr<YDKProject> project(new YDKProject(m_info));
    if (details)
        project->projectData()->setProjectDetails(*details);
    return project;
}

int tst_ProjectOverview::callsTo(const QString &path) const
{
    int count = 0;
    // The const_cast is needed because document() is called on a member inside a const method.
    // Each comparison adds 1 for a match and 0 otherwise.
    for (const DocumentCall &call : const_cast<ServiceDouble &>(m_double).document().calls())
        count += QString::fromUtf8(call.request.path) == path;
    return count;
}

void tst_ProjectOverview::rowsOfAFreshProject()
{
    YDKProjectDetails details;
    // Marks the details as loaded. With isEmpty left true the dialog would ask the service, and
    // the check for zero calls at the end would fail.
    details.isEmpty = false;
    details.projectName = QStringLiteral("一号楼");
    details.projectAddress = QStringLiteral("河北省");
    std::unique_ptr<YDKProject> project = openProject(&details);
    YDKProjectOverview overview(project.get());
    QTableWidget *table = overview.table();
    QCOMPARE(table->objectName(), QStringLiteral("overview"));
    QCOMPARE(overview.size(), QSize(740, 570));
    // Fifteen rows: seven of basic information, then one for each of the eight units, which keep
    // an empty row even without a name. Rows 2, 4 and 5 read as empty because combo boxes show
    // their values.
    QCOMPARE(describeRows(table),
        (QStringList {"基本信息[7]|一号楼", "河北省", "", "", "", "", "", "施工单位|", "分包单位|", "建设单位|",
            "设计单位|", "监理单位|", "勘察单位|", "试验单位|", "质量监督单位|"}));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("  属性值"));
    QCOMPARE(table->item(6, 1)->text(), QStringLiteral("施工许可证号"));
    QCOMPARE(table->item(14, 1)->text(), QStringLiteral("单位名称"));
    // Captions and the province cannot be touched; names and the free fields can be edited.
    QCOMPARE(table->item(0, 0)->flags(), Qt::NoItemFlags);
    QCOMPARE(table->item(3, 1)->flags(), Qt::NoItemFlags);
    QCOMPARE(table->item(1, 2)->flags(), Qt::NoItemFlags);
    // Rows 0, 3 and 6 are the name, the area and the permit number; 7 and 14 are the first and the
    // last unit.
    for (int row : {0, 3, 6, 7, 14})
        QVERIFY2(table->item(row, 2)->flags() & Qt::ItemIsEditable, qPrintable(QString::number(row)));
    QCOMPARE(table->cellWidget(2, 2), overview.cityBox());
    QCOMPARE(table->cellWidget(4, 2), overview.structureBox());
    QCOMPARE(table->cellWidget(5, 2), overview.foundationBox());
    QCOMPARE(overview.structureBox()->count(), 9);
    // No structure or foundation type was set in the details, so these two texts are the choices
    // the dialog falls back on.
    QCOMPARE(overview.structureBox()->currentText(), QStringLiteral("框架结构"));
    QCOMPARE(overview.foundationBox()->itemText(4), QStringLiteral("桩基础"));
    QCOMPARE(overview.foundationBox()->currentText(), QStringLiteral("满堂（筏板）基础"));
    QVERIFY(overview.cityBox()->count() > 1);
    // The cities offered must belong to the province in the details, looked up by its region code.
    QVERIFY(YDKUserManager::instance()
                ->getCities(regionCode(QStringLiteral("河北省")))
                .contains(overview.cityBox()->itemText(0)));
    // Details already loaded are not asked for again.
    QCOMPARE(m_double.document().calls().size(), 0);
}

void tst_ProjectOverview::missingDetailsLoaded()
{
    // Must exist before the dialog, because the title is published while the dialog is being
    // built.
    TitleListener listener;
    std::unique_ptr<YDKProject> project = openProject(nullptr);
    YDKProjectOverview overview(project.get());
    QCOMPARE(listener.titles, QStringList {"一号楼"});
    // The loaded details are expected in the project itself and not just in the table, so later
    // readers of the project find them too.
    const YDKProjectDetails stored = project->projectData()->projectDetails();
    QVERIFY(!stored.isEmpty);
    QCOMPARE(stored.proId, QStringLiteral("p1"));
    QCOMPARE(stored.projectCity, QStringLiteral("保定市"));
    QCOMPARE(stored.projectAddress, QStringLiteral("河北省"));
    QCOMPARE(stored.constructionArea, QStringLiteral("1200"));
    QCOMPARE(stored.constructionCompany, QStringList {"甲公司"});
    QCOMPARE(overview.table()->item(3, 2)->text(), QStringLiteral("1200"));
    QCOMPARE(overview.table()->item(7, 2)->text(), QStringLiteral("甲公司"));
    QCOMPARE(overview.cityBox()->currentText(), QStringLiteral("保定市"));
}

void tst_ProjectOverview::boxesShowStoredTexts()
{
    // Texts that are not among the choices are shown, and saved unless the user picks one.
    YDKProjectDetails details;
    details.isEmpty = false;
    details.projectName = QStringLiteral("一号楼");
    // No such province is known, so there are no cities to offer and the box holds a single blank
    // item. Its current text can still be 某城, which is not in its list.
    details.projectAddress = QStringLiteral("火星");
    details.projectCity = QStringLiteral("某城");
    details.structureType = QStringLiteral("自定结构");
    std::unique_ptr<YDKProject> project = openProject(&details);
    YDKProjectOverview overview(project.get());
    QCOMPARE(overview.cityBox()->count(), 1);
    QCOMPARE(overview.cityBox()->itemText(0), QString());
    QCOMPARE(overview.cityBox()->currentText(), QStringLiteral("某城"));
    QCOMPARE(overview.structureBox()->currentText(), QStringLiteral("自定结构"));
    overview.accept();
    QCOMPARE(project->projectData()->projectDetails().structureType, QStringLiteral("自定结构"));
    QCOMPARE(project->projectData()->projectDetails().projectCity, QStringLiteral("某城"));
}

void tst_ProjectOverview::addRow_data()
{
    QTest::addColumn<int>("currentRow"); // -1: none
    QTest::addColumn<QStringList>("rows");

    // Sixteen rows, since 施工单位 has two names: its rows are 7 and 8, 分包单位 is row 9 and 建设单位 row 10.
    // Without a current cell, or with one in rows 0 to 6, adding changes nothing.
    const QStringList unchanged {"基本信息[7]|一号楼", "河北省", "", "", "", "", "", "施工单位[2]|甲", "乙",
        "分包单位|", "建设单位|丙", "设计单位|", "监理单位|", "勘察单位|", "试验单位|", "质量监督单位|"};
    QTest::newRow("no current cell") << -1 << unchanged;
    QTest::newRow("basic information") << 3 << unchanged;
    QStringList belowLastOfUnit2 = unchanged;
    // Row 10 is the only row of 建设单位. The new row 11 must join that unit, raising its span from 1
    // to 2, and not become the first row of 设计单位.
    belowLastOfUnit2[10] = QStringLiteral("建设单位[2]|丙");
    belowLastOfUnit2.insert(11, QString());
    QTest::newRow("last row of unit 2") << 10 << belowLastOfUnit2;
    QStringList insideUnit0 = unchanged;
    // The row goes directly below the current one and not at the end of the unit: 甲, the empty
    // row, then 乙, with the span growing from 2 to 3.
    insideUnit0[7] = QStringLiteral("施工单位[3]|甲");
    insideUnit0.insert(8, QString());
    QTest::newRow("first row of unit 0") << 7 << insideUnit0;
}

void tst_ProjectOverview::addRow()
{
    QFETCH(int, currentRow);
    QFETCH(QStringList, rows);
    YDKProjectDetails details;
    details.isEmpty = false;
    details.projectName = QStringLiteral("一号楼");
    details.projectAddress = QStringLiteral("河北省");
    details.constructionCompany = QStringList {"甲", "乙"};
    details.buildingCompany = QStringList {"丙"};
    std::unique_ptr<YDKProject> project = openProject(&details);
    YDKProjectOverview overview(project.get());
    if (currentRow >= 0)
        overview.table()->setCurrentCell(currentRow, 2);
    release(button(&overview, QStringLiteral("添加行")));
    QCOMPARE(describeRows(overview.table()), rows);
    // More than the initial 16 rows means that one was added; it lies just below the current row
    // and has to be editable like the other names.
    if (rows.size() > 16)
        QVERIFY(overview.table()->item(currentRow + 1, 2)->flags() & Qt::ItemIsEditable);
}

void tst_ProjectOverview::savesTheWholeOverview()
{
    TitleListener listener;
    YDKProjectDetails details;
    details.isEmpty = false;
    // An id differing from that of the project, to show that saving writes p1 into the details.
    details.proId = QStringLiteral("stale");
    details.projectName = QStringLiteral("一号楼");
    details.projectAddress = QStringLiteral("河北省");
    details.projectCity = QStringLiteral("保定市");
    details.constructionCompany = QStringList {"甲"};
    details.constructionCompanyTag = QStringList {"t"};
    details.constructionCompanyChanged = QList<bool> {true};
    std::unique_ptr<YDKProject> project = openProject(&details);
    YDKProjectOverview overview(project.get());
    QSignalSpy closed(&overview, &YDKProjectOverview::closeWidget);
    QTableWidget *table = overview.table();
    // Only the letter case of the name changes: no name check, no second title.
    table->item(0, 2)->setText(QStringLiteral("一号楼"));
    // The spaces are part of the test: the text is sent and stored exactly as typed.
    table->item(3, 2)->setText(QStringLiteral(" 1500 "));
    overview.foundationBox()->setCurrentIndex(4);
    // Two added rows make unit 0 cover rows 7 to 9 and move every later unit down by two, so 分包单位
    // is row 10 and 质量监督单位 row 16. Row 9 stays empty and must not be saved as a name.
    table->setCurrentCell(7, 2);
    overview.add();
    overview.add();
    table->item(8, 2)->setText(QStringLiteral("乙"));
    table->item(10, 2)->setText(QStringLiteral("丁")); // 分包单位
    table->item(16, 2)->setText(QStringLiteral("质监站"));
    release(button(&overview, QStringLiteral("确认")));

    QCOMPARE(closed.count(), 1);
    // The name in row 0 equals the stored one, so no name check is sent; the only title is the one
    // from opening.
    QCOMPARE(callsTo(kCheckPath), 0);
    QCOMPARE(callsTo(kSavePath), 1);
    QCOMPARE(listener.titles, QStringList {"一号楼"});
    QStringList sent;
    for (const auto &info : m_store->project(QStringLiteral("p1"))->infos)
        sent << info.first + QLatin1Char('=') + info.second;
    // The order matters as well: basic fields, then names, tags and flags. An empty basic field is
    // still sent, as with constructionPermit, but units without names send nothing. 甲 keeps its
    // tag t and flag true; 乙, as the second name, gets construction-company2 and false.
    QCOMPARE(sent,
        (QStringList {"projectName=一号楼", "projectAddress=河北省", "projectCity=保定市", "constructionArea= 1500 ",
            "structureType=框架结构", "baseType=桩基础", "constructionPermit=", "constructionCompany=甲",
            "constructionCompany=乙", "subContractorCompany=丁", "qualitySupervisionCompany=质监站",
            "constructionCompanyTag=t", "constructionCompanyTag=construction-company2",
            "subContractorCompanyTag=subcontractor-company1",
            "qualitySupervisionCompanyTag=quality-supervision-company1", "constructionCompanyChanged=true",
            "constructionCompanyChanged=false", "subContractorCompanyChanged=false",
            "qualitySupervisionCompanyChanged=false"}));
    const YDKProjectDetails saved = project->projectData()->projectDetails();
    QCOMPARE(saved.proId, QStringLiteral("p1"));
    QCOMPARE(saved.constructionCompany, (QStringList {"甲", "乙"}));
    // Reopening shows the filled names only.
    YDKProjectOverview again(project.get());
    QCOMPARE(describeRows(again.table()).mid(7, 4), (QStringList {"施工单位[2]|甲", "乙", "分包单位|丁", "建设单位|"}));
}

void tst_ProjectOverview::renameChecksTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sentName"); // the name the check received, empty: no check
    QTest::addColumn<QStringList>("titles"); // published after opening

    QTest::newRow("free") << "三号楼"
                          << ""
                          << "三号楼" << QStringList {"三号楼"};
    // In a URL a bare # would start the fragment and cut the name off, so the check receives %23.
    // The title and the saved project keep the plain 3#楼.
    QTest::newRow("with #") << "3#楼"
                            << ""
                            << "3%23楼" << QStringList {"3#楼"};
    QTest::newRow("taken") << "二号楼"
                           << "工程名称重复,请修改"
                           << "二号楼" << QStringList();
    // An empty name is refused before any request, hence the empty sentName.
    QTest::newRow("empty") << ""
                           << "工程名称不能为空"
                           << "" << QStringList();
}

void tst_ProjectOverview::renameChecksTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, sentName);
    QFETCH(QStringList, titles);
    std::unique_ptr<YDKProject> project = openProject(nullptr);
    QWidget host;
    YDKProjectOverview overview(project.get(), &host);
    // Created after the dialog, so the title from opening is not in the list and only one caused
    // by the rename would be.
    TitleListener listener;
    QSignalSpy closed(&overview, &YDKProjectOverview::closeWidget);
    // Has to be in place before the confirm handler runs, since it records the messages shown from
    // then on.
    YDKMessageBoxScript script;
    overview.table()->item(0, 2)->setText(name);
    overview.onBtnOkClicked();

    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    if (!message.isEmpty())
        QCOMPARE(script.shown().at(0).parent, &host);
    QCOMPARE(listener.titles, titles);
    // Stays empty when no check was sent, which is what the row with the empty name expects.
    QString checked;
    for (const DocumentCall &call : m_double.document().calls()) {
        if (QString::fromUtf8(call.request.path) == kCheckPath)
            checked = call.request.queryValue(QStringLiteral("projName"));
    }
    QCOMPARE(checked, sentName);
    const bool saved = message.isEmpty();
    QCOMPARE(closed.count(), saved ? 1 : 0);
    QCOMPARE(callsTo(kSavePath), saved ? 1 : 0);
    QCOMPARE(project->projectData()->projectDetails().projectName, saved ? name : QStringLiteral("一号楼"));
    // A rename must also reach the project list, where p1 comes first; a refused one leaves both
    // the list and the details unchanged.
    QCOMPARE(YDKProjectManager::instance()->projectList()->at(0)->proName, saved ? name : QStringLiteral("一号楼"));
}

void tst_ProjectOverview::refusedSaveKeepsTheProject_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("unreachable") << 503 << QByteArray("down");
    // HTTP succeeds here and only the state in the body refuses the save. Both rows must end in
    // the same message.
    QTest::newRow("refused") << 200 << QByteArray(R"({"state":"500"})");
}

void tst_ProjectOverview::refusedSaveKeepsTheProject()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    std::unique_ptr<YDKProject> project = openProject(nullptr);
    YDKProjectOverview overview(project.get());
    // A copy taken after loading, so it keeps the values from before the edits whatever happens to
    // the project.
    const YDKProjectDetails before = project->projectData()->projectDetails();
    TitleListener listener;
    QSignalSpy closed(&overview, &YDKProjectOverview::closeWidget);
    // Only the save is replaced. The name check is still answered by the store, so the free name
    // 三号楼 passes and the failure comes from the save alone.
    m_double.document().setRawReply(kSavePath, body, status);
    YDKMessageBoxScript script;
    overview.table()->item(0, 2)->setText(QStringLiteral("三号楼"));
    overview.table()->item(3, 2)->setText(QStringLiteral("99"));
    overview.onBtnOkClicked();

    QCOMPARE(script.texts(), QStringList {"工程概况保存失败,请检查网络后重试"});
    QCOMPARE(closed.count(), 0);
    QCOMPARE(listener.titles, QStringList());
    QCOMPARE(project->projectData()->projectDetails().projectName, before.projectName);
    QCOMPARE(project->projectData()->projectDetails().constructionArea, before.constructionArea);
    QCOMPARE(YDKProjectManager::instance()->projectList()->at(0)->proName, QStringLiteral("一号楼"));
    // The edits stay in the dialog; once the service takes them they are saved.
    QCOMPARE(overview.table()->item(3, 2)->text(), QStringLiteral("99"));
    // Installing the store again replaces the failing reply. The second confirm then works on the
    // edits still in the table, and the title is published only now that the save succeeded.
    m_store->install(m_double.document());
    overview.onBtnOkClicked();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(project->projectData()->projectDetails().constructionArea, QStringLiteral("99"));
    QCOMPARE(listener.titles, QStringList {"三号楼"});
}

void tst_ProjectOverview::cancelSavesNothing()
{
    std::unique_ptr<YDKProject> project = openProject(nullptr);
    YDKProjectOverview overview(project.get());
    QSignalSpy closed(&overview, &YDKProjectOverview::closeWidget);
    overview.table()->item(0, 2)->setText(QStringLiteral("三号楼"));
    button(&overview, QStringLiteral("取消"))->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(callsTo(kSavePath), 0);
    QCOMPARE(callsTo(kCheckPath), 0);
    // The details loaded on opening stay in the project.
    QVERIFY(!project->projectData()->projectDetails().isEmpty);
    // The edited name was only in the table, so the project still has the one that was loaded.
    QCOMPARE(project->projectData()->projectDetails().projectName, QStringLiteral("一号楼"));
}

void tst_ProjectOverview::unavailableDetailsAreNeverSaved_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("HTTP 500") << 500 << QByteArray("error") << false;
    // The body carries state 200, unlike the row below; what sets this case apart is the
    // connection being dropped during the reply.
    QTest::newRow("dropped") << 200 << QByteArray(R"({"state":"200","data":[]})") << true;
    QTest::newRow("state 300") << 200 << QByteArray(R"({"state":"300","data":[]})") << false;
}

void tst_ProjectOverview::unavailableDetailsAreNeverSaved()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, dropped);
    // Joins the stored infos into one byte string, so that comparing it before and after reveals
    // any change on the service's side, including a change of order.
    const auto storedOverview = [this] {
        QStringList out;
        for (const auto &info : m_store->project(QStringLiteral("p1"))->infos)
            out << info.first + QLatin1Char('=') + info.second;
        return out.join(QLatin1Char('\n')).toUtf8();
    };
    const QByteArray before = storedOverview();
    // Captures by value, because the handler stays in the double after this function's locals are
    // gone, until it is replaced.
    m_double.document().setHandler(kDetailsPath, [=](const DocumentCall &) {
        // A reply with status 200 is encoded by the double from the parsed JSON; for another
        // status the body is sent as it is.
        DoubleHttpResponse reply = DoubleHttpResponse::withBody(status == 200
                ? DocumentServiceDouble::encode(
                    QJsonDocument::fromJson(body).object(), DocumentServiceDouble::Encoding::Aes128)
                : body,
            status);
        if (dropped)
            reply.dropAfter = 3;
        return reply;
    });
    std::unique_ptr<YDKProject> project = openProject(nullptr);
    QWidget host;
    // Stands before the dialog because the failed load is already reported while the dialog is
    // being built.
    YDKMessageBoxScript script;
    YDKProjectOverview overview(project.get(), &host);
    QSignalSpy closed(&overview, &YDKProjectOverview::closeWidget);
    QCOMPARE(script.texts(), QStringList {"工程概况加载失败,请检查网络后重新打开"});
    // The defaults shown are not the project's details.
    QVERIFY(project->projectData()->projectDetails().isEmpty);
    release(button(&overview, QStringLiteral("确认")));

    QCOMPARE(callsTo(kSavePath), 0);
    QCOMPARE(storedOverview(), before);
    // Confirming repeats the load message instead of saving, which would overwrite the stored
    // infos with the defaults on screen.
    QCOMPARE(script.texts().size(), 2);
    QCOMPARE(script.texts().last(), QStringLiteral("工程概况加载失败,请检查网络后重新打开"));
    QCOMPARE(closed.count(), 0);
    QVERIFY(project->projectData()->projectDetails().isEmpty);
}

void tst_ProjectOverview::tagsAndFlagsStayWithTheirNames()
{
    YDKProjectDetails details;
    details.isEmpty = false;
    details.projectName = QStringLiteral("一号楼");
    details.projectAddress = QStringLiteral("河北省");
    details.constructionCompany = QStringList {"甲", "乙", "丙"};
    details.constructionCompanyTag
        = QStringList {"construction-company1", "construction-company2", "construction-company3"};
    details.constructionCompanyChanged = QList<bool> {true, false, true};
    details.designCompany = QStringList {"设一", "设二"};
    // The missing tag and flag for 设二 are expected to be filled in on saving, as design-company2
    // and false.
    details.designCompanyTag = QStringList {"design-company1"}; // one tag short
    details.designCompanyChanged = QList<bool> {true};
    std::unique_ptr<YDKProject> project = openProject(&details);
    YDKProjectOverview overview(project.get());
    QTableWidget *table = overview.table();
    // Remove 乙 by emptying its row, add a row below 甲 and one below 丙.
    table->setCurrentCell(7, 2);
    overview.add();
    table->item(8, 2)->setText(QStringLiteral("新一"));
    table->item(9, 2)->setText(QString());
    table->setCurrentCell(10, 2);
    overview.add();
    table->item(11, 2)->setText(QStringLiteral("新二"));
    overview.accept();

    // Read back through the service, so this shows what was stored and not just what the project
    // holds; the last check compares the two.
    const YDKProjectDetails saved = YDKServerManager::instance()->getProjDetails(QStringLiteral("p1"));
    QCOMPARE(saved.constructionCompany, (QStringList {"甲", "新一", "丙", "新二"}));
    // 丙 keeps tag 3 although it is now third after a removal and an insertion. The new names
    // continue after the three existing tags with 4 and 5, and the 2 of the removed 乙 is not given
    // out again.
    QCOMPARE(saved.constructionCompanyTag,
        (QStringList {
            "construction-company1", "construction-company4", "construction-company3", "construction-company5"}));
    QCOMPARE(saved.constructionCompanyChanged, (QList<bool> {true, false, true, false}));
    QCOMPARE(saved.designCompany, (QStringList {"设一", "设二"}));
    QCOMPARE(saved.designCompanyTag, (QStringList {"design-company1", "design-company2"}));
    QCOMPARE(saved.designCompanyChanged, (QList<bool> {true, false}));
    // Units without names must not gain tags.
    for (const QStringList &tags : {saved.subContractorCompanyTag, saved.buildingCompanyTag})
        QVERIFY(tags.isEmpty());
    QCOMPARE(project->projectData()->projectDetails().constructionCompanyTag, saved.constructionCompanyTag);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(tst_ProjectOverview)
#include "tst_projectoverview.moc"
