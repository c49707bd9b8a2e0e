// A user's day, end to end: the program against the standalone double, driven only through the
// widgets a person sees. The journeys run in order on one world and build on each other (the
// project of J1 is the one the later journeys work in).
#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyLedger.h"
#include "JourneyTables.h"
#include "JourneyWorld.h"

#include "CellControl.h"
#include "CellView.h"
#include "DemoUpdate.h"
#include "DemoWeather.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNDateTimeEditEx.h"
#include "RibbonBackstageView.h"
#include "YDKConstructionLogDlg.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKNewProjectBackstagePage.h"
#include "YDKOpenProjectBackstagePage.h"
#include "YDKPosComboBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProjWorkWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKProjectRecords.h"
#include "YDKServerManager.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountTabWidget.h"
#include "YDKTestAccountView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>

using namespace journey;

namespace {

const QString kProjectName = QStringLiteral("旅程示范楼");
// The concrete specimen J5 enters into the test ledger.
const LedgerEntryInput kLedgerEntry {QStringLiteral("旅程三层柱"), QStringLiteral("旅程HNT-01"), QStringLiteral("30"),
    QStringLiteral("31.2"), QStringLiteral("旅程报告-01"), QStringLiteral("33.5")};

// The table of that name in the project tree (a folder of the same name is passed over).
QTreeWidgetItem *tableNamed(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == name && !(*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

} // namespace

class tst_Journeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void j1NewUserCreatesAProject();
    void j2OneTableFromEveryTemplate();
    void j2EveryTemplateOfTheLibraryHasItsTable();
    void j2TypedValuesSurviveClosingTheTab();
    void j2PickedValuesSurviveClosingTheTab();
    void j2CellMenuSetsTheCellFormat();
    void j2TheServiceHoldsTheSameTable();
    void j3TodaysConstructionLogHasItsWeather();
    void j3TextTypedIntoTheLogIsKeptWhole();
    void j4PrintsTheTableAndTheContacts();
    void j5WeatherWindowShowsTodayAndSixDays();
    void j5LedgerEntryMakesASummaryTable();
    void j5EntriesWithPickedDatesMakeOneSummary();
    void j8ReplaceReachesEveryTable();
    void j9DisclosureTableFromTheRibbon();
    void j9NewWorkOffersEachSubItem();
    void j6StartingAgainKeepsEverything();
    void j6LedgerEntryIsStillListed();
    void j7UpdaterEndsQuietlyWithNoneOffered();
    void j7UpdaterInstallsANewerVersion();

private:
    QString projectCity() const;

    JourneyWorld m_world;
};

void tst_Journeys::initTestCase()
{
    QVERIFY(m_world.isValid());
    QVERIFY(m_world.prepare());
    QVERIFY(m_world.startService());
    // Every box shows as it shows a person; one that no step expects fails that step.
    watchBoxes();
}

void tst_Journeys::cleanup()
{
    const QStringList unexpected = takeUnexpectedBoxes();
    QVERIFY2(
        unexpected.isEmpty(), qPrintable(QStringLiteral("unexpected boxes: ") + unexpected.join(QLatin1Char('|'))));
}

void tst_Journeys::cleanupTestCase()
{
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
    QVERIFY(click(building));
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QTRY_VERIFY(name && name->isVisible());
    auto *ok = page->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY2(ok && ok->isVisible(), "the page lists no templates for the default region and discipline");
    typeText(name, kProjectName);

    ModalAnswer overview(QStringLiteral("工程概况"), QStringLiteral("确认"));
    QVERIFY(click(ok));
    QTRY_VERIFY_WITH_TIMEOUT(window->currentProject(), 15000);
    QTRY_VERIFY(overview.seen());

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
        const QPoint at = tree->visualItemRect(item).center();
        QVERIFY(click(tree->viewport(), at));
        QCOMPARE(tree->currentItem(), item);
        const QString tableName = QStringLiteral("旅程表%1").arg(added.size() + 1);
        bool named = false;
        ModalAnswer form(QStringLiteral("新建表格"), QStringLiteral("确定"), [&tableName, &named](QWidget *modal) {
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
        QVERIFY2(chooseFromContextMenu(tree->viewport(), at, newTable->text()), qPrintable(item->text(0)));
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

// A typed cell made bold through its menu's 设置单元格格式, in the control's own format window.
void tst_Journeys::j2CellMenuSetsTheCellFormat()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QAxWidget *control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY2(control, "the inspection-lot table of J2 does not open");
    const QPoint cell = typeIntoEmptyCell(control, QStringLiteral("旅程粗体"));
    QVERIFY(cell.x() >= 0);
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    const auto bold = [&] {
        return control->dynamicCall("GetCellFontStyle(int, int, int)", cell.x(), cell.y(), sheet).toInt() & 2;
    };
    QVERIFY(!bold());
    bool ticked = false;
    ModalAnswer format(QStringLiteral("单元格属性"), QStringLiteral("确定"), [&ticked](QWidget *modal) {
        for (QCheckBox *box : modal->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("粗体"))
                ticked = click(box) && box->isChecked();
        }
    });
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    QVERIFY(view);
    QVERIFY(chooseFromContextMenu(view, view->cellRect(cell.x(), cell.y()).center(), QStringLiteral("设置单元格格式")));
    QTRY_VERIFY2(format.seen(), "设置单元格格式 opened no format window");
    QVERIFY(ticked);
    QTRY_VERIFY(bold());
    QVERIFY(closeCurrentTab(window));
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
    QVERIFY(leaveConstructionLog(window, log));
    const int asked = m_world.weatherRequests();
    QVERIFY2(asked > 0, "the log's weather did not come through the weather service");
    QVERIFY((log = openConstructionLog(window)));
    control = visibleControl(log);
    QCOMPARE(sheetTexts(control), texts);
    // Nothing is asked again.
    QTest::qWait(200);
    QCOMPARE(m_world.weatherRequests(), asked);
    QVERIFY(leaveConstructionLog(window, log));
}

// A record typed key by key into the log's 生产情况记录 cell keeps every character, there and
// after the log is left and opened again.
void tst_Journeys::j3TextTypedIntoTheLogIsKeptWhole()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    const QPoint production(2, 10);
    const QString record = QStringLiteral("一层柱钢筋绑扎完成");
    QCOMPARE(typeKeysIntoCell(visibleControl(log), production, record), record);
    QVERIFY(leaveConstructionLog(window, log));
    QVERIFY((log = openConstructionLog(window)));
    QAxWidget *control = visibleControl(log);
    QCOMPARE(control
                 ->dynamicCall("GetCellString(int, int, int)", production.x(), production.y(),
                     control->dynamicCall("GetCurSheet()").toInt())
                 .toString(),
        record);
    QVERIFY(leaveConstructionLog(window, log));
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
    // A message names where the print went.
    ExpectedBoxes printedTo({folder});
    ModalAnswer print(QStringLiteral("打印设置"), QStringLiteral("打印"));
    QVERIFY(clickAction(window, QStringLiteral("打印")));
    QTRY_VERIFY(print.seen());
    QStringList printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed = pdfFiles(folder)).size() > before.size(), 15000);
    QTRY_COMPARE(printedTo.answered.size(), 1);
    QString text;
    for (const QString &name : qAsConst(printed)) {
        if (!before.contains(name))
            text += pdfText(QDir(folder).filePath(name));
    }
    QStringList fonts;
    for (const QString &name : qAsConst(printed)) {
        if (!before.contains(name))
            fonts += pdfFonts(QDir(folder).filePath(name));
    }
    // The table's Windows families ("宋体" and the like) print in the one CJK face they map to,
    // digits and Latin letters included.
    QCOMPARE(fonts, QStringList {QStringLiteral("WenQuanYiZenHei")});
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
                        click(tools->widgetForAction(action));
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
                    if (!click(ok))
                        modal->close();
                    return;
                }
                // A person of the project first: 添加, then the name typed into the new row.
                if (!contactAdded) {
                    contactAdded = true;
                    for (QPushButton *add : modal->findChildren<QPushButton *>()) {
                        if (add->isVisible() && add->text() == QStringLiteral("添加"))
                            click(add);
                    }
                    auto *view = modal->findChild<QTableView *>(QStringLiteral("contact"));
                    if (!view || !view->model() || view->model()->rowCount() == 0)
                        return;
                    const QModelIndex name = view->model()->index(view->model()->rowCount() - 1, 2);
                    const QPoint at = view->visualRect(name).center();
                    click(view->viewport(), at);
                    doubleClick(view->viewport(), at);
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
                QTimer::singleShot(kOwnTimer, button, [button] { click(button); });
                return;
            }
        }
    });
    driver.start();
    // The contact list and its preview are driven above.
    DrivenBoxes contactWindows([](QWidget *modal) {
        return modal->findChild<QToolBar *>() || modal->findChild<QTableView *>(QStringLiteral("contact"));
    });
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
        click(modal->findChild<QPushButton *>(QStringLiteral("closeDlgPushButton")));
    });
    reader.start();
    DrivenBoxes forecast([](QWidget *modal) { return modal->objectName() == QLatin1String("YDKWeatherForecastDlg"); });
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
    const QString added = addLedgerEntry(ledger, kLedgerEntry);
    QVERIFY2(added.isEmpty(), qPrintable(added));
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

    // Back to the project with the ledger's 返回: the new table is in the tree and open.
    QVERIFY(click(ledger->backButton()));
    QTRY_VERIFY(window->projWidget()->isVisible());
    QTreeWidgetItem *summary = tableNamed(window->projWidget()->projectTree(), summaryName);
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

