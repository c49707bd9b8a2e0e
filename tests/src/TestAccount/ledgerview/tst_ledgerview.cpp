/*
 * Checks what the ledger view shows and opens: the columns, buttons and rows of each page mode,
 * the effect of search and of the conclusion filters, and the windows behind clicks and buttons.
 * Entries go into the LedgerService's store, refresh() loads them into the manager's models, and a
 * view built afterwards shows them. The tests then read visibility back from the table. Row 0 of a
 * model holds the titles, so data rows start at 1 and the title row must stay visible whatever is
 * filtered.
 */
#include "../LedgerFixture.h"
#include "NHLFTestAccount.h"
#include "ProjTreeRole.h"
#include "YDKException.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKSearchEdit.h"
#include "YDKSetWidget.h"
#include "YDKTestAccountCtrl.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountModelMgr.h"
#include "YDKTestAccountView.h"
#include "YDKUserManager.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

const QString kList = QStringLiteral("/api/v2/interface/sytz/getInfo_all");

// The parts of the data rows the table shows, sorted.
QStringList shownParts(const YDKTestAccountView &view)
{
    // Hidden rows stay in the model, so visibility is asked of the table and the text of the
    // model. Sorting lets the expectations ignore the row order.
    QStringList parts;
    for (int row = 1; row < view.model()->rowCount(); ++row) {
        if (!view.tableView()->isRowHidden(row))
            parts << view.model()->data(view.model()->index(row, Part)).toString();
    }
    parts.sort();
    return parts;
}

// Titles come from row 0 of the model, in column order. The check column has an empty title, so on
// page 3 the list starts with an empty text.
QStringList shownTitles(const YDKTestAccountView &view)
{
    QStringList titles;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        if (!view.tableView()->isColumnHidden(column))
            titles << view.model()->data(view.model()->index(0, column)).toString();
    }
    return titles;
}

QStringList shownButtons(const YDKTestAccountView &view)
{
    QStringList names;
    for (const char *name :
        {"addNewTest", "countTest", "assessTest", "exportTest", "setTest", "standartBut", "disStandartBut"}) {
        // isHidden() is true only for a widget that was hidden explicitly, so this works on a page
        // that was never shown, where isVisible() would be false for each button.
        if (!view.button(QLatin1String(name))->isHidden())
            names << QLatin1String(name);
    }
    return names;
}

int rowOfPart(const YDKTestAccountModel *model, const QString &part)
{
    for (int row = 1; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, Part)).toString() == part)
            return row;
    }
    return -1;
}

} // namespace

class tst_LedgerView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageModes_data();
    void pageModes();
    void search_data();
    void search();
    void conclusionFilters_data();
    void conclusionFilters();
    void clickTogglesCheck_data();
    void clickTogglesCheck();
    void firstRefreshOnlyWhenBothEmpty_data();
    void firstRefreshOnlyWhenBothEmpty();
    void settingsPopupUnderItsButton();

    void doubleClickOpensEditor_data();
    void doubleClickOpensEditor();
    void addButtonOpensNewEntry();
    void templateKey_data();
    void templateKey();
    void exportChangesNothing();

private:
    // Concrete entries 一层A (not sent), 一层B (in testing), 一层C (qualified) and 一层D
    // (unqualified), loaded into the manager's models.
    void loadFourEntries(const QHash<QString, QHash<QString, QString>> &extra = {});

    LedgerService m_ledger;
};

void tst_LedgerView::initTestCase()
{
    QVERIFY(m_ledger.start());
}

void tst_LedgerView::init()
{
    m_ledger.reset();
}

void tst_LedgerView::cleanup()
{
    // The views are locals of the test functions and already gone here, so none of them still
    // shows a model when the manager is released. An editor still counted as open fails the test
    // that left it.
    manager()->release();
    QCOMPARE(manager()->openEditors(), 0);
}

void tst_LedgerView::cleanupTestCase()
{
    m_ledger.stop();
    YDKUserManager::releaseInstance();
}

