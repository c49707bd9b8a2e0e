// The page's record actions: asking for a technical disclosure of one sub-item and for the
// standards page of the current tree item's folder.
#include "LumoObserver.h"
#include "LumoTopics.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKDialog.h"
#include "YDKEditRecords.h"
#include "YDKExcelWidget.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKNumberText.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKSelecteSubItemWidget.h"
#include "YDKServerManager.h"
#include "YDKServiceName.h"
#include "YDKTreeBuilders.h"
#include "YDKWorkspaceLog.h"

#include <QDir>
#include <QFile>
#include <QTreeWidgetItem>
#include <QVariant>
#include <QtMath>

namespace {

const char kNationalStandard[] = "GB50300-2013";
const char kRecordTemplateName[] = "originalRecordTable";
const char kRecordTemplateId[] = "a119ba84-0597-4797-a278-85f8cc8eb849";
// Lines on one sheet of the record table. buildRecordLines and writeRecordLines both rely on it,
// so the repeated full text falls on the first line of a sheet.
const int kLinesPerPage = 15;

// Removes carriage return and line feed pairs only and puts nothing in their place, so the text on
// both sides is joined directly.
QString withoutLineBreaks(QString text)
{
    return text.remove(QStringLiteral("\r\n"));
}

// The requirement cell's text goes in brackets, unless it only names the design.
QString withRequirement(const QString &text, const QString &requirement)
{
    if (requirement.isEmpty() || requirement.compare(QStringLiteral("设计要求"), Qt::CaseInsensitive) == 0)
        return text;
    // Both values go into one arg() call, so a "%1" or "%2" inside a cell's text is not replaced
    // in turn. "Crack width" with "0.2 mm" becomes "Crack width[0.2 mm]".
    return QStringLiteral("%1[%2]").arg(text, requirement);
}

} // namespace

// Any of the actions may be absent, hence the null tests. Calling this twice with the same actions
// would connect them twice and run each command two times per click.
void YDKProjWidget::connectRecordActions()
{
    if (m_disclosureAction)
        connect(m_disclosureAction, &QAction::triggered, this, &YDKProjWidget::disclosureTable);
    for (QAction *action : {m_recordAction.data(), m_toolRecordAction.data()}) {
        if (action)
            connect(action, &QAction::triggered, this, &YDKProjWidget::tableRecord);
    }
    for (QAction *action : {m_standardAction.data(), m_toolStandardAction.data()}) {
        if (action)
            connect(action, &QAction::triggered, this, &YDKProjWidget::showStandard);
    }
}

QString YDKProjWidget::divisionTreePath() const
{
    return m_project->editPath() + QStringLiteral("projectWorkDivision%1StandardTree").arg(QStringLiteral("全国"))
        + QStringLiteral(".txt");
}

void YDKProjWidget::disclosureTable()
{
    const YDKProjectInfo info = m_project->projectData()->projectInfo();
    bool national = false;
    // One root whose name contains the standard's number is enough; the other roots do not matter.
    for (const YDKProjectRoot &root : info.roots)
        national |= root.node_name.contains(QLatin1String(kNationalStandard), Qt::CaseSensitive);
    if (!national) {
        YDKMessageBox::showInfo(QStringLiteral("没有分部-分项数据"), nullptr);
        return;
    }
    const QString treePath = divisionTreePath();
    // A file already present is used as it is, and the server is asked only when there is none.
    if (!fileExists(treePath) && !YDKServerManager::instance()->downloadDivisionTree(treePath, 1, info.location)) {
        YDKMessageBox::showInfo(QStringLiteral("文件下载失败"), this);
        return;
    }
    // The choice is acted on once the chooser has closed, so the new table and any message about
    // it do not appear behind a window that is still open.
    QStringList chosen;
    {
        YDKDialog dialog(true);
        dialog.setParent(this, dialog.windowFlags() | Qt::Tool);
        dialog.setFixedSize(680, 590);
        auto *chooser = new YDKSelecteSubItemWidget(this);
        chooser->loadDivisionTree(treePath);
        dialog.setContentWidget(chooser);
        dialog.setTitle(QStringLiteral("选择分部-分项"));
        connect(chooser, &YDKSelecteSubItemWidget::closeWidget, &dialog, &QDialog::close);
        // The handler writes into chosen, which is declared outside the block and so outlives the
        // dialog and the connection.
        connect(chooser, &YDKSelecteSubItemWidget::signalBreakDown, &dialog,
            [&chosen](const QString &division, const QString &subDivision, const QString &subItem) {
                chosen = QStringList {division, subDivision, subItem};
            });
        dialog.exec();
    }
    // Closing the chooser without a choice leaves the list empty, and nothing is created.
    if (chosen.size() == 3)
        doNewDisclosurTable(chosen.at(0), chosen.at(1), chosen.at(2));
}

