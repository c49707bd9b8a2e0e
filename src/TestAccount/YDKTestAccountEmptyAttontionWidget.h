// The hint a ledger tab shows instead of its page while the material has no entry: a picture,
// two lines and the new-ledger button.
#pragma once

#include <QWidget>

class QPushButton;

class YDKTestAccountEmptyAttontionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit YDKTestAccountEmptyAttontionWidget(QWidget *parent = nullptr);

    QPushButton *createButton() const { return m_createButton; }

signals:
    void signalCreateTestAccount();

private:
    QPushButton *m_createButton;
};
