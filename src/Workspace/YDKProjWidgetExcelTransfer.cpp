// Moving files across the project's border: exporting the open table as an Excel workbook or a
// PDF file, and importing the user's files into the project tree beside the tables.
#include "YDKProjWidgetExcel.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKAtomicFile.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKFileDialogFrame.h"
#include "YDKHiddenTable.h"
#include "YDKImportedFile.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTabWidget.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

using namespace workspace;

namespace {

const qint64 kMaxImportBytes = 10485760;

// A notice that does not wait for the user.
void showNoticeLater(const QString &text, QWidget *parent)
{
    auto *box = new YDKMessageBox(parent);
    if (parent)
        box->setParent(parent);
    addToolFlag(box);
    box->setButtonMode(2);
    box->setText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QString importIcon(const QString &extension)
{
    if (extension == QLatin1String(".docx") || extension == QLatin1String(".doc"))
        return QStringLiteral(":/res/Icons/attFile/docx.png");
    if (extension == QLatin1String(".xlsx") || extension == QLatin1String(".xls"))
        return QStringLiteral(":/res/Icons/attFile/xlsx.png");
    if (extension == QLatin1String(".pdf"))
        return QStringLiteral(":/res/Icons/attFile/pdf.png");
    if (extension == QLatin1String(".png") || extension == QLatin1String(".jpg") || extension == QLatin1String(".gif"))
        return QStringLiteral(":/res/Icons/attFile/dwg.png");
    return QString();
}

// The table's name as a file name: the characters no file name may hold (control characters
// included) become "-", and the blanks around it go.
QString exportFileName(QString text)
{
    for (const QChar c : QStringLiteral("/|\\:*?<>\""))
        text.replace(c, QLatin1Char('-'));
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    return text.trimmed();
}

// A file name may hold 255 bytes (about 85 Chinese characters) and the name rule 200
// characters: base + suffix + extension, base shortened at a character's end until it fits.
// shortened tells whether anything was cut.
QString fittedExportName(QString base, const QString &suffix, const QString &extension, bool *shortened = nullptr)
{
    constexpr int kMaxBytes = 255;
    constexpr int kMaxChars = 200;
    bool cut = false;
    auto fits = [&] {
        const QString whole = base + suffix + extension;
        return whole.size() <= kMaxChars && whole.toUtf8().size() <= kMaxBytes;
    };
    while (!base.isEmpty() && !fits()) {
        base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
        cut = true;
    }
    if (cut)
        base = base.trimmed();
    if (shortened)
        *shortened = cut;
    return base + suffix + extension;
}

// The first "name(n).ext" from n = 2 on that the folder does not hold.
QString freeExportName(const QString &folder, const QString &base, const QString &extension)
{
    for (int n = 2;; ++n) {
        const QString name = fittedExportName(base, QStringLiteral("(%1)").arg(n), extension);
        if (!QFileInfo::exists(QDir(folder).filePath(name)))
            return name;
    }
}

// The name a construction log keeps before its visible name, up to and with this mark.
const QString kExportLogSeparator = QStringLiteral("@@@");

void showExportFailed(const QString &reason, QWidget *parent)
{
    YDKMessageBox::showInfo(QStringLiteral("导出未成功\n%1").arg(reason), parent);
}

YDKProjWidgetExcel::TableExporter &tableExporter()
{
    static YDKProjWidgetExcel::TableExporter exporter;
    return exporter;
}

// Where the last export went in this run: the next folder dialog starts there (else in the
// documents folder, or the home folder where there is none).
QString &lastExportFolder()
{
    static QString folder;
    return folder;
}

QString exportStartFolder()
{
    const QString last = lastExportFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void YDKProjWidgetExcel::setTableExporter(const TableExporter &exporter)
{
    tableExporter() = exporter;
}

void YDKProjWidgetExcel::connectTransferActions()
{
    if (m_import)
        connect(m_import, &QAction::triggered, this, &YDKProjWidgetExcel::showImportDialog);
    if (!m_exportMenu)
        return;
    for (QAction *action : m_exportMenu->actions()) {
        if (!action->objectName().isEmpty())
            connect(action, &QAction::triggered, this, &YDKProjWidgetExcel::onExportFormatChosen);
    }
}

void YDKProjWidgetExcel::showImportDialog()
{
    YDKEditRecords::writeFunction(QStringLiteral("导入"));
    QTreeWidgetItem *target = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!target) {
        showNoticeLater(QStringLiteral("请选择要上传的目标节点！"), parentWidget());
        return;
    }
    if (target == m_projectTree->topLevelItem(0)) {
        YDKMessageBox::showInfo(QStringLiteral("顶级节点下不能上传文件！"), this);
        return;
    }
    YDKDialog frame(true, parentWidget());
    frame.setFixedSize(743, 599);
    addToolFlag(&frame);
    frame.setTitle(QStringLiteral("导入"));
    QFileDialog *files = embedFileDialog(
        &frame, QStringLiteral("Supported File Types(*.jpg *.png *.gif *.doc *.docx *.xls *.xlsx *.pdf)"), false);
    files->setFileMode(QFileDialog::ExistingFiles);
    connect(files, &QFileDialog::filesSelected, this, &YDKProjWidgetExcel::doImportFilesSelected);
    connect(files, &QFileDialog::filesSelected, &frame, &QWidget::close);
    frame.exec();
}

void YDKProjWidgetExcel::doImportFilesSelected(const QStringList &paths)
{
    QTreeWidgetItem *target = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!target) {
        YDKMessageBox::showInfo(QStringLiteral("请选择要上传的目标节点！"), this);
        return;
    }
    // Files imported while a table is selected land in the table's folder.
    if ((target->data(0, IsTableRole).toBool()
            || YDKImportedFile::isImported(target->data(0, TemplateIdRole).toString()))
        && target->parent())
        target = target->parent();
    const QString targetId = target->data(0, NodeIdRole).toString();
    const QString projectId
        = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();

    for (const QString &path : paths) {
        if (QFileInfo(path).size() > kMaxImportBytes) {
            YDKMessageBox::showInfo(QStringLiteral("导入文件最大为10Mb！"), this);
            return;
        }
        // The whole file name: "small.png" and "small.pdf" imported side by side stay apart.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const QString extension = YDKImportedFile::extensionOf(name);
        const QString nodeId = newTableId();
        const QString templateId = YDKImportedFile::templateIdFor(name);
        // The service keeps the bytes, but hands back only table files; the project keeps its
        // own copy where a double click opens it, so the file opens after a restart too. A name
        // the rule refuses, or a copy that cannot be made, imports nothing.
        const QString copy = YDKImportedFile::copyPath(m_project, nodeId, templateId, "importFile");
        if (copy.isEmpty() || YDKAtomicFile::copy(path, copy) != YDKAtomicFile::Result::Written) {
            YDKMessageBox::showInfo(QStringLiteral("文件导入失败"), this);
            return;
        }
        // An item for a file the service did not take would be one nobody can open.
        if (YDKServerManager::instance()->uploadNewExcel(
                nodeId, name, templateId, projectId, 0, targetId, QString(), 0, path, false)
            < 0) {
            deleteFile(copy);
            YDKMessageBox::showInfo(QStringLiteral("文件导入失败"), this);
            return;
        }
        auto *item = new QTreeWidgetItem(QStringList {name});
        const QString icon = importIcon(extension);
        if (!icon.isEmpty())
            item->setIcon(0, QIcon(icon));
        item->setData(0, TableCounterRole, 0);
        item->setData(0, NodeIdRole, nodeId);
        item->setData(0, NodeNameRole, name);
        item->setData(0, TemplateIdRole, templateId);
        item->setData(0, IsTableRole, false);
        item->setData(0, ParentIdRole, targetId);
        target->addChild(item);
    }
}

void YDKProjWidgetExcel::onExportFormatChosen()
{
    YDKEditRecords::writeFunction(QStringLiteral("导出"));
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0) {
        YDKMessageBox::showInfo(QStringLiteral("请打开一张表进行导出"), parentWidget());
        return;
    }
    const YDKExcelTabInfo info = m_excelWidget->getCurrentTabInfo();
    if (info.isTemplate) {
        YDKMessageBox::showInfo(QStringLiteral("模板不能导出"), parentWidget());
        return;
    }
    if (info.isAttachmentPreview)
        return;
    const QString kind = sender() ? sender()->objectName() : QString();
    if (kind == QLatin1String("excel"))
        m_exportFormat = QStringLiteral("xls");
    else if (kind == QLatin1String("pdf"))
        m_exportFormat = QStringLiteral("pdf");
    showExportFolderDialog();
}

