/*
 * Exercises the dialog for creating a table: how related templates are sorted into three lists,
 * which ids their ticks yield, what confirming reports, and how positions and special characters
 * enter the name. init() prepares a folder, a store with two positions and a project; tests then
 * get the form from open(), whose slot plays the receiver of newExcel, records the arguments and
 * hands back an id. The form reads from the service double, so tests with relations place them in
 * the store and install it before calling open(). Positions the form registers are found by
 * comparing the store with its size before the form was opened.
 */
#include "DocumentStore.h"
#include "ProgramFolder.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKMessageBox.h"
#include "YDKNewTableFrm.h"
#include "YDKPosComboBox.h"
#include "YDKPositionManager.h"
#include "YDKProject.h"
#include "YDKProjectRecords.h"
#include "YDKServerManager.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Relations = DocumentStore::Relations;
// Lets test data columns carry relation lists through QFETCH. The macro has to stand outside any
// namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(Relations)

namespace {

// "name" or "name+" (ticked), "!" for a disabled box, "*" for a box styled as "checkBox".
QString describe(QListWidget *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        auto *box = qobject_cast<QCheckBox *>(list->itemWidget(list->item(i)));
        if (!box) {
            entries << QStringLiteral("<no box>");
            continue;
        }
        // The marks follow in a fixed order, so "表C1+*" is a ticked, enabled and styled box, and
        // "无编号!*" an unticked, disabled and styled one.
        entries << box->text() + (box->isChecked() ? QStringLiteral("+") : QString())
                + (box->isEnabled() ? QString() : QStringLiteral("!"))
                + (box->objectName() == QLatin1String("checkBox") ? QStringLiteral("*") : QString());
        // The item beneath a box has to carry a single blank; any other text adds a mark that
        // makes the comparison fail.
        if (list->item(i)->text() != QLatin1String(" "))
            entries.last() += QStringLiteral("<item text>");
    }
    return entries.join(QLatin1Char(','));
}

// The row must exist and carry a check box, because callers use the pointer without testing it.
QCheckBox *boxAt(QListWidget *list, int i)
{
    return qobject_cast<QCheckBox *>(list->itemWidget(list->item(i)));
}

// Both ids equal those init() gives the project information, so the form's project is one the
// store knows.
DocumentStore::Project storedProject()
{
    DocumentStore::Project project;
    project.id = QStringLiteral("p1");
    project.userId = QStringLiteral("u1");
    return project;
}

// One emission of newExcel as the receiver saw it. The relations are copied, since the signal
// passes them by reference.
struct NewExcel
{
    QString name;
    QString templateId;
    QStringList relations;
    bool tableIdEmpty = false;
};

} // namespace

class tst_NewTableFrm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void relationsSorted_data();
    void relationsSorted();
    void tickedRelations();
    void okAction_data();
    void okAction();
    void positionIntoName_data();
    void positionIntoName();
    void secondPositionReplacesFirst();
    void specialCharacters();
    void placeholderClearedForEditing();
    void longNamesReadable();
    void placeholderEditorStartsEmpty();

private:
    std::unique_ptr<YDKNewTableFrm> open();
    void listPositions(const QStringList &names);
    QStringList created() const;

    ServiceDouble m_double;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<YDKProject> m_project;
    // Number of positions the store held before the form could add some; created() reports what
    // lies beyond it.
    int m_listed = 0;
    QList<NewExcel> m_sent;
};

void tst_NewTableFrm::initTestCase()
{
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
}

void tst_NewTableFrm::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    YDKProjectInfo info;
    info.userId = QStringLiteral("u1");
    info.proId = QStringLiteral("p1");
    m_project.reset(new YDKProject(info));
    m_sent.clear();
    m_store->addProject(storedProject());
    listPositions({"1层", "2层"});
}

