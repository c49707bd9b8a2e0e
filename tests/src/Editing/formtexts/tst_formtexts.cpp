// What makes a cell the form's own is decided once for a table and kept through every edit, copy
// and reopening: on every demo template, after locking and unlocking, a slash on and off, a page
// inserted before, a copy of the table, undo and redo, and on a table whose texts were all locked
// when it was first opened, Tab stops on the same cells as before the edit at the next two
// openings, never on a label of the form, and a value the user typed into a blank stays a stop.
#include "CellView.h"
#include "CllTestTable.h"
#include "EditBench.h"
#include "TemplateCopy.h"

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

} // namespace

class tst_FormTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stopsStayThroughEdits_data();
    void stopsStayThroughEdits();
    void nestPrintAfterFirstOpeningWritesNothing();

private:
    // Opens the table file id of the bench's project in a shown tab.
    QAxWidget *openShown(Bench &b, const QString &id);
    void closeCurrent(Bench &b, bool save);
};

void tst_FormTexts::initTestCase()
{
    QVERIFY(templateFiles().size() >= 9);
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
