// Copying tables (alone and with their relation group), the copy form, renaming tables and the
// construction-site cell, against the service double with tables made by our control.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "CllTestTable.h"
#include "DocumentStore.h"
#include "FirstFrame.h"
#include "LumoObserver.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNCustomLineEdit.h"
#include "ServiceDouble.h"
#include "WorkspaceFixture.h"
#include "WorkspaceTree.h"
#include "YDKCopyTableWidget.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSpecialCharPopup.h"
#include "YDKTabWidget.h"
#include "YDKTableFile.h"
#include "YDKTitleWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest>
#include <memory>

using clltest::savedCellText;

namespace {

// The construction-site cell is (3, 2) of the first sheet.
const QByteArray kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
<fillingRule><project-name y="3" x="1"/><construction-site y="3" x="2"/></fillingRule>
</config>
)";

// A file that cannot be opened gives empty bytes, the same as an empty file, so the tests ask
// QFile::exists where the presence of a file is the point.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty result means that fn returned without a YDKException. Other exception types are not
// caught and end the test in Qt Test's own way.
template<typename Fn> QString errorOf(Fn fn)
{
    try {
        fn();
    } catch (const YDKException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each data
// row, so every row starts from the same tree, files and store. The expected counts and orders
// below are worked out from the items init makes; adding an item there changes them.
class tst_TableCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusals();
    void counter();
    void copyTakesItsOwnNumber_data();
    void copyTakesItsOwnNumber();
    void copyPlacedAboveCustomFolders();
    void openTableSavedFirst();
    void failedUpload();
    void relationGroup_data();
    void relationGroup();
    void relationGroupWithoutTables();
    void dialogCopies();
    void positionSuffix_data();
    void positionSuffix();
    void specialCharacterTarget();
    void renameTable();
    void renameLogTable();
    void renameRefused();
    void renameImportedFile();
    void renameWithUnreadableFile();
    void constructionSiteFromWork();

private:
    // A table file with the construction site "一层" and its tree item below parent, known to
    // the store under id.
    QTreeWidgetItem *table(QTreeWidgetItem *parent, const QString &id, const QString &templateId, int counter,
        int order, const QString &relations = QString());
    // The table's file in the project's Edit folder. Copies are written here, while renaming a
    // closed table moves its file from here to the path given by cached().
    QString edited(const QString &id) const { return m_fixture.project->editPath() + id + QStringLiteral(".ydk"); }
    // The same file name under Edit/Cache, where a changed file lies until it is uploaded. A file
    // missing here is how the tests see that nothing is left to upload.
    QString cached(const QString &id) const { return m_fixture.project->cachePath() + id + QStringLiteral(".ydk"); }
    // Gives nullptr when the store holds no table of that id, which shows that a copy never
    // reached the service.
    const DocumentStore::Table *stored(const QString &id) const;
    // The ids of the direct children only, from top to bottom as the tree shows them.
    QStringList childIds(QTreeWidgetItem *item) const;
    // The listing does not descend into subfolders, so files in Edit/Cache are left out. QDir
    // sorts by name by default, so two listings of the same files compare equal.
    QStringList editFiles() const { return QDir(m_fixture.project->editPath()).entryList({"*.ydk"}, QDir::Files); }

    ServiceDouble m_double;
    WorkspaceFixture m_fixture;
    // The page is built on the fixture's raw project pointer, so it must be gone before the
    // fixture is torn down; cleanup resets it first.
    std::unique_ptr<YDKProjWidget> m_page;
    // m_root and m_folder are items of the page's tree. They are valid only as long as m_page is,
    // and init sets them anew for each test.
    QTreeWidgetItem *m_root = nullptr;
    QTreeWidgetItem *m_folder = nullptr;
    // Filled through pageWithEmptyTree with the messages the page shows the user. Failures thrown
    // as YDKException are checked with errorOf instead.
    QStringList m_messages;
    QList<DocumentStore::Table> m_tables;
};

void tst_TableCopy::initTestCase()
{
    // The service must be running before the first init, which hands it to the fixture.
    QVERIFY(m_double.start());
    // Tables are opened in the control, so it is registered before any page exists.
    CellControl::registerControl();
}

// A table lives in three places that must agree on the id: the file in Edit, the tree item and the
// store's row. The counter and the template id are put on the tree item only, and the row gets no
// file, so a file found in the store later came from an upload.
QTreeWidgetItem *tst_TableCopy::table(QTreeWidgetItem *parent, const QString &id, const QString &templateId,
    int counter, int order, const QString &relations)
{
    CellDocumentBuilder b;
    // Cell (1, 1) holds the table's id, so a copied file can be traced back to its source whatever
    // name the copy got.
    b.sheet(0, 6, 6).text(3, 2, 0, QStringLiteral("一层")).text(1, 1, 0, id);
    // Nothing is added to the tree or the store when the file cannot be written; init checks the
    // result for nullptr.
    if (!writeTableFile(b.bytes(), kConfig, edited(id)))
        return nullptr;
    QTreeWidgetItem *item = WorkspaceFixture::addTableNode(
        m_page->projectTree(), m_page->treeItems(), parent, id, QStringLiteral("表") + id, templateId, order);
    item->setData(0, TableCounterRole, counter);
    DocumentStore::Table t;
    t.id = id;
    t.projectId = QStringLiteral("p1");
    t.name = item->text(0);
    // The relation group is a list of table ids joined by commas, and by default it is empty.
    t.userRelations = relations;
    m_fixture.store->addTable(t);
    return item;
}

const DocumentStore::Table *tst_TableCopy::stored(const QString &id) const
{
    for (const DocumentStore::Table &t : m_fixture.store->tables()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QStringList tst_TableCopy::childIds(QTreeWidgetItem *item) const
{
    QStringList ids;
    for (int i = 0; i < item->childCount(); ++i)
        ids << item->child(i)->data(0, NodeIdRole).toString();
    return ids;
}

// 施工资料 (order 1) > 钢筋 (order 7) > t1 (counter 1), t2 (counter 4), t3 (counter 2), custom
// folders c1 and c2; t3 of another template's case.
void tst_TableCopy::init()
{
    // Cleared before the page is made, so messages of the previous test cannot be taken for this
    // one's.
    m_messages.clear();
    // The two positions belong to project p1 and are what positionSuffix recognises at the end of
    // a name.
    QVERIFY(m_fixture.setUp(m_double, [](DocumentStore &store) {
        for (const QString &name : {QStringLiteral("1层"), QStringLiteral("2层")})
            store.addPosition(QStringLiteral("p1"), name);
    }));
    m_page = pageWithEmptyTree(m_fixture.project.get(), m_messages);
    m_root = WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), nullptr, QStringLiteral("n-root"),
        QStringLiteral("施工资料"), QString(), QString(), 1, 1);
    m_folder = WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), m_root, QStringLiteral("n-steel"),
        QStringLiteral("钢筋"), QStringLiteral("tpl"), QString(), 1, 7);
    QVERIFY(table(m_folder, QStringLiteral("t1"), QStringLiteral("tpl"), 1, 1, QStringLiteral("t1,t2,t3")));
    // t2 has the highest counter and spells the template id in capitals. Matching the case exactly
    // would see only counters 1 and 2 and give the next table 3 instead of 5.
    QVERIFY(table(m_folder, QStringLiteral("t2"), QStringLiteral("TPL"), 4, 2));
    QVERIFY(table(m_folder, QStringLiteral("t3"), QStringLiteral("tpl"), 2, 3));
    // The custom folders have orders 8 and 9 and stand last, so the last child's order is 9. With
    // them the folder has five children and the tree seven items.
    WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), m_folder, QStringLiteral("c1"),
        QStringLiteral("自建1"), QString(), QString(), 3, 8);
    WorkspaceFixture::addNode(m_page->projectTree(), m_page->treeItems(), m_folder, QStringLiteral("c2"),
        QStringLiteral("自建2"), QString(), QString(), 3, 9);
    // The calls made while setting up are forgotten, so a count of calls covers the test alone.
    m_double.document().clearCalls();
}

