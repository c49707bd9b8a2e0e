/*
 * Builds a file dialog as an ordinary child widget and makes it the content of the given frame.
 */
#include "YDKFileDialogFrame.h"

#include "YDKDialog.h"
#include "YDKFileDialogStyle.h"

#include <QFileDialog>

QFileDialog *embedFileDialog(YDKDialog *frame, const QString &filter, bool hideFileName)
{
    auto *files = new QFileDialog(frame, QString(), QString(), filter);
    // Has to precede the search below: a native dialog would have no child widgets to hide.
    files->setOption(QFileDialog::DontUseNativeDialog);
    files->setWindowFlags(Qt::Widget);
    files->setStyleSheet(fileDialogButtonStyle());
    // The toolkit offers no call for this; its own dialog names the row's widgets.
    QStringList hidden {QStringLiteral("fileTypeCombo"), QStringLiteral("fileTypeLabel")};
    if (hideFileName)
        hidden << QStringLiteral("fileNameEdit") << QStringLiteral("fileNameLabel");
    for (const QString &name : qAsConst(hidden)) {
        // A name that is not found is passed over, leaving that widget visible.
        if (QWidget *w = files->findChild<QWidget *>(name))
            w->hide();
    }
    // Rejecting hides only the embedded dialog; without this the frame would stay open around
    // nothing.
    QObject::connect(files, &QFileDialog::rejected, frame, &QWidget::close);
    frame->setContentWidget(files);
    return files;
}
