// An inspection lot's request form after the program started again, in a world of its own. A
// first run of the program makes the lot with its form through the new-table window, types the
// lot's sub-item, lets the form take it over and quits. Every later run is a fresh start of the
// program (a process of its own, so nothing of an earlier run is remembered) that reaches the
// form one way before the lot is opened: the project tree's 报验申请 folder, the content search,
// a print with the related tables, a quick copy of the form alone; and the lot first, printed
// with its related tables before its relation row shows the form. The form shows, cell for
// cell, what its lot's relation row shows, and no road writes its file or sends it again. Last,
// a run changes the lot's sub-item and renames the lot, and the next start opens the form from
// the tree first: it shows the new texts, and prints with its lot.
#include "JourneyBoxes.h"
#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyMain.h"
#include "JourneyWorld.h"
#include "KilledRun.h"
#include "StoredService.h"

#include "CellControl.h"
#include "DemoLibrary.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKExcelWidget.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKTabWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace journey;

namespace {

// Set in the runs the test starts, to the service's data folder of the world that started them.
const char kProgramRun[] = "YDK_JOURNEY_FORM_RUN";
// What a run of the renamed lot's test does ("rename" or "reopen"), and the lot's name it finds.
const char kRunStep[] = "YDK_JOURNEY_FORM_STEP";
const char kRunLotName[] = "YDK_JOURNEY_FORM_LOT";
const QString kLotTemplate = QStringLiteral("demo-tpl-01");
const QString kFormTemplate = QStringLiteral("demo-tpl-05");
// The relation row's button of the request form: its template's name.
const QString kFormButton = QStringLiteral("检验批报验申请表");
const QString kLotName = QStringLiteral("旅程三层梁");
const QString kCopyName = QStringLiteral("旅程三层梁之二");
// The lot's 分项工程名称, as the user types it.
const QPoint kSubItemCell(14, 3);
const QString kSubItem = QStringLiteral("钢筋分项");
// What the form takes over from the lot: the lot's name with the sub-item, and the lot line.
const QString kFormLotName = kLotName + QStringLiteral("钢筋");
const QString kFormLotLine = QStringLiteral("钢筋 检验批");
// Where the request number is: each table's own.
const QString kRequestNumber = QStringLiteral("00/0007/0002");

bool inProgramRun()
{
    return qEnvironmentVariableIsSet(kProgramRun);
}

// Where the world sends printed PDFs (the runs of the program have the world's environment).
QString pdfFolder()
{
    return qEnvironmentVariable("YDK_PRINT_PDF_DIR");
}

// The table of that template and name in the tree.
QTreeWidgetItem *tableOf(QTreeWidget *tree, const QString &templateId, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, TemplateIdRole).toString() == templateId && (*it)->data(0, NodeNameRole).toString() == name
            && !(*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

// The template's own node, which offers 新建表格.
QTreeWidgetItem *templateNodeOf(QTreeWidget *tree, const QString &templateId)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, TemplateIdRole).toString() == templateId && (*it)->data(0, TableIdRole).toString().isEmpty())
            return *it;
    }
    return nullptr;
}

// Opens the folders above the item with their branch arrows, top down, as a person does (a
// double click on a template's node would offer a new table); false, written out, when one
// stays closed.
bool openFoldersAbove(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> folders;
    for (QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        folders.prepend(up);
    for (QTreeWidgetItem *folder : qAsConst(folders)) {
        if (folder->isExpanded())
            continue;
        tree->scrollToItem(folder);
        const QRect row = tree->visualItemRect(folder);
        if (!click(tree->viewport(), QPoint(row.left() - tree->indentation() / 2, row.center().y()))
            || !QTest::qWaitFor([folder] { return folder->isExpanded(); }, 10000)) {
            qWarning().noquote() << "the folder" << folder->text(0) << "does not open";
            return false;
        }
    }
    tree->scrollToItem(item);
    return true;
}

// The item chosen with a click, its folders opened first.
bool chooseItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return openFoldersAbove(tree, item) && click(tree->viewport(), tree->visualItemRect(item).center())
        && tree->currentItem() == item;
}

QStringList folderNamesAbove(const QTreeWidgetItem *item)
{
    QStringList names;
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        names.prepend(up->data(0, NodeNameRole).toString());
    return names;
}

QString tableIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TableIdRole).toString() : QString();
}

