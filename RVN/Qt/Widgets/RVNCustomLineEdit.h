// The library's single-line text field: thin grey border, blue under the mouse, white
// background and the library's selection colours.
#pragma once

#include <QLineEdit>

class RVNCustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit RVNCustomLineEdit(QWidget *parent = nullptr);

public slots:
    void deleteSelectedText();
};
