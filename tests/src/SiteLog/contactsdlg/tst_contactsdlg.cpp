/*
 * Drives the contact editor dialog against a local double of the document service and checks three
 * results: the table's cells, the contact requests that reached the service, and the list cached
 * in the project. Before each test init() installs a fresh store holding project p1; openProject()
 * seeds contacts there, loads them into the project's cache and clears the recorded calls, so that
 * describeCalls() shows what the dialog sent. Tests edit the model by row and column, confirm
 * through onBtnOk() and compare. A YDKMessageBoxScript supplies the answers to message boxes and
 * has to exist before the step that opens one.
 */
#include "DocumentStore.h"
#include "DoubleCrypto.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKContactTableItemDelegate.h"
#include "YDKContactsDlg.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKUserManager.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Common prefix of the contact calls. describeCalls() filters by it and strips it; the role change
// test appends an operation to it to replace a single reply.
const QString kApi = QStringLiteral("/api/v2/interface/contact/");

// A contact as the service lists it.
QJsonObject entry(const QString &id, const QString &type, const QString &role, const QString &name,
    bool isDefault = false, const QString &tag = QString())
{
    // The id key is spelled like the field cantactId that the sorting test reads back from the
    // cache, so both have to keep that spelling. Company, phone and the remaining values are the
    // same for each contact; tests expecting 甲公司 or 138 in a cell rely on them.
    return {{"cantactId", id}, {"comType", type}, {"company", QStringLiteral("甲公司")}, {"contactName", name},
        {"isDefault", isDefault}, {"position", role}, {"phone", "138"}, {"memo", ""}, {"order_index", "0"},
        {"tagName", tag}, {"isChanged", false}, {"Mail", ""}, {"QQ", ""}, {"isDel", false}};
}

// One line per contact call after the editor's "确定": what reached the service.
QStringList describeCalls(const QList<DocumentCall> &calls)
{
    // Calls outside the contact API are dropped, so an empty result proves only that no contact
    // call was made. Tests that must show no traffic at all look at calls() itself.
    QStringList lines;
    for (const DocumentCall &call : calls) {
        const QString path = QString::fromUtf8(call.request.path);
        if (!path.startsWith(kApi))
            continue;
        // What follows the prefix is the operation: "/api/v2/interface/contact/delContact" gives
        // "delContact". An operation without a branch below is listed by its bare name, as
        // "getContactList" is.
        const QString op = path.mid(kApi.size());
        const DoubleHttpRequest &r = call.request;
        if (op == QLatin1String("getContactList/position"))
            lines << op + QLatin1Char(' ') + r.queryValue(QStringLiteral("pos"));
        else if (op == QLatin1String("addContact")) {
            // addContact carries the whole contact as JSON text in one form field, with the keys
            // "name" and "pos"; editContact sends separate form fields. Hence the two ways of
            // reading a name here.
            const QJsonObject json = QJsonDocument::fromJson(r.formValue(QStringLiteral("json")).toUtf8()).object();
            lines << QStringLiteral("add %1 %2 tag=%3")
                         .arg(json.value("name").toString(), json.value("pos").toString(),
                             json.value("tagName").toString());
        } else if (op == QLatin1String("editContact"))
            lines << QStringLiteral("edit %1 %2 tag=%3 changed=%4")
                         .arg(r.formValue("id"), r.formValue("name"), r.formValue("tagName"), r.formValue("isChanged"));
        else if (op == QLatin1String("delContact"))
            lines << QStringLiteral("delete ") + r.formValue(QStringLiteral("id"));
        else
            lines << op;
    }
    return lines;
}

void setRow(QStandardItemModel *model, int row, const QStringList &texts)
{
    // Cells are written from left to right, so the unit type in column 0 is set before the role in
    // column 4. The order matters because the dialog empties the role when the unit type changes;
    // written the other way round, the role would be lost. Columns beyond the given texts keep
    // what they hold. The row must already exist with an item in each of these cells.
    for (int column = 0; column < texts.size(); ++column)
        model->item(row, column)->setText(texts.at(column));
}

QStringList rowTexts(QStandardItemModel *model, int row)
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->item(row, column)->text();
    return texts;
}

} // namespace