// One entry per state, so a test can tell from the parts which states are shown. extra adds fields
// by part; a part not named in it gets none, because value() then returns an empty hash.
void tst_LedgerView::loadFourEntries(const QHash<QString, QHash<QString, QString>> &extra)
{
    const QList<QPair<QString, EntryState>> entries {{"一层A", EntryState::NotSent}, {"一层B", EntryState::InTesting},
        {"一层C", EntryState::Qualified}, {"一层D", EntryState::Unqualified}};
    for (const auto &entry : entries)
        m_ledger.store().addLedgerEntry(
            kProject, ledgerEntry(kConcrete, entry.first, entry.second, extra.value(entry.first)));
    m_ledger.refresh();
}

// The state decides the page: 一层A belongs to mode 1, 一层B to mode 2, 一层C and 一层D to mode 3, and
// mode 0 shows all four. The two conclusion filter buttons appear in mode 3 only.
void tst_LedgerView::pageModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("0 all") << 0
                           << QStringList {"序号", "代表部位", "代表数量", "试件类别", "养护条件", "制作日期",
                                  "送检状态"}
                           << QStringList {"addNewTest", "setTest"} << QStringList {"一层A", "一层B", "一层C", "一层D"};
    QTest::newRow("1 not sent") << 1 << QStringList {"序号", "代表部位", "制作日期", "龄期", "累计温度"}
                                << QStringList {} << QStringList {"一层A"};
    QTest::newRow("2 in testing") << 2 << QStringList {"序号", "代表部位", "送检日期", "送检状态"} << QStringList {}
                                  << QStringList {"一层B"};
    QTest::newRow("3 finished") << 3
                                << QStringList {"", "序号", "代表部位", "养护条件", "试件编号", "设计强度", "报告日期",
                                       "强度代表值", "报告编号", "实际抗压强度"}
                                << QStringList {"countTest", "assessTest", "standartBut", "disStandartBut"}
                                << QStringList {"一层C", "一层D"};
}

void tst_LedgerView::pageModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, parts);
    loadFourEntries();
    NHLFTestAccount page(kConcrete, m_ledger.project());
    const YDKTestAccountView &view = *page.view();
    // Another mode first, so the mode under test has rows to hide and bring back.
    page.turnWidget(mode == 1 ? 2 : 1);
    page.turnWidget(mode);
    QCOMPARE(view.pageMode(), mode);
    QCOMPARE(shownTitles(view), titles);
    QCOMPARE(shownButtons(view), buttons);
    QCOMPARE(shownParts(view), parts);
    QVERIFY(!view.tableView()->isRowHidden(0));
}

// A match in column 18 keeps a row, while one in column 19 or 20 does not. Search narrows the page
// and does not widen it: 一层 occurs in all four parts, yet page 1 still shows 一层A alone. Case
// matters, since beam does not find Beam.
void tst_LedgerView::search_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("column 18 keeps the row") << 0 << "R-18" << QStringList {"一层C"};
    QTest::newRow("column 19 only hides it") << 0 << "S-19" << QStringList {};
    QTest::newRow("column 20 only hides it") << 0 << "T-20" << QStringList {};
    QTest::newRow("shown text of column 14") << 0 << "未送检" << QStringList {"一层A"};
    QTest::newRow("case counts") << 0 << "beam" << QStringList {};
    QTest::newRow("every row matches") << 0 << "一层" << QStringList {"一层A", "一层B", "一层C", "一层D"};
    QTest::newRow("mode 1 hides the others still") << 1 << "一层" << QStringList {"一层A"};
    QTest::newRow("empty text keeps mode 2") << 2 << "" << QStringList {"一层B"};
}

void tst_LedgerView::search()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    loadFourEntries({{"一层C", {{"report_no", "R-18"}}}, {"一层A", {{"actStreng", "S-19"}, {"no", "Beam"}}}});
    YDKTestAccountModel *model = manager()->modelOf(kConcrete);
    // This value is written straight into the manager's model instead of the store, so it has to
    // come after the entries are loaded.
    model->setData(model->index(rowOfPart(model, "一层B"), AddToSummary), QStringLiteral("T-20"), RawEdit);
    NHLFTestAccount page(kConcrete, m_ledger.project());
    YDKTestAccountView &view = *page.view();
    page.turnWidget(mode);
    view.searchEdit()->setText(text);
    view.button(QStringLiteral("searchButton"))->click();
    QCOMPARE(shownParts(view), parts);
    QVERIFY(!view.tableView()->isRowHidden(0));
}

