// Shows the first sheet of one library template as the table view draws it, for screenshots:
// template_gallery FILE.ydk [--zoom F].
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QTextStream>

// Loads one table file into a workbook, gives that workbook to the cell control hosted in a
// QAxWidget, and runs the event loop until the window closes. The control class is registered
// before the widget asks for it by class id. The workbook is set directly on the control object,
// while the optional zoom goes through the control's dynamic call.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QStringList args = app.arguments();
    QByteArray document, config;
    CellWorkbook book;
    if (args.size() < 2 || !readTableFile(args.at(1), document, config) || !CellDocument::load(document, &book)) {
        QTextStream(stderr) << "usage: template_gallery FILE.ydk [--zoom F]\n";
        return 1;
    }
    QAxWidget w(QString::fromLatin1(CellControl::ClassId));
    static_cast<CellControl *>(w.controlObject())->setWorkbook(book);
    const int zoom = args.indexOf(QStringLiteral("--zoom"));
    if (zoom > 0)
        w.dynamicCall("SetScreenScale(int,double)", 0, args.value(zoom + 1).toDouble());
    w.resize(1280, 900);
    w.show();
    return app.exec();
}
