// Saving the open construction log: on leaving it, on the minute, seconds after an edit, on the
// worker, and failures said once.
#include "tst_constructionlog.h"

#include "InterfaceDeflates.h"
#include "YDKTableSave.h"

QDate tst_ConstructionLog::addTodayAndAnotherDay()
{
    const QDate today = QDate::currentDate();
    const QDate other = today.addDays(today.day() == 1 ? 1 : -1);
    addLog(todayText(), QStringLiteral("today"));
    addLog(QStringLiteral("%1-%2-%3").arg(other.year()).arg(other.month()).arg(other.day()), QStringLiteral("other"));
    return other;
}

namespace {

// The roads out of the open log that write it on the worker: 返回 and another day.
void addLeavingRoads()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("返回") << "back";
    QTest::newRow("another day") << "day";
}

} // namespace

void tst_ConstructionLog::leavingSavesTheLog_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("edited");
    for (bool edited : {true, false}) {
        const char *what = edited ? "edited" : "unchanged";
        QTest::addRow("返回, %s", what) << "back" << edited;
        QTest::addRow("closing the window, %s", what) << "close" << edited;
        QTest::addRow("the minute's save, %s", what) << "timer" << edited;
    }
}

// The open log goes to its file and the upload queue whenever the user leaves it, and on the
// minute while it holds edits; leaving with 返回 or on the minute keeps the window and its log.
void tst_ConstructionLog::leavingSavesTheLog()
{
    QFETCH(QString, road);
    QFETCH(bool, edited);
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    QCOMPARE(w->saveTimer()->interval(), 60000);
    QVERIFY(w->saveTimer()->isActive());
    YDKExcelWidget *tabs = w->excelWidget();
    QAxWidget *ocx = tabs->getCurrentOcx();
    QVERIFY(ocx);
    const QString path = m_fixture.project->editPath() + QStringLiteral("today.ydk");
    const QString queued = m_fixture.project->cachePath() + QStringLiteral("today.ydk");
    QFile::remove(queued);
    ocx->dynamicCall("SetCellString(int, int, int, QString)", 2, 9, 0, QStringLiteral("离开前写的"));
    tabs->getTabInfoList()[tabs->getCurrentIndex()].modified = edited;
    YDKMessageBoxScript boxes;
    if (road == "back") {
        w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"))->click();
    } else if (road == "close") {
        w->closeAllWidget();
    } else {
        // The minute's timer, shortened; its save has started once its timeout reached the spy,
        // which was connected after the program's own slot.
        QSignalSpy minute(w->saveTimer(), &QTimer::timeout);
        w->saveTimer()->setInterval(20);
        QVERIFY(minute.wait(10000));
    }
    // The minute's save writes on the worker.
    w->waitForBackgroundSaves();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.texts(), QStringList());
    // A timed save writes only what changed; leaving writes the log in any case.
    const bool written = edited || road != "timer";
    QCOMPARE(QFile::exists(queued), written);
    if (written) {
        QByteArray document, config, queuedDocument, queuedConfig;
        QVERIFY(readTableFile(path, document, config));
        QVERIFY(readTableFile(queued, queuedDocument, queuedConfig));
        QCOMPARE(queuedDocument, document);
        YDKHiddenTable saved(m_fixture.project.get(), path);
        QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(),
            QStringLiteral("离开前写的"));
        QVERIFY(!tabs->getTabInfoList().isEmpty() && !tabs->getTabInfoList().first().modified);
    }
    if (road != "close")
        QCOMPARE(tabs->getCurrentOcx(), ocx);
}

// A timed save that fails says so once, not once a minute; leaving tries again.
void tst_ConstructionLog::failedTimedSaveSaidOnce()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    YDKExcelWidget *tabs = w->excelWidget();
    QAxWidget *ocx = tabs->getCurrentOcx();
    tabs->getTabInfoList()[tabs->getCurrentIndex()].modified = true;
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(-1);
    YDKMessageBoxScript boxes;
    w->saveTimer()->setInterval(20);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList {QStringLiteral("表格保存失败")}, 10000);
    // Said once: the timer stops with the failure, so no later round asks again.
    QVERIFY(!w->saveTimer()->isActive());
    static_cast<CellControl *>(ocx->controlObject())->setFailingSaves(0);
    w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"))->click();
    w->waitForBackgroundSaves();
    QVERIFY(QFile::exists(m_fixture.project->cachePath() + QStringLiteral("today.ydk")));
    QVERIFY(w->saveTimer()->isActive());
    QCOMPARE(boxes.texts().size(), 1);
}

