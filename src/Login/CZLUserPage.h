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
};
