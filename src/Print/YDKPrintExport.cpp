#include "YDKPrintExport.h"

#include "QAxWidget.h"
#include "YDKException.h"
#include "YDKPrintCutCells.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKWriteFailureText.h"

#include "YDKAtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

int exportFailedWith(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return 0;
}

QString unsafeFolderText(const QString &target, const QString &refusal, const QString &step)
{
    // Another account could lead the folder elsewhere: the part it could change is named, with
    // what the user can do there.
    return QStringLiteral("文件无法写入：%1\n导出文件夹不安全：%2。\n%3，然后重新导出。")
        .arg(QDir::toNativeSeparators(target), refusal,
            step.isEmpty() ? QStringLiteral("请换一个只有您能写入的文件夹") : step);
}

// Why a file could not be written at target: the folder's refusal, or the cause the writer or
// its probe met, and what to do.
QString unwritableReason(const QString &target)
{
    const QFileInfo info(target);
    const YDKAtomicFile::Failure failure = YDKAtomicFile::lastFailure();
    if (failure.path == target && !failure.refusal.isEmpty())
        return unsafeFolderText(target, failure.refusal, failure.step);
    // A write that stopped without the system's word was probed in the folder the export held
    // (never by a path that may lead elsewhere by now); what the probe met is the cause.
    const int error = failure.path == target ? failure.errorNumber : 0;
    // The folder named in the dialog is gone (or was never there): said first, as the user
    // looks for the folder before the file.
    if (error == ENOENT) {
        return QStringLiteral("文件夹不存在：%1\n%2")
            .arg(QDir::toNativeSeparators(info.absolutePath()),
                YDKWriteFailureText::advice(error, QStringLiteral("重新导出，或换一个文件夹导出")));
    }
    // Every cause the system names is told (a missing or read-only folder, one replaced by a
    // file, ...); only a failure without one keeps the plain text.
    if (error <= 0)
        return QStringLiteral("文件无法写入：%1").arg(QDir::toNativeSeparators(target));
    return QStringLiteral("文件无法写入：%1\n%2\n%3")
        .arg(QDir::toNativeSeparators(target), YDKWriteFailureText::cause(info.absolutePath(), error),
            YDKWriteFailureText::advice(error, QStringLiteral("重新导出，或换一个文件夹导出")));
}

// Sets the fitted page counts on a control for its workbook export, and clears them again.
class FitPages
{
public:
    FitPages(QAxWidget *book, QAxWidget *fitted)
        : m_book(book)
    {
        m_sheets = fitted->dynamicCall("GetTotalSheets()").toInt();
        for (int s = 0; s < m_sheets; ++s) {
            const int pages = fitted->dynamicCall("PrintGetPages(int)", s).toInt();
            m_book->dynamicCall("PrintSetFitPages(int,int,int)", s, pages > 0 ? 1 : 0, pages);
        }
    }
    ~FitPages()
    {
        for (int s = 0; s < m_sheets; ++s)
            m_book->dynamicCall("PrintSetFitPages(int,int,int)", s, 0, 0);
    }
    FitPages(const FitPages &) = delete;
    FitPages &operator=(const FitPages &) = delete;

private:
    QAxWidget *m_book;
    int m_sheets = 0;
};

} // namespace

namespace YDKPrintExport {

int exportTable(QAxWidget *control, const QString &tablePath, const QString &target, Format format, QString *reason)
{
    if (!control)
        return exportFailedWith(reason, QStringLiteral("没有打开的表格"));
    if (target.isEmpty())
        return exportFailedWith(reason, QStringLiteral("没有文件名"));
    const QString name = control->dynamicCall("PrintGetTableName()").toString();
    // Named as the print names it: the table's name, else its file's.
    const QString table = !name.isEmpty() ? name : QFileInfo(tablePath).completeBaseName();
    // A workbook's cell holds at most 32 767 characters: a longer text is named before anything
    // is laid out, as a print names the texts it cuts.
    if (format == Format::Workbook
        && !YDKPrintCutCells::askExportAnyway(YDKPrintCutCells::exportLines(control, table), control->window()))
        return Cancelled;

    // A copy of what the tab shows, unsaved edits included (the table file and its upload queue
    // stay as they are), every sheet fitted once as a print fits it; the writing paginates it.
    const bool pdf = format == Format::Pdf;
    std::unique_ptr<QAxWidget> fitted;
    try {
        fitted = YDKPrintPreviewDlg::loadFitted(
            control, name, pdf ? YDKPrintPreviewDlg::Purpose::Paper : YDKPrintPreviewDlg::Purpose::PageCounts);
    } catch (const YDKException &e) {
        return exportFailedWith(reason, QStringLiteral("%1：%2").arg(e.message(), QDir::toNativeSeparators(tablePath)));
    }
    if (!fitted)
        return exportFailedWith(reason, QStringLiteral("文件打开失败"));

    int written = 0;
    YDKAtomicFile::clearLastFailure();
    if (pdf) {
        QList<int> sheets;
        for (int s = 0; s < fitted->dynamicCall("GetTotalSheets()").toInt(); ++s)
            sheets.append(s);
        if (!YDKPrintCutCells::askPrintAnyway(
                YDKPrintPreviewDlg::cutCellLines(fitted.get(), table, sheets), control->window()))
            return Cancelled;
        written = fitted->dynamicCall("ExportPdfFile(string,int,int,int)", target, 0, 0, 3).toInt();
    } else {
        // The workbook takes paper's column widths, row heights and font sizes from the fitted
        // copy (flag 2), so a reader prints it as our print does, at the sheet's own print scale:
        // one page wide, as many tall as the print gives. Without the screen's marking fills,
        // which the print never shows (flag 1).
        const FitPages fits(control, fitted.get());
        written = control
                      ->dynamicCall("ExportExcelFile(string,int,QObject*)", target, 3,
                          QVariant::fromValue<QObject *>(fitted.get()))
                      .toInt();
    }
    if (written == 0)
        return exportFailedWith(reason, unwritableReason(target));
    return 1;
}

} // namespace YDKPrintExport
