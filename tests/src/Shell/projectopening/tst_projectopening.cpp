/*
 * Opens projects through YDKMainWindow against the service double and checks the resulting window
 * state, the requests sent, the actions recorded and the files left behind. Handlers shared by the
 * whole run are set once, while init gives each test and each data row fresh projects p1 and p2
 * and a new window. A test takes a project from infoOf, hands it to doOpenProject, which yields 1
 * when the project opened and -1 when it failed, and then reads the window and the double. Calls
 * and records pile up from init onwards, so a test that counts them clears them just before the
 * step it measures.
 */
#include "tst_projectopening.h"

// Everything set here is shared by the whole process and has to be in place before init builds the
// first window.
void tst_ProjectOpening::initTestCase()
{
    QApplication::setStyle(new ribbon::RibbonStyle);
    QVERIFY(m_fixture.start());
    CellControl::registerControl();
    qputenv("YDK_UPDATE_SERVICE_URL", "http://127.0.0.1:1/update/");
    // Reports a successful start without starting anything, so no real process is launched from a
    // test.
    platform::setDetachedStartHandler([](const QString &, const QStringList &) { return true; });
    YDKMainWindow::setConstructionLogWindowMaker([this](YDKProject *, YDKProjWidgetTool *, QWidget *parent) {
        ++m_logWindows;
        return new QWidget(parent);
    });
    YDKMainWindow::setUserCenterWindowMaker([this](QWidget *parent) {
        ++m_userWindows;
        return new FakeUserCentre(parent);
    });
    YDKMainWindow::setTestAccountWindowMaker([this](YDKProject *, QWidget *parent) {
        ++m_ledgerWindows;
        return new QWidget(parent);
    });
}

// The projects are put in place before the window is built, and the window must really be exposed,
// because the tests check visibility and maximised state.
void tst_ProjectOpening::init()
{
    m_fixture.reset({fixtureProject(QStringLiteral("p1"), QStringLiteral("综合楼")),
        fixtureProject(QStringLiteral("p2"), QStringLiteral("办公楼"))});
    m_logWindows = m_userWindows = m_ledgerWindows = 0;
    m_window = std::make_unique<YDKMainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), 10000));
}

// The window goes first, so that whatever its destruction triggers still finds the fixture in
// place.
void tst_ProjectOpening::cleanup()
{
    m_window.reset();
    m_fixture.finish();
}

// Clears the handlers that initTestCase set; the makers hold a pointer to this test object and
// must not outlive it.
void tst_ProjectOpening::cleanupTestCase()
{
    YDKMainWindow::setConstructionLogWindowMaker(nullptr);
    YDKMainWindow::setUserCenterWindowMaker(nullptr);
    YDKMainWindow::setTestAccountWindowMaker(nullptr);
    platform::setDetachedStartHandler(nullptr);
    BackstageFixture::finishAll();
}

// Returns a copy, so a test can set fields such as location or treeNodes without altering the
// manager's entry. A null list or an unknown id gives a default-constructed info, not a failure.
YDKProjectInfo tst_ProjectOpening::infoOf(const QString &id)
{
    YDKProjectInfoListPtr projects = YDKProjectManager::instance()->projectList();
    for (int i = 0; projects && i < projects->count(); ++i) {
        if (projects->at(i)->proId == id)
            return *projects->at(i);
    }
    return YDKProjectInfo();
}

// The table hangs under p1-lots, the node that fixtureProject creates for p1, and must be stored
// before the opening that fetches the tables. The returned path is the project's edit folder plus
// the table id, here t-1.ydk; the table's name plays no part in it.
QString tst_ProjectOpening::openWithTable(const QString &name)
{
    DocumentStore::Table stored;
    stored.id = QStringLiteral("t-1");
    stored.projectId = QStringLiteral("p1");
    stored.name = name;
    stored.parentId = QStringLiteral("p1-lots");
    stored.file = "old";
    m_fixture.m_store->addTable(stored);
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    if (m_window->doOpenProject(info, false) != 1)
        return QString();
    return m_window->currentProject()->editPath() + QStringLiteral("t-1.ydk");
}

// Matches by substring over all calls since the last clearCalls, so the part has to be long enough
// to fit one request path only.
int tst_ProjectOpening::callsContaining(const QString &part)
{
    int n = 0;
    for (const DocumentCall &call : m_fixture.m_double.document().calls())
        n += QString::fromUtf8(call.request.path).contains(part) ? 1 : 0;
    return n;
}

