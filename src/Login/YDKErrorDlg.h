// A small error notice with one OK action, chosen by its kind: 0 ends the program at once
// (exit code 0), 1 closes the notice and checks the login status again.
#pragma once

#include <QWidget>

class YDKErrorDlg : public QWidget
{
    Q_OBJECT
public:
    explicit YDKErrorDlg(const QString &text = QString(), QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

signals:
    void closeWidget();

public slots:
    void ok();

private:
    int m_kind = 0;
};
