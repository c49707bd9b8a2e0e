// The completion page of the ledger entry editor: the test report's date, conclusion, number
// and strengths.
#pragma once

#include "YDKWidget.h"

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class RVNDateTimeEditEx;

class YDKInspactFinish : public YDKWidget
{
    Q_OBJECT
public:
    YDKInspactFinish(const QString &projectId, const QString &material, QAbstractItemModel *model, QWidget *parent);

    // The row getData() writes into: the editor's edited row.
    void setEditedRow(int row) { m_row = row; }
    void loadRow(int row);

    RVNDateTimeEditEx *reportDateField() const { return m_reportDate; }
    QComboBox *conclusionBox() const { return m_conclusion; }
    QLineEdit *strengthValueField() const { return m_strengthValue; }
    QLineEdit *reportNoField() const { return m_reportNo; }
    QLineEdit *actualStrengthField() const { return m_actualStrength; }

public slots:
    // Columns 15 to 19: the report date's text, the strength value, true for "合格", the
    // report number and the actual strength.
    void getData();

private:
    QString m_projectId;
    QString m_material;
    QAbstractItemModel *m_model;
    int m_row = -1;
    RVNDateTimeEditEx *m_reportDate;
    QComboBox *m_conclusion;
    QLineEdit *m_strengthValue;
    QLineEdit *m_reportNo;
    QLineEdit *m_actualStrength;
};
