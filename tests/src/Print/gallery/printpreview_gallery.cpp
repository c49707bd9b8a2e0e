// Shows the print windows of a two-sheet record table as the workspace opens them, for
// screenshots under a real X server: printpreview_gallery [landscape] [print | preview-setup
// | dialog | unfolded | setup-0 | setup-1 | setup-2]. Without a mode it shows the preview; "print"
// prints every sheet through the PDF route (YDK_PRINT_PDF_DIR) and exits; "dialog" and
// "unfolded" show the print dialog; "setup-N" the page setup on its tab N.
#include "CellControl.h"
#include "CellDocumentBuilder.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKPrintDlg.h"
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Builds a two-sheet document in memory, then opens one of the print windows on it. recordSheet
// fills each sheet through the shared builder and finishes with gridLines; main sets the
// orientation and then takes the builder's bytes twice, once for a table file in a temporary
// folder and once for the control. The dialog and preview windows receive the file path, the cache
// folder and the control, while the page setup works from the control alone. Any change to the
// workbook therefore has to come before the bytes are taken.
void gridLines(CellSheet &s, int c1, int r1, int c2, int r2)
{
    // Edges are addressed by the cell they precede, so closing the block takes one index past its
    // end: columns 1 to 6 need vertical edges 1 to 7.
    const CellBorder line {2, -1};
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2 + 1; ++c)
            s.setEdge(CellSheet::Vertical, c, r, line);
    }
    for (int r = r1; r <= r2 + 1; ++r) {
        for (int c = c1; c <= c2; ++c)
            s.setEdge(CellSheet::Horizontal, c, r, line);
    }
}

