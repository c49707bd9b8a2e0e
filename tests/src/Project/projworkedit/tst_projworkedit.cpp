#include "../WorkFixture.h"

#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "RVNDateTimeEditEx.h"
#include "ServiceDouble.h"
#include "VKPEngineUtils.h"
#include "VKPRecord.h"
#include "VKPTable.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKProjWorkEdit.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"

#include "RVNCustomLineEdit.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

const char kApi[] = "/api/v2/interface/";
const QString kNational = QStringLiteral("GB50300-2013 建筑工程施工质量验收统一标准");
const QString kLocal = QStringLiteral("建筑工程资料管理规程DB13(J)T 145-2015");

// 地基与基础 > 土方 (sub-items in one awkwardly separated text), 主体结构 > 混凝土 (two sub-item
// records, joined with "-", one of them an eight-character name).
const QByteArray kDivisionTree = R"({"state":"200","data":[
 {"id":1,"jyp_name":"地基与基础","jyp_pid":0,"flood_type":0},
 {"id":2,"jyp_name":"土方","jyp_pid":1,"flood_type":1},
 {"id":3,"jyp_name":"a，b.c。。d","jyp_pid":2,"flood_type":2},
 {"id":4,"jyp_name":"主体结构","jyp_pid":0,"flood_type":0},
 {"id":5,"jyp_name":"混凝土","jyp_pid":4,"flood_type":1},
 {"id":6,"jyp_name":"钢筋安装检验批次","jyp_pid":5,"flood_type":2},
 {"id":7,"jyp_name":"模板","jyp_pid":5,"flood_type":2}
]})";

QStringList buttonTexts(const QButtonGroup *group)
{
    QStringList texts;
    if (group) {
        for (const QAbstractButton *button : group->buttons())
            texts << button->text();
    }
    return texts;
}

QStringList checkedTexts(const QButtonGroup *group)
{
    QStringList texts;
    if (group) {
        for (const QAbstractButton *button : group->buttons()) {
            if (button->isChecked())
                texts << button->toolTip();
        }
    }
    return texts;
}

QCheckBox *referenceBox(const YDKProjWorkEdit &editor, int row)
{
    return qobject_cast<QCheckBox *>(editor.referenceList()->itemWidget(editor.referenceList()->item(row)));
}

QStringList referenceTexts(const YDKProjWorkEdit &editor)
{
    QStringList texts;
    for (int i = 0; i < editor.referenceList()->count(); ++i)
        texts << referenceBox(editor, i)->text() + (referenceBox(editor, i)->isChecked() ? "+" : "");
    return texts;
}

void tickReference(const YDKProjWorkEdit &editor, const QString &text)
{
    for (int i = 0; i < editor.referenceList()->count(); ++i) {
        if (referenceBox(editor, i)->text() == text)
            referenceBox(editor, i)->setChecked(!referenceBox(editor, i)->isChecked());
    }
}

// Requests whose path holds part, among those of the last clearCalls.
int callCount(DocumentServiceDouble &service, const char *part)
{
    int n = 0;
    for (const DocumentCall &call : service.calls())
        n += call.request.path.contains(part) ? 1 : 0;
    return n;
}

// The paths of the table and work writes, in order, without the API prefix.
QStringList writePaths(DocumentServiceDouble &service)
{
    QStringList paths;
    for (const DocumentCall &call : service.calls()) {
        const QString path = QString::fromUtf8(call.request.path).mid(int(strlen(kApi)));
        if (path.startsWith(QLatin1String("table/")) || path.contains(QLatin1String("ProWork")))
            paths << path;
    }
    paths.removeAll(QStringLiteral("proj/getProWorkList"));
    return paths;
}

QModelIndex divisionIndex(const YDKProjWorkEdit &editor, const QString &parent, const QString &child)
{
    const QList<QStandardItem *> found = editor.divisionModel()->findItems(parent);
    if (found.isEmpty())
        return {};
    if (child.isEmpty())
        return found.first()->index();
    for (int i = 0; i < found.first()->rowCount(); ++i) {
        if (found.first()->child(i)->text() == child)
            return found.first()->child(i)->index();
    }
    return {};
}

// The dialog's 确定 button, if it shows one.
QPushButton *shownOkButton(const QWidget &dialog)
{
    QPushButton *ok = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("确定") && button->isVisible())
            ok = button;
    }
    return ok;
}

} // namespace

class tst_ProjWorkEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void standardChoice_data();
    void standardChoice();
    void standardSavedWithoutRecord();
    void loginFieldsSurviveStandardSave();
    void standardSwitchUsesCachedFile();
    void divisionDownloadFails();
    void subItemButtons();
    void referenceRowsOfSubItem();
    void addedTemplatesOnlyOnce();
    void existingWorkFillsForm();
    void endDateCorrected();
    void emptyPositionIsRefused();
    void saveNewWork_data();
    void saveNewWork();
    void saveExistingWork_data();
    void saveExistingWork();
    void datesOfAnExistingWork_data();
    void datesOfAnExistingWork();
    void subItemOfAnExistingWork();
    void relationsRefused_data();
    void relationsRefused();
    void failedUpdateDeletesNewTables();
    void deleteWork_data();
    void deleteWork();
    void copyWork_data();
    void copyWork();
    void positionNeedsSubItem();

