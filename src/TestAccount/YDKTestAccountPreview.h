// The frame the summary and assessment previews share: a title bar, the name of the new table,
// the previewed entries (a number and five of their ledger columns) and OK and Cancel. OK takes
// any name but an empty one.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class YDKTestAccountPreview : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString windowTitle;
        QString title;
        QString nameLabel;
        QStringList columnTitles; // six
        QList<int> ledgerColumns; // five, for preview columns 1 to 5
        QString emptyNameMessage;
    };

    // Appends the entry of the ledger index's row; nothing for an index without a model.
    void addRow(const QModelIndex &index);
    QString tableName() const { return m_tableName; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QTableView *tableView() const { return m_table; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QStandardItemModel *previewModel() const { return m_model; }

public slots:
    void onOk();
    void onCancel();

protected:
    YDKTestAccountPreview(const Texts &texts, QWidget *parent);

private:
    Texts m_texts;
    QLabel *m_titleLabel;
    QLabel *m_nameLabel;
    QLineEdit *m_nameEdit;
    QTableView *m_table;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QStandardItemModel *m_model;
    QString m_tableName;
};
