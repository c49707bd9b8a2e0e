// The control's formula dialog: the formula of one cell, with the functions the evaluator knows
// ready to insert.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

class FormulaWizard : public QDialog
{
    Q_OBJECT

public:
    explicit FormulaWizard(const QString &formula, QWidget *parent = nullptr);

    // The formula as entered, always starting with "=".
    QString formula() const;

    QLineEdit *formulaEdit() const { return m_edit; }
    QListWidget *functionList() const { return m_functions; }
    // Inserts the chosen function at the cursor, the cursor inside its parentheses.
    void insertFunction();

private:
    QLineEdit *m_edit;
    QListWidget *m_functions;
};