// A record sheet: a merged title, a header block and rows of measured values.
void recordSheet(CellDocumentBuilder &b, int sheet, const QString &label, const QString &title)
{
    b.sheet(sheet, 24, 6, label);
    CellSheet &s = b.workbook().sheets[sheet];
    const int widths[6] = {260, 300, 300, 300, 300, 300};
    // Sheet columns count from 1 and the array from 0, hence the shift.
    for (int c = 1; c <= 6; ++c)
        s.colWidths[c] = widths[c - 1];
    b.merge(sheet, 1, 1, 6, 1);
    b.text(1, 1, sheet, title);
    s.cell(1, 1).format.fontSize = 16;
    s.cell(1, 1).format.fontStyle = 2;
    s.cell(1, 1).format.align = 4 | 32;
    s.rowHeights[1] = 130;
    const QStringList heads {"序号", "部位", "设计值(mm)", "实测值(mm)", "偏差(mm)", "结论"};
    for (int c = 1; c <= 6; ++c) {
        b.text(c, 2, sheet, heads[c - 1]);
        s.cell(c, 2).format.align = 4 | 32;
    }
    for (int r = 3; r <= 24; ++r) {
        // Rows 3 to 24 become record numbers 1 to 22.
        const int n = r - 2;
        b.text(1, r, sheet, QString::number(n));
        // The axis letter cycles through A to H: record 8 gets H and record 9 starts again at A.
        b.text(2, r, sheet, QStringLiteral("%1轴").arg(QChar(0x41 + (n - 1) % 8)));
        b.text(3, r, sheet, QStringLiteral("200"));
        // Measured values stay within 198 to 202, and the next column repeats the same term less
        // 2, so it always equals measured minus the design value of 200. Record 2: 14 % 5 = 4,
        // giving 202 and 2.
        b.text(4, r, sheet, QString::number(198 + (n * 7) % 5));
        b.text(5, r, sheet, QString::number((n * 7) % 5 - 2));
        b.text(6, r, sheet, QStringLiteral("合格"));
        for (int c = 1; c <= 6; ++c)
            s.cell(c, r).format.align = 4 | 32;
    }
    // Starts at row 2, which leaves the merged title outside the grid.
    gridLines(s, 1, 2, 6, 24);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    const QStringList args = QCoreApplication::arguments();
    const bool landscape = args.contains(QStringLiteral("landscape"));

    // Declared before the control and the windows, so it is destroyed after them and the files
    // last as long as they do.
    QTemporaryDir folder;
    // One call creates both Edit, where the table is written, and the Cache folder below it.
    QDir(folder.path()).mkpath(QStringLiteral("Edit/Cache"));
    const QString path = folder.path() + QStringLiteral("/Edit/t1.ydk");
    CellDocumentBuilder builder;
    recordSheet(builder, 0, QStringLiteral("模板检验批"), QStringLiteral("模板安装检验批质量验收记录"));
    recordSheet(builder, 1, QStringLiteral("钢筋检验批"), QStringLiteral("钢筋安装检验批质量验收记录"));
    builder.workbook().print.orient = landscape ? 1 : 0;
    if (!writeTableFile(builder.bytes(), QByteArrayLiteral("<config/>"), path))
        return 1;

    QAxWidget source(QString::fromLatin1(CellControl::ClassId));
    source.dynamicCall("ReadFromBuffer(QVariant)", QVariant(builder.bytes()));

    // Only the last argument is read as the mode, so "landscape print" prints, while "print
    // landscape" shows the preview.
    const QString mode = args.size() > 1 && args.last() != QLatin1String("landscape") ? args.last() : QString();
    const QString cache = folder.path() + QStringLiteral("/Edit/Cache/");
    if (mode == QLatin1String("dialog") || mode == QLatin1String("unfolded")) {
        // As the quick-print command opens it.
        YDKDialog frame(false);
        auto *print = new YDKPrintDlg(path, cache, &source, nullptr);
        frame.setContentWidget(print);
        frame.setTitle(QStringLiteral("打印设置"));
        frame.setFixedSize(770, 345);
        // Connected before the box is ticked below, so a height change signalled by the ticking
        // reaches the frame.
        QObject::connect(print, &YDKPrintDlg::updateDialogHeight, &frame, &YDKDialog::updateDialogHeight);
        QObject::connect(print, &YDKPrintDlg::closeWidget, &frame, &QDialog::close);
        frame.move(40, 40);
        frame.show();
        if (mode == QLatin1String("unfolded"))
            print->findChild<QCheckBox *>(QStringLiteral("printSetCheckBox"))->setChecked(true);
        return app.exec();
    }
    if (mode.startsWith(QLatin1String("setup-"))) {
        YDKDialog frame(true);
        auto *setting = new YDKPrintPageSettingDlg(nullptr, &source, nullptr);
        frame.setContentWidget(setting);
        frame.setTitle(QStringLiteral("打印设置"));
        frame.setGeometry(200, 200, 760, 400);
        // Drops the six characters of "setup-"; a suffix that is not a number converts to 0 and
        // selects the first tab.
        setting->findChild<QTabWidget *>()->setCurrentIndex(mode.mid(6).toInt());
        frame.show();
        return app.exec();
    }

    // As the workspace's print-preview command opens it.
    YDKDialog dialog(false);
    auto *preview = new YDKPrintPreviewDlg(path, cache, &source, &dialog);
    dialog.setContentWidget(preview);
    dialog.setTitle(QStringLiteral("打印预览"));
    QObject::connect(preview, &YDKPrintPreviewDlg::closeWidget, &dialog, &QDialog::close);
    const int height = QGuiApplication::primaryScreen()->availableGeometry().height() - 40;
    dialog.setGeometry(20, 20, landscape ? 1230 : 900, height);
    // The timer can fire only once app.exec() runs, so the setup opens over a preview that is
    // already shown.
    if (mode == QLatin1String("preview-setup"))
        QTimer::singleShot(300, preview, &YDKPrintPreviewDlg::printPageSettingClick);
    if (mode == QLatin1String("print")) {
        preview->doPrint(false);
        return 0;
    }
    dialog.show();
    return app.exec();
}
