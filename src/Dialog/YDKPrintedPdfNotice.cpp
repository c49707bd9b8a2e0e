#include "YDKPrintedPdfNotice.h"

#include "YDKMessageBox.h"

#include "PrintRoute.h"

#include <QDir>
#include <QFileInfo>

namespace YDKPrintedPdfNotice {

void startPrint()
{
    platform::takePrintedPdfs();
}

bool showIfPrinted(QWidget *parent)
{
    const QStringList files = platform::takePrintedPdfs();
    if (files.isEmpty())
        return false;
    QString text;
    if (files.size() == 1) {
        text = QStringLiteral("未连接打印机，已打印为PDF文件：\n") + QDir::toNativeSeparators(files.first());
    } else {
        // Every route of one run writes into one folder; the latest file's is the current one.
        const QString folder = QFileInfo(files.last()).absolutePath();
        text = QStringLiteral("未连接打印机，已打印为%1个PDF文件，保存在：\n").arg(files.size())
            + QDir::toNativeSeparators(folder);
    }
    YDKMessageBox::showInfo(text, parent);
    return true;
}

} // namespace YDKPrintedPdfNotice