private:
    static YDKProjWorkInfo existingWork(const QString &tableIds);
    // existingWork("tA,tB"), kept by the service as stored (with the work's id and project), in a
    // shown editor over project, the service's calls cleared; null if it never shows.
    std::unique_ptr<YDKProjWorkEdit> openStoredWork(YDKProject *project, DocumentStore::Work stored);
    static void changeReferences(YDKProjWorkEdit &editor, const QStringList &untick, const QStringList &tick);
    void setSavedStandard(int standard);
    int savedStandard();
    void setCreateReply(const QString &id);
    void setUpdateReply(bool ok);
    void setDeleteReply(bool ok);
    void setEditNameReply(bool ok);

    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
    std::unique_ptr<FakeWorkspace> m_workspace;
};

void tst_ProjWorkEdit::initTestCase()
{
    qRegisterMetaType<YDKProjWorkInfo>();
    qRegisterMetaType<ENEditOKSignal>();
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
}

void tst_ProjWorkEdit::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    m_store->setDivisionTree(1, QStringLiteral("全国"), kDivisionTree);
    m_store->setDivisionTree(0, regionName(2), kDivisionTree);
    m_double.document().clearCalls();
    m_boxes.reset(new YDKMessageBoxScript);
    m_workspace.reset(new FakeWorkspace);
    setCreateReply(QStringLiteral("w9"));
    setUpdateReply(true);
    setDeleteReply(true);
    setEditNameReply(true);
    m_double.document().setRawReply(QString(kApi) + "table/saveTableRelationsUsr", "200");
}

void tst_ProjWorkEdit::cleanup()
{
    m_workspace.reset();
    platform::setProgramFolderOverride(QString());
}

void tst_ProjWorkEdit::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_ProjWorkEdit::setSavedStandard(int standard)
{
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    VKPRecord record = table.newRecord();
    record.setIntValue(QStringLiteral("standard"), standard);
    table.append(record);
    QCOMPARE(model.saveToFile(m_folder->filePath(kLoginSettingsFile)), S_OK);
}

int tst_ProjWorkEdit::savedStandard()
{
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    if (model.loadFromFile(m_folder->filePath(kLoginSettingsFile)) != S_OK)
        return -100;
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    return table.recordCount() > 0 ? table.record(0).intValue(QStringLiteral("standard")) : -200;
}

void tst_ProjWorkEdit::setCreateReply(const QString &id)
{
    QJsonObject reply {{"state", id.isEmpty() ? "500" : "200"}, {"id", id}};
    m_double.document().setReply(QString(kApi) + "proj/createProWork", reply, DocumentServiceDouble::Encoding::Aes128);
}

void tst_ProjWorkEdit::setUpdateReply(bool ok)
{
    m_double.document().setReply(QString(kApi) + "proj/updateProWork", QJsonObject {{"state", ok ? "200" : "500"}},
        DocumentServiceDouble::Encoding::Plain);
}

void tst_ProjWorkEdit::setDeleteReply(bool ok)
{
    m_double.document().setReply(QString(kApi) + "proj/delProWork", QJsonObject {{"state", ok ? "200" : "500"}},
        DocumentServiceDouble::Encoding::Aes128);
}

void tst_ProjWorkEdit::setEditNameReply(bool ok)
{
    m_double.document().setRawReply(QString(kApi) + "table/editTableName", ok ? "200" : "500");
}

void tst_ProjWorkEdit::standardChoice_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("divisions"); // top rows of the division model

    QTest::newRow("both, local saved") << QStringList {kLocal, kNational} << 0 << 0 << true << "DB13(J)T 145-2015"
                                       << QStringList() << 3;
    QTest::newRow("both, national saved")
        << QStringList {kNational, kLocal} << 1 << 1 << true << "GB50300-2013" << QStringList() << 3;
    QTest::newRow("both, none saved") << QStringList {kNational, kLocal} << -1 << -1 << true << "" << QStringList()
                                      << 1;
    QTest::newRow("national only") << QStringList {kNational} << 0 << 1 << false << "" << QStringList() << 3;
    QTest::newRow("local only") << QStringList {kLocal} << 1 << 0 << false << "" << QStringList() << 3;
    QTest::newRow("neither") << QStringList {QStringLiteral("其他")} << 1 << -1 << false << ""
                             << QStringList {QStringLiteral("没有国标或地标的分部-分项数据")} << 1;
}