// The control of the table once its tab is the current one and shows.
QAxWidget *shownTable(YDKMainWindow *window, const QString &tableId)
{
    YDKExcelWidget *tabs = window->projWidget()->excelWidget();
    QAxWidget *control = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            control = tabs->getCurrentIndex() >= 0 && tabs->getCurrentTabInfo().filePath.contains(tableId)
                    && tabs->getCurrentOcx() && tabs->getCurrentOcx()->isVisible()
                ? tabs->getCurrentOcx()
                : nullptr;
            return control != nullptr;
        },
        15000);
    if (shown)
        bringForward(control);
    return shown ? control : nullptr;
}

// Opens the folders down to the item with double clicks, chooses it, and opens it with a double
// click, as a person does; the table's control, or null.
QAxWidget *openFromTree(YDKMainWindow *window, QTreeWidgetItem *item)
{
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    if (!openFoldersAbove(tree, item))
        return nullptr;
    if (!doubleClick(tree->viewport(), tree->visualItemRect(item).center()))
        return nullptr;
    return shownTable(window, tableIdOf(item));
}

// Closes every table's tab, each chosen on the tab bar and closed with its button (the template
// tab, which a click on a template's node shows, has none).
bool closeEveryTable(YDKMainWindow *window)
{
    YDKExcelWidget *tabs = window->projWidget()->excelWidget();
    for (;;) {
        int table = -1;
        for (int i = 0; i < tabs->getTabInfoList().size() && table < 0; ++i)
            table = tabs->getTabInfoList().at(i).isTemplate ? -1 : i;
        if (table < 0)
            return true;
        QTabBar *bar = tabs->tabWidget()->tabBar();
        if (!click(bar, bar->tabRect(table).center()) || tabs->getCurrentIndex() != table || !closeCurrentTab(window))
            return false;
    }
}

// The lot opened from the tree, then its relation row's button of the request form clicked.
QAxWidget *formThroughItsLot(YDKMainWindow *window, QTreeWidgetItem *lot, const QString &formId)
{
    if (!openFromTree(window, lot))
        return nullptr;
    QWidget *page = window->projWidget()->excelWidget()->tabWidget()->currentWidget();
    if (!click(visibleButton(page, kFormButton)))
        return nullptr;
    return shownTable(window, formId);
}

// 快速打印 with 关联表 ticked, and 当前表 as `current` says, as a person sets the print window up:
// the text of the PDFs it made (without white space); empty when none came.
QString printedWithRelated(YDKMainWindow *window, bool current)
{
    const QStringList pdfs = printedPdfs(
        pdfFolder(), [window] { return clickAction(window, QStringLiteral("快速打印")); },
        [current](QWidget *modal) {
            const QList<QPair<QString, bool>> boxes {
                {QStringLiteral("LinkTableCheckBox"), true}, {QStringLiteral("PrintCurrentPageCheckBox"), current}};
            for (const auto &wanted : boxes) {
                auto *box = modal->findChild<QCheckBox *>(wanted.first);
                if (box && box->isChecked() != wanted.second)
                    click(box);
            }
        });
    QString text;
    for (const QString &name : pdfs)
        text += pdfText(QDir(pdfFolder()).filePath(name));
    return text;
}

// The sub-item as the form shows it: without "分项".
QString formSubItem(QString subItem)
{
    return subItem.remove(QStringLiteral("分项"));
}

