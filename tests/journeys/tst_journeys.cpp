// A user's day, end to end: the program against the standalone double, driven only through the
// widgets a person sees. The journeys run in order on one world and build on each other (the
// project of J1 is the one the later journeys work in).
#include "JourneyHands.h"
#include "JourneyLedger.h"
#include "JourneyTables.h"
#include "JourneyWorld.h"

#include "DemoUpdate.h"
#include "DemoWeather.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RibbonBackstageView.h"
#include "YDKConstructionLogDlg.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKMessageBox.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>

using namespace journey;

namespace {

const QString kProjectName = QStringLiteral("旅程示范楼");
// The concrete specimen J5 enters into the test ledger.
const LedgerEntryInput kLedgerEntry {QStringLiteral("旅程三层柱"), QStringLiteral("旅程HNT-01"), QStringLiteral("30"),
    QStringLiteral("31.2"), QStringLiteral("旅程报告-01"), QStringLiteral("33.5")};

} // namespace

class tst_Journeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void j1NewUserCreatesAProject();
    void j2OneTableFromEveryTemplate();
    void j2EveryTemplateOfTheLibraryHasItsTable();
    void j2TypedValuesSurviveClosingTheTab();
    void j2PickedValuesSurviveClosingTheTab();
    void j2TheServiceHoldsTheSameTable();
    void j3TodaysConstructionLogHasItsWeather();
    void j4PrintsTheTableAndTheContacts();
    void j5WeatherWindowShowsTodayAndSixDays();
    void j5LedgerEntryMakesASummaryTable();
    void j8ReplaceReachesEveryTable();
    void j6StartingAgainKeepsEverything();
    void j6LedgerEntryIsStillListed();
    void j7UpdaterEndsQuietlyWithNoneOffered();
    void j7UpdaterInstallsANewerVersion();

private:
    QString projectCity() const;

    JourneyWorld m_world;
    std::unique_ptr<YDKMessageBoxScript> m_boxes;
};

void tst_Journeys::initTestCase()
{
    QVERIFY(m_world.isValid());
    QVERIFY(m_world.prepare());
    QVERIFY(m_world.startService());
    // Every box a journey meets is answered with OK and kept, so a check can name it.
    m_boxes = std::make_unique<YDKMessageBoxScript>();
}

void tst_Journeys::cleanupTestCase()
{
    m_boxes.reset();
    m_world.quit();
    m_world.stopService();
}

void tst_Journeys::j1NewUserCreatesAProject()
{
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    YDKNewProjectBackstagePage *page = window->newProjectPage();
    QTRY_VERIFY(page->isVisible());
    // The default region and discipline, as the page offers them.
    auto *building = page->findChild<QPushButton *>(QStringLiteral("btnBuilding"));
    QVERIFY(building && building->isVisible());
    QTest::mouseClick(building, Qt::LeftButton);
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QTRY_VERIFY(name && name->isVisible());
    auto *ok = page->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY2(ok && ok->isVisible(), "the page lists no templates for the default region and discipline");
    typeText(name, kProjectName);

    ModalAnswer overview(QStringLiteral("确认"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->currentProject(), 15000);
    QTRY_VERIFY(overview.seen());
    QCOMPARE(overview.title(), QStringLiteral("工程概况"));
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('|')));

    YDKProjWidget *projectPage = window->projWidget();
    QVERIFY(projectPage);
    QTRY_VERIFY(projectPage->isVisible());
    YDKProjTreeWidget *tree = projectPage->projectTree();
    QVERIFY(tree && tree->isVisible());
    QVERIFY(tree->topLevelItemCount() > 0);
    QCOMPARE(window->currentProject()->projectData()->projectDetails().projectName, kProjectName);
    JourneyWorld::shoot(window, QStringLiteral("j1-project"));
}

namespace {

void collectItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectItems(item->child(i), out);
}

