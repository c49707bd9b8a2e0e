// YDKCllConfig: following the row, column and sheet edits of the table, in the record lists and in the
// document alike.
#include "YDKCllConfig.h"
#include "YDKCllConfig_p.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>

using namespace YDKCllConfigXml;

namespace {

void moveAt(int &coordinate, int index, int delta)
{
    if (coordinate >= index)
        coordinate += delta;
}

template<typename L, typename P> void dropWhere(L &list, P predicate)
{
    list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
}

// The sheet an element's cell lies on in the document walks: its own "sheet", else the sheet
// of the sampling item it belongs to (the lists place all of an item's cells on its result
// cell's sheet), else 0.
int walkSheet(const IRVNXMLNodePtr &node, int inheritedSheet)
{
    if (inheritedSheet >= 0)
        return inheritedSheet;
    return sheetOf(node);
}

bool isSamplingItem(const IRVNXMLNodePtr &node)
{
    return isNamed(node, QStringLiteral("sampling")) && isNamed(node.parent(), QStringLiteral("inspectionlot"));
}

int childSheet(const IRVNXMLNodePtr &node, int inheritedSheet)
{
    if (inheritedSheet < 0 && isSamplingItem(node))
        return sheetOf(findChildNode(node, QStringLiteral("result")));
    return inheritedSheet;
}

// A childless element's attribute as the walks compare it; empty texts take no part.
std::optional<int> walkValue(const IRVNXMLNodePtr &node, const QString &attribute)
{
    if (node.hasChildNodes() || !node->isElement() || !node.hasAttribute(attribute))
        return std::nullopt;
    const QString text = node.attribute(attribute);
    if (text.isEmpty())
        return std::nullopt;
    return toInt(text);
}

// The rows of the sheet's entries, in list order.
template<typename L> QList<int> rowsOn(const L &list, int sheet)
{
    QList<int> rows;
    for (const auto &r : list) {
        if (r.sheet == sheet)
            rows.append(r.row);
    }
    return rows;
}

bool isCellElement(const IRVNXMLNodePtr &node)
{
    return node->isElement() && !node.hasChildNodes()
        && (node.hasAttribute(QStringLiteral("x")) || node.hasAttribute(QStringLiteral("y"))
            || node.hasAttribute(QStringLiteral("sheet")));
}

// Moves the "sheet" of every cell element below node; a cell without one lies on sheet 0 and is
// given one when sheet 0 moves. The cells of a sampling item lie on its result cell's sheet and
// only the result is moved; the item leaves as one unit with a deleted sheet.
template<typename F> void moveSheetAttributes(const IRVNXMLNodePtr &node, F movedTo)
{
    IRVNXMLNodePtr child = node.childNode(QString());
    while (!child.isNull()) {
        const IRVNXMLNodePtr next = child.nextSiblingNamed(QString());
        if (!child->isElement()) {
            // text and comments carry no cell
        } else if (isSamplingItem(child)) {
            const IRVNXMLNodePtr result = findChildNode(child, QStringLiteral("result"));
            const int sheet = sheetOf(result);
            const int moved = movedTo(sheet);
            if (moved < 0)
                node.removeChild(child);
            else if (moved != sheet && !result.isNull())
                result.setAttributeInt(QStringLiteral("sheet"), moved);
        } else if (child.hasChildNodes()) {
            moveSheetAttributes(child, movedTo);
        } else if (isCellElement(child)) {
            const int sheet = sheetOf(child);
            const int moved = movedTo(sheet);
            if (moved < 0)
                node.removeChild(child);
            else if (moved != sheet)
                child.setAttributeInt(QStringLiteral("sheet"), moved);
        }
        child = next;
    }
}

// Where a cell at (row, column, sheet) stands after an edit; false when the edit removed it. The
// same rules as the edit's own shift of the records.
bool cellAfterEdit(YDKTableShiftKind kind, int editSheet, const QVariant &change, int &row, int &column, int &sheet)
{
    const int index = change.toInt();
    const bool onSheet = sheet == editSheet;
    switch (kind) {
    case YDKTableShiftKind::RowDeleted:
    case YDKTableShiftKind::ColumnDeleted: {
        int &at = kind == YDKTableShiftKind::RowDeleted ? row : column;
        if (onSheet && at == index)
            return false;
        if (onSheet && at > index)
            --at;
        return true;
    }
    case YDKTableShiftKind::RowInserted:
    case YDKTableShiftKind::ColumnInserted: {
        int &at = kind == YDKTableShiftKind::RowInserted ? row : column;
        if (onSheet && at >= index)
            ++at;
        return true;
    }
    case YDKTableShiftKind::SheetInserted:
        if (sheet >= index && sheet < std::numeric_limits<int>::max())
            ++sheet;
        return true;
    case YDKTableShiftKind::SheetDeleted:
        if (sheet == index)
            return false;
        if (sheet > index)
            --sheet;
        return true;
    case YDKTableShiftKind::SheetsReordered: {
        const QVariantList order = change.toList();
        for (int i = 0; i < order.size(); ++i) {
            if (order.at(i).toInt() == sheet) {
                sheet = i;
                break;
            }
        }
        return true;
    }
    }
    return false;
}

// What a sheet edit does to each kind of record: it follows its sheet to the new index, or
// leaves with a deleted sheet (-1). Every kind is named here, so that a list of a new kind is
// not taken by a sheet edit before its rule is written.
template<typename T>
constexpr bool hasNoSheet
    = std::is_same_v<T,
          YDKCllConfigRecords::
              GeneralFillingInfo> || std::is_same_v<T, YDKCllConfigRecords::CountDisRowInfo> || std::is_same_v<T, YDKCllConfigRecords::CellPos>;
template<typename T>
constexpr bool hasOneSheet
    = std::is_same_v<T,
          YDKCllConfigRecords::FillingRuleInfo> || std::is_same_v<T, YDKCllConfigRecords::CellInfo> || std::is_same_v<T, YDKCllConfigRecords::CellValueInfo> || std::is_same_v<T, YDKCllConfigRecords::CellNumberInfo> || std::is_same_v<T, YDKCllConfigRecords::SamplingInfo> || std::is_same_v<T, YDKCllConfigRecords::SamplingRecordInfo> || std::is_same_v<T, YDKCllConfigRecords::RequestFormInfo> || std::is_same_v<T, YDKCllConfigRecords::ContentEndRow> || std::is_same_v<T, YDKCllConfigRecords::MeasuredFormulaInfo>;

template<typename F> struct SheetMove
{
    F movedTo;

    template<typename L> void operator()(L &list) const
    {
        using R = std::decay_t<decltype(*list.begin())>;
        if constexpr (std::is_same_v<R, YDKCllConfigRecords::SummaryInfo>) {
            dropWhere(list, [&](const R &r) { return movedTo(r.firstSheet) < 0 || movedTo(r.secondSheet) < 0; });
            for (R &r : list) {
                r.firstSheet = movedTo(r.firstSheet);
                r.secondSheet = movedTo(r.secondSheet);
            }
        } else if constexpr (std::is_same_v<R, YDKCllConfigRecords::YbjcInfo>) {
            dropWhere(list, [&](const R &r) { return movedTo(r.projSheet) < 0; });
            for (R &r : list)
                r.projSheet = movedTo(r.projSheet);
        } else if constexpr (std::is_same_v<R, YDKCllConfigRecords::MeasuredInfo>) {
            for (R &group : list) {
                (*this)(group.selections);
                (*this)(group.formulas);
                (*this)(group.randoms);
            }
        } else if constexpr (hasOneSheet<R>) {
            dropWhere(list, [&](const R &r) { return movedTo(r.sheet) < 0; });
            for (R &r : list)
                r.sheet = movedTo(r.sheet);
        } else {
            static_assert(hasNoSheet<R>, "say what a sheet edit does to this record");
        }
    }
    void operator()(YDKCllConfigRecords::CountDisLayout &) const { }
    void operator()(YDKCllConfigRecords::CellPos &) const { }
};

} // namespace

