// Tab as a user presses it on a shown table that the table container opened with its
// controller: a ruled sheet of 5,000 rows × 30 columns (every cell ruled, texts in some), the
// demo inspection-lot template, and that template grown by 5,000 ruled rows. Each round opens
// the table anew, puts the active cell on its first cell and presses Tab 200 times on the view,
// the screen painted between presses as between a user's. Reports, per table, the first press
// after the opening, each press after it and the 200 presses together: the median and best wall
// time and the median processor time, one "case: <name> <value> <unit>" line each. Then, per
// table, the press right after a change of what a cell is (a far cell locked or opened between
// presses), and on the lot tables the press that lands on 检验批部位 again (its list of places set
// each time) and the press that leaves it.
// Run: build/bin/bench_tabpress [--rounds N] (one round by default, as scripts/bench-compare
// repeats whole runs). Under valgrind one round of 20 presses a table, 5 presses after a change
// and 5 landings, each run's instructions counted by callgrind as a dump of its own.
// Last, the press that crosses a long stretch of locked rows right after a change: the lot
// template over 3,000 locked rows (a far cell locked anew before each press) and over 20,000 (a
// row inserted before each), ruled and bare, and over as many open rows without lines; under
// valgrind each press is a dump of its own.
// Then the press from one blank to the next over 1,000 locked ruled rows of the lot template grown
// by 20,000 such rows with one blank every 1,000: the first press that comes to those rows after
// the opening (each sample a table opened anew), and the first after a far cell's lock is written
// anew; under valgrind each press is a dump of its own.
#include "BenchTiming.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "ProgramFolder.h"
#include "QAxWidget.h"
#include "RuledSheet.h"
#include "YDKCllWidget.h"
#include "YDKExcelWidget.h"
#include "YDKProject.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

constexpr int kPresses = 200;
// Under callgrind a press costs a hundred times its time: fewer show the same.
constexpr int kCountedPresses = 20;
// Presses after a change, and landings on 检验批部位 with the press leaving it.
constexpr int kRepeats = 50;
constexpr int kCountedRepeats = 5;

struct BenchTable
{
    QString name;
    QByteArray document;
    QByteArray config;
    QPoint place; // 检验批部位, where the table has one
    int firstBlank = 0; // the first row of the grown ones with a blank, 0 without
    int blankEvery = 0;
};

constexpr int kBlankColumn = 2;

// The template with rows more at the end of its first sheet, each cell ruled round as a form's
// blank (or bare) and open (or locked); the configuration's cells stay where they were.
bool grown(BenchTable &table, int rows, bool ruled = true, bool locked = false, int blankEvery = 0)
{
    CellWorkbook book;
    if (!CellDocument::load(table.document, &book) || book.sheets.isEmpty())
        return false;
    CellSheet &sheet = book.sheets[0];
    const int from = sheet.rows + 1;
    sheet.insertRows(from, rows, true);
    if (locked) {
        for (int r = from; r < from + rows; ++r) {
            for (int c = 1; c <= sheet.cols; ++c)
                sheet.cell(c, r).format.setInputMode(5);
        }
    }
    // The new rows' lines as the row above had them, then each ruled round, or none.
    const CellBorder thin = ruled ? CellBorder {2, -1} : CellBorder {};
    for (int r = from; r < from + rows; ++r) {
        for (int c = 1; c <= sheet.cols; ++c) {
            sheet.setEdge(CellSheet::Horizontal, c, r, thin);
            sheet.setEdge(CellSheet::Vertical, c, r, thin);
        }
        sheet.setEdge(CellSheet::Vertical, sheet.cols + 1, r, thin);
    }
    for (int c = 1; c <= sheet.cols; ++c) {
        if (!ruled)
            sheet.setEdge(CellSheet::Horizontal, c, from, CellBorder {2, -1});
        sheet.setEdge(CellSheet::Horizontal, c, sheet.rows + 1, thin);
    }
    // An open cell among the locked ones every blankEvery rows, the last of each such stretch.
    if (blankEvery > 0) {
        table.firstBlank = from + blankEvery - 1;
        table.blankEvery = blankEvery;
        for (int r = table.firstBlank; r < from + rows; r += blankEvery)
            sheet.cell(kBlankColumn, r).format.setInputMode(0);
    }
    table.document = CellDocument::save(book);
    return true;
}

