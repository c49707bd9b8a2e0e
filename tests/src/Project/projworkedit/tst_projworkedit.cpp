/*
 * Drives the work editor through its widgets against a service double and checks the standard it
 * picks, the division tree and sub-item buttons, the reference list, the dates and the saving of a
 * new work. For each test init supplies an empty program folder, a store with division trees,
 * successful default replies, a message box script and a workspace that logs what is asked of it.
 * Tests change those defaults first and then build a project and an editor, because the editor
 * reads the saved standard and loads the tree while it is constructed. The standard is written
 * back when the editor is destroyed, so tests that read the settings file close the editor's scope
 * first.
 */
#include "tst_projworkedit.h"

void tst_ProjWorkEdit::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, which needs both types registered.
    // saveNewWork takes them out again with value().
    qRegisterMetaType<YDKProjWorkInfo>();
    qRegisterMetaType<ENEditOKSignal>();
    QVERIFY(m_double.start());
    qputenv(serviceUrlVariable(YDKService::Document).toLatin1().constData(), m_double.document().baseUrl().toLatin1());
    qputenv("VKPEngine", VKP_ENGINE_LIBRARY);
}

void tst_ProjWorkEdit::init()
{
    // The previous folder is deleted together with its settings file, so no saved standard or
    // downloaded tree reaches the next test.
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_store.reset(new DocumentStore);
    m_store->install(m_double.document());
    // Both standards get the same tree: 1 is the national one, 0 the local one under the name of
    // its region. Either way the model has 3 top rows, the custom row and two divisions.
    m_store->setDivisionTree(1, QStringLiteral("全国"), kDivisionTree);
    m_store->setDivisionTree(0, regionName(2), kDivisionTree);
    m_double.document().clearCalls();
    m_boxes.reset(new YDKMessageBoxScript);
    m_workspace.reset(new FakeWorkspace);
    // Each write succeeds by default, and a test that needs a failure overrides just that reply.
    setCreateReply(QStringLiteral("w9"));
    setUpdateReply(true);
    setDeleteReply(true);
    setEditNameReply(true);
    m_double.document().setRawReply(QString(kApi) + "table/saveTableRelationsUsr", "200");
}

void tst_ProjWorkEdit::cleanup()
{
    // The workspace goes before the folder override is lifted. Qt Test calls cleanup after a
    // failed test too, so the override does not leak into the next one.
    m_workspace.reset();
    platform::setProgramFolderOverride(QString());
}

void tst_ProjWorkEdit::cleanupTestCase()
{
    YDKServerManager::releaseInstance();
}

void tst_ProjWorkEdit::setSavedStandard(int standard)
{
    // Starts from an empty model, so the file ends up with this one record and whatever it held
    // before is gone. A standard of -1 still writes a record, which is a different case from
    // having no file.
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
    // The two error values lie outside the standards -1, 0 and 1, so a failed comparison shows
    // whether the file could not be loaded (-100) or held no record (-200).
    if (model.loadFromFile(m_folder->filePath(kLoginSettingsFile)) != S_OK)
        return -100;
    VKPTable table = model.table(kLoginSettingsModel, kLoginSettingsTable);
    return table.recordCount() > 0 ? table.record(0).intValue(QStringLiteral("standard")) : -200;
}

void tst_ProjWorkEdit::setCreateReply(const QString &id)
{
    // An empty id stands for a refused creation: the state becomes 500 although the HTTP request
    // succeeds.
    QJsonObject reply {{"state", id.isEmpty() ? "500" : "200"}, {"id", id}};
    m_double.document().setReply(QString(kApi) + "proj/createProWork", reply, DocumentServiceDouble::Encoding::Aes128);
}

void tst_ProjWorkEdit::setUpdateReply(bool ok)
{
    // This reply is sent plain, while those for creating and deleting a work are sent with Aes128.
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
    // The body is the bare status text and not a JSON object.
    m_double.document().setRawReply(QString(kApi) + "table/editTableName", ok ? "200" : "500");
}

