// What makes a cell the form's own is decided once for a table and kept through every edit, copy
// and reopening: on every demo template, after locking and unlocking, a slash on and off, a page
// inserted before, a copy of the table, undo and redo, and on a table whose texts were all locked
// when it was first opened, Tab stops on the same cells as before the edit at the next two
// openings, never on a label of the form, and a value the user typed into a blank stays a stop.
// Texts locked at the first opening stay the form's after 解锁; Tab asks for its stops again after
// every change that makes one; a paste, a new row or the format dialog's lock gives no cell
// another's mark; and a locked label is locked for every command that asks.
#include "CellPropertyDlg.h"
#include "CellView.h"
#include "CllTestTable.h"
#include "EditBench.h"
#include "TemplateCopy.h"
#include "WhenShown.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>

using namespace editbench;
using clltest::ShownMessages;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

QString names(const QList<QPoint> &cells)
{
    QStringList out;
    for (const QPoint &p : cells)
        out << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return out.join(QLatin1Char(' '));
}

CellView *viewOf(QAxWidget *ocx)
{
    return static_cast<CellView *>(cellOf(ocx)->view());
}

QWidget *focused(CellView *view)
{
    QWidget *w = QApplication::focusWidget();
    return w && (w == view || view->isAncestorOf(w)) ? w : view;
}

QPoint active(QAxWidget *ocx)
{
    return QPoint(ocx->dynamicCall("GetCurrentCol()").toInt(), ocx->dynamicCall("GetCurrentRow()").toInt());
}

void key(QAxWidget *ocx, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(viewOf(ocx)), k, modifiers);
}

// The cells Tab stops on in the sheet, pressed round once from the first cell, in reading order.
QList<QPoint> tabRound(QAxWidget *ocx, int sheet)
{
    ocx->dynamicCall("SetCurSheet(int)", sheet);
    cellOf(ocx)->userClick(1, 1, 1);
    QList<QPoint> seen;
    const QPoint start = active(ocx);
    for (int k = 0; k < 2000; ++k) {
        key(ocx, Qt::Key_Tab);
        const QPoint at = active(ocx);
        if (seen.contains(at) || (k == 0 && at == start))
            break; // round, or no stop: Tab stays
        seen << at;
    }
    std::sort(
        seen.begin(), seen.end(), [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return seen;
}

QStringList templateFiles()
{
    return QDir(kTemplates).entryList({QStringLiteral("*.ydk")}, QDir::Files, QDir::Name);
}

// The template's own texts, (column, row) of sheet 0.
QSet<QPair<int, int>> templateTexts(const QString &file)
{
    QByteArray document, config;
    CellWorkbook book;
    QSet<QPair<int, int>> texts;
    if (!readTableFile(kTemplates + QLatin1Char('/') + file, document, config) || !CellDocument::load(document, &book))
        return texts;
    const CellSheet &s = book.sheets.first();
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            if (!s.cell(c, r).text.isEmpty())
                texts.insert({c, r});
        }
    }
    return texts;
}

enum class Edit { LockUnlockAll, LockUnlockRange, SlashOnOff, PageBefore, CopyTable, UndoRedo, TextsLocked };

// The lock button of the ribbon, whichever it shows: it unlocks a selection whose every cell is
// locked and locks any other.
void pressLock(Bench &b)
{
    QAction *lock = b.edit->editAction(QStringLiteral("解锁"));
    if (!lock)
        lock = b.edit->editAction(QStringLiteral("锁定"));
    QVERIFY(lock);
    lock->trigger();
    QCoreApplication::processEvents();
}