class Bench
{
public:
    explicit Bench(QTextStream &out)
        : m_out(out)
    {
        m_info.userId = QStringLiteral("bench");
        m_info.proId = QStringLiteral("bench");
    }

    bool run(const BenchTable &table, int rounds)
    {
        Samples first, later, all, after, landing, leaving;
        const int presses = underValgrind() ? kCountedPresses : kPresses;
        const int repeats = underValgrind() ? kCountedRepeats : kRepeats;
        int moves = 0, landed = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!open(table))
                return false;
            auto pressAll = [&] {
                for (int k = 0; k < presses; ++k) {
                    const QPoint before = active();
                    (k == 0 ? first : later).take([&] { pressTab(); });
                    moves += active() != before ? 1 : 0;
                }
            };
            const bool counted = round == 0 && underValgrind();
            if (counted)
                countInstructions(QStringLiteral("tab.%1.presses%2").arg(table.name).arg(presses), pressAll);
            else
                all.take(pressAll);
            // The press after a change of what a cell is: the sheet's last cell locked and opened
            // in turn, far from where Tab goes.
            const int sheet = m_ocx->dynamicCall("GetCurSheet()").toInt();
            const int rows = m_ocx->dynamicCall("GetRows(int)", sheet).toInt() - 1;
            const int cols = m_ocx->dynamicCall("GetCols(int)", sheet).toInt() - 1;
            auto afterShape = [&] {
                for (int k = 0; k < repeats; ++k) {
                    m_ocx->dynamicCall("SetCellInput(int, int, int, int)", cols, rows, sheet, k % 2 == 0 ? 5 : 0);
                    // What the change leaves pending (its undo step's end, the repaint) is not the press's.
                    QCoreApplication::processEvents();
                    counted ? pressTab() : after.take([&] { pressTab(); });
                }
            };
            if (counted)
                countInstructions(QStringLiteral("tab.%1.aftershape%2").arg(table.name).arg(repeats), afterShape);
            else
                afterShape();
            // Tab onto 检验批部位 from the stop before it and Shift+Tab back, again and again: the
            // first landing gives the cell its list of places, the others set the same list.
            if (!table.place.isNull()) {
                // Far down the sheet by now: moved to, not clicked.
                m_ocx->dynamicCall("MoveToCell(int, int)", table.place.x(), table.place.y());
                QCoreApplication::processEvents();
                pressTab(true);
                pressTab();
                pressTab(true);
                auto landings = [&] {
                    for (int k = 0; k < repeats; ++k) {
                        counted ? pressTab() : landing.take([&] { pressTab(); });
                        landed += active() == table.place ? 1 : 0;
                        counted ? pressTab(true) : leaving.take([&] { pressTab(true); });
                    }
                };
                if (counted)
                    countInstructions(QStringLiteral("tab.%1.landings%2").arg(table.name).arg(repeats), landings);
                else
                    landings();
            }
            close();
        }
        // A Tab that moves nowhere measures nothing: say so beside the figures.
        m_out << table.name << ": the active cell moved on " << moves << " of " << presses * rounds << " presses\n";
        if (!table.place.isNull())
            m_out << table.name << QStringLiteral(": landed on 检验批部位 ") << landed << " of " << repeats * rounds
                  << " times\n";
        m_out.flush();
        if (underValgrind())
            return true;
        printCase(m_out, QStringLiteral("tab.%1.first").arg(table.name), first.timing());
        printCase(m_out, QStringLiteral("tab.%1.press").arg(table.name), later.timing());
        printCase(m_out, QStringLiteral("tab.%1.presses200").arg(table.name), all.timing());
        printCase(m_out, QStringLiteral("tab.%1.aftershape").arg(table.name), after.timing());
        if (!table.place.isNull()) {
            printCase(m_out, QStringLiteral("tab.%1.landing").arg(table.name), landing.timing());
            printCase(m_out, QStringLiteral("tab.%1.leaving").arg(table.name), leaving.timing());
        }
        return true;
    }

    // Presses Tab from the form's last stop over the rows without stops below it round to its
    // first stop, each press the first after a change: a far cell's lock written anew (both
    // modes lock it) or a row inserted among them.
    bool cross(const BenchTable &table, bool insertRow, int rounds)
    {
        Samples crossing;
        const int repeats = underValgrind() ? kCountedRepeats : kRepeats;
        int moved = 0;
        const QString name = QStringLiteral("tab.%1.crossing").arg(table.name);
        for (int round = 0; round < rounds; ++round) {
            if (!open(table))
                return false;
            pressTab(true);
            const QPoint last = active();
            const int sheet = m_ocx->dynamicCall("GetCurSheet()").toInt();
            for (int k = 0; k < repeats; ++k) {
                const int rows = m_ocx->dynamicCall("GetRows(int)", sheet).toInt() - 1;
                const int cols = m_ocx->dynamicCall("GetCols(int)", sheet).toInt() - 1;
                if (insertRow)
                    m_ocx->dynamicCall("InsertRow2(int, int, int, int)", rows - 10, 1, sheet, 2);
                else
                    m_ocx->dynamicCall("SetCellInput(int, int, int, int)", cols, rows, sheet, k % 2 == 0 ? 7 : 5);
                m_ocx->dynamicCall("MoveToCell(int, int)", last.x(), last.y());
                QCoreApplication::processEvents();
                if (underValgrind())
                    countInstructions(name, [&] { pressTab(); });
                else
                    crossing.take([&] { pressTab(); });
                moved += active() != last && active().y() < last.y() ? 1 : 0;
            }
            close();
        }
        m_out << table.name << ": crossed the rows on " << moved << " of " << repeats * rounds << " presses\n";
        m_out.flush();
        if (!underValgrind())
            printCase(m_out, name, crossing.timing());
        return true;
    }

    // Presses Tab on a blank whose next blank lies table.blankEvery rows on, over locked rows: the
    // first press there after the opening (a table opened anew for each), and the first after a
    // far cell's lock is written anew (both modes lock it), from each blank in turn.
    bool across(const BenchTable &table, int rounds)
    {
        Samples opened, locked;
        const int opens = underValgrind() ? kCountedRepeats : 10;
        const int repeats = underValgrind() ? kCountedRepeats : kRepeats;
        int landed = 0;
        auto pressFrom = [&](int row, Samples &samples, const QString &name) {
            m_ocx->dynamicCall("MoveToCell(int, int)", kBlankColumn, row);
            QCoreApplication::processEvents();
            if (underValgrind())
                countInstructions(name, [&] { pressTab(); });
            else
                samples.take([&] { pressTab(); });
            landed += active() == QPoint(kBlankColumn, row + table.blankEvery) ? 1 : 0;
        };
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < opens; ++k) {
                if (!open(table))
                    return false;
                pressFrom(table.firstBlank, opened, QStringLiteral("tab.%1.across").arg(table.name));
                close();
            }
            if (!open(table))
                return false;
            const int sheet = m_ocx->dynamicCall("GetCurSheet()").toInt();
            const int rows = m_ocx->dynamicCall("GetRows(int)", sheet).toInt() - 1;
            const int cols = m_ocx->dynamicCall("GetCols(int)", sheet).toInt() - 1;
            for (int k = 0; k < repeats; ++k) {
                m_ocx->dynamicCall("SetCellInput(int, int, int, int)", cols, rows, sheet, k % 2 == 0 ? 7 : 5);
                const int row = table.firstBlank + (k % 10) * table.blankEvery;
                pressFrom(row, locked, QStringLiteral("tab.%1.acrossafterlock").arg(table.name));
            }
            close();
        }
        m_out << table.name << ": landed on the next blank on " << landed << " of " << (opens + repeats) * rounds
              << " presses\n";
        m_out.flush();
        if (!underValgrind()) {
            printCase(m_out, QStringLiteral("tab.%1.across").arg(table.name), opened.timing());
            printCase(m_out, QStringLiteral("tab.%1.acrossafterlock").arg(table.name), locked.timing());
        }
        return true;
    }