// An edit of the open log is saved a few seconds later, on the worker: the interface thread
// only takes the document, well within a frame.
void tst_ConstructionLog::savedSecondsAfterTheLastEdit()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    QTimer *idle = w->idleSaveTimer();
    QCOMPARE(idle->interval(), 2000);
    QVERIFY(idle->isSingleShot());
    QVERIFY(!idle->isActive());
    YDKExcelWidget *tabs = w->excelWidget();
    QAxWidget *ocx = tabs->getCurrentOcx();
    auto *cells = static_cast<CellControl *>(ocx->controlObject());
    const QString queued = m_fixture.project->cachePath() + QStringLiteral("today.ydk");
    QFile::remove(queued);
    YDKMessageBoxScript boxes;
    TimeoutCost cost(idle);
    const int taking = deflateStepsOfTaking(ocx);
    QVERIFY(taking >= 0);
    const int deflatesBefore = interfacedeflates::steps;
    cells->userEdit(2, 9, QStringLiteral("停手后几秒保存"));
    QVERIFY(idle->isActive());
    QVERIFY(tabs->getCurrentTabInfo().modified);
    idle->start(50);
    QTRY_COMPARE_WITH_TIMEOUT(cost.timeouts(), 1, 10000);
    w->waitForBackgroundSaves();
    QVERIFY(QFile::exists(queued));
    for (const QString &path : {queued, QString(m_fixture.project->editPath() + QStringLiteral("today.ydk"))}) {
        YDKHiddenTable saved(m_fixture.project.get(), path);
        QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(),
            QStringLiteral("停手后几秒保存"));
    }
    QVERIFY(!tabs->getCurrentTabInfo().modified);
    qInfo("the save held the interface thread for %.3f ms of processor time", cost.longestMs());
    // The table is the worker's to pack and to write: the interface thread only takes the
    // document (a count, which a busy machine cannot move) and writes no file.
    QCOMPARE(interfacedeflates::steps - deflatesBefore, taking);
    QVERIFY2(cost.mostWritten() < TimeoutCost::NoFileBytes, qPrintable(QString::number(cost.mostWritten())));
    // Nothing changed since: the next countdown writes nothing.
    QFile::remove(queued);
    idle->start(20);
    QTRY_COMPARE_WITH_TIMEOUT(cost.timeouts(), 2, 10000);
    w->waitForBackgroundSaves();
    QVERIFY(!QFile::exists(queued));
    QCOMPARE(boxes.texts(), QStringList());
}

// A write that fails on the worker says so once; the log keeps its edits and later edits ask
// nothing more until the user leaves the log, which saves them.
void tst_ConstructionLog::failedWriteOnTheWorkerSaidOnce()
{
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    YDKExcelWidget *tabs = w->excelWidget();
    auto *cells = static_cast<CellControl *>(tabs->getCurrentOcx()->controlObject());
    // The upload queue's folder cannot take the queue copy: a file stands in its place.
    QString queue = m_fixture.project->cachePath();
    if (queue.endsWith(QLatin1Char('/')))
        queue.chop(1);
    QVERIFY(QDir(queue).removeRecursively());
    {
        QFile blocker(queue);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    YDKMessageBoxScript boxes;
    cells->userEdit(2, 9, QStringLiteral("写不进去"));
    w->idleSaveTimer()->start(20);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(), QStringList {QStringLiteral("表格保存失败")}, 10000);
    QVERIFY(tabs->getCurrentTabInfo().modified);
    QVERIFY(!w->saveTimer()->isActive());
    cells->userEdit(2, 9, QStringLiteral("还是写不进去"));
    QVERIFY(!w->idleSaveTimer()->isActive());
    QVERIFY(!w->saveTimer()->isActive());
    // No countdown runs and no save is under way: a box comes from what is pending now, or never.
    w->waitForBackgroundSaves();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.texts().size(), 1);

    QVERIFY(QFile::remove(queue));
    QVERIFY(QDir().mkpath(queue));
    w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"))->click();
    w->waitForBackgroundSaves();
    QCoreApplication::processEvents();
    YDKHiddenTable saved(m_fixture.project.get(), queue + QStringLiteral("/today.ydk"));
    QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(),
        QStringLiteral("还是写不进去"));
    QVERIFY(w->saveTimer()->isActive());
    QCOMPARE(boxes.texts().size(), 1);
}

