/*
 * Drives the work editor, mostly over works that exist already, and checks what an action leaves
 * behind: message boxes, the table actions in the workspace log, the write requests that reached
 * the service double, and the editor's signals. The _data methods list rows; the test of the same
 * name fetches them, builds a project and an editor, changes something, then saves, deletes or
 * copies. Replies have to be set before the action, and tests that compare requests first clear
 * the recorded calls, or those made on opening would count. Tests that go through openStoredWork
 * also compare the record the store holds afterwards.
 */
#include "tst_projworkedit.h"

// Rows for saveExistingWork: a set of edits and the traces one save has to leave. The number in a
// row's name groups the cases by what happened to the ticked templates: 0 and 1 no change, 2 no
// old one left, 3 removals, 4 additions, 5 both.
void tst_ProjWorkEdit::saveExistingWork_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QString>("position");
    // Workspace log in the order of the actions; "conSite tA|2#楼" names the table and its new
    // position.
    QTest::addColumn<QStringList>("topics");
    // The work's table_id after the save: ids joined by commas, or the text "null" once no table
    // is left.
    QTest::addColumn<QString>("tableIds");
    // ENEditOKSignal values as numbers, in the order sent. In these rows a save that writes gives
    // 4 and then 2, an untouched work gives 2 alone.
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("requests"); // paths after the division tree
    // The table_id the work has when it is opened; "null" is a work without tables.
    QTest::addColumn<QString>("startIds");

    // The work starts with the templates tplA and tplB ticked, tables tA and tB (unless the row
    // says otherwise), at "1#楼".
    QTest::newRow("0 nothing changed") << QStringList() << QStringList() << "1#楼" << QStringList() << "tA,tB"
                                       << QStringList {"2"} << QStringList() << "tA,tB";
    // A new position costs one rename request per table, two for tA and tB, and one update of the
    // work. The group of tables stays as it was, so no relations are sent.
    QTest::newRow("1 position only") << QStringList() << QStringList() << "2#楼"
                                     << QStringList {"conSite tA|2#楼", "conSite tB|2#楼"} << "tA,tB"
                                     << QStringList {"4", "2"}
                                     << QStringList {"table/editTableName", "table/editTableName", "proj/updateProWork"}
                                     << "tA,tB";
    // Both tables are deleted and table_id turns into "null". No relations request is expected, as
    // no table remains to relate.
    QTest::newRow("2 all unticked") << QStringList {"钢筋安装检验批", "模板安装检验批"} << QStringList() << "1#楼"
                                    << QStringList {"delWork tA", "delWork tB"} << "null" << QStringList {"4", "2"}
                                    << QStringList {"proj/updateProWork"} << "tA,tB";
    // The old tables go before the new one is made, and n1 takes their place alone. Unlike the
    // rows that keep an old table, this one expects "closed", no close of tA and no relations
    // request.
    QTest::newRow("2 swapped for another")
        << QStringList {"钢筋安装检验批", "模板安装检验批"} << QStringList {"钢筋加工检验批"} << "1#楼"
        << QStringList {"delWork tA", "delWork tB", "newExcel 1#楼|tplC||closed"} << "n1" << QStringList {"4", "2"}
        << QStringList {"proj/updateProWork"} << "tA,tB";
    // Removal comes before renaming: tB is deleted, the relations are saved, and tA alone is
    // renamed, so there is one table/editTableName instead of two.
    QTest::newRow("3 removed, renamed") << QStringList {"模板安装检验批"} << QStringList() << "2#楼"
                                        << QStringList {"delWork tB", "conSite tA|2#楼"} << "tA"
                                        << QStringList {"4", "2"}
                                        << QStringList {"table/saveTableRelationsUsr", "table/editTableName",
                                               "proj/updateProWork"}
                                        << "tA,tB";
    // The new id is appended, so "tA,tB" becomes "tA,tB,n1". With the new table open, tA, the
    // first of the old ones, is closed.
    QTest::newRow("4 added") << QStringList() << QStringList {"钢筋加工检验批"} << "1#楼"
                             << QStringList {"newExcel 1#楼|tplC||open", "close tA"} << "tA,tB,n1"
                             << QStringList {"4", "2"}
                             << QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"} << "tA,tB";
    // The new table is made at 3#楼 straight away and needs no rename; tA and tB account for the
    // two table/editTableName requests.
    QTest::newRow("4 added, old ones renamed")
        << QStringList() << QStringList {"钢筋加工检验批"} << "3#楼"
        << QStringList {"newExcel 3#楼|tplC||open", "close tA", "conSite tA|3#楼", "conSite tB|3#楼"} << "tA,tB,n1"
        << QStringList {"4", "2"}
        << QStringList {"table/saveTableRelationsUsr", "table/editTableName", "table/editTableName",
               "proj/updateProWork"}
        << "tA,tB";
    // Removing and adding in one save sends the relations twice, followed by a single update. tB
    // goes and n1 is appended, which gives "tA,n1".
    QTest::newRow("5 added and removed") << QStringList {"模板安装检验批"} << QStringList {"钢筋加工检验批"} << "1#楼"
                                         << QStringList {"delWork tB", "newExcel 1#楼|tplC||open", "close tA"}
                                         << "tA,n1" << QStringList {"4", "2"}
                                         << QStringList {"table/saveTableRelationsUsr", "table/saveTableRelationsUsr",
                                                "proj/updateProWork"}
                                         << "tA,tB";
    // The templates are ticked although table_id is "null": there is nothing to rename and the
    // update goes out alone.
    QTest::newRow("1 position only, no tables")
        << QStringList() << QStringList() << "2#楼" << QStringList() << "null" << QStringList {"4", "2"}
        << QStringList {"proj/updateProWork"} << "null";
    // The placeholder is no table: the new ones are related among themselves, nothing is closed.
    QTest::newRow("4 added to a work without tables")
        << QStringList() << QStringList {"钢筋加工检验批"} << "1#楼" << QStringList {"newExcel 1#楼|tplC||open"} << "n1"
        << QStringList {"4", "2"} << QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"} << "null";
}