CellTexts withoutRequestNumber(CellTexts cells)
{
    cells.remove(kRequestNumber);
    return cells;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString noSpace(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

class tst_JourneyRequestForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void firstRunMakesTheLotAndItsForm();
    void formAfterStartingAgain_data();
    void formAfterStartingAgain();
    void renamedLotAfterStartingAgain_data();
    void renamedLotAfterStartingAgain();

private:
    // Runs the test function (with its data tag) in a run of the program of its own, which logs
    // in and quits as a person does; fails the current test with its output when it fails.
    void runProgram(const QString &function);
    // The run that makes the lot and its form.
    void makeLotAndForm();
    // A run after the first: the form reached by the road, compared with its lot's relation row.
    void reachForm(const QString &road);
    // A run that types the lot's new sub-item, then renames the lot from the tree's menu.
    void renameLot(const QString &newName, const QString &subItem);
    // A run after it: the form from the tree first, then printed with its related tables.
    void reopenForm(const QString &newName, const QString &subItem);
    // The cells of the table as the service keeps it, read as the program reads a table.
    CellTexts storedCells(const QString &templateId, const QString &name) const;

    JourneyWorld m_world;
    // The form as the service kept it after the first run.
    CellTexts m_storedForm;
    // The lot's name now.
    QString m_lotName = kLotName;
};

void tst_JourneyRequestForm::initTestCase()
{
    QVERIFY(m_world.isValid());
    if (!inProgramRun()) {
        QVERIFY(m_world.prepare());
        QVERIFY(m_world.startService());
        // The test reads the tables the service keeps as the program reads a table.
        CellControl::registerControl();
        return;
    }
    // A run of the program: the world of the test that started it, whose environment it has.
    watchBoxes();
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(m_world.openMainWindow());
    QVERIFY(openListedProject(m_world.window()));
}

void tst_JourneyRequestForm::cleanup()
{
    if (inProgramRun())
        verifyNoUnexpectedBoxes();
}

void tst_JourneyRequestForm::cleanupTestCase()
{
    // A run of the program quits as a person quits it; the test stops the service.
    m_world.close();
}

void tst_JourneyRequestForm::runProgram(const QString &function)
{
    const KilledRun run = ::runKilled({function}, QLatin1String(kProgramRun), m_world.dataFolder(), {}, 240000);
    if (!run.started)
        QFAIL(qPrintable(run.output));
    if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
        qInfo().noquote() << run.output;
    // Its failures and the boxes it saw first, then how it ended.
    QStringList said;
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("   Loc:"))
            || line.contains(QLatin1String("a person cannot click")) || line.contains(QLatin1String("box")))
            said << line;
    }
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0,
        qPrintable(
            QStringLiteral("%1 ended with %2:\n%3\n%4")
                .arg(function,
                    run.status == QProcess::NormalExit ? QString::number(run.exitCode) : QStringLiteral("a crash"),
                    said.join(QLatin1Char('\n')), run.output.right(3000))));
}

CellTexts tst_JourneyRequestForm::storedCells(const QString &templateId, const QString &name) const
{
    const StoredService stored(m_world.dataFolder());
    for (const DocumentStore::Table &table : stored.tables(demolibrary::projectId())) {
        if (table.templateId != templateId || table.name != name)
            continue;
        const QString copy = m_world.path(QStringLiteral("stored.ydk"));
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) || file.write(table.file) != table.file.size())
            return {};
        file.close();
        return fileCells(nullptr, copy);
    }
    return {};
}

void tst_JourneyRequestForm::firstRunMakesTheLotAndItsForm()
{
    if (inProgramRun()) {
        makeLotAndForm();
        return;
    }
    runProgram(QStringLiteral("firstRunMakesTheLotAndItsForm"));
    if (QTest::currentTestFailed())
        return;
    // The service keeps the form with its lot's texts.
    m_storedForm = storedCells(kFormTemplate, kLotName);
    const QStringList texts = m_storedForm.values();
    QVERIFY2(texts.contains(kFormLotName) && texts.contains(kFormLotLine), qPrintable(texts.join('|')));
}

