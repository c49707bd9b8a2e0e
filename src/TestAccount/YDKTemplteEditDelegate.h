// The editing delegate of the daily temperature table: dates stay as they are, temperatures
// get the standard editor.
#pragma once

#include <QStyledItemDelegate>

class YDKTemplteEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit YDKTemplteEditDelegate(QObject *parent = nullptr);
    ~YDKTemplteEditDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
