#include "JourneyTables.h"

#include "DemoLibrary.h"
#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyWorld.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "StoredService.h"
#include "YDKExcelWidget.h"
#include "YDKMainWindow.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QtTest>

#include <algorithm>

namespace journey {

// Every template of the demo library but the construction log's (which the log adds itself and
// whose tree item offers no "新建表格") got its table through the new-table window: in the
// project's tree and on the service.
void everyTemplateHasItsTable(const JourneyWorld &world)
{
    YDKMainWindow *window = world.window();
    QFile index(QDir(demolibrary::defaultFolder()).filePath(QStringLiteral("index.json")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const QJsonValue &entry : QJsonDocument::fromJson(index.readAll())["templates"].toArray())
        expected << entry[QLatin1String("id")].toString();
    const QString logTemplate = window->projWidget()->logTemplateId();
    QVERIFY2(expected.removeAll(logTemplate) == 1, qPrintable(logTemplate));
    QCOMPARE(expected.size(), 8);

    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    const StoredService stored(world.dataFolder());
    QVERIFY2(stored.isValid(), qPrintable(stored.error()));
    QStringList listed;
    for (const DocumentStore::Table &table : stored.tables(projectId))
        listed << table.templateId;
    for (const QString &templateId : qAsConst(expected)) {
        QVERIFY2(tableItemOf(tree, templateId), qPrintable(templateId + QStringLiteral(" has no table in the tree")));
        QVERIFY2(listed.contains(templateId), qPrintable(templateId + QStringLiteral(" has no table on the service")));
    }
}

// In the inspection-lot table: a date picked from the date cell's calendar, an item picked from
// a drop list, a signature typed into a signature cell and the random fill of the measured rows
// through the ribbon are all back after the tab is closed, and in the table's file.
void pickedValuesSurviveClosingTheTab(const JourneyWorld &world)
{
    YDKMainWindow *window = world.window();
    QAxWidget *control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY2(control, "the inspection-lot table of J2 does not open");
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    auto cellText = [&](QPoint cell) {
        return control->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), sheet).toString();
    };

    // The random fill of the ribbon's "随机数" menu writes numbers into the measured rows.
    QPushButton *random = nullptr;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        random = button->text() == QStringLiteral("随机数") && button->isVisible() ? button : random;
    QVERIFY(random && random->isEnabled());
    const CellTexts before = shownCells(control);
    QVERIFY(chooseFromMenu(random, QStringLiteral("生成随机数")));
    CellTexts filled;
    QTRY_VERIFY_WITH_TIMEOUT((filled = shownCells(control)) != before, 10000);
    // The value cells (columns 7 to 14) get numbers; the rows' check records follow them.
    QStringList drawn;
    for (auto it = filled.cbegin(); it != filled.cend(); ++it) {
        const int column = it.key().section(QLatin1Char('/'), 1, 1).toInt();
        if (before.value(it.key()) == it.value() || column < 7 || column > 14)
            continue;
        bool number = false;
        it.value().toDouble(&number);
        QVERIFY2(number, qPrintable(it.key() + QLatin1Char(' ') + it.value()));
        drawn << it.value();
    }
    QVERIFY2(drawn.size() >= 8, qPrintable(drawn.join(' ')));

    // The construction side's check date, picked in its calendar.
    const QPoint dateCell(14, 23);
    const QDate today = QDate::currentDate();
    const QDate day(today.year(), today.month(), today.day() == 10 ? 11 : 10);
    QVERIFY2(pickDate(control, dateCell, day), "the date cell's calendar did not take a click");
    QCOMPARE(cellText(dateCell), QStringLiteral(" %1年 %2月 %3日").arg(day.year()).arg(day.month()).arg(day.day()));

    // The quality inspector signs with a name the contacts do not hold yet.
    const QPoint signatureCell(11, 23);
    const QString signer = QStringLiteral("旅程质检员");
    QVERIFY2(typeIntoCell(control, signatureCell, signer), qPrintable(cellText(signatureCell)));

