// Generated tables: the inspection-lot sheets of a sub-item, the divisional summary and the
// listing table, written from the lists the workspace collects.
#include "YDKCllWidget.h"

#include "QAxWidget.h"

#include <QSet>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

bool keyIs(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The position of the key's text in a record, -1 for keys without rows.
int columnOf(const QString &key, const std::initializer_list<const char *> &keys)
{
    int index = 0;
    for (const char *name : keys) {
        if (keyIs(key, name))
            return index;
        ++index;
    }
    return -1;
}

const std::initializer_list<const char *> kLotRowKeys
    = {"jypname", "jypcapacity", "jypsite", "jypresult", "jypconclusion"};
const std::initializer_list<const char *> kSubItemRowKeys
    = {"Ffxname", "Fzfbname", "Fjypnumber", "Fresult", "Fconclusion"};

void writeCell(QAxWidget *x, const YDKCllConfig::CellValueInfo &cell, const QString &text)
{
    x->dynamicCall("SetCellString(int, int, int, QString)", cell.column, cell.row, cell.sheet, text);
}

// One text per record into the rows from the cell's row down, perSheet to a sheet from sheet 0
// on, whatever sheet the record names.
void writePagedRows(QAxWidget *x, const YDKCllConfig::CellValueInfo &cell, const QStringList &texts, int perSheet)
{
    for (int i = 0; i < texts.size(); ++i) {
        x->dynamicCall(
            "SetCellString(int, int, int, QString)", cell.column, cell.row + i % perSheet, i / perSheet, texts.at(i));
    }
}

struct ListingCellShape
{
    int firstCol = 0, lastCol = 0, rowSpan = 0;
    bool operator==(const ListingCellShape &o) const
    {
        return firstCol == o.firstCol && lastCol == o.lastCol && rowSpan == o.rowSpan;
    }
};

// The merged block a cell of the control's current sheet starts, as columns and a row count;
// a row span of 0 for a cell that lies inside a block begun on an earlier row.
ListingCellShape listingCellShape(QAxWidget *x, int col, int row)
{
    QList<QVariant> args {col, row, 0, 0, 0, 0};
    x->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", args);
    ListingCellShape shape;
    shape.firstCol = args.value(2).toInt();
    shape.lastCol = args.value(4).toInt();
    const int firstRow = args.value(3).toInt(), lastRow = args.value(5).toInt();
    shape.rowSpan = firstRow == row ? lastRow - firstRow + 1 : 0;
    return shape;
}

// The cells a listing row is written to (number, content, date, file number), from the first
// general-filling record, and the first row of the form; no cells without such a record.
struct ListingCells
{
    QList<YDKCllConfig::CellPos> cells;
    int firstRow = 0;
};

ListingCells listingCells(YDKCllConfig &config)
{
    ListingCells form;
    if (config.generalFillingCount() == 0)
        return form;
    const YDKCllConfig::GeneralFillingInfo cells = config.generalFillingAt(0);
    form.cells = {{cells.indexColumn, cells.indexRow}, {cells.contentColumn, cells.contentRow},
        {cells.createDateColumn, cells.createDateRow}, {cells.fileNumberColumn, cells.fileNumberRow}};
    form.firstRow = form.cells.first().row;
    for (const YDKCllConfig::CellPos &cell : form.cells)
        form.firstRow = std::min(form.firstRow, cell.row);
    return form;
}

// The listing rows of the form on sheet 0 from its first one: the rows below it whose cells are
// made as the first one's and whose listing cells (columns) are empty. A footer (a text where
// the listing writes, other merged blocks) ends them, as does the sheet's end.
int listingFormRows(QAxWidget *x, int firstRow, const QList<int> &columns, bool emptyOnly = true)
{
    const int previous = x->dynamicCall("GetCurSheet()").toInt();
    x->dynamicCall("SetCurSheet(int)", 0);
    const int rows = x->dynamicCall("GetRows(int)", 0).toInt();
    const int cols = x->dynamicCall("GetCols(int)", 0).toInt();
    QVector<ListingCellShape> first(cols + 1);
    for (int c = 1; c <= cols; ++c)
        first[c] = listingCellShape(x, c, firstRow);
    int count = 1;
    for (int r = firstRow + 1; r <= rows; ++r, ++count) {
        bool alike = true;
        for (int c = 1; c <= cols && alike; ++c)
            alike = listingCellShape(x, c, r) == first[c];
        for (int k = 0; k < columns.size() && alike && emptyOnly; ++k)
            alike = x->dynamicCall("GetCellString2(int, int, int)", columns.at(k), r, 0).toString().trimmed().isEmpty();
        if (!alike)
            break;
    }
    x->dynamicCall("SetCurSheet(int)", previous);
    return count;
}

} // namespace

QPair<int, int> YDKCllWidget::listingEntryRows() const
{
    const ListingCells form = listingCells(*m_cllConfig);
    if (form.cells.isEmpty() || form.firstRow < 1)
        return {0, -1};
    // Entries the user wrote count as entry rows: only the form's own cells end them.
    return {form.firstRow, form.firstRow + listingFormRows(m_control, form.firstRow, {}, false) - 1};
}

void YDKCllWidget::copyFirstSheet(int count)
{
    if (count < 2)
        return;
    m_control->dynamicCall("InsertSheet(int, int)", 1, count - 1);
    for (int i = 1; i < count; ++i)
        m_control->dynamicCall("CopySheet(int, int)", i, 0);
}

