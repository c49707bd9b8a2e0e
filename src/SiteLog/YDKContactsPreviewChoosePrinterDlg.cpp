#include "YDKContactsPreviewChoosePrinterDlg.h"

#include "RVNCustomComboBoxEx.h"

#include "PrintRoute.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

YDKContactsPreviewChoosePrinterDlg::YDKContactsPreviewChoosePrinterDlg(QWidget *parent)
    : YDKWidget(parent)
    , m_printers(new RVNCustomComboBoxEx(this))
{
    m_printers->setReadOnly(true);
    m_printers->setMinimumHeight(30);
    m_printers->addItems(platform::installedPrinters());
    m_printers->setCurrentText(platform::defaultPrinterName());

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &YDKContactsPreviewChoosePrinterDlg::onBtnOkClicked);
    connect(cancel, &QPushButton::clicked, this, &YDKContactsPreviewChoosePrinterDlg::onBtnCancelClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addWidget(new QLabel(QStringLiteral("请选择所使用的打印机:"), this));
    layout->addSpacing(20);
    layout->addWidget(m_printers);
    layout->addSpacing(20);
    layout->addLayout(buttons);
}

void YDKContactsPreviewChoosePrinterDlg::onBtnOkClicked()
{
    emit confirmPrinterName(m_printers->currentText());
    close();
    emit closeWidget();
}

void YDKContactsPreviewChoosePrinterDlg::onBtnCancelClicked()
{
    emit closeWidget();
}