// The page goes first, while the project and the service it uses still exist. The position manager
// is a singleton and is released so that positions registered by one test are not known to the
// next.
void tst_TableCopy::cleanup()
{
    {
        // In force while the page is being destroyed, so a message box raised then does not wait
        // for a user.
        YDKMessageBoxScript quiet;
        m_page.reset();
    }
    YDKPositionManager::release();
    m_fixture.tearDown();
    YDKMessageBox::setScriptHandler({});
}

void tst_TableCopy::refusals()
{
    // No current item and a folder as current item are refused with different messages. Both come
    // before any form opens, and the store keeps its three tables.
    m_page->projectTree()->setCurrentItem(nullptr);
    m_page->copyTable();
    m_page->projectTree()->setCurrentItem(m_folder);
    m_page->copyTable();
    QCOMPARE(m_messages, (QStringList {"请选择一个表格进行复制", "请选择表格进行复制"}));
    QCOMPARE(m_fixture.store->tables().size(), 3);
}

// Counters 1, 4 and 2 of the template (its id in any case): the copy gets 5.
void tst_TableCopy::counter()
{
    // The highest counter plus one, 4 + 1, and not the number of tables, which would give 4.
    QCOMPARE(m_page->nextTableCounter(QStringLiteral("tpl")), 5);
    // A template without tables starts at 1.
    QCOMPARE(m_page->nextTableCounter(QStringLiteral("other")), 1);
    // The source is t3 with counter 2, so neither its own counter nor 2 + 1 can pass for the
    // expected 5.
    const QString id = m_page->copyTableItem(QStringLiteral("副本"), m_page->treeItems().value("t3"), QString());
    QCOMPARE(m_page->treeItems().value(id)->data(0, TableCounterRole).toInt(), 5);
    QCOMPARE(stored(id)->counter, 5);
    // The copy now counts too: its 5 makes the next one 6, and the id is found in either spelling.
    QCOMPARE(m_page->nextTableCounter(QStringLiteral("TPL")), 6);
}