// The service double lives for the whole run, since its address is put into the environment just
// once, while the folder and the store are replaced before each test. Each test makes its own
// project and dialogs, so no table state passes from one to the next.
class tst_ContactsDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyProjectShowsThePlaceholder();
    void loadingSortsTheProjectsList();
    void unitTypeChangeEmptiesTheRole();
    void editorsOfferTheRowsChoices_data();
    void editorsOfferTheRowsChoices();
    void defaultCheck_data();
    void defaultCheck();
    void deletedAndEmptyRows();
    void newRowTags_data();
    void newRowTags();
    void nameChangeAsks_data();
    void nameChangeAsks();
    void roleChangeMovesTheContact_data();
    void roleChangeMovesTheContact();
    void secondOkSavesNothing();
    void cachedListBecomesTheServicesList();
    void newUnitNamesAreRegistered();

private:
    // Stores the contacts on the service and loads them into a fresh project's cache.
    std::unique_ptr<YDKProject> openProject(const QList<QJsonObject> &contacts);

    // Declared first and therefore destroyed last, after the store that was installed on its
    // document service.
    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
};

void tst_ContactsDlg::initTestCase()
{
    // The address is published before any test creates a project or a dialog, so the server
    // manager finds the double's URL in the environment whichever of them uses it first.
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_ContactsDlg::init()
{
    // Dropping the previous QTemporaryDir also removes that folder from the disk, so files kept in
    // the program folder cannot carry over from an earlier test.
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    // What the last test's dialog sent and the double has not read yet is answered from that
    // test's store.
    m_double.serveArrived();
    m_store.reset(new DocumentStore);
    // The ids have to match those openProject() puts into YDKProjectInfo, "p1" and "u1"; otherwise
    // the dialog would ask for a project this store does not hold.
    DocumentStore::Project p;
    p.id = QStringLiteral("p1");
    p.userId = QStringLiteral("u1");
    m_store->addProject(p);
    m_store->install(m_double.document());
}

void tst_ContactsDlg::cleanup()
{
    // The folder itself stays on disk until the next init() replaces it or the test object is
    // destroyed.
    platform::setProgramFolderOverride(QString());
}

void tst_ContactsDlg::cleanupTestCase()
{
    // Both singletons go while the double is still running: m_double is a member and outlives this
    // function.
    YDKServerManager::releaseInstance();
    YDKUserManager::releaseInstance();
}

std::unique_ptr<YDKProject> tst_ContactsDlg::openProject(const QList<QJsonObject> &contacts)
{
    // Contacts are put straight into the store, so seeding makes no service calls.
    for (const QJsonObject &c : contacts)
        m_store->addContact(QStringLiteral("p1"), c);
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    auto project = std::make_unique<YDKProject>(info);
    // Without contacts the cache is not set at all. That is a different state from a cached list
    // with no entries, which cachedListBecomesTheServicesList() produces by deleting every
    // contact.
    if (!contacts.isEmpty())
        project->projectData()->setContacts(YDKServerManager::instance()->getContactList(QStringLiteral("p1")));
    // Forgets the getContactList call made just above, which would otherwise head the list of
    // calls in each test that seeds contacts.
    m_double.document().clearCalls();
    return project;
}

void tst_ContactsDlg::emptyProjectShowsThePlaceholder()
{
    // With nothing cached the table has no rows but already has its nine columns and their labels.
    auto project = openProject({});
    YDKContactsDlg dlg(project.get());
    QVERIFY(!dlg.placeholder()->isHidden());
    QVERIFY(dlg.tableView()->isHidden());
    QCOMPARE(dlg.contactsModel()->columnCount(), 9);
    QCOMPARE(dlg.contactsModel()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("是否默认"));

    // Adding a row swaps the placeholder for the table and makes the new row current. Other tests
    // depend on the latter: deleteContact() acts on the current row. The flag column starts as
    // "否", the others empty.
    dlg.insertContact();
    QVERIFY(dlg.placeholder()->isHidden());
    QVERIFY(!dlg.tableView()->isHidden());
    QCOMPARE(dlg.contactsModel()->rowCount(), 1);
    QCOMPARE(rowTexts(dlg.contactsModel(), 0), (QStringList {"", "", "", "否", "", "", "", "", ""}));
    QCOMPARE(dlg.tableView()->currentIndex(), dlg.contactsModel()->index(0, 0));
}

void tst_ContactsDlg::loadingSortsTheProjectsList()
{
    // Unit type descending, then role descending; equal ones keep their order.
    auto project
        = openProject({entry("c1", "建设单位", "(建设)项目负责人", "甲"), entry("c2", "施工单位", "试验员", "乙"),
            entry("c3", "施工单位", "项目经理", "丙", true), entry("c4", "建设单位", "(建设)项目负责人", "丁")});
    {
        // 施工单位 ranks above 建设单位, so c2 and c3 come first; between them 项目经理 ranks above 试验员, so c3
        // precedes c2. c1 and c4 are equal in both keys and stay in their loaded order, which
        // gives c3, c2, c1, c4.
        YDKContactsDlg dlg(project.get());
        QVERIFY(dlg.placeholder()->isHidden());
        QCOMPARE(dlg.contactsModel()->rowCount(), 4);
        QCOMPARE(rowTexts(dlg.contactsModel(), 0),
            (QStringList {"施工单位", "甲公司", "丙", "是", "项目经理", "138", "", "", ""}));
        dlg.closeAllWidget();
    }
    // Read after the dialog is gone: the order has to be in the project's own list and not just in
    // the table. Leaving through closeAllWidget() sends no contact call.
    QStringList ids;
    for (const YDKContactInfo *c : *project->projectData()->contacts())
        ids << c->cantactId;
    QCOMPARE(ids, (QStringList {"c3", "c2", "c1", "c4"}));
    QVERIFY(describeCalls(m_double.document().calls()).isEmpty());
}

void tst_ContactsDlg::unitTypeChangeEmptiesTheRole()
{
    auto project = openProject({entry("c1", "施工单位", "项目经理", "甲")});
    YDKContactsDlg dlg(project.get());
    // An edit in another column comes first and must leave the role alone. It shows that the
    // emptying hangs on column 0 and not on every change of the row.
    dlg.contactsModel()->item(0, 2)->setText(QStringLiteral("乙"));
    QCOMPARE(dlg.contactsModel()->item(0, 4)->text(), QStringLiteral("项目经理"));
    dlg.contactsModel()->item(0, 0)->setText(QStringLiteral("监理单位"));
    QCOMPARE(dlg.contactsModel()->item(0, 4)->text(), QString());
}

void tst_ContactsDlg::editorsOfferTheRowsChoices_data()
{
    // The unit type is written into the row and the column says which cell's editor is opened. For
    // column 1 the choices come from the project details the test sets, for the other combo boxes
    // from the dialog's own lists.
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("choices"); // empty: a line edit
    QTest::newRow("unit types") << "施工单位" << 0
                                << QStringList {"施工单位", "建设单位", "监理单位", "分包单位", "勘察单位", "设计单位",
                                       "试验单位", "质量监督单位"};
    QTest::newRow("unit names of the type") << "施工单位" << 1 << QStringList {"甲公司", "乙公司"};
    QTest::newRow("unit names of another type") << "监理单位" << 1 << QStringList {"监理公司"};
    // The editor is a combo box here too, one without entries. The test body therefore names
    // column 1 in its condition instead of relying on the list being filled.
    QTest::newRow("no names for an unknown type") << "别的" << 1 << QStringList {};
    QTest::newRow("default flag") << "施工单位" << 3 << QStringList {"否", "是"};
    QTest::newRow("roles of the type") << "监理单位" << 4
                                       << QStringList {"总监理工程师", "专业监理工程师", "监理工程师"};
    QTest::newRow("role named after the type") << "勘察单位" << 4 << QStringList {"(勘察)项目负责人"};
    QTest::newRow("quality supervision role") << "质量监督单位" << 4 << QStringList {"(质监)项目负责人"};
    // One choice with an empty text, which is not the same as no choice: the box must count one
    // entry.
    QTest::newRow("one empty role for an unknown type") << "别的" << 4 << QStringList {""};
    QTest::newRow("free text") << "施工单位" << 6 << QStringList();
}

void tst_ContactsDlg::editorsOfferTheRowsChoices()
{
    QFETCH(QString, unitType);
    QFETCH(int, column);
    QFETCH(QStringList, choices);
    auto project = openProject({});
    // Source of the unit names: a 施工单位 row offers the two construction companies, a 监理单位 row the
    // one supervisor company.
    YDKProjectDetails details;
    details.constructionCompany = QStringList {"甲公司", "乙公司"};
    details.supervisorCompany = QStringList {"监理公司"};
    project->projectData()->setProjectDetails(details);
    YDKContactsDlg dlg(project.get());
    dlg.insertContact();
    QStandardItemModel *model = dlg.contactsModel();
    model->item(0, 0)->setText(unitType);
    model->item(0, 6)->setText(QStringLiteral("a@b.c"));
    const QModelIndex index = model->index(0, column);
    QAbstractItemDelegate *delegate = dlg.tableView()->itemDelegate();
    // The delegate is called directly, so no editing has to be started in the view. The editor
    // gets the viewport as parent but is owned here; declared after the dialog, it is destroyed
    // before it, also on the early return below.
    std::unique_ptr<QWidget> editor(delegate->createEditor(dlg.tableView()->viewport(), {}, index));
    if (column == 1 || column == 6 || choices.size() != 0) {
        // Null for column 6, whose editor is a QLineEdit. That is why the pointer is verified only
        // after the line edit branch has returned.
        auto *box = qobject_cast<QComboBox *>(editor.get());
        if (column == 6) {
            auto *edit = qobject_cast<QLineEdit *>(editor.get());
            QVERIFY(edit);
            QCOMPARE(edit->alignment(), Qt::AlignCenter);
            // A full round trip: the cell's text goes into the editor, is changed there and must
            // come back into the model.
            delegate->setEditorData(edit, index);
            QCOMPARE(edit->text(), QStringLiteral("a@b.c"));
            edit->setText(QStringLiteral("x@y.z"));
            delegate->setModelData(edit, model, index);
            QCOMPARE(model->item(0, 6)->text(), QStringLiteral("x@y.z"));
            return;
        }
        QVERIFY(box);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        QCOMPARE(offered, choices);
        // Follows the choices {"否", "是"}: the row starts with "否", and index 1 selects "是", which
        // has to reach the cell as text.
        if (column == 3) {
            delegate->setEditorData(box, index);
            QCOMPARE(box->currentText(), QStringLiteral("否"));
            box->setCurrentIndex(1);
            delegate->setModelData(box, model, index);
            QCOMPARE(model->item(0, 3)->text(), QStringLiteral("是"));
        }
    }
}

void tst_ContactsDlg::defaultCheck_data()
{
    // Each inner list is one table row given as unit type, role and flag. An empty message means
    // that the check must find no conflict.
    QTest::addColumn<QList<QStringList>>("rows"); // unit type, role, default flag
    QTest::addColumn<QString>("message");
    const QString suffix = QStringLiteral("存在多个默认联系人,请修改.");
    QTest::newRow("two defaults for one role") << QList<QStringList> {{"施工单位", "项目经理", "是"},
        {"施工单位", "项目经理", "是"}} << QStringLiteral("职务[项目经理]") + suffix;
    QTest::newRow("two roles in conflict, listed in the choosers' order") << QList<QStringList> {
        {"施工单位", "试验员", "是"}, {"施工单位", "试验员", "是"}, {"施工单位", "项目经理", "是"},
        {"施工单位", "项目经理", "是"}} << QStringLiteral("职务[项目经理] [试验员]") + suffix;
    QTest::newRow("one default and one other")
        << QList<QStringList> {{"施工单位", "项目经理", "是"}, {"施工单位", "项目经理", "否"}} << QString();
    QTest::newRow("same role in two unit types")
        << QList<QStringList> {{"施工单位", "项目经理", "是"}, {"分包单位", "项目经理", "是"}} << QString();
    QTest::newRow("role first met under another unit type") << QList<QStringList> {{"分包单位", "项目经理", "否"},
        {"施工单位", "项目经理", "是"}, {"施工单位", "项目经理", "是"}}
                                                            << QString();
    QTest::newRow("rows without a unit type are not tested")
        << QList<QStringList> {{"", "项目经理", "是"}, {"", "项目经理", "是"}} << QString();
}

void tst_ContactsDlg::defaultCheck()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    auto project = openProject({});
    YDKContactsDlg dlg(project.get());
    for (int row = 0; row < rows.size(); ++row) {
        // insertContact() appends, so the loop counter is also the index of the new row. The
        // table's order differs from the data's: flag in column 3 and role in column 4, hence
        // index 2 before index 1 below.
        dlg.insertContact();
        setRow(dlg.contactsModel(), row,
            {rows[row][0], QStringLiteral("甲公司"), QStringLiteral("人%1").arg(row), rows[row][2], rows[row][1]});
    }
    QCOMPARE(dlg.defaultConflictMessage(), message);
    // Cases without a conflict end here, so OK is pressed only where it must be turned down.
    if (message.isEmpty())
        return;
    // 1024 is QMessageBox::Ok, the answer to the single box expected.
    YDKMessageBoxScript script({1024});
    QSignalSpy closed(&dlg, &YDKContactsDlg::closeWidget);
    // A conflict stops OK before anything happens: no close signal, the rows stay for correction,
    // and not one call of any kind reaches the service.
    dlg.onBtnOk();
    QCOMPARE(script.texts(), QStringList {message});
    QCOMPARE(script.shown().first().pixelSize, 16);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(dlg.contactsModel()->rowCount(), rows.size());
    QVERIFY(m_double.document().calls().isEmpty());
}