void tst_NewTableFrm::listPositions(const QStringList &names)
{
    for (const QString &name : names) {
        DocumentStore::Work position;
        // The store's current size makes the ids distinct across calls: pos-0 and pos-1 from
        // init(), then pos-2 for a position added by a test.
        position.id = QStringLiteral("pos-") + QString::number(m_store->works().size());
        position.projectId = QStringLiteral("p1");
        position.workPosition = name;
        // The three levels below the position hold the literal text "null", not an empty string.
        position.division = position.subDivision = position.breakDown = QStringLiteral("null");
        m_store->addWork(position);
    }
    // Moves the mark past the positions just listed, so this has to be called before the form
    // registers some of its own.
    m_listed = m_store->works().size();
}

// Yields entries such as "p1|屋面", so a position filed under the wrong project shows up as well.
QStringList tst_NewTableFrm::created() const
{
    QStringList out;
    for (int i = m_listed; i < m_store->works().size(); ++i)
        out << m_store->works().at(i).projectId + QLatin1Char('|') + m_store->works().at(i).workPosition;
    return out;
}

void tst_NewTableFrm::cleanup()
{
    // The position manager is shared by the whole process; releasing it keeps one test's positions
    // out of the next. The form, a local of the test, is already gone by then.
    YDKPositionManager::release();
    m_project.reset();
    platform::setProgramFolderOverride(QString());
}

void tst_NewTableFrm::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

std::unique_ptr<YDKNewTableFrm> tst_NewTableFrm::open()
{
    std::unique_ptr<YDKNewTableFrm> frm(new YDKNewTableFrm(m_project.get(), QStringLiteral("m1")));
    connect(frm.get(), &YDKNewTableFrm::newExcel, this,
        [this](QString name, QString templateId, QStringList &relations, QString &tableId) {
            // Recorded before the id is written, otherwise tableIdEmpty would describe the slot's
            // own answer. The slot runs directly within the emission, so writing through the
            // reference gives the id back to the sender.
            m_sent.append({name, templateId, relations, tableId.isEmpty()});
            tableId = QStringLiteral("t9");
        });
    return frm;
}

void tst_NewTableFrm::relationsSorted_data()
{
    QTest::addColumn<Relations>("relations");
    QTest::addColumn<Relations>("closeRelations");
    QTest::addColumn<QString>("inspection");
    QTest::addColumn<QString>("supporting");
    QTest::addColumn<QString>("supervision");

    QTest::newRow("none") << Relations() << Relations() << ""
                          << ""
                          << "";
    // A capital C sends a name to the supporting list even if it also holds a B, as "表C-B" does;
    // otherwise B leads to supervision. "表c小写" stays under inspection because case counts. The
    // supervision box is the one without the style name.
    QTest::newRow("related: C before B, by id")
        << Relations {{"r3", "检验批A"}, {"r1", "表C-B"}, {"r2", "表B1"}, {"r4", "表c小写"}} << Relations()
        << "检验批A*,表c小写*"
        << "表C-B*"
        << "表B1";
    // Close relations start ticked and follow other rules: "隐蔽" leads to the supporting list
    // although the name ends in B, B alone leads to supervision, and "表C1" remains under
    // inspection.
    QTest::newRow("close: 隐蔽 before B, C counts for nothing")
        << Relations() << Relations {{"c1", "隐蔽工程B"}, {"c2", "表C1"}, {"c3", "表B2"}} << "表C1+*"
        << "隐蔽工程B+*"
        << "表B2+*";
    // One id in both listings makes two boxes, unticked under supporting from the related list and
    // ticked under inspection from the close one.
    QTest::newRow("listed in both, never merged") << Relations {{"r1", "表C"}} << Relations {{"r1", "表C"}} << "表C+*"
                                                  << "表C*"
                                                  << "";
    // Close entries are otherwise ticked from the start; without an id the box is disabled and
    // stays unticked.
    QTest::newRow("an entry without id cannot be ticked") << Relations() << Relations {{"", "无编号"}} << "无编号!*"
                                                          << ""
                                                          << "";
}

