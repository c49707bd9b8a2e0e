// The sending page of the ledger entry editor: when the specimens were sent for testing and
// whether they were. "送检完成" moves on to the completion page.
#pragma once

#include "YDKWidget.h"

class QAbstractItemModel;
class QComboBox;
class RVNDateTimeEditEx;

class YDKInspactInfo : public YDKWidget
{
    Q_OBJECT
public:
    YDKInspactInfo(QAbstractItemModel *model, QWidget *parent);

    // Column 13 the sending date's text, column 14 true for "已送检".
    void writeRow(int row);
    void loadRow(int row);

    RVNDateTimeEditEx *checkDateField() const { return m_checkDate; }
    QComboBox *statusBox() const { return m_status; }

signals:
    void inspactOver(int step);

public slots:
    void clickInspactOver();

private:
    QAbstractItemModel *m_model;
    RVNDateTimeEditEx *m_checkDate;
    QComboBox *m_status;
};