// Two more entries made with the ledger's own 新建台账, each made three days ago as picked in the
// making date's calendar; checked on 送检完成, 生成汇总表 makes one summary table holding both.
void tst_Journeys::j5EntriesWithPickedDatesMakeOneSummary()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKTestAccountTabWidget *ledger = openLedger(window);
    QVERIFY(ledger);
    YDKTestAccountView *view = showMaterial(ledger, QStringLiteral("混凝土"));
    QVERIFY(view);
    QVERIFY(choosePageMode(view, QStringLiteral("全部信息")));
    const QDate made = QDate::currentDate().addDays(-3);
    QList<LedgerEntryInput> entries;
    for (const QString &n : {QStringLiteral("02"), QStringLiteral("03")}) {
        LedgerEntryInput entry = kLedgerEntry;
        entry.part = QStringLiteral("旅程四层梁") + n;
        entry.specimenNo = QStringLiteral("旅程HNT-") + n;
        entry.reportNo = QStringLiteral("旅程报告-") + n;
        entry.makeDate = made;
        const QString added = addLedgerEntry(ledger, entry);
        QVERIFY2(added.isEmpty(), qPrintable(added));
        int row = -1;
        QTRY_VERIFY((row = ledgerRow(view->tableView()->model(), entry.specimenNo)) > 0);
        QCOMPARE(view->tableView()->model()->index(row, MakeDate).data().toString(),
            made.toString(QStringLiteral("yyyy-MM-dd")));
        entries << entry;
    }
    QCOMPARE(ledger->countsLabel()->text(), QStringLiteral("您共有0条养护信息，0个送检中，3个完成项目"));

    QVERIFY(choosePageMode(view, QStringLiteral("送检完成")));
    for (const LedgerEntryInput &entry : qAsConst(entries)) {
        const int row = ledgerRow(view->tableView()->model(), entry.specimenNo);
        QVERIFY(!view->tableView()->isRowHidden(row));
        QVERIFY(checkLedgerRow(view, row));
    }
    const QString summaryName = QStringLiteral("旅程强度汇总二");
    const QString made2 = makeLedgerSummary(view, summaryName);
    QVERIFY2(made2.isEmpty(), qPrintable(made2));
    QVERIFY(click(ledger->backButton()));
    QTRY_VERIFY(window->projWidget()->isVisible());
    QTreeWidgetItem *summary = tableNamed(window->projWidget()->projectTree(), summaryName);
    QVERIFY2(summary, "the summary table is not in the project tree");
    QVERIFY(closeCurrentTab(window));
    const QStringList texts = fileTexts(window->currentProject(), summary->data(0, TableIdRole).toString());
    for (const LedgerEntryInput &entry : qAsConst(entries)) {
        for (const QString &value : {entry.part, entry.specimenNo, entry.reportNo})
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
    QVERIFY(click(content));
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
    ExpectedBoxes replaceAll({QStringLiteral("确定替换全部")});
    QVERIFY(click(all));
    QTRY_COMPARE(replaceAll.answered.size(), 1);
    JourneyWorld::shoot(window, QStringLiteral("j8-replaced"));
    find->window()->close();

    for (const QString &tableId : qAsConst(tableIds)) {
        QStringList texts;
        QTRY_VERIFY_WITH_TIMEOUT((texts = fileTexts(project, tableId)).contains(replacement), 15000);
        for (const QString &text : qAsConst(texts))
            QVERIFY2(!text.contains(typed), qPrintable(tableId + QLatin1Char(' ') + text));
    }
}

