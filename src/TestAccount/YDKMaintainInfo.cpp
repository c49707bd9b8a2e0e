/*
 * Shows a row's age and accumulated temperature next to a table of daily temperatures. A caller
 * loads the row and starts loadTemperatures(); when the table emits tempChange, updateTemp() puts
 * the new sum into its field, and writeRow() carries both fields into the model. The step button
 * emits inspact() and stores nothing itself.
 */
#include "YDKMaintainInfo.h"

#include "RVNCustomLineEdit.h"
#include "YDKEntryStepParts.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKTemplteDialog.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountView.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace YDKEntryStep;

YDKMaintainInfo::YDKMaintainInfo(YDKTestAccountView *view, QAbstractItemModel *model, QWidget *parent)
    : YDKWidget(parent)
    , m_view(view)
    , m_model(model)
    , m_temperature(new RVNCustomLineEdit(this))
    , m_age(new RVNCustomLineEdit(this))
    , m_table(new YDKTemplteDialog(this))
{
    // Both fields are disabled, so the user cannot type in them; this class fills them through
    // loadRow() and, for the temperature, updateTemp().
    for (QLineEdit *field : {m_temperature, m_age}) {
        field->setEnabled(false);
        field->setFixedSize(169, 26);
    }
    auto *fields = new QFormLayout;
    fields->setVerticalSpacing(9); // 26 px fields, 35 px apart
    fields->addRow(label(QStringLiteral("累计温度:"), this), m_temperature);
    fields->addRow(label(QStringLiteral("龄    期:"), this), m_age);

    // The table is nearly as tall as the page, so the step button closes the fields' column
    // instead of a row below the table.
    auto *button = stepButton(QStringLiteral("养护完成"), this);
    connect(button, &QPushButton::clicked, this, &YDKMaintainInfo::clickInspact);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    left->addWidget(button, 0, Qt::AlignRight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(35, 45, 35, 25); // the table needs 400 of the page's 478
    layout->setSpacing(20);
    layout->addLayout(left);
    layout->addWidget(m_table, 0, Qt::AlignTop);

    connect(m_table, &YDKTemplteDialog::tempChange, this, &YDKMaintainInfo::updateTemp);
}

void YDKMaintainInfo::writeRow(int row)
{
    setCell(m_model, row, Age, m_age->text());
    setCell(m_model, row, AccTemperature, m_temperature->text());
}

void YDKMaintainInfo::loadRow(int row)
{
    m_age->setText(cell(m_model, row, Age).toString());
    // A sum the table signals after this replaces the stored text in the field.
    m_temperature->setText(cell(m_model, row, AccTemperature).toString());
}

void YDKMaintainInfo::loadTemperatures(const QString &makeDate)
{
    QString city;
    // Without a view, project or project data the city stays empty, and the table is still asked
    // to load with it.
    if (m_view && m_view->project() && m_view->project()->projectData())
        city = m_view->project()->projectData()->projectDetails().projectCity;
    m_table->loadFromService(city, makeDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void YDKMaintainInfo::clickInspact()
{
    emit inspact(2);
}

void YDKMaintainInfo::updateTemp(int sum)
{
    // Only the field changes; the model keeps its old value until writeRow().
    m_temperature->setText(QString::number(sum));
}