void tst_ProjWorkEdit::standardChoice_data()
{
    QTest::addColumn<QStringList>("roots");
    // saved is what the settings file holds beforehand. standard is expected both in the editor
    // and in the file afterwards, with -1 for no choice.
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("divisions"); // top rows of the division model

    // With both standards in the project the saved value decides, whatever order the roots come
    // in.
    QTest::newRow("both, local saved") << QStringList {kLocal, kNational} << 0 << 0 << true << "DB13(J)T 145-2015"
                                       << QStringList() << 3;
    QTest::newRow("both, national saved")
        << QStringList {kNational, kLocal} << 1 << 1 << true << "GB50300-2013" << QStringList() << 3;
    // Without a choice no tree is loaded, so the model holds the custom row alone.
    QTest::newRow("both, none saved") << QStringList {kNational, kLocal} << -1 << -1 << true << "" << QStringList()
                                      << 1;
    // A single standard in the project wins over the saved one: 0 was saved, 1 is used and written
    // back. No buttons are offered since there is nothing to choose.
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
        // The scope ends the editor before savedStandard reads the file below.
        YDKProjWorkEdit editor(fixture->project.get());
        QCOMPARE(editor.standard(), standard);
        // The button group exists only when both standards can be chosen, and is null otherwise.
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
    // For a project with one standard or none this differs from the value saved before, so the
    // editor writes what it used and not what it read.
    QCOMPARE(savedStandard(), standard);
}

