#include "YDKContactsPreviewItemDelegate.h"

#include <QPainter>

void YDKContactsPreviewItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->drawText(
        option.rect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, index.data(Qt::DisplayRole).toString());
}

QSize YDKContactsPreviewItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int bytes = index.data(Qt::DisplayRole).toString().toUtf8().size();
    return QSize(64, 25 * ((bytes + 7) / 8));
}