void tst_JourneyRequestForm::makeLotAndForm()
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "the demo project did not open");
    YDKProjWidget *page = window->projWidget();
    YDKProjTreeWidget *tree = page->projectTree();

    // 新建表格 on the lot's template: named, the request form ticked as the window offers it.
    QTreeWidgetItem *templateNode = templateNodeOf(tree, kLotTemplate);
    QVERIFY(templateNode);
    QVERIFY(chooseItem(tree, templateNode));
    bool named = false;
    bool formTicked = false;
    ModalAnswer newTable(QStringLiteral("新建表格"), QStringLiteral("确定"), [&](QWidget *modal) {
        for (QCheckBox *box : modal->findChildren<QCheckBox *>())
            formTicked = formTicked || (box->text().contains(QStringLiteral("报验")) && box->isChecked());
        named = nameNewTable(modal, kLotName);
    });
    const QPoint at = tree->visualItemRect(templateNode).center();
    QVERIFY(chooseFromContextMenu(tree->viewport(), at, QStringLiteral("新建表格")));
    QTRY_VERIFY_WITH_TIMEOUT(newTable.seen(), 10000);
    QVERIFY(named);
    QVERIFY(formTicked);
    QTreeWidgetItem *lot = nullptr;
    QTreeWidgetItem *form = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lot = tableOf(tree, kLotTemplate, kLotName)), 15000);
    QTRY_VERIFY_WITH_TIMEOUT((form = tableOf(tree, kFormTemplate, kLotName)), 15000);
    const QString lotId = tableIdOf(lot);
    const QString formId = tableIdOf(form);

    // The lot opens made; its 分项工程名称 typed, then it is closed.
    QAxWidget *control = shownTable(window, lotId);
    QVERIFY2(control, "the new lot did not open");
    QVERIFY(typeIntoCell(control, kSubItemCell, kSubItem));
    QVERIFY(closeEveryTable(window));

    // Opened again, the lot passes its texts to the form, which its relation row shows.
    control = formThroughItsLot(window, lot, formId);
    QVERIFY2(control, "the lot's relation row does not show the form");
    const QStringList shown = shownCells(control).values();
    QVERIFY2(shown.contains(kFormLotName) && shown.contains(kFormLotLine), qPrintable(shown.join('|')));
    JourneyWorld::shoot(window, QStringLiteral("request-form-first-run"));
    QVERIFY(closeEveryTable(window));
    // Sent to the service before the quit.
    const QString pending = window->currentProject()->cachePath() + formId + QStringLiteral(".ydk");
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(pending), 30000);
}