bool hasTableChild(QTreeWidgetItem *templateItem)
{
    for (int i = 0; i < templateItem->childCount(); ++i) {
        if (!templateItem->child(i)->data(0, TableIdRole).toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// A table from every template through the tree's menu and the new-table window; the double
// then lists each of them for the project.
void tst_Journeys::j2OneTableFromEveryTemplate()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKProjWidget *page = window->projWidget();
    YDKProjTreeWidget *tree = page->projectTree();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectItems(tree->topLevelItem(i), items);
    QStringList added;
    QStringList notNamed;
    FollowUpAnswers followUps(QStringLiteral("newtable"));
    for (QTreeWidgetItem *item : qAsConst(items)) {
        QMenu *menu = page->contextMenuFor(item);
        QAction *newTable = nullptr;
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            newTable = action->text() == QStringLiteral("新建表格") ? action : newTable;
        if (!newTable || !item->data(0, TableIdRole).toString().isEmpty())
            continue;
        // Chosen with a click, as the menu acts on the current item.
        YDKProjWidget::expandAncestors(item);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(tree->currentItem(), item);
        const QString tableName = QStringLiteral("旅程表%1").arg(added.size() + 1);
        bool named = false;
        ModalAnswer form(QStringLiteral("确定"), [&tableName, &named](QWidget *modal) {
            // The name cell: edited in place, confirmed with Enter.
            for (QTableWidget *names : modal->findChildren<QTableWidget *>(QStringLiteral("newlastTableList"))) {
                QTableWidgetItem *cell = names->item(0, 0);
                if (!cell || !names->isVisible())
                    continue;
                names->setCurrentItem(cell);
                names->editItem(cell);
                // The editor the cell opened; the focus may sit elsewhere while a table opens.
                auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                for (QLineEdit *edit : names->findChildren<QLineEdit *>())
                    editor = editor ? editor : (edit->isVisible() ? edit : nullptr);
                if (!editor)
                    return;
                editor->selectAll();
                typeText(editor, tableName);
                // Enter commits the cell.
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
                named = cell->text() == tableName;
                return;
            }
        });
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "new table from" << item->text(0);
        // A window without a name cell to type into is left with 取消, and the template counted.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&named] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!named && modal && modal->objectName() == QLatin1String("newtable"))
                modal->close();
        });
        giveUp.start(3000);
        newTable->trigger();
        QTRY_VERIFY(form.seen());
        if (!named) {
            notNamed << item->text(0);
            continue;
        }
        QTRY_VERIFY2(hasTableChild(item), qPrintable(item->text(0)));
        added << item->data(0, TemplateIdRole).toString();
    }
    QVERIFY2(added.size() >= 2, qPrintable(added.join(' ')));
    if (!notNamed.isEmpty())
        qInfo() << "no name cell to type into:" << notNamed;
    if (!followUps.answered.isEmpty())
        qInfo() << "confirmed on the way:" << followUps.answered;
    JourneyWorld::shoot(window, QStringLiteral("j2-tables"));

    // Uploaded in the background: the double lists a table of each template for the project.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    QStringList listed;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        std::unique_ptr<QList<YDKDirectoryTreeNodeInfo>> tables(
            YDKServerManager::instance()->getProjTables(projectId, QStringLiteral("1")));
        listed.clear();
        for (const YDKDirectoryTreeNodeInfo &table : tables ? *tables : QList<YDKDirectoryTreeNodeInfo>())
            listed << table.modelId;
        if (std::all_of(added.cbegin(), added.cend(), [&](const QString &id) { return listed.contains(id); }))
            break;
        QTest::qWait(100);
    }
    for (const QString &templateId : qAsConst(added))
        QVERIFY2(listed.contains(templateId), qPrintable(templateId + QStringLiteral(" not on the service")));
}

void tst_Journeys::j2EveryTemplateOfTheLibraryHasItsTable()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    everyTemplateHasItsTable(m_world.window());
}

