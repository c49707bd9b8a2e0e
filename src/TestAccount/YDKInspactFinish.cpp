/*
 * Edits the report cells of a ledger row in a form. loadRow() copies a row's cells into the
 * fields, and getData() writes the fields back to the row held in m_row. The two rows are
 * separate: loadRow() does not set m_row, so setEditedRow() must name the target before getData()
 * runs. The class itself writes to the model only in getData().
 */
#include "YDKInspactFinish.h"

#include "RVNCustomLineEdit.h"
#include "RVNDateTimeEditEx.h"
#include "YDKCustomComboBox.h"
#include "YDKEntryStepParts.h"
#include "YDKTestAccountModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace YDKEntryStep;

YDKInspactFinish::YDKInspactFinish(
    const QString &projectId, const QString &material, QAbstractItemModel *model, QWidget *parent)
    : YDKWidget(parent)
    , m_projectId(projectId)
    , m_material(material)
    , m_model(model)
    , m_reportDate(dateField(this))
    , m_conclusion(new YDKCustomComboBox(this))
    , m_strengthValue(new RVNCustomLineEdit(this))
    , m_reportNo(new RVNCustomLineEdit(this))
    , m_actualStrength(new RVNCustomLineEdit(this))
{
    // The order matters: index 1 is read as a pass in getData() and chosen for true in loadRow().
    m_conclusion->addItems({QStringLiteral("不合格"), QStringLiteral("合格")});
    for (QWidget *field : QList<QWidget *> {m_reportDate, m_conclusion, m_strengthValue, m_reportNo})
        field->setFixedSize(169, 26);
    m_actualStrength->setFixedSize(135, 26);

    auto *fields = new QFormLayout;
    fields->setVerticalSpacing(11);
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(label(QStringLiteral("报告日期:"), this), m_reportDate);
    fields->addRow(label(QStringLiteral("报告结论:"), this), m_conclusion);
    fields->addRow(label(QStringLiteral("强度代表值:"), this), m_strengthValue);
    fields->addRow(label(QStringLiteral("报告编号:"), this), m_reportNo);
    fields->addRow(label(QStringLiteral("实际抗压强度(MPa):"), this), m_actualStrength);

    auto *top = new QHBoxLayout;
    top->addLayout(fields);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 54, 0, 0);
    layout->addLayout(top);
    layout->addStretch();
}

void YDKInspactFinish::getData()
{
    // text() gives the display format "yyyy-MM-dd", which loadDate() needs to read the cell again.
    setCell(m_model, m_row, ReportDate, m_reportDate->text());
    setCell(m_model, m_row, StrengthValue, m_strengthValue->text());
    setCell(m_model, m_row, Conclusion, m_conclusion->currentIndex() == 1);
    setCell(m_model, m_row, ReportNo, m_reportNo->text());
    setCell(m_model, m_row, ActualStrength, m_actualStrength->text());
}

void YDKInspactFinish::loadRow(int row)
{
    loadDate(m_reportDate, cell(m_model, row, ReportDate).toString());
    m_strengthValue->setText(cell(m_model, row, StrengthValue).toString());
    // Qt::EditRole is asked for here to get the flag itself: toBool() on a text is true for
    // anything but an empty text, "0" or "false".
    m_conclusion->setCurrentIndex(cell(m_model, row, Conclusion, Qt::EditRole).toBool() ? 1 : 0);
    m_reportNo->setText(cell(m_model, row, ReportNo).toString());
    m_actualStrength->setText(cell(m_model, row, ActualStrength).toString());
}
