// Why a locked cell refuses the user: a request form takes the sub-item cells from its lot table
// at every open, so what is typed there could not stay; the user is told where to change it. A
// cut or clear that a lock refused whole is said each time; a paste is refused by the one check
// before it (YDKCllWidgetPaste.cpp).
#include "QAxWidget.h"
#include "YDKCllWidget.h"
#include "YDKMessageBox.h"

#include <QPoint>

#include <algorithm>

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
    // Typing goes on key after key: the notice once is enough. A paste, cut or clear that did
    // nothing at all would look like a fault if it went unsaid.
    if (action == 0) {
        if (m_lotTextNoticeShown || lotTextNotice({QPoint(column, row)}, sheet).isEmpty())
            return;
        YDKMessageBox::showInfo(kLotTextNotice, m_control);
        return;
    }
    const QString what = action == 1 ? QStringLiteral("粘贴")
        : action == 2                ? QStringLiteral("剪切")
                                     : QStringLiteral("清除");
    const QString notice = lotTextNotice({QPoint(column, row)}, sheet);
    if (!notice.isEmpty()) {
        YDKMessageBox::showInfo(notice + QStringLiteral("\n没有%1。").arg(what), m_control);
        return;
    }
    YDKMessageBox::showInfo(QStringLiteral("所选区域中有锁定的单元格，不能修改，没有%1。").arg(what), m_control);
}

QString YDKCllWidget::lotTextNotice(const QList<QPoint> &cells, int sheet)
{
    if (m_cllConfig->requestFormCount() < 1)
        return QString();
    const YDKCllConfig::RequestFormInfo form = m_cllConfig->requestFormAt(0);
    const bool lotCell = std::any_of(
        cells.cbegin(), cells.cend(), [&](const QPoint &cell) { return isLotCell(form, cell.x(), cell.y(), sheet); });
    if (!lotCell)
        return QString();
    const QString notice = m_lotTextNoticeShown ? kLotTextShort : kLotTextNotice;
    m_lotTextNoticeShown = true;
    return notice;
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
