/*
 * Drives the sub-item chooser from outside, without showing it, and checks its tree, its button
 * panel and the signals it sends. Most tests load a fixture tree, then click tree items through
 * doItemClicked and buttons through the button group, and read the choice back from the getters.
 * OK reports division, sub-division and sub-item and then closes, while closing alone reports
 * nothing. Loading a tree also writes to the order manager, a single shared instance, so the
 * comparison test sets its own table before it compares.
 */
#include "YDKDivsionOrderManager.h"
#include "YDKSelecteSubItemWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLayout>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// YDK_TEST_DATA must be a macro holding a string literal: it is pasted to the slash by literal
// concatenation at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(YDK_TEST_DATA "/") + QLatin1String(name);
}

// Button texts row by row, as the panel's layout holds them.
QList<QStringList> rowsOf(const QWidget *panel)
{
    QList<QStringList> rows;
    QLayout *layout = panel->layout();
    // A panel without a layout gives no rows, the same result as an empty layout. Child items that
    // are not layouts, such as spacers, are skipped and do not count as rows, but a row layout
    // without buttons would still add an empty list.
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayout *row = layout->itemAt(i)->layout();
        if (!row)
            continue;
        QStringList texts;
        for (int j = 0; j < row->count(); ++j) {
            if (auto *button = qobject_cast<QAbstractButton *>(row->itemAt(j)->widget()))
                texts << button->text();
        }
        rows << texts;
    }
    return rows;
}

// Searches the whole tree, parents before their children, and stops at the first exact match. An
// unknown name gives an invalid index.
QModelIndex indexOf(const QStandardItemModel *model, const QString &name)
{
    const QModelIndexList found
        = model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// Looks a button up by tool tip because the tip holds the full name, while the text is cut after
// six characters.
QAbstractButton *buttonWithTip(const YDKSelecteSubItemWidget &chooser, const QString &tip)
{
    for (QAbstractButton *button : chooser.buttonGroup()->buttons()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the slots in the order declared here and calls each _data slot before its test.
// Every test except compare builds its own chooser, so no selection carries over.
class tst_SubItemChooser : public QObject
{
    Q_OBJECT
private slots:
    void treeFromFile();
    void unreadableFileGivesEmptyChoice_data();
    void unreadableFileGivesEmptyChoice();
    void subItemNames_data();
    void subItemNames();
    void buttonRows_data();
    void buttonRows();
    void choosingAndReporting();
    void compare_data();
    void compare();
};

void tst_SubItemChooser::treeFromFile()
{
    YDKSelecteSubItemWidget chooser;
    QCOMPARE(chooser.size(), QSize(680, 560));
    // Style sheets and findChild select widgets by object name, so renaming one can break a rule
    // elsewhere without a compile error.
    QCOMPARE(chooser.treeView()->objectName(), QStringLiteral("workTree"));
    QCOMPARE(chooser.breakdownPanel()->objectName(), QStringLiteral("projWorkBreakdown"));
    QVERIFY(chooser.treeView()->isHeaderHidden());
    // Items of a QStandardItemModel are editable by default; without this setting a double click
    // could rename a division.
    QCOMPARE(chooser.treeView()->editTriggers(), QAbstractItemView::NoEditTriggers);

    chooser.loadDivisionTree(fixture("divisions.json"));
    const QStandardItemModel *model = chooser.model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(0)->text(), QStringLiteral("地基与基础"));
    QCOMPARE(model->item(0)->rowCount(), 2);
    QCOMPARE(model->item(0)->child(1)->text(), QStringLiteral("基坑支护"));
    QCOMPARE(model->item(1)->text(), QStringLiteral("主体结构"));
    QCOMPARE(model->item(1)->rowCount(), 2);
    // Reading the tree also sets the order of its divisions.
    QCOMPARE(YDKDivsionOrderManager::instance()->orderTable().value(5), QStringLiteral("混凝土结构"));
}

void tst_SubItemChooser::unreadableFileGivesEmptyChoice_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << fixture("nothing-here.json");
    QTest::newRow("empty") << fixture("empty.json");
}

void tst_SubItemChooser::unreadableFileGivesEmptyChoice()
{
    QFETCH(QString, path);
    YDKSelecteSubItemWidget chooser;
    chooser.loadDivisionTree(path);
    QCOMPARE(chooser.model()->rowCount(), 0);

    // A spy records only what is emitted after it is built, so both must exist before OK is
    // clicked.
    QSignalSpy reported(&chooser, &YDKSelecteSubItemWidget::signalBreakDown);
    QSignalSpy closed(&chooser, &YDKSelecteSubItemWidget::closeWidget);
    chooser.doOkBtnClicked();
    QCOMPARE(reported.count(), 1);
    // The arguments are division, sub-division and sub-item. OK still reports when nothing was
    // chosen, with three empty texts.
    QCOMPARE(reported.at(0), QVariantList({QString(), QString(), QString()}));
    QCOMPARE(closed.count(), 1);
}

void tst_SubItemChooser::subItemNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("full-width comma, dot, trailing full stop") << "2" << QStringList({"基础", "主体", "屋面"});
    QTest::newRow("two records joined by a dash") << "6" << QStringList({"甲", "乙"});
    QTest::newRow("no sub-items: list unchanged") << "4" << QStringList();
}

