// The nest-print window in its "套打" frame, built as the table page's command builds it, on the
// fixture table with the title and a merged pair marked; for scripts/screenshot-nestprint.
#include "CellControl.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKNestPrintDlg.h"
#include "nestprintfixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    CellView::installBuiltInRunners();
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("表.ydk"));
    if (!nestprintfixture::write(table))
        return 1;
    QAxWidget source(QString::fromLatin1(CellControl::ClassId));
    auto *frame = new YDKDialog(true);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFixedSize(1020, 1000);
    frame->move(10, 10);
    auto *w = new YDKNestPrintDlg(nullptr, &source, table);
    w->setAttribute(Qt::WA_DeleteOnClose);
    frame->setContentWidget(w);
    frame->setTitle(QStringLiteral("套打"));
    QObject::connect(w->cancelButton(), &QPushButton::clicked, frame, &QWidget::close);
    auto &control = *static_cast<CellControl *>(w->nestControl()->controlObject());
    control.userDoubleClick(2, 1);
    control.userDoubleClick(3, 3);
    control.userDoubleClick(1, 4);
    frame->show();
    return app.exec();
}