void tst_ContactsDlg::deletedAndEmptyRows()
{
    auto project = openProject({entry("c1", "施工单位", "项目经理", "甲"), entry("c2", "施工单位", "试验员", "乙")});
    YDKContactsDlg dlg(project.get());
    // One answer for each deletion below, in order: OK, Cancel (4194304), OK. The rows are sorted
    // by role, descending, so c1 with 项目经理 is row 0 and c2 with 试验员 is row 1.
    YDKMessageBoxScript script({1024, 4194304, 1024});
    // A loaded row deleted, a refused deletion, an added row deleted again.
    dlg.tableView()->setCurrentIndex(dlg.contactsModel()->index(1, 0));
    dlg.deleteContact();
    dlg.tableView()->setCurrentIndex(dlg.contactsModel()->index(0, 0));
    dlg.deleteContact();
    // c2 is gone by now, so the new row is row 1. It is current after the insertion, which is why
    // the deletion needs no setCurrentIndex().
    dlg.insertContact();
    dlg.contactsModel()->item(1, 2)->setText(QStringLiteral("临时"));
    dlg.deleteContact();
    // A new row holding nothing but the default flag.
    dlg.insertContact();
    dlg.contactsModel()->item(1, 3)->setText(QStringLiteral("是"));
    QCOMPARE(script.texts(), (QStringList {"是否删除联系人?", "是否删除联系人?", "是否删除联系人?"}));
    QCOMPARE(dlg.contactsModel()->rowCount(), 2);

    QSignalSpy closed(&dlg, &YDKContactsDlg::closeWidget);
    dlg.onBtnOk();
    QCOMPARE(closed.count(), 1);
    // c1 is sent as an edit even though nothing in it changed, with changed=false and without a
    // question. Neither the added row that was deleted again nor the row holding just a flag
    // causes a call. Deletions follow the edits, and the list is fetched last.
    QCOMPARE(describeCalls(m_double.document().calls()),
        (QStringList {"edit c1 甲 tag= changed=false", "delete c2", "getContactList"}));
}

