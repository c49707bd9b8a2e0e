// Replacing cell texts in the current cell, the current table or every table of the project.
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKExcelTabInfo.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectManager.h"
#include "YDKTreeItemWalkers.h"
#include "YDKUtils.h"
#include "YDKWorkspaceShared.h"

#include <QTreeWidgetItem>

#include <set>
#include <tuple>

using namespace workspace;

namespace {

const int kReadOnlyInput = 5;
const int kPlainInput = 0;

const char *const kGetCellString = "GetCellString(int, int, int)";
const char *const kSetCellString = "SetCellString(int, int, int, QString)";
const char *const kGetCellInput = "GetCellInput(int, int, int)";
const char *const kSetCellInput = "SetCellInput(int, int, int, int)";

struct CellAddress
{
    int column;
    int row;
    int sheet;
};

CellAddress currentCell(QAxWidget *control)
{
    return {control->dynamicCall("GetCurrentCol()").toInt(), control->dynamicCall("GetCurrentRow()").toInt(),
        control->dynamicCall("GetCurSheet()").toInt()};
}

bool isReadOnly(QAxWidget *control, const CellAddress &cell)
{
    return control->dynamicCall(kGetCellInput, cell.column, cell.row, cell.sheet).toInt() == kReadOnlyInput;
}

// Writes text into the cell; a read-only cell is unlocked for the write and locked again.
void writeCell(QAxWidget *control, const CellAddress &cell, const QString &text, bool readOnly)
{
    if (readOnly)
        control->dynamicCall(kSetCellInput, cell.column, cell.row, cell.sheet, kPlainInput);
    control->dynamicCall(kSetCellString, cell.column, cell.row, cell.sheet, text);
    if (readOnly)
        control->dynamicCall(kSetCellInput, cell.column, cell.row, cell.sheet, kReadOnlyInput);
}

QString cellText(QAxWidget *control, const CellAddress &cell)
{
    return control->dynamicCall(kGetCellString, cell.column, cell.row, cell.sheet).toString();
}

// A filling cell that was replaced holds the user's value from now on: kept so, the table's
// next load leaves it standing instead of filling it again (the project's name would come back).
void keepAsUserValue(YDKCllConfig *config, const CellAddress &cell, const QString &text)
{
    if (!config)
        return;
    for (int i = 0; i < config->fillingRuleCount(); ++i) {
        YDKCllConfig::FillingRuleInfo &record = config->fillingRuleAt(i);
        if (record.column != cell.column || record.row != cell.row || record.sheet != cell.sheet)
            continue;
        config->setUserValue(record.name, text);
        record.value = text;
        record.userChanged = true;
    }
}

YDKCllConfig *tabConfig(const YDKExcelTabInfo &info)
{
    return info.cllWidget ? info.cllWidget->getCllConfig().data() : nullptr;
}

bool isShownOnly(const YDKExcelTabInfo &info)
{
    return info.isTemplate || info.isAttachmentPreview;
}

// A replaced value in a measured cell is checked and counted as a typed one; a hidden control
// has no controller.
void followReplacedCells(YDKExcelWidget *tabs, QAxWidget *control)
{
    if (!tabs)
        return;
    for (const YDKExcelTabInfo &info : tabs->getTabInfoList()) {
        if (info.ocx == control && info.cllWidget)
            info.cllWidget->applyCellChanges();
    }
}

} // namespace