// In the inspection-lot table a text and a number typed into their cells are back after the tab
// is closed and the table opened again, and in the table's file.
void tst_Journeys::j2TypedValuesSurviveClosingTheTab()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QAxWidget *control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY2(control, "the inspection-lot table of J2 does not open");
    const QString text = QStringLiteral("旅程钢筋");
    const QPoint textCell = typeIntoEmptyCell(control, text);
    QVERIFY2(textCell.x() >= 0, "no cell takes a typed text");
    const QPoint numberCell = typeIntoEmptyCell(control, QStringLiteral("12.5"), textCell);
    QVERIFY2(numberCell.x() >= 0, "no cell takes a typed number");
    QVERIFY(closeCurrentTab(window));

    control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY(control);
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", textCell.x(), textCell.y(), sheet).toString(), text);
    QCOMPARE(
        control->dynamicCall("GetCellDouble(int, int, int)", numberCell.x(), numberCell.y(), sheet).toDouble(), 12.5);
    const QString tableId = tableItemOf(window->projWidget()->projectTree(), QStringLiteral("demo-tpl-01"))
                                ->data(0, TableIdRole)
                                .toString();
    QVERIFY(fileTexts(window->currentProject(), tableId).contains(text));
}

void tst_Journeys::j2PickedValuesSurviveClosingTheTab()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    pickedValuesSurviveClosingTheTab(m_world.window());
}

void tst_Journeys::j2TheServiceHoldsTheSameTable()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    serviceHoldsTheSameTable(m_world.window(), m_world.path(QStringLiteral("fetched/")));
}

QString tst_Journeys::projectCity() const
{
    YDKProject *project = m_world.window() ? m_world.window()->currentProject() : nullptr;
    return project ? project->projectData()->projectDetails().projectCity : QString();
}

void tst_Journeys::j3TodaysConstructionLogHasItsWeather()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    const QString city = projectCity();
    QVERIFY2(!city.isEmpty(), "the new project has no city");
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    QAxWidget *control = visibleControl(log);

    const QDate today = QDate::currentDate();
    const QJsonObject weather = demoweather::day(city, today);
    const QStringList texts = sheetTexts(control);
    for (const char *key : {"day_ph", "night_ph", "day_wind_dir", "day_wind_power", "night_wind_dir",
             "night_wind_power", "high_temperature", "low_temperature"}) {
        const QString value = weather.value(QLatin1String(key)).toString();
        QVERIFY2(texts.contains(value), qPrintable(QStringLiteral("%1 %2 not in the log").arg(key, value)));
    }
    const QString weekday = QStringLiteral("一二三四五六日").at(today.dayOfWeek() - 1);
    QVERIFY2(texts.contains(weekday), qPrintable(texts.join('|')));
    JourneyWorld::shoot(log, QStringLiteral("j3-construction-log"));

    // Back to the project and in again: the log keeps what it was given.
    auto *back = log->findChild<QPushButton *>(QStringLiteral("backMainPushButton"));
    if (back && back->isVisible())
        QTest::mouseClick(back, Qt::LeftButton);
    else
        log->doBbackMainWnd();
    const int asked = m_world.weatherRequests();
    QVERIFY2(asked > 0, "the log's weather did not come through the weather service");
    QVERIFY((log = openConstructionLog(window)));
    control = visibleControl(log);
    QCOMPARE(sheetTexts(control), texts);
    // Nothing is asked again.
    QTest::qWait(200);
    QCOMPARE(m_world.weatherRequests(), asked);
    log->doBbackMainWnd();
}