void tst_ContactsDlg::newRowTags_data()
{
    // The tag is the role's key followed by the number of contacts already holding the role plus
    // one: one holder of 项目经理 gives "project-manager2", none of 项目质量负责人 gives "quality-director1".
    // Without a key only the number is left, so 试验员 gives "1".
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("tag");
    QTest::newRow("role with a tag key, one holder") << "施工单位"
                                                     << "项目经理"
                                                     << "project-manager2";
    QTest::newRow("role with a tag key, none yet") << "施工单位"
                                                   << "项目质量负责人"
                                                   << "quality-director1";
    QTest::newRow("role without a key") << "施工单位"
                                        << "试验员"
                                        << "1";
    QTest::newRow("no role") << "别的"
                             << ""
                             << "1";
}

void tst_ContactsDlg::newRowTags()
{
    QFETCH(QString, unitType);
    QFETCH(QString, role);
    QFETCH(QString, tag);
    auto project = openProject({});
    // Added behind the project's back, after openProject(): the cached list does not know this
    // holder. A tag ending in 2 can therefore only come from what the service answers to
    // getContactList/position.
    m_store->addContact(QStringLiteral("p1"), entry("c9", "施工单位", "项目经理", "老"));
    YDKContactsDlg dlg(project.get());
    dlg.insertContact();
    setRow(dlg.contactsModel(), 0, {unitType, "甲公司", "新人", "否", role});
    dlg.onBtnOk();
    // The holders are asked for before the add, because the tag sent with it depends on the
    // answer. For the empty role the first line ends in the blank that describeCalls() puts before
    // the value.
    QCOMPARE(describeCalls(m_double.document().calls()),
        (QStringList {
            "getContactList/position " + role, QStringLiteral("add 新人 %1 tag=%2").arg(role, tag), "getContactList"}));
}

