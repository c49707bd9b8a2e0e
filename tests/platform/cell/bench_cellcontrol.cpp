// Timing of the calls table tabs make most: saving and loading a large workbook, reading cells
// one call at a time through dynamicCall, and pasting another program's text. Prints the best of
// several runs in milliseconds.
#include "CellControl.h"
#include "CellDocument.h"
#include "QAxWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// 10 sheets of 200 rows x 30 columns: texts, numbers, fonts, alignment, fills and borders.
CellWorkbook largeBook()
{
    CellWorkbook book;
    book.palette = {255, 14665873, 0xFFFFFF};
    book.sheets.clear();
    for (int s = 0; s < 10; ++s) {
        CellSheet sheet;
        sheet.resize(200, 30);
        sheet.label = QStringLiteral("第%1页").arg(s + 1);
        for (int r = 1; r <= 200; ++r) {
            for (int c = 1; c <= 30; ++c) {
                Cell &cell = sheet.cell(c, r);
                if ((r + c) % 3 == 0) {
                    cell.number = r * 0.25 + c;
                    cell.hasNumber = true;
                    cell.text = QString::number(cell.number);
                } else {
                    cell.text = QStringLiteral("检验批 %1-%2").arg(r).arg(c);
                }
                cell.format.font = c % 17;
                cell.format.fontSize = 9 + (r % 4) * 0.5;
                cell.format.align = (c % 2) ? 4 | 32 : 1 | 32;
                cell.format.backColor = r % 5 == 0 ? 1 : -1;
                cell.format.input = r % 7 == 0 ? 5 : 0;
                sheet.setEdge(CellSheet::Horizontal, c, r, {2, -1});
                sheet.setEdge(CellSheet::Vertical, c, r, {2, -1});
            }
        }
        for (int r = 1; r < 200; r += 20)
            sheet.merges.append({1, r, 3, r + 1});
        book.sheets.append(sheet);
    }
    return book;
}

template<typename F> double bestOf(int runs, F f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Processor time of a paste of clip at (2, 2) of a blank sheet of 6000 rows and 8 columns.
double pasteMs(const QString &clip)
{
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    auto *control = static_cast<CellControl *>(w.controlObject());
    CellWorkbook book;
    book.sheets[0].resize(6000, 8);
    QGuiApplication::clipboard()->setText(clip);
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        control->setWorkbook(book);
        control->userClick(2, 2, 1);
        const double start = cpuMs();
        control->userPaste();
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

// Rows of numbers and texts as a spreadsheet copies them.
QString pasteText(int rows, int cols)
{
    QString text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += c % 2 ? QStringLiteral("检验批 %1").arg(r) : QString::number(r * 0.25 + c);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CellControl::registerControl();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.cll"));

    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(w.controlObject())->setWorkbook(largeBook());
    const double save = bestOf(5, [&] { w.dynamicCall("SaveFile(string, int)", path, 1); });
    const CellWorkbook &book = static_cast<CellControl *>(w.controlObject())->workbook();
    const double encode = bestOf(5, [&] { CellDocument::save(book); });
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const double read = bestOf(5, [&] { w.dynamicCall("ReadFromBuffer(QVariant)", bytes); });
    int length = 0;
    const double cells = bestOf(5, [&] {
        for (int i = 0; i < 100000; ++i)
            length += w.dynamicCall("GetCellString(int, int, int)", i % 30 + 1, i % 200 + 1, i % 10).toString().size();
    });
    const double paste5000 = pasteMs(pasteText(5000, 5));
    const double paste500 = pasteMs(pasteText(500, 3));
    std::printf("document bytes: %d\n", int(bytes.size()));
    std::printf("SaveFile, 10 x 200 x 30: %.2f ms (limit 20)\n", save);
    std::printf("  of which encoding: %.2f ms\n", encode);
    std::printf("ReadFromBuffer, same: %.2f ms (limit 20)\n", read);
    std::printf("100000 GetCellString via dynamicCall: %.2f ms (limit 50)\n", cells);
    std::printf("userPaste of a 5000 x 5 text: %.2f ms of processor time\n", paste5000);
    std::printf("userPaste of a 500 x 3 text: %.2f ms of processor time\n", paste500);
    return save < 20 && read < 20 && cells < 50 && length > 0 ? 0 : 1;
}
