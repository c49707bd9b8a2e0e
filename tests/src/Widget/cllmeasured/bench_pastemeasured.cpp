// A block of 5,000 rows × 5 columns pasted from another program's text into the inspection-lot
// form (its sheet grown to hold the block), once over the measured rows (marks checked, rows
// recounted) and once over plain cells below them, alternately, each undone before the next.
// The measured paste should cost at most 1.5 times the plain one. Then a 1,000-row block pasted
// into a listing whose rows get running numbers, against the same sheet without them.
// Run: build/bin/bench_pastemeasured [--rounds N] (10 rounds by default).
#include "BenchTiming.h"
#include "CellControl.h"
#include "CellDocument.h"
#include "CllTestTable.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QClipboard>
#include <QTextStream>

using namespace clltest;

namespace {

constexpr int kBlockRows = 5000, kBlockCols = 5;

QString blockText()
{
    QString text;
    for (int r = 0; r < kBlockRows; ++r) {
        for (int c = 0; c < kBlockCols; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            // Values inside and outside the tolerances of the form's rows.
            text += QString::number((r * 7 + c * 3) % 41 - 20);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool openForm(Table &t)
{
    QByteArray document, configBytes;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, configBytes))
        return false;
    CellWorkbook book;
    if (!CellDocument::load(document, &book))
        return false;
    CellSheet &sheet = book.sheets[0];
    sheet.insertRows(sheet.rows + 1, kBlockRows + 40, false);
    t = openTable(book, configBytes);
    t.control->dynamicCall("EnableUndo(int)", 1);
    return t.controller != nullptr;
}

// A listing of rows with running numbers in column 1, none numbered yet; without serial
// records the same sheet is plain.
constexpr int kListRows = 1000;

Table openListing(bool numbered)
{
    QString records;
    if (numbered) {
        for (int r = 1; r <= kListRows; ++r)
            records += QStringLiteral("<SerialNumAct y=\"1\" x=\"%1\" sheet=\"0\"/>").arg(r);
    }
    Table t = openTable(workbook(kListRows + 10, 4, 1),
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><SerialNum>") + records
            + QStringLiteral("</SerialNum></config>\n"))
            .toUtf8());
    t.control->dynamicCall("EnableUndo(int)", 1);
    return t;
}

QString listText()
{
    QString text;
    for (int r = 0; r < kListRows; ++r)
        text += QStringLiteral("item %1\r\n").arg(r);
    return text;
}

// Clicks the cell and pastes there with Ctrl+V's road.
void pasteAt(Table &t, int column, int row)
{
    t.cell()->userClick(column, row, 1);
    t.cell()->userPaste();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CellControl::registerControl();
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--rounds"));
    const int rounds = at > 0 ? args.value(at + 1).toInt() : 10;

    Table t;
    if (!openForm(t)) {
        qCritical("the inspection-lot form does not open");
        return 1;
    }
    QApplication::clipboard()->setText(blockText());
    // The whole block lands, its last cell too.
    int changes = 0;
    QObject::connect(t.control.get(), &QAxWidget::ChangeCell, [&] { ++changes; });
    pasteAt(t, 7, 40);
    const QString last = QString::number(((kBlockRows - 1) * 7 + (kBlockCols - 1) * 3) % 41 - 20);
    if (t.text(7 + kBlockCols - 1, 40 + kBlockRows - 1) != last) {
        qCritical("the block did not land whole");
        return 1;
    }
    t.cell()->userUndo();
    QTextStream(stdout) << changes << " cells changed by one paste\n";
    // The measured rows are 10 to 19, their values in columns 7 to 14; row 40 on is plain.
    const auto [measured, plain] = measureAlternately([&] { pasteAt(t, 7, 10); }, [&] { pasteAt(t, 7, 40); }, rounds,
        [&] {
            t.cell()->userUndo();
            t.cell()->userUndo();
            QCoreApplication::processEvents();
        });
    QTextStream out(stdout);
    out << QStringLiteral("5000 x 5 into measured rows: median %1 ms (processor %2 ms), best %3 ms\n")
               .arg(measured.median, 0, 'f', 1)
               .arg(measured.cpuMedian, 0, 'f', 1)
               .arg(measured.best, 0, 'f', 1);
    out << QStringLiteral("5000 x 5 into plain cells:    median %1 ms (processor %2 ms), best %3 ms\n")
               .arg(plain.median, 0, 'f', 1)
               .arg(plain.cpuMedian, 0, 'f', 1)
               .arg(plain.best, 0, 'f', 1);
    out << QStringLiteral("measured / plain (processor): %1\n").arg(measured.cpuMedian / plain.cpuMedian, 0, 'f', 2);

    // Each pasted row of a listing is numbered as typing it would number it.
    Table numbered = openListing(true), unnumbered = openListing(false);
    QApplication::clipboard()->setText(listText());
    pasteAt(numbered, 2, 1);
    if (numbered.text(1, kListRows) != QString::number(kListRows)) {
        qCritical("the pasted rows were not numbered");
        return 1;
    }
    numbered.cell()->userUndo();
    const auto [serial, bare]
        = measureAlternately([&] { pasteAt(numbered, 2, 1); }, [&] { pasteAt(unnumbered, 2, 1); }, rounds,
            [&] {
                numbered.cell()->userUndo();
                unnumbered.cell()->userUndo();
                QCoreApplication::processEvents();
            });
    out << QStringLiteral("%1 rows into a listing's unnumbered rows: median %2 ms (processor %3 ms)\n")
               .arg(kListRows)
               .arg(serial.median, 0, 'f', 1)
               .arg(serial.cpuMedian, 0, 'f', 1);
    out << QStringLiteral("%1 rows into the same sheet without numbers: median %2 ms (processor %3 ms)\n")
               .arg(kListRows)
               .arg(bare.median, 0, 'f', 1)
               .arg(bare.cpuMedian, 0, 'f', 1);
    return 0;
}
