// Why a locked cell refuses the user: a request form takes the sub-item cells from its lot table
// at every open, so what is typed there could not stay; the user is told where to change it.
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

bool isLotCell(const YDKCllConfig::RequestFormInfo &form, int column, int row, int sheet)
{
    if (sheet != form.sheet)
        return false;
    return (column == form.jypFxnameColumn && row == form.jypFxnameRow)
        || (column == form.jypTableFxnameColumn && row == form.jypTableFxnameRow)
        || (column == form.jypFxJypColumn && row == form.jypFxJypRow);
}

} // namespace

void YDKCllWidget::onEditRefused(int column, int row, int sheet)
{
    // The workspace fills and locks the cells of the first record only.
    if (m_lotTextNoticeShown || m_cllConfig->requestFormCount() < 1
        || !isLotCell(m_cllConfig->requestFormAt(0), column, row, sheet))
        return;
    m_lotTextNoticeShown = true;
    YDKMessageBox::showInfo(kLotTextNotice, m_control);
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