// The inspection-lot table printed through the ribbon's print command, then the contact list:
// each becomes a PDF in the print folder, holding the texts the sheet (or the list) shows.
void tst_Journeys::j4PrintsTheTableAndTheContacts()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QAxWidget *control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY2(control, "the inspection-lot table of J2 does not open");
    const QStringList shown = sheetTexts(control);
    QVERIFY(!shown.isEmpty());
    JourneyWorld::shoot(window, QStringLiteral("j4-table"));

    const QString folder = m_world.pdfFolder();
    const QStringList before = pdfFiles(folder);
    const int boxes = m_boxes->texts().size();
    ModalAnswer print(QStringLiteral("打印"));
    QVERIFY(clickAction(window, QStringLiteral("打印")));
    QTRY_VERIFY(print.seen());
    QCOMPARE(print.title(), QStringLiteral("打印设置"));
    QStringList printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed = pdfFiles(folder)).size() > before.size(), 15000);
    // A message names where the print went.
    QTRY_VERIFY(m_boxes->texts().size() > boxes);
    QVERIFY2(m_boxes->texts().constLast().contains(folder), qPrintable(m_boxes->texts().constLast()));
    QString text;
    for (const QString &name : qAsConst(printed)) {
        if (!before.contains(name))
            text += pdfText(QDir(folder).filePath(name));
    }
    for (const QString &cell : shown) {
        const QString expected = QString(cell).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(
            text.contains(expected), qPrintable(QStringLiteral("\"%1\" not in the printed PDF: %2").arg(cell, text)));
    }

    // The contact list: 通讯录 on the project page, 打印通讯录, and 打印 in its preview.
    const QStringList beforeContacts = pdfFiles(folder);
    QStringList people;
    const QString contactName = QStringLiteral("旅程联系人");
    bool contactAdded = false;
    bool previewPrinted = false;
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "contacts step" << modal << previewPrinted;
        if (!modal || !modal->isVisible())
            return;
        if (auto *tools = modal->findChild<QToolBar *>()) {
            // The preview: its print tool, once; then it is closed as a person closes it.
            if (!previewPrinted) {
                for (QAction *action : tools->actions()) {
                    if (action->text() == QStringLiteral("打印")) {
                        previewPrinted = true;
                        // Every text the preview's list shows.
                        if (auto *view = modal->findChild<QTableView *>(QStringLiteral("contact"))) {
                            for (int row = 0; view->model() && row < view->model()->rowCount(); ++row) {
                                for (int column = 0; column < view->model()->columnCount(); ++column)
                                    people << view->model()->index(row, column).data().toString();
                            }
                        }
                        JourneyWorld::shoot(modal, QStringLiteral("j4-contacts-preview"));
                        QTest::mouseClick(tools->widgetForAction(action), Qt::LeftButton);
                        return;
                    }
                }
            }
            modal->close();
            return;
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == QStringLiteral("打印通讯录")) {
                if (previewPrinted) {
                    // Left with 确定, which keeps the contact added.
                    auto *ok = modal->findChild<QPushButton *>(QStringLiteral("pushButton"));
                    if (ok && ok->isVisible())
                        QTest::mouseClick(ok, Qt::LeftButton);
                    else
                        modal->close();
                    return;
                }
                // A person of the project first: 添加, then the name typed into the new row.
                if (!contactAdded) {
                    contactAdded = true;
                    for (QPushButton *add : modal->findChildren<QPushButton *>()) {
                        if (add->isVisible() && add->text() == QStringLiteral("添加"))
                            QTest::mouseClick(add, Qt::LeftButton);
                    }
                    auto *view = modal->findChild<QTableView *>(QStringLiteral("contact"));
                    if (!view || !view->model() || view->model()->rowCount() == 0)
                        return;
                    const QModelIndex name = view->model()->index(view->model()->rowCount() - 1, 2);
                    const QPoint at = view->visualRect(name).center();
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                    for (QLineEdit *edit : view->findChildren<QLineEdit *>())
                        editor = editor ? editor : (edit->isVisible() ? edit : nullptr);
                    if (!editor)
                        return;
                    typeText(editor, contactName);
                    QTest::keyClick(editor, Qt::Key_Return);
                    return;
                }
                // Later: the preview runs its own loop, which must not run inside this step.
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return;
            }
        }
    });
    driver.start();
    QVERIFY(clickAction(window, QStringLiteral("通讯录")));
    driver.stop();
    QVERIFY(previewPrinted);
    people.removeAll(QString());
    QVERIFY2(people.contains(contactName), qPrintable(people.join('|')));
    QStringList contacts = pdfFiles(folder);
    for (const QString &name : beforeContacts)
        contacts.removeOne(name);
    QCOMPARE(contacts.size(), 1);
    const QString list = pdfText(QDir(folder).filePath(contacts.constFirst()));
    QVERIFY2(list.contains(QStringLiteral("通讯录")), qPrintable(list));
    for (const QString &person : qAsConst(people)) {
        QVERIFY2(list.contains(QString(person).remove(QRegularExpression(QStringLiteral("\\s")))), qPrintable(person));
    }
}

