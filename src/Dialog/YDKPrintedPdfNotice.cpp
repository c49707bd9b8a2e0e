#include "YDKPrintedPdfNotice.h"

#include "YDKMessageBox.h"
#include "YDKWriteFailureText.h"

#include "PrintRoute.h"

#include <QDir>
#include <QFileInfo>

namespace YDKPrintedPdfNotice {

void startPrint()
{
    platform::takePrintedPdfs();
}

namespace {

QString failureText(const platform::PrintedPdfs &printed)
{
    // One folder takes every file of a run: the first failure says what went wrong there.
    const platform::PdfFailure &first = printed.failed.constFirst();
    const QString folder = QFileInfo(first.path).absolutePath();
    QString text = QStringLiteral("未连接打印机，打印为PDF文件未成功。\n")
        + YDKWriteFailureText::cause(folder, first.errorNumber) + QLatin1Char('\n')
        + YDKWriteFailureText::advice(first.errorNumber, QStringLiteral("重新打印"));
    if (!printed.files.isEmpty())
        text += QStringLiteral("\n其中%1个PDF文件已写入该文件夹。").arg(printed.files.size());
    return text;
}

} // namespace

bool showIfPrinted(QWidget *parent)
{
    const platform::PrintedPdfs printed = platform::takePrintedPdfs();
    if (!printed.failed.isEmpty()) {
        YDKMessageBox::showInfo(failureText(printed), parent);
        return true;
    }
    const QStringList &files = printed.files;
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