template<typename F> void YDKCllConfig::onSheetsMoved(F movedTo)
{
    forEachList(SheetMove<F> {movedTo});
    moveSheetAttributes(m_document.documentElement(), movedTo);
}

void YDKCllConfig::updateConfInfo(const QVariantList &values)
{
    if (values.size() < 4 || m_tableName.isEmpty() || values.at(3).toString() != m_tableName)
        return;
    const int sheet = values.at(0).toInt();
    const auto kind = static_cast<YDKTableShiftKind>(values.at(1).toInt());
    const int index = values.at(2).toInt();
    QVector<int> order; // a sort's former indexes in their new order
    if (kind == YDKTableShiftKind::SheetsReordered) {
        for (const QVariant &v : values.at(2).toList())
            order.append(v.toInt());
        QVector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < sorted.size(); ++i) {
            if (sorted.at(i) != i)
                return; // not a reordering of the sheets
        }
    }
    // Only edits of ours are kept to be taken back: anything else would stand in the way of them.
    if (int(kind) < int(YDKTableShiftKind::RowDeleted) || int(kind) > int(YDKTableShiftKind::SheetsReordered))
        return;
    rememberBeforeShift(sheet, kind, values.at(2));
    switch (kind) {
    case YDKTableShiftKind::RowDeleted: onDeleted(Axis::Row, sheet, index); break;
    case YDKTableShiftKind::ColumnDeleted: onDeleted(Axis::Column, sheet, index); break;
    case YDKTableShiftKind::RowInserted: onInserted(Axis::Row, sheet, index); break;
    case YDKTableShiftKind::ColumnInserted: onInserted(Axis::Column, sheet, index); break;
    case YDKTableShiftKind::SheetInserted:
        // A stored sheet index past any real sheet stays as it is rather than overflow.
        onSheetsMoved([index](int s) { return s >= index && s < std::numeric_limits<int>::max() ? s + 1 : s; });
        break;
    case YDKTableShiftKind::SheetDeleted:
        onSheetsMoved([index](int s) { return s == index ? -1 : s > index ? s - 1 : s; });
        break;
    case YDKTableShiftKind::SheetsReordered:
        onSheetsMoved([&order](int s) { return s < order.size() ? int(order.indexOf(s)) : s; });
        break;
    }
    rekeyMeasuredFormulas();
    emit shifted();
}

