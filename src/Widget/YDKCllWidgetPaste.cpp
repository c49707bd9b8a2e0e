// What a user's paste may land on: the form's entry rows and its number-only cells take no more
// than typing would give them, so a block is refused whole before it changes any cell.
#include "YDKCllWidget.h"

#include "QAxWidget.h"
#include "YDKMessageBox.h"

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
    // The capacity of a lot is a number: a text it would refuse when typed is refused here with
    // the same words, instead of leaving the cell emptied.
    for (int i = 0; i < m_cllConfig->inspectionLotUnitCount(); ++i) {
        const YDKCllConfig::CellValueInfo record = m_cllConfig->inspectionLotUnitAt(i);
        if (record.sheet != sheet || record.column < c1 || record.column > c2 || record.row < r1 || record.row > r2)
            continue;
        QString text = m_control->dynamicCall("GetPasteString(int, int)", record.column, record.row).toString();
        const QString refused = lotCapacityRefusal(record, text);
        if (!refused.isEmpty()) {
            YDKMessageBox::showInfo(refused, m_control);
            return false;
        }
    }
    return true;
}