// Builds the work w1, 2024-03-05 to 2024-03-09 at 1#楼. Just the table ids vary; tplA and tplB stay
// ticked even when tableIds is "null", which gives the rows without tables a work that has
// templates and no tables.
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

// Puts one work on both sides: a record in the store and a shown editor. The caller owns the
// editor and has to check for null, which comes back when the window is not exposed within 10
// seconds. The stored record may differ from the work on purpose, so that what an update writes
// can be told from what was there before.
std::unique_ptr<YDKProjWorkEdit> tst_ProjWorkEdit::openStoredWork(
    YDKProject *project, DocumentStore::Work stored, const YDKProjWorkInfo &work)
{
    // The service keeps the work and answers its update itself.
    m_store->install(m_double.document());
    // Id and project are overwritten, whatever the caller set, so that the record and the editor
    // speak of the same work.
    stored.id = work.id;
    stored.projectId = QStringLiteral("p1");
    m_store->addWork(stored);
    auto editor = std::make_unique<YDKProjWorkEdit>(project, work);
    editor->show();
    if (!QTest::qWaitForWindowExposed(editor.get(), 10000))
        return nullptr;
    // Forgets the requests made while opening, which leaves the callers with those that follow the
    // click on 确定.
    m_double.document().clearCalls();
    return editor;
}

// Changes the ticked templates, removals first; tickReference serves both directions. For an added
// template its node in the template tree is checked before its reference is ticked. Just the first
// entry of tick is used, and an empty list skips that part.
void tst_ProjWorkEdit::changeReferences(YDKProjWorkEdit &editor, const QStringList &untick, const QStringList &tick)
{
    for (const QString &text : untick)
        tickReference(editor, text);
    if (!tick.isEmpty()) {
        QList<QTreeWidgetItem *> found
            = editor.templateTree()->findItems(tick.first(), Qt::MatchExactly | Qt::MatchRecursive);
        // The text has to name one node in the whole tree: with two, first() might be the wrong
        // one, and with none it has nothing to return.
        QCOMPARE(found.size(), 1);
        found.first()->setCheckState(0, Qt::Checked);
        tickReference(editor, tick.first());
    }
}

// Both rows change the group of tables and leave some to relate. A save that leaves no table sends
// no relations, so there would be nothing to refuse.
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
    // From here on saving relations fails, while the update of the work is still accepted.
    m_double.document().setRawReply(QString(kApi) + "table/saveTableRelationsUsr", "500");
    auto fixture = makeWorkProject({kNational});
    YDKProjWorkEdit editor(fixture->project.get(), existingWork(QStringLiteral("tA,tB")));
    changeReferences(editor, untick, tick);
    // This is the stored position, so no rename request joins the ones compared below.
    editor.positionBox()->setCurrentText(QStringLiteral("1#楼"));
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    // One box for the refused relations, and the save goes on: the update follows, the new
    // table_id stays, and two signals are sent as for a save without trouble.
    QCOMPARE(m_boxes->texts(), QStringList(QStringLiteral("表格关联关系保存失败,请检查网络后重试")));
    QCOMPARE(writePaths(m_double.document()), (QStringList {"table/saveTableRelationsUsr", "proj/updateProWork"}));
    QCOMPARE(editor.work().table_id, tableIds);
    QCOMPARE(done.count(), 2);
}