// Starts from the start page with the backstage open over it, so that the later checks can show
// both being replaced by the project window.
void tst_ProjectOpening::openLoadsAndShowsTheProject()
{
    QVERIFY(m_window->startupSubWindow());
    m_window->openBackstage();
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    // Cleared after infoOf, so that only requests sent by the opening itself are counted.
    m_fixture.m_double.document().clearCalls();
    YDKMessageBoxScript script;

    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QVERIFY(script.texts().isEmpty());
    // Exactly one call each: a skipped request and a repeated one both fail, and the message names
    // the path.
    for (const char *path : {"proj/checkProject", "proj/getProjectTree", "proj/getProjInfos", "contact/getContactList",
             "DiyTree/getTree", "table/getProTable"}) {
        QVERIFY2(callsContaining(QLatin1String(path)) == 1, path);
    }
    // The value at index 1 of a record is the action, here opening a project.
    QCOMPARE(m_fixture.records.size(), 1);
    QCOMPARE(m_fixture.records.first().at(1), QStringLiteral("打开工程"));

    YDKProject *project = m_window->currentProject();
    QVERIFY(project);
    QCOMPARE(project->projectData()->projectInfo().userId, QStringLiteral("u1"));
    QVERIFY(project->projectData()->directoryNode(QStringLiteral("p1-lots")));
    // fixtureProject puts this address into the project's infos on the service, so finding it here
    // shows that the details were really loaded.
    QCOMPARE(project->projectData()->projectDetails().projectAddress, QStringLiteral("石家庄"));
    QCOMPARE(YDKProjectManager::instance()->currentProjectId(), QStringLiteral("p1"));

    QVERIFY(m_window->projWidget());
    QMdiSubWindow *sub = m_window->projectSubWindow();
    QCOMPARE(sub->widget(), m_window->projWidget());
    QVERIFY(sub->isVisible());
    QVERIFY(sub->isMaximized());
    QVERIFY(sub->windowFlags() & Qt::FramelessWindowHint);
    // With this attribute closing the sub-window also deletes it, which is what lets
    // openingAnotherClosesTheFirst see its pointers turn null.
    QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!m_window->backstageView()->isVisible());
    QVERIFY(!m_window->startupSubWindow());
    QVERIFY(!m_window->ribbonBar()->isMinimized());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("综合楼"));
    QCOMPARE(m_window->ribbonBar()->page(0)->group(5)->title(), QStringLiteral("工具"));
}

// The common positions were being replaced when the service went away: the next opening of the
// project puts the old list back and says so.
void tst_ProjectOpening::openingFinishesAnUnfinishedPositionsSave()
{
    const QList<QJsonObject> old {{{"floor", "floor"}, {"isParent", "false"}, {"name", "1层"}},
        {{"floor", "element"}, {"isParent", "false"}, {"name", "柱"}}};
    m_fixture.m_store->setCommonPositions(QStringLiteral("p1"), old);
    DocumentServiceDouble &service = m_fixture.m_double.document();
    // Only the creation of positions fails. The old ones are already deleted by then, so the
    // replacement ends as Pending with an empty list on the service.
    service.setRawReply(QStringLiteral("/api/v2/interface/createPosition"), QByteArray(), 500);
    {
        // The block ends this script before the opening gets its own, so the texts compared below
        // come from the opening alone.
        YDKMessageBoxScript script;
        const YDKPositionReplacement::Result result
            = YDKPositionReplacement::replace(QStringLiteral("p1"), {{QStringLiteral("floor"), QStringLiteral("2层")}});
        QCOMPARE(int(result.outcome), int(YDKPositionReplacement::Outcome::Pending));
    }
    QVERIFY(m_fixture.m_store->commonPositions(QStringLiteral("p1")).isEmpty());

    // Puts the store's own replies back in place of the forced error; otherwise the old list could
    // not be created again.
    m_fixture.m_store->install(service);
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    YDKMessageBoxScript script;
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QCOMPARE(script.texts(), QStringList(QStringLiteral("上次的常用部位保存未能完成，已恢复原有部位，请检查后重试")));
    QCOMPARE(m_fixture.m_store->commonPositions(QStringLiteral("p1")), old);
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(QStringLiteral("p1"))));
}

