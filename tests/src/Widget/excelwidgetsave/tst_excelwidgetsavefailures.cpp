// Saves that fail: what the user is told, and that the upload queue and the service get nothing
// the user was told is unsaved.
#include "tst_excelwidgetsave.h"

void tst_ExcelWidgetSave::failedSaveNamesItsCause_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("road"); // 保存当前页 in the tab menu, or the tab's close button
    QTest::addColumn<QString>("told"); // %1: the folder
    for (const char *road : {"menu", "close button"}) {
        QTest::addRow("temporary folder full, %s", road) << "temporary folder full" << road << savecause::kDiskFull;
        QTest::addRow("Edit folder read-only, %s", road) << "Edit folder read-only" << road << savecause::kReadOnly;
        QTest::addRow("table file held, %s", road) << "table file held" << road << savecause::kHeld;
    }
}

// A save that meets a full temporary folder, a read-only Edit folder or a table file the system
// holds (a mount on it) says so below the box's own words, naming the folder; the table file
// keeps its last save. Once the obstacle is gone the same road saves.
void tst_ExcelWidgetSave::failedSaveNamesItsCause()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, road);
    QFETCH(QString, told);
    QVERIFY(openEdited(QStringLiteral("t1")));
    YDKExcelWidget *w = container();
    QVERIFY(QFile::copy(edited("t1"), cached("t1")));
    const QByteArray table = contents(edited("t1"));

    std::unique_ptr<FullTemporaryFolder> temporary;
    QStringList mounted;
    auto unmount = qScopeGuard([&] {
        for (const QString &point : qAsConst(mounted))
            QProcess::execute(QStringLiteral("umount"), {point});
    });
    const auto mount = [&](const QStringList &args, const QString &point) {
        if (QProcess::execute(QStringLiteral("mount"), args) != 0)
            return false;
        mounted.prepend(point);
        return true;
    };
    QString folder;
    std::optional<ReadOnlyFolder> closedEdit, closedCache;
    if (obstacle == "temporary folder full") {
        temporary = std::make_unique<FullTemporaryFolder>();
        if (!temporary->isSet())
            QSKIP("a small file system needs mount rights");
        folder = YDKSaveTempFile::folder();
        QVERIFY(folder.startsWith(temporary->disk().path()));
    } else if (obstacle == "Edit folder read-only") {
        // The queue's copy, in the Edit folder's Cache, is written first: it meets the refusal.
        // The mount closes the Cache inside it too; modes close each.
        const QString edit = QDir::cleanPath(m_project->editPath());
        folder = QDir::cleanPath(m_project->cachePath());
        if (ReadOnlyFolder::modeStops()) {
            QVERIFY(closedCache.emplace(folder).isSet() && closedEdit.emplace(edit).isSet());
        } else {
            if (!mount({QStringLiteral("--bind"), edit, edit}, edit))
                QSKIP("a read-only folder needs mount rights");
            QVERIFY(mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), edit}, QString()));
            mounted.removeFirst(); // one umount takes the bind mount
        }
    } else {
        if (!mount({QStringLiteral("--bind"), edited("t1"), edited("t1")}, edited("t1")))
            QSKIP("a held file needs mount rights");
        folder = QDir::cleanPath(m_project->editPath());
    }

    const auto act = [&] {
        if (road == "menu") {
            for (QAction *action : w->tabMenu()->actions()) {
                if (action->text() == QStringLiteral("保存当前页"))
                    action->trigger();
            }
        } else {
            auto *close = qobject_cast<QAbstractButton *>(w->tabWidget()->tabBar()->tabButton(0, QTabBar::RightSide));
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
        }
    };
    {
        YDKMessageBoxScript boxes; // closed without an answer: the tab stays
        act();
        const QString question = road == "menu" ? kSaveFailed : kSaveChoice;
        QCOMPARE(boxes.texts(), QStringList {question + QLatin1Char('\n') + told.arg(folder)});
    }
    QCOMPARE(w->tabWidget()->count(), 1);
    QVERIFY(w->getTabInfoList().at(0).modified);
    unmount.dismiss();
    for (const QString &point : qAsConst(mounted))
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {point}), 0);
    closedEdit.reset();
    closedCache.reset();
    if (temporary)
        QVERIFY(temporary->disk().makeRoom());
    QCOMPARE(contents(edited("t1")), table);
    // The queue holds no save the user was told failed.
    QCOMPARE(contents(cached("t1")), table);

    YDKMessageBoxScript boxes;
    act();
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(contents(edited("t1")) != table);
    QCOMPARE(w->tabWidget()->count(), road == "menu" ? 1 : 0);
}