void tst_ContactsDlg::nameChangeAsks_data()
{
    // Either answer saves the new name. The answer decides just the isChanged value sent with the
    // edit, so Cancel is not a way to stop the save.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("changed");
    QTest::newRow("OK") << 1024 << "true";
    QTest::newRow("cancel") << 4194304 << "false";
}

void tst_ContactsDlg::nameChangeAsks()
{
    QFETCH(int, answer);
    QFETCH(QString, changed);
    auto project = openProject({entry("c1", "施工单位", "项目经理", "张三", true, "project-manager1")});
    YDKContactsDlg dlg(project.get());
    dlg.contactsModel()->item(0, 2)->setText(QStringLiteral("张四"));
    YDKMessageBoxScript script({answer});
    dlg.onBtnOk();
    // The question quotes the name as loaded, 张三, while the request carries the new one, 张四. The
    // contact keeps its tag.
    QCOMPARE(script.texts(), QStringList {"联系人[张三]已经修改，是否同步更新？"});
    QCOMPARE(describeCalls(m_double.document().calls()),
        (QStringList {"edit c1 张四 tag=project-manager1 changed=" + changed, "getContactList"}));
}

void tst_ContactsDlg::roleChangeMovesTheContact_data()
{
    QTest::addColumn<bool>("addRefused");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("added then deleted") << false << QStringList();
    // The user learns that the contact kept its old role.
    QTest::newRow("refused add deletes nothing")
        << true << QStringList(QStringLiteral("联系人[张四]的职务修改未能保存，仍为原职务"));
}