bool readingOrder(const QPoint &a, const QPoint &b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

// "(1,2) (3,4)" as cells.
QList<QPoint> points(const QString &text)
{
    QList<QPoint> out;
    for (const QString &cell : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList at = cell.mid(1, cell.size() - 2).split(QLatin1Char(','));
        out << QPoint(at.value(0).toInt(), at.value(1).toInt());
    }
    return out;
}

// Ctrl+A and 解锁 on the current sheet as a user does it: a sheet with an open cell reads 锁定, so
// the first press locks it whole and the second unlocks it.
bool unlockSheet(Bench &b, QAxWidget *ocx)
{
    key(ocx, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    for (int press = 0; press < 2; ++press) {
        pressLock(b);
        if ((ocx->dynamicCall("GetCellInput(int, int, int)", 1, 1, sheet).toInt() & 5) != 5)
            break;
    }
    const int rows = ocx->dynamicCall("GetRows(int)", sheet).toInt() - 1;
    const int cols = ocx->dynamicCall("GetCols(int)", sheet).toInt() - 1;
    const QVector<int> inputs
        = ocx->dynamicCall("GetCellInputs(int, int, int, int, int)", 1, 1, cols, rows, sheet).value<QVector<int>>();
    return inputs.size() == rows * cols
        && std::none_of(inputs.cbegin(), inputs.cend(), [](int i) { return (i & 5) == 5; });
}

// The stops of every sheet, a line each.
QString allRounds(QAxWidget *ocx)
{
    QStringList rounds;
    for (int s = 0; s < ocx->dynamicCall("GetTotalSheets()").toInt(); ++s)
        rounds << names(tabRound(ocx, s));
    return rounds.join(QLatin1Char('\n'));
}

// The format dialog the ribbon opens on the selection, answered by answer and confirmed; false
// when it did not open.
bool formatDialog(Bench &b, const std::function<void(CellPropertyDlg *)> &answer)
{
    WhenShown shown(WhenShown::modalWith<CellPropertyDlg>(), [&](QWidget *modal) {
        auto *dialog = qobject_cast<CellPropertyDlg *>(modal);
        if (!dialog)
            dialog = modal->findChild<CellPropertyDlg *>();
        answer(dialog);
        dialog->accept();
    });
    b.edit->showCellPropertyDialog();
    QCoreApplication::processEvents();
    return shown.seen();
}

} // namespace

class tst_FormTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stopsStayThroughEdits_data();
    void stopsStayThroughEdits();
    void lockedTextsStayTheFormsAfterUnlocking_data();
    void lockedTextsStayTheFormsAfterUnlocking();
    void tabAsksAgainAfterAChange_data();
    void tabAsksAgainAfterAChange();
    void userCellsTakeNoMarkOfTheForm_data();
    void userCellsTakeNoMarkOfTheForm();
    void lockedFormTextRefusesWhatALockRefuses_data();
    void lockedFormTextRefusesWhatALockRefuses();
    void typedValueStaysTheUsersWithoutConfiguration_data();
    void typedValueStaysTheUsersWithoutConfiguration();
    void nestPrintAfterFirstOpeningWritesNothing();

private:
    // Opens the table file id of the bench's project in a shown tab.
    QAxWidget *openShown(Bench &b, const QString &id);
    // A copy of the template as the project's table "t", not yet opened.
    static bool writeEditCopy(Bench &b, const QString &templateFile);
    void closeCurrent(Bench &b, bool save);
};

void tst_FormTexts::initTestCase()
{
    // The program's own dialogs, as it starts with them.
    CellView::installBuiltInRunners();
    QVERIFY(templateFiles().size() >= 9);
}

bool tst_FormTexts::writeEditCopy(Bench &b, const QString &templateFile)
{
    return !writeTemplateCopy(
        kTemplates + QLatin1Char('/') + templateFile, b.project->editPath() + QStringLiteral("t.ydk"))
                .isEmpty();
}

QAxWidget *tst_FormTexts::openShown(Bench &b, const QString &id)
{
    const int before = b.container->getTabInfoList().size();
    if (b.container->openTable(b.project->editPath() + id + QStringLiteral(".ydk"), id) < 0)
        return nullptr;
    b.container->setCurrentIndex(before);
    QAxWidget *ocx = b.container->getCurrentOcx();
    b.page->resize(1400, 1000);
    b.page->show();
    if (!QTest::qWaitForWindowExposed(b.page.get(), 10000))
        return nullptr;
    QApplication::setActiveWindow(b.page.get());
    viewOf(ocx)->setFocus();
    return ocx;
}

