// What another program's text may not do to a form: change a part of a block around a locked
// cell, write entries over a listing's footer, put words into a number, lose the line breaks of
// a text, or leave a company taken back with Ctrl+Z among the project's units.
#include "tst_journeyclipboard.h"

#include <QPlainTextEdit>

namespace {

const QString kRequestFormTemplate = QStringLiteral("demo-tpl-05");
const QString kDisclosureTemplate = QStringLiteral("demo-tpl-07");

// Lines of a disclosure text, numbered from first.
QString numberedLines(int first, int count)
{
    QStringList lines;
    for (int k = first; k < first + count; ++k)
        lines << QStringLiteral("第%1行 钢筋间距允许偏差±10/±5/±3").arg(k, 4, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

// Double-clicks the cell, selects the editor's whole text with Ctrl+A, pastes the clipboard
// into it with Ctrl+V and leaves with Tab, as a person replaces a long text.
bool replaceInEditor(QAxWidget *control, QPoint cell)
{
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    if (!clickCell(control, cell))
        return false;
    QWindow *window = view->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {},
        window->mapFromGlobal(view->mapToGlobal(view->cellRect(cell.x(), cell.y()).center())));
    if (!QTest::qWaitFor([&] { return view->editor()->isVisible() && view->editor()->hasFocus(); }, 10000))
        return false;
    return pressKey(Qt::Key_A, Qt::ControlModifier) && pressKey(Qt::Key_V, Qt::ControlModifier) && pressKey(Qt::Key_Tab)
        && QTest::qWaitFor([&] { return !view->editor()->isVisible(); }, 10000);
}

} // namespace

// A block of 22 entries pasted from the first entry's 序号 into the catalogue of 20 entry rows
// would write its last two over the footer (部位, 整理人) and below the form: refused whole, and
// said.
void tst_JourneyClipboard::blockPastTheEntryRowsIsRefused()
{
    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY2(catalog, "the catalogue does not open");
    // A table just opened may not be laid out in its tab yet on a busy machine.
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(catalog->controlObject())->view());
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible() && view->cellRect(2, 6).width() > 20, 10000);
    QCOMPARE(text(catalog, 1, 24), QStringLiteral("部位"));
    auto entries = [](int count) {
        QString clip;
        for (int k = 1; k <= count; ++k)
            clip += QStringLiteral("%1\t资料%1\t编制人%1\t2026-01-%2\tZL-%1\t备注%1\r\n").arg(k).arg(k % 28 + 1);
        return clip;
    };
    QVERIFY(copyInAnotherProgram(entries(22)));
    const CellTexts before = shownCells(catalog);
    {
        ExpectedBoxes refusal({QStringLiteral("没有粘贴")});
        // Another cell first: a click where the last one was would be a double click.
        QVERIFY(clickCell(catalog, {2, 6}));
        QVERIFY(clickCell(catalog, {1, 4}));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QTRY_COMPARE_WITH_TIMEOUT(refusal.answered.size(), 1, 10000);
        QVERIFY2(refusal.answered.first().contains(QStringLiteral("22行")), qPrintable(refusal.answered.first()));
    }
    QVERIFY2(shownCells(catalog) == before, qPrintable(differences(shownCells(catalog), before)));

    QVERIFY(closeCurrentTab(m_world.window()));
}

// A word pasted into the lot's capacity is refused with what typing it says ("只能输入数字"),
// and no cell of the form changes.
void tst_JourneyClipboard::textIntoCapacityIsRefused()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const QPoint capacity(14, 4);
    // A capacity the counts follow: the refused word must not take it away.
    QCOMPARE(typeKeysIntoCell(lot, capacity, QStringLiteral("37")), QStringLiteral("37t"));
    const CellTexts before = shownCells(lot);
    QVERIFY(copyInAnotherProgram(QStringLiteral("三十七")));
    {
        ExpectedBoxes refusal({QStringLiteral("只能输入数字")});
        QVERIFY(clickCell(lot, capacity));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QTRY_COMPARE_WITH_TIMEOUT(refusal.answered.size(), 1, 10000);
        // What typing a word there says.
        QVERIFY2(
            refusal.answered.first().contains(QStringLiteral("只能输入数字")), qPrintable(refusal.answered.first()));
    }
    QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QVERIFY(closeCurrentTab(m_world.window()));
}

