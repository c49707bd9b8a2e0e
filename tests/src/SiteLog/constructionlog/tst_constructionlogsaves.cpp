// Saving the open construction log: on leaving it, on the minute, seconds after an edit, on the
// worker, and failures said once.
#include "tst_constructionlog.h"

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
        w->saveTimer()->setInterval(20);
        QTest::qWait(200);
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
    QTest::qWait(300);
    QCOMPARE(boxes.texts(), QStringList {QStringLiteral("表格保存失败")});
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
    cells->userEdit(2, 9, QStringLiteral("停手后几秒保存"));
    QVERIFY(idle->isActive());
    QVERIFY(tabs->getCurrentTabInfo().modified);
    idle->start(50);
    QTRY_COMPARE(cost.timeouts(), 1);
    w->waitForBackgroundSaves();
    QVERIFY(QFile::exists(queued));
    for (const QString &path : {queued, QString(m_fixture.project->editPath() + QStringLiteral("today.ydk"))}) {
        YDKHiddenTable saved(m_fixture.project.get(), path);
        QCOMPARE(saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(),
            QStringLiteral("停手后几秒保存"));
    }
    QVERIFY(!tabs->getCurrentTabInfo().modified);
    qInfo("the save held the interface thread for %.3f ms of processor time", cost.longestMs());
    QVERIFY2(cost.longestMs() < 8, qPrintable(QString::number(cost.longestMs())));
    // The files are the worker's to write: the interface thread writes none.
    QVERIFY2(cost.mostWritten() < TimeoutCost::NoFileBytes, qPrintable(QString::number(cost.mostWritten())));
    // Nothing changed since: the next countdown writes nothing.
    QFile::remove(queued);
    idle->start(20);
    QTRY_COMPARE(cost.timeouts(), 2);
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
    QTRY_COMPARE(boxes.texts(), QStringList {QStringLiteral("表格保存失败")});
    QVERIFY(tabs->getCurrentTabInfo().modified);
    QVERIFY(!w->saveTimer()->isActive());
    cells->userEdit(2, 9, QStringLiteral("还是写不进去"));
    QVERIFY(!w->idleSaveTimer()->isActive());
    QTest::qWait(100);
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

// Leaving the log with 返回 or for another day writes it on the worker: the click holds the
// interface thread well within a frame and writes no file there, and the log gives way only
// once its files hold what was typed.
void tst_ConstructionLog::leavingWritesOnTheWorker()
{
    QFETCH(QString, road);
    const QDate other = addTodayAndAnotherDay();
    auto w = makeWindow();
    w->resize(1200, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *cells = static_cast<CellControl *>(w->excelWidget()->getCurrentOcx()->controlObject());
    const QString path = m_fixture.project->editPath() + QStringLiteral("today.ydk");
    const QString queued = m_fixture.project->cachePath() + QStringLiteral("today.ydk");
    QFile::remove(queued);
    YDKMessageBoxScript boxes;
    QSignalSpy hide(m_mainWindow.get(), &FakeMainWindow::hideConstructLogWnd);
    cells->userEdit(2, 9, QStringLiteral("离开时写的"));
    std::unique_ptr<EventCost> cost;
    if (road == "back") {
        auto *back = w->findChild<QPushButton *>(QStringLiteral("backMainPushButton"));
        cost = std::make_unique<EventCost>(back, QEvent::MouseButtonRelease);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(hide.count(), 1);
    } else {
        auto *days = w->findChild<QTableWidget *>(QStringLiteral("dateTableWidget"));
        const QPoint at = days->visualRect(days->model()->index((other.day() - 1) / 4, (other.day() - 1) % 4)).center();
        cost = std::make_unique<EventCost>(days->viewport(), QEvent::MouseButtonDblClick);
        // As the platform sends it: through the window, to the day's cell over the table.
        QWindow *window = w->windowHandle();
        const QPoint inWindow = window->mapFromGlobal(days->viewport()->mapToGlobal(at));
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
        QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
        QTRY_COMPARE(
            w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("other.ydk"));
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
    QVERIFY2(cost->longestMs() < 8, qPrintable(QString::number(cost->longestMs())));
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
        QTRY_COMPARE(hide.count(), 1);
    else if (road == "day")
        QTRY_COMPARE(
            w->excelWidget()->getCurrentFilePath(), m_fixture.project->editPath() + QStringLiteral("other.ydk"));
    else
        QTRY_COMPARE(closed.count(), 1);
    for (const QString file : {m_fixture.project->editPath() + QStringLiteral("today.ydk"),
             m_fixture.project->cachePath() + QStringLiteral("today.ydk")}) {
        YDKHiddenTable saved(m_fixture.project.get(), file);
        QCOMPARE(
            saved.control()->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(), QStringLiteral("第二次"));
    }
    QCOMPARE(boxes.texts(), QStringList());
}