void tst_ProjWorkEdit::standardChoice()
{
    QFETCH(QStringList, roots);
    QFETCH(int, saved);
    QFETCH(int, standard);
    QFETCH(bool, buttons);
    QFETCH(QString, checked);
    QFETCH(QStringList, messages);
    QFETCH(int, divisions);

    setSavedStandard(saved);
    auto fixture = makeWorkProject(roots);
    {
        YDKProjWorkEdit editor(fixture->project.get());
        QCOMPARE(editor.standard(), standard);
        QCOMPARE(editor.standardGroup() != nullptr, buttons);
        if (buttons) {
            QAbstractButton *current = editor.standardGroup()->checkedButton();
            QCOMPARE(current ? current->text() : QString(), checked);
        }
        QCOMPARE(m_boxes->texts(), messages);
        QCOMPARE(editor.divisionModel()->rowCount(), divisions);
        QCOMPARE(editor.divisionModel()->item(0)->text(), QStringLiteral("自定义"));
        QCOMPARE(editor.work().Division, QStringLiteral("自定义"));
        QCOMPARE(editor.work().BreakDown, QStringLiteral("自定义"));
        QCOMPARE(checkedTexts(editor.subItemGroup()), QStringList {QStringLiteral("自定义")});
    }
    QCOMPARE(savedStandard(), standard);
}

void tst_ProjWorkEdit::standardSavedWithoutRecord()
{
    // A first start: no settings file at all. The standard starts national and is kept.
    auto fixture = makeWorkProject({kNational, kLocal});
    {
        YDKProjWorkEdit editor(fixture->project.get());
        QCOMPARE(editor.standard(), 1);
        editor.standardGroup()->button(0)->click();
    }
    QCOMPARE(savedStandard(), 0);
}

void tst_ProjWorkEdit::loginFieldsSurviveStandardSave()
{
    // The login window saves its fields while the editor is open; the editor's save keeps them.
    auto fixture = makeWorkProject({kNational, kLocal});
    {
        YDKProjWorkEdit editor(fixture->project.get());
        editor.standardGroup()->button(0)->click();
        VKPModel model = vkp::getEngine().createModel(0, nullptr);
        VKPRecord record = model.table(kLoginSettingsModel, kLoginSettingsTable).newRecord();
        record.setStringValue(kLoginFieldUserName, QStringLiteral("zhang"));
        model.table(kLoginSettingsModel, kLoginSettingsTable).append(record);
        QCOMPARE(model.saveToFile(m_folder->filePath(kLoginSettingsFile)), S_OK);
    }
    QCOMPARE(savedStandard(), 0);
    VKPModel model = vkp::getEngine().createModel(0, nullptr);
    QCOMPARE(model.loadFromFile(m_folder->filePath(kLoginSettingsFile)), S_OK);
    QCOMPARE(model.table(kLoginSettingsModel, kLoginSettingsTable).record(0).stringValue(kLoginFieldUserName),
        QStringLiteral("zhang"));
}

void tst_ProjWorkEdit::standardSwitchUsesCachedFile()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational, kLocal});
    YDKProjWorkEdit editor(fixture->project.get());
    editor.standardGroup()->button(0)->click();
    QCOMPARE(editor.standard(), 0);
    editor.standardGroup()->button(1)->click();
    editor.standardGroup()->button(0)->click();
    QCOMPARE(editor.divisionModel()->rowCount(), 3);
    // One download per standard; switching back reads the file in the edit folder.
    QCOMPARE(callCount(m_double.document(), "jianyanpi/getJyp"), 2);
    QCOMPARE(buttonTexts(editor.subItemGroup()), QStringList {QStringLiteral("自定义")});
    QVERIFY(checkedTexts(editor.subItemGroup()).isEmpty());
}

void tst_ProjWorkEdit::divisionDownloadFails()
{
    setSavedStandard(1);
    m_store->setDivisionTree(1, QStringLiteral("全国"), R"({"state":"500"})");
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    QCOMPARE(m_boxes->texts(), QStringList {QStringLiteral("文件下载失败")});
    QCOMPARE(editor.divisionModel()->rowCount(), 1);
    QCOMPARE(editor.work().Division, QStringLiteral("自定义"));
    QCOMPARE(editor.work().SubDivision, QStringLiteral("自定义"));
}

void tst_ProjWorkEdit::subItemButtons()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());

    editor.doItemClicked(divisionIndex(editor, QStringLiteral("地基与基础"), QStringLiteral("土方")));
    QCOMPARE(buttonTexts(editor.subItemGroup()), (QStringList {"自定义", "a", "b", "c", "d"}));
    QCOMPARE(checkedTexts(editor.subItemGroup()), QStringList {"自定义"});
    QCOMPARE(editor.work().Division, QStringLiteral("地基与基础"));
    QCOMPARE(editor.work().SubDivision, QStringLiteral("土方"));
    QCOMPARE(editor.work().BreakDown, QStringLiteral("自定义"));

    editor.doItemClicked(divisionIndex(editor, QStringLiteral("主体结构"), QStringLiteral("混凝土")));
    QCOMPARE(buttonTexts(editor.subItemGroup()), (QStringList {"自定义", "钢筋安装检验...", "模板"}));
    QAbstractButton *longName = editor.subItemGroup()->buttons().at(1);
    QCOMPARE(longName->toolTip(), QStringLiteral("钢筋安装检验批次"));
    longName->click();
    QCOMPARE(editor.work().BreakDown, QStringLiteral("钢筋安装检验批次"));

    // A division without sub-items keeps the buttons; the custom row resets them.
    editor.doItemClicked(divisionIndex(editor, QStringLiteral("主体结构"), QString()));
    QCOMPARE(editor.work().Division, QString());
    QCOMPARE(buttonTexts(editor.subItemGroup()).size(), 3);
    editor.doItemClicked(divisionIndex(editor, QStringLiteral("自定义"), QString()));
    QCOMPARE(buttonTexts(editor.subItemGroup()), QStringList {"自定义"});
    QCOMPARE(editor.work().SubDivision, QStringLiteral("自定义"));
    QCOMPARE(editor.work().BreakDown, QStringLiteral("自定义"));
}