void YDKCllConfig::rememberBeforeShift(int sheet, YDKTableShiftKind kind, const QVariant &change)
{
    // A new edit: what was taken back can no longer be made again.
    m_shiftUndone.clear();
    // As deep as the control's history: an older edit can no longer be taken back there.
    constexpr int kHistoryDepth = 50;
    QByteArray document;
    writeXml(document);
    // Built without a table name: it follows no edit.
    auto before = std::make_shared<YDKCllConfig>(m_project, document, QString());
    // The lists as they stand in memory: they may differ from the document by design.
    static_cast<YDKCllConfigRecords &>(*before) = *this;
    // The control reports a sort with index 0, and a list reads as 0.
    m_shiftHistory.append({sheet, kind, change.toInt(), change, before});
    if (m_shiftHistory.size() > kHistoryDepth)
        m_shiftHistory.removeFirst();
}

void YDKCllConfig::followHistory(int sheet, YDKTableShiftKind kind, int index, bool undone)
{
    // Only edits this configuration followed are taken back or made again: the control's
    // history also holds row edits the program made without telling it.
    QVector<ShiftStep> &from = undone ? m_shiftHistory : m_shiftUndone;
    if (from.isEmpty())
        return;
    const ShiftStep last = from.last();
    if (last.sheet != sheet || last.kind != kind || last.index != index)
        return;
    from.removeLast();
    if (!undone) {
        // Made again as the command made it; the edits taken back after it stay to be made again.
        const QVector<ShiftStep> later = m_shiftUndone;
        updateConfInfo({sheet, int(kind), last.change, m_tableName});
        m_shiftUndone = later;
        return;
    }
    m_shiftUndone.append({sheet, kind, index, last.change, nullptr});
    // Digits and pass rates set after the edit are no step of the control's history: they stay.
    const QList<MeasuredInfo> settings = m_measuredGroups;
    const YDKCllConfig &before = *last.before;
    m_loaded = before.m_loaded;
    m_document = before.m_document;
    m_keyIndex = before.m_keyIndex;
    m_formulaKeys = before.m_formulaKeys;
    m_measuredValueElements = before.m_measuredValueElements;
    YDKCllConfigRecords::operator=(before);
    keepFormulaSettings(settings, last);
    emit shifted();
}