    // An item of a drop list that the cell does not show yet.
    QPoint dropCell(-1, -1);
    QString picked;
    const int columns = control->dynamicCall("GetCols(int)", sheet).toInt();
    const int rows = control->dynamicCall("GetRows(int)", sheet).toInt();
    for (int row = 0; row < rows && dropCell.x() < 0; ++row) {
        for (int column = 0; column < columns && dropCell.x() < 0; ++column) {
            const QPoint cell(column, row);
            const QStringList items = dropItems(control, cell);
            if (cell == signatureCell || items.size() < 2)
                continue;
            const int index = items.first() == cellText(cell) ? 1 : 0;
            if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
                qDebug() << "drop list" << cell << items << cellText(cell);
            if (pickDropItem(control, cell, index)) {
                dropCell = cell;
                picked = items.at(index);
            }
        }
    }
    QVERIFY2(dropCell.x() >= 0, "no drop list took a pick");
    QCOMPARE(cellText(dropCell), picked);

    JourneyWorld::shoot(window, QStringLiteral("j2-picked"));

    const CellTexts left = shownCells(control);
    QVERIFY(closeCurrentTab(window));
    control = openTable(window, QStringLiteral("demo-tpl-01"));
    QVERIFY(control);
    QVERIFY2(shownCells(control) == left, qPrintable(differences(shownCells(control), left)));
    const QString tableId = tableItemOf(window->projWidget()->projectTree(), QStringLiteral("demo-tpl-01"))
                                ->data(0, TableIdRole)
                                .toString();
    const CellTexts stored = fileCells(
        window->currentProject(), YDKProjectManager::instance()->tableFilePath(window->currentProject(), tableId));
    CellTexts storedSheet;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key().startsWith(left.firstKey().left(3)))
            storedSheet.insert(it.key(), it.value());
    }
    QVERIFY2(storedSheet == left, qPrintable(differences(storedSheet, left)));

    // The signature became a contact of the project on the service, in the inspector's role.
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    const StoredService service(world.dataFolder());
    QVERIFY2(service.isValid(), qPrintable(service.error()));
    QStringList names;
    QString position;
    for (const auto &contact : service.contacts(projectId)) {
        names << contact.first;
        position = contact.first == signer ? contact.second : position;
    }
    QVERIFY2(names.contains(signer), qPrintable(names.join('|')));
    QCOMPARE(position, QStringLiteral("项目专业质检员"));
}

// After an upload pass the document service holds the inspection-lot table as the program
// left it: the file it serves, decoded as the program reads a table, has the local file's cells.
void serviceHoldsTheSameTable(const JourneyWorld &world, const QString &folder)
{
    YDKMainWindow *window = world.window();
    YDKProject *project = window->currentProject();
    QTreeWidgetItem *item = tableItemOf(window->projWidget()->projectTree(), QStringLiteral("demo-tpl-01"));
    QVERIFY2(item, "the inspection-lot table of J2 is not in the tree");
    const QString tableId = item->data(0, TableIdRole).toString();
    // Closed, so the close's upload goes out and nothing changes it any more.
    if (window->projWidget()->excelWidget()->getCurrentTabInfo().filePath.contains(tableId))
        QVERIFY(closeCurrentTab(window));
    const CellTexts local = fileCells(project, YDKProjectManager::instance()->tableFilePath(project, tableId));
    QVERIFY(local.values().contains(QStringLiteral("旅程钢筋")));

    QVERIFY(QDir().mkpath(folder));
    CellTexts served;
    QDeadlineTimer deadline(20000);
    const QString copy = folder + tableId + QStringLiteral(".ydk");
    while (!deadline.hasExpired()) {
        const StoredService stored(world.dataFolder());
        QVERIFY2(stored.isValid(), qPrintable(stored.error()));
        QList<DocumentStore::Table> tables = stored.tables(project->projectData()->projectInfo().proId);
        const auto kept = std::find_if(
            tables.cbegin(), tables.cend(), [&](const DocumentStore::Table &table) { return table.id == tableId; });
        QFile file(copy);
        if (kept != tables.cend() && file.open(QIODevice::WriteOnly) && file.write(kept->file) == kept->file.size()) {
            file.close();
            if ((served = fileCells(project, copy)) == local)
                break;
        }
        QTest::qWait(250);
    }
    QVERIFY2(served == local, qPrintable(differences(served, local)));
}

} // namespace journey
