// Stamps across tables: a picture laid as a floating image over every sheet of the current table
// or of every table of the project, and the removal of floating images. Open tables change in
// their tabs and stay unsaved; closed ones are loaded hidden and written back.
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKExcelEdit.h"
#include "YDKExcelTabInfo.h"
#include "YDKExcelWidget.h"
#include "YDKHiddenTable.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKStampPreviewDlg.h"
#include "YDKStampSelectDlg.h"
#include "YDKTreeItemWalkers.h"

#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

#include <memory>

namespace {

// The sheet's cells in pixels, from the top-left of cell (1, 1) as the image positions count.
QSize sheetExtent(QAxWidget *ocx, int sheet)
{
    QSize extent(0, 0);
    const int cols = ocx->dynamicCall("GetCols(int)", sheet).toInt();
    const int rows = ocx->dynamicCall("GetRows(int)", sheet).toInt();
    for (int c = 1; c < cols; ++c)
        extent.rwidth() += ocx->dynamicCall("GetColWidth(int, int, int)", 1, c, sheet).toInt();
    for (int r = 1; r < rows; ++r)
        extent.rheight() += ocx->dynamicCall("GetRowHeight(int, int, int)", 1, r, sheet).toInt();
    return extent;
}

// (p1, p2) are the stamp's left and top and its width and height, as placed on the current
// table. Another table's form may be smaller: there the stamp moves up and left just enough to lie
// on the form instead of beside or below it.
void stampControl(QAxWidget *ocx, const QString &picture, const QPoint &p1, const QPoint &p2)
{
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    const int id = ocx->dynamicCall("AddImage(QString)", picture).toInt();
    if (id == -1)
        return;
    const QString name = stampImageName(picture);
    for (int i = 0; i < sheets; ++i) {
        const QSize extent = sheetExtent(ocx, i);
        const int left = qMax(0, qMin(p1.x(), extent.width() - p2.x()));
        const int top = qMax(0, qMin(p1.y(), extent.height() - p2.y()));
        ocx->dynamicCall("SetCellFloatImage(int, int, int, QString, int)", 1, 1, i, name, id);
        ocx->dynamicCall("MoveFloatImage(int, QString, int, int, int, int)", i, name, left, top, p2.x(), p2.y());
    }
}

void clearFloatImages(QAxWidget *ocx, int sheet)
{
    QStringList names;
    for (QString name = ocx->dynamicCall("GetFirstFloatImage(int)", sheet).toString(); !name.isEmpty();
         name = ocx->dynamicCall("GetNextFloatImage(int)", sheet).toString())
        names.append(name);
    for (const QString &name : names)
        ocx->dynamicCall("DeleteFloatImage(int, QString)", sheet, name);
}

QString tableIdOf(const QTreeWidgetItem *item)
{
    return item->data(0, TableIdRole).toString();
}

void clearAllFloatImages(QAxWidget *ocx)
{
    const int sheets = ocx->dynamicCall("GetTotalSheets()").toInt();
    for (int i = 0; i < sheets; ++i)
        clearFloatImages(ocx, i);
}

} // namespace

void YDKExcelEdit::updateCurOrAllTable(bool currentOnly, const QString &picture, const QPoint &p1, const QPoint &p2)
{
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0)
        return;
    if (QAxWidget *ocx = m_excelWidget->getCurrentOcx())
        stampControl(ocx, picture, p1, p2);
    if (currentOnly)
        return;
    const int current = m_excelWidget->getCurrentIndex();
    for (QTreeWidgetItem *item : projectTableItems(m_projectTree)) {
        const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableIdOf(item));
        const int tab = m_excelWidget->findTab(path);
        if (tab >= 0 && tab != current) {
            stampControl(m_excelWidget->getTabInfoList().at(tab).ocx, picture, p1, p2);
            continue;
        }
        // A failed write-back leaves that table's file as it was.
        YDKHiddenTable hidden(m_project, path);
        stampControl(hidden.control(), picture, p1, p2);
        hidden.writeBack();
    }
}

void YDKExcelEdit::delFloatImageInCurTable()
{
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0)
        return;
    if (QAxWidget *ocx = m_excelWidget->getCurrentOcx())
        clearFloatImages(ocx, ocx->dynamicCall("GetCurSheet()").toInt());
}

void YDKExcelEdit::delFloatImageInAllTable()
{
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0)
        return;
    for (QTreeWidgetItem *item : projectTableItems(m_projectTree)) {
        const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableIdOf(item));
        const int tab = m_excelWidget->findTab(path);
        if (tab >= 0) {
            clearAllFloatImages(m_excelWidget->getTabInfoList().at(tab).ocx);
            continue;
        }
        YDKHiddenTable hidden(m_project, path);
        clearAllFloatImages(hidden.control());
        hidden.writeBack();
    }
}

void YDKExcelEdit::showStampDialog()
{
    if (!m_excelWidget || m_excelWidget->getCurrentIndex() < 0)
        return;
    // The preview reads the table from its file, so it must hold what the tab shows.
    m_excelWidget->saveCurPosFile();
    const int index = m_excelWidget->getCurrentIndex();
    if (index < 0 || index >= m_excelWidget->getTabInfoList().size())
        return;
    const QString path = m_excelWidget->getTabInfoList().at(index).filePath;
    QAxWidget *ocx = m_excelWidget->getCurrentOcx();
    const QString projectName
        = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proName : QString();

    QPointer<YDKDialog> frame = new YDKDialog(true, this);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    const QScreen *screen = QGuiApplication::primaryScreen();
    frame->setGeometry(screen ? (screen->geometry().width() - 1024) / 2 : 0, 120, 1024, 512);
    frame->setTitle(QStringLiteral("请选择表与图章"));
    auto *dialog = new YDKStampSelectDlg(path, ocx, projectName, this);
    connect(dialog, &YDKStampSelectDlg::updateTable, this, &YDKExcelEdit::updateCurOrAllTable);
    connect(dialog, &YDKStampSelectDlg::deleteCurTable, this, &YDKExcelEdit::delFloatImageInCurTable);
    connect(dialog, &YDKStampSelectDlg::deleteAllTable, this, &YDKExcelEdit::delFloatImageInAllTable);
    connect(dialog, &YDKStampSelectDlg::closeDialog, frame, &QWidget::close);
    frame->setContentWidget(dialog);
    frame->exec();
    // The selection dialog went into the frame; both go with it.
    delete frame.data();
}