// A contact was moved to another role and the service refused to delete its old record: the next
// opening deletes it before the project's contacts load.
void tst_ProjectOpening::openingFinishesAnUnfinishedContactMove()
{
    m_fixture.m_store->addContact(QStringLiteral("p1"),
        {{"cantactId", "c1"}, {"comType", "施工单位"}, {"company", "甲公司"}, {"contactName", "张三"},
            {"isDefault", false}, {"position", "项目经理"}, {"phone", ""}, {"memo", ""}, {"order_index", "0"},
            {"tagName", ""}, {"isChanged", false}, {"Mail", ""}, {"QQ", ""}, {"isDel", false}});
    DocumentServiceDouble &service = m_fixture.m_double.document();
    // The refusal is a state inside the reply body, unlike the positions test, which passes 500 as
    // the status.
    service.setRawReply(QStringLiteral("/api/v2/interface/contact/delContact"), R"({"state":"500"})");
    YDKContactInfo moved;
    moved.cantactId = QStringLiteral("c1");
    moved.proId = QStringLiteral("p1");
    moved.comType = QStringLiteral("施工单位");
    moved.company = QStringLiteral("甲公司");
    moved.contactName = QStringLiteral("张三");
    // Same contact id, new position: this is the change of role that makes the move write a new
    // record and delete the old one.
    moved.position = QStringLiteral("试验员");
    QCOMPARE(int(YDKContactMove::move(moved)), int(YDKContactMove::Outcome::Pending));

    m_fixture.m_store->install(service);
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QStringList contacts;
    for (const YDKContactInfo *c : *m_window->currentProject()->projectData()->contacts())
        contacts << c->contactName + QLatin1Char('/') + c->position;
    // One entry with the new position. Had the old record survived, the list would also hold
    // 张三/项目经理.
    QCOMPARE(contacts, QStringList(QStringLiteral("张三/试验员")));
    QVERIFY(!QFile::exists(YDKContactMove::notePath(QStringLiteral("p1"))));
}

// Opening the project that is already open must only bring its window back: no request, no record
// and the same page object.
void tst_ProjectOpening::openingAgainReloadsNothing()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    // A QPointer turns null if the page is destroyed, so a new page created at the same address
    // could not pass the comparison below.
    QPointer<YDKProjWidget> page = m_window->projWidget();
    // Hidden on purpose, so that the second opening has something to show again.
    m_window->projectSubWindow()->hide();
    m_fixture.m_double.document().clearCalls();
    m_fixture.records.clear();

    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QVERIFY(m_fixture.m_double.document().calls().isEmpty());
    QVERIFY(m_fixture.records.isEmpty());
    QCOMPARE(m_window->projWidget(), page.data());
    QVERIFY(m_window->projectSubWindow()->isVisible());
}

// The pointers are checked right after doOpenProject returns, with no event loop run in between,
// so the first project's page and sub-window must be gone by then.
void tst_ProjectOpening::openingAnotherClosesTheFirst()
{
    YDKProjectInfo first = infoOf(QStringLiteral("p1"));
    YDKProjectInfo second = infoOf(QStringLiteral("p2"));
    QCOMPARE(m_window->doOpenProject(first, false), 1);
    QPointer<YDKProjWidget> page = m_window->projWidget();
    QPointer<QMdiSubWindow> sub = m_window->projectSubWindow();

    QCOMPARE(m_window->doOpenProject(second, false), 1);
    QVERIFY(!page);
    QVERIFY(!sub);
    QCOMPARE(m_window->currentProject()->projectData()->projectInfo().proId, QStringLiteral("p2"));
    // The single sub-window left is the second project's; neither the first project's nor the
    // start page may remain.
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 1);
    QVERIFY(!m_window->startupSubWindow());
}

// The failure comes while switching projects: p1 has been closed and p2 cannot open, so the window
// ends with no project at all, one message and no progress dialog left over.
void tst_ProjectOpening::noNodeListOpensNothing()
{
    YDKProjectInfo first = infoOf(QStringLiteral("p1"));
    YDKProjectInfo second = infoOf(QStringLiteral("p2"));
    QCOMPARE(m_window->doOpenProject(first, false), 1);
    m_fixture.m_double.document().setRawReply(
        BackstageFixture::apiPath("getProjectTree"), QByteArrayLiteral("<html>down</html>"), 502);
    YDKMessageBoxScript script;

    QCOMPARE(m_window->doOpenProject(second, false), -1);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("打开工程失败")});
    QVERIFY(!m_window->currentProject());
    QVERIFY(!m_window->projectSubWindow());
    QVERIFY(!m_window->findChild<YDKProgressDialog *>());
}

void tst_ProjectOpening::changedTemplateLibrary_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // The answer is what the scripted message box returns, and deleted says whether the listed
    // template files should then be gone.
    QTest::newRow("OK") << kOk << true;
    QTest::newRow("Cancel") << 0 << false;
}

void tst_ProjectOpening::changedTemplateLibrary()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    // A name that would leave the project's template folder is no template of it.
    m_fixture.m_store->project(QStringLiteral("p1"))->changedTemplates
        = QStringList {QStringLiteral("tA"), QStringLiteral("tB"), QStringLiteral("../outside")};
    const QString folder = m_fixture.m_programDir.path() + QStringLiteral("/Template/p1/");
    QVERIFY(QDir().mkpath(folder));
    // tA and tB are on the changed list and tC is not. The last path resolves to
    // Template/outside.ydk, one level above the project's folder, and must survive although the
    // service names it.
    const QStringList files {folder + "tA.ydk", folder + "tB.ydk", folder + "tC.ydk", folder + "../outside.ydk"};
    for (const QString &file : files) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    YDKMessageBoxScript script({answer});
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));

    QCOMPARE(m_window->doOpenProject(info, false), 1);
    QCOMPARE(script.texts(), QStringList {QStringLiteral("有最新的模板库可以用了,是否更新?")});
    QCOMPARE(QFile::exists(files.at(0)), !deleted);
    QCOMPARE(QFile::exists(files.at(1)), !deleted);
    QVERIFY(QFile::exists(files.at(2)));
    QVERIFY(QFile::exists(files.at(3)));
    // The service is told of the update only when the user accepted it; declining sends nothing
    // and keeps the files.
    QCOMPARE(callsContaining(QStringLiteral("proj/updateProject")), deleted ? 1 : 0);
    for (const QString &file : files)
        QFile::remove(file);
}