void tst_ProjWorkEdit::referenceRowsOfSubItem()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    editor.doItemClicked(divisionIndex(editor, QStringLiteral("地基与基础"), QStringLiteral("土方")));
    // Pretend the sub-item is "钢筋": the templates whose names hold it, in reverse tree order,
    // under the two standard forms; the template outside the batch folder is not offered.
    auto *button = editor.subItemGroup()->buttons().at(1);
    button->setToolTip(QStringLiteral("钢筋"));
    button->click();
    QCOMPARE(referenceTexts(editor), (QStringList {"隐蔽记录", "报验单", "钢筋加工检验批", "钢筋安装检验批"}));
    // The custom sub-item clears the list.
    editor.subItemGroup()->buttons().at(0)->click();
    QCOMPARE(editor.referenceList()->count(), 0);
    QCOMPARE(editor.work().SubDivision, QStringLiteral("自定义"));
}

void tst_ProjWorkEdit::addedTemplatesOnlyOnce()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    QList<QTreeWidgetItem *> found
        = editor.templateTree()->findItems(QStringLiteral("钢筋原材料"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(0, Qt::Checked);
    QCOMPARE(referenceTexts(editor), QStringList {"钢筋原材料"});
    found.first()->setCheckState(0, Qt::Unchecked);
    found.first()->setCheckState(0, Qt::Checked);
    QCOMPARE(editor.referenceList()->count(), 1);
}

void tst_ProjWorkEdit::existingWorkFillsForm()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.Division = QStringLiteral("地基与基础");
    work.SubDivision = QStringLiteral("土方");
    work.BreakDown = QStringLiteral("钢筋-模板");
    work.WorkPosition = QStringLiteral("1#楼");
    work.create_date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    work.end_date = QDateTime(QDate(2024, 3, 9), QTime(8, 0));
    work.RelationTables = QStringList {"tplA", "tplMissing", "formB"};
    work.table_id = QStringLiteral("tA,tB");
    YDKProjWorkEdit editor(fixture->project.get(), work);
    QCOMPARE(buttonTexts(editor.subItemGroup()), (QStringList {"自定义", "钢筋", "模板"}));
    QVERIFY(checkedTexts(editor.subItemGroup()).isEmpty());
    QCOMPARE(editor.positionBox()->currentText(), QStringLiteral("1#楼"));
    QCOMPARE(referenceTexts(editor), (QStringList {"报验单+", "钢筋安装检验批+"}));
    QCOMPARE(editor.startDateEdit()->dateTime(), work.create_date);
    QCOMPARE(editor.endDateEdit()->dateTime(), work.end_date);
    QCOMPARE(editor.work().Division, work.Division);

    // A work planned to start after tomorrow shows its own dates, and no box about them.
    work.create_date = QDateTime(QDate::currentDate().addDays(10), QTime(8, 0));
    work.end_date = work.create_date.addDays(4);
    YDKProjWorkEdit planned(fixture->project.get(), work);
    QCOMPARE(planned.startDateEdit()->dateTime(), work.create_date);
    QCOMPARE(planned.endDateEdit()->dateTime(), work.end_date);
    QCOMPARE(m_boxes->texts(), QStringList());
}

void tst_ProjWorkEdit::endDateCorrected()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    const QDateTime start = editor.startDateEdit()->dateTime();
    editor.endDateEdit()->setDateTime(start.addDays(3));
    QVERIFY(m_boxes->texts().isEmpty());
    editor.endDateEdit()->setDateTime(start.addDays(-2));
    QCOMPARE(m_boxes->texts(), QStringList {QStringLiteral("结束时间应比开始时间晚")});
    QCOMPARE(editor.endDateEdit()->dateTime(), start.addDays(1));
    // A later start than the end is corrected the same way.
    editor.startDateEdit()->setDateTime(start.addDays(5));
    QCOMPARE(editor.endDateEdit()->dateTime(), start.addDays(6));
}

void tst_ProjWorkEdit::emptyPositionIsRefused()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    editor.doCreateTableAndUpload();
    QCOMPARE(m_boxes->texts(), QStringList {QStringLiteral("请填写作业部位")});
    QCOMPARE(done.count(), 0);
    QCOMPARE(callCount(m_double.document(), "ProWork"), 0);
}