void YDKProjWidget::doNewDisclosurTable(const QString &division, const QString &subDivision, const QString &subItem)
{
    if (subItem.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("请选择分项"), nullptr);
        return;
    }
    const QString name = subItem + QStringLiteral("技术交底");
    // The name is what marks a duplicate: a second request for the same sub-item builds the same
    // name and stops here.
    if (hasItemNamed(m_treeItems, name)) {
        YDKMessageBox::showInfo(QStringLiteral("该表格的技术交底已经创建"), nullptr);
        return;
    }
    // The receiver gets the values by position. Their order is not that of this method's
    // parameters: the sub-item comes before the division and sub-division.
    publishTopic(LumoTopics::CreateDisclosurTable, {name, m_disclosureTemplateId, subItem, division, subDivision});
}

void YDKProjWidget::showStandard()
{
    YDKEditRecords::writeFunction(QStringLiteral("规范说明"));
    // No tree, no current item and a top-level item all end with a null parent, so they share the
    // branch without a folder.
    const QTreeWidgetItem *current = m_projectTree ? m_projectTree->currentItem() : nullptr;
    const QTreeWidgetItem *parent = current ? current->parent() : nullptr;
    // The main window reads both values; without a folder it shows the standards dock without a page.
    if (parent)
        publishTopic(LumoTopics::ProjWidgetShowStandard, {true, parent->data(0, NodeNameRole).toString()});
    else
        publishTopic(LumoTopics::ProjWidgetShowStandard, {false, QString()});
}

QString YDKProjWidget::recordTemplatePath() const
{
    return m_project->editPath() + QLatin1String(kRecordTemplateName) + QStringLiteral(".ydk");
}

QString YDKProjWidget::recordFilePath(const QString &sourceTableId) const
{
    // The source table's id leads the file name, so each source table has its own record file and
    // a rerun addresses the same one. Id "T1" gives "T1originalRecordTable.ydk".
    return m_project->orignalPath() + sourceTableId + QLatin1String(kRecordTemplateName) + QStringLiteral(".ydk");
}

// Reads from whichever tab is in front, so callers must have the source table there first. A
// missing control gives an empty text, which the callers cannot tell from an empty cell.
QString YDKProjWidget::currentCellText(int column, int row, int sheet)
{
    QAxWidget *control = m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr;
    if (!control)
        return QString();
    return control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();
}

QString YDKProjWidget::buildRowItemText(int startColumn, int endColumn, int row, int sheet)
{
    QStringList parts;
    // The end column is exclusive, and the requirement stands one column beyond it: with 2 and 5,
    // cells 2, 3 and 4 are joined by "_" and cell 6 goes in brackets. An end column of 100 or more
    // skips the descriptions and leaves only the requirement.
    if (endColumn < 100) {
        for (int column = startColumn; column < endColumn; ++column) {
            const QString text = currentCellText(column, row, sheet);
            if (!text.isEmpty())
                parts << text;
        }
    }
    return withRequirement(parts.join(QLatin1Char('_')), currentCellText(endColumn + 1, row, sheet));
}

