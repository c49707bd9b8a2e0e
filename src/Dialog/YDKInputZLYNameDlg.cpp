#include "YDKInputZLYNameDlg.h"

#include "RVNCustomLineEdit.h"
#include "YDKSharedConstants.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

YDKInputZLYNameDlg::YDKInputZLYNameDlg(QWidget *parent)
    : YDKWidget(parent)
    , m_nameEdit(new RVNCustomLineEdit(this))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(400, 152);

    auto *prompt = new QLabel(QStringLiteral("请输入资料员姓名:"), this);
    prompt->setStyleSheet(QStringLiteral("QLabel{color: rgb(118, 118, 118); background: transparent;}"));
    m_nameEdit->setObjectName(QStringLiteral("lineEdit"));
    m_nameEdit->setFixedSize(150, 30);
    m_nameEdit->setFont(QFont(QStringLiteral("EUDC")));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    nameRow->addStretch();
    nameRow->addWidget(prompt);
    nameRow->addWidget(m_nameEdit);
    nameRow->addStretch();

    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("pushButtonOk"));
    okButton->setStyleSheet(kStyleBlueButton);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("pushButtonCancel"));
    cancelButton->setStyleSheet(kStyleLightBlueButton);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(nameRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    layout->addStretch();

    connect(okButton, &QPushButton::clicked, this, &YDKInputZLYNameDlg::onBtnOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &YDKInputZLYNameDlg::onCancelClicked);
}

void YDKInputZLYNameDlg::onBtnOkClicked()
{
    emit confirm(true, m_nameEdit->text());
    close();
}

void YDKInputZLYNameDlg::onCancelClicked()
{
    emit confirm(false, QString());
    close();
}
