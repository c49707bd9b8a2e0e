/*
 * Edits a row's sending date and status, with the row given on each call instead of being
 * remembered. loadRow() fills the two fields from the model and writeRow() stores them. The button
 * only emits inspactOver(), so changing the step and calling writeRow() are left to whoever uses
 * the page.
 */
#include "YDKInspactInfo.h"

#include "RVNDateTimeEditEx.h"
#include "YDKCustomComboBox.h"
#include "YDKEntryStepParts.h"
#include "YDKTestAccountModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace YDKEntryStep;

YDKInspactInfo::YDKInspactInfo(QAbstractItemModel *model, QWidget *parent)
    : YDKWidget(parent)
    , m_model(model)
    , m_checkDate(dateField(this))
    , m_status(new YDKCustomComboBox(this))
{
    // writeRow() and loadRow() take index 1 as sent, so the order of the two texts must stay.
    m_status->addItems({QStringLiteral("未送检"), QStringLiteral("已送检")});
    m_checkDate->setFixedSize(169, 26);
    m_status->setFixedSize(169, 26);
    auto *fields = new QFormLayout;
    fields->setVerticalSpacing(11);
    fields->addRow(label(QStringLiteral("送检日期:"), this), m_checkDate);
    fields->addRow(label(QStringLiteral("送检状态:"), this), m_status);

    auto *button = stepButton(QStringLiteral("送检完成"), this);
    connect(button, &QPushButton::clicked, this, &YDKInspactInfo::clickInspactOver);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(35, 45, 35, 35);
    auto *top = new QHBoxLayout;
    top->addLayout(fields);
    top->addStretch();
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(bottom);
}

void YDKInspactInfo::writeRow(int row)
{
    setCell(m_model, row, CheckDate, m_checkDate->text());
    setCell(m_model, row, CheckStatus, m_status->currentIndex() == 1);
}

void YDKInspactInfo::loadRow(int row)
{
    // The status is stored as a flag and read with Qt::EditRole; false, or a cell without a value,
    // selects index 0.
    m_status->setCurrentIndex(cell(m_model, row, CheckStatus, Qt::EditRole).toBool() ? 1 : 0);
    loadDate(m_checkDate, cell(m_model, row, CheckDate).toString());
}

void YDKInspactInfo::clickInspactOver()
{
    // 3 is the completion page's step, one after the 2 that YDKMaintainInfo emits.
    emit inspactOver(3);
}
