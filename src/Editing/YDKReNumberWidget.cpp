/*
 * Builds a fixed-size form from two rule buttons, a start-number box and two push buttons, and
 * turns the clicks into signals. Nothing is renumbered here: whoever receives confirm gets the
 * number and the rule and does that work. The member pointers are set once in the constructor and
 * read again when "确定" is clicked, so the form keeps no state of its own beside its widgets.
 */
#include "YDKReNumberWidget.h"

#include "YDKSharedConstants.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kRuleStyle
    = QStringLiteral("QRadioButton{spacing: 7px; color: #585858;} "
                     "QRadioButton::indicator:unchecked{image: url(:/res/Icons/find-nonselected.png);}"
                     "QRadioButton::indicator:checked{image: url(:/res/Icons/find-selected.png);}");

QLabel *greyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(kStyleGreyLabel);
    return label;
}

QPushButton *button(const QString &text, const QString &style, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setStyleSheet(style);
    // Only the height is fixed here; the width is left to the style and the layout.
    b->setFixedHeight(30);
    return b;
}

} // namespace

YDKReNumberWidget::YDKReNumberWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("YDKReNumberWidget"));
    setFixedSize(480, 210);

    auto *rules = new QGroupBox(this);
    rules->setStyleSheet(QStringLiteral("border: none; background: transparent; margin-top: 4px; padding-top: -4px; "));
    rules->setFlat(false);
    m_subtreeRule = new QRadioButton(QStringLiteral("当前节点下表格按顺序编号"), rules);
    m_typeRule = new QRadioButton(QStringLiteral("当前类型表格按顺序编号"), rules);
    // A QButtonGroup is exclusive by default, so checking one rule unchecks the other and
    // onOkBtnClicked never finds both set.
    auto *ruleGroup = new QButtonGroup(rules);
    auto *ruleRow = new QHBoxLayout(rules);
    ruleRow->setContentsMargins(24, 19, 0, 23);
    ruleRow->setSpacing(11);
    for (QRadioButton *rule : {m_subtreeRule, m_typeRule}) {
        rule->setCheckable(true);
        rule->setStyleSheet(kRuleStyle);
        ruleGroup->addButton(rule);
        ruleRow->addWidget(rule);
    }
    ruleRow->addStretch();
    // One rule is chosen from the start, so confirming without touching the buttons still sends a
    // rule.
    m_subtreeRule->setChecked(true);

    m_start = new QSpinBox(this);
    // The spin box holds typed values to these bounds too, so confirm never carries a start below
    // 1 or above 65535.
    m_start->setRange(1, 65535);
    m_start->setSingleStep(1);
    m_start->setValue(1);
    m_start->setFixedSize(45, 26);
    auto *startRow = new QHBoxLayout;
    startRow->setContentsMargins(24, 0, 0, 0);
    startRow->setSpacing(7);
    startRow->addWidget(greyLabel(QStringLiteral("起始编号"), this));
    startRow->addWidget(m_start);
    startRow->addStretch();

    QPushButton *ok = button(QStringLiteral("确定"), kStyleBlueButton, this);
    QPushButton *cancel = button(QStringLiteral("取消"), kStyleLightBlueButton, this);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    buttonRow->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 22, 0, 0);
    column->setSpacing(0);
    column->addWidget(greyLabel(QStringLiteral("编号规则"), this));
    column->addWidget(rules);
    column->addWidget(greyLabel(QStringLiteral("选项"), this));
    column->addLayout(startRow);
    // The space left goes above the buttons, which keep off the frame's bottom edge.
    column->addStretch();
    column->addLayout(buttonRow);
    column->addSpacing(18);

    connect(ok, &QPushButton::clicked, this, &YDKReNumberWidget::onOkBtnClicked);
    connect(cancel, &QPushButton::clicked, this, &YDKReNumberWidget::onCancelBtnClicked);
}

YDKReNumberWidget::~YDKReNumberWidget() = default;

void YDKReNumberWidget::disableTypeRule()
{
    // Greys the button out but leaves the check mark alone, so call this while the subtree rule is
    // the chosen one, as it is after construction.
    m_typeRule->setEnabled(false);
}

void YDKReNumberWidget::onOkBtnClicked()
{
    const int start = m_start->value();
    // With 5 in the box and the second button checked, this emits confirm(5, 2) and then accept.
    if (m_subtreeRule->isChecked())
        emit confirm(start, 1);
    else if (m_typeRule->isChecked())
        emit confirm(start, 2);
    emit accept();
}

void YDKReNumberWidget::onCancelBtnClicked()
{
    emit cancel();
}