void tst_ConstructionLog::leavingWritesOnTheWorker_data()
{
    addLeavingRoads();
}

// Leaving the log with 返回 or for another day writes it on the worker: the interface thread
// only takes the document, packs and writes no file, and the log gives way only once its files
// hold what was typed.
void tst_ConstructionLog::leavingWritesOnTheWorker()
{
    QFETCH(QString, road);
    const QDate other = addTodayAndAnotherDay();
    auto w = makeWindow();
    QVERIFY(showLarge(w.get()));
    auto *cells = static_cast<CellControl *>(w->excelWidget()->getCurrentOcx()->controlObject());
    const QString path = m_fixture.project->editPath() + QStringLiteral("today.ydk");
    const QString queued = m_fixture.project->cachePath() + QStringLiteral("today.ydk");
    QFile::remove(queued);
    YDKMessageBoxScript boxes;
    QSignalSpy hide(m_mainWindow.get(), &FakeMainWindow::hideConstructLogWnd);
    const int taking = deflateStepsOfTaking(w->excelWidget()->getCurrentOcx());
    QVERIFY(taking >= 0);
    const int deflatesBefore = interfacedeflates::steps;
    cells->userEdit(2, 9, QStringLiteral("离开时写的"));
    std::unique_ptr<EventCost> cost;
    if (road == "back") {
        auto *back = w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"));
        cost = std::make_unique<EventCost>(back, QEvent::MouseButtonRelease);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(hide.count(), 1, 10000);
    } else {
        auto *days = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
        const QPoint at = days->visualRect(days->model()->index((other.day() - 1) / 4, (other.day() - 1) % 4)).center();
        cost = std::make_unique<EventCost>(days->viewport(), QEvent::MouseButtonDblClick);
        // As the platform sends it: through the window, to the day's cell over the table.
        QWindow *window = w->windowHandle();
        const QPoint inWindow = window->mapFromGlobal(days->viewport()->mapToGlobal(at));
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
        QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
        QTRY_COMPARE_WITH_TIMEOUT(
            w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("other.ydk"), 10000);
    }
    for (const QString &file : {path, queued}) {
        YDKHiddenTable saved(m_fixture.project.get(), file);
        QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(),
            QStringLiteral("离开时写的"));
    }
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(cost->events(), 1);
    qInfo("leaving held the interface thread for %.3f ms of processor time, %lld bytes written", cost->longestMs(),
        cost->mostWritten());
    QCOMPARE(interfacedeflates::steps - deflatesBefore, taking);
    QVERIFY2(cost->mostWritten() < TimeoutCost::NoFileBytes, qPrintable(QString::number(cost->mostWritten())));
}

void tst_ConstructionLog::editWhileLeavingIsKept_data()
{
    addLeavingRoads();
    QTest::newRow("closing the window") << "close";
}

// An edit made while the worker writes the log being left is not in the worker's document: the
// log is saved once more before it gives way, and nothing typed is lost.
void tst_ConstructionLog::editWhileLeavingIsKept()
{
    QFETCH(QString, road);
    const QDate other = addTodayAndAnotherDay();
    auto w = makeWindow();
    auto *cells = static_cast<CellControl *>(w->excelWidget()->getCurrentOcx()->controlObject());
    YDKMessageBoxScript boxes;
    QSignalSpy hide(m_mainWindow.get(), &FakeMainWindow::hideConstructLogWnd);
    QSignalSpy closed(w.get(), &YDKConstructionLogDlg::closeWidget);
    cells->userEdit(2, 9, QStringLiteral("第一次"));
    // The worker waits for the table copies lock while the user types again.
    QSemaphore held, release;
    std::thread holder([&] {
        QMutexLocker copies(&tableCopiesMutex());
        held.release();
        release.acquire();
    });
    held.acquire();
    if (road == "back")
        w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"))->click();
    else if (road == "day")
        w->dateTabelItemDoubleClicked((other.day() - 1) / 4, (other.day() - 1) % 4);
    else
        w->closeAllWidget();
    cells->userEdit(2, 9, QStringLiteral("第二次"));
    release.release();
    holder.join();
    if (road == "back")
        QTRY_COMPARE_WITH_TIMEOUT(hide.count(), 1, 10000);
    else if (road == "day")
        QTRY_COMPARE_WITH_TIMEOUT(
            w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("other.ydk"), 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
    for (const QString file : {m_fixture.project->editPath() + QStringLiteral("today.ydk"),
             m_fixture.project->cachePath() + QStringLiteral("today.ydk")}) {
        YDKHiddenTable saved(m_fixture.project.get(), file);
        QCOMPARE(
            saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(), QStringLiteral("第二次"));
    }
    QCOMPARE(boxes.texts(), QStringList());
}

void tst_ConstructionLog::typedTextSavedWithTheEditorOpen_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    const QString text = QStringLiteral("二层梁钢筋绑扎完毕 ok");
    QTest::newRow("seconds after the last key") << "idle" << text << text;
    QTest::newRow("the minute's save") << "minute" << text << text;
    // A formula waits for the commit's handlers, which may refuse it: the cell keeps its text.
    QTest::newRow("a formula typed") << "idle" << QStringLiteral("=1+2") << QStringLiteral("原有内容");
}

