// The library's combo box with the library's look: a list of at most 6 visible rows, the
// style sheet ":/qsses/RVNCustomComboBoxEx.qss", a shadowed popup and flat scroll bars.
#pragma once

#include "RVNCustomComboBox.h"

class RVNCustomComboBoxEx : public RVNCustomComboBox
{
    Q_OBJECT
public:
    explicit RVNCustomComboBoxEx(QWidget *parent = nullptr);

    // false removes the border; a later true leaves it off (the look has no way back).
    void setHasBorder(bool hasBorder);
    bool hasBorder() const { return m_hasBorder; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_hasBorder = true;
};