void tst_JourneyRequestForm::formAfterStartingAgain_data()
{
    QTest::addColumn<QString>("road");
    for (const char *road : {"project tree", "content search", "print with related tables", "lot first", "quick copy"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

// Started again, the form reached by each road before its lot is opened shows what its lot's
// relation row shows, cell for cell; the road neither writes its file nor sends it again.
void tst_JourneyRequestForm::formAfterStartingAgain()
{
    QFETCH(QString, road);
    if (inProgramRun()) {
        reachForm(road);
        return;
    }
    QVERIFY2(!m_storedForm.isEmpty(), "needs the first run");
    runProgram(QStringLiteral("formAfterStartingAgain:") + road);
    if (QTest::currentTestFailed())
        return;
    const CellTexts stored = storedCells(kFormTemplate, kLotName);
    QVERIFY2(stored == m_storedForm, qPrintable(differences(stored, m_storedForm)));
}

void tst_JourneyRequestForm::reachForm(const QString &road)
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "the demo project did not open");
    YDKProject *project = window->currentProject();
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    QTreeWidgetItem *lot = tableOf(tree, kLotTemplate, kLotName);
    QTreeWidgetItem *form = tableOf(tree, kFormTemplate, kLotName);
    QVERIFY2(lot && form, "the tables of the first run are not in the tree");
    const QString formId = tableIdOf(form);
    // The tree the service gives back: the form in the 报验申请 folder, below folders that repeat
    // its lot's path, the folder named as the inspection-lot tables' own included.
    const QStringList folders = folderNamesAbove(form);
    QVERIFY2(folders.contains(QStringLiteral("报验申请")) && folders.contains(QStringLiteral("检验批质量验收记录")),
        qPrintable(folders.join('>')));
    // Where the program keeps the form's file (fetched, were it missing), read here as bytes; and
    // its copy waiting for the upload, which a closed tab's save leaves until its upload went.
    const QString formFile = YDKProjectManager::instance()->tableFilePath(project, formId);
    const QString pending = project->cachePath() + formId + QStringLiteral(".ydk");
    const auto queued = [&]() -> QString {
        return QStringLiteral("queued for the upload: ")
            + differences(fileCells(project, pending), fileCells(project, formFile)).left(3000);
    };
    const auto sent = [&] { return QTest::qWaitFor([&] { return !QFile::exists(pending); }, 30000); };
    QVERIFY2(sent(), qPrintable(queued()));
    const CellTexts kept = fileCells(project, formFile);
    QByteArray before = bytesOf(formFile);
    QVERIFY2(!before.isEmpty(), qPrintable(formFile));
    // The opening writes nothing into the form's file, queues nothing for the upload and leaves
    // nothing unsaved to write later.
    YDKExcelWidget *tabs = window->projWidget()->excelWidget();
    const auto untouched = [&] {
        QVERIFY2(bytesOf(formFile) == before, qPrintable(differences(fileCells(project, formFile), kept)));
        QVERIFY2(!QFile::exists(pending), qPrintable(queued()));
        QVERIFY(!tabs->getCurrentTabInfo().modified);
    };

    CellTexts shown;
    QString printed;
    // The copy's control, on the quick copy's road.
    QAxWidget *copy = nullptr;
    if (road == QLatin1String("project tree") || road == QLatin1String("print with related tables")) {
        QAxWidget *control = openFromTree(window, form);
        QVERIFY2(control, "the form does not open from the tree");
        shown = shownCells(control);
    } else if (road == QLatin1String("content search")) {
        // 查找替换 in the project's contents, for the text the form takes from its lot.
        YDKFindWidget *find = openContentSearch(window);
        QVERIFY(find);
        const QList<QLineEdit *> edits = visibleLineEditsTopDown(find);
        QVERIFY(!edits.isEmpty());
        typeText(edits.at(0), kFormLotName);
        QVERIFY(click(visibleButton(find, QStringLiteral("查找下一处"))));
        QAxWidget *control = shownTable(window, formId);
        QVERIFY2(control, "the search did not open the form");
        shown = shownCells(control);
        find->window()->close();
    } else if (road == QLatin1String("lot first")) {
        // The lot printed with its related tables (not itself): the form goes on paper without a
        // tab of its own. Then the lot's relation row shows the form.
        QVERIFY(openFromTree(window, lot));
        printed = printedWithRelated(window, false);
        QVERIFY2(!printed.isEmpty(), "nothing printed, or pdftotext (poppler-utils) read no text");
        QVERIFY(click(visibleButton(tabs->tabWidget()->currentWidget(), kFormButton)));
        QAxWidget *control = shownTable(window, formId);
        QVERIFY(control);
        shown = shownCells(control);
        QVERIFY(closeEveryTable(window));
        // The closed tabs' saves and uploads go first.
        QVERIFY2(sent(), qPrintable(queued()));
        before = bytesOf(formFile);
        control = openFromTree(window, form);
        QVERIFY(control);
        QVERIFY2(shownCells(control) == shown, qPrintable(differences(shownCells(control), shown)));
    } else {
        // 快速复制 of the form alone, from its menu in the tree.
        QVERIFY(chooseItem(tree, form));
        bool alone = false;
        ModalAnswer copyWindow(QStringLiteral("复制表格"), QStringLiteral("确定"), [&](QWidget *modal) {
            QLineEdit *name = nullptr;
            for (QLineEdit *edit : modal->findChildren<QLineEdit *>())
                name = edit->isVisible() && edit->text() == kLotName ? edit : name;
            QCheckBox *related = nullptr;
            for (QCheckBox *box : modal->findChildren<QCheckBox *>())
                related = box->text() == QStringLiteral("复制关联表") ? box : related;
            if (!name || !related)
                return;
            alone = !related->isChecked();
            name->selectAll();
            typeText(name, kCopyName);
        });
        QVERIFY(
            chooseFromContextMenu(tree->viewport(), tree->visualItemRect(form).center(), QStringLiteral("快速复制")));
        QTRY_VERIFY_WITH_TIMEOUT(copyWindow.seen(), 10000);
        QVERIFY(alone);
        QTreeWidgetItem *made = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((made = tableOf(tree, kFormTemplate, kCopyName)), 15000);
        QAxWidget *control = openFromTree(window, made);
        QVERIFY2(control, "the copy does not open from the tree");
        shown = shownCells(control);
        copy = control;
    }
    untouched();
    if (QTest::currentTestFailed())
        return;
    if (copy) {
        // The copy belongs to no lot: the texts it took are the user's to change, with no word
        // of a lot to change them in.
        const QString place = shown.key(kFormLotLine);
        QVERIFY2(!place.isEmpty(), qPrintable(shown.values().join('|')));
        const QPoint cell(place.section(QLatin1Char('/'), 1, 1).toInt(), place.section(QLatin1Char('/'), 2, 2).toInt());
        QVERIFY(typeIntoCell(copy, cell, kFormLotLine + QStringLiteral("甲")));
    }
    if (road == QLatin1String("print with related tables")) {
        printed = printedWithRelated(window, true);
        QVERIFY2(!printed.isEmpty(), "nothing printed, or pdftotext (poppler-utils) read no text");
    }

    // The same form through its lot's relation row.
    QVERIFY(closeEveryTable(window));
    QAxWidget *control = formThroughItsLot(window, lot, formId);
    QVERIFY2(control, "the lot's relation row does not show the form");
    const CellTexts expected = shownCells(control);
    QVERIFY2(expected.values().contains(kFormLotName) && expected.values().contains(kFormLotLine),
        qPrintable(expected.values().join('|')));
    if (copy)
        QVERIFY2(withoutRequestNumber(shown) == withoutRequestNumber(expected),
            qPrintable(differences(withoutRequestNumber(shown), withoutRequestNumber(expected))));
    else
        QVERIFY2(shown == expected, qPrintable(differences(shown, expected)));
    // On paper, every text the form shows.
    for (const QString &text : expected) {
        if (!printed.isEmpty())
            QVERIFY2(printed.contains(noSpace(text)), qPrintable(text + QStringLiteral(" not printed: ") + printed));
    }
    // Closed, the form's texts are still those of the first run, and they went to the service.
    QVERIFY(closeEveryTable(window));
    QVERIFY2(sent(), qPrintable(queued()));
    QVERIFY2(fileCells(project, formFile) == kept, qPrintable(differences(fileCells(project, formFile), kept)));
}

void tst_JourneyRequestForm::renamedLotAfterStartingAgain_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("subItem");
    // The name the form carries, with more at its end; then another name altogether.
    QTest::newRow("renamed by appending") << kLotName + QStringLiteral("东区") << QStringLiteral("模板分项");
    QTest::newRow("renamed") << QStringLiteral("旅程八层梁") << QStringLiteral("砌体分项");
}