void tst_ProjWorkEdit::saveNewWork_data()
{
    QTest::addColumn<QStringList>("ticked"); // reference texts ticked, list order top down
    QTest::addColumn<QString>("createdId");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<int>("kind"); // -1: no signal
    QTest::addColumn<QStringList>("relations");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("no tables") << QStringList() << "w9" << QStringList() << 1 << QStringList() << QStringList();
    QTest::newRow("main and forms") << QStringList {"报验单", "钢筋加工检验批"} << "w9"
                                    << QStringList {"newExcel 1#楼|tplC|formB|closed"} << 0
                                    << QStringList {"formB", "tplC"} << QStringList();
    QTest::newRow("forms only: first is main")
        << QStringList {"隐蔽记录", "报验单"} << "w9" << QStringList {"newExcel 1#楼|formH|formB|closed"} << 0
        << QStringList {"formH", "formB"} << QStringList();
    QTest::newRow("create fails") << QStringList {"钢筋安装检验批", "钢筋加工检验批"} << ""
                                  << QStringList {"newExcel 1#楼|tplC|tplA|closed", "delWork n1", "delWork n2"} << -1
                                  << QStringList {"tplC", "tplA"} << QStringList {"创建作业失败"};
}

void tst_ProjWorkEdit::saveNewWork()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, createdId);
    QFETCH(QStringList, topics);
    QFETCH(int, kind);
    QFETCH(QStringList, relations);
    QFETCH(QStringList, messages);

    setSavedStandard(1);
    setCreateReply(createdId);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    editor.doItemClicked(divisionIndex(editor, QStringLiteral("地基与基础"), QStringLiteral("土方")));
    auto *button = editor.subItemGroup()->buttons().at(1);
    button->setToolTip(QStringLiteral("钢筋"));
    button->click();
    for (const QString &text : ticked)
        tickReference(editor, text);
    editor.positionBox()->setCurrentText(QStringLiteral("1#楼"));
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(done.count(), kind < 0 ? 0 : 1);
    QCOMPARE(editor.work().RelationTables, relations);
    QCOMPARE(writePaths(m_double.document()), QStringList {"proj/createProWork"});
    if (kind >= 0) {
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ENEditOKSignal(kind));
        const auto work = done.first().at(1).value<YDKProjWorkInfo>();
        QCOMPARE(work.id, createdId);
        QCOMPARE(work.Division, QStringLiteral("地基与基础"));
        QCOMPARE(work.BreakDown, QStringLiteral("钢筋"));
        QCOMPARE(work.create_date.date(), QDate::currentDate());
    } else {
        QVERIFY(editor.work().table_id.isEmpty());
    }
}

void tst_ProjWorkEdit::saveExistingWork_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QString>("tableIds");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("requests"); // paths after the division tree
    QTest::addColumn<QString>("startIds");

    // The work starts with the templates tplA and tplB ticked, tables tA and tB (unless the row
    // says otherwise), at "1#楼".
    QTest::newRow("0 nothing changed") << QStringList() << QStringList() << "1#楼" << QStringList() << "tA,tB"
                                       << QStringList {"2"} << QStringList() << "tA,tB";
    QTest::newRow("1 position only") << QStringList() << QStringList() << "2#楼"
                                     << QStringList {"conSite tA|2#楼", "conSite tB|2#楼"} << "tA,tB"
                                     << QStringList {"4", "2"}
                                     << QStringList {"table/editTableName", "table/editTableName", "proj/updateProWork"}
                                     << "tA,tB";
    QTest::newRow("2 all unticked") << QStringList {"钢筋安装检验批", "模板安装检验批"} << QStringList() << "1#楼"
                                    << QStringList {"delWork tA", "delWork tB"} << "null" << QStringList {"4", "2"}
                                    << QStringList {"proj/updateProWork"} << "tA,tB";
    QTest::newRow("2 swapped for another")
        << QStringList {"钢筋安装检验批", "模板安装检验批"} << QStringList {"钢筋加工检验批"} << "1#楼"
        << QStringList {"delWork tA", "delWork tB", "newExcel 1#楼|tplC||closed"} << "n1" << QStringList {"4", "2"}
        << QStringList {"proj/updateProWork"} << "tA,tB";
    QTest::newRow("3 removed, renamed") << QStringList {"模板安装检验批"} << QStringList() << "2#楼"
                                        << QStringList {"delWork tB", "conSite tA|2#楼"} << "tA"
                                        << QStringList {"4", "2"}
                                        << QStringList {"table/saveTableRelationsUsr", "table/editTableName",
                                               "proj/updateProWork"}
                                        << "tA,tB";
    QTest::newRow("4 added") << QStringList() << QStringList {"钢筋加工检验批"} << "1#楼"
                             << QStringList {"newExcel 1#楼|tplC||open", "close tA"} << "tA,tB,n1"
                             << QStringList {"4", "2"}
                             << QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"} << "tA,tB";
    QTest::newRow("4 added, old ones renamed")
        << QStringList() << QStringList {"钢筋加工检验批"} << "3#楼"
        << QStringList {"newExcel 3#楼|tplC||open", "close tA", "conSite tA|3#楼", "conSite tB|3#楼"} << "tA,tB,n1"
        << QStringList {"4", "2"}
        << QStringList {"table/saveTableRelationsUsr", "table/editTableName", "table/editTableName",
               "proj/updateProWork"}
        << "tA,tB";
    QTest::newRow("5 added and removed") << QStringList {"模板安装检验批"} << QStringList {"钢筋加工检验批"} << "1#楼"
                                         << QStringList {"delWork tB", "newExcel 1#楼|tplC||open", "close tA"}
                                         << "tA,n1" << QStringList {"4", "2"}
                                         << QStringList {"table/saveTableRelationsUsr", "table/saveTableRelationsUsr",
                                                "proj/updateProWork"}
                                         << "tA,tB";
    QTest::newRow("1 position only, no tables")
        << QStringList() << QStringList() << "2#楼" << QStringList() << "null" << QStringList {"4", "2"}
        << QStringList {"proj/updateProWork"} << "null";
    // The placeholder is no table: the new ones are related among themselves, nothing is closed.
    QTest::newRow("4 added to a work without tables")
        << QStringList() << QStringList {"钢筋加工检验批"} << "1#楼" << QStringList {"newExcel 1#楼|tplC||open"} << "n1"
        << QStringList {"4", "2"} << QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"} << "null";
}

