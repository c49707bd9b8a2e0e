// The printer chooser of the contacts preview: the installed printers, the default one chosen.
#pragma once

#include <QWidget>

class RVNCustomComboBoxEx;

class YDKContactsPreviewChoosePrinterDlg : public QWidget
{
    Q_OBJECT
public:
    explicit YDKContactsPreviewChoosePrinterDlg(QWidget *parent = nullptr);

    RVNCustomComboBoxEx *printerBox() const { return m_printers; }

signals:
    void confirmPrinterName(const QString &name);
    void closeWidget();

public slots:
    void onBtnOkClicked();
    void onBtnCancelClicked();

private:
    RVNCustomComboBoxEx *m_printers;
};
