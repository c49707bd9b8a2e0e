// The ledger's warning dialog after a refresh: which materials have entries close to their
// testing age or accumulated temperature, and how many warnings there are. Closing only hides it.
#pragma once

#include <QDialog>

class QLabel;

class YDKWarringDialog : public QDialog
{
    Q_OBJECT
public:
    explicit YDKWarringDialog(QWidget *parent = nullptr);
    ~YDKWarringDialog() override;

    // Shows each of the four warning lines whose flag is true; the two material headings stay.
    void setLines(bool concreteTemperature, bool concreteAge, bool mortarTemperature, bool mortarAge);
    void setCount(int count);

public slots:
    void onClose();
    void onOk();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_countLabel = nullptr;
    QLabel *m_concreteAge = nullptr;
    QLabel *m_concreteTemperature = nullptr;
    QLabel *m_mortarAge = nullptr;
    QLabel *m_mortarTemperature = nullptr;
};
