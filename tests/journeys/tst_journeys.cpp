// A user's day, end to end: the program against the standalone double, driven only through the
// widgets a person sees. The journeys run in order on one world and build on each other (the
// project of J1 is the one the later journeys work in).

#include "tst_journeys.h"

#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyMain.h"
#include "JourneyTables.h"

#include "CellControl.h"
#include "CellView.h"
#include "DemoUpdate.h"
#include "DemoWeather.h"
#include "ProcessStart.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNDateTimeEditEx.h"
#include "RibbonBackstageView.h"
#include "StoredService.h"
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

// Only an item that carries a table id counts, so a folder or template whose text happens to equal
// the name is passed over. Items are visited parent before child and the first match wins. The
// result is null when nothing fits, and the callers check for that.
QTreeWidgetItem *journey::tableNamed(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == name && !(*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

// Qt Test runs this once before the first journey and runs none of them if it fails, so the
// journeys may take an opened world for granted.
void tst_Journeys::initTestCase()
{
    QVERIFY(m_world.open());
}

// Qt Test calls this after each journey, so what the check finds is charged to the journey that
// has just run and not to a later one.
void tst_Journeys::cleanup()
{
    verifyNoUnexpectedBoxes();
}

void tst_Journeys::cleanupTestCase()
{
    m_world.close();
}

// Logs in, opens the main window and creates the project through the new-project page. It leaves
// both the window and the open project in the world; the later journeys start by checking for
// exactly these two and stop with a message if this one failed.
void tst_Journeys::j1NewUserCreatesAProject()
{
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    YDKMainWindow *window = m_world.openMainWindow();
    QVERIFY(window);
    YDKNewProjectBackstagePage *page = window->newProjectPage();
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 10000);
    // The default region and discipline, as the page offers them.
    auto *building = page->findChild<QPushButton *>(QStringLiteral("btnBuilding"));
    QVERIFY(click(building));
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    // The field is looked up once, before the wait, and only its visibility is polled. It
    // therefore has to exist in the page by the time the click on the building button returns.
    QTRY_VERIFY_WITH_TIMEOUT(name && name->isVisible(), 10000);
    auto *ok = page->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY2(ok && ok->isVisible(), "the page lists no templates for the default region and discipline");
    typeText(name, kProjectName);

    // Set up before the button is pressed, because the window it answers is a result of that press
    // and may already be up while the click is still being handled.
    ModalAnswer overview(QStringLiteral("工程概况"), QStringLiteral("确认"));
    QVERIFY(click(ok));
    QTRY_VERIFY_WITH_TIMEOUT(window->currentProject(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(overview.seen(), 10000);

    YDKProjWidget *projectPage = window->projWidget();
    QVERIFY(projectPage);
    QTRY_VERIFY_WITH_TIMEOUT(projectPage->isVisible(), 10000);
    YDKProjTreeWidget *tree = projectPage->projectTree();
    QVERIFY(tree && tree->isVisible());
    QVERIFY(tree->topLevelItemCount() > 0);
    // Read from the project's data and not from a label, so the typed name must have reached the
    // project itself.
    QCOMPARE(window->currentProject()->projectData()->projectDetails().projectName, kProjectName);
    JourneyWorld::shoot(window, QStringLiteral("j1-project"));
}

namespace {

// Appends the item and then everything below it, parent before child. The caller gets a flat list
// that stays as it is when the tree grows later.
void collectItems(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectItems(item->child(i), out);
}

// Looks at direct children only, which is where a table made from a template is expected. Deeper
// descendants do not count.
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
    // The items are gathered before any table is made. The loop below adds items to the same tree,
    // and walking the tree itself would also visit the new tables.
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectItems(tree->topLevelItem(i), items);
    QStringList added;
    QStringList notNamed;
    for (QTreeWidgetItem *item : qAsConst(items)) {
        QMenu *menu = page->contextMenuFor(item);
        QAction *newTable = nullptr;
        // Keeps the matching action once it is found, as the other actions leave the pointer
        // alone. An item without a menu yields an empty list and so no action.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>())
            newTable = action->text() == QStringLiteral("新建表格") ? action : newTable;
        // What is left after this test is treated as a template: its menu offers a new table and
        // it is not a table itself.
        if (!newTable || !item->data(0, TableIdRole).toString().isEmpty())
            continue;
        // Chosen with a click, as the menu acts on the current item.
        YDKProjWidget::expandAncestors(item);
        // The rectangle taken next is in viewport coordinates and is of use only for an item that
        // is laid out and scrolled into view, hence the order: expand, scroll, then measure.
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QVERIFY(click(tree->viewport(), at));
        // Makes sure the click landed on the intended item. Otherwise the menu would create the
        // table under another template and the wait for a child below would fail without a clear
        // cause.
        QCOMPARE(tree->currentItem(), item);
        // Numbered by the tables made so far, not by the position in the tree. If the second
        // template is skipped for want of a name cell, the third one still gets 旅程表2.
        const QString tableName = QStringLiteral("旅程表%1").arg(added.size() + 1);
        bool named = false;
        // A window without a name cell to type into is closed at once, unanswered, and the
        // template counted.
        ModalAnswer form(QStringLiteral("新建表格"), QStringLiteral("确定"), [&tableName, &named](QWidget *modal) {
            // The result leaves the handler through the captured flag, which the loop reads once
            // the window has been seen. Both captures are references to locals of this pass.
            named = nameNewTable(modal, tableName);
            if (!named)
                modal->close();
        });
        if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
            qDebug() << "new table from" << item->text(0);
        QVERIFY2(chooseFromContextMenu(tree->viewport(), at, newTable->text()), qPrintable(item->text(0)));
        QTRY_VERIFY_WITH_TIMEOUT(form.seen(), 10000);
        if (!named) {
            notNamed << item->text(0);
            continue;
        }
        // The new item is waited for, since it need not be in the tree yet when the window has
        // gone.
        QTRY_VERIFY2_WITH_TIMEOUT(hasTableChild(item), qPrintable(item->text(0)), 10000);
        // Template ids are kept, not table names, because the service's list is compared by
        // template id further down.
        added << item->data(0, TemplateIdRole).toString();
    }
    // Templates without a name cell are tolerated and only reported, so this lower limit keeps the
    // journey from passing with hardly any table made.
    QVERIFY2(added.size() >= 2, qPrintable(added.join(' ')));
    if (!notNamed.isEmpty())
        qInfo() << "no name cell to type into:" << notNamed;
    JourneyWorld::shoot(window, QStringLiteral("j2-tables"));

    // Uploaded in the background: the double keeps a table of each template for the project.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    QStringList listed;
    // Twenty seconds for all uploads together. Running out of time is no failure in itself: the
    // loop just ends, and the checks after it name the first template still absent.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Built anew in every round, and the list is cleared with it, so each round judges the
        // state stored at that moment instead of adding to an older reading.
        const StoredService stored(m_world.dataFolder());
        QVERIFY2(stored.isValid(), qPrintable(stored.error()));
        listed.clear();
        for (const DocumentStore::Table &table : stored.tables(projectId))
            listed << table.templateId;
        if (std::all_of(added.cbegin(), added.cend(), [&](const QString &id) { return listed.contains(id); }))
            break;
        // Waits with the event loop running. The program lives in this same process, so a plain
        // sleep would hold up the very uploads that are being waited for.
        QTest::qWait(100);
    }
    for (const QString &templateId : qAsConst(added))
        QVERIFY2(listed.contains(templateId), qPrintable(templateId + QStringLiteral(" not on the service")));
}

void tst_Journeys::j2EveryTemplateOfTheLibraryHasItsTable()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    everyTemplateHasItsTable(m_world);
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
    // The helper reports the cell it used, with a negative x when none took the text. The position
    // is kept because the same cell is read again after the table is reopened.
    const QPoint textCell = typeIntoEmptyCell(control, text);
    QVERIFY2(textCell.x() >= 0, "no cell takes a typed text");
    const QPoint numberCell = typeIntoEmptyCell(control, QStringLiteral("12.5"), textCell);
    QVERIFY2(numberCell.x() >= 0, "no cell takes a typed number");
    QVERIFY(closeCurrentTab(window));

    // The control is fetched again because the earlier pointer belonged to the tab just closed.
    // Whatever the new one shows had to be kept somewhere outside that tab.
    control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY(control);
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    QCOMPARE(control->dynamicCall("GetCellString(int, int, int)", textCell.x(), textCell.y(), sheet).toString(), text);
    // 12.5 has an exact binary form, so storing and reading it back cannot introduce a rounding
    // difference.
    QCOMPARE(
        control->dynamicCall("GetCellDouble(int, int, int)", numberCell.x(), numberCell.y(), sheet).toDouble(), 12.5);
    const QString tableId = tableItemOf(window->projWidget()->projectTree(), QStringLiteral("demo-tpl-01"))
                                ->data(0, TableIdRole)
                                .toString();
    // A second look that does not go through the control: the text must be in the file stored
    // under this table's id, not merely in what the reopened tab displays.
    QVERIFY(fileTexts(window->currentProject(), tableId).contains(text));
}

void tst_Journeys::j2PickedValuesSurviveClosingTheTab()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    pickedValuesSurviveClosingTheTab(m_world);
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
    // Bold is the bit of value 2 in the style number, so a style of 3 gives 2 and counts as bold,
    // while 1 gives 0. The control is asked at every call, which lets the wait below poll it.
    const auto bold = [&] {
        return control->dynamicCall("GetCellFontStyle(int, int, int)", cell.x(), cell.y(), sheet).toInt() & 2;
    };
    // The cell must start out plain. On a cell that is already bold, the click on the box would
    // clear the setting, and the final check would prove nothing.
    QVERIFY(!bold());
    bool ticked = false;
    ModalAnswer format(QStringLiteral("单元格属性"), QStringLiteral("确定"), [&ticked](QWidget *modal) {
        // The box is found by its label and counts as ticked only if the click worked and left it
        // checked. If no box has that label, the flag stays false and the check after the window
        // fails.
        for (QCheckBox *box : modal->findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("粗体"))
                ticked = click(box) && box->isChecked();
        }
    });
    // These casts are not checked at run time. They hold only while the object behind the control
    // is a CellControl and its view a CellView; the null test afterwards would not notice a
    // different type.
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    QVERIFY(view);
    QVERIFY(chooseFromContextMenu(view, view->cellRect(cell.x(), cell.y()).center(), QStringLiteral("设置单元格格式")));
    QTRY_VERIFY2_WITH_TIMEOUT(format.seen(), "设置单元格格式 opened no format window", 10000);
    QVERIFY(ticked);
    QTRY_VERIFY_WITH_TIMEOUT(bold(), 10000);
    QVERIFY(closeCurrentTab(window));
}

