// A small dialog offering one action: log the current user out.
#pragma once

#include <QDialog>

class YDKUserInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit YDKUserInfoDlg(QWidget *parent = nullptr);

public slots:
    // The user manager logs out, then the dialog closes.
    void logout();
};