void tst_Journeys::j5WeatherWindowShowsTodayAndSixDays()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    const QString city = projectCity();
    QString shownCity, shownRange;
    QStringList cards;
    bool seen = false;
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("YDKWeatherForecastDlg") || !modal->isVisible())
            return;
        reader.stop();
        seen = true;
        shownCity = modal->findChild<QLabel *>(QStringLiteral("locationLabel"))->text();
        shownRange = modal->findChild<QLabel *>(QStringLiteral("tmpLabel"))->text();
        auto *strip = modal->findChild<QTableWidget *>(QStringLiteral("weatherInfoTableWidget"));
        for (int column = 0; strip && column < strip->columnCount(); ++column) {
            QWidget *card = strip->cellWidget(0, column);
            cards << (card ? card->findChild<QLabel *>(QStringLiteral("weatherLabel"))->text() + QLatin1Char(' ')
                        + card->findChild<QLabel *>(QStringLiteral("detailLabel"))->text()
                           : QString());
        }
        JourneyWorld::shoot(modal, QStringLiteral("j5-weather"));
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("closeDlgPushButton")), Qt::LeftButton);
    });
    reader.start();
    QVERIFY(clickAction(window, QStringLiteral("天气")));
    QTRY_VERIFY(seen);
    QCOMPARE(shownCity, city);
    const QJsonObject today = demoweather::day(city, QDate::currentDate());
    QVERIFY2(shownRange.contains(today.value("high_temperature").toString().section(QStringLiteral("摄"), 0, 0)),
        qPrintable(shownRange));
    QCOMPARE(cards.size(), 6);
    for (const QString &card : qAsConst(cards))
        QVERIFY2(card.trimmed().contains(QLatin1Char(' ')), qPrintable(cards.join('|')));
}

// A concrete specimen entered through the ledger's editor is listed, kept by the service and,
// checked, becomes the line of a new summary table in the project.
void tst_Journeys::j5LedgerEntryMakesASummaryTable()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKTestAccountTabWidget *ledger = openLedger(window);
    QVERIFY2(ledger, "the ribbon's 试验台账 shows no ledger");
    YDKTestAccountView *view = showMaterial(ledger, QStringLiteral("混凝土"));
    QVERIFY(view);
    const int boxes = m_boxes->texts().size();
    const QString added = addLedgerEntry(ledger, kLedgerEntry);
    QVERIFY2(added.isEmpty(), qPrintable(added));
    QVERIFY2(m_boxes->texts().size() == boxes, qPrintable(m_boxes->texts().mid(boxes).join('|')));
    int row = -1;
    QTRY_VERIFY((row = ledgerRow(view->tableView()->model(), kLedgerEntry.specimenNo)) > 0);
    QVERIFY(!view->tableView()->isRowHidden(row));
    const QAbstractItemModel *shown = view->tableView()->model();
    QCOMPARE(shown->index(row, Part).data().toString(), kLedgerEntry.part);
    QCOMPARE(shown->index(row, ReportNo).data().toString(), kLedgerEntry.reportNo);
    // Taken through every step, the entry counts as finished.
    QCOMPARE(ledger->countsLabel()->text(), QStringLiteral("您共有0条养护信息，0个送检中，1个完成项目"));
    JourneyWorld::shoot(ledger, QStringLiteral("j5-ledger"));

    // The service keeps the entry with what was typed into every step.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    YDKTestAccountModel kept;
    QVERIFY(serviceLedger(projectId, QStringLiteral("混凝土"), &kept));
    const int keptRow = ledgerRow(&kept, kLedgerEntry.specimenNo);
    QVERIFY2(keptRow > 0, "the service does not hold the entry");
    QCOMPARE(kept.index(keptRow, Part).data().toString(), kLedgerEntry.part);
    QCOMPARE(kept.index(keptRow, Quantity).data().toString(), kLedgerEntry.quantity);
    QCOMPARE(kept.index(keptRow, StrengthValue).data().toString(), kLedgerEntry.strengthValue);
    QCOMPARE(kept.index(keptRow, ReportNo).data().toString(), kLedgerEntry.reportNo);
    QCOMPARE(kept.index(keptRow, ActualStrength).data().toString(), kLedgerEntry.actualStrength);
    QCOMPARE(kept.index(keptRow, CheckStatus).data(Qt::EditRole).toBool(), true);
    QCOMPARE(kept.index(keptRow, Conclusion).data(Qt::EditRole).toBool(), true);

    // Finished entries are where the summary is made: checked there and summed up.
    QVERIFY(choosePageMode(view, QStringLiteral("送检完成")));
    QVERIFY(!view->tableView()->isRowHidden(row));
    QVERIFY(checkLedgerRow(view, row));

    // The summary: named in its preview, made from the project's summary template and filled
    // with the checked entry.
    const QString summaryName = QStringLiteral("旅程强度汇总");
    const QString made = makeLedgerSummary(view, summaryName);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QVERIFY2(m_boxes->texts().size() == boxes, qPrintable(m_boxes->texts().mid(boxes).join('|')));

    // Back to the project with the ledger's 返回: the new table is in the tree and open.
    QTest::mouseClick(ledger->backButton(), Qt::LeftButton);
    QTRY_VERIFY(window->projWidget()->isVisible());
    QTreeWidgetItem *summary = nullptr;
    for (QTreeWidgetItemIterator it(window->projWidget()->projectTree()); *it && !summary; ++it) {
        if ((*it)->text(0) == summaryName && !(*it)->data(0, TableIdRole).toString().isEmpty())
            summary = *it;
    }
    QVERIFY2(summary, "the summary table is not in the project tree");
    QCOMPARE(summary->data(0, TemplateIdRole).toString(), QStringLiteral("demo-tpl-09"));
    JourneyWorld::shoot(window, QStringLiteral("j5-ledger-summary-table"));
    QVERIFY(closeCurrentTab(window));
    const QStringList texts = fileTexts(window->currentProject(), summary->data(0, TableIdRole).toString());
    for (const QString &value : {kLedgerEntry.part, kLedgerEntry.specimenNo, kLedgerEntry.strengthValue,
             kLedgerEntry.actualStrength, kLedgerEntry.reportNo, QStringLiteral("C15"), QStringLiteral("标准养护"),
             QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))}) {
        QVERIFY2(texts.contains(value), qPrintable(value + QStringLiteral(" not in ") + texts.join('|')));
    }
}