// In mode 0 the qualified filter hides 一层A and 一层D, shows 一层C and leaves 一层B as it was.
void tst_LedgerView::conclusionFilters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("qualified in mode 3") << 3 << "standartBut" << QStringList {"一层C"};
    QTest::newRow("unqualified in mode 3") << 3 << "disStandartBut" << QStringList {"一层D"};
    // An entry in testing keeps its visibility; one not sent is hidden.
    QTest::newRow("qualified in mode 0") << 0 << "standartBut" << QStringList {"一层B", "一层C"};
    QTest::newRow("unqualified in mode 0") << 0 << "disStandartBut" << QStringList {"一层B", "一层D"};
    // A qualified finished entry comes back although mode 2 hid it.
    QTest::newRow("qualified in mode 2") << 2 << "standartBut" << QStringList {"一层B", "一层C"};
}

void tst_LedgerView::conclusionFilters()
{
    QFETCH(int, mode);
    QFETCH(QString, filter);
    QFETCH(QStringList, parts);
    loadFourEntries();
    NHLFTestAccount page(kConcrete, m_ledger.project());
    YDKTestAccountView &view = *page.view();
    page.turnWidget(mode);
    // The buttons are hidden outside mode 3; the slots are what they call.
    if (filter == QLatin1String("standartBut"))
        view.findStandart();
    else
        view.findDisStandard();
    QCOMPARE(shownParts(view), parts);
    QVERIFY(!view.tableView()->isRowHidden(0));

    // Choosing page 3 again must undo the filter: both finished entries come back, whichever of
    // them was hidden.
    page.buttonGroup()->button(3)->click();
    QCOMPARE(shownParts(view), (QStringList {"一层C", "一层D"}));
}

// An empty part stands for the title row, which has no part to look up.
void tst_LedgerView::clickTogglesCheck_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("column 0 of a data row") << "一层C" << 0 << true;
    QTest::newRow("column 0 of the title row") << "" << 0 << false;
    QTest::newRow("another column of a data row") << "一层C" << int(Part) << false;
}

void tst_LedgerView::clickTogglesCheck()
{
    QFETCH(QString, part);
    QFETCH(int, column);
    QFETCH(bool, toggles);
    loadFourEntries();
    NHLFTestAccount page(kConcrete, m_ledger.project());
    page.show();
    YDKTestAccountView &view = *page.view();
    // Of the four pages only this one shows column 0, the column the click is about.
    page.turnWidget(3);
    YDKTestAccountModel *model = view.model();
    const int row = part.isEmpty() ? 0 : rowOfPart(model, part);
    const QRect cell = view.tableView()->visualRect(model->index(row, column));
    // A hidden or absent cell has no valid rectangle. Without this check the click could miss the
    // table, and the rows that expect no toggle would pass without testing anything.
    QVERIFY(cell.isValid());
    QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, {}, cell.center());
    // Each data row is looked at, so a click that also checked a neighbour fails.
    for (int r = 1; r < model->rowCount(); ++r) {
        const int selected = model->data(model->index(r, Check), Selected).toInt();
        QCOMPARE(selected, toggles && r == row ? 1 : 0);
    }
}

// A view on empty data is expected to send two list requests. An entry of either material prevents
// both, even a concrete one under a mortar view.
void tst_LedgerView::firstRefreshOnlyWhenBothEmpty_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("requests");
    QTest::newRow("both empty") << "" << 2;
    QTest::newRow("mortar holds an entry") << "砂浆" << 0;
    QTest::newRow("concrete holds an entry") << "混凝土" << 0;
}