YDKProjWorkInfo tst_ProjWorkEdit::existingWork(const QString &tableIds)
{
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.Division = QStringLiteral("地基与基础");
    work.SubDivision = QStringLiteral("土方");
    work.BreakDown = QStringLiteral("钢筋");
    work.WorkPosition = QStringLiteral("1#楼");
    work.create_date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    work.end_date = QDateTime(QDate(2024, 3, 9), QTime(8, 0));
    work.RelationTables = QStringList {"tplA", "tplB"};
    work.table_id = tableIds;
    return work;
}

std::unique_ptr<YDKProjWorkEdit> tst_ProjWorkEdit::openStoredWork(YDKProject *project, DocumentStore::Work stored)
{
    // The service keeps the work and answers its update itself.
    m_store->install(m_double.document());
    const YDKProjWorkInfo work = existingWork(QStringLiteral("tA,tB"));
    stored.id = work.id;
    stored.projectId = QStringLiteral("p1");
    m_store->addWork(stored);
    auto editor = std::make_unique<YDKProjWorkEdit>(project, work);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get(), 10000))
        return nullptr;
    m_double.document().clearCalls();
    return editor;
}

void tst_ProjWorkEdit::changeReferences(YDKProjWorkEdit &editor, const QStringList &untick, const QStringList &tick)
{
    for (const QString &text : untick)
        tickReference(editor, text);
    if (!tick.isEmpty()) {
        QList<QTreeWidgetItem *> found
            = editor.templateTree()->findItems(tick.first(), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        found.first()->setCheckState(0, Qt::Checked);
        tickReference(editor, tick.first());
    }
}

void tst_ProjWorkEdit::relationsRefused_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QString>("tableIds");
    QTest::newRow("3 removed") << QStringList {"模板安装检验批"} << QStringList() << "tA";
    QTest::newRow("4 added") << QStringList() << QStringList {"钢筋加工检验批"} << "tA,tB,n1";
}

// The work's tables change and the work is saved; the group the service did not take is said.
void tst_ProjWorkEdit::relationsRefused()
{
    QFETCH(QStringList, untick);
    QFETCH(QStringList, tick);
    QFETCH(QString, tableIds);
    setSavedStandard(1);
    m_double.document().setRawReply(QString(kApi) + "table/saveTableRelationsUsr", "500");
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get(), existingWork(QStringLiteral("tA,tB")));
    changeReferences(editor, untick, tick);
    editor.positionBox()->setCurrentText(QStringLiteral("1#楼"));
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    QCOMPARE(m_boxes->texts(), QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    QCOMPARE(writePaths(m_double.document()), (QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"}));
    QCOMPARE(editor.work().table_id, tableIds);
    QCOMPARE(done.count(), 2);
}

void tst_ProjWorkEdit::saveExistingWork()
{
    QFETCH(QStringList, untick);
    QFETCH(QStringList, tick);
    QFETCH(QString, position);
    QFETCH(QStringList, topics);
    QFETCH(QString, tableIds);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, requests);
    QFETCH(QString, startIds);

    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get(), existingWork(startIds));
    changeReferences(editor, untick, tick);
    editor.positionBox()->setCurrentText(position);
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(editor.work().table_id, tableIds);
    QStringList emitted;
    for (const QList<QVariant> &args : done)
        emitted << QString::number(args.at(0).value<ENEditOKSignal>());
    QCOMPARE(emitted, kinds);
    QCOMPARE(writePaths(m_double.document()), requests);
    QVERIFY(m_boxes->texts().isEmpty());
    if (topics.contains(QStringLiteral("conSite tA|") + position)) {
        const QTreeWidgetItem *renamed = fixture->items.value("tA");
        QCOMPARE(renamed->text(0), position);
        QCOMPARE(renamed->data(0, TableNameRole).toString(), position);
        // What the copy dialog and the tree's search read as the node's name.
        QCOMPARE(renamed->data(0, NodeNameRole).toString(), position);
    }
}

