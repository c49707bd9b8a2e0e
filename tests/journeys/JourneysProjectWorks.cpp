// Journeys in the project's work: positions set up and written into a table's name, replacing
// across tables, a disclosure from the ribbon and a project work with its sub-items.

#include "tst_journeys.h"

#include "JourneyCells.h"
#include "JourneyHands.h"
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
#include "YDKCustomComboBox.h"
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
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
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

// A table of J2 besides the inspection lot, chosen in the project tree with a click at `at`;
// null when there is none or it cannot be clicked.
QTreeWidgetItem *chooseTableToRename(YDKMainWindow *window, QPoint *at)
{
    QTreeWidget *tree = window->projWidget()->projectTree();
    QTreeWidgetItem *chosen = nullptr;
    // The walk stops at the first match, so the topmost table wins. A name that gained a floor and
    // an element still begins with 旅程表, so a table already renamed by one journey can be picked
    // again by the next.
    for (QTreeWidgetItemIterator it(tree); *it && !chosen; ++it) {
        if ((*it)->text(0).startsWith(QStringLiteral("旅程表"))
            && (*it)->data(0, TemplateIdRole).toString() != QStringLiteral("demo-tpl-01"))
            chosen = *it;
    }
    if (!chosen)
        return nullptr;
    // The order matters: an item under a collapsed ancestor has no visible rectangle, and
    // scrolling moves the rectangle, so the point is measured last. It is in viewport coordinates,
    // which is why the click goes to the viewport and not to the tree.
    YDKProjWidget::expandAncestors(chosen);
    tree->scrollToItem(chosen);
    *at = tree->visualItemRect(chosen).center();
    return click(tree->viewport(), *at) ? chosen : nullptr;
}

} // namespace