void tst_NewTableFrm::relationsSorted()
{
    QFETCH(Relations, relations);
    QFETCH(Relations, closeRelations);
    QFETCH(QString, inspection);
    QFETCH(QString, supporting);
    QFETCH(QString, supervision);
    // The last argument tells the two listings apart: false for related templates, true for close
    // ones.
    m_store->setTemplateRelations(QStringLiteral("m1"), relations, false);
    m_store->setTemplateRelations(QStringLiteral("m1"), closeRelations, true);
    m_store->install(m_double.document());
    std::unique_ptr<YDKNewTableFrm> frm = open();
    QCOMPARE(describe(frm->inspectionList()), inspection);
    QCOMPARE(describe(frm->supportingList()), supporting);
    QCOMPARE(describe(frm->supervisionList()), supervision);
}

void tst_NewTableFrm::tickedRelations()
{
    m_store->setTemplateRelations(
        QStringLiteral("m1"), Relations {{"r1", "表C"}, {"r2", "表B"}, {"r3", "检验批"}, {"r5", "表C2"}}, false);
    m_store->setTemplateRelations(QStringLiteral("m1"), Relations {{"r1", "表C"}, {"r4", "检验批2"}}, true);
    m_store->install(m_double.document());
    std::unique_ptr<YDKNewTableFrm> frm = open();
    QCOMPARE(describe(frm->supportingList()), QStringLiteral("表C*,表C2*"));
    QCOMPARE(describe(frm->inspectionList()), QStringLiteral("检验批*,表C+*,检验批2+*"));
    // Every entry keeps its own id: the earlier listing of a twice-listed table still names
    // it, and a table ticked twice is made once.
    boxAt(frm->supportingList(), 0)->setChecked(true);
    boxAt(frm->supervisionList(), 0)->setChecked(true);
    // Ids are gathered from inspection, then supporting, then supervision. That gives r1, r4, then
    // r1 again, which is dropped, then r2.
    QCOMPARE(frm->tickedRelations(), (QStringList {"r1", "r4", "r2"}));
    boxAt(frm->inspectionList(), 1)->setChecked(false);
    boxAt(frm->supportingList(), 1)->setChecked(true);
    // With the close listing of r1 unticked, its supporting box still supplies the id, now in that
    // list's place: r4 from inspection, r1 and r5 from supporting, r2 from supervision.
    QCOMPARE(frm->tickedRelations(), (QStringList {"r4", "r1", "r5", "r2"}));
}

void tst_NewTableFrm::okAction_data()
{
    QTest::addColumn<QString>("cell"); // "<placeholder>": left as it is
    QTest::addColumn<QString>("message");
    QTest::newRow("placeholder") << "<placeholder>"
                                 << "请输入表格名称";
    QTest::newRow("cleared") << ""
                             << "名字为空";
    // The name is passed on with its surrounding blanks; nothing is trimmed.
    QTest::newRow("spaces kept") << " 钢筋 "
                                 << "";
    // Just the exact placeholder counts as no name, so one more character makes it acceptable.
    QTest::newRow("placeholder with more") << YDKNewTableFrm::kPlaceholder + QStringLiteral("x") << "";
}