void tst_LedgerView::firstRefreshOnlyWhenBothEmpty()
{
    QFETCH(QString, stored);
    QFETCH(int, requests);
    // The entry has to be loaded before the view is built, because the view sends its first
    // requests while it is being constructed.
    if (!stored.isEmpty()) {
        m_ledger.store().addLedgerEntry(kProject, ledgerEntry(stored, "一层", EntryState::NotSent));
        m_ledger.refresh();
    }
    YDKTestAccountView view(m_ledger.project(), kMortar);
    int lists = 0;
    // The comparison gives a bool, so each matching call adds 1. A count of 0 also needs the
    // refresh() above to leave no list calls of its own in this log.
    for (const DocumentCall &call : m_ledger.service().document().calls())
        lists += QString::fromUtf8(call.request.path) == kList;
    QCOMPARE(lists, requests);
}

void tst_LedgerView::settingsPopupUnderItsButton()
{
    YDKTestAccountView view(m_ledger.project(), kConcrete);
    // Shown first, as the popup's place and the comparison both depend on where the button is on
    // screen.
    view.show();
    QPushButton *settings = view.button(QStringLiteral("setTest"));
    QVERIFY(!settings->isHidden());
    settings->click();
    const QList<YDKSetWidget *> popups = view.findChildren<YDKSetWidget *>();
    QCOMPARE(popups.size(), 1);
    // The popup's top left corner meets the button's bottom left: 0 across and the button's full
    // height down.
    QCOMPARE(popups.first()->pos(), settings->mapToGlobal(QPoint(0, settings->height())));
    QVERIFY(popups.first()->isVisible());
    // The popup is a child of the view. Deleting it here also takes it out of the view's children,
    // so the view does not delete it a second time.
    delete popups.first();
}

// The window title follows the page mode. Mode 7 is none of the four pages: the editor still
// opens, but its title is only the two leading spaces.
void tst_LedgerView::doubleClickOpensEditor_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("title");
    QTest::newRow("title row") << 0 << ""
                               << "";
    QTest::newRow("mode 0") << 0 << "一层A"
                            << "编辑基本信息";
    QTest::newRow("mode 1") << 1 << "一层A"
                            << "编辑养护信息";
    QTest::newRow("mode 2") << 2 << "一层B"
                            << "编辑送检信息";
    QTest::newRow("mode 3") << 3 << "一层C"
                            << "编辑检验完成信息";
    QTest::newRow("another mode") << 7 << "一层C"
                                  << "";
}

void tst_LedgerView::doubleClickOpensEditor()
{
    QFETCH(int, mode);
    QFETCH(QString, part);
    QFETCH(QString, title);
    loadFourEntries();
    YDKTestAccountView view(m_ledger.project(), kConcrete);
    view.setProject(m_ledger.project());
    view.setPage(mode);
    YDKTestAccountModel *model = view.model();
    const int row = part.isEmpty() ? 0 : rowOfPart(model, part);
    // The signal is emitted directly, so the view need not be shown and no cell has to be on
    // screen.
    const ModalSeen seen = runModal([&] { emit view.tableView()->doubleClicked(model->index(row, Part)); });
    QCOMPARE(seen.opened, row > 0);
    if (row == 0)
        return;
    QVERIFY(seen.modal);
    QVERIFY(seen.toolWindow);
    QCOMPARE(seen.size, QSize(1000, 654));
    QCOMPARE(seen.title, QStringLiteral("  ") + title);
    QVERIFY(seen.hasEditor);
    QVERIFY(seen.editMode);
    QCOMPARE(seen.editedRow, row);
    QCOMPARE(seen.material, kConcrete);
    // Compared by address: the editor must work on the view's own model, not on a second one.
    QCOMPARE(seen.model, static_cast<const void *>(model));
}

// A new entry uses the same editor with edit mode off. Its row is rowCount(), one past the last:
// the title row and four entries fill rows 0 to 4, so the new one is 5.
void tst_LedgerView::addButtonOpensNewEntry()
{
    loadFourEntries();
    YDKTestAccountView view(m_ledger.project(), kConcrete);
    view.setProject(m_ledger.project());
    const ModalSeen seen = runModal([&] { view.button(QStringLiteral("addNewTest"))->click(); });
    QVERIFY(seen.opened);
    QCOMPARE(seen.title, QStringLiteral("  创建新台账"));
    QCOMPARE(seen.size, QSize(1000, 654));
    QVERIFY(seen.hasEditor);
    QVERIFY(!seen.editMode);
    QCOMPARE(seen.editedRow, view.model()->rowCount());
    QCOMPARE(seen.view, static_cast<const void *>(&view));
}