QList<QByteArray> tst_ExcelWidgetSave::savedTables(const QString &id)
{
    QList<QByteArray> bodies;
    for (const DocumentCall &call : m_double.document().calls()) {
        if (call.request.target.startsWith(kSaveTablePath.toLatin1())
            && call.request.target.endsWith("table_id=" + id.toLatin1()))
            bodies << call.request.body;
    }
    return bodies;
}

void tst_ExcelWidgetSave::failedSaveUploadsNothing_data()
{
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("earlierQueued"); // a save before, not uploaded yet
    const QList<QPair<const char *, int>> obstacles {{"Edit folder read-only", EditFolderObstacle::ReadOnly},
        {"table file's disk full", EditFolderObstacle::DiskFull}, {"working folder", EditFolderObstacle::None}};
    for (const auto &obstacle : obstacles) {
        for (const char *road : {"close button, 不保存", "close button, 重新保存, 不保存", "保存当前页",
                 "close all, 不保存", "container end, 不保存"}) {
            for (bool earlier : {false, true}) {
                QTest::addRow("%s, %s, %s", obstacle.first, road, earlier ? "earlier save queued" : "queue empty")
                    << obstacle.second << road << earlier;
            }
        }
    }
}

// A save whose table file cannot be written leaves the upload queue as it was: neither the
// road's own request nor a later upload pass sends the edits the user was told are not saved,
// and an earlier save still queued goes up as it was. A working folder saves and uploads.
void tst_ExcelWidgetSave::failedSaveUploadsNothing()
{
    QFETCH(int, obstacle);
    QFETCH(QString, road);
    QFETCH(bool, earlierQueued);
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("放弃的值"));
    QVERIFY(ocx);
    YDKExcelWidget *w = container();
    const QByteArray table = contents(edited("t1"));
    if (earlierQueued)
        QVERIFY(QFile::copy(edited("t1"), cached("t1")));
    const QByteArray typed = CellDocument::save(cellOf(ocx)->workbook());
    EditFolderObstacle blocked(EditFolderObstacle::Kind(obstacle), m_project->editPath(), m_project->cachePath());
    if (!blocked.isSet())
        QSKIP("an unwritable Edit folder needs mount rights");
    const bool fails = obstacle != EditFolderObstacle::None;
    m_double.document().clearCalls();
    {
        YDKMessageBoxScript boxes(road.contains(QStringLiteral("重新保存"))
                ? QList<int> {QMessageBox::Ok, QMessageBox::Discard}
                : QList<int> {QMessageBox::Discard});
        if (road.startsWith("close button")) {
            auto *close = qobject_cast<QAbstractButton *>(w->tabWidget()->tabBar()->tabButton(0, QTabBar::RightSide));
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (road == "保存当前页") {
            for (QAction *action : w->tabMenu()->actions()) {
                if (action->text() == QStringLiteral("保存当前页"))
                    action->trigger();
            }
        } else if (road.startsWith("close all")) {
            w->tabMenu()->actions().at(4)->trigger();
        } else {
            m_container.reset();
        }
        QCOMPARE(boxes.texts().size(), !fails ? 0 : road.contains(QStringLiteral("重新保存")) ? 2 : 1);
        for (const QString &text : boxes.texts())
            QVERIFY2(text.startsWith(kSaveFailed), qPrintable(text));
    }
    if (fails) {
        QCOMPARE(contents(edited("t1")), table);
        QCOMPARE(savedTables("t1"), QList<QByteArray>());
        QCOMPARE(QDir(m_project->cachePath()).entryList(QDir::Files, QDir::Name),
            earlierQueued ? QStringList {"t1.ydk"} : QStringList());
        if (earlierQueued)
            QCOMPARE(contents(cached("t1")), table);
    } else {
        QByteArray document, config;
        QVERIFY(readTableFile(edited("t1"), document, config));
        QCOMPARE(document, typed);
    }

    // The next upload pass, as the workspace's timer starts it.
    YDKSynchronousExcelThread thread(m_project.get());
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 10000);
    QCOMPARE(QDir(m_project->cachePath()).entryList(QDir::Files, QDir::Name), QStringList());
    if (fails) {
        QCOMPARE(savedTables("t1"), earlierQueued ? QList<QByteArray> {table} : QList<QByteArray>());
        QCOMPARE(stored("t1"), earlierQueued ? table : QByteArray("old"));
    } else {
        QCOMPARE(savedTables("t1").size(), 1);
        QCOMPARE(stored("t1"), contents(edited("t1")));
    }
}