void tst_TableCopy::copyTakesItsOwnNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("copied");
    // The source's counter 5 is the only one of its template, so the copy gets 6, written with
    // leading zeros as 006.
    QTest::newRow("numbered") << QStringLiteral("005") << 0 << QStringLiteral("006");
    // Opening the copy numbers it, as any new table.
    QTest::newRow("not numbered yet") << QString() << 0 << QString();
    // With type 1 the cell keeps the source's text, although the copy's counter still becomes 6.
    QTest::newRow("a number of another kind") << QStringLiteral("005") << 1 << QStringLiteral("005");
}

// A copy counts as the template's next table: its number is its own counter, not the source's.
void tst_TableCopy::copyTakesItsOwnNumber()
{
    QFETCH(QString, number);
    QFETCH(int, type);
    QFETCH(QString, copied);
    CellDocumentBuilder b;
    // The cell (4, 3) is the one the config below names with y as the row and x as the column.
    b.sheet(0, 6, 6).text(4, 3, 0, number);
    const QByteArray config
        = QStringLiteral("<config><number y=\"4\" x=\"3\" type=\"%1\"/></config>").arg(type).toUtf8();
    QVERIFY(writeTableFile(b.bytes(), config, edited(QStringLiteral("lot5"))));
    // The template id lot is used by no table from init, so the counters there do not affect the
    // expected 6.
    QTreeWidgetItem *source = WorkspaceFixture::addTableNode(m_page->projectTree(), m_page->treeItems(), m_folder,
        QStringLiteral("lot5"), QStringLiteral("检验批"), QStringLiteral("lot"), 1);
    source->setData(0, TableCounterRole, 5);
    DocumentStore::Table t;
    t.id = QStringLiteral("lot5");
    t.projectId = QStringLiteral("p1");
    t.name = source->text(0);
    m_fixture.store->addTable(t);

    const QString id = m_page->copyTableItem(QStringLiteral("副本"), source, QString());
    QVERIFY(!id.isEmpty());
    QCOMPARE(stored(id)->counter, 6);
    QCOMPARE(savedCellText(edited(id), 4, 3), copied);
    // The number has to be in the file before the upload. Written afterwards, it would be in Edit
    // but not in what the service keeps.
    QCOMPARE(stored(id)->file, readAll(edited(id)));
    // Only the copy is numbered; the source keeps its text.
    QCOMPARE(savedCellText(edited(QStringLiteral("lot5")), 4, 3), number);
    QVERIFY(!QFile::exists(cached(id)));
}