void tst_ProjWorkEdit::standardSavedWithoutRecord()
{
    // A first start: no settings file at all. The standard starts national and is kept.
    auto fixture = makeWorkProject({kNational, kLocal});
    {
        YDKProjWorkEdit editor(fixture->project.get());
        // A missing file gives the national standard, whereas a record holding -1 leaves the
        // choice open, as in standardChoice.
        QCOMPARE(editor.standard(), 1);
        // button() looks up by id, and the ids equal the standards: 0 is local, 1 is national.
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
        // This model has a user name but no standard set, and saving it replaces the file under
        // the open editor. For both checks below to hold, the editor has to add its standard 0 to
        // the file as it is when it closes, and not write back a copy it loaded earlier.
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
    // Construction downloads the national tree and this click the local one, which makes two
    // requests. The two clicks that follow add none.
    editor.standardGroup()->button(0)->click();
    QCOMPARE(editor.standard(), 0);
    editor.standardGroup()->button(1)->click();
    editor.standardGroup()->button(0)->click();
    QCOMPARE(editor.divisionModel()->rowCount(), 3);
    // One download per standard; switching back reads the file in the edit folder.
    QCOMPARE(callCount(m_double.document(), "jianyanpi/getJyp"), 2);
    QCOMPARE(buttonTexts(editor.subItemGroup()), QStringList {QStringLiteral("自定义")});
    // After a switch the custom button is there but unticked, unlike after construction, where it
    // is ticked.
    QVERIFY(checkedTexts(editor.subItemGroup()).isEmpty());
}

void tst_ProjWorkEdit::divisionDownloadFails()
{
    setSavedStandard(1);
    // Replaces the tree set by init with a refusal inside a successful HTTP reply. The editor
    // stays usable with its custom row.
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
    // The sub-item text "a，b.c。。d" is split at the full-width comma, the dot and the full-width
    // stops. The empty piece between the two stops is dropped, which leaves four buttons after the
    // custom one.
    QCOMPARE(buttonTexts(editor.subItemGroup()), (QStringList {"自定义", "a", "b", "c", "d"}));
    QCOMPARE(checkedTexts(editor.subItemGroup()), QStringList {"自定义"});
    QCOMPARE(editor.work().Division, QStringLiteral("地基与基础"));
    QCOMPARE(editor.work().SubDivision, QStringLiteral("土方"));
    QCOMPARE(editor.work().BreakDown, QStringLiteral("自定义"));

    editor.doItemClicked(divisionIndex(editor, QStringLiteral("主体结构"), QStringLiteral("混凝土")));
    // The eight-character name is cut to its first six characters plus dots.
    QCOMPARE(buttonTexts(editor.subItemGroup()), (QStringList {"自定义", "钢筋安装检验...", "模板"}));
    QAbstractButton *longName = editor.subItemGroup()->buttons().at(1);
    QCOMPARE(longName->toolTip(), QStringLiteral("钢筋安装检验批次"));
    longName->click();
    // The work takes the full name from the tool tip and not the shortened text on the button.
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
    // A click reads the sub-item's name from the tool tip, so changing that is enough to search
    // for another name.
    button->setToolTip(QStringLiteral("钢筋"));
    button->click();
    QCOMPARE(referenceTexts(editor), (QStringList {"隐蔽记录", "报验单", "钢筋加工检验批", "钢筋安装检验批"}));
    // The custom sub-item clears the list.
    editor.subItemGroup()->buttons().at(0)->click();
    QCOMPARE(editor.referenceList()->count(), 0);
    // Choosing the custom sub-item also resets the sub-division that was picked in the tree.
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
    // The tree reports the changed check state and the editor adds a row for the template. The
    // text has no "+", so an added row starts unticked.
    found.first()->setCheckState(0, Qt::Checked);
    QCOMPARE(referenceTexts(editor), QStringList {"钢筋原材料"});
    found.first()->setCheckState(0, Qt::Unchecked);
    found.first()->setCheckState(0, Qt::Checked);
    // Ticking the template a second time must not leave two rows for it.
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
    // The stored text is split at "-" into one button per name, with the custom button in front
    // and none of them ticked.
    work.BreakDown = QStringLiteral("钢筋-模板");
    work.WorkPosition = QStringLiteral("1#楼");
    work.create_date = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    work.end_date = QDateTime(QDate(2024, 3, 9), QTime(8, 0));
    // tplMissing names no template of the project and gets no row. The other two appear ticked and
    // in reverse order, formB (报验单) above tplA (钢筋安装检验批).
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
    // An end before the start is moved to one day after the start, so start - 2 days becomes start
    // + 1 day. The earlier end at start + 3 days was accepted without a box.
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
    // The refusal comes before any request for a work is sent.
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
    // The batch template tplC is handed over first as the main table although the form stands
    // above it in the list. The relations keep the list order, formB before tplC.
    QTest::newRow("main and forms") << QStringList {"报验单", "钢筋加工检验批"} << "w9"
                                    << QStringList {"newExcel 1#楼|tplC|formB|closed"} << 0
                                    << QStringList {"formB", "tplC"} << QStringList();
    // With no batch template ticked, the topmost ticked form takes the place of the main table.
    QTest::newRow("forms only: first is main")
        << QStringList {"隐蔽记录", "报验单"} << "w9" << QStringList {"newExcel 1#楼|formH|formB|closed"} << 0
        << QStringList {"formH", "formB"} << QStringList();
    // The tables are made before the work is created, so a refused creation has to delete both
    // again, n1 and n2, and no signal is sent.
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
    // Gives the first sub-item a name that templates contain, as in referenceRowsOfSubItem, so
    // that there are rows to tick.
    auto *button = editor.subItemGroup()->buttons().at(1);
    button->setToolTip(QStringLiteral("钢筋"));
    button->click();
    for (const QString &text : ticked)
        tickReference(editor, text);
    // Without a position the save would stop at the message box.
    editor.positionBox()->setCurrentText(QStringLiteral("1#楼"));
    // Drops the requests made while the editor was set up, so that writePaths sees those of the
    // save alone.
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(done.count(), kind < 0 ? 0 : 1);
    QCOMPARE(editor.work().RelationTables, relations);
    // The same single write is expected in the failing row: creation was tried, and the tables are
    // taken back through the workspace and not by a service request.
    QCOMPARE(writePaths(m_double.document()), QStringList {"proj/createProWork"});
    if (kind >= 0) {
        // Kind 0 is sent when tables were made and kind 1 when the work has none.
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ENEditOKSignal(kind));
        const auto work = done.first().at(1).value<YDKProjWorkInfo>();
        QCOMPARE(work.id, createdId);
        QCOMPARE(work.Division, QStringLiteral("地基与基础"));
        QCOMPARE(work.BreakDown, QStringLiteral("钢筋"));
        QCOMPARE(work.create_date.date(), QDate::currentDate());
    } else {
        // The new tables have been deleted, so the work must not keep their ids.
        QVERIFY(editor.work().table_id.isEmpty());
    }
}

// The class is declared in a header, so its moc code is built separately and needs no .moc include
// here.
QTEST_MAIN(tst_ProjWorkEdit)