// A text typed into a cell and left there (no Return, the cell not left) is in the timed saves
// as the cell's value, read back from the files; the save takes it without closing the editor,
// moving its cursor, dropping its selection or the input method's uncommitted text, and the
// typing goes on from there. Esc afterwards takes the text out of the next save again.
void tst_ConstructionLog::typedTextSavedWithTheEditorOpen()
{
    QFETCH(QString, save);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    QVERIFY(showLarge(w.get()));
    QAxWidget *ocx = w->excelWidget()->getCurrentOcx();
    auto *cells = static_cast<CellControl *>(ocx->controlObject());
    auto *view = static_cast<CellView *>(cells->view());
    const QString path = m_fixture.project->editPath() + QStringLiteral("today.ydk");
    const QString queued = m_fixture.project->cachePath() + QStringLiteral("today.ydk");
    // A save on the worker moves the queue's copy aside while it writes the new one: a look in
    // between finds no table, and the poll looks again.
    auto fileText = [this](const QString &file) {
        try {
            YDKHiddenTable table(m_fixture.project.get(), file);
            return table.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString();
        } catch (const YDKException &e) {
            return QStringLiteral("<no table: %1>").arg(e.message());
        }
    };
    YDKMessageBoxScript boxes;
    // The cell's own text, saved; the queue's copy then goes, so only a later save brings it.
    const QString old = QStringLiteral("原有内容");
    cells->userEdit(2, 9, old);
    w->idleSaveTimer()->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(queued), 10000);
    w->waitForBackgroundSaves();
    QVERIFY(QFile::remove(queued));
    w->idleSaveTimer()->setInterval(YDKConstructionLogDlg::IdleSaveMs);

    // Typed as a person types: a click on the cell, a key opens the editor, the text comes as
    // the input method commits it; Home and Shift+End select it.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(2, 9).center());
    QTest::keyClick(view, Qt::Key_X);
    QPlainTextEdit *editor = view->editor();
    QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible() && editor->hasFocus(), 10000);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(editor, &commit);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    QVERIFY(cells->editorOpen());
    QCOMPARE(cells->editorText(), typed);
    const QTextCursor before = editor->textCursor();
    QCOMPARE(before.selectedText(), typed);
    const int undoDepth = cells->undoDepth();

    if (save == "minute") {
        w->idleSaveTimer()->stop();
        w->saveTimer()->start(50);
    }
    // Soon after the last key: the idle save waits 2 s (its timer's interval is checked above),
    // then the worker writes; five times that on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(queued), 10000);
    const qint64 savedAfter = sinceLastKey.elapsed();
    w->waitForBackgroundSaves();
    qInfo("saved %lld ms after the last key", savedAfter);
    QCOMPARE(fileText(queued), saved);
    QCOMPARE(fileText(path), saved);
    w->saveTimer()->stop();

    // The editor as the user left it: open, the same text, cursor and selection; the cell
    // itself not yet committed.
    auto editorAsLeft = [&](const QTextCursor &cursor) {
        QVERIFY(cells->editorOpen());
        QVERIFY(editor->isVisible() && editor->hasFocus());
        QCOMPARE(cells->editorText(), editor->toPlainText());
        QCOMPARE(editor->textCursor().position(), cursor.position());
        QCOMPARE(editor->textCursor().anchor(), cursor.anchor());
        QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(), old);
        QCOMPARE(cells->undoDepth(), undoDepth);
    };
    editorAsLeft(before);
    QCOMPARE(editor->toPlainText(), typed);
    if (QTest::currentTestFailed())
        return;

    // An input method's text not yet committed is no text of the cell: the save leaves it out,
    // and leaves it where it is.
    QTest::keyClick(editor, Qt::Key_End);
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(editor, &preedit);
    const QTextCursor typing = editor->textCursor();
    QSignalSpy idle(w->idleSaveTimer(), &QTimer::timeout);
    w->idleSaveTimer()->start(20);
    QVERIFY(idle.wait(10000));
    w->waitForBackgroundSaves();
    QCOMPARE(fileText(queued), saved);
    editorAsLeft(typing);
    QCOMPARE(editor->textCursor().block().layout()->preeditAreaText(), QStringLiteral("zhong"));
    if (QTest::currentTestFailed())
        return;

    // Typing goes on where it was: the input method commits, two more keys; the next save has it.
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(editor, &done);
    QTest::keyClicks(editor, QStringLiteral("!!"));
    const QString more = typed + QStringLiteral("中!!");
    QCOMPARE(cells->editorText(), more);
    QVERIFY(w->idleSaveTimer()->isActive());
    w->idleSaveTimer()->start(20);
    const QString savedMore = more.startsWith(QLatin1Char('=')) ? old : more;
    QTRY_COMPARE_WITH_TIMEOUT(fileText(queued), savedMore, 10000);
    w->waitForBackgroundSaves();

    // Esc: the cell keeps what it held, and so does the next save.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!cells->editorOpen());
    QVERIFY(w->idleSaveTimer()->isActive());
    w->idleSaveTimer()->start(20);
    QTRY_COMPARE_WITH_TIMEOUT(fileText(queued), old, 10000);
    w->waitForBackgroundSaves();
    QCOMPARE(fileText(path), old);
    QCOMPARE(boxes.texts(), QStringList());
}

