// A save of the positions cut short and the note it leaves: finished or dropped at the next
// opening, by the position chooser, or by a later save, and said once.
#include "tst_sitesetting.h"

using namespace sitesettingtest;

void tst_SiteSetting::unfinishedSaveEndsAtNextOpening_data()
{
    // How the service answers the creates, in order; "down" answers them all from there on.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused, the service gone before the restore")
        << QStringList({"ok", "refuse", "down"}) << "部位“2层”未能保存，原有部位暂未能恢复，下次打开部位时将继续恢复";
    QTest::newRow("the service gone at the third create") << QStringList(
        {"ok", "ok", "down"}) << "常用部位保存失败，无法连接服务，原有部位暂未能恢复，下次打开部位时将继续恢复";
}

void tst_SiteSetting::unfinishedSaveEndsAtNextOpening()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, message);
    const QString projectId = QStringLiteral("proj-pending");
    DocumentStore store;
    DocumentStore::Project project;
    project.id = projectId;
    store.addProject(project);
    const QList<QJsonObject> old {{{"floor", "floor"}, {"isParent", "false"}, {"name", "旧1"}},
        {{"floor", "element"}, {"isParent", "false"}, {"name", "旧2"}}};
    store.setCommonPositions(projectId, old);
    store.install(m_double.document());
    int creates = 0;
    m_double.document().setHandler(QStringLiteral("/api/v2/interface/createPosition"), [&](const DocumentCall &call) {
        const QString answer = answers.value(creates++, answers.last());
        if (answer == QLatin1String("down"))
            return DoubleHttpResponse::withBody("", 500);
        if (answer == QLatin1String("refuse"))
            return DoubleHttpResponse::withBody(R"({"state":"500"})");
        QList<QJsonObject> positions = store.commonPositions(projectId);
        positions.append(QJsonDocument::fromJson(call.request.formValue(QStringLiteral("json")).toUtf8()).object());
        store.setCommonPositions(projectId, positions);
        return DoubleHttpResponse::withBody(R"({"state":"200","contactid":"c"})");
    });
    auto storedNames = [&] {
        QStringList names;
        for (const QJsonObject &position : store.commonPositions(projectId))
            names << position.value(QLatin1String("name")).toString();
        return names;
    };

    {
        YDKSiteSettingFrm dialog;
        dialog.setProjectId(projectId);
        setRows(dialog.form().floorTable, {"1层", "2层", "3层"});
        YDKMessageBoxScript script;
        QTest::mouseClick(dialog.form().okButton, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList(message));
        QCOMPARE(rowsOf(dialog.form().floorTable), QStringList({"1层", "2层", "3层"}));
    }
    QVERIFY(QFile::exists(YDKPositionReplacement::notePath(projectId)));
    QVERIFY(storedNames() != QStringList({"旧1", "旧2"}));

    // The next opening, with the service back, puts the old list back and says so.
    store.install(m_double.document());
    YDKSiteSettingFrm dialog;
    dialog.setProjectId(projectId);
    YDKMessageBoxScript script;
    dialog.loadPositions();
    QCOMPARE(script.texts(), QStringList("上次的常用部位保存未能完成，已恢复原有部位，请检查后重试"));
    QCOMPARE(storedNames(), QStringList({"旧1", "旧2"}));
    QCOMPARE(rowsOf(dialog.form().floorTable), QStringList({"旧1"}));
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(projectId)));
}

// The project's positions 旧1 (floor) and 旧2 (element) on the service, and a save of 1层 to
// 3层 over them that the service cut short: it went away after the first create, so neither
// list could be made whole and the note stays. The service is back afterwards.
void tst_SiteSetting::leaveUnfinishedSave(DocumentStore &store, const QString &projectId)
{
    DocumentStore::Project project;
    project.id = projectId;
    store.addProject(project);
    store.setCommonPositions(projectId,
        {{{"floor", "floor"}, {"isParent", "false"}, {"name", "旧1"}},
            {{"floor", "element"}, {"isParent", "false"}, {"name", "旧2"}}});
    store.install(m_double.document());
    int creates = 0;
    m_double.document().setHandler(QStringLiteral("/api/v2/interface/createPosition"), [&](const DocumentCall &call) {
        if (creates++ > 0)
            return DoubleHttpResponse::withBody("", 500);
        QList<QJsonObject> positions = store.commonPositions(projectId);
        positions.append(QJsonDocument::fromJson(call.request.formValue(QStringLiteral("json")).toUtf8()).object());
        store.setCommonPositions(projectId, positions);
        return DoubleHttpResponse::withBody(R"({"state":"200","contactid":"c"})");
    });
    {
        YDKSiteSettingFrm dialog;
        dialog.setProjectId(projectId);
        setRows(dialog.form().floorTable, {"1层", "2层", "3层"});
        YDKMessageBoxScript script;
        QTest::mouseClick(dialog.form().okButton, Qt::LeftButton);
        QCOMPARE(script.texts().size(), 1);
    }
    QVERIFY(QFile::exists(YDKPositionReplacement::notePath(projectId)));
    store.install(m_double.document());
}