void tst_FormTexts::closeCurrent(Bench &b, bool save)
{
    const int index = b.container->getCurrentIndex();
    if (save)
        QCOMPARE(b.container->saveTab(index, false), 1);
    b.container->closeTab(index, false, false);
}

void tst_FormTexts::stopsStayThroughEdits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("edit");
    const QList<QPair<Edit, const char *>> edits {{Edit::LockUnlockAll, "锁定 and 解锁 of the whole sheet"},
        {Edit::LockUnlockRange, "锁定 and 解锁 of the first rows"}, {Edit::SlashOnOff, "斜线 on and off"},
        {Edit::PageBefore, "前插表页"}, {Edit::CopyTable, "a copy of the table"},
        {Edit::UndoRedo, "解锁 taken back and made again"},
        {Edit::TextsLocked, "texts all locked at the first opening"}};
    for (const QString &file : templateFiles()) {
        for (const auto &edit : edits)
            QTest::newRow(qPrintable(file + QStringLiteral(": ") + QString::fromUtf8(edit.second)))
                << file << int(edit.first);
    }
}

void tst_FormTexts::stopsStayThroughEdits()
{
    QFETCH(QString, file);
    QFETCH(int, edit);
    const Edit what = Edit(edit);
    Bench b;
    b.makeEdit();
    const QString id = QStringLiteral("t");
    QVERIFY(!writeTemplateCopy(kTemplates + QLatin1Char('/') + file,
        b.project->editPath() + id + QStringLiteral(".ydk"), [&](CellWorkbook &book) {
            if (what != Edit::TextsLocked)
                return;
            CellSheet &s = book.sheets.first();
            for (int r = 1; r <= s.rows; ++r) {
                for (int c = 1; c <= s.cols; ++c) {
                    if (!s.cell(c, r).text.isEmpty())
                        s.cell(c, r).format.input = 5;
                }
            }
        }).isEmpty());
    QAxWidget *ocx = openShown(b, id);
    QVERIFY(ocx);
    const QSet<QPair<int, int>> labels = templateTexts(file);
    const QList<QPoint> stops = tabRound(ocx, 0);
    QVERIFY(!stops.isEmpty());
    // A value typed into a blank of the form stays a stop (where the form has blanks that no
    // configured cell fills).
    QPoint blank;
    QString typed;
    const QHash<QPair<int, int>, bool> configured
        = b.container->getTabInfoList().at(b.container->getCurrentIndex()).cllWidget->configuredCells(0);
    // No label of the form and no cell the program fills is a stop.
    for (const QPoint &p : stops) {
        const QPair<int, int> at(p.x(), p.y());
        QVERIFY2(configured.value(at, !labels.contains(at)), qPrintable(names({p})));
    }
    for (const QPoint &p : stops) {
        // What the project gives a configured cell is written there again at each opening.
        if (labels.contains({p.x(), p.y()}) || configured.contains({p.x(), p.y()}))
            continue;
        ShownMessages shown;
        cellOf(ocx)->userEdit(p.x(), p.y(), QStringLiteral("1"));
        typed = ocx->dynamicCall("GetCellString(int, int, int)", p.x(), p.y(), 0).toString();
        if (!typed.isEmpty()) {
            blank = p;
            break;
        }
    }
    QCOMPARE(names(tabRound(ocx, 0)), names(stops));

    QString reopened = id;
    int formSheet = 0;
    switch (what) {
    case Edit::LockUnlockAll:
    case Edit::UndoRedo:
        key(ocx, Qt::Key_A, Qt::ControlModifier);
        // Each click its own undo step, as a user's clicks are.
        b.edit->editAction(QStringLiteral("锁定"))->trigger();
        QCoreApplication::processEvents();
        b.edit->editAction(QStringLiteral("解锁"))->trigger();
        QCoreApplication::processEvents();
        if (what == Edit::UndoRedo) {
            key(ocx, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(names(tabRound(ocx, 0)), QString()); // all locked again
            key(ocx, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(names(tabRound(ocx, 0)), names(stops));
            key(ocx, Qt::Key_Y, Qt::ControlModifier);
            key(ocx, Qt::Key_Y, Qt::ControlModifier);
        }
        break;
    case Edit::LockUnlockRange:
    case Edit::SlashOnOff: {
        const int lastCol = ocx->dynamicCall("GetCols(int)", 0).toInt() - 1;
        cellOf(ocx)->userSelect(1, 1, lastCol, 12);
        const QString first = what == Edit::SlashOnOff ? QStringLiteral("画线") : QStringLiteral("锁定");
        const QString second = what == Edit::SlashOnOff ? QStringLiteral("画线") : QStringLiteral("解锁");
        b.edit->editAction(first)->trigger();
        cellOf(ocx)->userSelect(1, 1, lastCol, 12);
        b.edit->editAction(second)->trigger();
        break;
    }
    case Edit::PageBefore:
        QVERIFY(QMetaObject::invokeMethod(
            b.edit.get(), "onMenuCommandCell", Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, 1050)));
        QCOMPARE(ocx->dynamicCall("GetTotalSheets()").toInt(), 2);
        formSheet = 1;
        break;
    case Edit::CopyTable: reopened = QStringLiteral("copy"); break;
    case Edit::TextsLocked: break;
    }
    QCOMPARE(names(tabRound(ocx, formSheet)), names(stops));
    closeCurrent(b, true);
    if (what == Edit::CopyTable) {
        const QString dir = b.project->editPath();
        QVERIFY(QFile::copy(dir + id + QStringLiteral(".ydk"), dir + reopened + QStringLiteral(".ydk")));
    }
    for (int again = 0; again < 2; ++again) {
        ocx = openShown(b, reopened);
        QVERIFY(ocx);
        if (!blank.isNull())
            QCOMPARE(
                ocx->dynamicCall("GetCellString(int, int, int)", blank.x(), blank.y(), formSheet).toString(), typed);
        QCOMPARE(names(tabRound(ocx, formSheet)), names(stops));
        closeCurrent(b, true);
    }
}

void tst_FormTexts::lockedTextsStayTheFormsAfterUnlocking_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("all");
    for (const QString &file : templateFiles()) {
        QTest::newRow(qPrintable(file + QStringLiteral(": all texts locked at the first opening"))) << file << true;
        QTest::newRow(qPrintable(file + QStringLiteral(": some texts locked at the first opening"))) << file << false;
    }
}