// A run changes the lot's 分项工程名称 and then renames the lot, without opening the form. The
// next start opens the form from the 报验申请 tree before the lot: it shows the lot's new name
// and sub-item, and 快速打印 with 当前表 and 关联表 puts the form and its lot on paper, each once.
void tst_JourneyRequestForm::renamedLotAfterStartingAgain()
{
    QFETCH(QString, newName);
    QFETCH(QString, subItem);
    if (inProgramRun()) {
        if (qEnvironmentVariable(kRunStep) == QLatin1String("rename"))
            renameLot(newName, subItem);
        else
            reopenForm(newName, subItem);
        return;
    }
    QVERIFY2(!m_storedForm.isEmpty(), "needs the first run");
    const QString function
        = QStringLiteral("renamedLotAfterStartingAgain:") + QString::fromLatin1(QTest::currentDataTag());
    qputenv(kRunLotName, m_lotName.toUtf8());
    qputenv(kRunStep, "rename");
    runProgram(function);
    if (QTest::currentTestFailed())
        return;
    // The service keeps the lot under its new name, and the form as it was.
    const StoredService stored(m_world.dataFolder());
    QStringList lotNames;
    for (const DocumentStore::Table &table : stored.tables(demolibrary::projectId())) {
        if (table.templateId == kLotTemplate)
            lotNames << table.name;
    }
    QVERIFY2(lotNames.contains(newName) && !lotNames.contains(m_lotName), qPrintable(lotNames.join('|')));
    m_lotName = newName;
    const QStringList before = storedCells(kFormTemplate, kLotName).values();
    QVERIFY2(!before.contains(newName + formSubItem(subItem)), qPrintable(before.join('|')));

    qputenv(kRunLotName, m_lotName.toUtf8());
    qputenv(kRunStep, "reopen");
    runProgram(function);
    if (QTest::currentTestFailed())
        return;
    // The form's new texts went to the service.
    const QStringList after = storedCells(kFormTemplate, kLotName).values();
    QVERIFY2(after.contains(newName + formSubItem(subItem)), qPrintable(after.join('|')));
}

