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

QString pdfFailureText(const platform::PrintedPdfs &printed)
{
    // One folder takes every file of a run: the first failure says what went wrong there.
    const platform::PdfFailure &first = printed.failed.constFirst();
    const QString folder = QFileInfo(first.path).absolutePath();
    QString text = QStringLiteral("未连接打印机，打印为PDF文件未成功。\n");
    if (!first.refusal.isEmpty()) {
        // Another account could lead the folder elsewhere: the part it could change is named,
        // with what the user can do there, and where the folder is set, since the program has
        // no setting of its own for it.
        text += QStringLiteral("打印文件夹 %1 不安全：%2。\n").arg(QDir::toNativeSeparators(folder), first.refusal);
        text += first.step.isEmpty() ? QStringLiteral("请换一个只有您能写入的打印文件夹后重新打印。")
                                     : QStringLiteral("%1，然后重新打印。").arg(first.step);
        text += QStringLiteral("\n打印文件夹由环境变量 YDK_PRINT_PDF_DIR 指定，未指定时是“文档”文件夹。");
    } else {
        text += YDKWriteFailureText::cause(folder, first.errorNumber) + QLatin1Char('\n')
            + YDKWriteFailureText::advice(first.errorNumber, QStringLiteral("重新打印"));
    }
    if (!printed.files.isEmpty())
        text += QStringLiteral("\n其中%1个PDF文件已写入该文件夹。").arg(printed.files.size());
    return text;
}

QString printerFailureText(const platform::PrintedPdfs &printed, const QString &what)
{
    // The first job that went nowhere says why; the later ones of a run met the same printer.
    const platform::PrinterFailure &first = printed.notSent.constFirst();
    QString cause;
    QString advice;
    switch (first.problem) {
    case platform::PrinterProblem::NoPrinter:
        cause = QStringLiteral("没有可用的打印机。");
        advice = QStringLiteral("请安装打印机或设置默认打印机后重新打印。");
        break;
    case platform::PrinterProblem::Missing:
        cause = QStringLiteral("找不到打印机“%1”。").arg(first.printer);
        advice = QStringLiteral("请连接该打印机或选择其他打印机后重新打印。");
        break;
    case platform::PrinterProblem::Refused:
        cause = QStringLiteral("打印机“%1”没有接受打印任务。").arg(first.printer);
        advice = QStringLiteral("请检查打印机的状态后重新打印。");
        break;
    case platform::PrinterProblem::Unfinished:
        cause = QStringLiteral("打印机“%1”的打印任务未能完成。").arg(first.printer);
        advice = QStringLiteral("请检查打印机的状态后重新打印。");
        break;
    }
    QString text = what + QStringLiteral("未能发送至打印机：") + cause + QLatin1Char('\n') + advice;
    if (!printed.sentTo.isEmpty())
        text += QStringLiteral("\n其中%1个打印任务已发送至打印机。").arg(printed.sentTo.size());
    return text;
}

QString pdfFilesText(const QStringList &files)
{
    if (files.size() == 1)
        return QStringLiteral("未连接打印机，已打印为PDF文件：\n") + QDir::toNativeSeparators(files.first());
    // Every route of one run writes into one folder; the latest file's is the current one.
    const QString folder = QFileInfo(files.last()).absolutePath();
    return QStringLiteral("未连接打印机，已打印为%1个PDF文件，保存在：\n").arg(files.size())
        + QDir::toNativeSeparators(folder);
}

} // namespace

bool tell(QWidget *parent, const QString &what, const std::function<void()> &sentBox)
{
    const platform::PrintedPdfs printed = platform::takePrintedPdfs();
    if (printed.isEmpty())
        return false;
    // A job that went nowhere is told before any that went through: the user prints again.
    if (!printed.failed.isEmpty())
        YDKMessageBox::showInfo(pdfFailureText(printed), parent);
    else if (!printed.notSent.isEmpty())
        YDKMessageBox::showInfo(printerFailureText(printed, what), parent);
    else if (!printed.files.isEmpty())
        YDKMessageBox::showInfo(pdfFilesText(printed.files), parent);
    else if (sentBox)
        sentBox();
    else
        YDKMessageBox::showInfo(what + QStringLiteral("已成功发送至打印机"), parent);
    return true;
}

void tellNothingPrinted(QWidget *parent, const QString &what)
{
    YDKMessageBox::showInfo(what + QStringLiteral("没有可打印的内容，未发送至打印机。"), parent);
}

} // namespace YDKPrintedPdfNotice
