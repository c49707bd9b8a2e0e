#include "YDKMeasureSetting.h"

#include "RVNBaseUtils.h"
#include "YDKCllConfig.h"
#include "YDKCllWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKSharedConstants.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>

namespace {

const QString kRadioStyle
    = QStringLiteral("QRadioButton{spacing: 7px; color: #585858;} "
                     "QRadioButton::indicator:unchecked{image: url(:/res/Icons/find-nonselected.png);}"
                     "QRadioButton::indicator:checked{image: url(:/res/Icons/find-selected.png);}");

} // namespace

YDKMeasureSetting::YDKMeasureSetting(YDKCllWidget *cllWidget, QWidget *parent)
    : QWidget(parent)
    , m_cllWidget(cllWidget)
    , m_passRate(new QSpinBox(this))
    , m_decimals(new YDKCustomComboBox(this))
    , m_variables(new QTableWidget(this))
    , m_currentTable(new QRadioButton(QStringLiteral("当前表格"), this))
    , m_currentSelection(new QRadioButton(QStringLiteral("当前选中区域"), this))
{
    const QMap<QString, float> variables = readVariables();
    const QFont font(QStringLiteral("宋体"), 12);

    auto *scope = new QGroupBox(this);
    scope->setFlat(false);
    scope->setStyleSheet(QStringLiteral("border: none; background: transparent; margin-top: 4px; padding-top: -4px; "));
    auto *scopeRow = new QHBoxLayout(scope);
    auto *scopeGroup = new QButtonGroup(this);
    for (QRadioButton *button : {m_currentTable, m_currentSelection}) {
        button->setParent(scope);
        button->setFont(font);
        button->setCheckable(true);
        button->setStyleSheet(kRadioStyle);
        scopeGroup->addButton(button);
    }
    scopeGroup->setExclusive(true);
    scopeRow->addWidget(m_currentTable);
    scopeRow->addWidget(m_currentSelection, 1, Qt::AlignRight);
    m_currentTable->setChecked(true);

    auto caption = [&](const QString &text, const QString &style) {
        auto *label = new QLabel(text, this);
        label->setFont(font);
        label->setStyleSheet(style);
        return label;
    };

    auto *passRow = new QHBoxLayout;
    passRow->setSpacing(12);
    passRow->addWidget(caption(QStringLiteral("合格率(%):"), kStyleGreyLabel));
    m_passRate->setFixedSize(298, 25);
    m_passRate->setStyleSheet(kStyleSpinBox);
    m_passRate->setRange(0, 100);
    m_passRate->setSingleStep(1);
    m_passRate->setValue(100);
    passRow->addWidget(m_passRate);

    auto *decimalsRow = new QHBoxLayout;
    decimalsRow->setSpacing(20);
    decimalsRow->addWidget(caption(QStringLiteral("小数位数:"), kStyleGreyLabel));
    m_decimals->setFixedSize(298, 25);
    m_decimals->addItems({QStringLiteral("十位"), QStringLiteral("个位"), QStringLiteral(".0"), QStringLiteral(".00位"),
        QStringLiteral(".000位")});
    m_decimals->setCurrentIndex(1);
    decimalsRow->addWidget(m_decimals);

    auto *variablesRow = new QHBoxLayout;
    variablesRow->setSpacing(15);
    variablesRow->setContentsMargins(0, 0, 0, 0);
    variablesRow->addWidget(caption(QStringLiteral("变量设置:"),
                                kStyleGreyLabel + QStringLiteral("QLabel{margin-top: 2px;margin-left: -2px}")),
        0, Qt::AlignTop);
    m_variables->setFocusPolicy(Qt::NoFocus);
    m_variables->setColumnCount(2);
    m_variables->horizontalHeader()->hide();
    m_variables->verticalHeader()->hide();
    // No bars: further rows are reached with the wheel or the keyboard.
    m_variables->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_variables->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_variables->setShowGrid(false);
    m_variables->setColumnWidth(0, 73);
    m_variables->setColumnWidth(1, 225);
    m_variables->setFixedSize(300, 118);
    m_variables->setStyleSheet(
        QStringLiteral("QTableWidget{border: none; background: rgb(241, 245, 248)} "
                       "QTableWidget:item{height: 23px; border: 1px solid #d5d6da;background: white;}"));
    m_variables->setRowCount(variables.size());
    int row = 0;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it, ++row) {
        auto *name = new QTableWidgetItem(it.key() + QLatin1Char(':'));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_variables->setItem(row, 0, name);
        m_variables->setItem(row, 1, new QTableWidgetItem(floatToStr(double(it.value()))));
    }
    variablesRow->addWidget(m_variables);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setStyleSheet(kStyleBlueButton);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setStyleSheet(kStyleLightBlueButton);
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    connect(ok, &QPushButton::clicked, this, &YDKMeasureSetting::onBtnOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &YDKMeasureSetting::onCancelBtnClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scope);
    layout->addLayout(passRow);
    layout->addLayout(decimalsRow);
    layout->addLayout(variablesRow);
    layout->addLayout(buttons);
    layout->setContentsMargins(86, 26, 100, 44);
    setFixedSize(572, 350);
}

YDKMeasureSetting::~YDKMeasureSetting() = default;

QMap<QString, float> YDKMeasureSetting::readVariables() const
{
    QMap<QString, float> variables;
    const QSharedPointer<YDKCllConfig> config = m_cllWidget->getCllConfig();
    if (!config)
        return variables;
    for (int i = 0; i < config->measuredCount(); ++i) {
        for (const YDKCllConfig::MeasuredValueInfo &value : config->measuredAt(i).values) {
            if (!variables.contains(value.name))
                variables.insert(value.name, value.data);
        }
    }
    return variables;
}

void YDKMeasureSetting::onBtnOkClicked()
{
    const int passRate = m_passRate->value();
    const int decimals = m_decimals->currentIndex() - 1;
    QMap<QString, float> variables;
    static const QRegularExpression colon(QStringLiteral("[:]"));
    for (int row = 0; row < m_variables->rowCount(); ++row) {
        QString name = m_variables->item(row, 0) ? m_variables->item(row, 0)->text() : QString();
        name.remove(colon);
        const QString text = m_variables->item(row, 1) ? m_variables->item(row, 1)->text() : QString();
        variables.insert(name, float(strToFloat(text)));
    }
    const int scope = m_currentTable->isChecked() ? 0 : 1;
    emit confirm(passRate, decimals, variables, scope);
    emit cancel();
}

void YDKMeasureSetting::onCancelBtnClicked()
{
    emit cancel();
}
