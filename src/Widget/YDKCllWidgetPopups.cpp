// The pop-ups of a double click: the numbering dialog of the table's number cell and the
// calendar of its date cells, and the two slots that write their results.
#include "YDKCllWidget.h"

#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "RVNPopupPlacement.h"
#include "YDKDateWidget.h"
#include "YDKDialog.h"
#include "YDKExcelNumWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"

#include <QDate>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <memory>

namespace {

constexpr int kNumberedByHand = 1;
constexpr int kTextNumberType = 7;
constexpr int kBeijing = 31;

YDKCllWidget::NumberDialogRunner &numberDialogRunner()
{
    static YDKCllWidget::NumberDialogRunner runner;
    return runner;
}

// Replaces what lies between the first `before` and the first `after` by " number", or inserts
// " number" and `after` right behind `before` when there is no `after`.
void setDatePart(QString &text, QChar before, QChar after, int number)
{
    const int a = text.indexOf(before);
    const int b = text.indexOf(after);
    const QString part = QLatin1Char(' ') + QString::number(number);
    if (b >= 0)
        text.replace(a + 1, b - a - 1, part);
    else
        text.insert(a + 1, part + after);
}

} // namespace

void YDKCllWidget::setNumberDialogRunner(const NumberDialogRunner &runner)
{
    numberDialogRunner() = runner;
}

bool YDKCllWidget::onMouseDClick(int column, int row)
{
    const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
    // The control names the cell under the mouse; a form's number and date fields are merged
    // blocks configured by their top-left cell, and the user double-clicks them anywhere.
    QList<QVariant> merge {column, row, 0, 0, 0, 0};
    if (m_control->dynamicCall("GetMergeRange(int,int,int&,int&,int&,int&)", merge).toInt() != 0 && merge.size() >= 4) {
        column = merge.at(2).toInt();
        row = merge.at(3).toInt();
    }
    const int forms = m_cllConfig->requestFillingCount();
    if (forms > 0) {
        const YDKCllConfig::CellNumberInfo record = m_cllConfig->requestFillingAt(forms - 1);
        if (record.number == kNumberedByHand && record.column == column && record.row == row && record.sheet == sheet) {
            const QString prefix = numberPrefix();
            std::unique_ptr<YDKDialog> dialog(new YDKDialog(true, nullptr));
            dialog->setTitle(QStringLiteral("编号"));
            auto *widget = new YDKExcelNumWidget(m_project, column, row, prefix, nullptr);
            dialog->setContentWidget(widget);
            dialog->setModal(true);
            connect(widget, &YDKExcelNumWidget::accept, dialog.get(), &QDialog::accept);
            connect(widget, &YDKExcelNumWidget::cancel, dialog.get(), &QDialog::reject);
            connect(widget, &YDKExcelNumWidget::confirm, this, &YDKCllWidget::setExcelNum);
            if (numberDialogRunner())
                numberDialogRunner()(dialog.get(), widget);
            else
                dialog->exec();
            return true;
        }
    }
    bool opened = false;
    for (int i = 0; i < m_cllConfig->dateCellCount(); ++i) {
        const YDKCllConfig::CellInfo record = m_cllConfig->dateCellAt(i);
        if (record.column != column || record.row != row || record.sheet != sheet)
            continue;
        auto *calendar = new YDKDateWidget(nullptr);
        connect(calendar, &YDKDateWidget::confirmDate, this, &YDKCllWidget::setCellDate);
        // Beside the cell when the control can say where it is, else beside the control; inside
        // the screen either way.
        QRect anchor = RVNPopupPlacement::globalRect(m_control);
        QList<QVariant> args {column, row, 0, 0, 0, 0, true, true};
        if (m_control->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", args).toInt() >= 0
            && args.size() >= 6) {
            const QPoint topLeft = m_control->mapToGlobal(QPoint(args.at(2).toInt(), args.at(3).toInt()));
            anchor = QRect(
                topLeft, QSize(args.at(4).toInt() - args.at(2).toInt(), args.at(5).toInt() - args.at(3).toInt()));
        }
        RVNPopupPlacement::moveBeside(calendar, anchor, m_control);
        calendar->show();
        opened = true;
    }
    return opened;
}

void YDKCllWidget::setExcelNum(int column, int row, const QString &text)
{
    const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
    m_control->dynamicCall("SetCellNumType(int, int, int, int)", column, row, sheet, kTextNumberType);
    m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
    applyCellChanges();
}

void YDKCllWidget::setCellDate(const QDate &date)
{
    const int column = m_control->dynamicCall("GetCurrentCol()").toInt();
    const int row = m_control->dynamicCall("GetCurrentRow()").toInt();
    const int sheet = m_control->dynamicCall("GetCurSheet()").toInt();
    m_control->dynamicCall("SetCellNumType(int, int, int, int)", column, row, sheet, kTextNumberType);
    QString text = m_control->dynamicCall("GetCellString(int, int, int)", column, row, sheet).toString();

    const QChar year(0x5E74), month(0x6708), day(0x65E5); // 年 月 日
    // Parts out of their order carry no date we could update: the whole date goes in front.
    const int y = text.indexOf(year), m = text.indexOf(month), d = text.indexOf(day);
    const bool ordered = (y < 0 || m < 0 || y < m) && (m < 0 || d < 0 || m < d) && (y < 0 || d < 0 || y < d);
    const QString rest = ordered ? QString() : text;
    if (!ordered)
        text.clear();

    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*\\d*\\s*"));
    const QString yearText = QLatin1Char(' ') + QString::number(date.year());
    if (text.contains(year))
        text.replace(leadingNumber, yearText);
    else
        text.insert(0, yearText + year);
    setDatePart(text, year, month, date.month());
    setDatePart(text, month, day, date.day());
    text += rest;
    m_control->dynamicCall("SetCellString(int, int, int, QString)", column, row, sheet, text);
    applyCellChanges();
}

QString YDKCllWidget::numberPrefix() const
{
    const YDKProjectData *data = m_project ? m_project->projectData() : nullptr;
    if (!data || data->projectInfo().location != kBeijing || !data->projectTreeItems())
        return QString();
    const YDKProjectTreeItems &items = *data->projectTreeItems();
    const QTreeWidgetItem *table = items.value(m_tableId);
    if (!table)
        return QString();
    const QString templateId = table->data(0, TemplateIdRole).toString();
    const QTreeWidgetItem *templateItem = nullptr;
    for (const QTreeWidgetItem *item : items) {
        if (item && item->data(0, TemplateIdRole).toString() == templateId && !item->data(0, IsTableRole).toBool()) {
            templateItem = item;
            break;
        }
    }
    for (const QTreeWidgetItem *up = templateItem ? templateItem->parent() : nullptr; up; up = up->parent()) {
        if (up->data(0, SearchTagRole).toString() == QLatin1String("SGCL"))
            return up->text(0).left(2);
    }
    return QString();
}