// A table whose texts were locked when it was first opened: after Ctrl+A and 解锁, and at the
// next opening, Tab stops where it stops on the same template opened unlocked and unlocked the
// same way: its labels stay the form's.
void tst_FormTexts::lockedTextsStayTheFormsAfterUnlocking()
{
    QFETCH(QString, file);
    QFETCH(bool, all);
    Bench b;
    b.makeEdit();
    const QString dir = b.project->editPath();
    QVERIFY(!writeTemplateCopy(kTemplates + QLatin1Char('/') + file, dir + QStringLiteral("open.ydk")).isEmpty());
    int texts = 0, locked = 0;
    QVERIFY(!writeTemplateCopy(
        kTemplates + QLatin1Char('/') + file, dir + QStringLiteral("locked.ydk"), [&](CellWorkbook &book) {
            for (CellSheet &sheet : book.sheets) {
                for (int r = 1; r <= sheet.rows; ++r) {
                    for (int c = 1; c <= sheet.cols; ++c) {
                        if (sheet.cell(c, r).text.isEmpty() || (!all && texts++ % 2 == 1))
                            continue;
                        sheet.cell(c, r).format.input = 5;
                        ++locked;
                    }
                }
            }
        }).isEmpty());
    QVERIFY(locked > 0);
    QVERIFY(all || locked < texts);

    QAxWidget *ocx = openShown(b, QStringLiteral("open"));
    QVERIFY(ocx);
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    for (int s = 0; s < sheets; ++s) {
        ocx->dynamicCall("SetCurSheet(int)", s);
        QVERIFY(unlockSheet(b, ocx));
    }
    const QString stops = allRounds(ocx);
    QVERIFY(!stops.trimmed().isEmpty());
    closeCurrent(b, true);

    ocx = openShown(b, QStringLiteral("locked"));
    QVERIFY(ocx);
    QCOMPARE(ocx->dynamicCall("GetTotalSheets()").toInt(), sheets);
    for (int s = 0; s < sheets; ++s) {
        ocx->dynamicCall("SetCurSheet(int)", s);
        QVERIFY(unlockSheet(b, ocx));
    }
    QCOMPARE(allRounds(ocx), stops);
    closeCurrent(b, true);
    for (const QString &id : {QStringLiteral("locked"), QStringLiteral("open")}) {
        ocx = openShown(b, id);
        QVERIFY(ocx);
        QCOMPARE(allRounds(ocx), stops);
        closeCurrent(b, true);
    }
}