// Runs one row: open, change references and position, save, compare the traces. The editor is not
// shown; doCreateTableAndUpload is called directly in place of a click on 确定.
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
    // Drops the requests made while the editor was built and changed, so writePaths sees those of
    // the save.
    m_double.document().clearCalls();
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(editor.work().table_id, tableIds);
    QStringList emitted;
    // The signal's first argument is its kind. Collected as numbers, the kinds are compared as one
    // list, which checks count and order together.
    for (const QList<QVariant> &args : done)
        emitted << QString::number(args.at(0).value<ENEditOKSignal>());
    QCOMPARE(emitted, kinds);
    QCOMPARE(writePaths(m_double.document()), requests);
    QVERIFY(m_boxes->texts().isEmpty());
    // Holds for the rows that rename tA, such as "1 position only" with "conSite tA|2#楼". The tree
    // node must then carry the new position as its text and under both roles, or its readers would
    // disagree on the name.
    if (topics.contains(QStringLiteral("conSite tA|") + position)) {
        const QTreeWidgetItem *renamed = fixture->items.value("tA");
        QCOMPARE(renamed->text(0), position);
        QCOMPARE(renamed->data(0, TableNameRole).toString(), position);
        // What the copy dialog and the tree's search read as the node's name.
        QCOMPARE(renamed->data(0, NodeNameRole).toString(), position);
    }
}

// An empty start or end leaves that field untouched, and an empty box text means that the save has
// to go through.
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
    // The end stays 2024-03-09: changing one date must not touch the other.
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
    // No year has a month 13. The message quotes the text as typed, and both stored dates stay.
    QTest::newRow("impossible end") << ""
                                    << "2025-13-45"
                                    << "结束时间“2025-13-45”不是有效的日期，请重新输入"
                                    << "2024-03-05"
                                    << "2024-03-09";
    // 2024 is a leap year, yet its February ends on the 29th, so the 30th is refused.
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
    // The stored tableId is left unset on purpose. After a save the store must hold "tA,tB", which
    // came with the update; after a refusal it is still empty.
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
        // The click gives the field the focus and Ctrl+A selects the old date, so the typed text
        // replaces it instead of being added to it.
        QTest::mouseClick(typed.first, Qt::LeftButton, {}, QPoint(10, typed.first->height() / 2));
        QTest::keyClick(typed.first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed.first, typed.second);
        // The field shows the text unconverted: "2024-3-12" stays as typed until 确定 reads it.
        QCOMPARE(typed.first->text(), typed.second);
    }
    QPushButton *ok = shownOkButton(editor);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(m_boxes->texts(), box.isEmpty() ? QStringList() : QStringList {box});
    // Either one update of the work and no table request, or no write at all.
    QCOMPARE(writePaths(m_double.document()), box.isEmpty() ? QStringList {"proj/updateProWork"} : QStringList());
    QCOMPARE(m_workspace->log, QStringList());
    // A save sends two signals. A refusal sends none, which is how the test sees that the dialog
    // has not finished.
    QCOMPARE(done.count(), box.isEmpty() ? 2 : 0);
    QCOMPARE(m_store->works().size(), 1);
    // Takes the first ten characters, "2024-03-05" of "2024-03-05 08:00:00", so the time of day is
    // left open.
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
    // The stored record starts without division, dates or tables, so the values compared at the
    // end are those the update brought.
    const std::unique_ptr<YDKProjWorkEdit> opened = openStoredWork(fixture->project.get(), {});
    QVERIFY(opened);
    YDKProjWorkEdit &editor = *opened;
    const QModelIndex custom = divisionIndex(editor, QStringLiteral("自定义"), QString());
    QVERIFY(custom.isValid());
    // The click goes to the viewport because an item view receives its mouse events there, and
    // visualRect is given in the viewport's coordinates.
    QTest::mouseClick(
        editor.divisionView()->viewport(), Qt::LeftButton, {}, editor.divisionView()->visualRect(custom).center());
    // Choosing the division must already have switched the sub-item; otherwise the old 钢筋 could
    // still be what is saved.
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