// A table renamed from the tree's 重命名: its 代表部位 opens the position chooser, whose 部位设置
// generates the project's floors; the chooser then offers them, and the floor chosen there ends
// the table's new name, in the tree and in the service's data folder.
void tst_Journeys::j2PositionSettingsNameATable()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QPoint at;
    QTreeWidgetItem *item = chooseTableToRename(window, &at);
    QVERIFY2(item, "no table of J2 to rename");
    // The context menu is asked for on the viewport because `at` is in its coordinates; the point
    // holds as long as the tree is not scrolled or refilled in between.
    QWidget *treeView = window->projWidget()->projectTree()->viewport();
    // Name and id are taken before the rename: the name is the base of the expected new one, and
    // the id finds the table in the store whatever it is called by then.
    const QString oldName = item->text(0);
    const QString tableId = item->data(0, TableIdRole).toString();

    const QString floor = QStringLiteral("3层");
    QStringList generated;
    QStringList offered;
    QString element;
    // The handlers below run inside modal windows, where a failing QVERIFY would leave just the
    // lambda. They note their reason here instead, and the test checks it once the windows are
    // done.
    QString failed;
    // The three answers stand innermost first: the rename window opens the chooser, and the
    // chooser opens these settings. All of them must exist before the context menu starts the
    // chain, since each window appears while the one before it is still open.
    ModalAnswer settings(QStringLiteral("部位设置"), QStringLiteral("确 定"), [&](QWidget *modal) {
        // Floors generated from the form's counts, as it offers them.
        QAbstractButton *smart = visibleButton(modal, QStringLiteral("智能输入楼层信息"));
        if (!click(smart) || !click(visibleButton(modal, QStringLiteral("生 成")))) {
            failed = QStringLiteral("the floors are not generated");
            return;
        }
        // Rows are collected in table order, with an empty text for a missing cell, so the list
        // keeps one entry per row. Both matter below, where it is compared as a whole with what
        // the chooser offers.
        for (QTableWidget *table : modal->findChildren<QTableWidget *>(QStringLiteral("floorTable"))) {
            for (int row = 0; row < table->rowCount(); ++row)
                generated << (table->item(row, 0) ? table->item(row, 0)->text() : QString());
        }
        JourneyWorld::shoot(modal, QStringLiteral("j2-position-settings"));
    });
    ModalAnswer chooser(QStringLiteral("部位选择"), QStringLiteral("生成"), [&](QWidget *modal) {
        if (!click(visibleButton(modal, QStringLiteral("部位设置")))) {
            failed = QStringLiteral("the chooser has no 部位设置");
            return;
        }
        QList<YDKCustomComboBox *> lists;
        for (YDKCustomComboBox *list : modal->findChildren<YDKCustomComboBox *>()) {
            if (list->isVisible())
                lists << list;
        }
        // findChildren gives no promise about places on the screen, so the lists are ordered by
        // their left edge, measured in the chooser's own coordinates. The first is then the floor
        // and the last the element.
        std::sort(lists.begin(), lists.end(),
            [modal](QWidget *a, QWidget *b) { return a->mapTo(modal, QPoint()).x() < b->mapTo(modal, QPoint()).x(); });
        // This check also guards the constFirst and constLast calls that follow, which need a list
        // that is not empty.
        if (lists.size() != 3) {
            failed = QStringLiteral("the chooser shows %1 lists").arg(lists.size());
            return;
        }
        // Read after the settings window has closed, so the floors generated there must already
        // have reached this list.
        for (int row = 0; row < lists.constFirst()->count(); ++row)
            offered << lists.constFirst()->itemText(row);
        if (!chooseInComboBox(lists.constFirst(), floor))
            failed = QStringLiteral("the floor list does not take a click on ") + floor;
        // The element is left as the chooser shows it and merely recorded, so the expected name
        // follows the form's own default. The middle list is not touched and has no part in the
        // expected name.
        element = lists.constLast()->currentText();
        JourneyWorld::shoot(modal, QStringLiteral("j2-position-chooser"));
    });
    ModalAnswer rename(QStringLiteral("重命名"), QStringLiteral("确定"), [&](QWidget *modal) {
        QLabel *link = nullptr;
        // The label is matched by its exact text, colon included, and must be visible; should
        // several match, the last one is taken.
        for (QLabel *label : modal->findChildren<QLabel *>())
            link = label->isVisible() && label->text() == QStringLiteral("代表部位:") ? label : link;
        if (!click(link))
            failed = QStringLiteral("the rename window has no 代表部位 to click");
    });
    QVERIFY(chooseFromContextMenu(treeView, at, QStringLiteral("重命名")));
    QTRY_VERIFY_WITH_TIMEOUT(rename.seen(), 10000);
    // Looked at before the checks on the inner windows, so a step that went wrong is reported with
    // its own reason and not as a window that did not open.
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(settings.seen(), "部位设置 opened no position settings");
    QVERIFY(chooser.seen());
    // One floor above ground and one below it, so a form that generated just one of the two kinds
    // fails here.
    QVERIFY2(
        generated.contains(floor) && generated.contains(QStringLiteral("地下1层")), qPrintable(generated.join('|')));
    QCOMPARE(offered, generated);

    // The chooser's floor and element end the name.
    const QString newName = oldName + floor + element;
    // With 旅程表A as the old name, 3层 as the floor and X as the element, the item must read 旅程表A3层X.
    // The same item pointer is used as before the rename, so the tree must have kept the item.
    QCOMPARE(item->text(0), newName);
    const QString projectId = window->currentProject()->projectData()->projectInfo().proId;
    // The data folder is read directly and not through the program, so a name changed on the
    // screen alone does not pass.
    const StoredService stored(m_world.dataFolder());
    QVERIFY2(stored.isValid(), qPrintable(stored.error()));
    QCOMPARE(stored.commonPositions(projectId, QStringLiteral("floor")), generated);
    // Stays empty when no stored table has the id, so a lost table fails the comparison too.
    QString storedName;
    for (const DocumentStore::Table &table : stored.tables(projectId))
        storedName = table.id == tableId ? table.name : storedName;
    QCOMPARE(storedName, newName);
}

// A table renamed to blanks only: the service refuses the name, the program says so in its
// prompt box, and the window stays for another name; the table keeps its name.
void tst_Journeys::j2BlankNameIsRefused()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    QPoint at;
    QTreeWidgetItem *item = chooseTableToRename(window, &at);
    QVERIFY2(item, "no table of J2 to rename");
    QWidget *treeView = window->projWidget()->projectTree()->viewport();
    const QString name = item->text(0);
    QString said;
    // Set up before the rename window's answer because the prompt comes up while that window is
    // still open.
    ModalAnswer refused(
        QStringLiteral("提示"), QStringLiteral("确定"), [&said](QWidget *modal) { said = boxTexts(modal); });
    bool stayed = false;
    // The answer's button is 取消 since the handler presses 确定 itself: the refused name leaves the
    // window open, and 取消 then closes it without a rename.
    ModalAnswer rename(QStringLiteral("重命名"), QStringLiteral("取消"), [&](QWidget *modal) {
        QLineEdit *field = nullptr;
        // The field is recognised by its content, the table's present name. When none holds it,
        // the handler leaves and `stayed` remains false, which fails the test below.
        for (QLineEdit *edit : modal->findChildren<QLineEdit *>())
            field = edit->isVisible() && edit->text() == name ? edit : field;
        if (!field || !click(field))
            return;
        // With the old name selected, the two blanks replace it; otherwise they would be added to
        // it and the name would not be blank.
        field->selectAll();
        typeText(field, QStringLiteral("  "));
        // The order of the two operands counts: visibility is asked after the click on 确定, so it
        // tells whether the window outlived the refusal.
        stayed = click(visibleButton(modal, QStringLiteral("确定"))) && modal->isVisible();
    });
    QVERIFY(chooseFromContextMenu(treeView, at, QStringLiteral("重命名")));
    QTRY_VERIFY_WITH_TIMEOUT(rename.seen(), 10000);
    QVERIFY2(refused.seen(), "no prompt box titled 提示 with 确定");
    QVERIFY2(said.contains(QStringLiteral("修改名称失败")), qPrintable(said));
    QVERIFY(stayed);
    QCOMPARE(item->text(0), name);
}