void tst_TableCopy::copyPlacedAboveCustomFolders()
{
    // t2 stands in the middle, so the expected list tells a copy placed after the last table from
    // one placed right after its source.
    QTreeWidgetItem *source = m_page->treeItems().value("t2");
    const QString id = m_page->copyTableItem(QStringLiteral("副本"), source, QString());
    QVERIFY(!id.isEmpty());
    QCOMPARE(childIds(m_folder), (QStringList {"t1", "t2", "t3", id, "c1", "c2"}));
    QTreeWidgetItem *copy = m_page->treeItems().value(id);
    QCOMPARE(copy->text(0), QStringLiteral("副本"));
    QCOMPARE(copy->data(0, NodeIdRole).toString(), id);
    QCOMPARE(copy->data(0, TableIdRole).toString(), id);
    QCOMPARE(copy->data(0, TableNameRole).toString(), QStringLiteral("副本"));
    QCOMPARE(copy->data(0, TemplateIdRole).toString(), QStringLiteral("TPL"));
    QCOMPARE(copy->data(0, ParentIdRole).toString(), QStringLiteral("n-steel"));
    QVERIFY(copy->data(0, IsTableRole).toBool());
    // The last child's order + 1, although the copy stands above the custom folders.
    QCOMPARE(copy->data(0, OrderIndexRole).toInt(), 10);
    // The service gets the folder's own order and the file as it was.
    const DocumentStore::Table *t = stored(id);
    QVERIFY(t);
    QCOMPARE(t->orderIndex, QStringLiteral("7"));
    QCOMPARE(t->parentId, QStringLiteral("n-steel"));
    QCOMPARE(t->templateId, QStringLiteral("TPL"));
    QCOMPARE(t->file, readAll(edited(QStringLiteral("t2"))));
    QCOMPARE(readAll(edited(id)), readAll(edited(QStringLiteral("t2"))));
    // Uploaded at once: nothing waits in Edit/Cache.
    QVERIFY(!QFile::exists(cached(id)));
}

void tst_TableCopy::openTableSavedFirst()
{
    YDKExcelWidget *tabs = m_page->excelWidget();
    QVERIFY(tabs->openTable(edited(QStringLiteral("t1")), QStringLiteral("表t1")) > 0);
    // The text is so far only in the control, not in the file. The copy is taken from the file, so
    // the open table must be saved first, or neither file would hold it.
    tabs->getTabInfoList().at(0).ocx->dynamicCall(
        "SetCellString(int, int, int, QString)", 4, 4, 0, QStringLiteral("未保存"));
    const QString id = m_page->copyTableItem(QStringLiteral("副本"), m_page->treeItems().value("t1"), QString());
    QCOMPARE(savedCellText(edited(id), 4, 4), QStringLiteral("未保存"));
    QCOMPARE(savedCellText(edited(QStringLiteral("t1")), 4, 4), QStringLiteral("未保存"));
}

