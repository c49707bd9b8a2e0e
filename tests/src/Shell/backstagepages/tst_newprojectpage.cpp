/*
 * Tests the page that creates a project: choosing province and city, choosing a category, naming
 * the project and handing the result on through signalCreateProject. A category button fills
 * projectInfo() and opens the name form, and confirming the form sends createProject to the
 * service double. The fixture is started once, while init() gives each test a new store with three
 * template roots, whose discipline and province decide which trees a creation receives. Message
 * boxes are answered by script, so the creation runs to its end inside the click that confirms the
 * name.
 */
#include "BackstageFixture.h"
#include "YDKCustomComboBox.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKProgressDialog.h"
#include "YDKProjNameFrm.h"
#include "YDKRegion.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>

namespace {

// Builds a two-level tree: node 0 hangs under "0" and the others under node 0. For id "r1" and 2
// nodes that gives r1-0 with parent "0" and r1-1 with parent r1-0.
DocumentStore::TemplateRoot root(const QString &id, const QString &discipline, const QString &province, int nodes)
{
    DocumentStore::TemplateRoot r;
    r.id = id;
    r.name = QStringLiteral("模板 ") + id;
    r.discipline = discipline;
    r.province = province;
    r.date = QDate(2026, 1, 1);
    for (int i = 0; i < nodes; ++i) {
        DocumentStore::Node node;
        node.treeId = id + QLatin1Char('-') + QString::number(i);
        node.nodeName = QStringLiteral("节点 %1").arg(i);
        node.parentId = i == 0 ? QStringLiteral("0") : id + QStringLiteral("-0");
        r.nodes << node;
    }
    return r;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Types the name into the form and confirms it.
void confirmName(YDKProjNameFrm *form, const QString &name)
{
    form->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(name);
    // click() runs the connected slots before it returns, so callers can check the outcome of the
    // creation on the next line.
    form->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
}

} // namespace

class tst_NewProjectPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyShowStartsAtTheCategories();
    void provinceChangeListsItsCities();
    void regionBoxesOpenAtEveryPress();
    void categoryButtonsGiveTheirCodes();
    void backingOutSlidesBack();
    void failedCreationKeepsTheNamingView_data();
    void failedCreationKeepsTheNamingView();
    void twoCreationsInARow();

private:
    BackstageFixture m_fixture;
};

void tst_NewProjectPage::initTestCase()
{
    // A failure here makes QtTest skip the test functions, which could not work without the
    // double.
    QVERIFY(m_fixture.start());
}

void tst_NewProjectPage::init()
{
    m_fixture.reset({BackstageFixture::project("p1", "一号楼")});
    // Categories and provinces are picked by index in the tests. Category 0 with province 0 is
    // expected to find r1 and r2, together 2 + 3 = 5 nodes, and category 2 with province 2 to find
    // r3 with 4.
    m_fixture.m_store->addTemplateRoot(root("r1", "建筑工程", "河北省", 2));
    m_fixture.m_store->addTemplateRoot(root("r2", "建筑工程", "河北省", 3));
    m_fixture.m_store->addTemplateRoot(root("r3", "园林工程", regionName(2), 4));
}

void tst_NewProjectPage::cleanup()
{
    // A handler may hold references to a test's local variables. cleanup() also runs after a check
    // has ended the test early, so the handler never stays behind.
    YDKMessageBox::setScriptHandler(nullptr);
    m_fixture.finish();
}

void tst_NewProjectPage::cleanupTestCase()
{
    BackstageFixture::finishAll();
}

