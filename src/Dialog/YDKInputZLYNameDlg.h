// The form that asks for the document clerk's name, shown in a YDKDialog when the user's own
// account has no nickname to send with an enterprise link application. It answers once,
// through confirm(), and is closed by its opener.
#pragma once

#include "YDKWidget.h"

class RVNCustomLineEdit;

class YDKInputZLYNameDlg : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKInputZLYNameDlg(QWidget *parent = nullptr);

    RVNCustomLineEdit *nameEdit() const { return m_nameEdit; }

signals:
    // true and the name as typed on "确定"; false and an empty text on "取消".
    void confirm(bool accepted, const QString &name);

public slots:
    void onBtnOkClicked();
    void onCancelClicked();

private:
    RVNCustomLineEdit *m_nameEdit;
};
