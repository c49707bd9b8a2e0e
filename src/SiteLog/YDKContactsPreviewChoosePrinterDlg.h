// The printer chooser of the contacts preview: the installed printers, the default one chosen.
// A YDKWidget for the program's button styles.
#pragma once

#include "YDKWidget.h"

class RVNCustomComboBoxEx;

class YDKContactsPreviewChoosePrinterDlg : public YDKWidget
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
