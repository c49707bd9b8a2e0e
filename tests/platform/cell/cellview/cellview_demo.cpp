// Shows the view fixture in a window, for screenshots: --drop opens the drop list, --edit opens
// the in-cell editor, --zoom F zooms.
#include "CellControl.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "cellviewfixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    auto *cell = static_cast<CellControl *>(w.controlObject());
    cell->setWorkbook(cellviewfixture::table());
    const QStringList args = app.arguments();
    const int zoom = args.indexOf(QStringLiteral("--zoom"));
    if (zoom > 0)
        w.dynamicCall("SetScreenScale(int,double)", 0, args.value(zoom + 1).toDouble());
    w.resize(1000, 640);
    w.show();
    cell->userSelect(4, 4, 6, 8);
    auto *view = static_cast<CellView *>(cell->view());
    if (args.contains(QStringLiteral("--drop")))
        QTimer::singleShot(300, view, [view] { view->openDropList(); });
    if (args.contains(QStringLiteral("--edit")))
        QTimer::singleShot(300, view, [cell] { cell->userStartEdit(2, 8, QStringLiteral("第一行\r\n第二行"), true); });
    return app.exec();
}
