// Settings for drawing the measured values of the open table at random: the pass rate, the
// last digit kept, the values of the variables of its measured-value items and whether they
// apply to the whole table or the selection. It only gathers them: confirm() carries them.
#pragma once

#include <QMap>
#include <QWidget>

class QRadioButton;
class QSpinBox;
class QTableWidget;
class YDKCllWidget;
class YDKCustomComboBox;

class YDKMeasureSetting : public QWidget
{
    Q_OBJECT
public:
    // The controller is borrowed and outlives the dialog; the variables are read here, once.
    explicit YDKMeasureSetting(YDKCllWidget *cllWidget, QWidget *parent = nullptr);
    ~YDKMeasureSetting() override;

    QSpinBox *passRateBox() const { return m_passRate; }
    YDKCustomComboBox *decimalsBox() const { return m_decimals; }
    QTableWidget *variablesTable() const { return m_variables; }
    QRadioButton *tableScopeButton() const { return m_currentTable; }
    QRadioButton *selectionScopeButton() const { return m_currentSelection; }

signals:
    // passRate 0-100; decimals -1 (tens) to 3; scope 0 the table, 1 the selection.
    void confirm(int passRate, int decimals, QMap<QString, float> variables, int scope);
    void cancel();

public slots:
    // A value that is not a number raises RVNException and sends nothing.
    void onBtnOkClicked();
    void onCancelBtnClicked();

private:
    QMap<QString, float> readVariables() const;

    YDKCllWidget *m_cllWidget;
    QSpinBox *m_passRate;
    YDKCustomComboBox *m_decimals;
    QTableWidget *m_variables;
    QRadioButton *m_currentTable;
    QRadioButton *m_currentSelection;
};
