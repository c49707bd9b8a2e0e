// Renumbering tables: the running number at the end of each table's numbering cell, given out
// anew over the tables below a tree node or over every table of one template, in tree order.
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKDialog.h"
#include "YDKEditingLog.h"
#include "YDKExcelEdit.h"
#include "YDKExcelTabInfo.h"
#include "YDKExcelWidget.h"
#include "YDKHiddenTable.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKReNumberWidget.h"
#include "YDKServerManager.h"
#include "YDKTableFile.h"
#include "YDKTreeItemWalkers.h"
#include "YDKUtils.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

namespace {

using NumberCell = YDKCllConfig::CellNumberInfo;

// Below 100 a number keeps three digits (007, 042); from 100 on it is written plainly.
QString numberText(int number)
{
    return number < 100 ? QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) : QString::number(number);
}

// The last numbering record of the configuration; false without one.
bool numberCellOf(YDKCllConfig *config, NumberCell &cell)
{
    if (!config || config->requestFillingCount() < 1)
        return false;
    cell = config->requestFillingAt(config->requestFillingCount() - 1);
    return true;
}

QString readNumberCell(QAxWidget *ocx, const NumberCell &cell)
{
    return ocx->dynamicCall("GetCellString(int, int, int)", cell.column, cell.row, cell.sheet).toString();
}

// Type 0 takes the number as the whole text; any other type replaces only a trailing hyphen
// with digits, and a text without one is written back as it was.
void writeNumber(QAxWidget *ocx, const NumberCell &cell, int number)
{
    QString text = numberText(number);
    if (cell.number != 0) {
        static const QRegularExpression trailing(QStringLiteral("[-]\\d+$"));
        text = readNumberCell(ocx, cell).replace(trailing, QLatin1Char('-') + text);
    }
    ocx->dynamicCall("SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, text);
}

QString itemTableId(const QTreeWidgetItem *item)
{
    return item->data(0, TableIdRole).toString();
}

// A table open in a tab: the tab's index (-1 when not open), control and configuration.
struct TabTable
{
    int index = -1;
    QAxWidget *ocx = nullptr;
    QSharedPointer<YDKCllConfig> config;
};

TabTable tabOf(YDKExcelWidget *tabs, const QString &path)
{
    TabTable table;
    table.index = tabs ? tabs->findTab(path) : -1;
    if (table.index < 0)
        return table;
    const YDKExcelTabInfo info = tabs->getTabInfoList().at(table.index);
    table.ocx = info.ocx;
    if (info.cllWidget)
        table.config = info.cllWidget->getCllConfig();
    return table;
}

} // namespace

void YDKExcelEdit::showRenumberDialog()
{
    QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!current)
        return;
    QPointer<YDKDialog> frame = new YDKDialog(true, this);
    frame->setWindowFlags(frame->windowFlags() | Qt::Tool);
    frame->setTitle(QStringLiteral("重新编号"));
    auto *content = new YDKReNumberWidget;
    const int treeType = current->data(0, TreeTypeRole).toInt();
    if (current->data(0, TemplateIdRole).toString().isEmpty() || treeType == 3 || treeType == 4)
        content->disableTypeRule();
    connect(content, &YDKReNumberWidget::cancel, frame, &QDialog::reject);
    connect(content, &YDKReNumberWidget::accept, frame, &QDialog::accept);
    connect(content, &YDKReNumberWidget::confirm, this, &YDKExcelEdit::applyRenumber);
    frame->setContentWidget(content);
    frame->exec();
    // The content went into the frame; both go with it.
    delete frame.data();
}