// The service refuses an empty name: the copied file goes again and no item is made.
void tst_TableCopy::failedUpload()
{
    // Taken before the attempt, so a copied file left behind in Edit would show as an extra name.
    const QStringList before = editFiles();
    const QString error
        = errorOf([this] { m_page->copyTableItem(QString(), m_page->treeItems().value("t1"), QString()); });
    QCOMPARE(error, QStringLiteral("文件生成失败"));
    QCOMPARE(editFiles(), before);
    QCOMPARE(m_folder->childCount(), 5);
    QCOMPARE(m_page->treeItems().size(), 7);
}

void tst_TableCopy::relationGroup_data()
{
    // The relation save's reply; empty: the store's own, which takes it.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("accepted") << QByteArray();
    // The copies are made all the same; their group is not listed, and the user is told.
    QTest::newRow("refused") << QByteArray("500");
}

void tst_TableCopy::relationGroup()
{
    QFETCH(QByteArray, reply);
    // Only the relation save gets the raw reply. The uploads of the copies are answered as usual,
    // which keeps the two steps apart.
    if (!reply.isEmpty())
        m_double.document().setRawReply(QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr"), reply);
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value("t2"));
    // The group is the one the service keeps for the current table.
    m_fixture.store->table(QStringLiteral("t2"))->userRelations = QStringLiteral("t1,t2,gone,t3");
    m_page->doCopyTable(QStringLiteral("副本"), true);
    QCOMPARE(m_messages,
        reply.isEmpty() ? QStringList() : QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    // Five children from init and three copies.
    QCOMPARE(m_folder->childCount(), 8);
    // The copies take places 3 to 5, behind t1, t2 and t3 and ahead of c1 and c2.
    const QStringList copies = childIds(m_folder).mid(3, 3);
    for (const QString &id : copies) {
        QCOMPARE(m_page->treeItems().value(id)->text(0), QStringLiteral("副本"));
        QVERIFY(stored(id));
    }
    // Each copy is its source's file.
    QCOMPARE(savedCellText(edited(copies.at(0)), 1, 1), QStringLiteral("t1"));
    QCOMPARE(savedCellText(edited(copies.at(2)), 1, 1), QStringLiteral("t3"));
    // The new group names the copies, not their sources. It stays empty when the service refuses
    // the save.
    QCOMPARE(stored(copies.first())->userRelations, reply.isEmpty() ? copies.join(QLatin1Char(',')) : QString());
    // The first copy is selected afterwards, whichever table of the group was current before.
    QCOMPARE(m_page->projectTree()->currentItem(), m_page->treeItems().value(copies.first()));
}

// A group naming no table of the tree copies nothing and saves no list.
void tst_TableCopy::relationGroupWithoutTables()
{
    // Unlike t1, t3 was stored without a relation list.
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value("t3"));
    m_page->doCopyTable(QStringLiteral("副本"), true);
    QCOMPARE(m_folder->childCount(), 5);
    QCOMPARE(WorkspaceFixture::callsTo(m_double, QStringLiteral("saveTableRelationsUsr")), 0);
}

void tst_TableCopy::dialogCopies()
{
    m_page->projectTree()->setCurrentItem(m_page->treeItems().value("t1"));
    // Set inside the callback and compared outside it. A failed QVERIFY in the lambda leaves only
    // the lambda, and a form that never appeared leaves the title empty, so the later comparison
    // catches both.
    QString title;
    withFirstFrame([this] { m_page->copyTable(); },
        [&title](YDKDialog *frame) {
            auto *form = frame->findChild<YDKCopyTableWidget *>();
            QVERIFY(form);
            title = frame->titleWidget()->titleLabel()->text().trimmed();
            QCOMPARE(form->size(), QSize(666, 210));
            // The form opens with the source's name, ready to be changed.
            QCOMPARE(form->nameEdit()->text(), QStringLiteral("表t1"));
            form->nameEdit()->setText(QStringLiteral("表t1副本"));
            form->okButton()->click();
        });
    QCOMPARE(title, QStringLiteral("复制表格"));
    QVERIFY(m_messages.isEmpty());
    // One copy only: accepting the form as it opens does not take in t1's relation group.
    QCOMPARE(m_folder->childCount(), 6);
    QCOMPARE(m_folder->child(3)->text(0), QStringLiteral("表t1副本"));
}