int YDKCllWidget::summaryRowsOf(const QString &key, bool subItems)
{
    return columnOf(key, subItems ? kSubItemRowKeys : kLotRowKeys) < 0 ? 1
        : subItems                                                     ? SubItemsPerSummarySheet
                                                                       : LotsPerSummarySheet;
}

void YDKCllWidget::createInspectionLotSheets(QList<QStringList> lots)
{
    if (lots.isEmpty())
        return;
    const int count = lots.size();
    const int sheets = int(std::ceil(count / double(LotsPerSummarySheet)));
    const QStringList &first = lots.first();
    for (int i = 0; i < m_cllConfig->jypSummaryCellCount(); ++i) {
        const YDKCllConfig::CellValueInfo cell = m_cllConfig->jypSummaryCellAt(i);
        if (keyIs(cell.name, "fxname")) {
            // The sub-item's name ends in two characters that the header does not show; a single
            // character has nothing to drop.
            const QString name = first.value(0);
            writeCell(m_control, cell, withoutLineBreaks(name.size() >= 2 ? name.left(name.size() - 2) : name));
        } else if (keyIs(cell.name, "fbname")) {
            writeCell(m_control, cell, withoutLineBreaks(first.value(1)));
        } else if (keyIs(cell.name, "jypnumber")) {
            writeCell(m_control, cell, QString::number(count));
        }
    }
    copyFirstSheet(sheets);
    for (int i = 0; i < m_cllConfig->jypSummaryCellCount(); ++i) {
        const YDKCllConfig::CellValueInfo cell = m_cllConfig->jypSummaryCellAt(i);
        const int text = columnOf(cell.name, kLotRowKeys);
        if (text < 0)
            continue;
        QStringList texts;
        for (const QStringList &lot : lots)
            texts << lot.value(text + 2);
        writePagedRows(m_control, cell, texts, LotsPerSummarySheet);
    }
    rememberChainTexts(); // written here, not by the user
}

void YDKCllWidget::createSummarySheets(QList<QStringList> subItems)
{
    if (subItems.isEmpty())
        return;
    const int count = subItems.size();
    const int sheets = int(std::ceil(count * 0.125));
    const QString firstPath = subItems.first().value(1);
    for (int i = 0; i < m_cllConfig->fxSummaryCellCount(); ++i) {
        const YDKCllConfig::CellValueInfo cell = m_cllConfig->fxSummaryCellAt(i);
        if (keyIs(cell.name, "Ffbname")) {
            writeCell(m_control, cell, firstPath.left(firstPath.indexOf(QStringLiteral("分部"))));
        } else if (keyIs(cell.name, "Fzfbprojnumber")) {
            // Distinct paths, compared whole: one path inside another is still a sub-division of its own.
            QSet<QString> paths;
            for (const QStringList &item : subItems)
                paths.insert(item.value(1));
            writeCell(m_control, cell, QString::number(paths.size()));
        } else if (keyIs(cell.name, "Ffxprojnumber")) {
            writeCell(m_control, cell, QString::number(count));
        }
    }
    copyFirstSheet(sheets);
    for (int i = 0; i < m_cllConfig->fxSummaryCellCount(); ++i) {
        const YDKCllConfig::CellValueInfo cell = m_cllConfig->fxSummaryCellAt(i);
        const int text = columnOf(cell.name, kSubItemRowKeys);
        if (text < 0)
            continue;
        QStringList texts;
        for (const QStringList &item : subItems) {
            QString value = item.value(text);
            if (text == 1) {
                // The sub-division: between the first "-" and the first "子分部"; a missing end
                // runs to the end of the path.
                const int dash = value.indexOf(QLatin1Char('-'));
                const int length = value.indexOf(QStringLiteral("子分部")) - dash - 1;
                value = value.mid(dash + 1, length < 0 ? -1 : length);
            }
            texts << value;
        }
        writePagedRows(m_control, cell, texts, SubItemsPerSummarySheet);
    }
    rememberChainTexts(); // written here, not by the user
}

void YDKCllWidget::fillSummaryRows(QList<QStringList> rows)
{
    const ListingCells form = listingCells(*m_cllConfig);
    if (form.cells.isEmpty())
        return;
    const QList<YDKCllConfig::CellPos> &targets = form.cells;
    const int firstRow = form.firstRow;
    // Rows past the form's own are made as its last one is: its cells, borders and height; what
    // follows the form (its footer, with the cells the configuration names there) moves down.
    QList<int> columns;
    for (const YDKCllConfig::CellPos &cell : targets)
        columns << cell.column;
    const int formRows = firstRow >= 1 ? listingFormRows(m_control, firstRow, columns) : int(rows.size());
    if (rows.size() > formRows) {
        const int at = firstRow + formRows;
        const int added = rows.size() - formRows;
        m_control->dynamicCall("InsertRow2(int, int, int, int)", at, added, 0, 2);
        for (int k = 0; k < added; ++k)
            m_cllConfig->updateConfInfo({0, int(YDKTableShiftKind::RowInserted), at, m_tableName});
    }
    for (int i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < targets.size(); ++k) {
            m_control->dynamicCall("SetCellString(int, int, int, QString)", targets.at(k).column, targets.at(k).row + i,
                0, rows.at(i).value(k));
        }
    }
    rememberChainTexts(); // written here, not by the user
}