void tst_FormTexts::tabAsksAgainAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("comes"); // the stops the change brings
    // The log's form ends at row 12: a border drawn below it makes a new blank of the form.
    QTest::newRow("a border drawn in the format dialog") << "dialog"
                                                         << "(1,13)";
    // 施工部位's blank is a block whose cells the form's lines rule.
    QTest::newRow("拆分 of a blank block") << "unmerge"
                                           << "(3,9) (4,9) (5,9) (6,9) (7,9) (8,9)";
    QTest::newRow("解锁 of a blank made again") << "redo"
                                                << "(2,9)";
}

// Tab keeps the stops it was told until a cell changes what it is: every change that makes a
// stop has it ask again, as the next opening would.
void tst_FormTexts::tabAsksAgainAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(QString, comes);
    Bench b;
    b.makeEdit();
    QVERIFY(writeEditCopy(b, QStringLiteral("demo-tpl-08.ydk")));
    QAxWidget *ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    CellControl *cell = cellOf(ocx);
    if (change == QLatin1String("redo")) {
        cell->userClick(2, 9, 1);
        pressLock(b);
        pressLock(b);
        key(ocx, Qt::Key_Z, Qt::ControlModifier);
    }
    const QList<QPoint> before = tabRound(ocx, 0);
    QVERIFY(!before.isEmpty());
    for (const QPoint &stop : points(comes))
        QVERIFY2(!before.contains(stop), qPrintable(names({stop})));
    if (change == QLatin1String("dialog")) {
        cell->userClick(1, 13, 1);
        QVERIFY(formatDialog(b,
            [](CellPropertyDlg *dialog) { dialog->borderBox()->setCurrentIndex(dialog->borderBox()->findData(2)); }));
    } else if (change == QLatin1String("unmerge")) {
        cell->userClick(2, 9, 1);
        b.edit->editAction(QStringLiteral("拆分"))->trigger();
    } else {
        key(ocx, Qt::Key_Y, Qt::ControlModifier);
    }
    QCoreApplication::processEvents();
    QList<QPoint> expected;
    const YDKCllWidget *controller = b.container->getTabInfoList().at(b.container->getCurrentIndex()).cllWidget;
    for (const QPoint &p : controller->userCells(0).value_or(QPolygon()))
        expected << p;
    std::sort(expected.begin(), expected.end(), readingOrder);
    for (const QPoint &stop : points(comes))
        QVERIFY2(expected.contains(stop), qPrintable(names({stop})));
    QCOMPARE(names(tabRound(ocx, 0)), names(expected));
    closeCurrent(b, true);
    ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    QCOMPARE(names(tabRound(ocx, 0)), names(expected));
}

void tst_FormTexts::userCellsTakeNoMarkOfTheForm_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("comes"); // the stops the change brings, beside the old ones moved
    QTest::newRow("a label pasted into a blank") << "paste" << QString();
    // The row below 施工部位 repeats its lines: a blank row of the form.
    QTest::newRow("插入行 below a label") << "row"
                                          << "(1,10) (2,10) (3,10) (4,10) (5,10) (6,10) (7,10) (8,10)";
    // Labels and blanks locked together in the dialog, then 解锁: from a blank and from a label.
    QTest::newRow("the format dialog's lock from a blank, then 解锁") << "dialog blank" << QString();
    QTest::newRow("the format dialog's lock from a label, then 解锁") << "dialog label" << QString();
}

