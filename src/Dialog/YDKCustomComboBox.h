// A combo box whose text cannot be typed into: presses on the text open and close the list.
#pragma once

#include "RVNCustomComboBoxEx.h"

class YDKCustomComboBox : public RVNCustomComboBoxEx
{
    Q_OBJECT
public:
    explicit YDKCustomComboBox(QWidget *parent = nullptr);

public slots:
    // The next press on the text opens the list.
    void setIsShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_showNext = false;
};
