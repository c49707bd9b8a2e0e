// The control's cell-format dialog for the selection: font, size, style, alignment, wrapping,
// borders, background, number type and lock. Starts from the active cell's format; result()
// keeps every field the user left alone as it was, so a mixed selection keeps its differences.
#pragma once

#include "CellControl.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

class CellPropertyDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CellPropertyDlg(const CellControl::FormatDialog &initial, QWidget *parent = nullptr);

    CellControl::FormatDialog result() const;

    // The fields, for tests that play the user.
    QComboBox *fontBox() const { return m_font; }
    QDoubleSpinBox *sizeBox() const { return m_size; }
    QCheckBox *boldBox() const { return m_bold; }
    QComboBox *horizontalBox() const { return m_hAlign; }
    QComboBox *borderBox() const { return m_border; }
    QComboBox *backgroundBox() const { return m_back; }
    QCheckBox *wrapBox() const { return m_wrap; }
    QCheckBox *lockBox() const { return m_lock; }

private:
    CellControl::FormatDialog m_initial;
    QComboBox *m_font;
    QDoubleSpinBox *m_size;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox *m_wrap;
    QComboBox *m_border;
    QComboBox *m_back;
    QSpinBox *m_numType;
    QCheckBox *m_lock;
};