// A blank of the form stays the user's, and a label the form's, whatever a paste, a new row or
// the format dialog does to their places: Tab stops where it did, now and at the next opening.
void tst_FormTexts::userCellsTakeNoMarkOfTheForm()
{
    QFETCH(QString, change);
    QFETCH(QString, comes);
    Bench b;
    b.makeEdit();
    QVERIFY(writeEditCopy(b, QStringLiteral("demo-tpl-08.ydk")));
    QAxWidget *ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    CellControl *cell = cellOf(ocx);
    const QList<QPoint> before = tabRound(ocx, 0);
    QVERIFY(before.contains(QPoint(2, 9)));
    QList<QPoint> expected = points(comes);
    for (const QPoint &p : before)
        expected << (change == QLatin1String("row") && p.y() >= 10 ? p + QPoint(0, 1) : p);
    std::sort(expected.begin(), expected.end(), readingOrder);
    ShownMessages shown;
    if (change == QLatin1String("paste")) {
        cell->userClick(1, 9, 1);
        key(ocx, Qt::Key_C, Qt::ControlModifier);
        cell->userClick(2, 9, 1);
        key(ocx, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 2, 9, 0).toString(), QStringLiteral("施工部位"));
    } else if (change == QLatin1String("row")) {
        cell->userClick(1, 10, 1);
        b.edit->editAction(QStringLiteral("插入行"))->trigger();
        QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", 1, 11, 0).toString(), QStringLiteral("生产情况记录"));
    } else {
        // Rows 9 to 12 hold labels at their left and blanks beside them.
        const bool fromLabel = change == QLatin1String("dialog label");
        const QPoint first(fromLabel ? 1 : 2, 9);
        cell->userSelect(first.x(), first.y(), 8, 12);
        QCOMPARE(active(ocx), first);
        QVERIFY(formatDialog(b, [](CellPropertyDlg *dialog) { dialog->lockBox()->setChecked(true); }));
        QVERIFY(!tabRound(ocx, 0).contains(QPoint(2, 9)));
        cell->userSelect(first.x(), first.y(), 8, 12);
        pressLock(b);
        QCOMPARE(ocx->dynamicCall("GetCellInput(int, int, int)", 2, 9, 0).toInt() & 5, 1);
    }
    QCoreApplication::processEvents();
    QCOMPARE(names(tabRound(ocx, 0)), names(expected));
    closeCurrent(b, true);
    ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    QCOMPARE(names(tabRound(ocx, 0)), names(expected));
}

void tst_FormTexts::lockedFormTextRefusesWhatALockRefuses_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("特殊字符") << "character";
    QTest::newRow("标记") << "mark";
    QTest::newRow("单元格格式") << "dialog";
}

// A label of the form that the user locked is locked for every command that asks a cell's lock,
// though its place carries the form's mark beside the lock; an open blank takes the command.
void tst_FormTexts::lockedFormTextRefusesWhatALockRefuses()
{
    QFETCH(QString, command);
    Bench b;
    b.makeEdit();
    QVERIFY(writeEditCopy(b, QStringLiteral("demo-tpl-08.ydk")));
    QVERIFY(QDir(b.dir.path()).mkpath(QStringLiteral("Icons")));
    QVERIFY(QFile::copy(QStringLiteral(YDK_MARK_PICTURE), b.dir.filePath(QStringLiteral("Icons/markTriangle.gif"))));
    QAxWidget *ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    CellControl *cell = cellOf(ocx);
    const QPoint label(1, 9), blank(2, 9);
    cell->userClick(label.x(), label.y(), 1);
    pressLock(b);
    QCOMPARE(cell->workbook().sheets.first().cell(label.x(), label.y()).format.input, 5 | 8);
    ShownMessages shown;
    for (const QPoint &at : {label, blank}) {
        const bool open = at == blank;
        const QString text = ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString();
        cell->userClick(at.x(), at.y(), 1);
        if (command == QLatin1String("character")) {
            b.edit->insertSpeChar(QStringLiteral("①"));
        } else if (command == QLatin1String("mark")) {
            b.edit->insertMark(5); // 三角
        } else {
            QCOMPARE(formatDialog(b, [](CellPropertyDlg *dialog) { dialog->boldBox()->setChecked(true); }), open);
        }
        QCoreApplication::processEvents();
        const QString now = ocx->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), 0).toString();
        const Cell &held = cell->workbook().sheets.first().cell(at.x(), at.y());
        if (command == QLatin1String("character"))
            QCOMPARE(now, open ? text + QStringLiteral("①") : text);
        else if (command == QLatin1String("mark"))
            QCOMPARE(held.picture >= 0, open);
        else
            QCOMPARE(bool(held.format.fontStyle & 2), open);
    }
    QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", label.x(), label.y(), 0).toString(),
        QStringLiteral("施工部位"));
    QCOMPARE(cell->workbook().sheets.first().cell(label.x(), label.y()).format.input, 5 | 8);
}