void YDKCllConfig::keepFormulaSettings(const QList<MeasuredInfo> &later, const ShiftStep &edit)
{
    for (int g = 0; g < m_measuredGroups.size() && g < later.size(); ++g) {
        const QVector<MeasuredFormulaInfo> restored = m_measuredGroups.at(g).formulas;
        for (const MeasuredFormulaInfo &formula : restored) {
            int row = formula.row, column = formula.column, sheet = formula.sheet;
            if (!cellAfterEdit(edit.kind, edit.sheet, edit.change, row, column, sheet))
                continue;
            for (const MeasuredFormulaInfo &now : later.at(g).formulas) {
                if (now.row != row || now.column != column || now.sheet != sheet)
                    continue;
                const QString key = measuredFormulaKey(formula.row, formula.column, formula.sheet);
                if (now.digits != formula.digits)
                    setDigits(key, now.digits);
                if (now.passRate != formula.passRate)
                    setPassRate(key, now.passRate);
                break;
            }
        }
    }
}

QString YDKCllConfig::axisAttribute(Axis axis)
{
    return axis == Axis::Row ? QStringLiteral("x") : QStringLiteral("y");
}

void YDKCllConfig::onInserted(Axis axis, int sheet, int index)
{
    shiftRecords(axis, sheet, index, 1);
    const IRVNXMLNodePtr root = m_document.documentElement();
    shiftAttribute(root, axis, sheet, index, 1);
    if (axis != Axis::Row)
        return;
    syncSerialNumberElements(root, sheet);
    syncSerialNumSections(root, sheet);
    syncContentEndElements(root, sheet);
}

void YDKCllConfig::onDeleted(Axis axis, int sheet, int index)
{
    dropRecordsAt(axis, sheet, index);
    shiftRecords(axis, sheet, index, -1);
    const IRVNXMLNodePtr root = m_document.documentElement();
    removeElementsAt(root, axis, sheet, index);
    shiftAttribute(root, axis, sheet, index, -1);
}

void YDKCllConfig::dropRecordsAt(Axis axis, int sheet, int index)
{
    const bool rows = axis == Axis::Row;
    const auto at = [&](const auto &r) { return r.sheet == sheet && (rows ? r.row : r.column) == index; };
    dropWhere(m_fillingRules, at);
    dropWhere(m_inspectionUnits, at);
    dropWhere(m_jypSummaryCells, at);
    dropWhere(m_fxSummaryCells, at);
    dropWhere(m_inspectionResults, at);
    dropWhere(m_numberCells, at);
    dropWhere(m_dateCells, at);
    for (MeasuredInfo &group : m_measuredGroups) {
        dropWhere(group.selections, at);
        dropWhere(group.formulas, at);
        dropWhere(group.randoms, at);
    }
    if (!rows)
        return;
    dropWhere(m_samplingItems, [&](const SamplingInfo &r) { return r.sheet == sheet && r.actualRow == index; });
    // A record comes from its item's element, which leaves the document with the item. A
    // record keeps no column of its record cell, so a column deletion keeps it.
    dropWhere(m_samplingRecords, [&](const SamplingRecordInfo &r) {
        return r.sheet == sheet && (r.recordRow == index || r.actualRow == index);
    });
    dropWhere(m_serialNumbers, at);
}

void YDKCllConfig::shiftRecords(Axis axis, int sheet, int index, int delta)
{
    const bool rows = axis == Axis::Row;
    const auto move = [&](int &row, int &column) { moveAt(rows ? row : column, index, delta); };
    const auto moveList = [&](auto &list) {
        for (auto &r : list) {
            if (r.sheet == sheet)
                move(r.row, r.column);
        }
    };
    moveList(m_fillingRules);
    moveList(m_inspectionUnits);
    for (SamplingInfo &r : m_samplingItems) {
        if (r.sheet != sheet)
            continue;
        move(r.minimumRow, r.minimumColumn);
        move(r.actualRow, r.actualColumn);
        move(r.recordRow, r.recordColumn);
        move(r.resultRow, r.resultColumn);
    }
    moveList(m_jypSummaryCells);
    moveList(m_fxSummaryCells);
    moveList(m_inspectionResults);
    moveList(m_numberCells);
    moveList(m_dateCells);
    for (MeasuredInfo &group : m_measuredGroups) {
        moveList(group.selections);
        moveList(group.formulas);
        moveList(group.randoms);
    }
    for (SamplingRecordInfo &r : m_samplingRecords) {
        if (r.sheet != sheet)
            continue;
        move(r.minimumRow, r.minimumColumn);
        move(r.actualRow, r.actualColumn);
        if (rows) // a record keeps no column of its record cell
            moveAt(r.recordRow, index, delta);
    }
    if (!rows)
        return;
    shiftSerialNumbers(sheet, index, delta);

    // The content grows and shrinks with every row edit of its sheet.
    const auto end = std::find_if(
        m_tcContentEndRows.begin(), m_tcContentEndRows.end(), [&](const ContentEndRow &e) { return e.sheet == sheet; });
    if (end != m_tcContentEndRows.end())
        end->row += delta;
    else
        m_tcContentEndRows.append({sheet, index});
}

