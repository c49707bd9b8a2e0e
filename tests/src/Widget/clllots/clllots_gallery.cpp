// Shows the library's inspection-lot record after a capacity entry, for screenshots:
// clllots_gallery [capacity] (120 when not given).
#include "CellControl.h"
#include "CellDocument.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKTableFile.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    const QString capacity = app.arguments().value(1, QStringLiteral("120"));
    QByteArray document, config;
    CellWorkbook book;
    if (!readTableFile(QStringLiteral(YDK_TEMPLATE_DIR "/demo-tpl-01.ydk"), document, config)
        || !CellDocument::load(document, &book)) {
        QTextStream(stderr) << "cannot read demo-tpl-01\n";
        return 1;
    }
    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    auto *cell = static_cast<CellControl *>(control.controlObject());
    cell->setWorkbook(book);
    YDKCllWidget controller(nullptr, QStringLiteral("demo-tpl-01"), &control, config, QStringLiteral("钢筋安装检验批"));
    controller.init();
    // The capacity cell of the record, typed as the user would.
    cell->userEdit(14, 4, capacity);
    control.resize(1600, 1000);
    control.show();
    return app.exec();
}