// A text typed into two tables, one left open and one closed, is replaced in both by the find
// window's 替换全部; read back from the table files afterwards.
void tst_Journeys::j8ReplaceReachesEveryTable()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKProject *project = window->currentProject();
    const QString typed = QStringLiteral("旅程甲乙");
    const QString replacement = QStringLiteral("旅程丙丁");
    QStringList tableIds;
    // Another table of J2 that takes the text is closed again; the inspection-lot table stays open.
    QStringList others;
    for (QTreeWidgetItemIterator it(window->projWidget()->projectTree()); *it; ++it) {
        const QString templateId = (*it)->data(0, TemplateIdRole).toString();
        if (!(*it)->data(0, TableIdRole).toString().isEmpty() && templateId != QStringLiteral("demo-tpl-01"))
            others << templateId;
    }
    others.removeDuplicates();
    for (const QString &templateId : qAsConst(others)) {
        QAxWidget *control = openTable(window, templateId);
        QVERIFY2(control, qPrintable(templateId + QStringLiteral(" does not open")));
        const bool taken = typeIntoEmptyCell(control, typed).x() >= 0;
        QVERIFY(closeCurrentTab(window));
        if (taken) {
            tableIds << tableItemOf(window->projWidget()->projectTree(), templateId)->data(0, TableIdRole).toString();
            break;
        }
    }
    QVERIFY2(!tableIds.isEmpty(),
        qPrintable(others.join(' ') + QStringLiteral(": no table besides the inspection lot takes a text")));
    QAxWidget *open = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY(open);
    QVERIFY(typeIntoEmptyCell(open, typed).x() >= 0);
    tableIds << tableItemOf(window->projWidget()->projectTree(), QStringLiteral("demo-tpl-01"))
                    ->data(0, TableIdRole)
                    .toString();
    QVERIFY(fileTexts(project, tableIds.constFirst()).contains(typed));

    QVERIFY(clickAction(window, QStringLiteral("查找替换")));
    YDKFindWidget *find = nullptr;
    QTRY_VERIFY((find = window->findChild<YDKFindWidget *>()) && find->isVisible());
    QRadioButton *content = nullptr;
    for (QRadioButton *radio : find->findChildren<QRadioButton *>())
        content = radio->text() == QStringLiteral("工程内容") ? radio : content;
    QVERIFY(content);
    QTest::mouseClick(content, Qt::LeftButton);
    QList<QLineEdit *> edits;
    for (QLineEdit *edit : find->findChildren<QLineEdit *>()) {
        if (edit->isVisible())
            edits << edit;
    }
    QCOMPARE(edits.size(), 2);
    // The find text above the replacement.
    std::sort(edits.begin(), edits.end(),
        [find](QLineEdit *a, QLineEdit *b) { return a->mapTo(find, QPoint()).y() < b->mapTo(find, QPoint()).y(); });
    typeText(edits.at(0), typed);
    typeText(edits.at(1), replacement);
    QPushButton *all = nullptr;
    for (QPushButton *button : find->findChildren<QPushButton *>())
        all = button->text() == QStringLiteral("替换全部") ? button : all;
    QVERIFY(all && all->isVisible());
    // "确定替换全部？" answered Yes.
    const int boxes = m_boxes->texts().size();
    m_boxes->addAnswer(1024);
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(m_boxes->texts().size() > boxes && m_boxes->texts().at(boxes).contains(QStringLiteral("替换全部")));
    JourneyWorld::shoot(window, QStringLiteral("j8-replaced"));
    find->window()->close();

    for (const QString &tableId : qAsConst(tableIds)) {
        QStringList texts;
        QTRY_VERIFY_WITH_TIMEOUT((texts = fileTexts(project, tableId)).contains(replacement), 15000);
        for (const QString &text : qAsConst(texts))
            QVERIFY2(!text.contains(typed), qPrintable(tableId + QLatin1Char(' ') + text));
    }
}

