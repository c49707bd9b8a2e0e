/*
 * Returns no editor for column 0, so the view cannot open one on a date; other columns get the
 * base class's editor.
 */
#include "YDKTemplteEditDelegate.h"

YDKTemplteEditDelegate::YDKTemplteEditDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

YDKTemplteEditDelegate::~YDKTemplteEditDelegate() = default;

QWidget *YDKTemplteEditDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == 0)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}