QStringList tst_SiteSetting::namesStored(const DocumentStore &store, const QString &projectId)
{
    QStringList names;
    for (const QJsonObject &position : store.commonPositions(projectId))
        names << position.value(QLatin1String("name")).toString();
    return names;
}

void tst_SiteSetting::chooserFinishesOrDropsTheNote_data()
{
    QTest::addColumn<bool>("savedElsewhere");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("unchanged since: the old list is put back")
        << false << QStringList({"旧1", "旧2"}) << "上次的常用部位保存未能完成，已恢复原有部位，请检查后重试";
    QTest::newRow("saved on another computer meanwhile: that list stays")
        << true << QStringList({"别处1层", "墙"})
        << "上次未完成的常用部位保存已放弃：其间常用部位已在别处修改，现保留修改后的部位";
}

// A save cut short leaves its note; the position chooser, opened from a name field's 代表部位
// caption, finishes it before it lists, unless the positions were saved elsewhere since, and
// says what became of it once.
void tst_SiteSetting::chooserFinishesOrDropsTheNote()
{
    QFETCH(bool, savedElsewhere);
    QFETCH(QStringList, kept);
    QFETCH(QString, message);
    const QString projectId = QStringLiteral("proj-chooser");
    DocumentStore store;
    leaveUnfinishedSave(store, projectId);
    auto storedNames = [&] { return namesStored(store, projectId); };

    if (savedElsewhere) {
        // Another computer: its own program folder, without the note.
        QTemporaryDir other;
        platform::setProgramFolderOverride(other.path());
        const auto back = qScopeGuard([this] { platform::setProgramFolderOverride(m_folder.path()); });
        YDKSiteSettingFrm dialog;
        dialog.setProjectId(projectId);
        YDKMessageBoxScript script;
        dialog.loadPositions();
        setRows(dialog.form().floorTable, {"别处1层"});
        setRows(dialog.form().elementTable, {"墙"});
        QTest::mouseClick(dialog.form().okButton, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(storedNames(), kept);
    }

    for (int opening = 1; opening <= 2; ++opening) {
        QWidget opener;
        QLabel *caption = YDKSiteChoseFrm::positionLink(
            &opener, [&] { YDKSiteChoseFrm::choosePosition(&opener, projectId, [](const QString &) {}); });
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener, 10000));
        QStringList listed;
        const auto answer = answerChooserWindow([&listed](YDKDialog *, YDKSiteChoseFrm *chooser) {
            for (int kind : {0, 2}) {
                for (int i = 0; i < chooser->chooser(kind)->count(); ++i)
                    listed << chooser->chooser(kind)->itemText(i);
            }
            chooser->generateButton()->click();
        });
        YDKMessageBoxScript script;
        QTest::mouseClick(caption, Qt::LeftButton);
        QCOMPARE(script.texts(), opening == 1 ? QStringList(message) : QStringList());
        QCOMPARE(storedNames(), kept);
        QCOMPARE(listed, kept);
        QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(projectId)));
    }
}

// The opening could not reach the service, so the note stayed; by the time 确定 is pressed the
// positions were saved elsewhere. The new save goes through and says, once, that the earlier
// one was dropped.
void tst_SiteSetting::saveDropsAnEarlierNote()
{
    const QString projectId = QStringLiteral("proj-dropped-at-save");
    DocumentStore store;
    leaveUnfinishedSave(store, projectId);
    m_double.document().setRawReply(kPositionPath, "busy", 500);
    YDKSiteSettingFrm dialog;
    dialog.setProjectId(projectId);
    YDKMessageBoxScript script;
    dialog.loadPositions();
    QCOMPARE(script.texts(),
        QStringList(QStringLiteral("上次的常用部位保存未完成，暂时无法连接服务，下次打开部位时将继续")));

    store.install(m_double.document());
    store.setCommonPositions(projectId, {{{"floor", "floor"}, {"isParent", "false"}, {"name", "别处"}}});
    setRows(dialog.form().floorTable, {"新1层"});
    setRows(dialog.form().elementTable, {"柱"});
    QSignalSpy closed(&dialog, &YDKSiteSettingFrm::closeWidget);
    QTest::mouseClick(dialog.form().okButton, Qt::LeftButton);
    QCOMPARE(script.texts().mid(1),
        QStringList(QStringLiteral("上次未完成的常用部位保存已放弃：其间常用部位已在别处修改，现保留修改后的部位")));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(namesStored(store, projectId), QStringList({"新1层", "柱"}));
    QVERIFY(!QFile::exists(YDKPositionReplacement::notePath(projectId)));
}