void tst_ProjWorkEdit::datesOfAnExistingWork_data()
{
    QTest::addColumn<QString>("start"); // typed into 开始时间; empty: left alone
    QTest::addColumn<QString>("end"); // typed into 结束时间
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("storedStart"); // the dates the service keeps afterwards
    QTest::addColumn<QString>("storedEnd");

    // The stored work runs from 2024-03-05 to 2024-03-09; its tables and position stay.
    QTest::newRow("end only") << ""
                              << "2024-03-20"
                              << ""
                              << "2024-03-05"
                              << "2024-03-20";
    QTest::newRow("start only") << "2024-03-01"
                                << ""
                                << ""
                                << "2024-03-01"
                                << "2024-03-09";
    // A one-digit month is read as Return would read it.
    QTest::newRow("both") << "2024-02-27"
                          << "2024-3-12"
                          << ""
                          << "2024-02-27"
                          << "2024-03-12";
    QTest::newRow("impossible end") << ""
                                    << "2025-13-45"
                                    << "结束时间“2025-13-45”不是有效的日期，请重新输入"
                                    << "2024-03-05"
                                    << "2024-03-09";
    QTest::newRow("impossible start") << "2024-02-30"
                                      << ""
                                      << "开始时间“2024-02-30”不是有效的日期，请重新输入"
                                      << "2024-03-05"
                                      << "2024-03-09";
}

// Dates typed into an existing work's fields (no Return) and 确定 clicked: a changed date is
// sent and kept by the service, the tables left as they are; a text that names no date is
// refused in a box naming the field, the dialog stays open and nothing is sent.
void tst_ProjWorkEdit::datesOfAnExistingWork()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, box);
    QFETCH(QString, storedStart);
    QFETCH(QString, storedEnd);
    setSavedStandard(1);
    DocumentStore::Work stored;
    stored.workPosition = QStringLiteral("1#楼");
    stored.createDate = QStringLiteral("2024-03-05 08:00:00");
    stored.endDate = QStringLiteral("2024-03-09 08:00:00");
    auto fixture = makeWorkProject({kNational});
    const std::unique_ptr<YDKProjWorkEdit> opened = openStoredWork(fixture->project.get(), stored);
    QVERIFY(opened);
    YDKProjWorkEdit &editor = *opened;
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    for (const auto &typed : {qMakePair(editor.startDateEdit(), start), qMakePair(editor.endDateEdit(), end)}) {
        if (typed.second.isEmpty())
            continue;
        QTest::mouseClick(typed.first, Qt::LeftButton, {}, QPoint(10, typed.first->height() / 2));
        QTest::keyClick(typed.first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed.first, typed.second);
        QCOMPARE(typed.first->text(), typed.second);
    }
    QPushButton *ok = shownOkButton(editor);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(m_boxes->texts(), box.isEmpty() ? QStringList() : QStringList {box});
    QCOMPARE(writePaths(m_double.document()), box.isEmpty() ? QStringList {"proj/updateProWork"} : QStringList());
    QCOMPARE(m_workspace->log, QStringList());
    QCOMPARE(done.count(), box.isEmpty() ? 2 : 0);
    QCOMPARE(m_store->works().size(), 1);
    QCOMPARE(m_store->works().first().createDate.left(10), storedStart);
    QCOMPARE(m_store->works().first().endDate.left(10), storedEnd);
    QCOMPARE(m_store->works().first().tableId, box.isEmpty() ? QStringLiteral("tA,tB") : QString());
    if (!box.isEmpty()) {
        // The refused text stays where it was typed, for the user to mend.
        RVNDateTimeEditEx *field = start.isEmpty() ? editor.endDateEdit() : editor.startDateEdit();
        QCOMPARE(field->text(), start.isEmpty() ? end : start);
    }
}

// An existing work moved to the custom division in the tree, its templates, position and dates
// kept: the service keeps the new division, sub-division and sub-item; no table changes.
void tst_ProjWorkEdit::subItemOfAnExistingWork()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    const std::unique_ptr<YDKProjWorkEdit> opened = openStoredWork(fixture->project.get(), {});
    QVERIFY(opened);
    YDKProjWorkEdit &editor = *opened;
    const QModelIndex custom = divisionIndex(editor, QStringLiteral("自定义"), QString());
    QVERIFY(custom.isValid());
    QTest::mouseClick(
        editor.divisionView()->viewport(), Qt::LeftButton, {}, editor.divisionView()->visualRect(custom).center());
    QCOMPARE(checkedTexts(editor.subItemGroup()), QStringList {QStringLiteral("自定义")});
    QPushButton *ok = shownOkButton(editor);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(writePaths(m_double.document()), QStringList {"proj/updateProWork"});
    QCOMPARE(m_workspace->log, QStringList());
    QCOMPARE(m_store->works().size(), 1);
    const DocumentStore::Work &kept = m_store->works().first();
    QCOMPARE(QStringList({kept.division, kept.subDivision, kept.breakDown, kept.tableId}),
        QStringList({"自定义", "自定义", "自定义", "tA,tB"}));
    QCOMPARE(kept.endDate.left(10), QStringLiteral("2024-03-09"));
}