void tst_TableCopy::positionSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("result");
    // The known position 1层 is cut from the end before 2层 is added, so the name does not end in
    // both.
    QTest::newRow("ending position replaced") << "钢筋1层"
                                              << "2层"
                                              << "钢筋2层";
    QTest::newRow("no position ends the name") << "钢筋"
                                               << "2层"
                                               << "钢筋2层";
    // 屋面 is not among the positions from init; choosing it adds it to the form's list as well as
    // to the name.
    QTest::newRow("new position registered and appended") << "钢筋1层"
                                                          << "屋面"
                                                          << "钢筋屋面";
    // Only a position at the very end is replaced, so the leading 1层 stays and 2层 is appended.
    QTest::newRow("position inside the name kept") << "1层钢筋"
                                                   << "2层"
                                                   << "1层钢筋2层";
}

void tst_TableCopy::positionSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, choice);
    QFETCH(QString, result);
    // The positions are fetched before the form is built, since cleanup released the manager that
    // held them.
    YDKPositionManager::instance()->positionList(QStringLiteral("p1"), true);
    YDKCopyTableWidget form(QStringLiteral("p1"), name);
    form.setEditText(choice);
    QCOMPARE(form.nameEdit()->text(), result);
    QVERIFY(form.positions().contains(choice));
}

void tst_TableCopy::specialCharacterTarget()
{
    YDKCopyTableWidget form(QStringLiteral("p1"), QStringLiteral("表"));
    // The target of a special character follows the keyboard focus, which needs a window that is
    // really on screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 10000));
    // Nothing has been focused by the test yet: the name field is the first target, and the
    // character goes behind its text.
    form.insertSpecialChar(QStringLiteral("①"));
    QCOMPARE(form.nameEdit()->text(), QStringLiteral("表①"));

    YDKPosComboBox *box = form.positionBox();
    box->setCurrentText(QStringLiteral("AB"));
    box->setFocus();
    // Target 1 is the position box and 0 the name field. Focus changes arrive through the event
    // loop, so the value is polled.
    QTRY_COMPARE_WITH_TIMEOUT(form.specialCharTarget(), 1, 10000);
    // The character goes in at the cursor: position 1 in AB gives A℃B.
    box->setCursorPos(1);
    form.insertSpecialChar(QStringLiteral("℃"));
    QCOMPARE(box->currentText(), QStringLiteral("A℃B"));
    QCOMPARE(form.nameEdit()->text(), QStringLiteral("表①"));

    // Back to the name once the name field has been left.
    form.nameEdit()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), form.nameEdit(), 10000);
    // Entering the name field does not have to change the target; moving on from it to the button
    // does.
    form.okButton()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(form.specialCharTarget(), 0, 10000);
    form.insertSpecialChar(QStringLiteral("±"));
    QCOMPARE(form.nameEdit()->text(), QStringLiteral("表①±"));

    // The picker hands its characters to the form and stays beside it; pressing the button again
    // brings the one picker forward instead of stacking another, inside the screen.
    form.specialCharButton()->click();
    form.specialCharButton()->click();
    QCOMPARE(form.findChildren<YDKDialog *>().size(), 1);
    auto *picker = form.findChild<YDKDialog *>();
    QVERIFY(picker);
    QCOMPARE(picker->titleWidget()->titleLabel()->text().trimmed(), QStringLiteral("特殊字符"));
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), 10000);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(available.contains(picker->frameGeometry().topLeft()));
    // Emitted in place of a click on a character in the picker.
    emit form.specialCharPopup()->speChar(QStringLiteral("≤"));
    QCOMPARE(form.nameEdit()->text(), QStringLiteral("表①±≤"));
    QVERIFY(picker->testAttribute(Qt::WA_DeleteOnClose));
    picker->close();
    // A dialog with WA_DeleteOnClose is deleted later by the event loop, not within close(), so
    // its disappearance is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!form.findChild<YDKDialog *>(), 10000);
}