void tst_NewProjectPage::everyShowStartsAtTheCategories()
{
    YDKNewProjectBackstagePage page;
    page.show();
    QStringList provinces;
    // The region code is also the index in the province box, so the order of the entries matters
    // as much as their number.
    for (int code = 0; code < 34; ++code)
        provinces << regionName(code);
    QCOMPARE(comboTexts(page.provinceCombo()), provinces);
    QCOMPARE(page.provinceCombo()->currentIndex(), 0);
    QCOMPARE(comboTexts(page.cityCombo()), YDKUserSession::current()->getCities(0));
    QVERIFY(page.cityCombo()->count() > 1);
    QVERIFY(page.categoryArea()->isVisible());

    // Left in the naming view with another province chosen: the next show starts again.
    page.provinceCombo()->setCurrentIndex(4);
    // The test calls provinceChange() itself after setting the index, and does not rely on the
    // selection to trigger it.
    page.provinceChange(4);
    page.categoryButtons().at(1)->click();
    QVERIFY(page.nameForm());
    QVERIFY(!page.categoryArea()->isVisible());
    QVERIFY(!page.provinceCombo()->isVisible());
    page.hide();
    page.show();
    QVERIFY(!page.nameForm());
    QVERIFY(page.categoryArea()->isVisible());
    QVERIFY(page.provinceCombo()->isVisible() && page.cityCombo()->isVisible());
    // Still 34 entries: a second show must not append the provinces to those already listed.
    QCOMPARE(page.provinceCombo()->count(), 34);
    QCOMPARE(page.provinceCombo()->currentIndex(), 0);
    QCOMPARE(comboTexts(page.cityCombo()), YDKUserSession::current()->getCities(0));
}

void tst_NewProjectPage::regionBoxesOpenAtEveryPress()
{
    YDKNewProjectBackstagePage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, 10000));
    // The casts give the braced list a single element type, so one loop can cover both boxes.
    for (QComboBox *combo :
        {static_cast<QComboBox *>(page.provinceCombo()), static_cast<QComboBox *>(page.cityCombo())}) {
        // The view sits in a popup window of its own, whose visibility tells whether the list is
        // open.
        QWidget *list = combo->view()->window();
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, {}, combo->lineEdit()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000); // the first press
        // The window system hands the press's release, beside the list, to the open list.
        QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(-4, -4));
        // The point (-4, -4) lies outside the list, and a release there must not close what the
        // press has just opened.
        QVERIFY(list->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return); // a choice closes the list
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 10000);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, {}, combo->lineEdit()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000); // the first press after a choice
        QTest::keyClick(combo->view(), Qt::Key_Escape); // closed without a choice
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 10000);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton, {}, combo->lineEdit()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
        // Closes the list so that no popup is left open to catch the mouse events meant for the
        // next box.
        combo->hidePopup();
    }
}

void tst_NewProjectPage::provinceChangeListsItsCities()
{
    YDKNewProjectBackstagePage page;
    page.show();
    // One button is disabled beforehand, as otherwise the check at the end would pass even if
    // provinceChange() left the buttons alone.
    page.categoryButtons().at(0)->setEnabled(false);
    page.provinceCombo()->setCurrentIndex(9);
    page.provinceChange(9);
    QCOMPARE(comboTexts(page.cityCombo()), YDKUserSession::current()->getCities(9));
    for (QPushButton *button : page.categoryButtons())
        QVERIFY(button->isEnabled());
}

void tst_NewProjectPage::categoryButtonsGiveTheirCodes()
{
    YDKNewProjectBackstagePage page;
    page.show();
    const QList<QPushButton *> buttons = page.categoryButtons();
    QCOMPARE(buttons.size(), 7);
    // The last of the seven buttons exists but is hidden, so the loop below stops at code 5.
    QVERIFY(!buttons.at(6)->isVisibleTo(&page));
    QCOMPARE(buttons.at(6)->objectName(), QStringLiteral("btnSetup"));
    page.provinceCombo()->setCurrentIndex(3);
    page.provinceChange(3);
    // Index 1 rather than 0, so that a page which ignored the choice and took the first city would
    // fail.
    page.cityCombo()->setCurrentIndex(1);
    const QString city = page.cityCombo()->currentText();
    // A button's place in the list is the code expected in hy, and the province index 3 is
    // expected in location.
    for (int code = 0; code < 6; ++code) {
        QVERIFY(buttons.at(code)->isVisible());
        buttons.at(code)->click();
        QCOMPARE(page.projectInfo().hy, code);
        QCOMPARE(page.projectInfo().location, 3);
        QCOMPARE(page.projectInfo().city, city);
        QVERIFY(page.nameForm());
        // Each round has to return to the categories, because the next one starts by checking that
        // its button is visible.
        page.doBackToCreatPage();
        QVERIFY(!page.nameForm());
    }
}