private:
    // Opens the table as the container does, shows it and puts the active cell on (1, 1).
    bool open(const BenchTable &table)
    {
        m_ocx = std::make_unique<QAxWidget>();
        m_controller = std::make_unique<YDKCllWidget>(
            &m_project, QStringLiteral("bench"), m_ocx.get(), table.config, QStringLiteral("bench"));
        m_container.loadOcx(m_ocx.get(), false, m_controller.get(), table.document, false);
        m_ocx->resize(1400, 1000);
        m_ocx->show();
        if (!QTest::qWaitForWindowExposed(m_ocx.get(), 10000)) {
            m_out << table.name << ": the table was never shown\n";
            return false;
        }
        QApplication::setActiveWindow(m_ocx.get());
        m_view = static_cast<CellView *>(static_cast<CellControl *>(m_ocx->controlObject())->view());
        m_view->setFocus();
        QTest::mouseClick(m_view, Qt::LeftButton, {}, m_view->cellRect(1, 1).center());
        QCoreApplication::processEvents();
        return true;
    }

    void close()
    {
        m_view = nullptr;
        m_controller.reset();
        m_ocx.reset();
    }

    // One press where a user's goes (an open editor has the focus), then what the press leaves
    // pending, the screen's paint among it.
    void pressTab(bool back = false)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(
            focus ? focus : m_view, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }

    QPoint active() const
    {
        return QPoint(m_ocx->dynamicCall("GetCurrentCol()").toInt(), m_ocx->dynamicCall("GetCurrentRow()").toInt());
    }

    QTextStream &m_out;
    YDKProjectInfo m_info;
    YDKProject m_project {m_info};
    YDKExcelWidget m_container {&m_project, nullptr};
    std::unique_ptr<QAxWidget> m_ocx;
    std::unique_ptr<YDKCllWidget> m_controller;
    CellView *m_view = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    prepareTableBenchmark(dir);

    QStringList args = app.arguments().mid(1);
    int rounds = 1;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--rounds"))
        rounds = std::max(1, args.at(1).toInt());
    if (underValgrind())
        rounds = 1;

    QList<BenchTable> tables;
    const RuledSheet ruled = buildRuledSheet(5000, 30);
    tables.append({QStringLiteral("ruled-5000x30"), ruled.document, ruled.config});
    BenchTable lot {QStringLiteral("lot"), {}, {}};
    const QString lotPath = QDir(QStringLiteral(YDK_TEMPLATE_DIR)).filePath(QStringLiteral("demo-tpl-01.ydk"));
    if (!readTableFile(lotPath, lot.document, lot.config)) {
        out << "cannot read " << lotPath << '\n';
        return 2;
    }
    lot.place = QPoint(14, 5);
    tables.append(lot);
    BenchTable longLot = lot;
    longLot.name = QStringLiteral("lot-plus5000");
    if (!grown(longLot, 5000)) {
        out << "cannot grow " << lotPath << '\n';
        return 2;
    }
    tables.append(longLot);

    Bench bench(out);
    for (const BenchTable &table : qAsConst(tables)) {
        if (!bench.run(table, rounds))
            return 2;
    }
    struct Crossing
    {
        const char *name;
        int rows;
        bool ruled, insertRow, locked;
    };
    // Open rows without lines are no stops either: blanks of no form.
    for (const Crossing &c :
        {Crossing {"locked3000-ruled", 3000, true, false, true}, Crossing {"locked3000-bare", 3000, false, false, true},
            Crossing {"locked20000-ruled", 20000, true, true, true},
            Crossing {"locked20000-bare", 20000, false, true, true},
            Crossing {"open3000-bare", 3000, false, false, false},
            Crossing {"open20000-bare", 20000, false, true, false}}) {
        BenchTable locked = lot;
        locked.name = QLatin1String(c.name);
        if (!grown(locked, c.rows, c.ruled, c.locked)) {
            out << "cannot grow " << lotPath << '\n';
            return 2;
        }
        if (!bench.cross(locked, c.insertRow, rounds))
            return 2;
    }
    BenchTable blanks = lot;
    blanks.name = QStringLiteral("locked20000-blank1000");
    if (!grown(blanks, 20000, true, true, 1000)) {
        out << "cannot grow " << lotPath << '\n';
        return 2;
    }
    if (!bench.across(blanks, rounds))
        return 2;
    return 0;
}