// A text typed into two tables, one left open and one closed, is replaced in both by the find
// window's 替换全部; read back from the table files afterwards.
void tst_Journeys::j8ReplaceReachesEveryTable()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "needs the project of J1");
    YDKProject *project = window->currentProject();
    // The two texts share 旅程, but the replacement does not contain the typed text, so finding 旅程甲乙
    // afterwards does mean a place that was not replaced.
    const QString typed = QStringLiteral("旅程甲乙");
    const QString replacement = QStringLiteral("旅程丙丁");
    // The closed table's id goes in first and the open one's second; the check before the
    // replacement relies on that order.
    QStringList tableIds;
    // Another table of J2 that takes the text is closed again; the inspection-lot table stays open.
    QStringList others;
    for (QTreeWidgetItemIterator it(window->projWidget()->projectTree()); *it; ++it) {
        const QString templateId = (*it)->data(0, TemplateIdRole).toString();
        if (!(*it)->data(0, TableIdRole).toString().isEmpty() && templateId != QStringLiteral("demo-tpl-01"))
            others << templateId;
    }
    // Two tables of one template give the same id twice, and tables are opened by template, so one
    // try for each is enough.
    others.removeDuplicates();
    for (const QString &templateId : qAsConst(others)) {
        QAxWidget *control = openTable(window, templateId);
        QVERIFY2(control, qPrintable(templateId + QStringLiteral(" does not open")));
        // A negative x means that no cell took the text. The result is kept before the tab is
        // closed, and the tab is closed either way, so tables that were merely tried do not stay
        // open.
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
    // The closed table's text must be in its file before anything is replaced, so a later failure
    // points to the replacing and not to the typing.
    QVERIFY(fileTexts(project, tableIds.constFirst()).contains(typed));

    YDKFindWidget *find = openContentSearch(window);
    QVERIFY(find);
    // The find text above the replacement.
    const QList<QLineEdit *> edits = visibleLineEditsTopDown(find);
    QCOMPARE(edits.size(), 2);
    typeText(edits.at(0), typed);
    typeText(edits.at(1), replacement);
    QPushButton *all = nullptr;
    for (QPushButton *button : find->findChildren<QPushButton *>())
        all = button->text() == QStringLiteral("替换全部") ? button : all;
    QVERIFY(all && all->isVisible());
    // "确定替换全部？" answered Yes.
    ExpectedBoxes replaceAll({QStringLiteral("确定替换全部")});
    QVERIFY(click(all));
    // The question is answered by `replaceAll`, which therefore has to exist before the click.
    QTRY_COMPARE_WITH_TIMEOUT(replaceAll.answered.size(), 1, 10000);
    JourneyWorld::shoot(window, QStringLiteral("j8-replaced"));
    find->window()->close();

    for (const QString &tableId : qAsConst(tableIds)) {
        QStringList texts;
        // The files are read afresh at each try until the replacement shows up. `texts` keeps the
        // last reading, so the loop below examines the very state that passed.
        QTRY_VERIFY_WITH_TIMEOUT((texts = fileTexts(project, tableId)).contains(replacement), 15000);
        for (const QString &text : qAsConst(texts))
            QVERIFY2(!text.contains(typed), qPrintable(tableId + QLatin1Char(' ') + text));
    }
}