QString YDKProjWidget::buildMergedItemText(int startColumn, int endColumn, int firstRow, int row, int sheet)
{
    QStringList parts;
    for (int column = startColumn; column < endColumn; ++column) {
        QString text = currentCellText(column, row, sheet);
        // A merged description holds its text in its top row.
        for (int above = row - 1; text.isEmpty() && above > firstRow; --above)
            text = currentCellText(column, above, sheet);
        if (!text.isEmpty())
            parts << text;
    }
    // Here the requirement is read from endColumn itself, unlike in buildRowItemText. It comes
    // from this row alone, without the search upward that the descriptions get.
    return withRequirement(parts.join(QLatin1Char('_')), currentCellText(endColumn, row, sheet));
}

QStringList YDKProjWidget::buildGridItemTexts(
    int startColumn, int endColumn, int headerRow, int topRow, int row, int sheet)
{
    QStringList texts;
    QAxWidget *control = m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr;
    if (!control)
        return texts;
    // This range includes endColumn, whereas the two builders above stop before theirs.
    for (int column = startColumn; column <= endColumn; ++column) {
        const double number = control->dynamicCall("GetCellDouble(int, int, int)", column, headerRow, sheet).toDouble();
        // Only columns whose number in the header row does not round to zero give a text: 0.4 is
        // skipped, 0.5 is kept.
        if (qRound(number) == 0)
            continue;
        const QString lead = currentCellText(4, row, sheet);
        QString value = currentCellText(column, row, sheet);
        // Headings are read from the bottom row up and put in front each time, so the topmost ends
        // up first. With "A" above "B", value "5" and lead "L", the value grows to "B_5", then
        // "A_B_5", and the text is "L_A_B_5".
        for (int r = headerRow - 1; r >= topRow; --r) {
            QString heading = currentCellText(column, r, sheet);
            // A heading merged across columns stands in its leftmost cell.
            for (int left = column - 1; heading.isEmpty() && left >= startColumn; --left)
                heading = currentCellText(left, r, sheet);
            if (!heading.isEmpty())
                value = heading + QLatin1Char('_') + value;
        }
        texts << withoutLineBreaks(lead + QLatin1Char('_') + value).trimmed();
    }
    return texts;
}