void tst_TableCopy::renameTable()
{
    YDKExcelWidget *tabs = m_page->excelWidget();
    // Only t2 is opened, so the loop takes both ways: t2 through its tab and t3 through its file.
    QVERIFY(tabs->openTable(edited(QStringLiteral("t2")), QStringLiteral("表t2")) > 0);
    // Open: the cell is written in the tab; closed: through Edit/Cache.
    for (const QString &id : {QStringLiteral("t2"), QStringLiteral("t3")}) {
        QTreeWidgetItem *item = m_page->treeItems().value(id);
        // doReName takes the current item, so the selection has to come first.
        m_page->projectTree()->setCurrentItem(item);
        m_page->doReName(QStringLiteral("二层") + id);
        QCOMPARE(stored(id)->name, QStringLiteral("二层") + id);
        QCOMPARE(item->text(0), QStringLiteral("二层") + id);
        QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("二层") + id);
        QCOMPARE(item->data(0, TableNameRole).toString(), QStringLiteral("二层") + id);
    }
    QCOMPARE(tabs->tabWidget()->tabBar()->tabText(0), QStringLiteral("二层t2  "));
    // "&N" prints the new name, and an export is named after it.
    QCOMPARE(tabs->getTabInfoList().at(0).ocx->dynamicCall("PrintGetTableName()").toString(), QStringLiteral("二层t2"));
    // For the open table the cell is read from the control, not from a file.
    QCOMPARE(tabs->getTabInfoList().at(0).ocx->dynamicCall("GetCellString(int, int, int)", 3, 2, 0).toString(),
        QStringLiteral("二层t2"));
    // The file of the closed table leaves Edit for Edit/Cache, so there is only one version of it.
    QVERIFY(!QFile::exists(edited(QStringLiteral("t3"))));
    QCOMPARE(savedCellText(cached(QStringLiteral("t3")), 3, 2), QStringLiteral("二层t3"));
    QVERIFY(m_messages.isEmpty());
}

void tst_TableCopy::renameLogTable()
{
    m_page->setLogTemplateId(QStringLiteral("log"));
    QTreeWidgetItem *item = m_page->treeItems().value("t1");
    item->setData(0, TemplateIdRole, QStringLiteral("log"));
    // A log table's full name has parts joined by @@@, and the tree shows the last one. Renaming
    // keeps the first part, puts the new text behind it and drops the middle part.
    item->setData(0, NodeNameRole, QStringLiteral("2026-12-01@@@晴@@@旧"));
    m_page->projectTree()->setCurrentItem(item);
    m_page->doReName(QStringLiteral("新"));
    QCOMPARE(stored(QStringLiteral("t1"))->name, QStringLiteral("2026-12-01@@@新"));
    QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("2026-12-01@@@新"));
    QCOMPARE(item->data(0, AtNameRole).toString(), QStringLiteral("2026-12-01@@@新"));
    QCOMPARE(item->text(0), QStringLiteral("新"));
    // The visible part goes into the cell.
    QCOMPARE(savedCellText(cached(QStringLiteral("t1")), 3, 2), QStringLiteral("新"));
}

