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
    // Return, Enter and Esc go on to the window the box stands in (a dialog confirms or cancels)
    // while nothing can be typed into the box.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_showNext = false;
};