void tst_ProjWorkEdit::failedUpdateDeletesNewTables()
{
    setSavedStandard(1);
    setUpdateReply(false);
    setEditNameReply(false);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.BreakDown = QStringLiteral("钢筋");
    work.WorkPosition = QStringLiteral("1#楼");
    work.RelationTables = QStringList {"tplA"};
    work.table_id = QStringLiteral("tA");
    YDKProjWorkEdit editor(fixture->project.get(), work);
    QList<QTreeWidgetItem *> found
        = editor.templateTree()->findItems(QStringLiteral("钢筋加工检验批"), Qt::MatchExactly | Qt::MatchRecursive);
    found.first()->setCheckState(0, Qt::Checked);
    tickReference(editor, QStringLiteral("钢筋加工检验批"));
    editor.positionBox()->setCurrentText(QStringLiteral("2#楼"));
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    // The rename failed and the update was refused: the table made by this save goes again.
    QCOMPARE(m_boxes->texts(), (QStringList {"修改名称失败", "编辑作业接口失败"}));
    QCOMPARE(m_workspace->log, (QStringList {"newExcel 2#楼|tplC||open", "close tA", "delWork n1"}));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ClosedUnchanged);
}

void tst_ProjWorkEdit::deleteWork_data()
{
    QTest::addColumn<QString>("tableIds");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serviceOk");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("confirmed") << "tA,,tB" << 1024 << true << QStringList {"存在参考表格,是否删除?"}
                               << QStringList {"delWork tA", "delWork tB"} << true;
    QTest::newRow("declined") << "tA" << 4194304 << true << QStringList {"存在参考表格,是否删除?"} << QStringList()
                              << false;
    QTest::newRow("service refuses") << "tA" << 1024 << false << QStringList {"存在参考表格,是否删除?", "删除失败"}
                                     << QStringList() << false;
    QTest::newRow("no tables") << "" << 1024 << true << QStringList() << QStringList() << false;
}

void tst_ProjWorkEdit::deleteWork()
{
    QFETCH(QString, tableIds);
    QFETCH(int, answer);
    QFETCH(bool, serviceOk);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, topics);
    QFETCH(bool, deleted);

    setSavedStandard(1);
    setDeleteReply(serviceOk);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.BreakDown = QStringLiteral("钢筋");
    work.table_id = tableIds;
    YDKProjWorkEdit editor(fixture->project.get(), work);
    m_boxes->addAnswer(answer);
    m_boxes->addAnswer(0);
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    editor.doDelWork();
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(done.count(), deleted ? 1 : 0);
    if (deleted)
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), WorkDeleted);
}

void tst_ProjWorkEdit::copyWork_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("createdId");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("kind"); // -1: no signal

    QTest::newRow("copied") << "7#楼"
                            << "w9" << QStringList {"newExcel 7#楼|tplA|formB|closed"} << QStringList() << 0;
    QTest::newRow("create fails") << "7#楼"
                                  << "" << QStringList {"newExcel 7#楼|tplA|formB|closed", "delWork n1", "delWork n2"}
                                  << QStringList {"创建作业失败"} << -1;
    QTest::newRow("no position") << ""
                                 << "w9" << QStringList() << QStringList {"请填写作业部位"} << -1;
}

void tst_ProjWorkEdit::copyWork()
{
    QFETCH(QString, position);
    QFETCH(QString, createdId);
    QFETCH(QStringList, topics);
    QFETCH(QStringList, messages);
    QFETCH(int, kind);

    setSavedStandard(1);
    setCreateReply(createdId);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkInfo work;
    work.id = QStringLiteral("w1");
    work.BreakDown = QStringLiteral("钢筋");
    work.WorkPosition = QStringLiteral("1#楼");
    work.create_date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    work.RelationTables = QStringList {"formB", "tplA"};
    work.table_id = QStringLiteral("tA,tB");
    YDKProjWorkEdit editor(fixture->project.get(), work);
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    // The copy dialog runs modally: fill it in and confirm from inside its loop.
    QTimer::singleShot(0, &editor, [&] {
        QVERIFY(editor.copyPositionEdit());
        editor.copyPositionEdit()->setText(position);
        for (QPushButton *button : editor.copyPositionEdit()->parentWidget()->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("确定"))
                button->click();
        }
    });
    editor.doShowCopyWorkWidget();
    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(done.count(), kind < 0 ? 0 : 1);
    if (kind >= 0) {
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ENEditOKSignal(kind));
        const auto copy = done.first().at(1).value<YDKProjWorkInfo>();
        QCOMPARE(copy.id, createdId);
        QCOMPARE(copy.RelationTables, (QStringList {"formB", "tplA"}));
        QCOMPARE(copy.table_id, QStringLiteral("n1,n2"));
        QCOMPARE(copy.create_date.date(), QDate(2024, 3, 5));
    }
}

void tst_ProjWorkEdit::positionNeedsSubItem()
{
    setSavedStandard(1);
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get());
    editor.positionBox()->addItem(QStringLiteral("1#楼"));
    editor.positionFinished();
    QVERIFY(m_boxes->texts().isEmpty()); // a new work starts with the custom sub-item
    YDKProjWorkInfo none; // a sub-item the user never chose
    YDKProjWorkEdit edited(fixture->project.get(), none);
    edited.positionBox()->addItem(QStringLiteral("1#楼"));
    edited.positionFinished();
    QCOMPARE(m_boxes->texts(), QStringList {QStringLiteral("请选择分项")});
    QCOMPARE(edited.positionBox()->count(), 0);
}

QTEST_MAIN(tst_ProjWorkEdit)
#include "tst_projworkedit.moc"