void tst_NewTableFrm::okAction()
{
    QFETCH(QString, cell);
    QFETCH(QString, message);
    std::unique_ptr<YDKNewTableFrm> frm = open();
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), YDKNewTableFrm::kPlaceholder);
    if (cell != QLatin1String("<placeholder>"))
        frm->nameTable()->item(0, 0)->setText(cell);
    QStringList order;
    connect(frm.get(), &YDKNewTableFrm::newExcel, this, [&] { order << QStringLiteral("newExcel"); });
    connect(frm.get(), &YDKNewTableFrm::closeWidget, this, [&] { order << QStringLiteral("closeWidget"); });
    // Has to exist before doNewTable(), so that the message shown there is recorded for the checks
    // below.
    YDKMessageBoxScript script;
    frm->doNewTable();
    QCOMPARE(script.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    if (!message.isEmpty()) {
        QCOMPARE(script.shown().at(0).parent, frm.get());
        // A rejected name neither announces a table nor closes the form, so the user can correct
        // it.
        QVERIFY(order.isEmpty());
        return;
    }
    // The order matters: the receiver gets the new table's data before the form asks to be closed.
    QCOMPARE(order, (QStringList {"newExcel", "closeWidget"}));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_sent.at(0).name, cell);
    QCOMPARE(m_sent.at(0).templateId, QStringLiteral("m1"));
    // Without relations the list is empty; the id handed over starts empty.
    QCOMPARE(m_sent.at(0).relations, QStringList());
    QVERIFY(m_sent.at(0).tableIdEmpty);
    QCOMPARE(frm->tableName(), cell);
}

void tst_NewTableFrm::positionIntoName_data()
{
    QTest::addColumn<QString>("name"); // "<none>": no current cell
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("created");

    QTest::newRow("placeholder") << YDKNewTableFrm::kPlaceholder << "2层"
                                 << "2层" << QStringList();
    QTest::newRow("empty") << ""
                           << "2层"
                           << "2层" << QStringList();
    QTest::newRow("known position at the end replaced") << "办公楼1层"
                                                        << "2层"
                                                        << "办公楼2层" << QStringList();
    // Only a position at the end of the name is replaced. "1层" stands at the start here, so "2层"
    // is appended.
    QTest::newRow("known position inside kept") << "1层办公楼"
                                                << "2层"
                                                << "1层办公楼2层" << QStringList();
    QTest::newRow("appended") << "办公楼"
                              << "2层"
                              << "办公楼2层" << QStringList();
    // Both "1层" and "11层" match the end. Replacing the former would leave "办公楼1" and give
    // "办公楼12层"; the latter comes later in the list and wins, giving "办公楼2层".
    QTest::newRow("last match in list order wins") << "办公楼11层"
                                                   << "2层"
                                                   << "办公楼2层" << QStringList();
    QTest::newRow("new position registered") << "办公楼"
                                             << "屋面"
                                             << "办公楼屋面" << QStringList {"p1|屋面"};
}

void tst_NewTableFrm::positionIntoName()
{
    QFETCH(QString, name);
    QFETCH(QString, position);
    QFETCH(QString, result);
    QFETCH(QStringList, created);
    // Listed before the form opens, so its box starts with three entries: "1层", "2层" and "11层".
    listPositions({"11层"});
    std::unique_ptr<YDKNewTableFrm> frm = open();
    QCOMPARE(frm->positionBox()->count(), 3);
    frm->nameTable()->item(0, 0)->setText(name);
    frm->setTableEditText(position);
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), result);
    // The fetched column hides the method of the same name, hence the explicit this.
    QCOMPARE(this->created(), created);
    if (!created.isEmpty()) {
        // A new position is both sent to the store and added to the box as a fourth, selected
        // entry.
        QCOMPARE(frm->positionBox()->count(), 4);
        QCOMPARE(frm->positionBox()->currentText(), position);
    }
}

void tst_NewTableFrm::secondPositionReplacesFirst()
{
    std::unique_ptr<YDKNewTableFrm> frm = open();
    frm->nameTable()->item(0, 0)->setText(QStringLiteral("办公楼"));
    frm->setTableEditText(QStringLiteral("3层"));
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QStringLiteral("办公楼3层"));
    // Works because the first call registered "3层": it is now a known position at the end of the
    // name and gives way to "4层".
    frm->setTableEditText(QStringLiteral("4层"));
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QStringLiteral("办公楼4层"));
    QCOMPARE(created(), (QStringList {"p1|3层", "p1|4层"}));
}