void tst_SubItemChooser::subItemNames()
{
    QFETCH(QString, id);
    QFETCH(QStringList, names);
    YDKSelecteSubItemWidget chooser;
    chooser.loadDivisionTree(fixture("divisions.json"));
    // The list starts with one entry to show that breakdownItem appends and does not replace: id 2
    // must give the old entry followed by three names, and id 4 just the old entry.
    QStringList found {QStringLiteral("已有")};
    chooser.breakdownItem(id, found);
    QCOMPARE(found, QStringList {QStringLiteral("已有")} + names);
}

void tst_SubItemChooser::buttonRows_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("rows");
    // Ten names fill three rows of three and leave one button in a fourth row, 3 + 3 + 3 + 1.
    QTest::newRow("ten names, rows of three")
        << QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        << QList<QStringList>({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"10"}});
    // The limit counts characters: six fit, and the seventh is replaced, along with all after it,
    // by three dots.
    QTest::newRow("six characters shown whole, seven cut")
        << QStringList({"一二三四五六", "一二三四五六七"}) << QList<QStringList>({{"一二三四五六", "一二三四五六..."}});
    QTest::newRow("none: panel emptied") << QStringList() << QList<QStringList>();
}

void tst_SubItemChooser::buttonRows()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, rows);
    YDKSelecteSubItemWidget chooser;
    // Buttons of an earlier fill never stay.
    chooser.initBreakDownWidget({QStringLiteral("旧")});
    chooser.initBreakDownWidget(names);
    QCOMPARE(rowsOf(chooser.breakdownPanel()), rows);
    const QList<QAbstractButton *> buttons = chooser.buttonGroup()->buttons();
    // Must come before the loop: a failed QCOMPARE leaves the function, so names[i] stays in
    // range. The loop also relies on the group returning its buttons in the order they were added.
    QCOMPARE(buttons.size(), names.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->toolTip(), names[i]);
        QCOMPARE(buttons[i]->size(), QSize(105, 33));
        QCOMPARE(buttons[i]->objectName(), QStringLiteral("breakdown"));
        QVERIFY(buttons[i]->isCheckable());
    }
    QVERIFY(chooser.buttonGroup()->exclusive());
    // Also reached for the empty row, so the panel must keep its layout when it has no buttons.
    QCOMPARE(chooser.breakdownPanel()->layout()->contentsMargins(), QMargins(6, 10, 6, 10));
}