namespace {

// The names come from the tooltips, in the order of the buttons. clickSubItem matches on the
// tooltip as well, so a name listed here can be clicked there.
QStringList wholeNames(const QList<QAbstractButton *> &buttons)
{
    QStringList names;
    for (QAbstractButton *button : buttons)
        names << button->toolTip();
    return names;
}

// True only when the button ends up checked: a click that unchecks it counts as a failure, as does
// a name no button carries.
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
    // The sub-items are read after the sub-division is chosen in the tree. If that choice fails,
    // `offered` stays empty and `chosen` false, and the checks after the window report it.
    ModalAnswer chooser(QStringLiteral("选择分部-分项"), QStringLiteral("确定"), [&](QWidget *modal) {
        if (!chooseInTree(modal->findChild<QTreeView *>(QStringLiteral("workTree")),
                {QStringLiteral("地基与基础"), QStringLiteral("基础")}))
            return;
        offered = wholeNames(subItemButtons(modal));
        chosen = clickSubItem(modal, QStringLiteral("钢筋"));
        JourneyWorld::shoot(modal, QStringLiteral("j9-disclosure-chooser"));
    });
    QVERIFY(clickAction(window, QStringLiteral("技术交底")));
    QTRY_VERIFY_WITH_TIMEOUT(chooser.seen(), 10000);
    // The comparison covers order and number: two separate entries, without the 自定义 that the
    // editor for a new work puts in front.
    QCOMPARE(offered, QStringList({QStringLiteral("钢筋"), QStringLiteral("混凝土")}));
    QVERIFY(chosen);
    QTreeWidgetItem *table = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (table = tableNamed(window->projWidget()->projectTree(), QStringLiteral("钢筋技术交底"))), 15000);
    JourneyWorld::shoot(window, QStringLiteral("j9-disclosure"));
    verifyNoUnexpectedBoxes();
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
    QTRY_VERIFY_WITH_TIMEOUT((works = window->findChild<YDKProjWorkWidget *>()) && works->isVisible(), 10000);
    QPushButton *create = nullptr;
    // This button is told by its style sheet, which names createWork, and not by its text.
    for (QPushButton *button : works->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->styleSheet().contains(QStringLiteral("createWork")))
            create = button;
    }
    QVERIFY2(create, "the works page shows no 新建作业");
    // A list that is not there yet counts as 0, so the wait after saving then asks for a list of
    // exactly 1 work.
    const int before = works->works() ? works->works()->size() : 0;

    // Both dates are reckoned from today, which keeps the start eight days before the end whenever
    // the journey runs.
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
        // Ordered from left to right, the first field is the start and the last the end. The size
        // check below comes before constFirst in its condition, so an empty list is not touched.
        std::sort(dates.begin(), dates.end(), [modal](RVNDateTimeEditEx *a, RVNDateTimeEditEx *b) {
            return a->mapTo(modal, QPoint()).x() < b->mapTo(modal, QPoint()).x();
        });
        if (dates.size() != 2 || !pickFieldDate(dates.constFirst(), start)) {
            failed = QStringLiteral("the start date's calendar does not take a click");
            return;
        }
        // The end date typed: a wrong one first, which the field refuses with a hint.
        RVNDateTimeEditEx *endField = dates.constLast();
        // Month 13 and day 45 do not exist, so the first text can be no date; the second round
        // puts the real end date into the same field.
        for (const QString &typed : {QStringLiteral("2026-13-45"), end.toString(QStringLiteral("yyyy-MM-dd"))}) {
            // Ctrl+A selects what the field holds, so each text replaces the former one instead of
            // being added to it.
            if (!click(endField, QPoint(10, endField->height() / 2)) || !pressKey(Qt::Key_A, Qt::ControlModifier)) {
                failed = QStringLiteral("the end date takes no typing");
                return;
            }
            typeKeys(typed);
            pressKey(Qt::Key_Return);
        }
        // Asked after both rounds: the field must have recovered from the refused text and hold
        // the date typed second.
        if (endField->date() != end)
            failed = QStringLiteral("the typed end date is ignored: ") + endField->text();
        auto *box = modal->findChild<YDKPosComboBox *>();
        if (!box || !click(box->lineEdit())) {
            failed = QStringLiteral("no position to type into");
            return;
        }
        // This text also serves as the mark by which the saved work is found in the list
        // afterwards.
        typeText(box->lineEdit(), position);
        JourneyWorld::shoot(modal, QStringLiteral("j9-new-work"));
    });
    QVERIFY(click(create));
    QTRY_VERIFY_WITH_TIMEOUT(editor.seen(), 10000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(offered, QStringList({QStringLiteral("自定义"), QStringLiteral("钢筋"), QStringLiteral("混凝土")}));
    // Saving may finish after the editor has closed, so the list is given time to grow by exactly
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(works->works() && works->works()->size() == before + 1, 15000);
    const YDKProjWorkInfo *work = nullptr;
    // Stays null when no work has the typed position, which the next check catches before the
    // fields are read.
    for (const YDKProjWorkInfo *candidate : *works->works())
        work = candidate->WorkPosition == position ? candidate : work;
    QVERIFY(work);
    QCOMPARE(work->SubDivision, QStringLiteral("基础"));
    QCOMPARE(work->BreakDown, QStringLiteral("混凝土"));
    // create_date carries the start date picked in the calendar, three days ago, and not the day
    // the work was entered.
    QCOMPARE(work->create_date.date(), start);
    QCOMPARE(work->end_date.date(), end);
    // One hint in all: the impossible date raised it once, and the valid one raised none.
    QCOMPARE(wrongDate.answered.size(), 1);
}