void tst_ContactsDlg::roleChangeMovesTheContact()
{
    QFETCH(bool, addRefused);
    QFETCH(QStringList, messages);
    auto project = openProject({entry("c1", "施工单位", "项目经理", "张三")});
    // Replaces the reply to addContact alone; the other contact calls are still answered from the
    // store, so the list fetched at the end shows what was really kept.
    if (addRefused)
        m_double.document().setRawReply(kApi + "addContact", DoubleCrypto::documentReply(R"({"state":"500"})"));
    YDKContactsDlg dlg(project.get());
    // A new name too: no question for a moved contact.
    setRow(dlg.contactsModel(), 0, {"施工单位", "甲公司", "张四", "否", "试验员"});
    YDKMessageBoxScript script;
    dlg.onBtnOk();
    QCOMPARE(script.texts(), messages);
    // A new role is saved as an add followed by a delete of the old entry. The add goes first, so
    // a refused one leaves c1 in place and the contact is not lost. Unlike a newly inserted row, a
    // moved contact is sent without a tag and without asking for the role's holders.
    QStringList expected {"add 张四 试验员 tag="};
    if (!addRefused)
        expected << "delete c1";
    QCOMPARE(describeCalls(m_double.document().calls()), expected << "getContactList");
    // The cache must mirror the service after the save. With the add refused, the old name comes
    // back together with the old role: 张三/项目经理.
    QStringList onService;
    for (const YDKContactInfo *c : *project->projectData()->contacts())
        onService << c->contactName + QLatin1Char('/') + c->position;
    QCOMPARE(onService, QStringList {addRefused ? "张三/项目经理" : "张四/试验员"});
}

