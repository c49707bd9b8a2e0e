// Why a locked cell refuses the user: a request form takes the sub-item cells from its lot table
// at every open, so what is typed there could not stay; the user is told where to change it. A
// paste, cut or clear that a lock refused whole is said each time.
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKMessageBox.h"

#include <QPoint>

namespace {

const QString kLotTextNotice
    = QStringLiteral("这里的文字取自所报验的检验批表格，不能在报验申请表中修改。\n"
                     "分项工程名称请在检验批表格的“分项工程名称”中修改，检验批名称请在项目树中重命名该检验批；"
                     "报验申请表再次打开时随之更新。");

// The input mode of a cell that takes no typing.
constexpr int kLockedCell = 5;
const QString kLotTextShort = QStringLiteral("这里的文字取自所报验的检验批表格，不能在报验申请表中修改。");

bool isLotCell(const YDKCllConfig::RequestFormInfo &form, int column, int row, int sheet)
{
    if (sheet != form.sheet)
        return false;
    return (column == form.jypFxnameColumn && row == form.jypFxnameRow)
        || (column == form.jypTableFxnameColumn && row == form.jypTableFxnameRow)
        || (column == form.jypFxJypColumn && row == form.jypFxJypRow);
}

} // namespace

void YDKCllWidget::onEditRefused(int column, int row, int sheet, int action)
{
    const bool lotCell
        = m_cllConfig->requestFormCount() > 0 && isLotCell(m_cllConfig->requestFormAt(0), column, row, sheet);
    // Typing goes on key after key: the notice once is enough. A paste, cut or clear that did
    // nothing at all would look like a fault if it went unsaid.
    if (action == 0) {
        if (!lotCell || m_lotTextNoticeShown)
            return;
        m_lotTextNoticeShown = true;
        YDKMessageBox::showInfo(kLotTextNotice, m_control);
        return;
    }
    const QString what = action == 1 ? QStringLiteral("粘贴")
        : action == 2                ? QStringLiteral("剪切")
                                     : QStringLiteral("清除");
    // A paste names the value the locked cell refused and the cell, as every refused paste does.
    const QString refusedValue = action == 1
        ? refusedPasteLine(m_control->dynamicCall("GetPasteString(int, int)", column, row).toString(), column, row,
            QStringLiteral("锁定的单元格，不能修改"))
        : QString();
    if (lotCell) {
        const QString notice = m_lotTextNoticeShown ? kLotTextShort : kLotTextNotice;
        m_lotTextNoticeShown = true;
        YDKMessageBox::showInfo(notice
                + (refusedValue.isEmpty() ? QStringLiteral("\n没有%1。").arg(what)
                                          : QLatin1Char('\n') + refusedPasteText({refusedValue})),
            m_control);
        return;
    }
    if (!refusedValue.isEmpty()) {
        YDKMessageBox::showInfo(refusedPasteText({refusedValue}), m_control);
        return;
    }
    YDKMessageBox::showInfo(QStringLiteral("所选区域中有锁定的单元格，不能修改，没有%1。").arg(what), m_control);
}

void YDKCllWidget::releaseLotCells()
{
    if (!m_control || m_cllConfig->requestFormCount() < 1)
        return;
    const YDKCllConfig::RequestFormInfo form = m_cllConfig->requestFormAt(0);
    for (const QPoint &cell :
        {QPoint(form.jypFxnameColumn, form.jypFxnameRow), QPoint(form.jypTableFxnameColumn, form.jypTableFxnameRow),
            QPoint(form.jypFxJypColumn, form.jypFxJypRow)}) {
        if (m_control->dynamicCall("GetCellInput(int, int, int)", cell.x(), cell.y(), form.sheet).toInt()
            == kLockedCell)
            m_control->dynamicCall("SetCellInput(int, int, int, int)", cell.x(), cell.y(), form.sheet, 0);
    }
}