void YDKCllConfig::shiftSerialNumbers(int sheet, int row, int delta)
{
    if (delta < 0) {
        for (CellInfo &r : m_serialNumbers) {
            if (r.sheet == sheet)
                moveAt(r.row, row, delta);
        }
        return;
    }
    // A series grows at its end when a row goes in from its first row to just below its last,
    // and moves down as a whole when the row goes in above it.
    QMap<int, int> standing; // row -> position of the last entry on it
    for (int i = 0; i < m_serialNumbers.size(); ++i) {
        if (m_serialNumbers.at(i).sheet == sheet)
            standing.insert(m_serialNumbers.at(i).row, i);
    }
    if (standing.isEmpty())
        return;
    const int lowest = standing.firstKey();
    const int highest = standing.lastKey();
    if (row > highest + 1)
        return;
    CellInfo added = m_serialNumbers.at(standing.last());
    added.row = highest + 1;
    if (row < lowest)
        m_serialNumbers.removeAt(standing.first());
    m_serialNumbers.append(added);
}

// The document walks look at childless elements only (a section keeps its own "x" and "y"),
// and only at those on the edited sheet, so an edit of one sheet never moves the cells of
// another. A text that is no integer counts as 0; an empty text is never touched.
void YDKCllConfig::shiftAttribute(
    const IRVNXMLNodePtr &node, Axis axis, int sheet, int threshold, int delta, int inheritedSheet)
{
    if (node.isNull())
        return;
    if (node.hasChildNodes()) {
        const int inner = childSheet(node, inheritedSheet);
        forEachChild(
            node, [&](const IRVNXMLNodePtr &child) { shiftAttribute(child, axis, sheet, threshold, delta, inner); });
        return;
    }
    const QString attribute = axisAttribute(axis);
    const std::optional<int> value = walkValue(node, attribute);
    if (value && *value >= threshold && walkSheet(node, inheritedSheet) == sheet)
        node.setAttributeInt(attribute, *value + delta);
}

void YDKCllConfig::removeElementsAt(const IRVNXMLNodePtr &node, Axis axis, int sheet, int index, int inheritedSheet)
{
    if (node.isNull() || !node.hasChildNodes())
        return;
    const int inner = childSheet(node, inheritedSheet);
    IRVNXMLNodePtr child = node.childNode(QString());
    while (!child.isNull()) {
        // Step on before the child may leave the document.
        const IRVNXMLNodePtr next = child.nextSiblingNamed(QString());
        if (isSamplingItem(child)) {
            // A sampling item is one unit: it leaves with its actual cell's row, as it leaves
            // the list; otherwise its cells only move. Dropping a single cell would bring the
            // item back at cell (0, 0) when the table is opened again.
            const int itemSheet = sheetOf(findChildNode(child, QStringLiteral("result")));
            if (axis == Axis::Row && itemSheet == sheet
                && intAttribute(findChildNode(child, QStringLiteral("actual")), QStringLiteral("x")) == index)
                node.removeChild(child);
        } else if (isNamed(child, QStringLiteral("tcContentEndPos")) && isNamed(node, QStringLiteral("tcContent"))) {
            // The content end row outlives every deletion in the list; the document keeps it too,
            // or the table would reopen with its content ending at row 0.
        } else if (child.hasChildNodes()) {
            removeElementsAt(child, axis, sheet, index, inner);
        } else {
            const std::optional<int> value = walkValue(child, axisAttribute(axis));
            if (value && *value == index && walkSheet(child, inner) == sheet)
                node.removeChild(child);
        }
        child = next;
    }
}