void YDKProjWidgetExcel::showExportFolderDialog()
{
    YDKDialog frame(true, parentWidget());
    frame.setFixedSize(740, 599);
    addToolFlag(&frame);
    frame.setTitle(QStringLiteral("导出"));
    QFileDialog *files = embedFileDialog(&frame, QString(), true);
    files->setFileMode(QFileDialog::Directory);
    files->setOption(QFileDialog::ShowDirsOnly);
    files->setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    files->setDirectory(exportStartFolder());
    connect(files, &QFileDialog::fileSelected, this, &YDKProjWidgetExcel::doSaveFileToSelectedPath);
    connect(files, &QFileDialog::fileSelected, &frame, &QWidget::close);
    frame.exec();
}

void YDKProjWidgetExcel::doSaveFileToSelectedPath(const QString &folder)
{
    if (!m_excelWidget)
        return;
    const int index = m_excelWidget->getCurrentIndex();
    if (index < 0)
        return;
    const YDKExcelTabInfo info = m_excelWidget->getCurrentTabInfo();
    const QString tableId = extractFileNameNoExt(info.filePath);
    // A table kept outside the Edit folder (the original record in "orignal") is its own file;
    // the service does not know it.
    const bool projectTable = !m_project
        || QFileInfo(info.filePath).absolutePath() == QFileInfo(m_project->editPath() + tableId).absolutePath();
    const QString path = projectTable || !fileExists(info.filePath)
        ? YDKProjectManager::instance()->tableFilePath(m_project, tableId)
        : info.filePath;
    if (path.isEmpty())
        return;

    // An open tab's control, so unsaved edits are exported as shown.
    QAxWidget *control = nullptr;
    std::unique_ptr<YDKHiddenTable> hidden;
    const int tab = m_excelWidget->findTab(path);
    if (tab >= 0) {
        control = m_excelWidget->getTabInfoList().at(tab).ocx;
    } else {
        hidden = std::make_unique<YDKHiddenTable>(m_project, path);
        control = hidden->control();
        control->dynamicCall("LocalizeControl(int)", 2052);
    }
    if (!control)
        return;

    const bool pdf = m_exportFormat == QLatin1String("pdf");
    if (!pdf && m_exportFormat != QLatin1String("xls")) {
        showExportFailed(QStringLiteral("未选择导出格式"), parentWidget());
        return;
    }
    // Both formats are written as the print lays the table out; without the print engine there
    // is no export.
    if (!tableExporter()) {
        showExportFailed(QStringLiteral("打印组件未加载"), parentWidget());
        return;
    }
    // Named after the table as the tree names it now (a rename reaches an open tab's table at
    // once), never after its tab's caption, which the tab bar shortens; a table the tree does
    // not hold has the name its control prints.
    QString name;
    if (const QTreeWidgetItem *item = findItemByTableId(tableId)) {
        name = item->data(0, TableNameRole).toString();
        const int mark = name.indexOf(kExportLogSeparator);
        if (mark >= 0 && item->data(0, TemplateIdRole).toString() == m_logTemplateId)
            name = name.mid(mark + kExportLogSeparator.size());
    }
    if (name.trimmed().isEmpty()) {
        QAxWidget *named = info.ocx ? info.ocx : control;
        name = named->dynamicCall("PrintGetTableName()").toString();
    }
    name = exportFileName(name);
    if (name.isEmpty())
        name = tableId;
    const QString extension = pdf ? QStringLiteral(".pdf") : QStringLiteral(".xls");
    bool shortened = false;
    QString fileName = fittedExportName(name, QString(), extension, &shortened);
    if (!YDKServiceName::accept(fileName, "export")) {
        showExportFailed(QStringLiteral("表格名称不能用作文件名：%1").arg(fileName), parentWidget());
        return;
    }
    QString target = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(target)) {
        // Another table of the same name may have been exported here: it can keep its file.
        const QString free = freeExportName(folder, name, extension);
        const QString question
            = QStringLiteral("%1 已存在，是否替换？\n也可另存为：%2").arg(QDir::toNativeSeparators(target), free);
        const int answer
            = YDKMessageBox::showChoice(question, QStringLiteral("替换"), QStringLiteral("另存"), parentWidget());
        if (answer == QMessageBox::Discard)
            target = QDir(folder).filePath(free);
        else if (answer != QMessageBox::Ok)
            return;
    }

    QString reason;
    const int result = tableExporter()(control, path, target, pdf, &reason);
    if (result < 0)
        return; // the user went back to mend the cells that would be cut
    if (result == 0) {
        showExportFailed(
            reason.isEmpty() ? QStringLiteral("文件无法写入：%1").arg(QDir::toNativeSeparators(target)) : reason,
            parentWidget());
        return;
    }
    lastExportFolder() = folder;
    QString done = QStringLiteral("导出成功\n%1").arg(QDir::toNativeSeparators(target));
    if (shortened)
        done += QStringLiteral("\n表格名称过长，文件名已缩短");
    YDKMessageBox::showInfo(done, parentWidget());
}
