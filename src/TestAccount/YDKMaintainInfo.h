// The curing page of the ledger entry editor: the accumulated temperature and the age, beside
// the daily temperature table of the project's city. "养护完成" moves on to the sending page.
#pragma once

#include "YDKWidget.h"

class QAbstractItemModel;
class QLineEdit;
class YDKTemplteDialog;
class YDKTestAccountView;

class YDKMaintainInfo : public YDKWidget
{
    Q_OBJECT
public:
    YDKMaintainInfo(YDKTestAccountView *view, QAbstractItemModel *model, QWidget *parent);

    // Columns 11 (age) and 12 (accumulated temperature) as shown in the fields.
    void writeRow(int row);
    void loadRow(int row);
    // Fills the table with the days from the making date ("yyyy-MM-dd") to today in the city
    // of the view's project; the accumulated field changes only when the table signals a sum.
    void loadTemperatures(const QString &makeDate);

    QLineEdit *ageField() const { return m_age; }
    QLineEdit *temperatureField() const { return m_temperature; }
    YDKTemplteDialog *temperatureTable() const { return m_table; }

signals:
    void inspact(int step);

public slots:
    void clickInspact();
    void updateTemp(int sum);

private:
    YDKTestAccountView *m_view;
    QAbstractItemModel *m_model;
    QLineEdit *m_temperature;
    QLineEdit *m_age;
    YDKTemplteDialog *m_table;
};
