#include "YDKExcelNumWidget.h"

#include "YDKCustomComboBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKSharedConstants.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kLabelStyle = QStringLiteral("QLabel{border: 0px;background: rgb(241,245,248)}");

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(kLabelStyle);
    return l;
}

YDKCustomComboBox *divisionCombo(QWidget *parent)
{
    auto *box = new YDKCustomComboBox(parent);
    box->setFixedSize(119, 25);
    box->setMaxVisibleItems(6);
    return box;
}

} // namespace

YDKExcelNumWidget::YDKExcelNumWidget(YDKProject *project, int column, int row, const QString &prefix, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
    , m_column(column)
    , m_row(row)
    , m_prefix(prefix)
{
    loadDivisions();
    initUi();
    connect(m_divisionBox, &QComboBox::currentTextChanged, this, &YDKExcelNumWidget::changeZfbString);
}

void YDKExcelNumWidget::loadDivisions()
{
    if (m_project && m_project->projectData())
        m_divisions = m_project->projectData()->divisionTree();
}

void YDKExcelNumWidget::initUi()
{
    m_divisionBox = divisionCombo(this);
    m_divisionBox->addItems(m_divisions.keys());
    m_divisionBox->setCurrentIndex(-1);
    m_subdivisionBox = divisionCombo(this);
    m_prefixField = new QLineEdit(m_prefix, this);
    m_prefixField->setFixedSize(60, 25);
    m_sequenceBox = new QSpinBox(this);
    m_sequenceBox->setStyleSheet(kStyleSpinBox);
    m_sequenceBox->setFixedSize(45, 25);
    m_sequenceBox->setMinimum(1);
    m_sequenceBox->setSingleStep(1);
    m_sequenceBox->setValue(1);

    const bool withPrefix = !m_prefix.isEmpty();
    auto *fields = new QHBoxLayout;
    fields->setSpacing(7);
    fields->addWidget(label(QStringLiteral("分部"), this));
    fields->addWidget(m_divisionBox, 1, Qt::AlignLeft);
    fields->addWidget(label(QStringLiteral("子分部"), this));
    fields->addWidget(m_subdivisionBox, 3, Qt::AlignLeft);
    QLabel *prefixLabel = label(QStringLiteral("分类"), this);
    if (withPrefix) {
        fields->addWidget(prefixLabel);
        fields->addWidget(m_prefixField, 5, Qt::AlignLeft);
    } else {
        prefixLabel->hide();
        m_prefixField->hide();
    }
    fields->addWidget(label(QStringLiteral("顺序号"), this));
    fields->addWidget(m_sequenceBox, withPrefix ? 7 : 5, Qt::AlignLeft);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true); // Return in any box confirms
    ok->setFixedHeight(30);
    ok->setStyleSheet(kStyleBlueButton);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setFixedHeight(30);
    cancelButton->setStyleSheet(kStyleWhiteButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(16, 22, 16, 25);
    main->addLayout(fields);
    main->addItem(new QSpacerItem(30, 11, QSizePolicy::Expanding, QSizePolicy::Expanding));
    main->addLayout(buttons);
    setFixedSize(withPrefix ? 560 : 480, 210);

    connect(ok, &QPushButton::clicked, this, &YDKExcelNumWidget::onOkBtnClick);
    connect(cancelButton, &QPushButton::clicked, this, &YDKExcelNumWidget::onCancelBtnClick);
}

void YDKExcelNumWidget::onOkBtnClick()
{
    QString text = m_divisionBox->currentText().left(2) + QLatin1Char('-') + m_subdivisionBox->currentText().left(2)
        + QLatin1Char('-');
    // The prefix comes from the project tree, not from what may have been typed over it.
    if (!m_prefix.isEmpty())
        text += m_prefix + QLatin1Char('-');
    const int sequence = m_sequenceBox->value();
    text += sequence < 100 ? QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0')) : QString::number(sequence);
    emit confirm(m_column, m_row, text);
    emit accept();
}

void YDKExcelNumWidget::onCancelBtnClick()
{
    emit cancel();
}

void YDKExcelNumWidget::changeZfbString(const QString &division)
{
    m_subdivisionBox->clear();
    m_subdivisionBox->addItems(m_divisions.value(division));
}
