#include "FormulaWizard.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FormulaWizard::FormulaWizard(const QString &formula, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("插入公式"));
    m_edit = new QLineEdit(formula.isEmpty() ? QStringLiteral("=") : formula, this);
    m_functions = new QListWidget(this);
    const std::pair<const char *, const char *> functions[] = {
        {"SUM", "求和"},
        {"AVERAGE", "平均值"},
        {"MIN", "最小值"},
        {"MAX", "最大值"},
        {"COUNT", "计数"},
        {"ROUND", "四舍五入"},
    };
    for (const auto &f : functions) {
        auto *item
            = new QListWidgetItem(QStringLiteral("%1  %2").arg(QLatin1String(f.first), QString::fromUtf8(f.second)));
        item->setData(Qt::UserRole, QLatin1String(f.first));
        m_functions->addItem(item);
    }
    m_functions->setCurrentRow(0);
    auto *insert = new QPushButton(QStringLiteral("插入函数"), this);
    connect(insert, &QPushButton::clicked, this, &FormulaWizard::insertFunction);
    connect(m_functions, &QListWidget::itemDoubleClicked, this, &FormulaWizard::insertFunction);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty formula is nothing to store.
    connect(m_edit, &QLineEdit::textChanged, this,
        [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(this->formula().size() > 1); });
    buttons->button(QDialogButtonBox::Ok)->setEnabled(this->formula().size() > 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("公式"), this));
    layout->addWidget(m_edit);
    layout->addWidget(new QLabel(QStringLiteral("函数"), this));
    layout->addWidget(m_functions);
    layout->addWidget(insert);
    layout->addWidget(buttons);
}

QString FormulaWizard::formula() const
{
    QString text = m_edit->text().trimmed();
    if (!text.startsWith(QLatin1Char('=')))
        text.prepend(QLatin1Char('='));
    return text;
}

void FormulaWizard::insertFunction()
{
    const QListWidgetItem *item = m_functions->currentItem();
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    m_edit->insert(name + QStringLiteral("()"));
    m_edit->cursorBackward(false);
    m_edit->setFocus();
}