void tst_NewTableFrm::specialCharacters()
{
    std::unique_ptr<YDKNewTableFrm> frm = open();
    // Into the name: the placeholder gives way.
    QCOMPARE(frm->insertTarget(), 0);
    frm->insertSpeChar(QStringLiteral("①"));
    frm->insertSpeChar(QStringLiteral("②"));
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QStringLiteral("①②"));
    // Into the position box, at its remembered cursor.
    emit frm->positionBox()->sigFocusIn();
    QCOMPARE(frm->insertTarget(), 1);
    frm->positionBox()->setCurrentText(QStringLiteral("12层"));
    // With the cursor after "1", inserting "#" gives "1#2层" with the cursor at 2, and "-" then
    // gives "1#-2层" with the cursor at 3.
    frm->positionBox()->setCursorPos(1);
    frm->insertSpeChar(QStringLiteral("#"));
    frm->insertSpeChar(QStringLiteral("-"));
    QCOMPARE(frm->positionBox()->currentText(), QStringLiteral("1#-2层"));
    QCOMPARE(frm->positionBox()->cursorPos(), 3);
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QStringLiteral("①②"));
    // Clicking the name makes it the target again.
    emit frm->nameTable()->itemClicked(frm->nameTable()->item(0, 0));
    QCOMPARE(frm->insertTarget(), 0);
    // The picker's button is off while the picker is open.
    frm->showSpeChat();
    QVERIFY(!frm->specialCharButton()->isEnabled());
    frm->setEnableSpeBtn(true);
    QVERIFY(frm->specialCharButton()->isEnabled());
}

void tst_NewTableFrm::placeholderClearedForEditing()
{
    std::unique_ptr<YDKNewTableFrm> frm = open();
    frm->checkInitText();
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QString());
    frm->nameTable()->item(0, 0)->setText(QStringLiteral("表"));
    // The second call meets a real name and must leave it alone; just the placeholder is cleared.
    frm->checkInitText();
    QCOMPARE(frm->nameTable()->item(0, 0)->text(), QStringLiteral("表"));
}

void tst_NewTableFrm::longNamesReadable()
{
    const QString longName = QStringLiteral("混凝土结构子分部工程钢筋连接接头及原材料进场检验批质量验收记录（一）");
    m_store->setTemplateRelations(QStringLiteral("m1"), Relations {{"r1", longName}, {"r2", "检验批"}}, false);
    m_store->install(m_double.document());
    std::unique_ptr<YDKNewTableFrm> frm = open();
    frm->resize(580, 500);
    // The form is shown so that the layout gives the boxes their real widths, on which the tooltip
    // depends.
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get(), 10000));
    QCheckBox *cut = boxAt(frm->inspectionList(), 0);
    QCheckBox *whole = boxAt(frm->inspectionList(), 1);
    QCOMPARE(cut->text(), longName);
    // Confirms that the name really is too wide under the font in use; otherwise the tooltip check
    // would prove nothing.
    QVERIFY(cut->fontMetrics().horizontalAdvance(longName) > cut->width());
    QCOMPARE(cut->toolTip(), longName);
    QCOMPARE(whole->text(), QStringLiteral("检验批"));
    // A name that fits gets no tooltip, as it would merely repeat the visible text.
    QCOMPARE(whole->toolTip(), QString());
}

void tst_NewTableFrm::placeholderEditorStartsEmpty()
{
    std::unique_ptr<YDKNewTableFrm> frm = open();
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get(), 10000));
    QTableWidget *table = frm->nameTable();
    table->editItem(table->item(0, 0));
    // The view creates the cell editor as a child of its viewport, so it can be found there once
    // editing has begun.
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString());
    QCOMPARE(editor->placeholderText(), YDKNewTableFrm::kPlaceholder.trimmed());
    editor->insert(QStringLiteral("表一"));
    // Emitting the delegate's signal makes the view write the editor's text into the item, with no
    // key presses or change of focus needed.
    emit table->itemDelegate()->commitData(editor);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("表一"));
}

// Creates a full widget application, which the form and its controls require.
QTEST_MAIN(tst_NewTableFrm)
#include "tst_newtablefrm.moc"
