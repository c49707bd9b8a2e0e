#include "YDKFileDialogFrame.h"

#include "YDKDialog.h"

#include <QFileDialog>

QFileDialog *embedFileDialog(YDKDialog *frame, const QString &filter, bool hideFileName)
{
    auto *files = new QFileDialog(frame, QString(), QString(), filter);
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setWindowFlags(Qt::Widget);
    // White text needs the program's blue under it; under the mouse the colours swap.
    files->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;} QPushButton:hover{color:#4C74A2;}"
                                        "QPushButton{border:1px;height:25;background:#4b74a2;}"
                                        "QPushButton:hover{background:#D6E2F3;}"
                                        "QPushButton:disabled{background:#9fb3ca;}"));
    // The toolkit offers no call for this; its own dialog names the row's widgets.
    QStringList hidden {QStringLiteral("fileTypeCombo"), QStringLiteral("fileTypeLabel")};
    if (hideFileName)
        hidden << QStringLiteral("fileNameEdit") << QStringLiteral("fileNameLabel");
    for (const QString &name : qAsConst(hidden)) {
        if (QWidget *w = files->findChild<QWidget *>(name))
            w->hide();
    }
    QObject::connect(files, &QFileDialog::rejected, frame, &QWidget::close);
    frame->setContentWidget(files);
    return files;
}