void tst_NewProjectPage::backingOutSlidesBack()
{
    YDKNewProjectBackstagePage page;
    page.resize(1027, 773);
    page.show();
    const QPoint home = page.categoryArea()->pos();
    page.categoryButtons().at(0)->click();
    // The QPointer turns null when the form is destroyed, which the end of the backing-out check
    // relies on.
    QPointer<YDKProjNameFrm> form = page.nameForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // The position is compared without waiting, so the slide of 750 pixels to the left must be
    // complete when click() returns. The same holds for the way back to home.
    QCOMPARE(page.categoryArea()->pos(), home - QPoint(750, 0));

    form->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
    QVERIFY(!page.nameForm());
    QVERIFY(page.categoryArea()->isVisible());
    QCOMPARE(page.categoryArea()->pos(), home);
    QVERIFY(page.provinceCombo()->isVisible());
    // A deferred deletion happens only when its event is delivered, and no event loop is running
    // here to do that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);

    // A later click builds a fresh form for the updated record.
    page.categoryButtons().at(2)->click();
    QVERIFY(page.nameForm());
    QCOMPARE(page.projectInfo().hy, 2);
}

// In every row the service refuses, which gives the first message. The other two rows throw out of
// that first box and expect a second one: the text of a YDKException is shown as it is, while any
// other exception gives a fixed text and not its own "broken".
void tst_NewProjectPage::failedCreationKeepsTheNamingView_data()
{
    QTest::addColumn<int>("breakOff"); // 0 none, 1 our exception, 2 another exception
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("service refuses") << 0 << QStringList {"创建工程失败"};
    QTest::newRow("our exception") << 1 << QStringList {"创建工程失败", "服务中断"};
    QTest::newRow("other exception") << 2 << QStringList {"创建工程失败", "createNewProject error"};
}

void tst_NewProjectPage::failedCreationKeepsTheNamingView()
{
    QFETCH(int, breakOff);
    QFETCH(QStringList, messages);
    // Status 500 for createProject makes the creation fail in all rows, so they differ only in
    // what the message box does.
    m_fixture.m_double.document().setRawReply(BackstageFixture::apiPath("createProject"), "{}", 500);
    YDKNewProjectBackstagePage page;
    page.show();
    QSignalSpy created(&page, &YDKNewProjectBackstagePage::signalCreateProject);
    page.categoryButtons().at(0)->click();
    YDKProjNameFrm *form = page.nameForm();

    // The failure's message box is where an exception breaks in.
    QStringList texts;
    YDKMessageBox::setScriptHandler([&](YDKMessageBox &box) -> int {
        texts << box.text();
        for (const YDKProgressDialog *busy : page.findChildren<YDKProgressDialog *>()) {
            if (busy->isVisible() && texts.size() > 1)
                qWarning() << "busy box still shown";
        }
        // The throw is limited to the first box. The second one, which reports the exception, has
        // to return normally or the creation could not finish.
        if (texts.size() == 1 && breakOff == 1)
            throw YDKException(QStringLiteral("服务中断"));
        if (texts.size() == 1 && breakOff == 2)
            throw std::runtime_error("broken");
        return 1024;
    });
    confirmName(form, QStringLiteral("三号楼"));
    QCOMPARE(texts, messages);
    QCOMPARE(created.count(), 0);
    // The same form must still be there, with the typed name in it, so that the user can try again
    // without starting over.
    QCOMPARE(page.nameForm(), form);
    QVERIFY(form->isVisible());
    QVERIFY(!page.categoryArea()->isVisible());
    QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text(), QStringLiteral("三号楼"));
    // The busy box has to be gone on each way out, including the two where an exception cuts the
    // creation short.
    QVERIFY(page.findChildren<YDKProgressDialog *>().isEmpty());
    // Exactly one request: a refused creation is not repeated.
    QCOMPARE(m_fixture.callsTo(BackstageFixture::apiPath("createProject")), 1);
}

