// A combo box of line widths: the current width follows the chosen row.
#pragma once

#include <QComboBox>

class RVNLineWidthComboBox : public QComboBox
{
    Q_OBJECT
public:
    // Rows firstWidth … lastWidth.
    explicit RVNLineWidthComboBox(int firstWidth = 1, int lastWidth = 10, QWidget *parent = nullptr);

    int currentWidth() const { return m_currentWidth; }

private slots:
    void onCurrentIndexChanged(int index);

private:
    int m_firstWidth;
    int m_currentWidth;
    bool m_updating = false;
};