void tst_FormTexts::typedValueStaysTheUsersWithoutConfiguration_data()
{
    QTest::addColumn<bool>("locked"); // the form's texts locked
    QTest::newRow("texts open") << false;
    QTest::newRow("texts locked") << true;
}

// A table without a configuration to note its marks in is marked at every opening until one of
// its texts carries the mark, locked or not: a value typed into a blank since is the user's.
void tst_FormTexts::typedValueStaysTheUsersWithoutConfiguration()
{
    QFETCH(bool, locked);
    Bench b;
    b.makeEdit();
    QByteArray document, config;
    CellWorkbook book;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-08.ydk"), document, config));
    QVERIFY(CellDocument::load(document, &book));
    CellSheet &sheet = book.sheets.first();
    for (int r = 1; r <= sheet.rows; ++r) {
        for (int c = 1; c <= sheet.cols; ++c) {
            if (locked && !sheet.cell(c, r).text.isEmpty())
                sheet.cell(c, r).format.input = 5;
        }
    }
    QVERIFY(writeTableFile(CellDocument::save(book), QByteArray(), b.project->editPath() + QStringLiteral("t.ydk")));
    QAxWidget *ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    const QList<QPoint> stops = tabRound(ocx, 0);
    const QPoint site(2, 9);
    QVERIFY(stops.contains(site));
    {
        ShownMessages shown;
        cellOf(ocx)->userEdit(site.x(), site.y(), QStringLiteral("三层顶板"));
    }
    QCOMPARE(names(tabRound(ocx, 0)), names(stops));
    closeCurrent(b, true);
    for (int again = 0; again < 2; ++again) {
        ocx = openShown(b, QStringLiteral("t"));
        QVERIFY(ocx);
        QCOMPARE(ocx->dynamicCall("GetCellString(int, int, int)", site.x(), site.y(), 0).toString(),
            QStringLiteral("三层顶板"));
        QCOMPARE(names(tabRound(ocx, 0)), names(stops));
        closeCurrent(b, true);
    }
}

// 套打 saves a tab only when it changed: a table just opened for the first time, which the opening
// marked, is neither written nor queued for the service.
void tst_FormTexts::nestPrintAfterFirstOpeningWritesNothing()
{
    Bench b;
    b.makeEdit();
    const QString path = b.project->editPath() + QStringLiteral("t.ydk");
    QVERIFY(!writeTemplateCopy(kTemplates + QStringLiteral("/demo-tpl-06.ydk"), path).isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QAxWidget *ocx = openShown(b, QStringLiteral("t"));
    QVERIFY(ocx);
    QCOMPARE(b.container->saveTabIfChanged(b.container->getCurrentIndex()), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QCOMPARE(QDir(b.project->cacheFolderFor(path)).entryList(QDir::Files), QStringList());
    // A value typed is saved.
    {
        ShownMessages shown;
        cellOf(ocx)->userEdit(2, 24, QStringLiteral("三层"));
    }
    QCOMPARE(b.container->saveTabIfChanged(b.container->getCurrentIndex()), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != before);
}

QTEST_MAIN(tst_FormTexts)
#include "tst_formtexts.moc"