// An empty name marks a row in which no template may be found. Tags match regardless of case, as
// ASSESSHNTFILE and countsjfile show, but material and kind must both fit. The mortar assessment
// tag is spelled assesSJFile, unlike assessHNTFile for concrete.
void tst_LedgerView::templateKey_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::newRow("concrete summary") << kConcrete << "汇总表"
                                      << "countHNTFile"
                                      << "混凝土汇总";
    QTest::newRow("concrete assessment, other case") << kConcrete << "评定表"
                                                     << "ASSESSHNTFILE"
                                                     << "混凝土评定";
    QTest::newRow("mortar summary") << kMortar << "汇总表"
                                    << "countsjfile"
                                    << "砂浆汇总";
    QTest::newRow("mortar assessment") << kMortar << "评定表"
                                       << "assesSJFile"
                                       << "砂浆评定";
    QTest::newRow("only the other material's tag") << kMortar << "汇总表"
                                                   << "countHNTFile"
                                                   << "";
    QTest::newRow("only the other kind's tag") << kConcrete << "汇总表"
                                               << "assessHNTFile"
                                               << "";
    QTest::newRow("another kind") << kConcrete << "报告"
                                  << "countHNTFile"
                                  << "";
}

void tst_LedgerView::templateKey()
{
    QFETCH(QString, material);
    QFETCH(QString, kind);
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QTreeWidgetItem tagged;
    tagged.setData(0, SearchTagRole, tag);
    // Where no match is expected, the node still gets a name, so a wrong match would return that
    // name instead of looking like no result.
    tagged.setData(0, NodeNameRole, name.isEmpty() ? QStringLiteral("别的模板") : name);
    QTreeWidgetItem plain;
    plain.setData(0, NodeNameRole, QStringLiteral("一般表格"));
    YDKProjectTreeItems items {{"n1", &plain}, {"n2", &tagged}};
    m_ledger.project()->projectData()->setProjectTreeItems(&items);
    YDKTestAccountView view(m_ledger.project(), material);
    view.setProject(m_ledger.project());
    QString key;
    QString error;
    try {
        key = view.ctrl()->templateKey(kind);
    } catch (const YDKException &e) {
        error = e.message();
    }
    // The items are locals, so the project data must let go of them before they end. This comes
    // before the comparisons, because a failing QCOMPARE returns at once and would skip it.
    m_ledger.project()->projectData()->setProjectTreeItems(nullptr);
    // key stays empty when templateKey() throws, so each row expects either a name without an
    // error or an error without a name.
    QCOMPARE(key, name);
    QCOMPARE(error, name.isEmpty() ? QStringLiteral("当前地区暂时无法使用此功能") : QString());
}

void tst_LedgerView::exportChangesNothing()
{
    loadFourEntries();
    NHLFTestAccount page(kConcrete, m_ledger.project());
    YDKTestAccountView &view = *page.view();
    // Page 1 hides three of the four entries, so a change in row visibility would be noticed.
    page.turnWidget(1);
    const QStringList rowsBefore = shownParts(view);
    const YDKTestAccountModel *model = view.model();
    // Takes the raw values of each row and column, titles and hidden rows included, since a
    // displayed text need not reveal a change in the value behind it.
    auto stored = [model] {
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                values << model->data(model->index(row, column), RawValue).toString();
        }
        return values;
    };
    const QStringList before = stored();
    const ModalSeen seen = runModal([&] { view.button(QStringLiteral("exportTest"))->click(); });
    QVERIFY(!seen.opened);
    QCOMPARE(stored(), before);
    QCOMPARE(shownParts(view), rowsBefore);
    // This is the whole call log, so loading the entries and building the page must leave no call
    // in it either.
    QCOMPARE(m_ledger.service().document().calls().size(), 0);
}

// The test class with its Q_OBJECT is defined in this source file, so the generated moc code has
// to be included after it.
QTEST_MAIN(tst_LedgerView)
#include "tst_ledgerview.moc"