void tst_ExcelWidgetSave::setAsideCopyGoesBackOnTheQueue_data()
{
    QTest::addColumn<bool>("newerQueued");
    QTest::newRow("set aside, nothing queued") << false;
    QTest::newRow("set aside, a newer save queued") << true;
}

// A save killed between setting an earlier queued copy aside and its own end leaves that copy
// under its set-aside name: the next pass puts it back unless a newer save is queued, so the
// service ends with the newest save and nothing stays behind.
void tst_ExcelWidgetSave::setAsideCopyGoesBackOnTheQueue()
{
    QFETCH(bool, newerQueued);
    const QString path = writeTable(QStringLiteral("t1"));
    QVERIFY(!path.isEmpty());
    const QByteArray earlier = contents(path);
    QVERIFY(QFile::copy(path, YDKSynchronousExcelThread::setAsideName(cached("t1"))));
    QByteArray newer;
    if (newerQueued) {
        QVERIFY(!writeTable(QStringLiteral("t1"), QStringLiteral("demo-tpl-02")).isEmpty());
        newer = contents(path);
        QVERIFY(newer != earlier);
        QVERIFY(QFile::copy(path, cached("t1")));
    }
    YDKSynchronousExcelThread thread(m_project.get());
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isFinished(), 10000);
    QCOMPARE(savedTables("t1"), QList<QByteArray> {newerQueued ? newer : earlier});
    QCOMPARE(stored("t1"), newerQueued ? newer : earlier);
    QCOMPARE(QDir(m_project->cachePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A reader of the upload queue (the upload pass, a file manager) finds the earlier copy or the
// new one under the queued name at every step of a save, never nothing: the earlier copy keeps a
// second name while the save may still take its own back.
void tst_ExcelWidgetSave::queuedNameNeverEmptyDuringASave()
{
    const QString path = writeTable(QStringLiteral("t1"));
    QVERIFY(QFile::copy(path, cached("t1")));
    const QByteArray earlier = contents(cached("t1"));
    QAxWidget *ocx = openEdited(QStringLiteral("t1"), QStringLiteral("新的值"));
    QVERIFY(ocx);
    int renames = 0;
    int missing = 0;
    YDKAtomicFile::setBeforeRenameHook([&](const QString &) {
        ++renames;
        if (!QFile::exists(cached("t1")))
            ++missing;
        return true;
    });
    const auto restore = qScopeGuard([] { YDKAtomicFile::setBeforeRenameHook({}); });
    QCOMPARE(container()->saveTab(container()->findTab(edited("t1")), false), 1);
    QVERIFY(renames >= 2);
    QCOMPARE(missing, 0);
    QVERIFY(contents(cached("t1")) != earlier);
    QCOMPARE(contents(cached("t1")), contents(edited("t1")));
    QVERIFY(!QFile::exists(YDKSynchronousExcelThread::setAsideName(cached("t1"))));
}