void tst_JourneyRequestForm::renameLot(const QString &newName, const QString &subItem)
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "the demo project did not open");
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    const QString oldName = qEnvironmentVariable(kRunLotName);
    QTreeWidgetItem *lot = tableOf(tree, kLotTemplate, oldName);
    QVERIFY2(lot, qPrintable(oldName + QStringLiteral(" is not in the tree")));
    const QString lotId = tableIdOf(lot);

    // The lot's sub-item typed in its tab, which is closed again: it is saved and sent.
    QAxWidget *control = openFromTree(window, lot);
    QVERIFY2(control, "the lot does not open from the tree");
    QVERIFY(typeIntoCell(control, kSubItemCell, subItem));
    QVERIFY(closeEveryTable(window));
    const QString pending = window->currentProject()->cachePath() + lotId + QStringLiteral(".ydk");
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(pending), 30000);

    // 重命名 from the lot's menu in the tree, the new name typed over the old one.
    QVERIFY(chooseItem(tree, lot));
    bool typed = false;
    ModalAnswer rename(QStringLiteral("重命名"), QStringLiteral("确定"), [&](QWidget *modal) {
        QLineEdit *field = nullptr;
        for (QLineEdit *edit : modal->findChildren<QLineEdit *>())
            field = edit->isVisible() && edit->text() == oldName ? edit : field;
        if (!field || !click(field))
            return;
        field->selectAll();
        typeText(field, newName);
        typed = field->text() == newName;
    });
    QVERIFY(chooseFromContextMenu(tree->viewport(), tree->visualItemRect(lot).center(), QStringLiteral("重命名")));
    QTRY_VERIFY_WITH_TIMEOUT(rename.seen(), 10000);
    QVERIFY2(typed, "the rename window has no field with the lot's name");
    QTRY_COMPARE_WITH_TIMEOUT(lot->data(0, NodeNameRole).toString(), newName, 10000);
}

void tst_JourneyRequestForm::reopenForm(const QString &newName, const QString &subItem)
{
    YDKMainWindow *window = m_world.window();
    QVERIFY2(window && window->currentProject(), "the demo project did not open");
    YDKProjTreeWidget *tree = window->projWidget()->projectTree();
    QTreeWidgetItem *lot = tableOf(tree, kLotTemplate, newName);
    QTreeWidgetItem *form = tableOf(tree, kFormTemplate, kLotName);
    QVERIFY2(lot && form, "the renamed lot or its form is not in the tree");
    QVERIFY(folderNamesAbove(form).contains(QStringLiteral("报验申请")));

    // The form first, from the tree: the lot's new name and sub-item.
    QAxWidget *control = openFromTree(window, form);
    QVERIFY2(control, "the form does not open from the tree");
    const QString lotLine = formSubItem(subItem) + QStringLiteral(" 检验批");
    const QStringList shown = shownCells(control).values();
    QVERIFY2(shown.contains(newName + formSubItem(subItem)) && shown.contains(lotLine), qPrintable(shown.join('|')));
    JourneyWorld::shoot(window, QStringLiteral("request-form-renamed-lot"));

    // 快速打印 with 当前表 and 关联表: a file a sheet, so each table's first sheet once.
    const QStringList pdfs = printedPdfs(
        pdfFolder(), [window] { return clickAction(window, QStringLiteral("快速打印")); },
        [](QWidget *modal) {
            for (const char *name : {"LinkTableCheckBox", "PrintCurrentPageCheckBox"}) {
                auto *box = modal->findChild<QCheckBox *>(QLatin1String(name));
                if (box && !box->isChecked())
                    click(box);
            }
        });
    QVERIFY2(!pdfs.isEmpty(), "nothing printed");
    QStringList formSheets, lotSheets, firstSheets;
    for (const QString &name : pdfs) {
        const QString text = pdfText(QDir(pdfFolder()).filePath(name));
        if (name.endsWith(QLatin1String("-sheet-1.pdf")))
            firstSheets << name;
        if (text.contains(noSpace(newName + formSubItem(subItem))) && text.contains(noSpace(lotLine)))
            formSheets << name;
        else if (text.contains(noSpace(subItem)))
            lotSheets << name;
    }
    QVERIFY2(firstSheets.size() == 2, qPrintable(pdfs.join(' ')));
    QVERIFY2(formSheets.size() == 1, qPrintable(formSheets.join(' ') + QStringLiteral(" of ") + pdfs.join(' ')));
    QVERIFY2(lotSheets.size() == 1, qPrintable(lotSheets.join(' ') + QStringLiteral(" of ") + pdfs.join(' ')));
    QVERIFY(closeEveryTable(window));
    const QString pending = window->currentProject()->cachePath() + tableIdOf(form) + QStringLiteral(".ydk");
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(pending), 30000);
}

YDK_JOURNEY_MAIN(tst_JourneyRequestForm)
#include "tst_journeyrequestform.moc"