// A new project brings its directory nodes along in info, so the opening uses these instead of
// asking the service for a tree, and finishes by showing the modal overview dialog.
void tst_ProjectOpening::newProjectEndsWithTheOverview()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p2"));
    info.location = 4;
    info.treeNodes = QSharedPointer<QList<YDKDirectoryTreeNodeInfo>>::create();
    YDKDirectoryTreeNodeInfo node;
    node.treeId = QStringLiteral("n-root");
    node.nodeName = QStringLiteral("施工资料");
    node.parentId = QStringLiteral("0");
    info.treeNodes->append(node);
    // Watches the list itself: it can be empty below only if no owner is left, whereas a null
    // info.treeNodes would merely show that this one let go.
    QWeakPointer<QList<YDKDirectoryTreeNodeInfo>> nodes = info.treeNodes;
    m_fixture.m_double.document().clearCalls();
    ModalCloser overview;
    // Must be armed before the opening, because the modal dialog runs inside doOpenProject and
    // would otherwise wait for a user. The closer's timer fires in the dialog's event loop.
    overview.arm();

    QCOMPARE(m_window->doOpenProject(info, true), 1);
    QCOMPARE(overview.seen, 1);
    QCOMPARE(overview.title, QStringLiteral("工程概况"));
    QVERIFY(!info.treeNodes);
    QVERIFY(!nodes);
    QCOMPARE(m_fixture.records.first().at(1), QStringLiteral("新建工程"));
    QCOMPARE(callsContaining(QStringLiteral("getProjectTree")), 0);
    QCOMPARE(callsContaining(QStringLiteral("DiyTree/getTree")), 0);
    YDKProjectData *data = m_window->currentProject()->projectData();
    QVERIFY(data->directoryNode(QStringLiteral("n-root")));
    QCOMPARE(data->projectDetails().projectName, info.proName);
    // The address is derived from info.location, set to 4 above, and not from the address the
    // fixture stored.
    QCOMPARE(data->projectDetails().projectAddress, regionName(4));
    QVERIFY(!data->projectInfo().treeNodes);

    // Opening an existing project never shows it, nor anything the opening left queued: the
    // closer's second turn after the opening comes after all of that.
    YDKProjectInfo existing = infoOf(QStringLiteral("p1"));
    // The closer stops after one dialog, so it is armed again to catch one that should not appear.
    overview.arm();
    QCOMPARE(m_window->doOpenProject(existing, false), 1);
    const int turns = overview.turns;
    // If turns is 5 when the opening returns, the wait ends at 7, or at once when a second dialog
    // raises seen to 2.
    QTRY_VERIFY_WITH_TIMEOUT(overview.turns >= turns + 2 || overview.seen > 1, 10000);
    QCOMPARE(overview.seen, 1);
}

void tst_ProjectOpening::backstageOverAnOpenProject()
{
    YDKProjectInfo info = infoOf(QStringLiteral("p1"));
    QCOMPARE(m_window->doOpenProject(info, false), 1);
    // Subscribed after the opening, so the one message received is the one openBackstage causes.
    TopicSink commits;
    subscribeTopic(LumoTopics::MainWidowUpdateHBOcx, &commits, SLOT(take(QVariantList)));

    m_window->openBackstage();
    QCOMPARE(commits.received.size(), 1);
    // isHidden is true only for an explicitly hidden widget; a negated isVisible would also pass
    // if merely a parent were hidden.
    QVERIFY(m_window->projectSubWindow()->isHidden());
    QVERIFY(m_window->ribbonBar()->isMinimized());

    // Hiding the backstage view is all it takes: the project window must come back maximised and
    // the ribbon expanded without another opening.
    m_window->backstageView()->hide();
    QVERIFY(m_window->projectSubWindow()->isVisible());
    QVERIFY(m_window->projectSubWindow()->isMaximized());
    QVERIFY(!m_window->ribbonBar()->isMinimized());
}

// The class is declared in the header, so unlike a test class defined in its own source this one
// needs no moc include here.
QTEST_MAIN(tst_ProjectOpening)