QString YDKProjWidget::buildStrengthItemText(int startColumn, int row, int sheet)
{
    // The searches stop at the sheet's first row; nothing found there leaves the text empty.
    const auto firstAbove = [&](int column) {
        for (int r = row; r >= 0; --r) {
            const QString text = currentCellText(column, r, sheet);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    };
    const QString member = firstAbove(4);
    const QString span = firstAbove(5);
    // One arg() call fills all four places, so percent signs from the cells or from the fixed
    // wording are not taken for placeholders. Member "M", start cell "S", span "P" and 75 give
    // "M_S_P的拆模强度应75%设计强度".
    return QStringLiteral("%1_%2_%3%4")
        .arg(member, currentCellText(startColumn, row, sheet), span + QStringLiteral("的拆模强度应"),
            currentCellText(startColumn + 2, row, sheet) + QStringLiteral("%设计强度"));
}

// Turns the sampling records into the lines of the record table, reading the source table in
// front. Returns false only when a required count is missing, after telling the user; lines may be
// partly filled by then and must not be used. A null config gives true and no lines.
bool YDKProjWidget::buildRecordLines(const QSharedPointer<YDKCllConfig> &config, QList<RecordLine> &lines)
{
    if (!config)
        return true;
    const int count = config->samplingRecordCount();
    // The heading rows are fixed by the first grid record and kept for the later ones, because
    // only that record stands directly below the headings.
    bool gridStarted = false;
    int headerRow = 0;
    int topRow = 0;
    for (int i = 0; i < count; ++i) {
        const YDKCllConfig::SamplingRecordInfo record = config->samplingRecordAt(i);
        const int sheet = record.sheet;
        // Read as the lot's cell takes a count (full width, blanks around it); no count is none.
        int samples = 0;
        if (readCount(currentCellText(record.actualColumn, record.actualRow, sheet), samples) != CountRefusal::None)
            samples = 0;
        // Column and row both 0 mean that the record has no minimum cell.
        const QString minimum = record.minimumColumn != 0 || record.minimumRow != 0
            ? currentCellText(record.minimumColumn, record.minimumRow, sheet)
            : QString();
        // A missing count is refused only where the minimum cell demands all items. Elsewhere the
        // record goes on with zero samples.
        if (samples == 0 && minimum.compare(QStringLiteral("全"), Qt::CaseInsensitive) == 0) {
            YDKMessageBox::showInfo(QStringLiteral("有检验项目未填写抽样数量"), nullptr);
            return false;
        }
        QStringList texts;
        // The mode selects how the sheet lays out an item's description. Only the grid mode can
        // give several texts for one record; an unknown mode gives none, so the record adds no
        // lines.
        switch (record.orignalMode) {
        case 0:
            texts << withoutLineBreaks(
                buildRowItemText(record.orignalFirst, record.orignalSecond, record.recordRow, sheet));
            break;
        case 1:
            texts << withoutLineBreaks(buildMergedItemText(record.orignalFirst, record.orignalSecond,
                config->samplingRecordAt(0).recordRow, record.recordRow, sheet));
            break;
        case 2:
            if (!gridStarted) {
                gridStarted = true;
                // If the previous record is in row 20 and the first grid record in row 24, the
                // numbers are read from row 23 and the headings from rows 22 and 21.
                headerRow = record.recordRow - 1;
                // A first record has none before it: the headings then reach up to row 1.
                topRow = i > 0 ? config->samplingRecordAt(i - 1).recordRow + 1 : 1;
            }
            texts = buildGridItemTexts(
                record.orignalFirst, record.orignalSecond, headerRow, topRow, record.recordRow, sheet);
            break;
        case 3: texts << withoutLineBreaks(buildStrengthItemText(record.orignalFirst, record.recordRow, sheet)); break;
        default: break;
        }
        for (const QString &text : qAsConst(texts)) {
            // A record whose cells gave no text adds no lines, whatever its sample count.
            if (text.isEmpty() && record.orignalMode != 2)
                continue;
            // The first line is added for zero samples too, so counts 0 and 1 both give a single
            // line.
            lines.append({record.orignalText, text});
            for (int k = 1; k < samples; ++k) {
                // Each page starts with the full text.
                const bool pageStart = lines.size() % kLinesPerPage == 0;
                lines.append({record.orignalText, pageStart ? text : QStringLiteral("同上")});
            }
        }
    }
    return true;
}

// Brings the record table to the front and fills in its caption and header. Everything needed from
// the source table is read first, because opening the record table changes which tab the cell
// reads address.
bool YDKProjWidget::openRecordTable(const QSharedPointer<YDKCllConfig> &config, const QString &recordPath)
{
    QString header;
    if (config && config->requestFillingCount() > 0) {
        const YDKCllConfig::CellNumberInfo cell = config->requestFillingAt(config->requestFillingCount() - 1);
        // The label is the nearest filled cell among up to four to the left of the last request
        // cell. For column 6 the search tries 5, 4, 3 and 2. The request cell's own text is then
        // appended.
        for (int left = 1; left <= 4 && header.isEmpty(); ++left)
            header = currentCellText(cell.column - left, cell.row, cell.sheet);
        header += currentCellText(cell.column, cell.row, cell.sheet);
    }
    // The lot's full name, as the tree holds it: the tab's caption is shortened to the tab's
    // width, which depends on how many tabs are open. A table outside the tree keeps the
    // caption (shown padded; the record table takes the name itself).
    const QString sourceId = m_excelWidget->getCurrentTabInfo().tableName;
    const QTreeWidgetItem *sourceItem = sourceId.isEmpty() ? nullptr : m_treeItems.value(sourceId);
    const QString caption
        = sourceItem ? sourceItem->data(0, NodeNameRole).toString() : m_excelWidget->getCurrentTabText().trimmed();
    // An open record table is only brought forward, without a new caption or header. tableRecord
    // closes such a tab beforehand.
    if (m_excelWidget->findTab(recordPath) >= 0) {
        m_excelWidget->setCurrentTabByPath(recordPath);
        return true;
    }
    try {
        if (m_excelWidget->openTable(
                recordPath, caption + QStringLiteral("原始记录表"), nullptr, QString(), false, false, false)
            < 0)
            return false;
    } catch (const YDKException &error) {
        qCWarning(lcWorkspace).noquote() << "record table" << recordPath << "not opened:" << error.what();
        return false;
    }
    m_excelWidget->setCurrentTabByPath(recordPath);
    QAxWidget *control = m_excelWidget->getCurrentOcx();
    if (!control)
        return false;
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    // Caption and header are set before writeRecordLines copies the sheet, so the further pages
    // carry them too.
    control->dynamicCall("SetCellString(int, int, int, string)", 4, 5, sheet, caption);
    control->dynamicCall("SetCellString(int, int, int, string)", 12, 5, sheet, header);
    m_excelWidget->saveTab(m_excelWidget->getCurrentIndex(), false);
    control->setProperty("WorkbookReadonly", true);
    return true;
}

// Lays the lines out over as many sheets as they need, in the control of the front tab.
// openRecordTable must have succeeded before, or the lines would go into another table.
void YDKProjWidget::writeRecordLines(const QList<RecordLine> &lines)
{
    QAxWidget *control = m_excelWidget ? m_excelWidget->getCurrentOcx() : nullptr;
    if (!control)
        return;
    const int first = control->dynamicCall("GetCurSheet()").toInt();
    // Rounds up: 15 lines need one page, 16 need (16 + 14) / 15 = 2. No lines give 0, which is
    // written as 1 because the sheet itself remains.
    const int pages = (lines.size() + kLinesPerPage - 1) / kLinesPerPage;
    const auto setText = [control](int column, int row, int sheet, const QString &text) {
        control->dynamicCall("SetCellString(int, int, int, string)", column, row, sheet, text);
    };
    setText(12, 3, first, QString::number(qMax(pages, 1)));
    setText(15, 3, first, QStringLiteral("1"));
    if (pages > 1) {
        // The extra sheets are made before any line is written, so the copies hold the form and
        // the page total but no lines. Only the page number then has to be set on each.
        control->dynamicCall("InsertSheet(int, int)", 1, pages - 1);
        for (int k = 1; k < pages; ++k) {
            control->dynamicCall("CopySheet(int, int)", k, 0);
            setText(15, 3, first + k, QString::number(k + 1));
        }
    }
    for (int j = 0; j < lines.size(); ++j) {
        const int sheet = first + j / kLinesPerPage;
        // Lines stand in every second row, from 7 to 35. Line index 16 goes to the second sheet,
        // row 9.
        const int row = 7 + 2 * (j % kLinesPerPage);
        setText(2, row, sheet, lines.at(j).item);
        control->dynamicCall("SetCellFontStyle(int, int, int, int)", 2, row, sheet, 0);
        setText(3, row, sheet, lines.at(j).text);
        control->dynamicCall("SetCellFontStyle(int, int, int, int)", 3, row, sheet, 0);
    }
    control->dynamicCall("SetCurSheet(int)", 0);
}

// Builds the original-record table for the table in front. The order matters: the template is put
// in place, the source is brought to the front, its cells are turned into lines, and only then is
// the record table opened and filled. The checks on lot and capacity stop the run before anything
// is opened.
void YDKProjWidget::tableRecord()
{
    YDKEditRecords::writeFunction(QStringLiteral("原始记录表"));
    if (!m_excelWidget)
        return;
    QTreeWidgetItem *templateItem = findItemBySearchTag(m_treeItems, QLatin1String(kRecordTemplateName));
    const int source = m_excelWidget->getCurrentIndex();
    if (source < 0 || source >= m_excelWidget->getTabInfoList().size())
        return;
    // Kept by path, because the index can change once a tab is closed further down.
    const QString sourcePath = m_excelWidget->getTabInfoList().at(source).filePath;
    const QString localTemplate = recordTemplatePath();
    const QString recordPath = recordFilePath(m_excelWidget->getTabInfoList().at(source).tableName);
    QDir().mkpath(m_project->orignalPath());
    if (fileExists(localTemplate)) {
        copyFile(localTemplate, recordPath, false);
    } else {
        // The search tag is tried first and the fixed template id is the fallback.
        if (!templateItem)
            templateItem = findTemplateItem(m_treeItems, QLatin1String(kRecordTemplateId));
        if (templateItem) {
            const QString templateId = templateItem->data(0, TemplateIdRole).toString();
            const QString downloaded = YDKServiceName::accept(templateId, "downloadTemplate")
                ? m_project->editPath() + templateId + QStringLiteral(".ydk")
                : QString();
            if (YDKServerManager::instance()->downloadTemplate(templateId, downloaded) < 1) {
                YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), this);
                return;
            }
            // QFile::rename does not replace an existing file, so the target is removed first. The
            // template is kept under its local name, and later runs take the branch above without
            // a download.
            QFile::remove(localTemplate);
            QFile::rename(downloaded, localTemplate);
            copyFile(localTemplate, recordPath, false);
        }
    }
    // A rerun rebuilds the record table: its open tab goes without saving.
    const int recordTab = m_excelWidget->findTab(recordPath);
    // The fresh copy is already at recordPath, and saving the old tab would overwrite it.
    if (recordTab >= 0)
        m_excelWidget->closeTab(recordTab, false, false);
    // Closing the record tab may have moved the source tab.
    const int sourceIndex = m_excelWidget->findTab(sourcePath);
    if (sourceIndex < 0)
        return;
    // The cell reads below address the front tab, so the source has to be there for the capacity,
    // the lines and the header.
    m_excelWidget->setCurrentTabByPath(sourcePath);
    YDKCllWidget *cll = m_excelWidget->getTabInfoList().at(sourceIndex).cllWidget;
    const QSharedPointer<YDKCllConfig> config = cll ? cll->getCllConfig() : QSharedPointer<YDKCllConfig>();
    m_excelWidget->saveTab(sourceIndex, false);

    if (!config || config->inspectionLotUnitCount() == 0) {
        YDKMessageBox::showInfo(QStringLiteral("数据错误"), nullptr);
        return;
    }
    const YDKCllConfig::CellValueInfo unit = config->inspectionLotUnitAt(0);
    QString capacity = currentCellText(unit.column, unit.row, unit.sheet);
    // The unit is taken out of the cell's text so that only the amount is checked: "120件" with
    // unit "件" leaves "120", and a cell holding just the unit counts as not filled in.
    if (!unit.value.isEmpty())
        capacity.remove(unit.value, Qt::CaseSensitive);
    if (capacity.isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("检验批容量未填写"), nullptr);
        return;
    }
    if (capacity == QLatin1String("0")) {
        YDKMessageBox::showInfo(QStringLiteral("检验批容量不能为0"), nullptr);
        return;
    }
    QList<RecordLine> lines;
    // The lines are collected while the source is still in front. Opening the record table first
    // would make buildRecordLines read the new form instead.
    if (!buildRecordLines(config, lines))
        return;
    if (!openRecordTable(config, recordPath))
        return;
    writeRecordLines(lines);
}