void tst_NewProjectPage::twoCreationsInARow()
{
    YDKNewProjectBackstagePage page;
    page.show();
    QList<YDKProjectInfo> created;
    // The copy put into created shares its tree with info, because treeNodes is a shared pointer.
    // A failing QVERIFY leaves only the lambda, but the test still counts as failed.
    connect(&page, &YDKNewProjectBackstagePage::signalCreateProject, this, [&](YDKProjectInfo &info, bool isNew) {
        QVERIFY(isNew);
        created << info;
    });

    page.cityCombo()->setCurrentIndex(2);
    const QString firstCity = page.cityCombo()->currentText();
    // The two times enclose the click on the category, not the confirmation of the name, so the
    // creation time has to be taken when the category is chosen.
    QDateTime before = QDateTime::currentDateTime();
    page.categoryButtons().at(0)->click();
    QDateTime after = QDateTime::currentDateTime();
    YDKMessageBoxScript boxes;
    confirmName(page.nameForm(), QStringLiteral("甲楼"));
    QCOMPARE(created.size(), 1);
    QCOMPARE(boxes.texts(), QStringList());
    // After the creation the naming view stays until the next show.
    QVERIFY(page.nameForm() && page.nameForm()->isVisible());

    // takeFirst() also empties the list. The second creation can then be checked as the single
    // entry, and no other copy in the test holds on to the first tree.
    YDKProjectInfo first = created.takeFirst();
    QCOMPARE(first.proName, QStringLiteral("甲楼"));
    QVERIFY(!first.proId.isEmpty());
    QCOMPARE(first.userId, QStringLiteral("u1"));
    QCOMPARE(first.hy, 0);
    QCOMPARE(first.location, 0);
    QCOMPARE(first.city, firstCity);
    // The lower bound allows one millisecond of slack.
    QVERIFY(first.createDateStr >= before.addMSecs(-1) && first.createDateStr <= after);
    QVERIFY(first.treeNodes);
    QCOMPARE(first.treeNodes->size(), 5); // both roots ticked: 2 + 3 nodes
    const QList<DocumentCall> calls = m_fixture.callsOf(BackstageFixture::apiPath("createProject"));
    QCOMPARE(calls.size(), 1);
    // The ids of the ticked roots travel in one parameter, joined by an underscore.
    QCOMPARE(calls.at(0).request.queryValue("model_tree_ids"), QStringLiteral("r1_r2"));
    // The project manager's list gained the project, without the tree.
    const YDKProjectInfoListPtr list = YDKProjectManager::instance()->projectList();
    QCOMPARE(list->at(list->count() - 1)->proId, first.proId);
    QVERIFY(!list->at(list->count() - 1)->treeNodes);

    // The naming view is still open after the creation, and showing the page again brings the
    // categories back.
    page.hide();
    page.show();
    page.provinceCombo()->setCurrentIndex(2);
    page.provinceChange(2);
    const QString secondCity = page.cityCombo()->currentText();
    before = QDateTime::currentDateTime();
    page.categoryButtons().at(2)->click();
    after = QDateTime::currentDateTime();
    confirmName(page.nameForm(), QStringLiteral("乙园"));
    QCOMPARE(created.size(), 1);
    const YDKProjectInfo second = created.at(0);
    QCOMPARE(second.proName, QStringLiteral("乙园"));
    QVERIFY(!second.proId.isEmpty() && second.proId != first.proId);
    QCOMPARE(second.hy, 2);
    QCOMPARE(second.location, 2);
    QCOMPARE(second.city, secondCity);
    QVERIFY(second.createDateStr >= before.addMSecs(-1) && second.createDateStr <= after);
    // The second project needs a tree object of its own: reusing the first would change a project
    // that the receiver already has.
    QVERIFY(second.treeNodes && second.treeNodes != first.treeNodes);
    // Category 2 in province 2 matches r3 alone, hence 4 nodes, while the first tree must still
    // have its 5.
    QCOMPARE(second.treeNodes->size(), 4);
    QCOMPARE(first.treeNodes->size(), 5);
    // The page keeps no share of a tree it handed on: the receiver's copy is the last one.
    const QWeakPointer<QList<YDKDirectoryTreeNodeInfo>> firstTree = first.treeNodes;
    first.treeNodes.reset();
    QVERIFY(firstTree.isNull());
}

QTEST_MAIN(tst_NewProjectPage)
#include "tst_newprojectpage.moc"
