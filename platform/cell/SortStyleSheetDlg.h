// The control's sheet-order dialog: the sheet labels in a list the user reorders.
#pragma once

#include <QDialog>
#include <QVector>

class QListWidget;

class SortStyleSheetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SortStyleSheetDlg(const QStringList &labels, QWidget *parent = nullptr);

    // The old sheet indices in their new order.
    QVector<int> order() const;

    QListWidget *list() const { return m_list; }
    // Moves the chosen sheet one place up (-1) or down (1).
    void moveCurrent(int by);

private:
    QListWidget *m_list;
};
