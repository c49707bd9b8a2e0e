// The numbering pop-up of a table's number cell: the user composes "division-subdivision-
// [prefix-]sequence" from the project's division map; confirm carries the text for the cell.
#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSpinBox;
class YDKCustomComboBox;
class YDKProject;

class YDKExcelNumWidget : public QWidget
{
    Q_OBJECT
public:
    // prefix: shown in its own field and put into the number when not empty.
    YDKExcelNumWidget(YDKProject *project, int column, int row, const QString &prefix, QWidget *parent = nullptr);

    YDKCustomComboBox *divisionBox() const { return m_divisionBox; }
    YDKCustomComboBox *subdivisionBox() const { return m_subdivisionBox; }
    QLineEdit *prefixField() const { return m_prefixField; }
    QSpinBox *sequenceBox() const { return m_sequenceBox; }

signals:
    void confirm(int column, int row, const QString &text);
    void cancel();
    void accept();

public slots:
    void onOkBtnClick();
    void onCancelBtnClick();
    // Fills the subdivision box with the division's children; an unknown division leaves it empty.
    void changeZfbString(const QString &division);

private:
    void loadDivisions();
    void initUi();

    YDKProject *m_project;
    int m_column;
    int m_row;
    QString m_prefix;
    YDKCustomComboBox *m_divisionBox = nullptr;
    YDKCustomComboBox *m_subdivisionBox = nullptr;
    QLineEdit *m_prefixField = nullptr;
    QSpinBox *m_sequenceBox = nullptr;
    QMap<QString, QStringList> m_divisions;
};
