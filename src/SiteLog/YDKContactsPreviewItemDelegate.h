// Draws the preview table's cells as plain centred, wrapped text, and sizes a row by the length
// of its longest cell: 25 pixels for every started 8 bytes of UTF-8.
#pragma once

#include <QStyledItemDelegate>

class YDKContactsPreviewItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