namespace {

QStringList wholeNames(const QList<QAbstractButton *> &buttons)
{
    QStringList names;
    for (QAbstractButton *button : buttons)
        names << button->toolTip();
    return names;
}

bool clickSubItem(QWidget *root, const QString &name)
{
    for (QAbstractButton *button : subItemButtons(root)) {
        if (button->toolTip() == name)
            return click(button) && button->isChecked();
    }
    return false;
}

} // namespace

// 技术交底 on the ribbon: the chooser offers each sub-item of the sub-division on its own, and
// the one chosen becomes the table "<sub-item>技术交底" of the project, with no box on the way.
void tst_Journeys::j9DisclosureTableFromTheRibbon()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QStringList offered;
    bool chosen = false;
    ModalAnswer chooser(QStringLiteral("选择分部-分项"), QStringLiteral("确定"), [&](QWidget *modal) {
        if (!chooseInTree(modal->findChild<QTreeView *>(QStringLiteral("workTree")),
                {QStringLiteral("地基与基础"), QStringLiteral("基础")}))
            return;
        offered = wholeNames(subItemButtons(modal));
        chosen = clickSubItem(modal, QStringLiteral("钢筋"));
        JourneyWorld::shoot(modal, QStringLiteral("j9-disclosure-chooser"));
    });
    QVERIFY(clickAction(window, QStringLiteral("技术交底")));
    QTRY_VERIFY(chooser.seen());
    QCOMPARE(offered, QStringList({QStringLiteral("钢筋"), QStringLiteral("混凝土")}));
    QVERIFY(chosen);
    QTreeWidgetItem *table = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (table = tableNamed(window->projWidget()->projectTree(), QStringLiteral("钢筋技术交底"))), 15000);
    JourneyWorld::shoot(window, QStringLiteral("j9-disclosure"));
    const QStringList unexpected = takeUnexpectedBoxes();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('|'))));
}