// The service does not know the table: nothing local changes.
void tst_TableCopy::renameRefused()
{
    QTreeWidgetItem *item = m_page->treeItems().value("t1");
    m_page->projectTree()->setCurrentItem(item);
    // Marking the row as deleted makes the service refuse the new name.
    m_fixture.store->table(QStringLiteral("t1"))->deleted = true;
    const QByteArray before = readAll(edited(QStringLiteral("t1")));
    QCOMPARE(errorOf([this] { m_page->doReName(QStringLiteral("新")); }), QStringLiteral("修改名称失败"));
    QCOMPARE(item->text(0), QStringLiteral("表t1"));
    QCOMPARE(item->data(0, NodeNameRole).toString(), QStringLiteral("表t1"));
    // The service is asked before the tree and the file are touched, so a refusal needs nothing
    // undone.
    QCOMPARE(readAll(edited(QStringLiteral("t1"))), before);
    QVERIFY(!QFile::exists(cached(QStringLiteral("t1"))));
}

void tst_TableCopy::renameImportedFile()
{
    QTreeWidgetItem *item = m_page->treeItems().value("t1");
    // This template id marks a file the user imported. Its name changes in the store and the tree,
    // but its content is left alone, even though this file does have the cell (3, 2).
    item->setData(0, TemplateIdRole, QStringLiteral("is_user_import_file.xlsx"));
    m_page->projectTree()->setCurrentItem(item);
    const QByteArray before = readAll(edited(QStringLiteral("t1")));
    m_page->doReName(QStringLiteral("新"));
    QCOMPARE(stored(QStringLiteral("t1"))->name, QStringLiteral("新"));
    QCOMPARE(item->text(0), QStringLiteral("新"));
    QCOMPARE(readAll(edited(QStringLiteral("t1"))), before);
    QVERIFY(!QFile::exists(cached(QStringLiteral("t1"))));
}

// The service took the name: the tree shows it although the cell cannot be written.
void tst_TableCopy::renameWithUnreadableFile()
{
    // The table file itself is written properly, but its document part cannot be opened, so the
    // rename fails only at the cell.
    QVERIFY(writeTableFile(QByteArray("not a document"), kConfig, edited(QStringLiteral("t1"))));
    QTreeWidgetItem *item = m_page->treeItems().value("t1");
    m_page->projectTree()->setCurrentItem(item);
    // The exception comes after the service and the tree have the new name, and neither is set
    // back.
    QCOMPARE(errorOf([this] { m_page->doReName(QStringLiteral("新")); }), QStringLiteral("文件打开失败"));
    QCOMPARE(stored(QStringLiteral("t1"))->name, QStringLiteral("新"));
    QCOMPARE(item->text(0), QStringLiteral("新"));
    QCOMPARE(item->data(0, TableNameRole).toString(), QStringLiteral("新"));
    QVERIFY(!QFile::exists(cached(QStringLiteral("t1"))));
}

void tst_TableCopy::constructionSiteFromWork()
{
    YDKExcelWidget *tabs = m_page->excelWidget();
    QVERIFY(tabs->openTable(edited(QStringLiteral("t2")), QStringLiteral("表t2")) > 0);
    // The message carries a table id and the new construction site. t1 is closed and t2 open, so
    // each takes a different way.
    publishTopic("projWorkEdit/updateConSite", {QStringLiteral("t1"), QStringLiteral("三层")});
    publishTopic("projWorkEdit/updateConSite", {QStringLiteral("t2"), QStringLiteral("四层")});
    // The closed table through Edit/Cache; the open one saved and closed.
    QVERIFY(!QFile::exists(edited(QStringLiteral("t1"))));
    QCOMPARE(savedCellText(cached(QStringLiteral("t1")), 3, 2), QStringLiteral("三层"));
    QCOMPARE(tabs->getTabInfoList().size(), 0);
    // The tab's save writes to Edit, so t2 is read there and not under Edit/Cache like t1.
    QCOMPARE(savedCellText(edited(QStringLiteral("t2")), 3, 2), QStringLiteral("四层"));
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_TableCopy)
#include "tst_tablecopy.moc"