// A 2 × 2 block another program copied, numbers over words, pasted on the measured rows 10 and
// 11: no value lands, not even the numbers a measured cell takes, and one box names each word,
// its cell and why; the same at the second try.
void tst_JourneyClipboard::wordsIntoMeasuredCellsRefuseTheWholeBlock()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const CellTexts before = shownCells(lot);
    QVERIFY(copyInAnotherProgram(QStringLiteral("7.5\t8\r\n左侧\t右侧\r\n")));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ExpectedBoxes refusal({QStringLiteral("没有粘贴")});
        // Another cell first: a click where the last one was would be a double click.
        QVERIFY(clickCell(lot, {9, 12}));
        QVERIFY(clickCell(lot, {7, 10}));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QTRY_COMPARE_WITH_TIMEOUT(refusal.answered.size(), 1, 10000);
        const QString said = refusal.answered.first();
        for (const QString &line : {QStringLiteral("“左侧”不能粘贴到第11行第7列：只能输入数字。"),
                 QStringLiteral("“右侧”不能粘贴到第11行第8列：只能输入数字。")})
            QVERIFY2(said.contains(line), qPrintable(QStringLiteral("attempt %1: %2").arg(attempt).arg(said)));
        QVERIFY2(!said.contains(QStringLiteral("7.5")), qPrintable(said));
        QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
    }
    QVERIFY(closeCurrentTab(m_world.window()));
}

// 交底内容 holding 1,000 short lines, replaced in the editor (double click, Ctrl+A, Ctrl+V,
// Tab) by 20 lines another program copied: the cell holds the 20 lines, each break kept, and
// paper prints them line by line.
void tst_JourneyClipboard::shorterTextKeepsItsLineBreaks()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *disclosure = openTable(window, kDisclosureTemplate);
    QVERIFY2(disclosure, "the disclosure does not open");
    const QPoint content(1, 7);
    QVERIFY(copyInAnotherProgram(numberedLines(1, 1000)));
    QVERIFY(replaceInEditor(disclosure, content));
    QCOMPARE(text(disclosure, content.x(), content.y()).count(QStringLiteral("\r\n")), 999);

    const QString twenty = numberedLines(2001, 20);
    QVERIFY(copyInAnotherProgram(twenty));
    QVERIFY(replaceInEditor(disclosure, content));
    QString expected = twenty;
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QCOMPARE(text(disclosure, content.x(), content.y()), expected);

    const QString folder = m_world.pdfFolder();
    const QStringList printed = printedPdfs(folder, [&] { return clickAction(window, QStringLiteral("打印")); });
    QVERIFY(!printed.isEmpty());
    // Each line begins a printed line: pdftotext's lines, not the journeys' whitespace-free text.
    QString paper;
    for (const QString &name : printed) {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QDir(folder).filePath(name),
                QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(30000));
        paper += QString::fromUtf8(reader.readAllStandardOutput());
    }
    for (int k = 2001; k <= 2020; ++k) {
        const QString line = QStringLiteral("\n第%1行").arg(k);
        QVERIFY2(paper.contains(line), qPrintable(line + " does not begin a line:\n" + paper));
    }
    QVERIFY(closeCurrentTab(window));
}

// A company pasted into 施工单位 becomes one of the project's units, as a typed one does; taken
// back with Ctrl+Z it is none any more (nor offered again once the table opens anew), and Ctrl+Y
// makes it one again.
void tst_JourneyClipboard::pastedUnitTakenBackIsNoUnit()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const QPoint company(3, 4);
    const QString pasted = QStringLiteral("旅程撤销建工集团");
    const QString earlier = text(lot, company.x(), company.y());
    auto units = [window] { return window->currentProject()->projectData()->projectDetails().constructionCompany; };
    QVERIFY(!units().contains(pasted));
    QVERIFY(copyInAnotherProgram(pasted));
    QVERIFY(clickCell(lot, company));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, company.x(), company.y()), pasted);
    QVERIFY2(units().contains(pasted), qPrintable(units().join('|')));

    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE_WITH_TIMEOUT(text(lot, company.x(), company.y()), earlier, 10000);
    QVERIFY2(!units().contains(pasted), qPrintable(units().join('|')));
    QVERIFY(closeCurrentTab(window));
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(!dropItems(lot, company).contains(pasted), qPrintable(dropItems(lot, company).join('|')));

    // Typed again and kept: a unit again.
    QVERIFY(copyInAnotherProgram(pasted));
    QVERIFY(clickCell(lot, company));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QTRY_COMPARE_WITH_TIMEOUT(text(lot, company.x(), company.y()), pasted, 10000);
    QVERIFY2(units().contains(pasted), qPrintable(units().join('|')));
    QCOMPARE(units().count(pasted), 1);
    QVERIFY(closeCurrentTab(window));
}