void tst_Journeys::j2TheServiceHoldsTheSameTable()
{
    QVERIFY2(m_world.window() && m_world.window()->currentProject(), "needs the project of J1");
    serviceHoldsTheSameTable(m_world, m_world.path(QStringLiteral("fetched/")));
}

// Gives an empty string when there is no window or no project, so a caller can ask without
// checking first. An empty city can thus mean either of these or a project that has none.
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
    // The expected weather is worked out from the city, so without one the comparisons below would
    // have no meaning.
    QVERIFY2(!city.isEmpty(), "the new project has no city");
    YDKConstructionLogDlg *log = openConstructionLog(window);
    QVERIFY(log);
    QAxWidget *control = visibleControl(log);

    // Taken once, so that the expected weather and the expected weekday speak of the same day.
    const QDate today = QDate::currentDate();
    const QJsonObject weather = demoweather::day(city, today);
    const QStringList texts = sheetTexts(control);
    // Each value has to be the whole text of some cell, as the list is searched for equal entries
    // and not for parts of them.
    for (const char *key : {"day_ph", "night_ph", "day_wind_dir", "day_wind_power", "night_wind_dir",
             "night_wind_power", "high_temperature", "low_temperature"}) {
        const QString value = weather.value(QLatin1String(key)).toString();
        QVERIFY2(texts.contains(value), qPrintable(QStringLiteral("%1 %2 not in the log").arg(key, value)));
    }
    // The day number runs from 1 for Monday to 7 for Sunday, and the string is indexed from 0.
    // Wednesday is 3, index 2, giving 三; Sunday is 7, index 6, giving 日.
    const QString weekday = QStringLiteral("一二三四五六日").at(today.dayOfWeek() - 1);
    QVERIFY2(texts.contains(weekday), qPrintable(texts.join('|')));
    JourneyWorld::shoot(log, QStringLiteral("j3-construction-log"));

    // Back to the project and in again: the log keeps what it was given.
    QVERIFY(leaveConstructionLog(window, log));
    const int asked = m_world.weatherRequests();
    // Also guards the comparison at the end: if the requests were not counted at all, an unchanged
    // count of zero would look like a log that did not ask again.
    QVERIFY2(asked > 0, "the log's weather did not come through the weather service");
    // The dialog and its control are both fetched again, as those from the first visit need not be
    // the ones now shown.
    QVERIFY((log = openConstructionLog(window)));
    control = visibleControl(log);
    // Compares the complete lists, order included, so a text that is lost, added or moved between
    // the two visits fails here.
    QCOMPARE(sheetTexts(control), texts);
    // Nothing is asked again: the log asks while it opens and waits for the answer, which the
    // relay only passes on after it counted the request, so an ask is counted by now.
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
    // Column-like x first, then y, in the order in which the control's cell calls take them. The
    // cell is fixed, so a change to the log's layout means changing this point.
    const QPoint production(2, 10);
    const QString record = QStringLiteral("一层柱钢筋绑扎完成");
    // The helper hands back what the cell holds after the last key, so a single dropped or doubled
    // character shows up as a difference, before any saving is involved.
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
    // Read before printing, so the PDF is measured against what was on the sheet when the command
    // was given.
    const QStringList shown = sheetTexts(control);
    QVERIFY(!shown.isEmpty());
    JourneyWorld::shoot(window, QStringLiteral("j4-table"));

    const QString folder = m_world.pdfFolder();
    // A message names where the print went.
    const QStringList printed = printedPdfs(folder, [&] { return clickAction(window, QStringLiteral("打印")); });
    QVERIFY(!printed.isEmpty());
    QString text;
    QStringList fonts;
    // Text and fonts are gathered over all new files, so it does not matter how the print is split
    // for the text search. The font comparison is stricter: a second file reporting the same face
    // would add a second entry and fail.
    for (const QString &name : printed) {
        text += pdfText(QDir(folder).filePath(name));
        fonts += pdfFonts(QDir(folder).filePath(name));
    }
    // The table's Windows families ("宋体" and the like) print in the one CJK face they map to,
    // digits and Latin letters included.
    QCOMPARE(fonts, QStringList {QStringLiteral("WenQuanYiZenHei")});
    for (const QString &cell : shown) {
        // Whitespace is removed from the cell's text, so a cell reading "A 1" is searched for as
        // "A1" and line breaks or padding inside a cell play no part.
        const QString expected = QString(cell).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(
            text.contains(expected), qPrintable(QStringLiteral("\"%1\" not in the printed PDF: %2").arg(cell, text)));
    }

    // The contact list: 通讯录 on the project page, 打印通讯录, and 打印 in its preview; a
    // message names where it went.
    ExpectedBoxes contactsPrintedTo({folder});
    // Remembered so that the contact list's PDF can be told from the table's, which is already in
    // the folder.
    const QStringList beforeContacts = pdfFiles(folder);
    QStringList people;
    const QString contactName = QStringLiteral("旅程联系人");
    // These two flags are the whole memory of the steps below. Each timer tick looks at the window
    // on top and uses them to decide what comes next: add a contact, print the list, print the
    // preview, close it, leave the list.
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
        // The preview is recognised by its tool bar, and this has to be asked first. Both windows
        // contain a table named contact, so that table alone would not tell them apart.
        if (auto *tools = modal->findChild<QToolBar *>()) {
            // The preview: its print tool, once; then it is closed as a person closes it.
            if (!previewPrinted) {
                for (QAction *action : tools->actions()) {
                    if (action->text() == QStringLiteral("打印")) {
                        // Set before the click, so the next tick that still finds the preview goes
                        // straight to closing it and does not print twice.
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
            // Reached after printing, and also when no print tool was found. In that case the flag
            // stays false, the windows are still closed, and the check after the run reports it.
            modal->close();
            return;
        }
        for (QPushButton *button : modal->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == QStringLiteral("打印通讯录")) {
                if (previewPrinted) {
                    // Left with 确定, which keeps the contact added.
                    auto *ok = modal->findChild<QPushButton *>(QStringLiteral("pushButton"));
                    // If the button is missing or cannot be clicked, the window is closed anyway.
                    // Otherwise it would stay open and the command that opened it would not
                    // return.
                    if (!click(ok))
                        modal->close();
                    return;
                }
                // A person of the project first: 添加, then the name typed into the new row.
                if (!contactAdded) {
                    // Set before the attempt, so there is only one. If no row or editor turns up,
                    // the step gives up, later ticks go on to print, and the check for the
                    // contact's name fails at the end.
                    contactAdded = true;
                    for (QPushButton *add : modal->findChildren<QPushButton *>()) {
                        if (add->isVisible() && add->text() == QStringLiteral("添加"))
                            click(add);
                    }
                    auto *view = modal->findChild<QTableView *>(QStringLiteral("contact"));
                    if (!view || !view->model() || view->model()->rowCount() == 0)
                        return;
                    // The added person is taken to be the last row, with the name in column 2,
                    // counted from zero.
                    const QModelIndex name = view->model()->index(view->model()->rowCount() - 1, 2);
                    const QPoint at = view->visualRect(name).center();
                    click(view->viewport(), at);
                    doubleClick(view->viewport(), at);
                    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                    // Falls back to the first visible line edit inside the table when the focus is
                    // not on one. An editor already found is kept.
                    for (QLineEdit *edit : view->findChildren<QLineEdit *>())
                        editor = editor ? editor : (edit->isVisible() ? edit : nullptr);
                    if (!editor)
                        return;
                    typeText(editor, contactName);
                    // Return ends the edit, so the name is handed to the table before the list is
                    // printed.
                    QTest::keyClick(editor, Qt::Key_Return);
                    return;
                }
                // Later: the preview runs its own loop, which must not run inside this step.
                QTimer::singleShot(kOwnTimer, button, [button] { click(button); });
                return;
            }
        }
    });
    // Started before the command is chosen: the contact window is modal, and while it is open only
    // the timer can work it.
    driver.start();
    // The contact list and its preview are driven above.
    DrivenBoxes contactWindows([](QWidget *modal) {
        // The same two signs the steps above go by: a tool bar for the preview, the contact table
        // for the list.
        return modal->findChild<QToolBar *>() || modal->findChild<QTableView *>(QStringLiteral("contact"));
    });
    QVERIFY(clickAction(window, QStringLiteral("通讯录")));
    driver.stop();
    QVERIFY(previewPrinted);
    // Empty cells are dropped first, because an empty text is contained in any string and would
    // prove nothing in the search below.
    people.removeAll(QString());
    QVERIFY2(people.contains(contactName), qPrintable(people.join('|')));
    // Taking the earlier names out leaves just the new files. With the table's PDF there before
    // and two files now, one remains, and exactly one is required.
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
    // The forecast window is modal, so its labels are read from a timer while it is open and
    // copied into locals that are compared after it has closed.
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("YDKWeatherForecastDlg") || !modal->isVisible())
            return;
        // Stopped at the first sight of the window, so the cards are collected once and the close
        // button is pressed once.
        reader.stop();
        seen = true;
        shownCity = modal->findChild<QLabel *>(QStringLiteral("locationLabel"))->text();
        shownRange = modal->findChild<QLabel *>(QStringLiteral("tmpLabel"))->text();
        auto *strip = modal->findChild<QTableWidget *>(QStringLiteral("weatherInfoTableWidget"));
        // A missing strip gives no cards, and a column without a widget gives an empty text. Both
        // end in a failed check below instead of a crash here.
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
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QCOMPARE(shownCity, city);
    const QJsonObject today = demoweather::day(city, QDate::currentDate());
    // Only the part before 摄 is compared, so a text like 31摄氏度 is searched for as 31 and the
    // window is free to write the unit differently.
    QVERIFY2(shownRange.contains(today.value("high_temperature").toString().section(QStringLiteral("摄"), 0, 0)),
        qPrintable(shownRange));
    QCOMPARE(cards.size(), 6);
    // Each card's text is its weather, a space and its detail. With one of them empty, "晴 " is
    // trimmed to "晴" and has no space left, so the test asks for both parts.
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
    // The ledger helpers answer with an empty string on success and with the reason otherwise,
    // which is then shown as the failure message.
    QVERIFY2(added.isEmpty(), qPrintable(added));
    int row = -1;
    // The assignment sits inside the waited condition so that the last look-up is kept in row.
    // Only rows above 0 are accepted; neither -1 nor the first row counts as found.
    QTRY_VERIFY_WITH_TIMEOUT((row = ledgerRow(view->tableView()->model(), kLedgerEntry.specimenNo)) > 0, 10000);
    QVERIFY(!view->tableView()->isRowHidden(row));
    const QAbstractItemModel *shown = view->tableView()->model();
    QCOMPARE(shown->index(row, Part).data().toString(), kLedgerEntry.part);
    QCOMPARE(shown->index(row, ReportNo).data().toString(), kLedgerEntry.reportNo);
    // Taken through every step, the entry counts as finished.
    QCOMPARE(ledger->countsLabel()->text(), QStringLiteral("您共有0条养护信息，0个送检中，1个完成项目"));
    JourneyWorld::shoot(ledger, QStringLiteral("j5-ledger"));

    // The service keeps the entry with what was typed into every step.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    // Opened after the entry is listed and read from the double's data folder, so this check does
    // not depend on what the program's own table shows.
    const StoredService stored(m_world.dataFolder());
    QVERIFY2(stored.isValid(), qPrintable(stored.error()));
    const QHash<QString, QString> kept
        = stored.ledgerEntry(projectId, QStringLiteral("混凝土"), kLedgerEntry.specimenNo);
    QVERIFY2(!kept.isEmpty(), "the service does not hold the entry");
    QCOMPARE(kept.value(QStringLiteral("bw")), kLedgerEntry.part);
    QCOMPARE(kept.value(QStringLiteral("num")), kLedgerEntry.quantity);
    QCOMPARE(kept.value(QStringLiteral("strength_code")), kLedgerEntry.strengthValue);
    QCOMPARE(kept.value(QStringLiteral("report_no")), kLedgerEntry.reportNo);
    QCOMPARE(kept.value(QStringLiteral("actStreng")), kLedgerEntry.actualStrength);
    // The two flags may be stored in either spelling, and both are accepted as yes.
    const QStringList yes {QStringLiteral("true"), QStringLiteral("1")};
    QVERIFY2(yes.contains(kept.value(QStringLiteral("is_check"))), qPrintable(kept.value(QStringLiteral("is_check"))));
    QVERIFY2(yes.contains(kept.value(QStringLiteral("is_qualified"))),
        qPrintable(kept.value(QStringLiteral("is_qualified"))));

    // Finished entries are where the summary is made: checked there and summed up.
    QVERIFY(choosePageMode(view, QStringLiteral("送检完成")));
    // The row number found earlier is used again: a page mode hides rows and the entry has to
    // remain visible in this one.
    QVERIFY(!view->tableView()->isRowHidden(row));
    QVERIFY(checkLedgerRow(view, row));

    // The summary: named in its preview, made from the project's summary template and filled
    // with the checked entry.
    const QString summaryName = QStringLiteral("旅程强度汇总");
    const QString made = makeLedgerSummary(view, summaryName);
    QVERIFY2(made.isEmpty(), qPrintable(made));

    // Back to the project with the ledger's 返回: the new table is in the tree and open.
    QVERIFY(click(ledger->backButton()));
    QTRY_VERIFY_WITH_TIMEOUT(window->projWidget()->isVisible(), 10000);
    QTreeWidgetItem *summary = tableNamed(window->projWidget()->projectTree(), summaryName);
    QVERIFY2(summary, "the summary table is not in the project tree");
    QCOMPARE(summary->data(0, TemplateIdRole).toString(), QStringLiteral("demo-tpl-09"));
    JourneyWorld::shoot(window, QStringLiteral("j5-ledger-summary-table"));
    // The tab is closed before the file is read, so the texts looked for come from the stored
    // table. The tree item is still needed afterwards for its table id.
    QVERIFY(closeCurrentTab(window));
    const QStringList texts = fileTexts(window->currentProject(), summary->data(0, TableIdRole).toString());
    // Besides the typed values, the summary must show the grade, the curing kind and the date. The
    // date is today's with padded month and day, as in 2024年03月05日 for the fifth of March 2024.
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
    // The previous journey left this page on finished entries, so the mode is set back before new
    // ones are added and looked up.
    QVERIFY(choosePageMode(view, QStringLiteral("全部信息")));
    const QDate made = QDate::currentDate().addDays(-3);
    QList<LedgerEntryInput> entries;
    for (const QString &n : {QStringLiteral("02"), QStringLiteral("03")}) {
        // Starts as a copy of the first entry and changes only the part, the two numbers and the
        // making date. The specimen number has to differ, since rows are found by it.
        LedgerEntryInput entry = kLedgerEntry;
        entry.part = QStringLiteral("旅程四层梁") + n;
        entry.specimenNo = QStringLiteral("旅程HNT-") + n;
        entry.reportNo = QStringLiteral("旅程报告-") + n;
        entry.makeDate = made;
        const QString added = addLedgerEntry(ledger, entry);
        QVERIFY2(added.isEmpty(), qPrintable(added));
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = ledgerRow(view->tableView()->model(), entry.specimenNo)) > 0, 10000);
        QCOMPARE(view->tableView()->model()->index(row, MakeDate).data().toString(),
            made.toString(QStringLiteral("yyyy-MM-dd")));
        entries << entry;
    }
    // The one finished entry of the previous journey plus the two made here, so this count relies
    // on that journey having run on the same project.
    QCOMPARE(ledger->countsLabel()->text(), QStringLiteral("您共有0条养护信息，0个送检中，3个完成项目"));

    QVERIFY(choosePageMode(view, QStringLiteral("送检完成")));
    for (const LedgerEntryInput &entry : qAsConst(entries)) {
        // Looked up afresh for each entry, because adding the second may have moved the first to
        // another row.
        const int row = ledgerRow(view->tableView()->model(), entry.specimenNo);
        QVERIFY(!view->tableView()->isRowHidden(row));
        QVERIFY(checkLedgerRow(view, row));
    }
    // Must differ from the first summary's name: the tree is searched for an equal name and gives
    // the first match, which would otherwise be the older table.
    const QString summaryName = QStringLiteral("旅程强度汇总二");
    const QString made2 = makeLedgerSummary(view, summaryName);
    QVERIFY2(made2.isEmpty(), qPrintable(made2));
    QVERIFY(click(ledger->backButton()));
    QTRY_VERIFY_WITH_TIMEOUT(window->projWidget()->isVisible(), 10000);
    QTreeWidgetItem *summary = tableNamed(window->projWidget()->projectTree(), summaryName);
    QVERIFY2(summary, "the summary table is not in the project tree");
    QVERIFY(closeCurrentTab(window));
    const QStringList texts = fileTexts(window->currentProject(), summary->data(0, TableIdRole).toString());
    // Only the fields that set the two entries apart are checked. Values shared with the first
    // entry could not show that both lines are there.
    for (const LedgerEntryInput &entry : qAsConst(entries)) {
        for (const QString &value : {entry.part, entry.specimenNo, entry.reportNo})
            QVERIFY2(texts.contains(value), qPrintable(value + QStringLiteral(" not in ") + texts.join('|')));
    }
}

YDK_JOURNEY_MAIN(tst_Journeys)