void tst_Journeys::j6StartingAgainKeepsEverything()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    m_world.quit();
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    // The project list of the backstage's project page holds the project of J1.
    QVERIFY(window->openProjectPage());
    QAction *projects = nullptr;
    for (QAction *action : window->backstageView()->findChildren<QAction *>())
        projects = action->text() == QStringLiteral("工程") ? action : projects;
    QVERIFY(projects);
    QTest::mouseClick(window->backstageView()->widgetForAction(projects), Qt::LeftButton);
    QTRY_VERIFY(window->openProjectPage()->isVisible());
    QLabel *listed = nullptr;
    for (QLabel *label : window->openProjectPage()->findChildren<QLabel *>())
        listed = label->text() == kProjectName ? label : listed;
    QVERIFY(listed);

    // Opened again with a double click on its row: the tables of J2 are in its tree, with the
    // texts typed into them (as J8 left them).
    QTableWidget *rows = nullptr;
    for (QWidget *up = listed->parentWidget(); up && !rows; up = up->parentWidget())
        rows = qobject_cast<QTableWidget *>(up);
    QVERIFY(rows);
    const QPoint at = listed->mapTo(rows->viewport(), listed->rect().center());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(
        window->currentProject() && window->projWidget() && window->projWidget()->isVisible(), 15000);
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    QTreeWidgetItem *lot = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lot = tableItemOf(tree, QStringLiteral("demo-tpl-01"))), 15000);
    QVERIFY(
        fileTexts(window->currentProject(), lot->data(0, TableIdRole).toString()).contains(QStringLiteral("旅程钢筋")));
    int tables = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        tables += (*it)->data(0, TableIdRole).toString().isEmpty() ? 0 : 1;
    QVERIFY2(tables >= 2, qPrintable(QString::number(tables)));

    // Today's construction log is there, with its weather.
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    QAxWidget *control = visibleControl(log);
    const QString high = demoweather::day(projectCity(), QDate::currentDate()).value("high_temperature").toString();
    QVERIFY2(sheetTexts(control).contains(high), qPrintable(sheetTexts(control).join('|')));
    log->doBbackMainWnd();

    // The contact added in J4 is in the project's contact list.
    QStringList people;
    int ticks = 0;
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Read once its rows are there; a window that shows none is closed after a while.
        for (QTableView *view : modal->findChildren<QTableView *>()) {
            for (int row = 0; view->model() && row < view->model()->rowCount(); ++row) {
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    people << view->model()->index(row, column).data().toString();
            }
        }
        if (people.isEmpty() && ++ticks < 40)
            return;
        reader.stop();
        modal->close();
    });
    reader.start();
    QVERIFY(clickAction(window, QStringLiteral("通讯录")));
    reader.stop();
    QVERIFY2(people.contains(QStringLiteral("旅程联系人")), qPrintable(people.join('|')));

    // The recorder delivered the first run's operations to the double, which keeps them.
    QFile records(m_world.dataFolder() + QStringLiteral("/records.log"));
    QTRY_VERIFY_WITH_TIMEOUT(records.exists() && records.size() > 0, 15000);
}