// Works with gaps and unusual values that an editor might fill in or tidy up on opening. A row
// fails if such a repair is taken for a change by the user.
void tst_ProjWorkEdit::unchangedWorkSendsNothing_data()
{
    QTest::addColumn<QString>("division");
    QTest::addColumn<QString>("subDivision");
    QTest::addColumn<QString>("breakDown");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");

    // Start and end have different times of day, 08:00 and 17:30, so a time cut off or stamped
    // anew would show in the stored text.
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    const QDateTime end(QDate(2024, 3, 9), QTime(17, 30));
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QString custom = QStringLiteral("自定义");
    QTest::newRow("all set") << "地基与基础"
                             << "土方"
                             << "钢筋" << start << end;
    QTest::newRow("no sub-item") << "地基与基础"
                                 << "土方"
                                 << "" << start << end;
    QTest::newRow("no sub-division") << "地基与基础"
                                     << ""
                                     << "" << start << end;
    QTest::newRow("no division") << ""
                                 << ""
                                 << "" << start << end;
    // Here the word null itself stands in the record, unlike the empty text of the row above, and
    // has to survive letter for letter; the next row does the same in capitals.
    QTest::newRow("division null") << "null"
                                   << ""
                                   << "" << start << end;
    QTest::newRow("division NULL") << "NULL"
                                   << "土方"
                                   << "钢筋" << start << end;
    QTest::newRow("custom division") << custom << custom << custom << start << end;
    QTest::newRow("custom division only") << custom << ""
                                          << "" << start << end;
    QTest::newRow("dates at midnight") << "地基与基础"
                                       << "土方"
                                       << "钢筋" << midnight << midnight;
    // Combines the missing division with times of 00:00; addDays(3) makes the end 2024-03-08.
    QTest::newRow("no division, dates at midnight") << ""
                                                    << ""
                                                    << "" << midnight << midnight.addDays(3);
    QTest::newRow("one day") << "地基与基础"
                             << "土方"
                             << "钢筋" << start << start;
}

// An existing work opened and 确定 clicked without a change, whatever it holds: nothing is sent,
// the service keeps the work as it was (no division written, no time of day stamped).
void tst_ProjWorkEdit::unchangedWorkSendsNothing()
{
    QFETCH(QString, division);
    QFETCH(QString, subDivision);
    QFETCH(QString, breakDown);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    setSavedStandard(1);
    // The row's values go into the editor's record here and into the stored one below, so a
    // difference found later was made by the editor.
    YDKProjWorkInfo work = existingWork(QStringLiteral("tA,tB"));
    work.Division = division;
    work.SubDivision = subDivision;
    work.BreakDown = breakDown;
    work.create_date = start;
    work.end_date = end;
    // The store holds dates as text; formatting the row's values this way lets the comparison
    // cover the seconds too.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    DocumentStore::Work stored;
    stored.division = division;
    stored.subDivision = subDivision;
    stored.breakDown = breakDown;
    stored.workPosition = work.WorkPosition;
    stored.createDate = start.toString(format);
    stored.endDate = end.toString(format);
    stored.tableId = work.table_id;
    auto fixture = makeWorkProject({kNational});
    const std::unique_ptr<YDKProjWorkEdit> opened = openStoredWork(fixture->project.get(), stored, work);
    QVERIFY(opened);
    YDKProjWorkEdit &editor = *opened;
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    QPushButton *ok = shownOkButton(editor);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(writePaths(m_double.document()), QStringList());
    QCOMPARE(m_workspace->log, QStringList());
    QCOMPARE(m_store->works().size(), 1);
    const DocumentStore::Work &kept = m_store->works().first();
    // Compares whole date texts, unlike the tests of changed dates, because a new time of day
    // would be a change as well.
    QCOMPARE(QStringList({kept.division, kept.subDivision, kept.breakDown, kept.createDate, kept.endDate}),
        QStringList({division, subDivision, breakDown, stored.createDate, stored.endDate}));
    // One signal, where a save that writes sends two.
    QCOMPARE(done.count(), 1);
}

// Checks the way back when a save fails late. The work has the table tA; the save adds tplC and
// moves to 2#楼, while the service refuses both rename and update. The new table is made first, so
// n1 exists when the update fails and has to be deleted, whereas tA must stay.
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
    // tplC is not among the work's own templates, so it is checked in the tree before its
    // reference is ticked, as in changeReferences.
    found.first()->setCheckState(0, Qt::Checked);
    tickReference(editor, QStringLiteral("钢筋加工检验批"));
    editor.positionBox()->setCurrentText(QStringLiteral("2#楼"));
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);

    editor.doCreateTableAndUpload();

    // The rename failed and the update was refused: the table made by this save goes again.
    QCOMPARE(m_boxes->texts(), (QStringList {"修改名称失败", "编辑作业接口失败"}));
    // There is no conSite entry for tA: the workspace is not told of a name the service refused.
    QCOMPARE(m_workspace->log, (QStringList {"newExcel 2#楼|tplC||open", "close tA", "delWork n1"}));
    QCOMPARE(done.count(), 1);
    // The one signal is ClosedUnchanged, so a listener does not take over an update the service
    // refused.
    QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ClosedUnchanged);
}

