// The line edit of the library's combo boxes: when read-only with clear-on-delete set,
// Backspace or Delete empties it.
#pragma once

#include <QLineEdit>

class RVNComboBoxLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit RVNComboBoxLineEdit(QWidget *parent = nullptr);

    bool clearOnDelete = false;

public slots:
    void deleteSelectedText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
