// The base of the user-centre pages: a widget the user centre can refresh through loadData.
// A page with nothing to refresh keeps the empty default.
#pragma once

#include "CZLInterfaceLoadData.h"

#include <QWidget>

class CZLUserPage : public QWidget, public CZLInterfaceLoadData
{
    Q_OBJECT
public:
    explicit CZLUserPage(QWidget *parent = nullptr);
    ~CZLUserPage() override;

    void loadData() override;

    // The style sheet of a page's 94 x 94 head portrait: the women's picture for every gender
    // but 0 (men).
    static QString portraitStyleSheet(int gender);
};
