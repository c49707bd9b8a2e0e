// The user centre: the member's data, personal information and the account switch, one page at
// a time. The main window shows it as a sub-window and leaves it again on backFromUserWnd().
#pragma once

#include <QWidget>

class CZLUserAccountPage : public QWidget
{
    Q_OBJECT
public:
    explicit CZLUserAccountPage(QWidget *parent = nullptr);
    ~CZLUserAccountPage() override;

signals:
    // The user chose the back row.
    void backFromUserWnd();
};