void YDKExcelEdit::applyRenumber(int start, int rule)
{
    QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    if (!current)
        return;
    // Worked out once per template and run: a failed download is reported once, and a
    // template fetched by the first question is not fetched again.
    QHash<QString, int> types;
    const auto typeOf = [&](const QString &templateId) {
        auto known = types.constFind(templateId);
        if (known == types.constEnd())
            known = types.insert(templateId, templateNumberingType(templateId));
        return known.value();
    };

    QList<QTreeWidgetItem *> chosen;
    if (rule == 2) {
        // A folder has no template to follow.
        const QString templateId = current->data(0, TemplateIdRole).toString();
        if (templateId.isEmpty())
            return;
        for (QTreeWidgetItem *item : projectTableItems(m_projectTree)) {
            if (item->data(0, TemplateIdRole).toString().compare(templateId, Qt::CaseInsensitive) != 0)
                continue;
            const int type = typeOf(templateId);
            if (type == 0 || (type == 1 && !isNumberCellEmpty(item)))
                chosen.append(item);
        }
    } else if (rule == 1) {
        QStringList skipped;
        QTreeWidgetItem *end = nextSiblingOrUpItem(current);
        for (QTreeWidgetItem *item = nextTreeItem(current); item && item != end; item = nextTreeItem(item)) {
            if (!item->data(0, IsTableRole).toBool())
                continue;
            const QString templateId = item->data(0, TemplateIdRole).toString();
            if (skipped.contains(templateId))
                continue;
            const int type = typeOf(templateId);
            if (type == -1)
                skipped.append(templateId);
            else if (type == 0 || !isNumberCellEmpty(item))
                chosen.append(item);
        }
    }

    for (int i = 0; i < chosen.size(); ++i) {
        QTreeWidgetItem *item = chosen.at(i);
        const int number = start + i;
        // The counters follow only a table that took its number: a load failure ends the run
        // with this table as it was, a failed write-back passes on to the next table.
        if (!renumberTableFile(item, number)) {
            qCWarning(lcEditing, "Table %s kept its number: its write-back failed", qUtf8Printable(itemTableId(item)));
            continue;
        }
        item->setData(0, TableCounterRole, number);
        YDKServerManager::instance()->changeCounter(itemTableId(item), number);
    }
}

bool YDKExcelEdit::renumberTableFile(QTreeWidgetItem *item, int number)
{
    const QString path = YDKProjectManager::instance()->tableFilePath(m_project, itemTableId(item));
    const TabTable tab = tabOf(m_excelWidget, path);
    NumberCell cell;
    if (tab.index >= 0) {
        if (!numberCellOf(tab.config.data(), cell))
            return true;
        writeNumber(tab.ocx, cell, number);
        // A failed save is shown by the tab, which keeps the number for the user's next save.
        m_excelWidget->saveTab(tab.index, false);
        return true;
    }
    YDKHiddenTable hidden(m_project, path);
    if (numberCellOf(hidden.config(), cell))
        writeNumber(hidden.control(), cell, number);
    // The save replaces the Edit copy in one step beside the queued one: the table never goes
    // missing to a click on the tree or a relation row while the upload pass is still to come.
    return hidden.writeBack();
}

int YDKExcelEdit::templateNumberingType(const QString &templateId)
{
    YDKProjectData *data = m_project ? m_project->projectData() : nullptr;
    if (!data)
        return -1;
    const QString path = data->templateFilePath(templateId);
    // A template fetched here is read at once, so its tables are numbered like those of a
    // template that was already there.
    if (!fileExists(path) && YDKServerManager::instance()->downloadTemplate(templateId, path) < 1) {
        YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), this);
        return 2;
    }
    QByteArray document, configBytes;
    if (!readTableFile(path, document, configBytes))
        return -1;
    YDKCllConfig config(m_project, configBytes, QString());
    NumberCell cell;
    return numberCellOf(&config, cell) ? cell.number : -1;
}

bool YDKExcelEdit::isNumberCellEmpty(QTreeWidgetItem *item)
{
    const QString path = YDKProjectManager::instance()->tableFilePath(m_project, itemTableId(item));
    const TabTable tab = tabOf(m_excelWidget, path);
    NumberCell cell;
    if (tab.index >= 0)
        return !numberCellOf(tab.config.data(), cell) || readNumberCell(tab.ocx, cell).isEmpty();
    YDKHiddenTable hidden(m_project, path);
    return !numberCellOf(hidden.config(), cell) || readNumberCell(hidden.control(), cell).isEmpty();
}