void tst_SubItemChooser::choosingAndReporting()
{
    YDKSelecteSubItemWidget chooser;
    chooser.loadDivisionTree(fixture("divisions.json"));
    const QStandardItemModel *model = chooser.model();

    // Clicking a sub-division sets two values at once: the division comes from its parent item,
    // the sub-division from the item itself.
    chooser.doItemClicked(indexOf(model, QStringLiteral("装配式结构")));
    QCOMPARE(chooser.division(), QStringLiteral("主体结构"));
    QCOMPARE(chooser.subDivision(), QStringLiteral("装配式结构"));
    QCOMPARE(rowsOf(chooser.breakdownPanel()), QList<QStringList>({{"预制构件进场...", "预制构件安装..."}}));
    QAbstractButton *button = buttonWithTip(chooser, QStringLiteral("预制构件安装与连接"));
    QVERIFY(button);
    // click() sends the same signals as a user's click, so this covers the connection from the
    // button to subItem().
    button->click();
    QCOMPARE(chooser.subItem(), QStringLiteral("预制构件安装与连接")); // the full name

    // A sub-division without sub-items: no stale button is left to choose.
    chooser.doItemClicked(indexOf(model, QStringLiteral("基坑支护")));
    QCOMPARE(chooser.subDivision(), QStringLiteral("基坑支护"));
    QCOMPARE(chooser.division(), QStringLiteral("地基与基础"));
    QCOMPARE(chooser.subItem(), QString());
    QVERIFY(chooser.buttonGroup()->buttons().isEmpty());
    QCOMPARE(rowsOf(chooser.breakdownPanel()), QList<QStringList>());

    chooser.doItemClicked(indexOf(model, QStringLiteral("土方")));
    buttonWithTip(chooser, QStringLiteral("主体"))->click();
    // A top-level division empties the division and keeps the rest.
    chooser.doItemClicked(indexOf(model, QStringLiteral("主体结构")));
    QCOMPARE(chooser.division(), QString());
    QCOMPARE(chooser.subDivision(), QStringLiteral("土方"));
    QCOMPARE(chooser.subItem(), QStringLiteral("主体"));
    QCOMPARE(chooser.buttonGroup()->buttons().size(), 3);

    // The spies start only now, so the counts below cover just the OK and close calls, not the
    // earlier choices.
    QSignalSpy reported(&chooser, &YDKSelecteSubItemWidget::signalBreakDown);
    QSignalSpy closed(&chooser, &YDKSelecteSubItemWidget::closeWidget);
    chooser.doOkBtnClicked();
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0), QVariantList({QString(), QStringLiteral("土方"), QStringLiteral("主体")}));
    QCOMPARE(closed.count(), 1);

    // Closing without OK raises the close count to 2 and leaves the report count at 1.
    chooser.doCloseWidget();
    QCOMPARE(reported.count(), 1);
    QCOMPARE(closed.count(), 2);
}

void tst_SubItemChooser::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("both absent") << "甲"
                                 << "乙" << 0;
    QTest::newRow("position 5 and absent") << "五"
                                           << "无" << 5;
    QTest::newRow("absent and position 5") << "无"
                                           << "五" << -5;
    QTest::newRow("absent ranks with position 0") << "零"
                                                  << "无" << 0;
    // The result is the position of a minus the position of b, with 0 for a name not in the table:
    // here 2 - 5 = -3.
    QTest::newRow("earlier before later") << "二"
                                          << "五" << -3;
    // The name stands at 9, 3 and 7. The lowest position counts, not the first one listed, so the
    // result is 3 - 0 = 3.
    QTest::newRow("repeated name takes its first position") << "重"
                                                            << "零" << 3;
    // The trailing space makes this name absent, so it ranks 0; if it were trimmed the result
    // would be 5.
    QTest::newRow("exact names only") << "五 "
                                      << "零" << 0;
}

void tst_SubItemChooser::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    YDKDivsionOrderManager *manager = YDKDivsionOrderManager::instance();
    // The manager is shared by the whole program and may still hold the order of a tree loaded by
    // an earlier test, so each row sets the table anew.
    manager->setOrderTable({{0, "零"}, {2, "二"}, {5, "五"}, {9, "重"}, {3, "重"}, {7, "重"}});
    QCOMPARE(manager->compare(a, b), result);
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_SubItemChooser)
#include "tst_subitemchooser.moc"