void tst_ContactsDlg::secondOkSavesNothing()
{
    auto project = openProject({entry("c1", "施工单位", "项目经理", "张三")});
    YDKContactsDlg dlg(project.get());
    dlg.onBtnOk();
    // Drops the calls of the first OK, so whatever is recorded from here on comes from the second.
    m_double.document().clearCalls();
    dlg.insertContact();
    setRow(dlg.contactsModel(), 1, {"施工单位", "甲公司", "新人", "否", "试验员"});
    dlg.onBtnOk();
    // The filled-in new row would normally lead to an add; a dialog that has saved once sends
    // nothing more, not even a list request.
    QVERIFY(m_double.document().calls().isEmpty());
}

void tst_ContactsDlg::cachedListBecomesTheServicesList()
{
    auto project = openProject({entry("c1", "施工单位", "项目经理", "张三")});
    {
        YDKContactsDlg dlg(project.get());
        dlg.insertContact();
        // The flag "是" causes no conflict, being the only default for this unit type and role. It
        // is checked again in the cache, where it has to arrive as a bool.
        setRow(dlg.contactsModel(), 1, {"监理单位", "监理公司", "李四", "是", "总监理工程师"});
        dlg.onBtnOk();
    }
    YDKContactListPtr list = project->projectData()->contacts();
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->at(1)->contactName, QStringLiteral("李四"));
    QVERIFY(list->at(1)->isDefault);

    // Every contact deleted: the cache is an empty list and the next editor shows the placeholder.
    {
        YDKMessageBoxScript script({1024, 1024});
        YDKContactsDlg dlg(project.get());
        // Row 0 is deleted both times, since the second contact moves up once the first is gone.
        // The script holds one OK for each.
        for (int i = 0; i < 2; ++i) {
            dlg.tableView()->setCurrentIndex(dlg.contactsModel()->index(0, 0));
            dlg.deleteContact();
        }
        dlg.onBtnOk();
    }
    // Asked for again, because the pointer above was taken before this save. The result must be a
    // list with no entries and not a null pointer.
    list = project->projectData()->contacts();
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    YDKContactsDlg empty(project.get());
    QVERIFY(!empty.placeholder()->isHidden());
}

void tst_ContactsDlg::newUnitNamesAreRegistered()
{
    auto project = openProject({entry("c1", "施工单位", "项目经理", "张三")});
    // Three parallel lists: index i of the names, the tags and the changed flags describes the
    // same company. A name added to one needs an entry in the other two.
    YDKProjectDetails details;
    details.constructionCompany = QStringList {"甲公司", "乙公司"};
    details.constructionCompanyTag = QStringList {"construction-company1", "construction-company2"};
    details.constructionCompanyChanged = QList<bool> {true, false};
    project->projectData()->setProjectDetails(details);
    YDKContactsDlg dlg(project.get());
    dlg.insertContact();
    setRow(dlg.contactsModel(), 1, {"施工单位", "丙公司", "王五", "否", "试验员"});
    dlg.insertContact();
    // A row whose unit type is unknown. Its company 丁公司 belongs to no list and must not slip into
    // the construction companies.
    setRow(dlg.contactsModel(), 2, {"别的", "丁公司", "赵六", "否", ""});
    dlg.onBtnOk();
    const YDKProjectDetails after = project->projectData()->projectDetails();
    // 丙公司 is the third construction company, so it gets the tag "construction-company3" and the
    // flag false. The flags of the first two, true and false, stay as they were.
    QCOMPARE(after.constructionCompany, (QStringList {"甲公司", "乙公司", "丙公司"}));
    QCOMPARE(after.constructionCompanyTag.last(), QStringLiteral("construction-company3"));
    QCOMPARE(after.constructionCompanyChanged, (QList<bool> {true, false, false}));
    QVERIFY(after.subContractorCompany.isEmpty());
}

// Starts a QApplication, which widgets need. The generated moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ContactsDlg)
#include "tst_contactsdlg.moc"
