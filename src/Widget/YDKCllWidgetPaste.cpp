// What a user's paste may land on: the form's entry rows, its number-only cells and its locked
// cells take no more than typing would give them, so a block is refused whole before it changes
// any cell, the box naming each refused value, its cell and why.
#include "YDKCllWidget.h"

#include "QAxWidget.h"
#include "YDKMessageBox.h"
#include "YDKNumberText.h"

#include <QMap>
#include <QPair>
#include <QPoint>
#include <QSet>

namespace {

QString pastedValue(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("空白");
    QString shown = text.simplified();
    if (shown.size() > 12)
        shown = shown.left(12) + QStringLiteral("…");
    return QStringLiteral("“%1”").arg(shown);
}

} // namespace

QString YDKCllWidget::refusedPasteLine(const QString &text, int column, int row, const QString &why)
{
    return QStringLiteral("%1不能粘贴到第%2行第%3列：%4。").arg(pastedValue(text)).arg(row).arg(column).arg(why);
}

QString YDKCllWidget::refusedPasteText(const QStringList &lines)
{
    // Every refused value is named, so the user can mend each one; a long list scrolls in the box.
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n没有粘贴。");
}

bool YDKCllWidget::allowPaste(int c1, int r1, int c2, int r2)
{
    const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
    // A listing's entries end above its footer: a longer block would write entries over the
    // footer's labels and below the form's border, where no entry is read back.
    if (sheet == 0) {
        const QPair<int, int> entries = listingEntryRows();
        if (entries.first <= entries.second && r1 <= entries.second && r2 >= entries.first
            && (r1 < entries.first || r2 > entries.second)) {
            YDKMessageBox::showInfo(QStringLiteral("粘贴的内容有%1行，超出了表格第%2至%3行的登记行，没有粘贴。")
                                        .arg(r2 - r1 + 1)
                                        .arg(entries.first)
                                        .arg(entries.second),
                m_control);
            return false;
        }
    }
    auto inRange = [&](int column, int row, int onSheet) {
        return onSheet == sheet && column >= c1 && column <= c2 && row >= r1 && row <= r2;
    };
    auto pasted = [&](int column, int row) {
        return m_control->dynamicCall("GetPasteString(int, int)", column, row).toString();
    };
    // Every value the form would refuse, row by row as the block reads, each cell once.
    QMap<QPair<int, int>, QString> refused;
    auto refuse = [&](int column, int row, const QString &text, const QString &why) {
        refused.insert(qMakePair(row, column), refusedPasteLine(text, column, row, why));
    };
    // A locked cell takes no value but the one it holds.
    QList<QPoint> locked;
    for (const QVariant &cell : m_control->dynamicCall("GetPasteLockedCells()").toList()) {
        const QPoint at = cell.toPoint();
        locked.append(at);
        refuse(at.x(), at.y(), pasted(at.x(), at.y()), QStringLiteral("锁定的单元格，不能修改"));
    }
    // The capacity of a lot is a number: a text it would refuse when typed is refused with the
    // same words, instead of leaving the cell emptied.
    for (int i = 0; i < m_cllConfig->inspectionLotUnitCount(); ++i) {
        const YDKCllConfig::CellValueInfo record = m_cllConfig->inspectionLotUnitAt(i);
        if (!inRange(record.column, record.row, record.sheet) || refused.contains(qMakePair(record.row, record.column)))
            continue;
        const QString text = pasted(record.column, record.row);
        QString taken = text;
        const QString why = lotCapacityRefusal(record, taken);
        if (!why.isEmpty())
            refuse(record.column, record.row, text, why);
    }
    // A measured value is a number, as typing it must be.
    QSet<QPair<int, int>> readingRows; // (row, sheet)
    for (int i = 0; i < m_cllConfig->measuredCount(); ++i) {
        for (const YDKCllConfig::CellInfo &cell : m_cllConfig->measuredAt(i).randoms) {
            readingRows.insert(qMakePair(cell.row, cell.sheet));
            if (!inRange(cell.column, cell.row, cell.sheet) || refused.contains(qMakePair(cell.row, cell.column)))
                continue;
            const QString text = pasted(cell.column, cell.row);
            if (measuredRefuses(text))
                refuse(cell.column, cell.row, text, onlyNumbersText());
        }
    }
    for (int i = 0; i < m_cllConfig->inspectionLotItemCount(); ++i) {
        const SamplingItem item = m_cllConfig->inspectionLotItemAt(i);
        // An inspected count is a count, as typing it must be.
        if (inRange(item.actualColumn, item.actualRow, item.sheet)
            && !refused.contains(qMakePair(item.actualRow, item.actualColumn))) {
            const QString text = pasted(item.actualColumn, item.actualRow);
            QString taken = text;
            const QString why = inspectedCountRefusal(taken);
            if (!why.isEmpty())
                refuse(item.actualColumn, item.actualRow, text, why);
        }
        // The check record and result of a row of readings follow its values: a value pasted
        // there (the last of a row longer than the readings left) would be written over at once.
        if (!readingRows.contains(qMakePair(item.recordRow, item.sheet)))
            continue;
        for (const QPair<int, int> &cell :
            {qMakePair(item.recordColumn, item.recordRow), qMakePair(item.resultColumn, item.resultRow)}) {
            const int column = cell.first, row = cell.second;
            if (!inRange(column, row, item.sheet) || refused.contains(qMakePair(row, column)))
                continue;
            const QString text = pasted(column, row);
            const QString current
                = m_control->dynamicCall("GetCellString(int, int, int)", column, row, item.sheet).toString();
            if (!text.isEmpty() && text != current)
                refuse(column, row, text, QStringLiteral("此处由实测值得出，不能填写"));
        }
    }
    if (refused.isEmpty())
        return true;
    // A request form's cells taken from its lot say where their texts are changed.
    const QString notice = lotTextNotice(locked, sheet);
    YDKMessageBox::showInfo(
        (notice.isEmpty() ? QString() : notice + QLatin1Char('\n')) + refusedPasteText(refused.values()), m_control);
    return false;
}