// 新建作业 on the project works page: a sub-division offers each of its sub-items as its own
// choice; the work saved with one of them, a start date picked in its calendar, an end date
// typed (after a wrong one, which a hint refuses) and a typed position keeps that one sub-item
// and those dates.
void tst_Journeys::j9NewWorkOffersEachSubItem()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QVERIFY(clickAction(window, QStringLiteral("项目流水")));
    YDKProjWorkWidget *works = nullptr;
    QTRY_VERIFY((works = window->findChild<YDKProjWorkWidget *>()) && works->isVisible());
    QPushButton *create = nullptr;
    for (QPushButton *button : works->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->styleSheet().contains(QStringLiteral("createWork")))
            create = button;
    }
    QVERIFY2(create, "the works page shows no 新建作业");
    const int before = works->works() ? works->works()->size() : 0;

    const QDate start = QDate::currentDate().addDays(-3);
    const QDate end = QDate::currentDate().addDays(5);
    ExpectedBoxes wrongDate({QStringLiteral("wrong datetime")});
    const QString position = QStringLiteral("旅程一层");
    QStringList offered;
    QString failed;
    ModalAnswer editor(QStringLiteral("新建作业"), QStringLiteral("确定"), [&](QWidget *modal) {
        if (!chooseInTree(modal->findChild<QTreeView *>(QStringLiteral("workTree")),
                {QStringLiteral("地基与基础"), QStringLiteral("基础")})) {
            failed = QStringLiteral("no sub-division to choose");
            return;
        }
        offered = wholeNames(subItemButtons(modal));
        if (!clickSubItem(modal, QStringLiteral("混凝土")))
            failed = QStringLiteral("the sub-item 混凝土 does not take a click");
        QList<RVNDateTimeEditEx *> dates;
        for (RVNDateTimeEditEx *field : modal->findChildren<RVNDateTimeEditEx *>())
            dates << field;
        std::sort(dates.begin(), dates.end(), [modal](RVNDateTimeEditEx *a, RVNDateTimeEditEx *b) {
            return a->mapTo(modal, QPoint()).x() < b->mapTo(modal, QPoint()).x();
        });
        if (dates.size() != 2 || !pickFieldDate(dates.constFirst(), start)) {
            failed = QStringLiteral("the start date's calendar does not take a click");
            return;
        }
        // The end date typed: a wrong one first, which the field refuses with a hint.
        RVNDateTimeEditEx *endField = dates.constLast();
        for (const QString &typed : {QStringLiteral("2026-13-45"), end.toString(QStringLiteral("yyyy-MM-dd"))}) {
            if (!click(endField, QPoint(10, endField->height() / 2)) || !pressKey(Qt::Key_A, Qt::ControlModifier)) {
                failed = QStringLiteral("the end date takes no typing");
                return;
            }
            typeKeys(typed);
            pressKey(Qt::Key_Return);
        }
        if (endField->date() != end)
            failed = QStringLiteral("the typed end date is ignored: ") + endField->text();
        auto *box = modal->findChild<YDKPosComboBox *>();
        if (!box || !click(box->lineEdit())) {
            failed = QStringLiteral("no position to type into");
            return;
        }
        typeText(box->lineEdit(), position);
        JourneyWorld::shoot(modal, QStringLiteral("j9-new-work"));
    });
    QVERIFY(click(create));
    QTRY_VERIFY(editor.seen());
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(offered, QStringList({QStringLiteral("自定义"), QStringLiteral("钢筋"), QStringLiteral("混凝土")}));
    QTRY_VERIFY_WITH_TIMEOUT(works->works() && works->works()->size() == before + 1, 15000);
    const YDKProjWorkInfo *work = nullptr;
    for (const YDKProjWorkInfo *candidate : *works->works())
        work = candidate->WorkPosition == position ? candidate : work;
    QVERIFY(work);
    QCOMPARE(work->SubDivision, QStringLiteral("基础"));
    QCOMPARE(work->BreakDown, QStringLiteral("混凝土"));
    QCOMPARE(work->create_date.date(), start);
    QCOMPARE(work->end_date.date(), end);
    QCOMPARE(wrongDate.answered.size(), 1);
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
    QVERIFY(click(window->backstageView()->widgetForAction(projects)));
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
    QVERIFY(doubleClick(rows->viewport(), at));
    QTRY_VERIFY_WITH_TIMEOUT(
        window->currentProject() && window->projWidget() && window->projWidget()->isVisible(), 15000);
    // The workspace fills the window, as every page of the window does.
    QMdiSubWindow *workspace = nullptr;
    for (QWidget *up = window->projWidget(); up && !workspace; up = up->parentWidget())
        workspace = qobject_cast<QMdiSubWindow *>(up);
    QVERIFY(workspace);
    QTRY_VERIFY(workspace->isMaximized());
    QCOMPARE(workspace->size(), workspace->mdiArea()->viewport()->size());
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
    QVERIFY(leaveConstructionLog(window, log));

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
    DrivenBoxes contactWindow(
        [](QWidget *modal) { return modal->findChild<QTableView *>(QStringLiteral("contact")) != nullptr; });
    QVERIFY(clickAction(window, QStringLiteral("通讯录")));
    reader.stop();
    QVERIFY2(people.contains(QStringLiteral("旅程联系人")), qPrintable(people.join('|')));

    // The recorder delivered the first run's own operations (the contact list of J4, the
    // replacement of J8) to the double, which keeps them in its data folder.
    const QString recordsPath = m_world.dataFolder() + QStringLiteral("/records.log");
    QString records;
    const auto holdsTheFirstRun = [&] {
        QFile file(recordsPath);
        records = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return records.contains(QStringLiteral("通讯录")) && records.contains(QStringLiteral("查找替换"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(holdsTheFirstRun(), qPrintable(records.left(2000)), 15000);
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
    QVERIFY(click(ledger->backButton()));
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
