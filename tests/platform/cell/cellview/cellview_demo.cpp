// Shows the view fixture in a window, for screenshots: --drop opens the drop list, --edit opens
// the in-cell editor, --zoom F zooms, --page shows it as a print page view does (no headings,
// scroll bars, tabs, frame or selection), --dialog format|formula|sort opens a built-in dialog.
// --print DIR prints the fixture's first sheet into DIR as PDF, exports the workbook as
// DIR/fixture.pdf and exits.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "cellviewfixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->setWorkbook(cellviewfixture::table());
    const QStringList args = app.arguments();
    const int print = args.indexOf(QStringLiteral("--print"));
    if (print > 0) {
        const QString dir = args.value(print + 1);
        CellControl::setPrintPdfFolder(dir);
        w.dynamicCall("PrintSetHead(string, string, string)", QStringLiteral("&N"), QStringLiteral("第&P页"),
            QStringLiteral("&D &T"));
        w.dynamicCall("PrintSetFoot(string, string,string)", QString(), QStringLiteral("总页数&S"), QString());
        w.dynamicCall("PrintLabel(int, int)", 1, 1);
        // The sheet prints in colour; the export keeps the document's single-colour setting.
        w.dynamicCall("PrintPara(int, int, int, int)", 1, 0, 0, 0);
        const int printed = w.dynamicCall("PrintSheet(int, int)", 0, 0).toInt();
        w.dynamicCall("PrintPara(int, int, int, int)", 1, 1, 0, 0);
        const int exported
            = w.dynamicCall("ExportPdfFile(string,int,int,int)", QString(dir + QStringLiteral("/fixture.pdf")), 0, 0, 3)
                  .toInt();
        return printed == 1 && exported == 1 ? 0 : 1;
    }
    const int zoom = args.indexOf(QStringLiteral("--zoom"));
    if (zoom > 0)
        w.dynamicCall("SetScreenScale(int,double)", 0, args.value(zoom + 1).toDouble());
    if (args.contains(QStringLiteral("--page"))) {
        w.dynamicCall("SetRowHidden(int, int)", 0, 0);
        w.dynamicCall("SetColHidden(int, int)", 0, 0);
        w.dynamicCall("ShowSheetLabel(int, int)", 0, 0);
        w.dynamicCall("ShowHScroll(int, int)", 0, 0);
        w.dynamicCall("ShowVScroll(int, int)", 0, 0);
        w.dynamicCall("SetSelectMode(int,int)", 0, 0);
        w.dynamicCall("ShowGridLine(int, int)", 0, 0);
        w.setProperty("Border", 0);
        w.setProperty("WndBkColor", 0xFFFFFF);
    }
    w.resize(1000, 640);
    w.show();
    cell->userSelect(4, 4, 6, 8);
    auto *view = static_cast<CellView *>(cell->view());
    if (args.contains(QStringLiteral("--drop")))
        QTimer::singleShot(300, view, [view] { view->openDropList(); });
    if (args.contains(QStringLiteral("--edit")))
        QTimer::singleShot(300, view, [cell] { cell->userStartEdit(2, 8, QStringLiteral("第一行\r\n第二行"), true); });
    const QString dialog = args.value(args.indexOf(QStringLiteral("--dialog")) + 1);
    if (args.contains(QStringLiteral("--dialog"))) {
        QTimer::singleShot(300, &w, [&w, dialog] {
            if (dialog == QLatin1String("format"))
                w.dynamicCall("CellPropertyDlg()");
            else if (dialog == QLatin1String("formula"))
                w.dynamicCall("FormulaWizard(int, int)", 3, 9);
            else
                w.dynamicCall("SortStyleSheetDlg()");
        });
    }
    return app.exec();
}