// After starting again the ledger lists the entry of J5.
void tst_Journeys::j6LedgerEntryIsStillListed()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project opened again in J6");
    YDKTestAccountTabWidget *ledger = openLedger(window);
    QVERIFY(ledger);
    YDKTestAccountView *view = showMaterial(ledger, QStringLiteral("混凝土"));
    QVERIFY(view);
    int row = -1;
    QTRY_VERIFY((row = ledgerRow(view->tableView()->model(), kLedgerEntry.specimenNo)) > 0);
    QCOMPARE(view->tableView()->model()->index(row, Part).data().toString(), kLedgerEntry.part);
    QTest::mouseClick(ledger->backButton(), Qt::LeftButton);
    QTRY_VERIFY(window->projWidget()->isVisible());
}

// With no newer version offered, the updater the main window starts asks nothing, installs
// nothing and ends by itself.
void tst_Journeys::j7UpdaterEndsQuietlyWithNoneOffered()
{
    QVERIFY2(m_world.window(), "needs the world of J1");
    m_world.quit();
    QString program;
    QStringList arguments;
    platform::setDetachedStartHandler([&](const QString &started, const QStringList &with) {
        if (started.endsWith(QStringLiteral("Hopvane"))) {
            program = started;
            arguments = with;
        }
        return true;
    });
    const bool loggedIn = m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234"));
    if (loggedIn)
        m_world.openMainWindow();
    platform::setDetachedStartHandler(nullptr);
    QVERIFY(loggedIn && m_world.window());
    QVERIFY2(!program.isEmpty(), "the main window started no updater");

    // Run as the window would have run it; a question would wait for an answer that never comes.
    QProcess updater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HOPVANE_MESSAGEBOX_ANSWERS"));
    updater.setProcessEnvironment(environment);
    updater.start(program, arguments);
    QVERIFY2(updater.waitForStarted(10000), qPrintable(updater.errorString()));
    const bool ended = updater.waitForFinished(30000);
    if (!ended) {
        updater.kill();
        updater.waitForFinished(5000);
    }
    QVERIFY2(ended, "the updater did not end");
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
    QVERIFY(!QFile::exists(DemoUpdate::markerFile(m_world.dataFolder())));
}

void tst_Journeys::j7UpdaterInstallsANewerVersion()
{
    // A fresh world offering a newer version; the updater the main window starts finds it.
    JourneyWorld world;
    m_world.quit();
    m_world.stopService();
    QVERIFY(world.prepare());
    QVERIFY(world.startService(true));
    // The installer question is answered Yes (6) through the updater's own seam.
    qputenv("HOPVANE_MESSAGEBOX_ANSWERS", "6");
    QVERIFY(world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(world.openMainWindow());
    const QString marker = DemoUpdate::markerFile(world.dataFolder());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 30000);
    world.quit();
    world.stopService();
    qunsetenv("HOPVANE_MESSAGEBOX_ANSWERS");
}

QTEST_MAIN(tst_Journeys)
#include "tst_journeys.moc"