void tst_ConstructionLog::typedOverCellTakenBack_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("keys"); // after a click on the cell: "type", "type Tab" or "Delete"
    QTest::newRow("a label typed over, Enter") << QPoint(1, 10) << "type";
    QTest::newRow("a label typed over, Tab") << QPoint(1, 11) << "type Tab";
    QTest::newRow("a label cleared") << QPoint(1, 9) << "Delete";
    QTest::newRow("the project's name typed over") << QPoint(7, 2) << "type Tab";
    QTest::newRow("a blank filled") << QPoint(2, 9) << "type";
}

// Whatever the user types over in the log window, Ctrl+Z takes back, as in every table.
void tst_ConstructionLog::typedOverCellTakenBack()
{
    QFETCH(QPoint, cell);
    QFETCH(QString, keys);
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-08.ydk"), m_document, m_config));
    // The log asks for its weather: a store of this test answers, with none.
    WeatherStore weather;
    weather.install(m_double.document(), m_double.weather());
    addLog(todayText(), QStringLiteral("today"));
    auto w = makeWindow();
    QVERIFY(showLarge(w.get()));
    QAxWidget *ocx = w->excelWidget()->getCurrentOcx();
    QVERIFY(ocx);
    auto *cells = static_cast<CellControl *>(ocx->controlObject());
    auto *view = static_cast<CellView *>(cells->view());
    auto text
        = [ocx, cell] { return ocx->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), 0).toString(); };
    const QString was = text();
    YDKMessageBoxScript boxes;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(cell.x(), cell.y()).center());
    auto keyTarget = [view] { return QApplication::focusWidget() ? QApplication::focusWidget() : view; };
    if (keys.startsWith(QLatin1String("type"))) {
        for (const char ch : {'9', '9'})
            QTest::keyClick(keyTarget(), ch);
        if (keys.endsWith(QLatin1String("Tab")))
            QTest::keyClick(keyTarget(), Qt::Key_Tab);
        else
            QTest::keyClick(keyTarget(), Qt::Key_Return);
        QCOMPARE(text(), QStringLiteral("99"));
    } else {
        QTest::keyClick(keyTarget(), Qt::Key_Delete);
        QCOMPARE(text(), QString());
    }
    QTest::keyClick(keyTarget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(), was);
}