namespace {

// Appends (or, with inOrder, places by row among the sheet's children) a deep copy of the
// last child on the sheet for every serial row of the sheet that no child holds yet.
void addMissingRows(const IRVNXMLNodePtr &section, const QList<IRVNXMLNodePtr> &children, int sheet,
    const QList<int> &rows, bool inOrder)
{
    IRVNXMLNodePtr templ;
    QSet<int> present;
    for (const IRVNXMLNodePtr &child : children) {
        if (sheetOf(child) != sheet)
            continue;
        templ = child;
        present.insert(intAttribute(child, QStringLiteral("x")));
    }
    if (templ.isNull())
        return;
    QList<int> missing;
    for (int row : rows) {
        if (!present.contains(row) && !missing.contains(row))
            missing.append(row);
    }
    std::sort(missing.begin(), missing.end());
    for (int row : qAsConst(missing)) {
        const IRVNXMLNodePtr clone = templ.cloneNode(true);
        clone.setAttributeInt(QStringLiteral("x"), row);
        IRVNXMLNodePtr before;
        if (inOrder) {
            for (const IRVNXMLNodePtr &child : children) {
                if (sheetOf(child) == sheet && intAttribute(child, QStringLiteral("x")) > row) {
                    before = child;
                    break;
                }
            }
        }
        if (before.isNull())
            section.appendChild(clone);
        else
            IRVNXMLNodePtr(section->insertBefore(clone.get(), before.get()), false);
    }
}

// A section of one element per entry of a list: once the list holds more entries than the
// section has children, each row of the sheet the children lack gets a copy appended.
template<typename L> void appendMissingRows(const IRVNXMLNodePtr &section, const L &list, int sheet)
{
    if (section.isNull() || childCount(section) >= list.size())
        return;
    QList<IRVNXMLNodePtr> children;
    forEachChild(section, [&](const IRVNXMLNodePtr &child) { children.append(child); });
    addMissingRows(section, children, sheet, rowsOn(list, sheet), false);
}

} // namespace

void YDKCllConfig::syncSerialNumberElements(const IRVNXMLNodePtr &root, int sheet)
{
    appendMissingRows(findChildNode(root, QStringLiteral("Xuhao")), m_serialNumbers, sheet);
}

// The serial cells are read from "SerialNum" / "SerialNumAct": a row added to a series goes
// there too, next to its neighbours, so the series survives saving and reopening.
void YDKCllConfig::syncSerialNumSections(const IRVNXMLNodePtr &root, int sheet)
{
    QList<int> rows = rowsOn(m_serialNumbers, sheet);
    if (rows.isEmpty())
        return;
    IRVNXMLNodePtr section;
    QList<IRVNXMLNodePtr> children;
    forEachChild(root, [&](const IRVNXMLNodePtr &s) {
        if (!isNamed(s, QStringLiteral("SerialNum")))
            return;
        forEachChild(s, [&](const IRVNXMLNodePtr &child) {
            if (!isNamed(child, QStringLiteral("SerialNumAct")) || sheetOf(child) != sheet)
                return;
            if (section.isNull() || section.get() != s.get()) {
                section = s; // the last section holding the sheet's series receives the rows
                children.clear();
            }
            children.append(child);
        });
    });
    if (section.isNull())
        return;
    // Rows other sections already hold count as present.
    forEachChild(root, [&](const IRVNXMLNodePtr &s) {
        if (!isNamed(s, QStringLiteral("SerialNum")) || s.get() == section.get())
            return;
        forEachChild(s, [&](const IRVNXMLNodePtr &child) {
            if (isNamed(child, QStringLiteral("SerialNumAct")) && sheetOf(child) == sheet)
                rows.removeAll(intAttribute(child, QStringLiteral("x")));
        });
    });
    addMissingRows(section, children, sheet, rows, true);
}

void YDKCllConfig::syncContentEndElements(const IRVNXMLNodePtr &root, int sheet)
{
    const IRVNXMLNodePtr end
        = findChildNode(findChildNode(root, QStringLiteral("tcContent")), QStringLiteral("tcContentEndPos"));
    appendMissingRows(end, m_tcContentEndRows, sheet);
}
