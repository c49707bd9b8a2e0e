// The search box of the project tree and of other windows' searches: a line edit with a
// magnifier at its left and the placeholder "搜索关键字". Its owner reads the text.
#pragma once

#include <QLineEdit>

class YDKSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit YDKSearchEdit(QWidget *parent = nullptr);
};