void YDKProjWidget::replaceInCurrentTable(
    const QString &findText, const QString &replacement, bool, bool replaceReadOnly, int mode)
{
    if (findText.isEmpty())
        return;
    if (mode == 3) {
        replaceInAllTables(findText, replacement, replaceReadOnly);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    YDKExcelWidget *tabs = excelWidget();
    if (!tabs || tabs->getCurrentIndex() < 0) {
        YDKMessageBox::showInfo(QStringLiteral("当前无打开的表！"), this);
        return;
    }
    if (isShownOnly(tabs->getCurrentTabInfo())) {
        YDKMessageBox::showInfo(QStringLiteral("模板和导入文件不能查找替换"), this);
        return;
    }
    QAxWidget *control = tabs->getCurrentOcx();
    if (!control)
        return;
    YDKCllConfig *config = tabConfig(tabs->getCurrentTabInfo());
    if (mode == 2) {
        replaceInControl(control, findText, replacement, replaceReadOnly, config);
        return;
    }
    const CellAddress cell = currentCell(control);
    const QString replaced = cellText(control, cell).replace(findText, replacement);
    const bool readOnly = isReadOnly(control, cell);
    if (readOnly && !replaceReadOnly) {
        YDKMessageBox::showInfo(QStringLiteral("只读单元格无法替换,请勾选‘替换只读单元格’选项!"), this);
        return;
    }
    writeCell(control, cell, replaced, readOnly);
    keepAsUserValue(config, cell, replaced);
    followReplacedCells(tabs, control);
}

int YDKProjWidget::replaceInControl(
    QAxWidget *control, const QString &findText, const QString &replacement, bool replaceReadOnly, YDKCllConfig *config)
{
    if (!control || findText.isEmpty())
        return 0;
    // Templates and previews are only shown; a hidden control belongs to no tab.
    if (YDKExcelWidget *tabs = excelWidget()) {
        for (const YDKExcelTabInfo &info : tabs->getTabInfoList()) {
            if (info.ocx == control && isShownOnly(info))
                return 0;
        }
    }
    // The pass ends when the control's search comes round to a handled cell, also when the
    // replacement itself holds the find text.
    std::set<std::tuple<int, int, int>> handled;
    int changed = 0;
    int result = control->dynamicCall(kFind, findText, 1, 0, 0, 0).toInt();
    for (int calls = 1; result >= 0 && calls < kMaxFindCalls; ++calls) {
        const CellAddress cell = currentCell(control);
        const auto key = std::make_tuple(cell.sheet, cell.column, cell.row);
        if (!handled.insert(key).second)
            break;
        const QString text = cellText(control, cell);
        const QString replaced = QString(text).replace(findText, replacement);
        // Our control writes read-only cells through its interface: without the option they
        // are left as the single-cell replace leaves them.
        const bool readOnly = isReadOnly(control, cell);
        if ((!readOnly || replaceReadOnly) && replaced != text) {
            writeCell(control, cell, replaced, readOnly);
            keepAsUserValue(config, cell, replaced);
            ++changed;
        }
        result = control->dynamicCall(kFind, findText, 1, 0, 0, 0).toInt();
    }
    if (changed > 0)
        followReplacedCells(excelWidget(), control);
    return changed;
}

void YDKProjWidget::replaceInAllTables(const QString &findText, const QString &replacement, bool replaceReadOnly)
{
    QTreeWidget *tree = projectTree();
    YDKExcelWidget *tabs = excelWidget();
    if (!tree || !tabs || findText.isEmpty())
        return;
    QTreeWidgetItem *start = tree->currentItem();
    if (!start && tree->topLevelItemCount() > 0)
        start = tree->topLevelItem(0);
    QTreeWidgetItem *item = start;
    while (item) {
        if (isTableCandidate(item) && !findInTableFile(item, false, findText).isEmpty()) {
            const QString tableId = item->data(0, TableIdRole).toString();
            const int tab = tabs->findTab(m_project->editPath() + tableId + QStringLiteral(".ydk"));
            if (tab >= 0) {
                const YDKExcelTabInfo info = tabs->getTabInfoList().at(tab);
                if (replaceInControl(info.ocx, findText, replacement, replaceReadOnly, tabConfig(info)) > 0)
                    tabs->saveTab(tab, false);
            } else {
                const QString path = YDKProjectManager::instance()->tableFilePath(m_project, tableId);
                YDKHiddenTable table(m_project, path);
                table.keepConfigChanges();
                if (replaceInControl(table.control(), findText, replacement, replaceReadOnly, table.config()) > 0)
                    writeBackToCache(table, path);
            }
        }
        item = nextTreeItem(item);
        if (item == start)
            break;
    }
}

void YDKProjWidget::writeBackToCache(YDKHiddenTable &table, const QString &path)
{
    if (!table.writeBack())
        throw YDKException(kTextFileCreateFailed);
    // The change waits in Edit/Cache for the upload, which brings it back into Edit.
    deleteFile(path);
}