void tst_ProjWorkEdit::deleteWork_data()
{
    QTest::addColumn<QString>("tableIds");
    // What the scripted question box returns: 1024 in the rows that confirm, 4194304 in the one
    // that declines.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("serviceOk");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<bool>("deleted");

    // The empty entry between the commas of "tA,,tB" names no table, so two tables are deleted and
    // not three.
    QTest::newRow("confirmed") << "tA,,tB" << 1024 << true << QStringList {"存在参考表格,是否删除?"}
                               << QStringList {"delWork tA", "delWork tB"} << true;
    QTest::newRow("declined") << "tA" << 4194304 << true << QStringList {"存在参考表格,是否删除?"} << QStringList()
                              << false;
    // The log stays empty after a refusal: the tables may go only once the service has deleted the
    // work.
    QTest::newRow("service refuses") << "tA" << 1024 << false << QStringList {"存在参考表格,是否删除?", "删除失败"}
                                     << QStringList() << false;
    // Without table ids no question is asked, and the scripted answer goes unused.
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
    // Second answer, for the failure box of the row "service refuses".
    m_boxes->addAnswer(0);
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    editor.doDelWork();
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(m_workspace->log, topics);
    // A signal means that the work is gone, so declined and refused deletions send none.
    QCOMPARE(done.count(), deleted ? 1 : 0);
    if (deleted)
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), WorkDeleted);
}

// createdId is the id the service gives the copy; an empty one stands for a failed creation. The
// work has two templates, which is why a single newExcel entry leads to the two ids n1 and n2.
void tst_ProjWorkEdit::copyWork_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("createdId");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("kind"); // -1: no signal

    QTest::newRow("copied") << "7#楼"
                            << "w9" << QStringList {"newExcel 7#楼|tplA|formB|closed"} << QStringList() << 0;
    // The tables are made before the work, so when creating the work fails both have to be deleted
    // again.
    QTest::newRow("create fails") << "7#楼"
                                  << "" << QStringList {"newExcel 7#楼|tplA|formB|closed", "delWork n1", "delWork n2"}
                                  << QStringList {"创建作业失败"} << -1;
    // An empty position is refused before a table is made or a signal sent.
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
    // formB comes first here although the log names tplA first; the copy must keep the order of
    // the work.
    work.RelationTables = QStringList {"formB", "tplA"};
    work.table_id = QStringLiteral("tA,tB");
    YDKProjWorkEdit editor(fixture->project.get(), work);
    QSignalSpy done(&editor, &YDKProjWorkEdit::signalOkByNewExcel);
    // The copy dialog runs modally: fill it in and confirm from inside its loop.
    QTimer::singleShot(0, &editor, [&] {
        QVERIFY(editor.copyPositionEdit());
        editor.copyPositionEdit()->setText(position);
        // The button is found by its text among the children of the widget that holds the edit. If
        // the text changed, nothing would confirm the dialog.
        for (QPushButton *button : editor.copyPositionEdit()->parentWidget()->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("确定"))
                button->click();
        }
    });
    // Blocks in the dialog's loop, so the timer above has to be set before this call.
    editor.doShowCopyWorkWidget();
    QCOMPARE(m_workspace->log, topics);
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(done.count(), kind < 0 ? 0 : 1);
    if (kind >= 0) {
        QCOMPARE(done.first().at(0).value<ENEditOKSignal>(), ENEditOKSignal(kind));
        // The second argument is the copy: a new id and new table ids, with the templates and the
        // start date of the source.
        const auto copy = done.first().at(1).value<YDKProjWorkInfo>();
        QCOMPARE(copy.id, createdId);
        QCOMPARE(copy.RelationTables, (QStringList {"formB", "tplA"}));
        QCOMPARE(copy.table_id, QStringLiteral("n1,n2"));
        QCOMPARE(copy.create_date.date(), QDate(2024, 3, 5));
    }
}

// Finishing the position needs a sub-item. The first editor is opened without a work and has the
// custom one, so no box appears. The second gets an empty record and so has no sub-item: it shows
// a box and takes the position out again.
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
    // The entry added above is removed from the list, not just left unselected.
    QCOMPARE(edited.positionBox()->count(), 0);
}
